#pragma once

#include "core/utils/periodic_timer.h"
#include "di/controller.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace merdiva {

class DAuthController;
class DAuthRemoteDatasource;

// Password recovery: sends the one-time code to a mobile number, counts down
// to the offer of a resend, checks the code and sets the new password. Lives
// as long as the sign-in route; the countdown keeps running while the
// recovery sheet is closed.
class DResetPasswordController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sign-in route's binding and handed to its screens")
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(bool isSendingOtp READ isSendingOtp NOTIFY isSendingOtpChanged)
    Q_PROPERTY(bool isResetting READ isResetting NOTIFY isResettingChanged)
    // The trimmed identifier a code was last sent to; null when none.
    Q_PROPERTY(QVariant lastIdentifier READ lastIdentifierValue NOTIFY lastIdentifierChanged)
    Q_PROPERTY(bool showOtpView READ showOtpView NOTIFY showOtpViewChanged)
    Q_PROPERTY(bool isOtpVerified READ isOtpVerified NOTIFY isOtpVerifiedChanged)
    Q_PROPERTY(bool isVerifyingOtp READ isVerifyingOtp NOTIFY isVerifyingOtpChanged)
    // Whether the resend link is offered instead of the seconds left.
    Q_PROPERTY(bool canResend READ canResend NOTIFY countdownChanged)

public:
    static constexpr int kCountdownSeconds = 60;
    static constexpr int kOtpLength = 5;

    DResetPasswordController(DAuthRemoteDatasource &datasource, DAuthController &auth,
        PeriodicTimerFactory startTimer = &startPeriodicTimer, QObject *parent = nullptr);
    ~DResetPasswordController() override;

    void onClose() override;

    // Sends the code to a new identifier (or again, on a resend) and shows the
    // code view. A send that fails is shown and changes nothing else, so the
    // next press sends again. Once a code was accepted it opens the reset
    // screen instead.
    QCoro::Task<> sendOtp(QString identifier, bool isResend = false);
    // Checks the code; an accepted one closes the sheet and opens the reset screen.
    QCoro::Task<> verifyOtp(QString code);
    // Sets the new password for the number the code was sent to.
    QCoro::Task<> resetPassword(QString password);

    // The same, for the screens' buttons, not waited for.
    Q_INVOKABLE void startSendOtp(const QString &identifier, bool isResend = false);
    Q_INVOKABLE void startVerifyOtp(const QString &code);
    Q_INVOKABLE void startResetPassword(const QString &password);

    Q_INVOKABLE void disableOtpView();
    // A code is complete with exactly five characters, whatever they are.
    Q_INVOKABLE [[nodiscard]] static bool isOtpComplete(const QString &code);

    [[nodiscard]] int countdown() const { return m_countdown; }
    [[nodiscard]] bool isSendingOtp() const { return m_isSendingOtp; }
    [[nodiscard]] bool isResetting() const { return m_isResetting; }
    [[nodiscard]] const std::optional<QString> &lastIdentifier() const { return m_lastIdentifier; }
    [[nodiscard]] bool showOtpView() const { return m_showOtpView; }
    [[nodiscard]] bool isOtpVerified() const { return m_isOtpVerified; }
    [[nodiscard]] const std::optional<QString> &otpCode() const { return m_otpCode; }
    [[nodiscard]] bool isVerifyingOtp() const { return m_isVerifyingOtp; }
    [[nodiscard]] bool canResend() const { return m_countdown >= kCountdownSeconds || m_countdown <= 0; }
    [[nodiscard]] bool isTimerRunning() const { return m_timer != nullptr; }

Q_SIGNALS:
    void countdownChanged();
    void isSendingOtpChanged();
    void isResettingChanged();
    void lastIdentifierChanged();
    void showOtpViewChanged();
    void isOtpVerifiedChanged();
    void isVerifyingOtpChanged();

private:
    void _startTimer();
    void _stopTimer();
    void tick();
    void setCountdown(int value);
    void setSendingOtp(bool value);
    void setResetting(bool value);
    void setShowOtpView(bool value);
    void setOtpVerified(bool value);
    void setVerifyingOtp(bool value);
    [[nodiscard]] QVariant lastIdentifierValue() const;
    // The selected country's dialling code, trimmed; nothing when it has none.
    [[nodiscard]] std::optional<QString> dialCode() const;

    int m_countdown = kCountdownSeconds;
    std::unique_ptr<PeriodicTimer> m_timer;
    bool m_isSendingOtp = false;
    bool m_isResetting = false;
    std::optional<QString> m_lastIdentifier;
    bool m_showOtpView = false;
    bool m_isOtpVerified = false;
    DAuthRemoteDatasource &m_datasource;
    DAuthController &m_auth;
    std::optional<QString> m_otpCode;
    bool m_isVerifyingOtp = false;
    PeriodicTimerFactory m_startTimer;
};

} // namespace merdiva
