// The merdiva: link scheme as registered for the user on Linux: the desktop
// entry that starts the program, and the default handler in mimeapps.list.

#include "platform/url_scheme_registration.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;

class TestUrlSchemeRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Assigning the new folder destroys the previous one, which removes its files from disk.
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("XDG_DATA_HOME", m_home->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home->filePath(QStringLiteral("config")).toUtf8());
    }

    // The desktop entry rules: the path is one quoted argument, in which ",
    // `, $ and \ are escaped and % doubled; the key's value then escapes each
    // backslash again, and a line break cannot end the line.
    void execLineQuotesTheProgramPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("execLine");
        QTest::newRow("plain") << QStringLiteral("/usr/lib/merdiva_edu_app/merdiva_edu_app")
                               << QStringLiteral("Exec=\"/usr/lib/merdiva_edu_app/merdiva_edu_app\" %u");
        QTest::newRow("space") << QStringLiteral("/home/sara/my apps/merdiva_edu_app")
                               << QStringLiteral("Exec=\"/home/sara/my apps/merdiva_edu_app\" %u");
        // Traced: $ becomes \$ by the quoting rule, then \\$ by the value rule. The C++ literal
        // doubles each backslash once more.
        QTest::newRow("dollar") << QStringLiteral("/opt/$HOME/app") << QStringLiteral("Exec=\"/opt/\\\\$HOME/app\" %u");
        QTest::newRow("backquotes") << QStringLiteral("/opt/`id`/app")
                                    << QStringLiteral("Exec=\"/opt/\\\\`id\\\\`/app\" %u");
        QTest::newRow("double quote") << QStringLiteral("/opt/a\" -x \"b/app")
                                      << QStringLiteral("Exec=\"/opt/a\\\\\" -x \\\\\"b/app\" %u");
        // The longest case: one backslash becomes two by quoting and four by the value rule,
        // written as eight in the literal.
        QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/app")
                                   << QStringLiteral("Exec=\"/opt/a\\\\\\\\b/app\" %u");
        // The doubled % keeps the path's own "%u" from being read as a field code. Only the %u
        // after the closing quote receives the link.
        QTest::newRow("percent") << QStringLiteral("/opt/100%u/app") << QStringLiteral("Exec=\"/opt/100%%u/app\" %u");
        // The break becomes a backslash and the letter n. It is escaped once, by the value rule
        // only, so the file holds a single backslash here.
        QTest::newRow("line break") << QStringLiteral("/opt/a\nExec=/bin/evil/app")
                                    << QStringLiteral("Exec=\"/opt/a\\nExec=/bin/evil/app\" %u");
    }

    void execLineQuotesTheProgramPath()
    {
        QFETCH(QString, program);
        QFETCH(QString, execLine);
        QVERIFY(registerUrlScheme(program.toStdString()));
        const QStringList lines
            = readLines(m_home->filePath(QStringLiteral("data/applications/merdiva_edu_app.desktop")));
        // All lines starting with Exec= are collected, so a path that broke out into a second such
        // line would fail the comparison, not just one that is quoted wrongly.
        const QStringList execLines = lines.filter(QRegularExpression(QStringLiteral("^Exec=")));
        QCOMPARE(execLines, QStringList { execLine });
        QVERIFY(lines.contains(QStringLiteral("MimeType=x-scheme-handler/merdiva;")));
    }

    void becomesTheDefaultHandlerKeepingOtherLines()
    {
        // init() only names the config folder in the environment; it has to exist before a file
        // can be opened in it.
        QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("config"))));
        QFile mimeapps(m_home->filePath(QStringLiteral("config/mimeapps.list")));
        QVERIFY(mimeapps.open(QIODevice::WriteOnly));
        mimeapps.write("[Default Applications]\ntext/html=browser.desktop\nx-scheme-handler/merdiva=old.desktop\n");
        // QFile buffers its writes, so it is closed first; otherwise the registration could read a
        // file without these lines.
        mimeapps.close();
        QVERIFY(registerUrlScheme("/usr/lib/merdiva_edu_app/merdiva_edu_app"));
        // The old handler is replaced in its place and the html line stays. The extra parentheses
        // keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(readLines(mimeapps.fileName()),
            (QStringList { QStringLiteral("[Default Applications]"), QStringLiteral("text/html=browser.desktop"),
                QStringLiteral("x-scheme-handler/merdiva=merdiva_edu_app.desktop") }));
    }

private:
    // Blank lines are dropped, so tests do not depend on them or on a final line break. A file
    // that cannot be opened gives an empty list, which fails the caller's comparison.
    static QStringList readLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_GUILESS_MAIN(TestUrlSchemeRegistration)
#include "test_url_scheme_registration.moc"
