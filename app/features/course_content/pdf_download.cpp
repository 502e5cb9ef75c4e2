#include "pdf_download.h"

#include "config/settings.h"
#include "core/services/launch_url_service.h"
#include "core/services/translations.h"
#include "core/utils/logger.h"
#include "di/service_registry.h"
#include "records/json_read_rules.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

#include <utility>

namespace merdiva {

QString pdfFileName(const QString &title)
{
    static const QString forbidden = QStringLiteral(" /\\:*?<>|\"");
    QString name = title;
    for (QChar &character : name) {
        if (character.unicode() < 0x20 || character.unicode() == 0x7F || forbidden.contains(character))
            character = QLatin1Char('_');
    }
    return name + QStringLiteral(".pdf");
}

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether every "%" of `text` starts an escape ("%20").
bool percentSignsAreEscapes(const QByteArray &text)
{
    for (qsizetype at = text.indexOf('%'); at >= 0; at = text.indexOf('%', at + 1)) {
        if (at + 2 >= text.size() || !isHexDigit(text[at + 1]) || !isHexDigit(text[at + 2]))
            return false;
    }
    return true;
}

// `path` as address text: what an address cannot hold (spaces, "|", quotes,
// letters beyond ASCII, control characters) percent-encoded as UTF-8; the
// delimiters ("/", "?", "#", "@", ":") keep their meaning, so the same-site
// check sees the address that is requested. A path whose percent signs all
// start escapes was written encoded ("Lesson%201.pdf") and keeps them; one
// with a lone "%" ("100%.pdf") was written as a file name, so each of its
// percent signs is literal.
QString addressText(const QString &path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    static const QByteArray needsEncoding = QByteArrayLiteral(" \"<>\\^`{|}");
    const QByteArray bytes = path.toUtf8();
    const bool encoded = percentSignsAreEscapes(bytes);
    QByteArray text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && !needsEncoding.contains(c) && (c != '%' || encoded)) {
            text += c;
            continue;
        }
        text += '%';
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return QString::fromLatin1(text);
}

} // namespace

std::optional<QUrl> pdfUrl(const QString &webOrigin, const QString &path)
{
    const QUrl origin(webOrigin, QUrl::StrictMode);
    const QUrl joined(webOrigin + addressText(path), QUrl::StrictMode);
    if (!origin.isValid() || !joined.isValid() || joined.isRelative())
        return std::nullopt;
    if (joined.scheme() != origin.scheme() || joined.host() != origin.host() || joined.port() != origin.port()
        || !joined.userInfo().isEmpty())
        return std::nullopt;
    return joined;
}

namespace {

// Hops of a download's redirects: a web site that sends it to a storage host
// or a content network needs one or two.
constexpr int kMaxRedirects = 5;

// The body of a failed reply kept for the web site's message; the rest is
// dropped as it arrives.
constexpr qsizetype kMaxErrorBody = 16 * 1024;

// Whether a redirect may be followed: https to any host (the site's storage
// or content network), plain http only to this machine, and no user part.
bool isSecureRedirect(const QUrl &target)
{
    const bool secure = target.scheme() == QLatin1String("https")
        || (target.scheme() == QLatin1String("http") && isLoopbackHost(target.host()));
    return secure && !target.host().isEmpty() && target.userInfo().isEmpty();
}

// How every PDF document begins.
const QByteArray kPdfSignature = QByteArrayLiteral("%PDF-");

QString notAPdf()
{
    return translate(QStringLiteral("pdfNotAPdf"));
}

// The web site's own "message" (else "error") in a failed reply, when its
// body is a JSON object that holds one; an ordinary error page holds none.
std::optional<QString> siteMessage(const QByteArray &body)
{
    try {
        const Json decoded = parseJsonLimited(body.toStdString());
        if (!decoded.is_object())
            return std::nullopt;
        for (const char *name : { "message", "error" }) {
            const std::optional<std::string> text = readText(decoded, name);
            if (text && !text->empty())
                return QString::fromStdString(*text);
        }
    } catch (const JsonReadError &) {
        // not JSON, or a member of another kind: no message to show
    }
    return std::nullopt;
}

// What a student is told of a failed status, in the interface language.
QString statusFailure(int status, const QByteArray &body)
{
    if (const std::optional<QString> message = siteMessage(body))
        return *message;
    if (status == 404 || status == 410)
        return translate(QStringLiteral("pdfNotFound"));
    if (status == 401 || status == 403)
        return translate(QStringLiteral("pdfNotAllowed"));
    return translate(QStringLiteral("pdfWebSiteError"));
}

// What a student is told of a transfer that failed on the way.
QString transferFailure(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::SslHandshakeFailedError)
        return translate(QStringLiteral("pdfUntrustedCertificate"));
    // The network's and the proxy's errors: the connection did not hold.
    if (int(error) < 100
        || (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError))
        return translate(QStringLiteral("pdfConnectionFailed"));
    return translate(QStringLiteral("pdfTransferFailed"));
}

// Writes all of `bytes`; otherwise the system's reason. A write that the disk
// cut short comes back without one, so the rest is tried once more, which
// fails with it ("No space left on device").
QString writeAll(QFileDevice &file, const QByteArray &bytes)
{
    const qint64 written = file.write(bytes);
    if (written == bytes.size())
        return {};
    if (written > 0 && file.write(bytes.constData() + written, bytes.size() - written) == bytes.size() - written)
        return {};
    return file.errorString();
}

} // namespace

PdfDownloader::PdfDownloader(QObject *parent)
    : QObject(parent)
{
}

PdfDownloader::~PdfDownloader()
{
    abortTransfer();
}

