#pragma once

#include <QObject>
#include <QString>

namespace merdiva {

// What a reply means for the whole program rather than for its caller: the
// reply handling announces it here, and the features that act on it (sign-out,
// the force-update page) connect, so the network layer knows no feature.
class SessionEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // A single-record reply said "Unauthenticated".
    void sessionEnded();
    // A reply had status 426; `message` is what the force-update page shows.
    void updateRequired(const QString &message);
};

} // namespace merdiva
