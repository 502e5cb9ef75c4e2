#pragma once

#include "di/session_start_hooks.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace merdiva {

// The start screen's steps: the version gate, then the session check that
// sends the user to sign-in or to the home. It lives as long as the screen, so
// "still shown" is "still alive" after every wait.
class UserStateController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr std::chrono::milliseconds kWaitBeforeSessionCheck { 100 };
    static constexpr std::chrono::milliseconds kProfileFetchLimit { 15000 };

    explicit UserStateController(QObject *parent = nullptr);

    // Runs the start: the version check, then the session check. Started by
    // the screen once it is shown.
    Q_INVOKABLE void start();

    // Seams for tests: the two timings, and the push notification initialiser
    // that a resumed session starts (by default the registered SessionStartHooks').
    void setTimings(std::chrono::milliseconds wait, std::chrono::milliseconds fetchLimit);
    void setPushInitializer(std::function<void()> initializer);

    QCoro::Task<bool> _checkForceUpdate();
    QCoro::Task<> checkUserState();
    QCoro::Task<> fetchData();

private:
    void _showForceUpdateDialog(const QString &storeUrl);
    QCoro::Task<> run();

    std::chrono::milliseconds m_wait = kWaitBeforeSessionCheck;
    std::chrono::milliseconds m_fetchLimit = kProfileFetchLimit;
    std::function<void()> m_pushInitializer;
};

} // namespace merdiva
