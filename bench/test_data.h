#pragma once

#include <QFile>
#include <QString>

#include <string>

namespace merdiva::bench {

// The text of a realistic reply from tests/data.
inline std::string testDataText(const char *name)
{
    QFile file(QStringLiteral(MERDIVA_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", name);
    return file.readAll().toStdString();
}

} // namespace merdiva::bench
