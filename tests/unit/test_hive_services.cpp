// The settings store: token protection on disk, durability, defaults, kinds.

#include "core/services/hive_services.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/store_damage.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace merdiva;

namespace {

// A distinctive text, so that finding it in the raw bytes of the store file can only mean that the
// token was written there.
const QString kToken = QStringLiteral("7|aQ93mZ0rTokenValueThatMustNeverBeStoredInTheClear");

// Each call builds a token protection and a store of its own, so a second call with the same paths
// stands for a restart of the program. Without a language function the store falls back to its
// default language.
std::unique_ptr<HiveServices> openStore(
    const QString &folder, const QString &keyFile, std::function<QString()> language = {})
{
    return std::make_unique<HiveServices>(folder, createTokenProtection(keyFile.toStdString()), std::move(language));
}

// The file behind a store opened on this folder, for tests that reach it without HiveServices:
// through KeyValueBox, SQLite or plain file access.
QString boxPath(const QString &folder)
{
    return folder + QLatin1Char('/') + QString::fromLatin1(HiveServices::kBoxFileName);
}

// Carries the path of the store file to the child process, which reads it in the "hold-store" case
// at the end.
constexpr const char *kHeldStoreVariable = "MERDIVA_HELD_STORE";

// A moment well within the store's busy wait (2 s), as a backup or a virus
// scan holds the file while it reads it.
constexpr std::chrono::milliseconds kMoment { 250 };

// Holds the store file as a backup or a virus scan would: an exclusive
// transaction, from another connection of this process or from another process.
class StoreHolder
{
public:
    StoreHolder(const QString &path, bool anotherProcess)
        : m_path(path)
        , m_anotherProcess(anotherProcess)
    {
    }
    // A failed check returns from the test function early; releasing here still frees the store
    // and ends the child.
    ~StoreHolder() { release(); }
    // The holder owns a raw SQLite connection, which a copy would close a second time.
    StoreHolder(const StoreHolder &) = delete;
    StoreHolder &operator=(const StoreHolder &) = delete;

