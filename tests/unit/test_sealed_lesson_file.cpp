// The sealed lesson file: any offset reads back what was written, a chunk
// that was changed, moved or cut off is refused with a reason (never a crash
// or wrong bytes), another key opens nothing, and an unfinished file goes on
// after its last whole chunk. The student's key is kept only protected.

#include "features/offline/background_sealer.h"
#include "features/offline/sealed_lesson_file.h"
#include "features/offline/sealed_state_writer.h"
#include "features/offline/student_key.h"
#include "platform/token_protection.h"
#ifndef _WIN32
#include "support/file_size_limit.h"
#endif

#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

#include <fstream>
#include <optional>
#include <random>

using namespace merdiva;

namespace {

constexpr std::size_t kChunk = 1024;
constexpr std::size_t kRecord = kChunk + sealed_layout::kNonceSize + sealed_layout::kTagSize;

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random());
    return bytes;
}

LessonKey randomKey()
{
    LessonKey key {};
    randombytes_buf(key.data(), key.size());
    return key;
}

std::string fileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

void writeBytes(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void seal(const std::filesystem::path &path, const LessonKey &key, const std::string &plain)
{
    SealedLessonWriter writer(path, key, kChunk);
    // In uneven pieces, as a network hands them over.
    for (std::size_t at = 0; at < plain.size(); at += 333)
        writer.append(std::span<const char>(plain).subspan(at, std::min<std::size_t>(333, plain.size() - at)));
    writer.finish();
}

std::string readAll(SealedLessonReader &reader)
{
    std::string out(std::size_t(reader.size()), '\0');
    const std::size_t read = reader.read(0, out);
    out.resize(read);
    return out;
}

} // namespace

class TestSealedLessonFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    [[nodiscard]] std::filesystem::path path(const char *name) const
    {
        return std::filesystem::path(m_dir.filePath(QString::fromLatin1(name)).toStdString());
    }

