#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>

namespace merdiva::test {

// A session bus of the test's own: a dbus-daemon made the process's session
// bus, on which the test serves fake desktop services (a screensaver, a
// notification server) from connections of their own. Start it before
// anything uses the session bus. Header-only; the test links Qt6::DBus.
class PrivateSessionBus
{
public:
    PrivateSessionBus() = default;
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;
    ~PrivateSessionBus()
    {
        for (const QString &name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    // False when the daemon does not start.
    [[nodiscard]] bool start()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForReadyRead(10000))
            return false;
        m_address = m_daemon.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        return !m_address.isEmpty();
    }

    // Serves `object`'s slots at `path` under the well-known `service` name.
    [[nodiscard]] bool serve(const QString &service, const QString &path, QObject *object)
    {
        const QString name = QStringLiteral("test-service-%1").arg(m_connections.size());
        auto connection = QDBusConnection::connectToBus(QString::fromUtf8(m_address), name);
        m_connections << name;
        return connection.isConnected() && connection.registerObject(path, object, QDBusConnection::ExportAllSlots)
            && connection.registerService(service);
    }

    // The connection of the `index`th service served, to emit its signals from.
    [[nodiscard]] QDBusConnection servedConnection(int index) const { return QDBusConnection(m_connections.at(index)); }

private:
    QProcess m_daemon;
    QByteArray m_address;
    QStringList m_connections;
};

} // namespace merdiva::test
