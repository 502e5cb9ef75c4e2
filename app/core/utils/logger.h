#pragma once

#include <QLoggingCategory>
#include <QString>

#include <nlohmann/json.hpp>

// The module's log functions. Messages are built in every build and printed to
// standard error in development builds only; each passes through the one
// redaction function first, so no credential reaches a log.

Q_DECLARE_LOGGING_CATEGORY(lcLog) // merdiva.log: the four log functions
Q_DECLARE_LOGGING_CATEGORY(lcDev) // merdiva.dev: diagnostic lines

namespace merdiva {

void logInfo(const QString &text);
void logSuccess(const QString &text);
void logError(const QString &value);
void logJSON(const nlohmann::ordered_json &value, const QString &message = QStringLiteral("Object:"));

// The development log: diagnostics that are not part of the program's story.
void devLog(const QString &text);

// True when a line of `category` at `type` reaches the output, so a caller can
// skip costly work (decoding a reply body) for lines nobody sees.
[[nodiscard]] bool linePrinted(const QLoggingCategory &category, QtMsgType type = QtInfoMsg);

// True when log messages are printed (development builds).
[[nodiscard]] constexpr bool logsEnabled()
{
#ifdef MERDIVA_DEVELOPMENT_LOGS
    return true;
#else
    return false;
#endif
}

} // namespace merdiva
