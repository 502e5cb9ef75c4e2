#include "lesson_download.h"

#include "core/network/my_http_overrides.h"
#include "core/network/reply_wait.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "features/offline/background_sealer.h"
#include "features/offline/hls_playlist.h"
#include "features/offline/sealed_state_writer.h"
#include "features/player/lesson_link.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <sodium.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace merdiva {

namespace {

using namespace std::chrono_literals;

// A playlist is text of a few kilobytes; anything far larger is no playlist.
constexpr qint64 kMaxPlaylistBytes = 4 * 1024 * 1024;
// No bytes for this long: the connection is taken as lost.
constexpr int kStallMilliseconds = 30000;
// The whole of one request; segments are seconds of video.
constexpr auto kRequestDeadline = 30min;

std::filesystem::path withSuffix(std::filesystem::path path, const char *suffix)
{
    path += suffix;
    return path;
}

void removeQuietly(const std::filesystem::path &path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The first byte of a partial reply ("bytes 100-199/500"), or -1.
qint64 rangeStart(const QByteArray &contentRange)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes (\\d+)-"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(contentRange));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The whole file's length that a partial reply announces ("…/500"), or -1.
qint64 rangeTotal(const QByteArray &contentRange)
{
    static const QRegularExpression pattern(QStringLiteral("/(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(contentRange));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

int httpStatus(QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString transferError(QNetworkReply &reply)
{
    if (const int status = httpStatus(reply); status >= 400)
        return QStringLiteral("the server answered %1").arg(status);
    return reply.errorString();
}

// An error status is the server's refusal; anything else (no answer, the
// connection reset, a TLS failure) is the connection's.
DownloadFailure transferFailure(QNetworkReply &reply)
{
    if (const int status = httpStatus(reply); status >= 400)
        return { DownloadFailure::Kind::ServerRefused, status };
    return { DownloadFailure::Kind::Connection };
}

constexpr DownloadFailure kConnection { DownloadFailure::Kind::Connection };
constexpr DownloadFailure kAddressRefused { DownloadFailure::Kind::AddressRefused };
constexpr DownloadFailure kDisk { DownloadFailure::Kind::Disk };
constexpr DownloadFailure kDamaged { DownloadFailure::Kind::Damaged };

} // namespace

LessonDownload::LessonDownload(LessonDownloadTarget target, QNetworkAccessManager &network, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_network(network)
    , m_stateWriter(std::make_unique<SealedStateWriter>(stateFile(), m_target.key))
{
}

LessonDownload::~LessonDownload()
{
    ++m_generation;
    abortTransfer();
}

std::filesystem::path LessonDownload::partFile() const
{
    return withSuffix(m_target.file, ".part");
}

std::filesystem::path LessonDownload::stateFile() const
{
    return withSuffix(m_target.file, ".state");
}

qint64 LessonDownload::estimatedTotal() const
{
    if (m_status == Status::Finished)
        return m_bytesReceived;
    // The segments before the current one, and the current one when its
    // length is announced, stand for all of them.
    if (m_starts.empty())
        return -1;
    qint64 known = m_starts.back();
    auto segments = qint64(m_starts.size()) - 1;
    if (m_currentLength > 0) {
        known += m_currentLength;
        ++segments;
    }
    if (segments <= 0 || known <= 0)
        return -1;
    return std::max(m_bytesReceived, known * qint64(m_segments.size()) / segments);
}

void LessonDownload::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void LessonDownload::fail(DownloadFailure failure, const QString &detail)
{
    logError(QStringLiteral("Lesson download: ") + detail);
    m_failure = failure;
    abortTransfer();
    setStatus(Status::Failed);
}

void LessonDownload::abortTransfer()
{
    for (QPointer<QNetworkReply> *reply : { &m_reply, &m_nextReply }) {
        if (*reply) {
            (*reply)->disconnect(this);
            (*reply)->abort();
            (*reply)->deleteLater();
        }
        reply->clear();
    }
    m_nextIndex = -1;
    // What waits in the open chunk is dropped: a new run goes on from the
    // last sealed chunk.
    m_writer.reset();
}

void LessonDownload::start()
{
    if (m_status == Status::Running || m_status == Status::Finished)
        return;
    m_failure = {};
    setStatus(Status::Running);
    fireAndForget(run(++m_generation));
}

void LessonDownload::pause()
{
    if (m_status != Status::Running)
        return;
    ++m_generation;
    abortTransfer();
    setStatus(Status::Paused);
}

void LessonDownload::cancel()
{
    ++m_generation;
    abortTransfer();
    removeQuietly(partFile());
    m_stateWriter->remove();
    m_segments.clear();
    m_starts.clear();
    m_segmentsDone = 0;
    m_bytesReceived = 0;
    Q_EMIT progressChanged();
    setStatus(Status::Idle);
}

QNetworkReply *LessonDownload::send(const QUrl &url, qint64 from)
{
    QNetworkRequest request = MyHttpOverrides::request(url);
    // What the engine sends when it streams: the Referer, and none of the
    // service's headers. Redirects stay on the origin that was checked.
    request.setRawHeader("Referer", m_target.referrer.toUtf8());
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(kStallMilliseconds);
    if (from > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + '-');
    return m_network.get(request);
}

void LessonDownload::prefetch(int index)
{
    if (std::size_t(index) >= m_segments.size())
        return;
    const QUrl &url = m_segments[std::size_t(index)];
    // A refused address is not asked for; its turn fails with the reason.
    if (lessonLinkRefusal(url.toString(QUrl::FullyEncoded), m_target.mediaHosts))
        return;
    m_nextReply = send(url, 0);
    m_nextIndex = index;
}

QCoro::Task<std::optional<QByteArray>> LessonDownload::fetchText(QUrl url)
{
    QPointer self(this);
    const quint64 generation = m_generation;
    if (const auto refusal = lessonLinkRefusal(url.toString(QUrl::FullyEncoded), m_target.mediaHosts)) {
        fail(kAddressRefused, QStringLiteral("the address is refused, %1").arg(*refusal));
        co_return std::nullopt;
    }
    QNetworkReply *reply = send(url, 0);
    m_reply = reply;
    reply->setReadBufferSize(kMaxPlaylistBytes + 1);
    const ReplyEnd end = co_await waitForReply(reply, kRequestDeadline);
    if (!self || generation != m_generation)
        co_return std::nullopt;
    m_reply.clear();
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
        end == ReplyEnd::Gone ? nullptr : reply, [](QNetworkReply *r) { r->deleteLater(); });
    if (end != ReplyEnd::Finished || reply->error() != QNetworkReply::NoError) {
        const bool answered = end == ReplyEnd::Finished;
        fail(answered ? transferFailure(*reply) : kConnection,
            QStringLiteral("the playlist cannot be fetched: ")
                + (answered ? transferError(*reply) : QStringLiteral("no answer")));
        co_return std::nullopt;
    }
    QByteArray body = reply->read(kMaxPlaylistBytes + 1);
    if (body.size() > kMaxPlaylistBytes) {
        fail(kDamaged, QStringLiteral("the playlist is too large"));
        co_return std::nullopt;
    }
    co_return body;
}

QCoro::Task<bool> LessonDownload::planDownload()
{
    QPointer self(this);
    const quint64 generation = m_generation;
    const QUrl master(m_target.masterUrl);
    const std::optional<QByteArray> masterText = co_await fetchText(master);
    if (!self || generation != m_generation || !masterText)
        co_return false;
    const std::vector<HlsVariant> variants = parseMasterPlaylist(*masterText, master);
    QByteArray variantText = *masterText;
    m_variantUrl = master;
    m_variantHeight = 0;
    if (const std::optional<HlsVariant> variant = chooseVariant(variants, m_target.preferredHeight)) {
        m_variantUrl = variant->url;
        m_variantHeight = variant->height;
        const std::optional<QByteArray> text = co_await fetchText(m_variantUrl);
        if (!self || generation != m_generation || !text)
            co_return false;
        variantText = *text;
    }
    auto parsed = parseMediaPlaylist(variantText, m_variantUrl);
    if (const QString *problem = std::get_if<QString>(&parsed)) {
        fail(kDamaged, *problem);
        co_return false;
    }
    m_segments = std::get<std::vector<QUrl>>(std::move(parsed));
    m_starts.clear();
    try {
        m_writer = std::make_unique<BackgroundSealer>(SealedLessonWriter(partFile(), m_target.key));
    } catch (const SealedFileError &error) {
        fail(kDisk, QString::fromUtf8(error.what()));
        co_return false;
    }
    co_return true;
}

void LessonDownload::saveState()
{
    // A write of an earlier state that failed fails the download now.
    if (std::optional<std::string> error = m_stateWriter->takeError())
        throw SealedFileError(*error);
    nlohmann::ordered_json state;
    state["variant"] = m_variantUrl.toString(QUrl::FullyEncoded).toStdString();
    state["height"] = m_variantHeight;
    auto &segments = state["segments"] = nlohmann::ordered_json::array();
    for (const QUrl &segment : m_segments)
        segments.push_back(segment.toString(QUrl::FullyEncoded).toStdString());
    state["starts"] = m_starts;
    m_stateWriter->write(state.dump());
}

bool LessonDownload::loadState()
{
    m_stateWriter->wait();
    if (!std::filesystem::exists(stateFile()) || !std::filesystem::exists(partFile()))
        return false;
    try {
        const auto state = nlohmann::ordered_json::parse(readSealedFile(stateFile(), m_target.key));
        m_variantUrl = QUrl(QString::fromStdString(state.at("variant").get<std::string>()));
        m_variantHeight = state.at("height").get<int>();
        m_segments.clear();
        for (const auto &segment : state.at("segments"))
            m_segments.emplace_back(QString::fromStdString(segment.get<std::string>()));
        m_starts = state.at("starts").get<std::vector<qint64>>();
        m_writer = std::make_unique<BackgroundSealer>(SealedLessonWriter::resume(partFile(), m_target.key));
    } catch (const std::exception &error) {
        // A state that cannot be read starts the download afresh.
        devLog(QStringLiteral("Lesson download: starting again, %1").arg(QString::fromUtf8(error.what())));
        m_writer.reset();
        return false;
    }
    return !m_segments.empty();
}

QCoro::Task<> LessonDownload::run(quint64 generation)
{
    QPointer self(this);
    std::size_t next = 0;
    qint64 from = 0;
    if (loadState()) {
        // Back to the segment that holds the first byte not yet sealed.
        const auto sealed = qint64(m_writer->sealedSize());
        while (!m_starts.empty() && m_starts.back() > sealed)
            m_starts.pop_back();
        if (!m_starts.empty()) {
            next = m_starts.size() - 1;
            from = sealed - m_starts.back();
            m_starts.pop_back();
        }
        m_bytesReceived = sealed;
    } else {
        m_bytesReceived = 0;
        const bool planned = co_await planDownload();
        if (!self || generation != m_generation || !planned)
            co_return;
    }
    for (; next < m_segments.size(); ++next) {
        m_segmentsDone = int(next);
        Q_EMIT progressChanged();
        m_starts.push_back(qint64(m_writer->size()) - from);
        try {
            saveState();
        } catch (const SealedFileError &error) {
            fail(kDisk, QString::fromUtf8(error.what()));
            co_return;
        }
        const bool fetched = co_await fetchSegment(int(next), from);
        if (!self || generation != m_generation || !fetched)
            co_return;
        from = 0;
    }
    try {
        m_writer->finish();
        m_writer.reset();
        std::filesystem::rename(partFile(), m_target.file);
    } catch (const std::exception &error) {
        fail(kDisk, QString::fromUtf8(error.what()));
        co_return;
    }
    m_stateWriter->remove();
    m_segmentsDone = int(m_segments.size());
    Q_EMIT progressChanged();
    setStatus(Status::Finished);
}

QCoro::Task<bool> LessonDownload::fetchSegment(int index, qint64 from)
{
    QPointer self(this);
    const quint64 generation = m_generation;
    const QUrl url = m_segments[std::size_t(index)];
    if (const auto refusal = lessonLinkRefusal(url.toString(QUrl::FullyEncoded), m_target.mediaHosts)) {
        fail(kAddressRefused, QStringLiteral("a segment's address is refused, %1").arg(*refusal));
        co_return false;
    }
    // The transfer asked for ahead, when it is this segment's from its start
    // and still there; else a new one (a resumed segment asks for its rest).
    QNetworkReply *reply = nullptr;
    if (m_nextReply && m_nextIndex == index && from == 0) {
        reply = m_nextReply;
        m_nextReply.clear();
    } else {
        if (m_nextReply) {
            m_nextReply->abort();
            m_nextReply->deleteLater();
        }
        m_nextReply.clear();
        reply = send(url, from);
    }
    m_nextIndex = -1;
    m_reply = reply;
    prefetch(index + 1);
    m_currentLength = -1;
    // Bytes to drop from the reply's start: a server that ignores the Range
    // sends the segment from its beginning.
    qint64 skip = -1;
    QString writeError;
    DownloadFailure writeFailure = kDisk;
    const auto take = [this, reply, from, &skip, &writeError, &writeFailure] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200 && status != 206)
            return;
        if (skip < 0) {
            const qint64 start = status == 206 ? rangeStart(reply->rawHeader("Content-Range")) : 0;
            if (start < 0 || start > from) {
                writeError = QStringLiteral("the server resumed at the wrong place");
                writeFailure = kDamaged;
                reply->abort();
                return;
            }
            skip = from - start;
            m_currentLength = status == 206 ? rangeTotal(reply->rawHeader("Content-Range"))
                                            : reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        }
        QByteArray bytes = reply->readAll();
        const qint64 dropped = std::min<qint64>(skip, bytes.size());
        skip -= dropped;
        if (dropped > 0) {
            QByteArray rest = bytes.sliced(dropped);
            sodium_memzero(bytes.data(), std::size_t(bytes.size()));
            bytes = std::move(rest);
        }
        // Sealed on the sealer's thread while the next bytes come in.
        if (!m_writer->append(std::move(bytes))) {
            writeError = QString::fromStdString(m_writer->error().value_or(std::string()));
            reply->abort();
        }
        m_bytesReceived = qint64(m_writer->size());
        Q_EMIT progressChanged();
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    // What a transfer asked for ahead holds already.
    if (reply->bytesAvailable() > 0)
        take();
    const ReplyEnd end = co_await waitForReply(reply, kRequestDeadline);
    if (!self || generation != m_generation)
        co_return false;
    m_reply.clear();
    if (end == ReplyEnd::Gone) {
        fail(kConnection, QStringLiteral("the connection was closed"));
        co_return false;
    }
    reply->disconnect(this);
    reply->deleteLater();
    if (const std::optional<std::string> sealing = m_writer->error(); writeError.isEmpty() && sealing)
        writeError = QString::fromStdString(*sealing);
    if (!writeError.isEmpty()) {
        fail(writeFailure, writeError);
        co_return false;
    }
    const int status = httpStatus(*reply);
    if (end == ReplyEnd::TimedOut || reply->error() != QNetworkReply::NoError || (status != 200 && status != 206)) {
        fail(end == ReplyEnd::TimedOut ? kConnection : transferFailure(*reply),
            QStringLiteral("segment %1 cannot be fetched: %2")
                .arg(index + 1)
                .arg(end == ReplyEnd::TimedOut ? QStringLiteral("no answer") : transferError(*reply)));
        co_return false;
    }
    co_return true;
}

} // namespace merdiva
