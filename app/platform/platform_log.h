#pragma once

#include <QLoggingCategory>
#include <QString>

// The OS adapters' log: a category per facility, and the one way they write a
// line, so an adapter builds and logs without the rest of the module.

Q_DECLARE_LOGGING_CATEGORY(lcPlatformConnectivity) // merdiva.platform.connectivity
Q_DECLARE_LOGGING_CATEGORY(lcPlatformLink) // merdiva.platform.link: the single-instance socket
Q_DECLARE_LOGGING_CATEGORY(lcPlatformNotifications) // merdiva.platform.notifications
Q_DECLARE_LOGGING_CATEGORY(lcPlatformVideo) // merdiva.platform.video: the video engine
Q_DECLARE_LOGGING_CATEGORY(lcPlatformWakeLock) // merdiva.platform.wakelock: keep-awake

namespace merdiva {

// Where platform lines go. The module's log installs one that redacts them and
// prints them as its own lines; without it they are printed as Qt prints a
// category's lines, in development builds only.
using PlatformLogSink = void (*)(const QLoggingCategory &category, QtMsgType type, const QString &text);
void setPlatformLogSink(PlatformLogSink sink);

// A diagnostic line.
void platformLog(const QLoggingCategory &category, const QString &text);
// A problem the program works around.
void platformLogError(const QLoggingCategory &category, const QString &text);

} // namespace merdiva
