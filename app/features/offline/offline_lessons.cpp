/*
 * Finds, creates and deletes each student's sealed lesson copies under one root folder, and hands
 * the player a reader for them. Everything rests on the student's key, loaded once into m_keys: it
 * seals the copies and also goes into the hash that names their files. A transfer stays in
 * m_downloads, under its student and address, until remove() or removeStudent() cancels and drops
 * it. Lookups answer with an empty value when the key cannot be had, while download() lets the
 * SealedFileError out to its caller.
 */
#include "offline_lessons.h"

#include "config/settings.h"
#include "core/utils/logger.h"
#include "di/service_registry.h"
#include "features/offline/student_key.h"
#include "platform/token_protection.h"

#include <sodium.h>

#include <fstream>
#include <system_error>

namespace merdiva {

namespace {

constexpr int kDefaultHeight = 720;
constexpr const char *kQualityFileName = "quality";

// A downloaded lesson read by the engine.
class SealedLessonSource final : public LessonByteSource
{
public:
    SealedLessonSource(const std::filesystem::path &file, const LessonKey &key)
        : m_reader(file, key)
    {
    }
    [[nodiscard]] std::uint64_t size() const override { return m_reader.size(); }
    std::size_t read(std::uint64_t offset, std::span<char> out) override { return m_reader.read(offset, out); }

private:
    SealedLessonReader m_reader;
};

} // namespace

OfflineLessons::OfflineLessons(std::filesystem::path root, std::unique_ptr<TokenProtection> protection,
    QNetworkAccessManager &network, QObject *parent)
    : QObject(parent)
    , m_root(std::move(root))
    , m_protection(std::move(protection))
    , m_network(network)
{
}

OfflineLessons::~OfflineLessons()
{
    // Freeing the map would leave the key bytes in memory, so they are overwritten first.
    for (auto &[student, key] : m_keys)
        sodium_memzero(key.data(), key.size());
}

std::filesystem::path OfflineLessons::folderOf(const QString &student) const
{
    return studentFolder(m_root, student.toStdString());
}

LessonKey OfflineLessons::keyOf(const QString &student)
{
    if (const auto found = m_keys.find(student); found != m_keys.end())
        return found->second;
    // The key is obtained before the map is touched: if this throws, m_keys gains no entry and the
    // next call tries again.
    const LessonKey key = loadOrCreateStudentKey(folderOf(student), *m_protection);
    m_keys[student] = key;
    return key;
}

std::filesystem::path OfflineLessons::fileOf(const QString &student, const QString &videoUrl)
{
    // Named by a hash keyed with the student's key: the name tells nobody
    // which lesson it holds.
    const LessonKey key = keyOf(student);
    const QByteArray url = videoUrl.toUtf8();
    // The 16 bytes become 32 hex digits, and sodium_bin2hex adds a terminating zero, hence the 33
    // characters below. The same key and address give the same name in every run, so a copy is
    // found again without any stored list of names.
    std::array<unsigned char, 16> digest {};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char *>(url.constData()),
        std::size_t(url.size()), key.data(), key.size());
    std::array<char, 33> name {};
    sodium_bin2hex(name.data(), name.size(), digest.data(), digest.size());
    return folderOf(student) / (std::string(name.data()) + ".lesson");
}

std::optional<std::filesystem::path> OfflineLessons::downloadedFile(const QString &student, const QString &videoUrl)
{
    if (student.isEmpty())
        return std::nullopt;
    // A student who never downloaded has no key, and none is made here.
    if (!m_keys.contains(student) && !std::filesystem::exists(folderOf(student)))
        return std::nullopt;
    // fileOf() needs the key and throws when it cannot be had; the caller then sees "no download"
    // and not an exception.
    try {
        const std::filesystem::path file = fileOf(student, videoUrl);
        if (std::filesystem::exists(file))
            return file;
    } catch (const SealedFileError &error) {
        devLog(QStringLiteral("Offline lessons: %1").arg(QString::fromUtf8(error.what())));
    }
    return std::nullopt;
}