    // True means that the lock is already taken. A failure comes back as false, so callers check
    // it before they rely on the store being held.
    [[nodiscard]] bool hold()
    {
        // The child prints "held" only once its exclusive transaction has begun, so reading that
        // word proves the lock. If it cannot take the lock it exits without the word, and this
        // returns false.
        if (m_anotherProcess) {
            QProcessEnvironment extra;
            extra.insert(QString::fromLatin1(kHeldStoreVariable), m_path);
            m_child = test::startChildCase(QStringLiteral("hold-store"), extra);
            return m_child->waitForReadyRead(30'000) && m_child->readAllStandardOutput().startsWith("held");
        }
        // A failed open can still leave a handle to be closed, which release() does because
        // m_database is then not null.
        if (sqlite3_open(m_path.toUtf8().constData(), &m_database) != SQLITE_OK)
            return false;
        // BEGIN EXCLUSIVE takes its lock at once, where a plain BEGIN would wait for the first
        // statement that needs it.
        return sqlite3_exec(m_database, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // The other process lets go of the store on its own, `moment` after it
    // is told (the store is still held when this returns).
    void letGoAfter(std::chrono::milliseconds moment)
    {
        // Only a holder in another process can let go while this thread is busy inside a call of
        // the store, so a child must have been started by hold().
        Q_ASSERT(m_child);
        // The child parses exactly this wording, one command per line: 250 ms is sent as "let go
        // after 250". The line end is what completes the child's read.
        m_child->write(QByteArrayLiteral("let go after ") + QByteArray::number(qint64(moment.count())) + '\n');
        // QProcess buffers what is written, and no event loop runs here to send it; without this
        // wait the child might not get the command before the store call blocks this thread.
        m_child->waitForBytesWritten(30'000);
    }

    // May be called more than once: tests call it, then the destructor does. By then the child is
    // no longer running and m_database is null, so nothing is left to do.
    void release()
    {
        if (m_child && m_child->state() != QProcess::NotRunning) {
            // Closing the child's standard input ends its read loop, upon which it rolls back and
            // exits. Waiting for that exit makes sure the lock is gone before the test goes on.
            m_child->closeWriteChannel();
            m_child->waitForFinished(30'000);
        }
        if (m_database != nullptr) {
            sqlite3_exec(m_database, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_database);
            m_database = nullptr;
        }
    }

private:
    QString m_path;
    bool m_anotherProcess;
    std::unique_ptr<QProcess> m_child;
    sqlite3 *m_database = nullptr;
};

} // namespace

// What became of a protected token in the file.
using Alteration = std::function<std::string(std::string)>;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Alteration)
Q_DECLARE_METATYPE(std::optional<double>)

class TestHiveServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no row sees another's
    // files. The key has a folder apart from the store, which lets a test copy or replace one
    // without the other.
    void init()
    {
        m_documents = std::make_unique<QTemporaryDir>();
        m_keys = std::make_unique<QTemporaryDir>();
        QVERIFY(m_documents->isValid() && m_keys->isValid());
    }

    void freshStoreHasDefaults()
    {
        // Token and theme have no default and read as absent, while the notification flag and the
        // language do have one. The absent theme lets a caller tell "not chosen" from a stored
        // false.
        const auto store = openStore(m_documents->path(), keyFile());
        QCOMPARE(store->getToken(), std::nullopt);
        QCOMPARE(store->getThemeMode(), std::nullopt);
        QCOMPARE(store->getAllowNotificationToApp(), true);
        QCOMPARE(store->getLanguage(), QStringLiteral("ar"));
    }

    void languageFollowsTheLocaleInUse()
    {
        QString locale;
        // The function is asked at each read, not once at opening, so a change of locale shows
        // without reopening. An empty locale gives the default, "ar".
        const auto store = openStore(m_documents->path(), keyFile(), [&locale] { return locale; });
        QCOMPARE(store->getLanguage(), QStringLiteral("ar"));
        locale = QStringLiteral("en");
        QCOMPARE(store->getLanguage(), QStringLiteral("en"));
    }

    void tokenSurvivesReopeningAndNeverReachesTheFileInTheClear()
    {
        {
            // The inner scope closes the store before its file is read raw, so what is inspected
            // is what a finished session leaves on disk.
            const auto store = openStore(m_documents->path(), keyFile());
            store->setToken(kToken);
            QCOMPARE(store->getToken(), kToken);
        }
        QFile raw(boxPath(m_documents->path()));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains(kToken.toUtf8()));
        // A token that was merely encoded would pass the search above, so its Base64 form is
        // looked for as well.
        QVERIFY(!bytes.contains(kToken.toUtf8().toBase64()));

        const auto reopened = openStore(m_documents->path(), keyFile());
        QCOMPARE(reopened->getToken(), kToken);
    }

    void keyFileIsPrivateToTheUser()
    {
        const auto store = openStore(m_documents->path(), keyFile());
        store->setToken(kToken);
        const QFileDevice::Permissions permissions = QFile::permissions(keyFile());
        // Only the bits of group and others are masked out here and must all be zero; the owner's
        // own bits are compared exactly in filesAreReadableByTheUserAlone.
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
        // Both texts must still open to the same token, so whatever differs between them has to
        // travel inside the text itself.
        QCOMPARE(protection->unprotect(first), std::optional(token));
        QCOMPARE(protection->unprotect(second), std::optional(token));
    }

    void setTokenWithNothingKeepsTheEarlierToken()
    {
        const auto store = openStore(m_documents->path(), keyFile());
        store->setToken(kToken);
        // No value and an empty value are different: nullopt is ignored, whereas an empty string
        // is stored and read back as a token. Ending a session therefore takes removeToken().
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
        // Removing a token that is already gone must be harmless. The check after it opens a
        // second store on the same file, so it sees the removal on disk and not a value remembered
        // by the first.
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
            // The three writes share a student or a lesson in pairs, so a key made of only one of
            // the two would let one position overwrite another.
            store->setLessonPosition(QStringLiteral("41"), lesson, 60.5);
            store->setLessonPosition(QStringLiteral("41"), other, 12);
            store->setLessonPosition(QStringLiteral("42"), lesson, 5);
        }
        const auto store = openStore(m_documents->path(), keyFile());
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), lesson), 60.5);
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), other), 12.0);
        QCOMPARE(store->getLessonPosition(QStringLiteral("42"), lesson), 5.0);
        // Student 42 never opened the other lesson; the 12 seconds of student 41 must not show
        // through.
        QCOMPARE(store->getLessonPosition(QStringLiteral("42"), other), std::nullopt);

        // A finished lesson (position 0) is forgotten; the others stay.
        store->setLessonPosition(QStringLiteral("41"), lesson, 0);
        // Position 0 removes the record, so it reads back as absent and not as 0.
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), lesson), std::nullopt);
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), other), 12.0);

        // Sign-out forgets every position and nothing else.
        store->removeLessonPositions();
        QCOMPARE(store->getLessonPosition(QStringLiteral("41"), other), std::nullopt);
        QCOMPARE(store->getLessonPosition(QStringLiteral("42"), lesson), std::nullopt);
        QCOMPARE(store->getToken(), kToken);
    }

    // The lesson to continue from and each course's last lesson and read
    // figures: kept per student across a restart, the same lesson keeping
    // the length the player learnt, all gone at sign-out.
    void studyRecordsAreKeptPerStudentUntilSignOut()
    {
        // Both students get the same video address, so the records can be told apart by student
        // alone.
        const QString url = QStringLiteral("https://web.example/hls/a/master.m3u8");
        const HiveServices::LastLesson mine { .courseId = 105,
            .courseTitle = QStringLiteral("الفيزياء"),
            .lessonId = 9007199254740993, // beyond a double's exact integers
            .lessonTitle = QStringLiteral("Newton"),
            .videoUrl = url };
        {
            const auto store = openStore(m_documents->path(), keyFile());
            store->setLastLesson(QStringLiteral("41"), mine);
            // A length is taken only when its address is that of the student's last lesson. The 99
            // on the next line names another address and is dropped, leaving 1380.
            store->setLastLessonDuration(QStringLiteral("41"), url, 1380);
            store->setLastLessonDuration(QStringLiteral("41"), QStringLiteral("https://web.example/other"), 99);
            store->setLastLesson(QStringLiteral("42"),
                { .courseId = 7, .courseTitle = {}, .lessonId = 70, .lessonTitle = {}, .videoUrl = url });
            store->setCourseProgress(QStringLiteral("41"), 105, { .read = 7, .total = 20 });
        }
        const auto store = openStore(m_documents->path(), keyFile());
        // The record was stored without a length, so the one expected back differs from it in the
        // duration alone.
        HiveServices::LastLesson expected = mine;
        expected.duration = 1380;
        QCOMPARE(store->getLastLesson(QStringLiteral("41")), std::optional(expected));
        // The id is 2^53 + 1. Had it passed through a double it would come back as
        // 9007199254740992, so this checks that it is kept as a whole integer.
        QCOMPARE(store->getLastLessonOf(QStringLiteral("41"), 105), std::optional<std::int64_t>(mine.lessonId));
        // Course 7 was studied by student 42 only.
        QCOMPARE(store->getLastLessonOf(QStringLiteral("41"), 7), std::nullopt);
        QCOMPARE(store->getLastLessonOf(QStringLiteral("42"), 7), std::optional<std::int64_t>(70));
        QCOMPARE(
            store->getCourseProgress(QStringLiteral("41"), 105), std::optional(HiveServices::CourseProgress { 7, 20 }));
        QCOMPARE(store->getCourseProgress(QStringLiteral("42"), 105), std::nullopt);

        // Chosen again, the lesson keeps its length; another one starts without.
        store->setLastLesson(QStringLiteral("41"), mine);
        // The record passed in has no length of its own, and writing it must not wipe the 1380
        // already learnt. The lesson chosen next differs in both id and address, so it starts at
        // 0.
        QCOMPARE(store->getLastLesson(QStringLiteral("41"))->duration, 1380.0);
        store->setLastLesson(QStringLiteral("41"),
            { .courseId = 105, .courseTitle = {}, .lessonId = 3, .lessonTitle = {}, .videoUrl = QStringLiteral("u") });
        QCOMPARE(store->getLastLesson(QStringLiteral("41"))->duration, 0.0);
        // Changing the last lesson leaves the read figures of the course as they were.
        QCOMPARE(
            store->getCourseProgress(QStringLiteral("41"), 105), std::optional(HiveServices::CourseProgress { 7, 20 }));

        // Takes no student: the records of 41 and 42 both go. The last check reads through a
        // second store, so the removal must have reached the file.
        store->removeStudyRecords();
        QCOMPARE(store->getLastLesson(QStringLiteral("41")), std::nullopt);
        QCOMPARE(store->getLastLesson(QStringLiteral("42")), std::nullopt);
        QCOMPARE(store->getCourseProgress(QStringLiteral("41"), 105), std::nullopt);
        QCOMPARE(openStore(m_documents->path(), keyFile())->getLastLessonOf(QStringLiteral("42"), 7), std::nullopt);
    }

    void storeReadWithAnotherKeyHasNoToken()
    {
        // The temporary store is destroyed at the end of this statement, so the file is closed
        // before it is copied.
        openStore(m_documents->path(), keyFile())->setToken(kToken);
        QTemporaryDir copiedTo;
        QVERIFY(QFile::copy(boxPath(m_documents->path()), boxPath(copiedTo.path())));

        // The other account has a key of its own, made by its own sign-in.
        QTemporaryDir otherAccount;
        const QString otherKey = otherAccount.filePath(QStringLiteral("token.key"));
        // Signing in here makes a real key for the other account, so the first check below meets a
        // valid but different key. The second check covers a key file that does not exist yet.
        // Both must give no token instead of an error.
        openStore(otherAccount.path(), otherKey)->setToken(QStringLiteral("their own token"));

        QCOMPARE(openStore(copiedTo.path(), otherKey)->getToken(), std::nullopt);
        QCOMPARE(openStore(copiedTo.path(), otherAccount.filePath(QStringLiteral("no.key")))->getToken(), std::nullopt);
    }

    // A stored token that this user's key cannot open, however it is
    // broken, is no session; the next sign-in replaces it.
    void aStoredTokenThatCannotBeOpenedIsNoSession_data()
    {
        QTest::addColumn<Alteration>("alteration");
        // The rows break the text at different depths: nothing after the prefix, bad encoding, too
        // few bytes, altered contents, an unknown prefix, and no protection at all.
        QTest::newRow("the prefix alone") << Alteration([](const std::string &) { return std::string("s1:"); });
        QTest::newRow("not base64") << Alteration([](const std::string &sealed) { return sealed + "*"; });
        // The cut falls on a multiple of four characters after the prefix, so decoding still
        // succeeds and it is the length that has to be refused.
        QTest::newRow("shorter than a nonce and its tag") << Alteration([](const std::string &sealed) {
            // Four bytes short, still whole base64: 36 bytes.
            return sealed.substr(0, 3 + 48);
        });
        // The swap always changes the character, even when it was already 'A', and the text stays
        // well-formed Base64. Only a check of the contents can notice it.
        QTest::newRow("a character changed") << Alteration([](std::string sealed) {
            char &middle = sealed[sealed.size() / 2];
            middle = middle == 'A' ? 'B' : 'A';
            return sealed;
        });
        // The body is left intact, so the refusal must come from the prefix.
        QTest::newRow("another prefix") << Alteration([](std::string sealed) { return sealed.replace(0, 3, "s2:"); });
        // A bare token must not be taken as a session merely because it is readable.
        QTest::newRow("in the clear") << Alteration([](const std::string &) { return kToken.toStdString(); });
    }

    void aStoredTokenThatCannotBeOpenedIsNoSession()
    {
        QFETCH(Alteration, alteration);
        // Sealed with the same key file that the store uses below, so the key is right and the
        // alteration alone makes the token unreadable. The alterations count on a prefix of three
        // characters, hence the check that follows.
        const std::string sealed = createTokenProtection(keyFile().toStdString())->protect(kToken.toStdString());
        QVERIFY(sealed.starts_with("s1:"));
        // Written through the box, since setToken() would protect the altered text once more.
        KeyValueBox(boxPath(m_documents->path()))
            .write(QString::fromLatin1(HiveServices::kTokenKey), QString::fromStdString(alteration(sealed)));

        const auto store = openStore(m_documents->path(), keyFile());
        QCOMPARE(store->getToken(), std::nullopt);
        store->setToken(QStringLiteral("8|again"));
        QCOMPARE(store->getToken(), QStringLiteral("8|again"));
    }

    void storedFlagsAreRead()
    {
        {
            // Both values differ from what a fresh store gives (no theme, notifications allowed),
            // so a read that fell back to the defaults would fail the test.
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
        // Pasted into a statement as text, this key would close the literal and drop the table; it
        // must work as an ordinary key for writing, reading and removing.
        const QString hostile = QStringLiteral("k'); DROP TABLE box; --");
        box.write(hostile, QStringLiteral("v'\""));
        QCOMPARE(box.read(hostile), std::optional<KeyValueBox::Value>(QStringLiteral("v'\"")));
        box.remove(hostile);
        QCOMPARE(box.read(hostile), std::nullopt);
    }

    void storeHeldByAnotherProgramReadsAsNoSession_data()
    {
        QTest::addColumn<bool>("heldBeforeOpening");
        QTest::addColumn<bool>("anotherProcess");
        QTest::newRow("held while open") << false << false;
        QTest::newRow("held at start") << true << false;
        QTest::newRow("held by another process while open") << false << true;
        QTest::newRow("held by another process at start") << true << true;
    }

    void storeHeldByAnotherProgramReadsAsNoSession()
    {
        QFETCH(bool, heldBeforeOpening);
        QFETCH(bool, anotherProcess);
        openStore(m_documents->path(), keyFile())->setToken(kToken);
        StoreHolder holder(boxPath(m_documents->path()), anotherProcess);
        std::unique_ptr<HiveServices> store;
        // The store is opened on one side of hold() or the other, depending on the row. When the
        // file is held first, opening must still give a usable store and not throw.
        if (!heldBeforeOpening)
            store = openStore(m_documents->path(), keyFile());
        QVERIFY(holder.hold());
        // The capture starts after the holder is in place, so the setup above adds no messages.
        const test::LogCapture logs;
        if (heldBeforeOpening)
            store = openStore(m_documents->path(), keyFile());

        QCOMPARE(store->getToken(), std::nullopt);
        QCOMPARE(store->getAllowNotificationToApp(), true);
        // Two reads failed, and the opening met the lock too in the rows held at start, yet the
        // trouble is reported once.
        QCOMPARE(logs.messages().filter(QStringLiteral("settings store cannot be read")).size(), 1);

        holder.release();
        // The same store object finds the token again, so a failed read must not be remembered as
        // "no token".
        QCOMPARE(store->getToken(), kToken);
    }

    // Another program that holds the store for a moment shorter than the
    // busy wait is waited for: what the student does then is read and
    // written as if the store had been free, and nothing is reported.
    void aStoreHeldForAMomentIsWaitedFor_data()
    {
        // Each row names one step done while the store is held, then the token and position that a
        // restart must find. Only the value the step writes differs from the starting state.
        QTest::addColumn<QString>("step");
        QTest::addColumn<std::optional<QString>>("tokenAfter");
        QTest::addColumn<std::optional<double>>("positionAfter");
        const auto kept = std::optional(kToken);
        QTest::newRow("the token read") << QStringLiteral("read") << kept << std::optional(30.0);
        QTest::newRow("the store opened and read") << QStringLiteral("open") << kept << std::optional(30.0);
        QTest::newRow("a sign-in written")
            << QStringLiteral("sign in") << std::optional(QStringLiteral("8|again")) << std::optional(30.0);
        QTest::newRow("a lesson position written") << QStringLiteral("position") << kept << std::optional(45.0);
        QTest::newRow("a sign-out written")
            << QStringLiteral("sign out") << std::optional<QString>() << std::optional(30.0);
    }

    void aStoreHeldForAMomentIsWaitedFor()
    {
        QFETCH(QString, step);
        QFETCH(std::optional<QString>, tokenAfter);
        QFETCH(std::optional<double>, positionAfter);
        const QString lesson = QStringLiteral("https://web.example/hls/a/master.m3u8");
        {
            const auto store = openStore(m_documents->path(), keyFile());
            store->setToken(kToken);
            store->setLessonPosition(QStringLiteral("41"), lesson, 30);
        }
        StoreHolder holder(boxPath(m_documents->path()), true);
        std::unique_ptr<HiveServices> store;
        // In the "open" row the opening itself is the step under test, so it is left until the
        // file is held.
        if (step != QLatin1String("open"))
            store = openStore(m_documents->path(), keyFile());
        QVERIFY(holder.hold());
        const test::LogCapture logs;
        // The child waits out the moment before it rolls back, so the step right after this call
        // begins against a held store. At 250 ms of a 2 s busy wait, the lock ends well before the
        // store would give up.
        holder.letGoAfter(kMoment);

        if (step == QLatin1String("open")) {
            store = openStore(m_documents->path(), keyFile());
            QCOMPARE(store->getToken(), kToken);
        } else if (step == QLatin1String("read")) {
            QCOMPARE(store->getToken(), kToken);
        } else if (step == QLatin1String("sign in")) {
            // Wrapped so that a write which gives up is reported as a failed check of this row.
            QVERIFY_THROWS_NO_EXCEPTION(store->setToken(QStringLiteral("8|again")));
        } else if (step == QLatin1String("position")) {
            store->setLessonPosition(QStringLiteral("41"), lesson, 45);
        } else {
            store->removeToken();
        }
        // A wait that succeeds is not worth a message, so the log must hold none about the
        // settings store.
        QCOMPARE(logs.messages().filter(QStringLiteral("settings store")), QStringList());

        holder.release();
        store.reset();
        // The step's own store is closed first, so these values come from the file and not from
        // its memory.
        const auto restarted = openStore(m_documents->path(), keyFile());
        QCOMPARE(restarted->getToken(), tokenAfter);
        QCOMPARE(restarted->getLessonPosition(QStringLiteral("41"), lesson), positionAfter);
    }

    void writesWhileTheStoreIsHeldLoseNothingElse()
    {
        // What a student does while another program holds the file: the
        // player keeps its place, the student signs out. Neither may end the
        // program, and the sign-out holds even though it could not be written.
        const QString lesson = QStringLiteral("https://web.example/hls/a/master.m3u8");
        {
            const auto store = openStore(m_documents->path(), keyFile());
            store->setToken(kToken);
            store->setLessonPosition(QStringLiteral("41"), lesson, 30);
        }
        auto store = openStore(m_documents->path(), keyFile());
        StoreHolder holder(boxPath(m_documents->path()), true);
        // Nobody tells this child to let go, so the writes below meet a store that stays held
        // beyond their wait.
        QVERIFY(holder.hold());
        const test::LogCapture logs;
        store->setLessonPosition(QStringLiteral("41"), lesson, 45);
        store->removeToken();
        store->removeLessonPositions();
        // The file still holds the old token at this point, so the store itself has to remember
        // that the student signed out.
        QCOMPARE(store->getToken(), std::nullopt);
        QVERIFY(!logs.messages().filter(QStringLiteral("settings store")).isEmpty());

        holder.release();
        // With the file readable again, the old token in it must not bring the session back.
        QCOMPARE(store->getToken(), std::nullopt);
        // Signing in again replaces the sign-out that waited.
        store->setToken(QStringLiteral("8|again"));
        QCOMPARE(store->getToken(), QStringLiteral("8|again"));
        store->removeToken();
        store.reset();
        QCOMPARE(openStore(m_documents->path(), keyFile())->getToken(), std::nullopt);
    }

    void aSignOutThatWaitedIsWrittenWhenTheStoreIsLetGo()
    {
        auto store = openStore(m_documents->path(), keyFile());
        store->setToken(kToken);
        {
            StoreHolder holder(boxPath(m_documents->path()), true);
            QVERIFY(holder.hold());
            // The holder is released by its destructor at the closing brace, after this sign-out
            // has failed to reach the file.
            store->removeToken();
        }
        // No call on the store comes between the release and this reset, so the waiting sign-out
        // has to be written by the time the store is gone.
        store.reset();
        // The next start finds no session.
        QCOMPARE(openStore(m_documents->path(), keyFile())->getToken(), std::nullopt);
    }

    void aDamagedOrForeignStoreAsksForSignInAgain_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("whileOpen");
        QTest::addColumn<bool>("flagsKept");
        // Flags and positions are lost with a damaged file. In the "foreign" row the file is sound
        // and only its token is sealed with a key this account lacks, so everything else is kept.
        QTest::newRow("emptied") << "empty" << false << false;
        QTest::newRow("truncated to half") << "half" << false << false;
        QTest::newRow("truncated to half while open") << "half" << true << false;
        QTest::newRow("header overwritten") << "header" << false << false;
        QTest::newRow("header overwritten while open") << "header" << true << false;
        QTest::newRow("a text file in its place") << "text" << false << false;
        QTest::newRow("copied from another account") << "foreign" << false << true;
    }

    void aDamagedOrForeignStoreAsksForSignInAgain()
    {
        QFETCH(QString, damage);
        QFETCH(bool, whileOpen);
        QFETCH(bool, flagsKept);
        const QString path = boxPath(m_documents->path());
        const QString lesson = QStringLiteral("https://web.example/hls/a/master.m3u8");
        {
            const auto store = openStore(m_documents->path(), keyFile());
            store->setToken(kToken);
            store->setLessonPosition(QStringLiteral("41"), lesson, 30);
            // A second connection to the same file, open beside the store. Both close at the end
            // of the scope, before any damage is done.
            KeyValueBox box(path);
            box.write(QString::fromLatin1(HiveServices::kDarkModeKey), true);
            box.write(QString::fromLatin1(HiveServices::kAllowNotificationKey), false);
        }
        if (damage == QLatin1String("foreign")) {
            // The whole folder of another account, whose key this one lacks.
            QTemporaryDir otherKeys;
            // Opened on the same documents folder with another key, so its sign-in replaces the
            // token alone and leaves the position and flags written above.
            const auto other = openStore(m_documents->path(), otherKeys.filePath(QStringLiteral("token.key")));
            other->setToken(QStringLiteral("their own token"));
        }

        std::unique_ptr<HiveServices> store;
        if (whileOpen)
            store = openStore(m_documents->path(), keyFile());
        // The bytes of the damaged file, to compare with the copy set aside. They are empty for
        // "foreign", where nothing is damaged, and the last check is then skipped.
        const QByteArray found = damage == QLatin1String("foreign") ? QByteArray() : test::damageStore(path, damage);
        const test::LogCapture logs;
        if (!whileOpen)
            store = openStore(m_documents->path(), keyFile());

        QCOMPARE(store->getToken(), std::nullopt);
        QCOMPARE(store->getThemeMode(), flagsKept ? std::optional(true) : std::nullopt);
        // The stored flag was false and the default is true. Kept, it reads false; lost, it reads
        // true: the opposite of flagsKept in both cases.
        QCOMPARE(store->getAllowNotificationToApp(), !flagsKept);
        QCOMPARE(
            store->getLessonPosition(QStringLiteral("41"), lesson), flagsKept ? std::optional(30.0) : std::nullopt);

        // The student signs in again, and the new session outlives a restart.
        store->setToken(QStringLiteral("8|again"));
        QCOMPARE(store->getToken(), QStringLiteral("8|again"));
        store->setLessonPosition(QStringLiteral("41"), lesson, 50);
        store.reset();
        // A store that only worked in memory after the damage would pass the checks above and fail
        // here.
        const auto restarted = openStore(m_documents->path(), keyFile());
        QCOMPARE(restarted->getToken(), QStringLiteral("8|again"));
        QCOMPARE(restarted->getLessonPosition(QStringLiteral("41"), lesson), std::optional(50.0));

        // A damaged file is set aside as it was, never deleted.
        if (!found.isEmpty()) {
            // The set-aside copy lies beside the store under its name plus ".damaged" and must
            // match the damaged bytes exactly.
            QCOMPARE(test::fileContent(path + QStringLiteral(".damaged")), found);
            QVERIFY(!logs.messages().filter(QStringLiteral("set aside")).isEmpty());
        }
    }

    void plantedLinksAreNeverFollowed_data()
    {
        // One row plants the link at the key file's own path, the other at the name with ".new"
        // added.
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
        // Opening this path for writing in the usual way would follow the link and overwrite the
        // victim's contents.
        QVERIFY(QFile::link(victim, m_keys->filePath(linkName)));

        const auto store = openStore(m_documents->path(), keyFile());
        store->setToken(kToken);

        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
        // Leaving the victim alone is not enough: a usable key must have been made despite the
        // link, and it must still open the token after a restart.
        QCOMPARE(store->getToken(), kToken);
        QCOMPARE(openStore(m_documents->path(), keyFile())->getToken(), kToken);
    }

    void filesAreReadableByTheUserAlone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QFileDevice::Permissions>("expected");
        // Qt reports the owner's rights and those of the current user as separate flags, so an
        // exact comparison has to name both.
        const auto user
            = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        // The folder also needs the execute bit, without which its owner could not reach the files
        // inside.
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
        // Only the documents folder is made beforehand. The folders leading to the key must be
        // created on the way to the first token, with the rights that the first row expects.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("documents")));
        openStore(home.filePath(QStringLiteral("documents")), home.filePath(QStringLiteral("keys/merdiva/token.key")))
            ->setToken(kToken);
        // Compared for equality, so a missing right fails as well as one too many.
        QCOMPARE(QFile::permissions(home.filePath(path)), expected);
    }

    void unwritableFolderFailsToOpen()
    {
        // The folder for the store is not created on demand, unlike the key's: a path with missing
        // parents raises StoreError at opening.
        QVERIFY_THROWS_EXCEPTION(
            StoreError, openStore(m_documents->filePath(QStringLiteral("missing/deeper")), keyFile()));
    }

    // Only the file can hold a kind the program never writes there (damage,
    // another program's hand): read as absent, told once, and replaced by
    // the next write.
    void aKeyOfTheWrongKindReadsAsAbsent()
    {
        {
            KeyValueBox box(boxPath(m_documents->path()));
            // Each key gets a kind other than its own: a flag where the token belongs, and texts
            // where the flags belong.
            box.write(QString::fromLatin1(HiveServices::kTokenKey), true);
            box.write(QString::fromLatin1(HiveServices::kDarkModeKey), QStringLiteral("true"));
            box.write(QString::fromLatin1(HiveServices::kAllowNotificationKey), QStringLiteral("false"));
        }
        const test::LogCapture logs;
        const auto store = openStore(m_documents->path(), keyFile());
        QCOMPARE(store->getToken(), std::nullopt);
        QCOMPARE(store->getToken(), std::nullopt);
        QCOMPARE(store->getThemeMode(), std::nullopt);
        // The stored text "false" is not interpreted; the flag falls back to its default, true.
        // Likewise the text "true" gives no theme.
        QCOMPARE(store->getAllowNotificationToApp(), true);
        const QStringList told = logs.messages().filter(QStringLiteral("where"));
        // Four reads, three messages: the token was read twice but told once, and each flag once.
        QCOMPARE(told.size(), 3);
        QVERIFY(told.filter(QLatin1String(HiveServices::kTokenKey)).size() == 1);
        QVERIFY(told.filter(QLatin1String(HiveServices::kDarkModeKey)).size() == 1);

        store->setToken(kToken);
        QCOMPARE(store->getToken(), kToken);
    }

