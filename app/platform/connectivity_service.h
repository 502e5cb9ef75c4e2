#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace merdiva {

// A kind of network link that is up; None alone when no link is.
enum class ConnectivityResult {
    Wired,
    Wireless,
    Mobile,
    Vpn,
    Other,
    None,
};

// The platform could not report its links.
class ConnectivityError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reports the kinds of network link that are up and when they change. It
// tells about links, not about whether the platform's service can be reached.
// One instance serves the whole process.
class ConnectivityService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The current link kinds, each once; [None] when there is no link other
    // than loopback that is up and running. Throws ConnectivityError.
    virtual QCoro::Task<QList<ConnectivityResult>> checkConnectivity() = 0;

Q_SIGNALS:
    // Emitted on the UI thread whenever the list of link kinds changes.
    void connectivityChanged(const QList<merdiva::ConnectivityResult> &results);
};

// "wifi", "ethernet", "mobile", "vpn", "other", "none".
[[nodiscard]] QString connectivityName(ConnectivityResult result);

// The list of link kinds from a set of kinds, [None] when it is empty.
[[nodiscard]] QList<ConnectivityResult> connectivityList(QList<ConnectivityResult> kinds);

// The operating system's service.
[[nodiscard]] std::unique_ptr<ConnectivityService> createConnectivityService();

} // namespace merdiva
