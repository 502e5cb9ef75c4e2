#include "frame_scheduler.h"

#include <QQuickWindow>

#include <memory>
#include <utility>

namespace merdiva {

ServiceRegistry::FrameScheduler afterFramesOf(QQuickWindow *window)
{
    return [window](std::function<void()> callback) {
        auto pending = std::make_shared<std::function<void()>>(std::move(callback));
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [pending, connection] {
            QObject::disconnect(*connection);
            // Frames queued before the disconnect still arrive; only the first runs the callback.
            if (!*pending)
                return;
            std::exchange(*pending, nullptr)();
        });
    };
}

} // namespace merdiva
