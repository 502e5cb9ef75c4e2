#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <deque>
#include <source_location>

class QJSEngine;
class QQmlEngine;

namespace merdiva {

// The toasts through which failures and successes reach the user: a model of
// the toast on screen and of those waiting, shared by the whole program, which
// QML draws. A new toast replaces the one on screen.
class ToastUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)

public:
    enum class Kind {
        Error,
        Success,
    };
    Q_ENUM(Kind)

    static constexpr std::chrono::milliseconds kLifetime { 3500 };

    // `message` is a translation key or a text; it is translated now. The
    // error log line names the caller's frame.
    static void showError(const QString &message, std::source_location origin = std::source_location::current());
    static void showSuccess(const QString &message);

    // The one instance, made at first use and owned by the application.
    static ToastUtils &instance();
    // QML sees the same instance and never owns it.
    static ToastUtils *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QString message() const;
    [[nodiscard]] Kind kind() const;
    [[nodiscard]] bool isVisible() const { return !m_toasts.empty(); }
    // Toasts queued behind the one on screen.
    [[nodiscard]] int waitingCount() const { return int(m_toasts.size()) - (isVisible() ? 1 : 0); }
    [[nodiscard]] std::chrono::milliseconds lifetime() const { return m_lifetime; }

    // The user closes the toast on screen; false when none is shown.
    Q_INVOKABLE bool dismiss();

    // Tests shorten the 3.5-second lifetime instead of waiting for it.
    void setLifetime(std::chrono::milliseconds lifetime) { m_lifetime = lifetime; }

    // "function (file:line)" of a frame, or "unknown" when there is none.
    [[nodiscard]] static QString originOf(const std::source_location &origin);

Q_SIGNALS:
    void changed();

private:
    struct Toast
    {
        quint64 id = 0;
        QString message;
        Kind kind = Kind::Error;
    };

    explicit ToastUtils(QObject *parent);
    void show(const QString &message, Kind kind);
    void removeUpTo(quint64 lastId);
    void showFront();

    std::deque<Toast> m_toasts; // the front one is on screen
    quint64 m_nextId = 1;
    std::chrono::milliseconds m_lifetime = kLifetime;
    QTimer m_lifetimeTimer;
};

} // namespace merdiva
