/*
 * Runs the sign-in request and holds the chosen country, whose dialling code goes into both that
 * request and the number hint. A press passes through signIn to the login coroutine, which awaits
 * the data source, stores the user, runs the start callback and then replaces the routes. A
 * failure shows a toast and leaves the routes alone, so the student can try again.
 */
#include "d_auth_controller.h"

#include "core/routes/navigator.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/toast_utils.h"
#include "d_auth_remote_datasource.h"
#include "di/service_registry.h"
#include "features/session/current_user_controller.h"

#include <QPointer>

namespace merdiva {

QVariantMap countryValue(const Country &country)
{
    QVariantMap value;
    // A field without a value adds no key, so QML reads undefined for it rather than an empty
    // string.
    const auto put = [&value](const char *key, const std::optional<std::string> &field) {
        if (field)
            value.insert(QString::fromLatin1(key), QString::fromStdString(*field));
    };
    put("name", country.name);
    put("arabicName", country.arabicName);
    put("dialCode", country.dialCode);
    put("code", country.code);
    return value;
}

DAuthController::DAuthController(
    DAuthRemoteDatasource &datasource, CurrentUserController &currentUser, StartHomeData startHomeData, QObject *parent)
    : Controller(parent)
    , m_datasource(datasource)
    , m_currentUser(currentUser)
    , m_startHomeData(std::move(startHomeData))
{
}

Country DAuthController::defaultCountry()
{
    return Country {
        .name = "United Arab Emirates",
        .arabicName = "الإمارات العربية المتحدة",
        .dialCode = "971",
        .code = "AE",
    };
}

QCoro::Task<> DAuthController::login(QString username, QString password)
{
    // The flag is tested and raised before the first co_await, so a second press during the
    // request returns here.
    if (m_isLoginLoading)
        co_return;
    const QPointer<DAuthController> self(this);
    updateLoginLoading(true);
    // Only this prefix goes: no trimming, the leading 0 stays, whatever the country.
    if (username.startsWith(QLatin1String("971")))
        username.remove(0, 3);
    // Sent apart from the number: with the default country, 971501234567 goes out as 501234567 and
    // 971.
    const QString dialCode = QString::fromStdString(m_selectedCountry.dialCode.value_or(std::string()));
    FailureOr<UserModel> result = co_await m_datasource.login(username, password, dialCode);
    // The controller can be destroyed while the request is pending; past this point its members
    // would be dangling.
    if (!self)
        co_return;
    if (result.isFailure()) {
        ToastUtils::showError(result.failure().message);
        updateLoginLoading(false);
        co_return;
    }
    m_currentUser.setDesktopUser(result.takeValue());
    if (m_startHomeData)
        m_startHomeData();
    // Lowered before the routes change, since the signal needs this object alive.
    updateLoginLoading(false);
    // Last: replacing the routes removes this controller.
    registry().find<Navigator>().replaceAllWith(QStringLiteral("/dektop-nav"));
}

void DAuthController::signIn(const QString &username, const QString &password)
{
    // login takes its strings by value, so they outlive these references while it is suspended.
    fireAndForget(login(username, password));
}

void DAuthController::openForgotPassword()
{
    registry().find<Navigator>().pushScreen(QStringLiteral("DForgotPasswordWidget"), RouteKind::BottomSheet);
}

QString DAuthController::phoneHint() const
{
    // Left-to-right in both languages, as numbers are typed.
    const QString code = QString::fromStdString(m_selectedCountry.dialCode.value_or(std::string()));
    if (code.isEmpty() || code == QLatin1String("971"))
        return QStringLiteral("\u200E971 50 XXX XXXX");
    // Code 44 gives "44 XX XXX XXXX".
    return QStringLiteral("\u200E%1 XX XXX XXXX").arg(code);
}

void DAuthController::openCountryPicker()
{
    registry().find<Navigator>().pushScreen(QStringLiteral("DCountryScreen"));
}

void DAuthController::updateLoginLoading(bool value)
{
    if (m_isLoginLoading == value)
        return;
    m_isLoginLoading = value;
    Q_EMIT isLoginLoadingChanged();
}

void DAuthController::updateSelectedCountry(Country country)
{
    m_selectedCountry = std::move(country);
    // Also refreshes phoneHint, which shares this signal.
    Q_EMIT selectedCountryChanged();
}

QVariantMap DAuthController::selectedCountryValue() const
{
    return countryValue(m_selectedCountry);
}

} // namespace merdiva
