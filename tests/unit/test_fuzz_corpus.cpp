// Every input of one fuzz target's corpus (its seeds and the crashers it found,
// once fixed) passes the target's entry in the ordinary build. Built once per
// target, with that target's entry and corpus folder.

#include "fuzz_entry.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestFuzzCorpus : public QObject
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
            merdiva::fuzz::fuzzOne(
                reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
        } catch (const std::exception &error) {
            QFAIL(error.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "test_fuzz_corpus.moc"