QString PdfDownloader::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void PdfDownloader::setDownloading(bool downloading)
{
    if (m_isDownloading == downloading)
        return;
    m_isDownloading = downloading;
    Q_EMIT isDownloadingChanged();
}

void PdfDownloader::abortTransfer()
{
    if (m_reply) {
        // No signal of a transfer that nobody waits for any more.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply.clear();
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

void PdfDownloader::start(const QString &path, const QVariant &title)
{
    if (m_isDownloading)
        return;
    const QString webOrigin = registry().find<Settings>().webOrigin;
    devLog(QStringLiteral("PDF: ") + webOrigin + path);
    if (title.isNull() || !title.canConvert<QString>())
        return;
    m_bytesReceived = 0;
    m_bytesTotal = -1;
    m_head.clear();
    m_isPdf = false;
    Q_EMIT progressChanged();
    setDownloading(true);

    const QString folder = documentsFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        fail(translate(QStringLiteral("pdfNoDocumentsFolder")));
        return;
    }
    const std::optional<QUrl> url = pdfUrl(webOrigin, path);
    if (!url) {
        fail(translate(QStringLiteral("pdfNotOnWebSite")));
        return;
    }
    m_file = std::make_unique<QSaveFile>(QDir(folder).filePath(pdfFileName(title.toString())));
    // Unbuffered, so that a disk that fills is met by writeAll, which can name
    // it, and not by a flush inside commit(), which reports an unknown error.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(m_file->errorString());
        return;
    }
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    m_redirects = 0;
    send(*url);
}

void PdfDownloader::send(const QUrl &url)
{
    QNetworkRequest request(url);
    // Redirects are followed by onFinished, each looked at before anything
    // goes to its address. The request carries none of the service's
    // headers, so none can follow it anywhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_errorBody.clear();
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &PdfDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &PdfDownloader::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_bytesReceived = received;
        m_bytesTotal = total > 0 ? total : -1;
        Q_EMIT progressChanged();
    });
}

QString PdfDownloader::follow(const QUrl &target)
{
    const QString to = target.toDisplayString(QUrl::RemoveQuery);
    if (++m_redirects > kMaxRedirects) {
        devLog(QStringLiteral("PDF: more than %1 redirects, the last to %2").arg(kMaxRedirects).arg(to));
        return translate(QStringLiteral("pdfTooManyRedirects"));
    }
    if (!isSecureRedirect(target)) {
        devLog(QStringLiteral("PDF: redirect to ") + to + QStringLiteral(" refused"));
        return translate(QStringLiteral("pdfInsecureRedirect"));
    }
    devLog(QStringLiteral("PDF: redirected to ") + to);
    send(target);
    return {};
}

void PdfDownloader::onReadyRead()
{
    // A redirect or an error status has a body too; it never goes into the
    // file, and an error's first bytes are kept for the web site's message.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) {
        const QByteArray bytes = m_reply->readAll();
        if (status >= 400)
            m_errorBody += bytes.left(kMaxErrorBody - m_errorBody.size());
        return;
    }
    QByteArray bytes = m_reply->readAll();
    if (!m_isPdf) {
        // The viewer that opens the file is chosen by its content: a web page
        // saved as the lesson would open as one.
        m_head += bytes;
        if (m_head.size() < kPdfSignature.size())
            return;
        if (!m_head.startsWith(kPdfSignature)) {
            abortTransfer();
            fail(notAPdf());
            return;
        }
        m_isPdf = true;
        bytes = std::exchange(m_head, {});
    }
    if (const QString error = writeAll(*m_file, bytes); !error.isEmpty()) {
        abortTransfer();
        fail(error);
    }
}

void PdfDownloader::onFinished()
{
    QNetworkReply *reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    QString error;
    if (status >= 400) {
        onReadyRead();
        error = statusFailure(status, m_errorBody);
    } else if (reply->error() != QNetworkReply::NoError) {
        error = transferFailure(reply->error());
    } else if (redirect.isValid()) {
        reply->deleteLater();
        m_reply.clear();
        error = follow(reply->url().resolved(redirect.toUrl()));
        if (error.isEmpty())
            return; // the next hop is under way
    } else if (status < 200 || status > 299) {
        error = translate(QStringLiteral("pdfWebSiteError"));
    }
    if (error.isEmpty()) {
        onReadyRead();
        if (!m_file)
            return; // the write failed or the bytes are no PDF, and it was reported
        if (!m_isPdf)
            error = notAPdf(); // too short to be one
    }
    // The student reads a short reason; the address and the transport's own
    // words are for the developer.
    if (!error.isEmpty() && m_reply)
        devLog(QStringLiteral("PDF: ") + reply->url().toDisplayString(QUrl::RemoveQuery) + QStringLiteral(": ")
            + (reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                        : QStringLiteral("status %1").arg(status)));
    if (m_reply) {
        m_reply->deleteLater();
        m_reply.clear();
    }
    if (!error.isEmpty()) {
        m_file->cancelWriting();
        m_file.reset();
        fail(error);
        return;
    }
    const QString filePath = m_file->fileName();
    const bool committed = m_file->commit();
    const QString commitError = m_file->errorString();
    m_file.reset();
    if (!committed) {
        fail(commitError);
        return;
    }
    Q_EMIT downloaded(QDir::toNativeSeparators(filePath));
}

void PdfDownloader::fail(const QString &error)
{
    logError(QStringLiteral("Failed to download PDF: ") + error);
    setDownloading(false);
    Q_EMIT failed(error);
}

void PdfDownloader::finish()
{
    setDownloading(false);
}

bool PdfDownloader::openFile(const QString &filePath)
{
    return LaunchUrlService::launch(QUrl::fromLocalFile(QDir::fromNativeSeparators(filePath)));
}

} // namespace merdiva
