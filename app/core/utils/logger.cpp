#include "logger.h"

#include "redaction.h"

#include "platform/platform_log.h"

Q_LOGGING_CATEGORY(lcLog, "merdiva.log", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDev, "merdiva.dev", QtInfoMsg)

namespace merdiva {

namespace {

// Only QtCriticalMsg is kept as a severity; other types are written as info.
void emitLine(const QLoggingCategory &category, QtMsgType type, const QString &message)
{
    // Redaction decodes bodies; a line that is not printed is never decoded.
    if (!linePrinted(category, type))
        return;
    const QString safe = redactedText(message);
    if (type == QtCriticalMsg)
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).critical().noquote() << safe;
    else
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).info().noquote() << safe;
}

// The OS adapters' lines take the path of the module's own: redacted, and
// printed in development builds only. Installed as the module loads, before
// any adapter runs.
void platformLine(const QLoggingCategory &category, QtMsgType type, const QString &text)
{
    emitLine(category, type, type == QtCriticalMsg ? QStringLiteral("Error: \u274C ") + text : text);
}

const struct PlatformLinesRouted
{
    PlatformLinesRouted() { setPlatformLogSink(&platformLine); }
} platformLinesRouted;

} // namespace

void logInfo(const QString &text)
{
    emitLine(lcLog(), QtInfoMsg, QStringLiteral("\u2139\uFE0F ") + text);
}

void logSuccess(const QString &text)
{
    emitLine(lcLog(), QtInfoMsg, QStringLiteral("\u2705 ") + text);
}

void logError(const QString &value)
{
    emitLine(lcLog(), QtCriticalMsg, QStringLiteral("Error: \u274C ") + value);
}

bool linePrinted(const QLoggingCategory &category, QtMsgType type)
{
    return logsEnabled() && category.isEnabled(type);
}

void logJSON(const nlohmann::ordered_json &value, const QString &message)
{
    // emitLine() checks this again, but by then the value would already have been redacted and
    // dumped.
    if (!linePrinted(lcLog(), QtInfoMsg))
        return;
    // Masked by member name while still structured, because the text put before it keeps
    // emitLine() from parsing the line as one JSON document. Invalid UTF-8 is replaced, where the
    // default handler would throw.
    const QString json = QString::fromStdString(
        redactedJson(value).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    emitLine(lcLog(), QtInfoMsg, QStringLiteral(" ") + message + QStringLiteral(" ") + json);
}

void devLog(const QString &text)
{
    emitLine(lcDev(), QtInfoMsg, text);
}

} // namespace merdiva