private:
    // Depends on the folder made by init(), so the path is the same throughout one test and new in
    // the next.
    QString keyFile() const { return m_keys->filePath(QStringLiteral("token.key")); }

    std::unique_ptr<QTemporaryDir> m_documents;
    std::unique_ptr<QTemporaryDir> m_keys;
};

// Matched by the name that StoreHolder passes to startChildCase(), so the two spellings must stay
// equal.
static const merdiva::test::ChildCases kChildCases {
    // Another program holding the store until its standard input closes.
    { QStringLiteral("hold-store"),
        [] {
            sqlite3 *database = nullptr;
            if (sqlite3_open(qgetenv(kHeldStoreVariable).constData(), &database) != SQLITE_OK
                || sqlite3_exec(database, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "cannot hold the store\n");
                // Ends the child before "held" is printed, which hold() in the parent reports as a
                // failure.
                std::_Exit(2);
            }
            std::fputs("held\n", stdout);
            // Standard output is a pipe here and thus buffered; without the flush the word would
            // stay in the child while the parent waits its full 30 s.
            std::fflush(stdout);
            // Held until standard input closes, or a moment after it says so.
            std::array<char, 64> line {};
            // fgets returns null once the parent closes the pipe, or ends, so the child does not
            // outlive its test holding the store.
            while (std::fgets(line.data(), int(line.size()), stdin) != nullptr) {
                unsigned moment = 0;
                if (std::sscanf(line.data(), "let go after %u", &moment) == 1) {
                    // The sleep comes before the rollback, so the lock lasts for the whole moment
                    // asked for. The child then goes on reading until its input closes.
                    std::this_thread::sleep_for(std::chrono::milliseconds(moment));
                    sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
                }
            }
            // After a "let go" no transaction is open any more; SQLite then just returns an error,
            // which is ignored.
            sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(database);
            std::_Exit(0);
        } },
};

MERDIVA_TEST_MAIN_WITH_CHILD_CASES(TestHiveServices, QCoreApplication, kChildCases)
#include "test_hive_services.moc"
