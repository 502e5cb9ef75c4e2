#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace merdiva {

// Gives the heap's free memory back to the system once the screens settle
// after a change of page: the scene graph frees the nodes, layers and
// textures of a page that left or was covered only at its next frames, and
// the C runtime keeps what was freed resident. Changes in quick succession
// release once, `delay` after the last.
class FreeMemoryRelease : public QObject
{
    Q_OBJECT

public:
    FreeMemoryRelease(std::function<void()> release, std::chrono::milliseconds delay, QObject *parent = nullptr);

    void schedule();

private:
    std::function<void()> m_release;
    QTimer m_timer;
};

} // namespace merdiva
