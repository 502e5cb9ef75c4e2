#pragma once

#include <QString>
#include <QtGlobal>

namespace merdiva {

// A time in milliseconds since 1970-01-01 00:00 UTC as local
// "d MMM y  hh:mm AP": the month abbreviated in `language` ("ar" or "en"), the
// hour on the 12-hour clock with two digits, then the language's
// morning/afternoon marker, without which 08:00 could be either.
[[nodiscard]] QString timeStampToDateHour(qint64 milliseconds, const QString &language);

// The same in the interface language.
[[nodiscard]] QString timeStampToDateHour(qint64 milliseconds);

// A place in a video as a clock: "12:40", "1:02:05" (whole seconds, none below 0).
[[nodiscard]] QString videoClock(double seconds);

} // namespace merdiva
