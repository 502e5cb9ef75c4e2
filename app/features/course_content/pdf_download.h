#pragma once

#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace merdiva {

// The file name of a PDF lesson in the documents folder: the title with every
// space and every character that a Windows file name cannot hold replaced by
// "_", so no title can reach another folder.
[[nodiscard]] QString pdfFileName(const QString &title);

// The address of a PDF lesson: the web origin followed by the lesson's path,
// percent-encoded where an address needs it ("Lesson 1.pdf", "100%.pdf",
// Arabic names). Nothing when the result would leave the web origin (another
// scheme, host, port or a user name), as a path such as "@other.host/x.pdf"
// would.
[[nodiscard]] std::optional<QUrl> pdfUrl(const QString &webOrigin, const QString &path);

// One PDF lesson downloaded into the documents folder, by the page that shows
// it: a plain client without the service's headers that follows the web
// site's redirects to https hosts (its storage), written under a temporary
// name and renamed only when complete and a PDF document, so a failed
// transfer or a web page in its place leaves no file and an existing one is
// replaced only by a whole one. Destroyed with its
// page, it stops the transfer and reports nothing.
class PdfDownloader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(qint64 bytesReceived READ bytesReceived NOTIFY progressChanged)
    // -1 while the size is unknown.
    Q_PROPERTY(qint64 bytesTotal READ bytesTotal NOTIFY progressChanged)

public:
    explicit PdfDownloader(QObject *parent = nullptr);
    ~PdfDownloader() override;

    [[nodiscard]] bool isDownloading() const { return m_isDownloading; }
    [[nodiscard]] qint64 bytesReceived() const { return m_bytesReceived; }
    [[nodiscard]] qint64 bytesTotal() const { return m_bytesTotal; }

    // Starts the download of the web origin + `path` as `title`.pdf; without
    // a title nothing happens. Ignored while a download or its dialog is on.
    Q_INVOKABLE void start(const QString &path, const QVariant &title);
    // The page closed the dialog that followed a download.
    Q_INVOKABLE void finish();
    // Opens a downloaded file with the system's viewer for PDF files.
    Q_INVOKABLE static bool openFile(const QString &filePath);

    // Where the files go: the user's documents folder; empty when there is none.
    [[nodiscard]] static QString documentsFolder();

Q_SIGNALS:
    void isDownloadingChanged();
    void progressChanged();
    // The file is complete at `filePath`; isDownloading stays true until finish().
    void downloaded(const QString &filePath);
    // The text after "Failed to download PDF: ": short, in the interface
    // language, the web site's message where it gave one.
    void failed(const QString &error);

private:
    void send(const QUrl &url);
    // Sends the request of the next hop; otherwise why it may not be followed.
    QString follow(const QUrl &target);
    void fail(const QString &error);
    void onReadyRead();
    void onFinished();
    void setDownloading(bool downloading);
    void abortTransfer();

    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    // Redirects followed in this download.
    int m_redirects = 0;
    // The first bytes of a failed reply, for the web site's message.
    QByteArray m_errorBody;
    // The first bytes, held back until they show a PDF document.
    QByteArray m_head;
    bool m_isPdf = false;
    bool m_isDownloading = false;
    qint64 m_bytesReceived = 0;
    qint64 m_bytesTotal = -1;
};

} // namespace merdiva
