// What the person starting the program reads when the video engine's library
// cannot be loaded: the system's reason in one sentence, and what to do on this
// system. Built for Linux and for Windows (run under Wine).

#include "platform/mpv_library.h"

#include <QtTest>

class TestMpvLibraryProblem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theReasonEndsInOneFullStop_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Windows' reason, a sentence")
            << QStringLiteral("Cannot load library libmpv-2: The specified module could not be found.")
            << QStringLiteral("Cannot load library libmpv-2: The specified module could not be found.");
        QTest::newRow("Linux's reason, no stop")
            << QStringLiteral("Cannot load library mpv: (libmpv.so.2: cannot open shared object file: No such file)")
            << QStringLiteral("Cannot load library mpv: (libmpv.so.2: cannot open shared object file: No such file).");
        QTest::newRow("a stop and spaces after it")
            << QStringLiteral("Access is denied.  ") << QStringLiteral("Access is denied.");
        QTest::newRow("an ellipsis") << QStringLiteral("Unknown error...") << QStringLiteral("Unknown error.");
    }

    void theReasonEndsInOneFullStop()
    {
        QFETCH(QString, error);
        QFETCH(QString, reason);
        const QString problem = merdiva::libraryLoadProblem(error);
        const QString lead = QStringLiteral("the video engine library (libmpv) cannot be loaded: ");
        QVERIFY2(problem.startsWith(lead + reason + QLatin1Char(' ')), qPrintable(problem));
        QVERIFY2(!problem.contains(QStringLiteral("..")), qPrintable(problem));
    }

    void theAdviceFitsTheSystem()
    {
        const QString problem = merdiva::libraryLoadProblem(QStringLiteral("The specified module could not be found."));
#ifdef Q_OS_WIN
        // The library ships with the program: no package to install.
        QVERIFY2(problem.endsWith(QStringLiteral("libmpv-2.dll belongs beside the program: install Merdiva Academy "
                                                 "again.")),
            qPrintable(problem));
        QVERIFY2(!problem.contains(QStringLiteral("package")), qPrintable(problem));
#else
        QVERIFY2(problem.endsWith(QStringLiteral("Install the package libmpv2 and start the program again.")),
            qPrintable(problem));
#endif
    }
};

QTEST_GUILESS_MAIN(TestMpvLibraryProblem)
#include "test_mpv_library_problem.moc"
