/*
 * Routes platform log lines through one replaceable function pointer, which both logging functions
 * call with a severity of their own. Until another sink is installed, lines go to a default
 * printer that writes only in builds with MERDIVA_DEVELOPMENT_LOGS.
 */
#include "platform_log.h"

Q_LOGGING_CATEGORY(lcPlatformConnectivity, "merdiva.platform.connectivity", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformLink, "merdiva.platform.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformNotifications, "merdiva.platform.notifications", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformVideo, "merdiva.platform.video", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformWakeLock, "merdiva.platform.wakelock", QtInfoMsg)

namespace merdiva {

namespace {

void printLine(const QLoggingCategory &category, QtMsgType type, const QString &text)
{
#ifdef MERDIVA_DEVELOPMENT_LOGS
    // A QMessageLogger used directly does not ask the category whether the level is on, so lines
    // of a disabled level would print without this check.
    if (!category.isEnabled(type))
        return;
    QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
    if (type == QtCriticalMsg)
        logger.critical().noquote() << text;
    else
        logger.info().noquote() << text;
#else
    Q_UNUSED(category)
    Q_UNUSED(type)
    Q_UNUSED(text)
#endif
}

// Constant-initialised, so a sink installed during static initialisation stays.
PlatformLogSink sink = &printLine;

} // namespace

void setPlatformLogSink(PlatformLogSink newSink)
{
    // Null brings back the default printer, so the pointer can be called without a check.
    sink = newSink != nullptr ? newSink : &printLine;
}

void platformLog(const QLoggingCategory &category, const QString &text)
{
    sink(category, QtInfoMsg, text);
}

void platformLogError(const QLoggingCategory &category, const QString &text)
{
    sink(category, QtCriticalMsg, text);
}

} // namespace merdiva
