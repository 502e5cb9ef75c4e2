#pragma once

#include "di/controller.h"
#include "di/qml_singleton.h"
#include "records/user_model.h"

#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class QQmlEngine;

namespace merdiva {

class SharedRemoteDatasources;

// Holds the signed-in user for the whole process (never on disk) and signs
// out.
class CurrentUserController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    MERDIVA_REGISTRY_SINGLETON(CurrentUserController)
    // The user as a map of its JSON members, or null when nobody is signed in.
    Q_PROPERTY(QVariant desktopUser READ desktopUserValue NOTIFY desktopUserChanged)

public:
    // `shared` is the registered SharedRemoteDatasources.
    explicit CurrentUserController(SharedRemoteDatasources &shared, QObject *parent = nullptr);

    [[nodiscard]] const std::optional<UserModel> &desktopUser() const { return m_desktopUser; }
    // What the settings store files the signed-in student's own records
    // under (their id); empty when nobody is signed in.
    [[nodiscard]] QString studentKey() const;
    void setDesktopUser(UserModel user);

    // Fetches the profile; a failure of any kind leads to sign-in.
    QCoro::Task<> getDesktopUser();

    // Server sign-out with the ending session's token (not waited for), then
    // the token, the user and every route go.
    Q_INVOKABLE void logUserOut();

Q_SIGNALS:
    void desktopUserChanged();

private:
    [[nodiscard]] QVariant desktopUserValue() const;
    void showSignIn();

    SharedRemoteDatasources &m_shared;
    std::optional<UserModel> m_desktopUser;
};

} // namespace merdiva
