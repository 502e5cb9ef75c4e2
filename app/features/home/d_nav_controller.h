#pragma once

#include "di/controller.h"
#include "di/qml_singleton.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace merdiva {

// The desktop home's navigation: which page of the bar is selected (kept for
// the whole run, across sign-out and sign-in), the account menu, and the
// pages and sheet that the home page opens.
class DNavController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    MERDIVA_REGISTRY_SINGLETON(DNavController)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    // The signed-in user's full name, or the key "username" when no user or
    // no name is known; follows the signed-in user.
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountNameChanged)
    // The account menu's entries, by value.
    Q_PROPERTY(QStringList menuEntries READ menuEntries CONSTANT)

public:
    static inline const QString kLogout = QStringLiteral("logout");
    static inline const QString kDownloads = QStringLiteral("downloads");
    static inline const QString kHomeRoute = QStringLiteral("/dektop-nav");
    static constexpr int kNotificationsPage = 1;

    explicit DNavController(int selectedIndex, QObject *parent = nullptr);

    void onInit() override;

    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    // "downloads" first while downloads are turned on.
    [[nodiscard]] QStringList menuEntries() const;

    Q_INVOKABLE void selectItem(int index);
    [[nodiscard]] QString accountName() const;
    // "downloads" opens the downloads page. "logout" signs out at once,
    // unless the student keeps downloads here: then a dialog asks whether
    // they stay for the next sign-in (see signOut).
    Q_INVOKABLE void chooseMenuEntry(const QString &value);
    // The dialog's answer: the downloads kept (sealed) or deleted with the
    // student's key, then the sign-out as without downloads.
    Q_INVOKABLE void signOut(bool keepDownloads);

    Q_INVOKABLE void openPurchasedCourses();
    Q_INVOKABLE void openFreeCourses();
    Q_INVOKABLE void openContactSheet();
    // A click on a desktop notification: back to the home (whatever was
    // opened over it is closed) on its notifications page. False, with
    // nothing moved, when no home is open (nobody signed in).
    bool openNotificationsPage();

Q_SIGNALS:
    void selectedIndexChanged();
    void accountNameChanged();

private:
    int m_selectedIndex;
};

} // namespace merdiva
