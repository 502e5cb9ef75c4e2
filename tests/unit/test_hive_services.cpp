// The settings store: token protection on disk, durability, defaults, kinds.

#include "core/services/hive_services.h"
#include "support/log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace merdiva;

namespace {

const QString kToken = QStringLiteral("7|aQ93mZ0rTokenValueThatMustNeverBeStoredInTheClear");

std::unique_ptr<HiveServices> openStore(
    const QString &folder, const QString &keyFile, std::function<QString()> language = {})
{
    return std::make_unique<HiveServices>(folder, createTokenProtection(keyFile.toStdString()), std::move(language));
}

QString boxPath(const QString &folder)
{
    return folder + QLatin1Char('/') + QString::fromLatin1(HiveServices::kBoxFileName);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file of a store holding `token`, as the program writes it.
QByteArray storeBytes(const QString &token)
{
    const QTemporaryDir folder;
    openStore(folder.path(), folder.filePath(QStringLiteral("token.key")))->setToken(token);
    return readAll(boxPath(folder.path()));
}

} // namespace

class TestHiveServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_documents = std::make_unique<QTemporaryDir>();
        m_keys = std::make_unique<QTemporaryDir>();
        QVERIFY(m_documents->isValid() && m_keys->isValid());
    }

    void freshStoreHasDefaults()
    {
        const auto store = openStore(m_documents->path(), keyFile());
        QCOMPARE(store->getToken(), std::nullopt);
        QCOMPARE(store->getThemeMode(), std::nullopt);
        QCOMPARE(store->getAllowNotificationToApp(), true);
        QCOMPARE(store->getLanguage(), QStringLiteral("ar"));
    }

    void languageFollowsTheLocaleInUse()
    {
        QString locale;
        const auto store = openStore(m_documents->path(), keyFile(), [&locale] { return locale; });
        QCOMPARE(store->getLanguage(), QStringLiteral("ar"));
        locale = QStringLiteral("en");
        QCOMPARE(store->getLanguage(), QStringLiteral("en"));
    }

    void tokenSurvivesReopeningAndNeverReachesTheFileInTheClear()
    {
        {
            const auto store = openStore(m_documents->path(), keyFile());
            store->setToken(kToken);
            QCOMPARE(store->getToken(), kToken);
        }
        QFile raw(boxPath(m_documents->path()));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains(kToken.toUtf8()));
        QVERIFY(!bytes.contains(kToken.toUtf8().toBase64()));

        const auto reopened = openStore(m_documents->path(), keyFile());
        QCOMPARE(reopened->getToken(), kToken);
    }

    void keyFileIsPrivateToTheUser()
    {
        const auto store = openStore(m_documents->path(), keyFile());
        store->setToken(kToken);
        const QFileDevice::Permissions permissions = QFile::permissions(keyFile());
        QCOMPARE(permissions
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
    }

    void sameTokenIsProtectedAfreshEachTime()
    {
        const auto protection = createTokenProtection(keyFile().toStdString());
        const std::string token = kToken.toStdString();
        const std::string first = protection->protect(token);
        const std::string second = protection->protect(token);
        // A nonce of its own each time: equal tokens never give equal texts.
        QVERIFY(first != second);
        QCOMPARE(protection->unprotect(first), std::optional(token));
        QCOMPARE(protection->unprotect(second), std::optional(token));
    }

    void setTokenWithNothingKeepsTheEarlierToken()
    {
        const auto store = openStore(m_documents->path(), keyFile());
        store->setToken(kToken);
        store->setToken(std::nullopt);
        QCOMPARE(store->getToken(), kToken);
        store->setToken(QString());
        QCOMPARE(store->getToken(), QString());
    }

    void removeTokenEndsTheSession()
    {
        const auto store = openStore(m_documents->path(), keyFile());
        store->setToken(kToken);
        store->removeToken();
        QCOMPARE(store->getToken(), std::nullopt);
        store->removeToken();
        QCOMPARE(openStore(m_documents->path(), keyFile())->getToken(), std::nullopt);
    }

    void lessonPositionsAreKeptPerStudentAndLessonUntilSignOut()
    {
        const QString lesson = QStringLiteral("https://web.example/hls/a/master.m3u8");
        const QString other = QStringLiteral("https://web.example/hls/b/master.m3u8");
        {
            const auto store = openStore(m_documents->path(), keyFile());
            store->setToken(kToken);
            store->setLessonPosition(QStringLiteral("41"), lesson, 60.5);
            store->setLessonPosition(QStringLiteral("41"), other, 12);
            store->setLessonPosition(QStringLiteral("42"), lesson, 5);
        }
        const auto store = openStore(m_documents->path(), keyFile());
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), lesson), 60.5);
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), other), 12.0);
        QCOMPARE(store->getLessonPosition(QStringLiteral("42"), lesson), 5.0);
        QCOMPARE(store->getLessonPosition(QStringLiteral("42"), other), std::nullopt);

        // A finished lesson (position 0) is forgotten; the others stay.
        store->setLessonPosition(QStringLiteral("41"), lesson, 0);
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), lesson), std::nullopt);
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), other), 12.0);

        // Sign-out forgets every position and nothing else.
        store->removeLessonPositions();
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), other), std::nullopt);
        QCOMPARE(store->getLessonPosition(QStringLiteral("42"), lesson), std::nullopt);
        QCOMPARE(store->getToken(), kToken);
    }

    void storeReadWithAnotherKeyHasNoToken()
    {
        openStore(m_documents->path(), keyFile())->setToken(kToken);
        QTemporaryDir copiedTo;
        QVERIFY(QFile::copy(boxPath(m_documents->path()), boxPath(copiedTo.path())));

        // The other account has a key of its own, made by its own sign-in.
        QTemporaryDir otherAccount;
        const QString otherKey = otherAccount.filePath(QStringLiteral("token.key"));
        openStore(otherAccount.path(), otherKey)->setToken(QStringLiteral("their own token"));

        QCOMPARE(openStore(copiedTo.path(), otherKey)->getToken(), std::nullopt);
        QCOMPARE(openStore(copiedTo.path(), otherAccount.filePath(QStringLiteral("no.key")))->getToken(), std::nullopt);
    }

    void storedFlagsAreRead()
    {
        {
            KeyValueBox box(boxPath(m_documents->path()));
            box.write(QString::fromLatin1(HiveServices::kDarkModeKey), true);
            box.write(QString::fromLatin1(HiveServices::kAllowNotificationKey), false);
        }
        const auto store = openStore(m_documents->path(), keyFile());
        QCOMPARE(store->getThemeMode(), std::optional<bool>(true));
        QCOMPARE(store->getAllowNotificationToApp(), false);
    }

    void keysWithQuotesAndSqlAreStoredAsData()
    {
        KeyValueBox box(boxPath(m_documents->path()));
        const QString hostile = QStringLiteral("k'); DROP TABLE box; --");
        box.write(hostile, QStringLiteral("v'\""));
        QCOMPARE(box.read(hostile), std::optional<KeyValueBox::Value>(QStringLiteral("v'\"")));
        box.remove(hostile);
        QCOMPARE(box.read(hostile), std::nullopt);
    }

    void storeHeldByAnotherProgramReadsAsNoSession_data()
    {
        QTest::addColumn<bool>("heldBeforeOpening");
        QTest::newRow("held while open") << false;
        QTest::newRow("held at start") << true;
    }

    void storeHeldByAnotherProgramReadsAsNoSession()
    {
        // A backup or a virus scan holding the file, as another process would.
        QFETCH(bool, heldBeforeOpening);
        openStore(m_documents->path(), keyFile())->setToken(kToken);
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(boxPath(m_documents->path()).toUtf8().constData(), &other), SQLITE_OK);
        const auto holder = std::unique_ptr<sqlite3, int (*)(sqlite3 *)>(other, &sqlite3_close);
        std::unique_ptr<HiveServices> store;
        if (!heldBeforeOpening)
            store = openStore(m_documents->path(), keyFile());
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const test::LogCapture logs;
        if (heldBeforeOpening)
            store = openStore(m_documents->path(), keyFile());

        QCOMPARE(store->getToken(), std::nullopt);
        QCOMPARE(store->getAllowNotificationToApp(), true);
        QCOMPARE(logs.messages().filter(QStringLiteral("settings store cannot be read")).size(), 1);

        QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(store->getToken(), kToken);
    }

    void plantedLinksAreNeverFollowed_data()
    {
        QTest::addColumn<QString>("linkName");
        QTest::newRow("at the key's place") << QStringLiteral("token.key");
        QTest::newRow("at the old partial key's place") << QStringLiteral("token.key.new");
    }

    void plantedLinksAreNeverFollowed()
    {
        // Another local user's file, linked where the key is written.
        QFETCH(QString, linkName);
        const QString victim = m_documents->filePath(QStringLiteral("victim.txt"));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        QVERIFY(QFile::link(victim, m_keys->filePath(linkName)));

        const auto store = openStore(m_documents->path(), keyFile());
        store->setToken(kToken);

        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
        QCOMPARE(store->getToken(), kToken);
        QCOMPARE(openStore(m_documents->path(), keyFile())->getToken(), kToken);
    }

    void filesAreReadableByTheUserAlone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QFileDevice::Permissions>("expected");
        const auto user
            = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        QTest::newRow("key folder") << QStringLiteral("keys/merdiva")
                                    << (user | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        QTest::newRow("key file") << QStringLiteral("keys/merdiva/token.key") << user;
        QTest::newRow("store file") << QStringLiteral("documents/") + QString::fromLatin1(HiveServices::kBoxFileName)
                                    << user;
    }

    void filesAreReadableByTheUserAlone()
    {
        QFETCH(QString, path);
        QFETCH(QFileDevice::Permissions, expected);
        const QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("documents")));
        openStore(home.filePath(QStringLiteral("documents")), home.filePath(QStringLiteral("keys/merdiva/token.key")))
            ->setToken(kToken);
        QCOMPARE(QFile::permissions(home.filePath(path)), expected);
    }

    void damagedStoreIsSetAsideAndTheStudentSignsInAgain_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("not a database") << QByteArray("a backup tool wrote this here\n");
        QTest::newRow("cut short") << storeBytes(kToken).left(1500);
        QTest::newRow("page broken") << [] {
            QByteArray bytes = storeBytes(kToken);
            bytes.replace(4096, 16, QByteArray(16, '\xff'));
            return bytes;
        }();
        QTest::newRow("another table named box") << [] {
            const QTemporaryDir folder;
            sqlite3 *database = nullptr;
            sqlite3_open(boxPath(folder.path()).toUtf8().constData(), &database);
            sqlite3_exec(database, "CREATE TABLE box(x); INSERT INTO box VALUES(1);", nullptr, nullptr, nullptr);
            sqlite3_close(database);
            return readAll(boxPath(folder.path()));
        }();
    }

    void damagedStoreIsSetAsideAndTheStudentSignsInAgain()
    {
        QFETCH(QByteArray, damaged);
        const QString path = boxPath(m_documents->path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();

        const test::LogCapture logs;
        const auto store = openStore(m_documents->path(), keyFile());
        QCOMPARE(store->getToken(), std::nullopt);
        QCOMPARE(store->getAllowNotificationToApp(), true);
        store->setToken(kToken);
        QCOMPARE(openStore(m_documents->path(), keyFile())->getToken(), kToken);
        // Nothing is thrown away: the damaged file is kept beside the new store.
        QCOMPARE(readAll(path + QStringLiteral(".damaged")), damaged);
        QCOMPARE(logs.messages().filter(QStringLiteral("settings store was damaged")).size(), 1);
    }

    void unwritableFolderFailsToOpen()
    {
        QVERIFY_THROWS_EXCEPTION(
            StoreError, openStore(m_documents->filePath(QStringLiteral("missing/deeper")), keyFile()));
    }

    void aKeyOfTheWrongKindReadsAsAbsent()
    {
        // Only a damaged or foreign file holds a key in another kind.
        {
            KeyValueBox box(boxPath(m_documents->path()));
            box.write(QString::fromLatin1(HiveServices::kDarkModeKey), QStringLiteral("true"));
            box.write(QString::fromLatin1(HiveServices::kTokenKey), true);
        }
        const test::LogCapture logs;
        const auto store = openStore(m_documents->path(), keyFile());
        QCOMPARE(store->getThemeMode(), std::nullopt);
        QCOMPARE(store->getToken(), std::nullopt);
        QCOMPARE(logs.messages().filter(QStringLiteral("in another kind")).size(), 2);
        store->setToken(kToken);
        QCOMPARE(store->getToken(), kToken);
    }

private:
    QString keyFile() const { return m_keys->filePath(QStringLiteral("token.key")); }

    std::unique_ptr<QTemporaryDir> m_documents;
    std::unique_ptr<QTemporaryDir> m_keys;
};

QTEST_GUILESS_MAIN(TestHiveServices)
#include "test_hive_services.moc"
