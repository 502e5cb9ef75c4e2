// What the person starting the program reads when the video engine's library
// cannot be loaded: the system's reason in one sentence, and what to do on this
// system. Built for Linux and for Windows (run under Wine).

#include "platform/mpv_installation.h"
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

    // Found without loading: the first file of the name in the loader's
    // order decides, and it must be a library of this system.
    void theLibraryIsLookedForInOrder_data()
    {
#ifdef Q_OS_WIN
        const QByteArray library("MZ\x90\0", 4);
        const QByteArray otherClass; // Windows has no such case
#else
        const QByteArray library("\x7f"
                                 "ELF\x02\x01\x01",
            7);
        const QByteArray otherClass("\x7f"
                                    "ELF\x01\x01\x01",
            7);
#endif
        QTest::addColumn<QByteArrayList>("files"); // one per folder; "-" for none
        QTest::addColumn<QString>("problem"); // empty: found
        QTest::newRow("in the first folder") << QByteArrayList { library, "-" } << QString();
        QTest::newRow("in the second folder") << QByteArrayList { "-", library } << QString();
        QTest::newRow("in none") << QByteArrayList { "-", "-" } << QStringLiteral("no libengine");
        QTest::newRow("an empty file first") << QByteArrayList { "", library } << QStringLiteral("not a library");
        QTest::newRow("a text file") << QByteArrayList { "not a library at all" } << QStringLiteral("not a library");
        if (!otherClass.isEmpty())
            QTest::newRow("the other word size is passed over") << QByteArrayList { otherClass, library } << QString();
    }

    void theLibraryIsLookedForInOrder()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QString, problem);
        QTemporaryDir root;
        QStringList folders;
        for (int i = 0; i < files.size(); ++i) {
            const QString folder = root.filePath(QString::number(i));
            QVERIFY(QDir().mkpath(folder));
            folders << folder;
            if (files[i] == "-")
                continue;
            QFile file(QDir(folder).filePath(QStringLiteral("libengine")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(files[i]);
        }
        const QString found = merdiva::libraryFileProblem(folders, QStringLiteral("libengine"));
        if (problem.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found));
            return;
        }
        QVERIFY2(found.startsWith(QStringLiteral("the video engine library (libmpv) cannot be loaded: ")),
            qPrintable(found));
        QVERIFY2(found.contains(problem), qPrintable(found));
    }

#ifndef Q_OS_WIN
    // This machine's engine is where its loader looks (on Windows the
    // program's folder, which is not the test's).
    void theInstalledEngineIsFound()
    {
        const QString problem = merdiva::videoEngineInstallProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
#endif
};

QTEST_GUILESS_MAIN(TestMpvLibraryProblem)
#include "test_mpv_library_problem.moc"
