/*
 * Makes the program the desktop's handler for its link scheme by writing two files in the user's
 * own folders. registerUrlScheme() writes a desktop entry whose Exec line comes from
 * execProgram(), then names that entry as default in mimeapps.list through withDefaultHandler().
 * Both writes go through writeIfChanged(), so a repeated run with the same path leaves the files
 * untouched.
 */
#include "url_scheme_registration.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace merdiva {

namespace {

const QString kDesktopFileName = QStringLiteral("merdiva_edu_app.desktop");

// Equal content counts as success without a write. A missing file fails to open and is created,
// along with its folder.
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
    // Text ending in a line break splits into a last empty piece; it is dropped because the join
    // adds the break again. Empty input thus becomes an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype sectionAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == section) {
            sectionAt = i;
            continue;
        }
        // The next group header ends the search, so the same key under another group, such as
        // added associations, is left alone.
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
    // Reached when the group has no line for this scheme: the entry goes right below the header,
    // which was appended just before if it was missing.
    lines.insert(sectionAt + 1, entry);
    return lines.join('\n') + '\n';
}

// The program as the one quoted argument of an Exec key. Inside the quotes
// `"`, `` ` ``, `$` and `\` take a backslash and `%` is doubled (it would
// start a field code); the key's value then escapes every backslash again and
// spells out line breaks and tabs, so no path can end the line or add a key.
QString execProgram(const QString &program)
{
    // Quoting comes first and value escaping second, because a reader undoes them in the reverse
    // order. `/opt/a$b` becomes `"/opt/a\$b"` and then `"/opt/a\\$b"`; `50%` becomes `50%%`.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

} // namespace

bool registerUrlScheme(const std::string &programPath)
{
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (applications.isEmpty() || config.isEmpty())
        return false;

    // Both arguments go into one arg() call, which replaces in a single pass; chained calls would
    // also substitute a `%2` occurring in the path. `%u` is no placeholder for arg() and stays for
    // the desktop to fill with the link.
    const QByteArray desktopEntry
        = QStringLiteral("[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Merdiva Academy\n"
                         "Exec=%1 %u\n"
                         "Terminal=false\n"
                         "NoDisplay=true\n"
                         "MimeType=x-scheme-handler/%2;\n")
              .arg(execProgram(QString::fromStdString(programPath)), QString::fromLatin1(kUrlScheme))
              .toUtf8();
    // The entry is written first, so the default handler does not name a file that could not be
    // made.
    if (!writeIfChanged(applications + QLatin1Char('/') + kDesktopFileName, desktopEntry))
        return false;

    const QString mimeappsPath = config + QStringLiteral("/mimeapps.list");
    QFile mimeapps(mimeappsPath);
    const QByteArray current = mimeapps.open(QIODevice::ReadOnly) ? mimeapps.readAll() : QByteArray();
    mimeapps.close();
    return writeIfChanged(mimeappsPath, withDefaultHandler(current));
}

} // namespace merdiva
