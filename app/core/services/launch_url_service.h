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

    // A link inside a server's message: web and mail links only, so a
    // message cannot make the program open a local file or another program.
    Q_INVOKABLE static bool launchWebLink(const QUrl &url);

    // The support chat: the chat link base, the support phone and the
    // greeting ("Hello" in English, "مرحبا" otherwise), percent-encoded.
    [[nodiscard]] static QUrl whatsappLink(const QString &linkBase, const QString &phone, const QString &language);

    // Opens the support chat from the contact sheet shown as route
    // `sheetRoute`. A failure is shown as an error toast while that sheet is
    // still open, and not at all once it has closed. Without the two contact
    // settings the user is told so and nothing is opened.
    Q_INVOKABLE static void openWhatsapp(quint64 sheetRoute);

    // The configured support number; empty when the deployment has none.
    Q_INVOKABLE [[nodiscard]] static QString supportPhone();

    // Tests replace the system's opener; an empty one restores it.
    static void setOpener(Opener opener);

private:
    using QObject::QObject;
};

} // namespace merdiva
