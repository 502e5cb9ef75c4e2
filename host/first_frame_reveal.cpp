/*
 * Shows a window veiled and lifts the veil on whichever comes first, a queued frame swap or a
 * timer. Both run the same closure, whose shared state outlives the call and makes the unveiling
 * happen once.
 */
#include "first_frame_reveal.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace merdiva::host {

void showWithFirstFrame(QQuickWindow &window, std::function<void(bool veiled)> veil, std::chrono::milliseconds patience)
{
    struct Reveal
    {
        std::function<void(bool)> veil;
        QMetaObject::Connection frame;
        bool done = false;
    };
    auto reveal = std::make_shared<Reveal>();
    reveal->veil = std::move(veil);
    const auto unveil = [reveal] {
        if (reveal->done)
            return;
        // Set before the callback runs: swaps queued before the disconnect can still arrive, and
        // the timer fires regardless.
        reveal->done = true;
        QObject::disconnect(reveal->frame);
        reveal->veil(false);
    };
    // Frames are swapped on the render thread; the unveiling runs on this one.
    reveal->frame = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, unveil, Qt::QueuedConnection);
    QTimer::singleShot(patience, &window, unveil);
    reveal->veil(true);
    window.show();
}

} // namespace merdiva::host
