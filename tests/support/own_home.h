#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace merdiva::test {

// Moves the user's home, configuration and data folders into `home`, so the
// documents folder, the settings store and its key start fresh and no test
// touches the real ones.
inline void moveHomeInto(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("share")).toUtf8());
}

} // namespace merdiva::test
