#pragma once

#include "di/controller.h"
#include "records/countries_list.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

namespace merdiva {

class CurrentUserController;
class DAuthRemoteDatasource;

// Runs the sign-in and keeps the country whose dialling code sign-in and
// password recovery send. Lives as long as the sign-in route.
class DAuthController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sign-in route's binding and handed to its screens")
    Q_PROPERTY(bool isLoginLoading READ isLoginLoading NOTIFY isLoginLoadingChanged)
    Q_PROPERTY(AuthStatus authStatus READ authStatus NOTIFY authStatusChanged)
    // name, arabicName, dialCode and code; an absent field is left out.
    Q_PROPERTY(QVariantMap selectedCountry READ selectedCountryValue NOTIFY selectedCountryChanged)
    // The number fields' hint: the selected country's dialling code and a
    // number's shape ("971 50 XXX XXXX" for the UAE).
    Q_PROPERTY(QString phoneHint READ phoneHint NOTIFY selectedCountryChanged)

public:
    // The modes of the sign-in screen; the desktop client has one.
    enum class AuthStatus {
        login,
    };
    Q_ENUM(AuthStatus)

    // Starts the home controller's two fetches without waiting for them.
    using StartHomeData = std::function<void()>;

    DAuthController(DAuthRemoteDatasource &datasource, CurrentUserController &currentUser, StartHomeData startHomeData,
        QObject *parent = nullptr);

    // The United Arab Emirates, built here rather than taken from the
    // catalogue (whose Arabic name is the shorter "الإمارات").
    [[nodiscard]] static Country defaultCountry();

    // Signs in; on success the session starts and every route is replaced by
    // the home. One sign-in runs at a time: a call meanwhile does nothing.
    QCoro::Task<> login(QString username, QString password);
    // login() for the sign-in button, not waited for.
    Q_INVOKABLE void signIn(const QString &username, const QString &password);

    // The password recovery sheet, over the sign-in screen.
    Q_INVOKABLE void openForgotPassword();
    // The country picker, over whatever is on top.
    Q_INVOKABLE void openCountryPicker();

    void updateLoginLoading(bool value);
    void updateSelectedCountry(Country country);

    [[nodiscard]] bool isLoginLoading() const { return m_isLoginLoading; }
    [[nodiscard]] AuthStatus authStatus() const { return m_authStatus; }
    [[nodiscard]] const Country &selectedCountry() const { return m_selectedCountry; }
    [[nodiscard]] QString phoneHint() const;

Q_SIGNALS:
    void isLoginLoadingChanged();
    void authStatusChanged();
    void selectedCountryChanged();

private:
    [[nodiscard]] QVariantMap selectedCountryValue() const;

    bool m_isLoginLoading = false;
    DAuthRemoteDatasource &m_datasource;
    CurrentUserController &m_currentUser;
    StartHomeData m_startHomeData;
    AuthStatus m_authStatus = AuthStatus::login;
    Country m_selectedCountry = defaultCountry();
};

// The country as QML reads it: its present fields by name.
[[nodiscard]] QVariantMap countryValue(const Country &country);

} // namespace merdiva
