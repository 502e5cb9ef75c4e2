// Every input of the fuzzer's corpus (its seeds and the crashers it found, once
// fixed) passes the fuzzer's checks in the ordinary build.

#include "records_round_trip.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <string_view>

class TestRecordsFuzzCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void corpusPasses_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(QStringLiteral(MERDIVA_FUZZ_CORPUS_DIR));
        const auto files = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << corpus.filePath(file);
    }

    void corpusPasses()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        try {
            merdiva::checkRecordsRoundTrip(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        } catch (const std::exception &error) {
            QFAIL(error.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordsFuzzCorpus)
#include "test_records_fuzz_corpus.moc"
