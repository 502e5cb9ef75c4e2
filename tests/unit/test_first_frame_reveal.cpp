// The main window's first showing: veiled before it is shown, unveiled once
// its first frame is on screen, and never left veiled when no frame comes.

#include "first_frame_reveal.h"

#include <QQuickWindow>
#include <QtTest>

#include <vector>

using namespace std::chrono_literals;

namespace {

// One call of the veil, and what the window was at that moment.
struct VeilCall
{
    bool veiled = false;
    bool windowVisible = false;
    int framesSwapped = 0;
};

} // namespace

class TestFirstFrameReveal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWindowIsUnveiledWithItsFirstFrame()
    {
        QQuickWindow window;
        window.resize(200, 100);
        window.setColor(Qt::darkBlue);
        int frames = 0;
        connect(
            &window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        std::vector<VeilCall> calls;
        merdiva::host::showWithFirstFrame(
            window,
            [&](bool veiled) {
                calls.push_back({ veiled, window.isVisible(), frames });
            },
            60s);
        QTRY_COMPARE(calls.size(), std::size_t(2));
        QVERIFY(calls[0].veiled);
        QVERIFY2(!calls[0].windowVisible, "veiled only after the window was shown");
        QVERIFY(!calls[1].veiled);
        QVERIFY2(calls[1].framesSwapped >= 1, "unveiled before a frame was on screen");
        // Later frames leave it alone.
        window.update();
        QTRY_VERIFY(frames >= 2);
        QCoreApplication::processEvents();
        QCOMPARE(calls.size(), std::size_t(2));
    }

    void withoutAFrameTheWindowIsUnveiledAnyway()
    {
        QQuickWindow window;
        window.resize(200, 100);
        int frames = 0;
        connect(
            &window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        std::vector<bool> veils;
        merdiva::host::showWithFirstFrame(
            window, [&](bool veiled) { veils.push_back(veiled); }, 50ms);
        // Hidden before the event loop could draw it: with the offscreen
        // platform (the tests'), which draws on this thread, no frame comes.
        window.hide();
        QTRY_COMPARE(veils.size(), std::size_t(2));
        QCOMPARE(veils, (std::vector<bool> { true, false }));
        QCOMPARE(frames, 0);
    }
};

QTEST_MAIN(TestFirstFrameReveal)
#include "test_first_frame_reveal.moc"
