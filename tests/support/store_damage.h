#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace merdiva::test {

inline QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Damages the settings store file at `path` in place (the same inode, as a
// crash or a bad sector would) and returns what it holds then. `how`:
// "empty", "half" (cut to half its length), "header" (its first 100 bytes
// overwritten) or "text" (a text file in its place).
inline QByteArray damageStore(const QString &path, const QString &how)
{
    const QByteArray before = fileContent(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", qUtf8Printable(path));
    if (how == QLatin1String("empty")) {
        file.resize(0);
    } else if (how == QLatin1String("half")) {
        file.resize(before.size() / 2);
    } else if (how == QLatin1String("header")) {
        file.write(QByteArray(100, '\x5a'));
    } else if (how == QLatin1String("text")) {
        file.resize(0);
        file.write("these are not the settings you are looking for\n");
    } else {
        qFatal("no damage named %s", qUtf8Printable(how));
    }
    file.close();
    return fileContent(path);
}

} // namespace merdiva::test
