#include "url_scheme_registration.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace merdiva {

namespace {

const QString kDesktopFileName = QStringLiteral("merdiva_edu_app.desktop");

bool writeIfChanged(const QString &path, const QByteArray &content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Sets the scheme's default handler in mimeapps.list, keeping every other line.
QByteArray withDefaultHandler(const QByteArray &mimeapps)
{
    const QByteArray section = "[Default Applications]";
    const QByteArray key = QByteArray("x-scheme-handler/") + kUrlScheme + "=";
    const QByteArray entry = key + kDesktopFileName.toUtf8();
    QList<QByteArray> lines = mimeapps.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype sectionAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == section) {
            sectionAt = i;
            continue;
        }
        if (sectionAt >= 0 && lines[i].startsWith('['))
            break;
        if (sectionAt >= 0 && lines[i].startsWith(key)) {
            lines[i] = entry;
            return lines.join('\n') + '\n';
        }
    }
    if (sectionAt < 0) {
        lines.append(section);
        sectionAt = lines.size() - 1;
    }
    lines.insert(sectionAt + 1, entry);
    return lines.join('\n') + '\n';
}

} // namespace

bool registerUrlScheme(const std::string &programPath)
{
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (applications.isEmpty() || config.isEmpty())
        return false;

    QString quotedProgram = QString::fromStdString(programPath);
    quotedProgram.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QByteArray desktopEntry = QStringLiteral("[Desktop Entry]\n"
                                                   "Type=Application\n"
                                                   "Name=Merdiva Academy\n"
                                                   "Exec=\"%1\" %u\n"
                                                   "Terminal=false\n"
                                                   "NoDisplay=true\n"
                                                   "MimeType=x-scheme-handler/%2;\n")
                                        .arg(quotedProgram, QString::fromLatin1(kUrlScheme))
                                        .toUtf8();
    if (!writeIfChanged(applications + QLatin1Char('/') + kDesktopFileName, desktopEntry))
        return false;

    const QString mimeappsPath = config + QStringLiteral("/mimeapps.list");
    QFile mimeapps(mimeappsPath);
    const QByteArray current = mimeapps.open(QIODevice::ReadOnly) ? mimeapps.readAll() : QByteArray();
    mimeapps.close();
    return writeIfChanged(mimeappsPath, withDefaultHandler(current));
}

} // namespace merdiva
