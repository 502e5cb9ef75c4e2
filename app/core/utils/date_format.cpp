#include "date_format.h"

#include <algorithm>
#include <cmath>

#include "core/services/translations.h"

#include <QDateTime>
#include <QLocale>

namespace merdiva {

QString timeStampToDateHour(qint64 milliseconds, const QString &language)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime();
    const QLocale locale(language);
    // "yyyy": Qt reads a lone "y" as a letter, not as the year. With "AP",
    // "hh" is the 12-hour hour. A plain time, so no time-zone rule can move it.
    return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral("  ")
        + locale.toString(QTime(local.time().hour(), local.time().minute()), QStringLiteral("hh:mm AP"));
}

QString timeStampToDateHour(qint64 milliseconds)
{
    return timeStampToDateHour(milliseconds, currentLanguage());
}

QString videoClock(double seconds)
{
    const auto total = qint64(std::max(0.0, std::floor(seconds)));
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const QString clock = QStringLiteral("%1:%2")
                              .arg(minutes, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                              .arg(total % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + clock : clock;
}

} // namespace merdiva
