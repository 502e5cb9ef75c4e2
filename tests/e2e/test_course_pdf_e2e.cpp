// PDF lessons downloaded from the demo platform's web site into the documents
// folder: the file names, whole files only, failures that leave nothing
// behind, and a request that carries none of the service's headers.

#include "config/settings.h"
#include "demo_platform.h"
#include "di/service_registry.h"
#include "features/player/pdf_download.h"
#include "support/backend_fixture.h"
#include "support/own_home.h"
#include "support/qtest_std_string.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

class TestCoursePdfE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A home of our own, so the documents folder is a fresh one.
        QVERIFY(m_home.isValid());
        moveHomeInto(m_home);
        QCOMPARE(PdfDownloader::documentsFolder(), m_home.filePath(QStringLiteral("Documents")));

        demo::DemoOptions options;
        options.apiKey = BackendFixture::kApiKey.toStdString();
        options.log = [](const std::string &) {};
        m_platform = std::make_unique<demo::DemoPlatform>(std::move(options));
        m_platform->start();
        QFile original(QString::fromStdString((demo::defaultMediaDir() / "files" / "eng-tenses.pdf").string()));
        QVERIFY(original.open(QIODevice::ReadOnly));
        m_pdf = original.readAll();
        QVERIFY(m_pdf.startsWith("%PDF"));
    }

    void init()
    {
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->serviceOrigin()));
        registry().find<Settings>().webOrigin = QString::fromStdString(m_platform->webOrigin());
        QDir(documents()).removeRecursively();
        m_platform->clearReceived();
    }

    void cleanup() { m_backend.reset(); }

    void cleanupTestCase() { m_platform.reset(); }

    void savedDirectlyInTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("three words") << "English tenses chart"
                                     << "English_tenses_chart.pdf";
        QTest::newRow("separators and two dots") << "Unit 1/2 \\ review: part..2"
                                                 << "Unit_1_2___review__part..2.pdf";
        QTest::newRow("only dots and a slash") << "../.."
                                               << ".._...pdf";
        QTest::newRow("every forbidden character")
            << QStringLiteral("a*b?c<d>e|f\"g\th\x01i") << "a_b_c_d_e_f_g_h_i.pdf";
        QTest::newRow("Arabic") << "ملخص القوانين"
                                << "ملخص_القوانين.pdf";
    }

    void savedDirectlyInTheDocumentsFolder()
    {
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QCOMPARE(pdfFileName(title), fileName);

        const QString saved = download(QStringLiteral("/files/eng-tenses.pdf"), title);
        QCOMPARE(m_lastFailure, QString());
        // The page stays busy until its dialog is closed.
        QVERIFY(m_busyAfterDownload);
        QVERIFY(!m_busyAfterFinish);
        QCOMPARE(saved, QDir::toNativeSeparators(QDir(documents()).filePath(fileName)));
        QCOMPARE(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { fileName });
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_pdf);
    }

    void anExistingFileIsReplaced()
    {
        QVERIFY(QDir().mkpath(documents()));
        writeFile(QStringLiteral("English_tenses_chart.pdf"), "an older copy");
        download(QStringLiteral("/files/eng-tenses.pdf"), QStringLiteral("English tenses chart"));
        QFile file(QDir(documents()).filePath(QStringLiteral("English_tenses_chart.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_pdf);
    }

    void aFailedTransferLeavesNoFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("HTTP 404") << "/files/missing-worksheet.pdf"
                                  << "Not Found";
        QTest::newRow("dropped half way") << "/files/partial/eng-tenses.pdf"
                                          << "";
        QTest::newRow("another host") << "@example.invalid/x.pdf"
                                      << "not on the platform's web site";
        QTest::newRow("another port") << ":1/files/eng-tenses.pdf"
                                      << "not on the platform's web site";
    }

    void aFailedTransferLeavesNoFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QVERIFY(QDir().mkpath(documents()));
        // A file of the same name survives a failed download unchanged.
        writeFile(QStringLiteral("Kept.pdf"), "the copy from last week");
        PdfDownloader downloader;
        QSignalSpy failed(&downloader, &PdfDownloader::failed);
        QSignalSpy downloaded(&downloader, &PdfDownloader::downloaded);
        downloader.start(path, QStringLiteral("Kept"));
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!downloader.isDownloading());
        QCOMPARE(downloaded.size(), 0);
        QVERIFY(failed[0][0].toString().contains(error));
        QCOMPARE(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { QStringLiteral("Kept.pdf") });
        QFile kept(QDir(documents()).filePath(QStringLiteral("Kept.pdf")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the copy from last week"));
    }

    void theDownloadCarriesNoServiceHeader()
    {
        download(QStringLiteral("/files/eng-tenses.pdf"), QStringLiteral("Chart"));
        std::vector<demo::ReceivedRequest> web;
        for (const demo::ReceivedRequest &request : m_platform->received())
            if (request.site == "web")
                web.push_back(request);
        QCOMPARE(web.size(), std::size_t(1));
        QCOMPARE(web[0].path, std::string("/files/eng-tenses.pdf"));
        QCOMPARE(web[0].status, 200);
        for (const char *header : { "x-api-key", "Authorization", "locale", "platform", "app-version", "Content-Type" })
            QVERIFY2(!web[0].hasHeader(header), header);
        QVERIFY(web[0].header("Accept") != "application/json");
    }

    void withoutATitleNothingHappens()
    {
        PdfDownloader downloader;
        QSignalSpy busy(&downloader, &PdfDownloader::isDownloadingChanged);
        downloader.start(QStringLiteral("/files/eng-tenses.pdf"), QVariant());
        QCOMPARE(busy.size(), 0);
        QVERIFY(m_platform->received().empty());
    }

    void aDownloaderDestroyedMidwayReportsNothingAndLeavesNothing()
    {
        QVERIFY(QDir().mkpath(documents()));
        auto downloader = std::make_unique<PdfDownloader>();
        QSignalSpy failed(downloader.get(), &PdfDownloader::failed);
        QSignalSpy downloaded(downloader.get(), &PdfDownloader::downloaded);
        downloader->start(QStringLiteral("/files/eng-tenses.pdf"), QStringLiteral("Gone"));
        QVERIFY(downloader->isDownloading());
        downloader.reset();
        QTest::qWait(200);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(downloaded.size(), 0);
        QVERIFY(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

private:
    [[nodiscard]] QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(QDir(documents()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The file path that the download reports.
    QString download(const QString &path, const QString &title)
    {
        PdfDownloader downloader;
        QSignalSpy downloaded(&downloader, &PdfDownloader::downloaded);
        QSignalSpy failed(&downloader, &PdfDownloader::failed);
        downloader.start(path, title);
        [&] { QTRY_VERIFY(!downloaded.isEmpty() || !failed.isEmpty()); }();
        m_lastFailure = failed.isEmpty() ? QString() : failed[0][0].toString();
        m_busyAfterDownload = downloader.isDownloading();
        downloader.finish();
        m_busyAfterFinish = downloader.isDownloading();
        return downloaded.isEmpty() ? QString() : downloaded[0][0].toString();
    }

    QTemporaryDir m_home;
    std::unique_ptr<demo::DemoPlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    QByteArray m_pdf;
    QString m_lastFailure;
    bool m_busyAfterDownload = false;
    bool m_busyAfterFinish = false;
};

QTEST_MAIN(TestCoursePdfE2e)
#include "test_course_pdf_e2e.moc"
