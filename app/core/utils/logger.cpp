#include "logger.h"

#include "redaction.h"

Q_LOGGING_CATEGORY(lcLog, "merdiva.log", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDev, "merdiva.dev", QtInfoMsg)

namespace merdiva {

namespace {

void emitLine(const QLoggingCategory &category, QtMsgType type, const QString &message)
{
    const QString safe = redactedText(message);
    if constexpr (!logsEnabled())
        return;
    if (!category.isEnabled(type))
        return;
    if (type == QtCriticalMsg)
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).critical().noquote() << safe;
    else
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).info().noquote() << safe;
}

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

void logJSON(const nlohmann::ordered_json &value, const QString &message)
{
    const QString json = QString::fromStdString(
        redactedJson(value).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    emitLine(lcLog(), QtInfoMsg, QStringLiteral(" ") + message + QStringLiteral(" ") + json);
}

void devLog(const QString &text)
{
    emitLine(lcDev(), QtInfoMsg, text);
}

} // namespace merdiva
