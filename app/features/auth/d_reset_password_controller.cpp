/*
 * Takes password recovery through three requests: send a code, check it, set the new password.
 * Each step leaves what the next one needs: the identifier the code went to, the code as typed,
 * and whether it was accepted. Every request is awaited with a QPointer to the controller, and the
 * coroutine ends without touching a member if the controller was destroyed meanwhile. The
 * countdown runs beside the requests, and the setters signal only real changes.
 */
#include "d_reset_password_controller.h"

#include "core/routes/navigator.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/toast_utils.h"
#include "d_auth_controller.h"
#include "d_auth_remote_datasource.h"
#include "di/service_registry.h"

#include <QPointer>

namespace merdiva {

namespace {

using namespace std::chrono_literals;

const QString kResetScreen = QStringLiteral("DResetPasswordScreen");
const QString kRecoverySheet = QStringLiteral("DForgotPasswordWidget");

Navigator &navigator()
{
    return registry().find<Navigator>();
}

// False as well when there is no route at all.
bool isOnTop(const QString &screen)
{
    const Route *top = navigator().currentRoute();
    return top != nullptr && top->screen == screen;
}

// A second click may arrive while the first one's reset screen is on top:
// the student gets one reset screen, not two stacked.
void openResetScreen()
{
    if (!isOnTop(kResetScreen))
        navigator().pushScreen(kResetScreen);
}

} // namespace

DResetPasswordController::DResetPasswordController(
    DAuthRemoteDatasource &datasource, DAuthController &auth, PeriodicTimerFactory startTimer, QObject *parent)
    : Controller(parent)
    , m_datasource(datasource)
    , m_auth(auth)
    , m_startTimer(std::move(startTimer))
{
}

DResetPasswordController::~DResetPasswordController() = default;

void DResetPasswordController::onClose()
{
    // The tick callback captures this controller, so the timer must not go on after the close.
    m_timer.reset();
}

std::optional<QString> DResetPasswordController::dialCode() const
{
    // Read again for each request, so the code follows the country selected at that moment.
    const auto &code = m_auth.selectedCountry().dialCode;
    if (!code)
        return std::nullopt;
    return QString::fromStdString(*code).trimmed();
}

// The identifier is taken by value because the coroutine goes on after the caller's string may be
// gone.
QCoro::Task<> DResetPasswordController::sendOtp(QString identifier, bool isResend)
{
    const QPointer<DResetPasswordController> self(this);
    const QString trimmed = identifier.trimmed();
    // After a send to "5012345", typing "5012345 " is not new: without a resend or an accepted
    // code, no request is made and the code view simply opens again.
    const bool isNew = !m_lastIdentifier || m_lastIdentifier->trimmed() != trimmed;
    // The verified flag is part of the test so that an unchanged identifier also reaches the
    // branch that opens the reset screen.
    if (isNew || isResend || m_isOtpVerified) {
        if (m_isOtpVerified) {
            openResetScreen();
            co_return;
        }
        // The countdown starts before the request, so waiting for the reply counts towards it. A
        // failure stops it and puts it back to the full 60, where canResend is true.
        _startTimer();
        setSendingOtp(true);
        const FailureOr<void> sent = co_await m_datasource.sendOtp(trimmed, dialCode());
        if (!self)
            co_return;
        setSendingOtp(false);
        if (sent.isFailure()) {
            _stopTimer();
            ToastUtils::showError(sent.failure().message);
            co_return;
        }
        // Stored only after a successful send; a first send that fails therefore leaves the
        // identifier new for the next press.
        m_lastIdentifier = trimmed;
        Q_EMIT lastIdentifierChanged();
    }
    setShowOtpView(true);
}

QCoro::Task<> DResetPasswordController::verifyOtp(QString code)
{
    const QPointer<DResetPasswordController> self(this);
    const QString trimmed = code.trimmed();
    // Kept before the check because resetPassword() has to send the same code again with the new
    // password.
    m_otpCode = trimmed;
    setVerifyingOtp(true);
    // This request needs a plain string, so a country without a dialling code is sent as "971",
    // while sendOtp() passes the absence on.
    const FailureOr<void> checked = co_await m_datasource.verifyOtp(
        trimmed, dialCode().value_or(QStringLiteral("971")), m_lastIdentifier.value_or(QString()));
    if (!self)
        co_return;
    if (checked.isFailure()) {
        setVerifyingOtp(false);
        // Whatever went wrong, the student is told the code did not pass.
        ToastUtils::showError(QStringLiteral("invalidOtpCode"));
        // A rejected code also withdraws an earlier acceptance, so sendOtp() sends codes again
        // instead of opening the reset screen.
        setOtpVerified(false);
        co_return;
    }
    setOtpVerified(true);
    setVerifyingOtp(false);
    // The sheet may have been closed while the code was checked; then the
    // sign-in screen is on top and stays.
    if (isOnTop(kRecoverySheet))
        navigator().back();
    // Comes after the sheet is closed, so that the reset screen is not stacked on top of it.
    openResetScreen();
}

QCoro::Task<> DResetPasswordController::resetPassword(QString password)
{
    const QPointer<DResetPasswordController> self(this);
    setResetting(true);
    if (m_lastIdentifier && !DAuthRemoteDatasource::isEmail(*m_lastIdentifier)) {
        // Sends the identifier, not what a field now holds, together with the code kept by
        // verifyOtp(), so both belong to the recovery under way.
        const FailureOr<void> reset = co_await m_datasource.resetMobilePassword(
            dialCode().value_or(QStringLiteral("971")), *m_lastIdentifier, m_otpCode.value_or(QString()), password);
        if (!self)
            co_return;
        // A failure was shown by the data source; the screen stays as typed.
        // A success closes the reset screen even while an earlier toast shows.
        if (reset.hasValue()) {
            navigator().back();
            ToastUtils::showSuccess(QStringLiteral("passwordResetSuccess"));
        }
    }
    setResetting(false);
}

void DResetPasswordController::startSendOtp(const QString &identifier, bool isResend)
{
    fireAndForget(sendOtp(identifier, isResend));
}

void DResetPasswordController::startVerifyOtp(const QString &code)
{
    fireAndForget(verifyOtp(code));
}

void DResetPasswordController::startResetPassword(const QString &password)
{
    fireAndForget(resetPassword(password));
}

void DResetPasswordController::disableOtpView()
{
    setShowOtpView(false);
}

bool DResetPasswordController::isOtpComplete(const QString &code)
{
    // Counted in code points: a character outside the basic plane counts once here but twice in
    // QString::size().
    return code.toUcs4().size() == kOtpLength;
}

void DResetPasswordController::_startTimer()
{
    // A resend may come while an earlier countdown runs; dropping that timer first keeps two from
    // ticking the same number.
    m_timer.reset();
    setCountdown(kCountdownSeconds);
    m_timer = m_startTimer(1s, [this] { tick(); });
}

void DResetPasswordController::_stopTimer()
{
    m_timer.reset();
    setCountdown(kCountdownSeconds);
}

void DResetPasswordController::tick()
{
    // The first tick shows 59 and the sixtieth 0. The next one stops the timer and restores 60.
    // canResend is true at both 0 and 60, so the offer does not vanish at that step.
    if (m_countdown <= 0)
        _stopTimer();
    else
        setCountdown(m_countdown - 1);
}

void DResetPasswordController::setCountdown(int value)
{
    // countdownChanged also announces canResend, so this is the one place where both are brought
    // up to date.
    if (m_countdown == value)
        return;
    m_countdown = value;
    Q_EMIT countdownChanged();
}

void DResetPasswordController::setSendingOtp(bool value)
{
    if (m_isSendingOtp == value)
        return;
    m_isSendingOtp = value;
    Q_EMIT isSendingOtpChanged();
}

void DResetPasswordController::setResetting(bool value)
{
    if (m_isResetting == value)
        return;
    m_isResetting = value;
    Q_EMIT isResettingChanged();
}

void DResetPasswordController::setShowOtpView(bool value)
{
    if (m_showOtpView == value)
        return;
    m_showOtpView = value;
    Q_EMIT showOtpViewChanged();
}

void DResetPasswordController::setOtpVerified(bool value)
{
    if (m_isOtpVerified == value)
        return;
    m_isOtpVerified = value;
    Q_EMIT isOtpVerifiedChanged();
}

void DResetPasswordController::setVerifyingOtp(bool value)
{
    if (m_isVerifyingOtp == value)
        return;
    m_isVerifyingOtp = value;
    Q_EMIT isVerifyingOtpChanged();
}

QVariant DResetPasswordController::lastIdentifierValue() const
{
    // No identifier becomes an invalid QVariant, which stays distinct from one holding an empty
    // string.
    return m_lastIdentifier ? QVariant(*m_lastIdentifier) : QVariant();
}

} // namespace merdiva
