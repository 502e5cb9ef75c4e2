#include "date_format.h"

#include "core/services/translations.h"

#include <QDateTime>
#include <QLocale>

namespace merdiva {

QString timeStampToDateHour(qint64 milliseconds, const QString &language)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime();
    // "hh" without a marker is the 24-hour clock, so the 12-hour hour is put
    // in its place; a plain time, so no time-zone rule can move it.
    const int hour = local.time().hour() % 12 == 0 ? 12 : local.time().hour() % 12;
    const QLocale locale(language);
    // "yyyy": Qt reads a lone "y" as a letter, not as the year.
    return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral("  ")
        + locale.toString(QTime(hour, local.time().minute()), QStringLiteral("hh:mm"));
}

QString timeStampToDateHour(qint64 milliseconds)
{
    return timeStampToDateHour(milliseconds, currentLanguage());
}

} // namespace merdiva
