#pragma once

#include "core/utils/periodic_timer.h"
#include "records/user_model.h"

#include <QDate>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace merdiva {

class CurrentUserController;

// Where the watermark takes its time from. Registered only by tests, which
// deliver the ticks and the date themselves.
struct WatermarkClock
{
    PeriodicTimerFactory startTimer = &startPeriodicTimer;
    std::function<QDate()> today = &QDate::currentDate;
};

// The signed-in student's name, mobile and today's date, moved to a new random
// place every 10 seconds over a lesson video.
class WatermarkOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The text block's place: -1 left/top edge, +1 right/bottom, 0 centre.
    Q_PROPERTY(QPointF alignment READ alignment NOTIFY alignmentChanged)
    Q_PROPERTY(QString watermarkText READ watermarkText NOTIFY alignmentChanged)

public:
    static constexpr double kRange = 0.9;
    static constexpr std::chrono::seconds kPeriod { 10 };

    // From the registry (QML).
    explicit WatermarkOverlayState(QObject *parent = nullptr);
    WatermarkOverlayState(CurrentUserController &users, WatermarkClock clock, QObject *parent = nullptr);

    [[nodiscard]] QPointF alignment() const { return m_alignment; }
    // Computed anew on every read: a change of the user or the date shows at
    // the next move.
    [[nodiscard]] QString watermarkText() const;

    // The lines that are not empty, joined by new lines: name, mobile, date
    // as dd/MM/yyyy.
    [[nodiscard]] static QString watermarkTextFor(const std::optional<UserModel> &user, QDate today);
    [[nodiscard]] QPointF _randomAlignment() const;
    // A new place and a new period from now, as for a new lesson.
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void alignmentChanged();

private:
    CurrentUserController &m_users;
    WatermarkClock m_clock;
    QPointF m_alignment;
    std::unique_ptr<PeriodicTimer> m_timer;
};

} // namespace merdiva
