// The program merdiva_edu_app as a person starts it: module loading, settings,
// and a complete start-up.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace {

// Settings that let the program start. invalidSettingStopsTheStart uses the same values plus one
// trailing slash, so a change here should be carried over to that test.
const QString kValidConfig = QString::fromUtf8("{\"serviceOrigin\": \"http://127.0.0.1:9\", \"apiKey\": "
                                               "\"abcdefghijklmnopqr\", \"webOrigin\": \"http://127.0.0.1:9\"}");

// What one finished run of the program left behind. runToEnd fills it by position, so the order of
// the fields matters. The defaults stand for a run that did not end by itself: CrashExit and -1
// match none of the results the tests compare with.
struct Run
{
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString standardError;
    QString standardOutput;
};

} // namespace

// Runs the real program as a child process inside a throwaway install folder. init lays out the
// folder, installModule adds a module with its settings, and environment() keeps the run out of
// the user's own files. Tests that expect the program to end go through runToEnd; those that
// expect it to stay up drive a QProcess themselves.
class TestHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before each test, so replacing the pointer also removes the previous
        // test's folder.
        m_install = std::make_unique<QTemporaryDir>();
        QVERIFY(m_install->isValid());
        // The program is copied, not run in place, because the tests expect it to look for
        // data/app.so beside its own file.
        QVERIFY(QFile::copy(QStringLiteral(MERDIVA_HOST_PATH), program()));
        QVERIFY(QDir(m_install->path()).mkpath(QStringLiteral("data")));
        QVERIFY(QDir(m_install->path()).mkpath(QStringLiteral("home")));
    }

    void missingModuleNamesItsPath()
    {
        // rmdir removes just an empty folder, which init guarantees here. The module is missing
        // with or without this step.
        QDir(m_install->path()).rmdir(QStringLiteral("data"));
        const Run run = runToEnd();
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.contains(m_install->filePath(QStringLiteral("data/app.so"))),
            qPrintable(run.standardError));
    }

    void moduleWithoutEntryPointIsRefused()
    {
        // Copied without installModule, so there is no config.json either; the error must still be
        // about the entry point.
        QVERIFY(QFile::copy(QStringLiteral(MERDIVA_MODULE_WITHOUT_ENTRY_PATH), modulePath()));
        const Run run = runToEnd();
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.contains(modulePath()), qPrintable(run.standardError));
        QVERIFY2(run.standardError.contains(QStringLiteral("merdiva_app_main")), qPrintable(run.standardError));
    }

    void invalidSettingStopsTheStart()
    {
        // The slash after the port is what makes this serviceOrigin invalid; the other values
        // equal those of kValidConfig.
        installModule(
            QString::fromUtf8("{\"serviceOrigin\": \"http://127.0.0.1:9/\", \"apiKey\": \"abcdefghijklmnopqr\",\n"
                              "                                         \"webOrigin\": \"http://127.0.0.1:9\"}"));
        const Run run = runToEnd();
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.contains(QStringLiteral("setting serviceOrigin")), qPrintable(run.standardError));
    }

    void startsAndOpensTheStoreInTheDocumentsFolder()
    {
        installModule(kValidConfig);
        // A successful start does not end by itself, so runToEnd would wait out its limit and kill
        // the program.
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program(), {});
        QVERIFY(process.waitForStarted());
        QString standardError;
        // The macro evaluates the expression again and again until it holds. Each read takes just
        // the new output, so the pieces are appended; otherwise a message split over two reads
        // would be missed.
        QTRY_VERIFY_WITH_TIMEOUT((standardError += QString::fromUtf8(process.readAllStandardError()),
                                     standardError.contains(QStringLiteral("Start-up complete"))),
            30'000);
        // init creates home but not Documents, so the folder has to come from the start-up as
        // well.
        QVERIFY(QFile::exists(m_install->filePath(QStringLiteral("home/Documents/merdiva_box.sqlite"))));
        // The message alone would also be seen from a program that printed it and then quit.
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(10'000));
    }

    void rootThatCannotBeBuiltEndsTheStart()
    {
        installModule(kValidConfig, QStringLiteral(MERDIVA_MODULE_WITH_BROKEN_ROOT_PATH));
        const Run run = runToEnd();
        // Checked apart from the exit code, so that a crash while building the root is not taken
        // for an orderly end.
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        // Splitting first makes contains() compare whole lines: the message must stand alone, with
        // nothing before or after it.
        QVERIFY2(
            run.standardError.split(QLatin1Char('\n')).contains(QStringLiteral("Failed to create view controller.")),
            qPrintable(run.standardError));
    }

    // Links arrive as arguments; none of them may set Qt's own options (a
    // crafted link adding -platformpluginpath would load code from anywhere).
    void argumentsNeverReachQtOptions()
    {
        installModule(kValidConfig);
        QProcess process;
        process.setProcessEnvironment(environment());
        // Qt lets -platform override QT_QPA_PLATFORM. If the argument got through, the unknown
        // platform would replace "offscreen" and the start would fail before its last message.
        process.start(program(),
            { QStringLiteral("-platform"), QStringLiteral("no-such-platform"), QStringLiteral("-platformpluginpath"),
                m_install->path() });
        QVERIFY(process.waitForStarted());
        QString standardError;
        QTRY_VERIFY2_WITH_TIMEOUT((standardError += QString::fromUtf8(process.readAllStandardError()),
                                      standardError.contains(QStringLiteral("Start-up complete"))),
            qPrintable(standardError), 30'000);
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(10'000));
    }

    // The start-timing option of the benchmarks: the first frame's time on
    // the monotonic clock a launcher reads, then an orderly end.
    void firstFrameOptionPrintsItsTimeAndEnds()
    {
        installModule(kValidConfig);
        // The local variable hides the method of the same name, hence this->.
        QProcessEnvironment environment = this->environment();
        environment.insert(QStringLiteral("MERDIVA_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        // Nanoseconds on the steady clock, which on Linux is shared by all processes, so the
        // child's number can be compared with the ones taken here.
        const auto now = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        // Taken before the start and after the end, so the two readings enclose the whole run.
        // With 1000 and 5000, a printed 3000 passes and a time counted from the program's own
        // start would fail.
        const auto launched = now();
        const Run run = runToEnd(environment);
        const auto ended = now();
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        // MultilineOption lets ^ and $ match at line breaks, so other output may surround the
        // line.
        const QRegularExpressionMatch line
            = QRegularExpression(QStringLiteral("^first frame at (\\d+)$"), QRegularExpression::MultilineOption)
                  .match(run.standardOutput);
        QVERIFY2(line.hasMatch(), qPrintable(run.standardOutput));
        // toLongLong gives 0 for a number that does not fit, and 0 then fails the lower bound.
        const qint64 firstFrame = line.captured(1).toLongLong();
        QVERIFY(firstFrame > launched && firstFrame < ended);
    }

    void withoutADisplayOneLineAndExitCode1()
    {
        installModule(kValidConfig);
        QProcessEnvironment environment = this->environment();
        // Without this the offscreen platform, or a Wayland session of the developer, would let
        // the start succeed.
        for (const char *name : { "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":64999"));
        const Run run = runToEnd(environment);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        // Exactly one line break: the program's own message has to be the whole output, with no
        // further lines from Qt.
        QCOMPARE(run.standardError.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.standardError.startsWith(QStringLiteral("merdiva_edu_app: no display can be opened")),
            qPrintable(run.standardError));
        QVERIFY2(run.standardError.contains(QStringLiteral("DISPLAY=\":64999\"")), qPrintable(run.standardError));
    }

    void missingVideoEngineIsToldPlainly()
    {
        installModule(kValidConfig);
        // An unloadable library of the engine's name comes first in the search.
        QVERIFY(QDir(m_install->path()).mkpath(QStringLiteral("broken-libs")));
        QFile broken(m_install->filePath(QStringLiteral("broken-libs/libmpv.so.2")));
        // Opening for writing creates the file, and closing it at once leaves it empty, which no
        // loader accepts as a library.
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.close();
        QProcessEnvironment environment = this->environment();
        // insert replaces an inherited search path, so no folder from the caller's shell can come
        // before this one.
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), m_install->filePath(QStringLiteral("broken-libs")));
        const Run run = runToEnd(environment);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.contains(QStringLiteral("the video engine library (libmpv) cannot be loaded")),
            qPrintable(run.standardError));
    }

private:
    QString program() const { return m_install->filePath(QStringLiteral("merdiva_edu_app")); }
    QString modulePath() const { return m_install->filePath(QStringLiteral("data/app.so")); }

    // Call it once per test, since QFile::copy does not overwrite. A failed QVERIFY in here leaves
    // just this helper: the failure is recorded, but the calling test goes on.
    void installModule(const QString &config, const QString &module = QStringLiteral(MERDIVA_MODULE_PATH))
    {
        QVERIFY(QFile::copy(module, modulePath()));
        QFile file(m_install->filePath(QStringLiteral("data/config.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed when the method returns, so the settings are on disk before any
        // process starts.
        file.write(config.toUtf8());
    }

    // Starts from the caller's environment, then points the home and XDG folders into the install
    // folder and drops what could change the result. Tests modify the returned copy.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = m_install->filePath(QStringLiteral("home"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Values exported in a developer's shell must not enter the tested runs.
        for (const char *name : { "MERDIVA_SERVICE_ORIGIN", "MERDIVA_API_KEY", "MERDIVA_WEB_ORIGIN" })
            environment.remove(QString::fromLatin1(name));
        return environment;
    }

    Run runToEnd() { return runToEnd(environment()); }

    // Starts the program without arguments and waits up to 30 seconds. A failed start and a
    // timeout both give a default Run, which fails the callers' checks.
    Run runToEnd(const QProcessEnvironment &environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program(), {});
        if (!process.waitForFinished(30'000)) {
            process.kill();
            // Waits for the killed process to be gone before its QProcess is destroyed.
            process.waitForFinished();
            return {};
        }
        return { process.exitStatus(), process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
            QString::fromUtf8(process.readAllStandardOutput()) };
    }

    std::unique_ptr<QTemporaryDir> m_install;
};

// A QCoreApplication is enough here, as the windows belong to the child process; the test itself
// needs no display.
QTEST_GUILESS_MAIN(TestHost)
#include "test_host.moc"
