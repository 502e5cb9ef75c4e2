/*
 * Keeps a random place for the watermark and draws a new one at each tick of a timer it owns. The
 * text is not stored: it shares the place's change signal, so whoever is bound to it reads it
 * again at each move. The user controller is held by reference and must outlive the state.
 */
#include "watermark_overlay_state.h"

#include "di/service_registry.h"
#include "features/session/current_user_controller.h"

#include <QRandomGenerator>
#include <QStringList>

namespace merdiva {

namespace {
WatermarkClock registeredClock()
{
    return registry().isRegistered<WatermarkClock>() ? registry().find<WatermarkClock>() : WatermarkClock {};
}
} // namespace

WatermarkOverlayState::WatermarkOverlayState(QObject *parent)
    : WatermarkOverlayState(registry().find<CurrentUserController>(), registeredClock(), parent)
{
}

WatermarkOverlayState::WatermarkOverlayState(CurrentUserController &users, WatermarkClock clock, QObject *parent)
    : QObject(parent)
    , m_users(users)
    , m_clock(std::move(clock))
{
    restart();
}

void WatermarkOverlayState::restart()
{
    m_alignment = _randomAlignment();
    Q_EMIT alignmentChanged();
    // Jumps without animation; the timer dies with the state.
    m_timer.reset();
    // The old timer is gone before this one starts, so two never move the text side by side.
    m_timer = m_clock.startTimer(kPeriod, [this] {
        m_alignment = _randomAlignment();
        Q_EMIT alignmentChanged();
    });
}

QPointF WatermarkOverlayState::_randomAlignment() const
{
    auto *random = QRandomGenerator::global();
    const double r1 = random->generateDouble();
    const double r2 = random->generateDouble();
    // generateDouble gives 0 up to but not including 1, so each coordinate runs from -0.9 to just
    // under 0.9; 0.75 becomes 0.45.
    return { (r1 * 2 - 1) * kRange, (r2 * 2 - 1) * kRange };
}

QString WatermarkOverlayState::watermarkText() const
{
    return watermarkTextFor(m_users.desktopUser(), m_clock.today());
}

QString WatermarkOverlayState::watermarkTextFor(const std::optional<UserModel> &user, QDate today)
{
    QStringList lines;
    if (user) {
        lines << QString::fromStdString(user->full_name.value_or(std::string()))
              << QString::fromStdString(user->mobile.value_or(std::string()));
    }
    lines << today.toString(QStringLiteral("dd/MM/yyyy"));
    // A missing or empty name or mobile leaves no blank line, and without a user the date stands
    // alone.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

} // namespace merdiva
