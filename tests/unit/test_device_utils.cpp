// The machine identifier read from a file (/etc/machine-id on Linux).

#include "platform/machine_id.h"
#include "support/qtest_std_string.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;

// Writes given bytes to a file in a temporary folder, hands its path to machineIdFromFile and
// compares the returned text with the expected one. A path with no file behind it must give empty
// text as well.
class TestDeviceUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheFirstLineTrimmed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("id");
        QTest::newRow("with newline") << QByteArray("5c3a0e0f2b6d4f7e9d1c2b3a4f5e6d7c\n")
                                      << QStringLiteral("5c3a0e0f2b6d4f7e9d1c2b3a4f5e6d7c");
        // Only the first line counts: its leading blanks, its trailing blank and the CR before the
        // line feed are dropped, which leaves "abc".
        QTest::newRow("blanks around") << QByteArray("  abc \r\nsecond line\n") << QStringLiteral("abc");
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("blank line") << QByteArray("   \n") << QString();
    }

    void readsTheFirstLineTrimmed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, id);
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("machine-id")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes QFile's buffer; otherwise the reader, which opens the file by its path,
        // could find it still empty.
        file.close();
        QCOMPARE(QString::fromStdString(machineIdFromFile(file.fileName().toStdString())), id);
    }

    void missingFileGivesEmptyText()
    {
        QTemporaryDir folder;
        QCOMPARE(machineIdFromFile(folder.filePath(QStringLiteral("absent")).toStdString()), std::string());
    }
};

QTEST_GUILESS_MAIN(TestDeviceUtils)
#include "test_device_utils.moc"
