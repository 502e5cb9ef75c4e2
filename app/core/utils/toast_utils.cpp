/*
 * Keeps a queue of toasts whose front is the one on screen. The static calls pass through the
 * shared instance to show(), which appends; expiry, dismissal and replacement all remove through
 * removeUpTo(), which hands the new front to showFront(). That last step restarts the single timer
 * and emits the one signal behind all the properties, so changes to the front must end there.
 */
#include "toast_utils.h"

#include "core/services/translations.h"
#include "logger.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

namespace merdiva {

ToastUtils::ToastUtils(QObject *parent)
    : QObject(parent)
{
    m_lifetimeTimer.setSingleShot(true);
    connect(&m_lifetimeTimer, &QTimer::timeout, this, [this] {
        if (!m_toasts.empty())
            removeUpTo(m_toasts.front().id);
    });
}

ToastUtils &ToastUtils::instance()
{
    static QPointer<ToastUtils> toasts;
    // The application is the parent and deletes the instance; the guarded pointer then turns null
    // instead of dangling.
    if (!toasts)
        toasts = new ToastUtils(QCoreApplication::instance());
    return *toasts;
}

ToastUtils *ToastUtils::create(QQmlEngine *, QJSEngine *)
{
    ToastUtils *toasts = &instance();
    // Without this the QML engine would take ownership of the object its factory returns and could
    // delete it.
    QJSEngine::setObjectOwnership(toasts, QJSEngine::CppOwnership);
    return toasts;
}

void ToastUtils::showError(const QString &message, std::source_location origin)
{
    instance().show(message, Kind::Error);
    logError(QLatin1Char('[') + originOf(origin) + QStringLiteral("] ") + message);
}

void ToastUtils::showSuccess(const QString &message)
{
    instance().show(message, Kind::Success);
}

QString ToastUtils::originOf(const std::source_location &origin)
{
    if (origin.line() == 0 || origin.file_name() == nullptr || *origin.file_name() == '\0')
        return QStringLiteral("unknown");
    return QStringLiteral("%1 (%2:%3)")
        .arg(QString::fromUtf8(origin.function_name()), QString::fromUtf8(origin.file_name()))
        .arg(origin.line());
}

QString ToastUtils::message() const
{
    return m_toasts.empty() ? QString() : m_toasts.front().message;
}

ToastUtils::Kind ToastUtils::kind() const
{
    return m_toasts.empty() ? Kind::Error : m_toasts.front().kind;
}

void ToastUtils::show(const QString &message, Kind kind)
{
    // With toast 1 on screen, showing toast 2 records lastId 1; the next event loop turn removes 1
    // and brings 2 forward.
    if (isVisible()) {
        // Everything shown or waiting now goes on the next turn, so the new
        // toast replaces the one on screen instead of queueing behind it.
        const quint64 lastId = m_nextId - 1;
        QTimer::singleShot(0, this, [this, lastId] { removeUpTo(lastId); });
    }
    m_toasts.push_back(Toast { .id = m_nextId++, .message = translate(message), .kind = kind });
    if (m_toasts.size() == 1)
        showFront();
}

bool ToastUtils::dismiss()
{
    if (m_toasts.empty())
        return false;
    removeUpTo(m_toasts.front().id);
    return true;
}

void ToastUtils::removeUpTo(quint64 lastId)
{
    // A delayed removal may find its toasts already gone; returning here keeps the current toast's
    // timer from restarting.
    if (m_toasts.empty() || m_toasts.front().id > lastId)
        return;
    while (!m_toasts.empty() && m_toasts.front().id <= lastId)
        m_toasts.pop_front();
    showFront();
}

void ToastUtils::showFront()
{
    m_lifetimeTimer.stop();
    if (!m_toasts.empty())
        m_lifetimeTimer.start(m_lifetime);
    Q_EMIT changed();
}

} // namespace merdiva