private Q_SLOTS:
    void readsBackEverySizeAtAnyOffset_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("a chunk less one") << int(kChunk - 1);
        QTest::newRow("exactly a chunk") << int(kChunk);
        QTest::newRow("exactly three chunks") << int(3 * kChunk);
        QTest::newRow("three chunks and a bit") << int(3 * kChunk + 5);
    }

    void readsBackEverySizeAtAnyOffset()
    {
        QFETCH(int, size);
        const std::string plain = randomBytes(std::size_t(size), 7);
        const LessonKey key = randomKey();
        seal(path("lesson"), key, plain);
        SealedLessonReader reader(path("lesson"), key);
        QCOMPARE(reader.size(), std::uint64_t(size));
        QVERIFY(readAll(reader) == plain);
        // Seeks backwards and across chunk ends, as the engine does.
        for (const std::size_t offset : { std::size_t(size) / 2, std::size_t(0), kChunk - 3, std::size_t(size) }) {
            std::string piece(10, '\0');
            const std::size_t read = reader.read(offset, piece);
            const std::size_t expected = offset >= plain.size() ? 0 : std::min<std::size_t>(10, plain.size() - offset);
            QCOMPARE(read, expected);
            QVERIFY(piece.substr(0, read) == plain.substr(std::min(offset, plain.size()), read));
        }
    }

    void refusesWhatWasTamperedWith_data()
    {
        // A file of four chunks (the last short), changed on disk.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("refusedAtOpen");
        QTest::addColumn<int>("refusedChunk"); // -1: none readable is checked
        QTest::addColumn<QString>("reason");
        QTest::newRow("flipped byte in chunk 1") << "flip" << false << 1 << "chunk 1 of the lesson file is damaged";
        QTest::newRow("chunks 1 and 2 swapped") << "swap" << false << 1 << "chunk 1 of the lesson file is damaged";
        QTest::newRow("cut at a chunk's end") << "cut-whole" << true << -1 << "cut short";
        QTest::newRow("cut inside a chunk") << "cut-inside" << true << -1 << "cut short";
        QTest::newRow("another file's chunk") << "transplant" << false << 2 << "chunk 2 of the lesson file is damaged";
        QTest::newRow("header changed") << "header" << true << -1 << "cut short, damaged, or sealed for another";
        QTest::newRow("no lesson file") << "garbage" << true << -1 << "no lesson file";
    }

    void refusesWhatWasTamperedWith()
    {
        QFETCH(QString, damage);
        QFETCH(bool, refusedAtOpen);
        QFETCH(int, refusedChunk);
        QFETCH(QString, reason);
        const LessonKey key = randomKey();
        const std::string plain = randomBytes(3 * kChunk + 100, 3);
        seal(path("lesson"), key, plain);
        std::string bytes = fileBytes(path("lesson"));
        const std::size_t header = sealed_layout::kHeaderSize;
        if (damage == "flip") {
            bytes[header + kRecord + 50] ^= 0x01;
        } else if (damage == "swap") {
            std::swap_ranges(bytes.begin() + std::ptrdiff_t(header + kRecord),
                bytes.begin() + std::ptrdiff_t(header + 2 * kRecord),
                bytes.begin() + std::ptrdiff_t(header + 2 * kRecord));
        } else if (damage == "cut-whole") {
            bytes.resize(header + 3 * kRecord);
        } else if (damage == "cut-inside") {
            bytes.resize(header + 3 * kRecord + 20);
        } else if (damage == "transplant") {
            // The same place of another file sealed with the same key.
            seal(path("other"), key, randomBytes(plain.size(), 4));
            const std::string other = fileBytes(path("other"));
            bytes.replace(header + 2 * kRecord, kRecord, other.substr(header + 2 * kRecord, kRecord));
        } else if (damage == "header") {
            bytes[sealed_layout::kMagicSize + 2] ^= 0x40;
        } else if (damage == "garbage") {
            bytes = randomBytes(bytes.size(), 5);
        }
        writeBytes(path("lesson"), bytes);

        try {
            SealedLessonReader reader(path("lesson"), key);
            QVERIFY2(!refusedAtOpen, "opened a file that should have been refused");
            std::string piece(kChunk, '\0');
            // The chunks before the damage still read back.
            QCOMPARE(reader.read(0, piece), kChunk);
            QVERIFY(piece == plain.substr(0, kChunk));
            try {
                (void)reader.read(std::uint64_t(refusedChunk) * kChunk, piece);
                QFAIL("a damaged chunk was read");
            } catch (const SealedFileError &error) {
                QVERIFY2(QString::fromUtf8(error.what()).contains(reason), error.what());
            }
            // The refusal leaves nothing of the failed chunk behind: the good
            // one reads back again (the engine seeks back after an error).
            QCOMPARE(reader.read(0, piece), kChunk);
            QVERIFY(piece == plain.substr(0, kChunk));
        } catch (const SealedFileError &error) {
            QVERIFY2(refusedAtOpen, error.what());
            QVERIFY2(QString::fromUtf8(error.what()).contains(reason), error.what());
        }
    }

    void anotherKeyOpensNothing()
    {
        seal(path("lesson"), randomKey(), randomBytes(5000, 1));
        QVERIFY_THROWS_EXCEPTION(SealedFileError, SealedLessonReader(path("lesson"), randomKey()));
        QVERIFY_THROWS_EXCEPTION(SealedFileError, (void)SealedLessonWriter::resume(path("lesson"), randomKey()));
    }

    void noPlaintextReachesTheDisk()
    {
        // Chunks of a repeated text: any chunk written in the clear shows.
        const std::string plain(10 * kChunk, 'A');
        const LessonKey key = randomKey();
        {
            SealedLessonWriter writer(path("lesson"), key, kChunk);
            writer.append(plain);
            // Unfinished, as while downloading.
            QVERIFY(fileBytes(path("lesson")).find(std::string(32, 'A')) == std::string::npos);
            writer.finish();
        }
        QVERIFY(fileBytes(path("lesson")).find(std::string(32, 'A')) == std::string::npos);
    }

    void anUnfinishedFileGoesOnAfterItsLastWholeChunk()
    {
        const LessonKey key = randomKey();
        const std::string plain = randomBytes(5 * kChunk + 77, 9);
        {
            // Broken off two and a half chunks in: the half is lost.
            SealedLessonWriter writer(path("lesson"), key, kChunk);
            writer.append(std::span<const char>(plain).first(2 * kChunk + kChunk / 2));
        }
        // Half a record more on disk, as a write cut by a crash leaves it.
        writeBytes(path("lesson"), fileBytes(path("lesson")) + std::string(kRecord / 2, 'x'));
        QVERIFY_THROWS_EXCEPTION(SealedFileError, SealedLessonReader(path("lesson"), key));
        SealedLessonWriter writer = SealedLessonWriter::resume(path("lesson"), key);
        QCOMPARE(writer.sealedSize(), std::uint64_t(2 * kChunk));
        writer.append(std::span<const char>(plain).subspan(2 * kChunk));
        writer.finish();
        SealedLessonReader reader(path("lesson"), key);
        QVERIFY(readAll(reader) == plain);
        // A finished file is not continued.
        QVERIFY_THROWS_EXCEPTION(SealedFileError, (void)SealedLessonWriter::resume(path("lesson"), key));
    }

    // A download's bytes sealed on another thread: in the order they came,
    // whatever the pieces, and a write that fails (the disk full) reported
    // rather than lost.
    void theBackgroundSealerKeepsTheOrderAndReportsAFullDisk_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("in order") << false;