LessonSourceOpener OfflineLessons::localSource(const QString &student, const QString &videoUrl)
{
    const std::optional<std::filesystem::path> file = downloadedFile(student, videoUrl);
    if (!file)
        return {};
    // The opener holds its own copies of the path and key, so it does not depend on this object
    // later. keyOf() answers from m_keys here, because downloadedFile() has just loaded the key.
    return [file = *file, key = keyOf(student)]() -> std::unique_ptr<LessonByteSource> {
        return std::make_unique<SealedLessonSource>(file, key);
    };
}

LessonDownload &OfflineLessons::download(const QString &student, const QString &videoUrl)
{
    // The empty slot is inserted first. If fileOf() or keyOf() throws below, it stays null:
    // existingDownload() reports no download, and the next call here fills it.
    auto &slot = m_downloads[{ student, videoUrl }];
    if (!slot) {
        LessonDownloadTarget target;
        target.masterUrl = videoUrl;
        const Settings &settings = registry().find<Settings>();
        target.referrer = settings.webOrigin;
        target.mediaHosts = settings.mediaHosts;
        target.preferredHeight = preferredHeight(student);
        target.file = fileOf(student, videoUrl);
        target.key = keyOf(student);
        slot = std::make_unique<LessonDownload>(std::move(target), m_network);
        // Moving the target away does not promise that its key bytes are gone, so what is left of
        // them is wiped.
        sodium_memzero(target.key.data(), target.key.size());
        // Emitted once the slot is filled, so a listener can already reach the transfer through
        // existingDownload().
        Q_EMIT downloadMade(student, videoUrl);
    }
    return *slot;
}

LessonDownload *OfflineLessons::existingDownload(const QString &student, const QString &videoUrl) const
{
    const auto found = m_downloads.find({ student, videoUrl });
    return found == m_downloads.end() ? nullptr : found->second.get();
}

bool OfflineLessons::remove(const QString &student, const QString &videoUrl)
{
    if (const auto found = m_downloads.find({ student, videoUrl }); found != m_downloads.end()) {
        found->second->cancel();
        m_downloads.erase(found);
    }
    // This also covers a copy from an earlier run, which has no entry in m_downloads. With no copy
    // on disk the removal counts as done; a failed delete returns before downloadRemoved is
    // emitted.
    if (const std::optional<std::filesystem::path> file = downloadedFile(student, videoUrl)) {
        // Windows keeps a file that is open (the lesson playing) from going.
        std::error_code error;
        if (!std::filesystem::remove(*file, error) || error) {
            logError(QStringLiteral("Offline lessons: a downloaded copy could not be deleted: ")
                + QString::fromStdString(error.message()));
            return false;
        }
    }
    Q_EMIT downloadRemoved(student, videoUrl);
    return true;
}

bool OfflineLessons::removeStudent(const QString &student)
{
    // The transfers go first, since their target files lie in the folder deleted below. Erasing
    // invalidates the iterator, so the loop goes on from the one erase() returns.
    for (auto it = m_downloads.begin(); it != m_downloads.end();) {
        if (it->first.first == student) {
            it->second->cancel();
            it = m_downloads.erase(it);
        } else {
            ++it;
        }
    }
    if (const auto found = m_keys.find(student); found != m_keys.end()) {
        sodium_memzero(found->second.data(), found->second.size());
        m_keys.erase(found);
    }
    std::error_code error;
    std::filesystem::remove_all(folderOf(student), error);
    if (error)
        logError(QStringLiteral("Offline lessons: a student's downloads could not be deleted: ")
            + QString::fromStdString(error.message()));
    // The disk is asked again for the answer, so a folder that never existed counts as gone.
    return !std::filesystem::exists(folderOf(student), error);
}

int OfflineLessons::preferredHeight(const QString &student)
{
    std::ifstream in(folderOf(student) / kQualityFileName);
    int height = 0;
    // A missing file, text that is no number, zero and negatives all fall through to the default:
    // "480" gives 480, "0" gives 720.
    if (in >> height && height > 0)
        return height;
    return kDefaultHeight;
}

void OfflineLessons::setPreferredHeight(const QString &student, int height)
{
    std::error_code error;
    // A student may choose a height before the first download, and ofstream creates no folders.
    // Downloads already made keep the height copied into their target.
    std::filesystem::create_directories(folderOf(student), error);
    std::ofstream(folderOf(student) / kQualityFileName, std::ios::trunc) << height << '\n';
}

} // namespace merdiva
