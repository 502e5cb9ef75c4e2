// Free memory given back to the system after the pages change: once, when a
// burst of changes has settled; and the release really shrinks what the
// process holds resident.

#include "core/utils/free_memory_release.h"
#include "platform/heap_release.h"

#include <QFile>
#include <QtTest>

#include <memory>
#include <vector>

using namespace merdiva;
using namespace std::chrono_literals;

namespace {

#if defined(__GLIBC__)
// The resident set, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}
#endif

} // namespace

class TestFreeMemoryRelease : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aBurstOfChangesReleasesOnceAfterTheLast()
    {
        int releases = 0;
        FreeMemoryRelease release([&releases] { ++releases; }, 200ms);
        release.schedule();
        QTest::qWait(120);
        // Another change before the first settled: the wait starts again.
        release.schedule();
        QTest::qWait(120);
        QCOMPARE(releases, 0);
        QTRY_COMPARE(releases, 1);
        QTest::qWait(300);
        QCOMPARE(releases, 1);

        release.schedule();
        QTRY_COMPARE(releases, 2);
    }

    // Freed blocks in the middle of the heap stay resident until released.
    void releasingShrinksTheResidentHeap()
    {
#if defined(__GLIBC__)
        constexpr int kBlocks = 2048;
        constexpr std::size_t kBlockSize = 16 * 1024;
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(std::make_unique<char[]>(kBlockSize));
            std::memset(blocks.back().get(), 1, kBlockSize);
        }
        // The last block stays, so the heap's top cannot shrink by itself.
        for (int i = 0; i < kBlocks - 1; ++i)
            blocks[i].reset();
        const qint64 before = residentBytes();
        releaseFreeHeap();
        const qint64 after = residentBytes();
        QVERIFY2(before - after > qint64(kBlocks / 2) * qint64(kBlockSize),
            qPrintable(QStringLiteral("resident %1 -> %2 bytes").arg(before).arg(after)));
#else
        QSKIP("glibc's heap only");
#endif
    }
};

QTEST_GUILESS_MAIN(TestFreeMemoryRelease)
#include "test_free_memory_release.moc"