#ifndef _WIN32
        // A file's size can be capped for a test only where POSIX limits are.
        QTest::newRow("the disk full") << true;
#endif
    }

    void theBackgroundSealerKeepsTheOrderAndReportsAFullDisk()
    {
        QFETCH(bool, diskFull);
        const LessonKey key = randomKey();
        const std::string plain = randomBytes(3 * 1024 * 1024 + 5, 11);
#ifndef _WIN32
        std::optional<test::FileSizeLimit> limit;
#endif
        BackgroundSealer sealer(SealedLessonWriter(path("lesson"), key));
#ifndef _WIN32
        if (diskFull)
            limit.emplace(256 * 1024);
#endif
        bool accepted = true;
        std::size_t piece = 1;
        for (std::size_t at = 0; at < plain.size() && accepted; at += piece, piece = piece * 7 % 40000 + 1)
            accepted = sealer.append(QByteArray::fromStdString(plain.substr(at, piece)));
        if (diskFull) {
            QVERIFY_THROWS_EXCEPTION(SealedFileError, sealer.finish());
            QVERIFY(sealer.error().has_value());
            QVERIFY(!sealer.append(QByteArray("more")));
            return;
        }
        QVERIFY(accepted);
        QCOMPARE(sealer.size(), std::uint64_t(plain.size()));
        sealer.finish();
        QVERIFY(!sealer.error());
        QVERIFY(readSealedFile(path("lesson"), key) == plain);
    }

    // The state written aside: the newest of many lands, and removing it
    // waits for a write under way, which would bring the file back.
    void theStateWriterKeepsTheNewestAndRemovesForGood()
    {
        const LessonKey key = randomKey();
        SealedStateWriter writer(path("state"), key);
        for (int n = 0; n < 50; ++n)
            writer.write("state " + std::to_string(n) + std::string(4000, '.'));
        writer.wait();
        QVERIFY(readSealedFile(path("state"), key).starts_with("state 49."));
        for (int n = 0; n < 20; ++n)
            writer.write(std::string(100000, 's'));
        writer.remove();
        QTest::qWait(50);
        QVERIFY(!std::filesystem::exists(path("state")));
        QVERIFY(!writer.takeError());
    }

    void theStudentKeyIsKeptProtectedAndOnlyForItsAccount()
    {
        const auto folder = path("student");
        auto protection = createTokenProtection(path("token.key"));
        const LessonKey key = loadOrCreateStudentKey(folder, *protection);
        // The same key on the next start; not in the clear in its file.
        QVERIFY(loadOrCreateStudentKey(folder, *protection) == key);
        std::string hex(key.size() * 2 + 1, '\0');
        sodium_bin2hex(hex.data(), hex.size(), key.data(), key.size());
        hex.pop_back();
        const std::string stored = fileBytes(folder / "lessons.key");
        QVERIFY(!stored.empty());
        QVERIFY(stored.find(hex) == std::string::npos);
#ifndef Q_OS_WIN
        // Another account (another protection key) cannot unseal it; DPAPI
        // binds it to the Windows account, which a test cannot switch.
        auto otherAccount = createTokenProtection(path("other-token.key"));
        (void)otherAccount->protect("make the other account's key");
        QVERIFY_THROWS_EXCEPTION(SealedFileError, (void)loadOrCreateStudentKey(folder, *otherAccount));
#endif
        // Students get folders of their own, named by no student number.
        QVERIFY(studentFolder(path("root"), "41") != studentFolder(path("root"), "42"));
        QVERIFY(!QString::fromStdString(studentFolder(path("root"), "41").filename().string()).contains("41"));
    }
};

QTEST_GUILESS_MAIN(TestSealedLessonFile)
#include "test_sealed_lesson_file.moc"
