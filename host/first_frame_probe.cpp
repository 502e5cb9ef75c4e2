#include "first_frame_probe.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace merdiva::host {

void exitAfterFirstFrameIfAsked(QQuickWindow &window)
{
    if (qEnvironmentVariableIntValue(kExitAfterFirstFrameVariable) != 1)
        return;
    // The threaded render loop swaps on its own thread: the clock is read
    // there, the moment the frame is on screen, and the quit is queued.
    auto printed = std::make_shared<std::atomic_flag>();
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [printed] {
            if (printed->test_and_set())
                return;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("first frame at %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

} // namespace merdiva::host
