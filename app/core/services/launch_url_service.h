#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace merdiva {

// Opens links in the operating system's default application (browser, store,
// chat). One place, so tests can see what would have been opened.
class LaunchUrlService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Opener = std::function<bool(const QUrl &)>;

    // False when the system reports that it could not open the link.
    Q_INVOKABLE static bool launch(const QUrl &url);

    // The platform's web site, where an outdated client is updated; logs
    // "Could not launch store link" when the system cannot open it.
    Q_INVOKABLE static bool launchWebOrigin();

    // Tests replace the system's opener; an empty one restores it.
    static void setOpener(Opener opener);

private:
    using QObject::QObject;
};

} // namespace merdiva
