// The settings store opened on a damaged file: the input is written as the
// store file of a fresh folder, then the store is opened and read as the
// program does at start. It must open, read as empty or as what the file
// holds, and take a new sign-in.

#include "core/services/hive_services.h"
#include "fuzz_entry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace merdiva::fuzz {

namespace {

const QString kToken = QStringLiteral("7|fuzzSessionToken");

QTemporaryDir &workFolder()
{
    // A memory file system where there is one: the store syncs every write.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
            ? QStringLiteral("/dev/shm/merdiva-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/merdiva-fuzz-XXXXXX"));
    if (!folder.isValid())
        qFatal("settings_store fuzz: no temporary folder");
    return folder;
}

// The store folder, emptied; the key file lives beside it and is kept.
QString freshStoreFolder()
{
    QDir store(workFolder().filePath(QStringLiteral("store")));
    store.removeRecursively();
    if (!store.mkpath(QStringLiteral(".")))
        qFatal("settings_store fuzz: cannot make %s", qPrintable(store.path()));
    return store.path();
}

QString keyFile()
{
    return workFolder().filePath(QStringLiteral("token.key"));
}

} // namespace

int fuzzOne(const std::uint8_t *data, std::size_t size)
{
    // The key exists from the first input on: a token in the file is opened
    // with it, not passed over for want of a key, even in a run of one input.
    static const bool keyMade = [] { return !createTokenProtection(keyFile().toStdString())->protect("").empty(); }();
    Q_UNUSED(keyMade);
    const QString folder = freshStoreFolder();
    QFile file(QDir(folder).filePath(QString::fromLatin1(HiveServices::kBoxFileName)));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        qFatal("settings_store fuzz: cannot write the store file");
    file.close();

    std::unique_ptr<HiveServices> store;
    try {
        store = std::make_unique<HiveServices>(folder, createTokenProtection(keyFile().toStdString()));
    } catch (const StoreError &error) {
        throw RuleBroken(std::string("a damaged store does not open: ") + error.what());
    }
    // Whatever the file holds, no session can come from it: the token is
    // protected with a key the file never saw.
    if (store->getToken())
        throw RuleBroken("a token was read from a file made without the key");
    // Every key reads as what the file holds or as absent, whatever kind the
    // file holds under it.
    (void)store->getThemeMode();
    (void)store->getAllowNotificationToApp();
    (void)store->getLanguage();
    (void)store->getLessonPosition(QStringLiteral("7"), QStringLiteral("https://web.example/hls/a/master.m3u8"));

    // The student signs in again.
    try {
        store->setToken(kToken);
    } catch (const StoreError &error) {
        throw RuleBroken(std::string("a damaged store takes no new sign-in: ") + error.what());
    }
    if (store->getToken() != kToken)
        throw RuleBroken("a damaged store does not give back the new sign-in");
    return 0;
}

} // namespace merdiva::fuzz
