#include "date_format.h"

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

} // namespace merdiva
