// The registry's after-first-frame hooks on a real window's frame signal.

#include "di/frame_scheduler.h"
#include "di/service_registry.h"

#include <QQuickWindow>
#include <QtTest>

#include <thread>

using namespace merdiva;

namespace {

class ReadyCounter : public Controller
{
public:
    explicit ReadyCounter(int &ready)
        : m_ready(ready)
    {
    }
    void onReady() override { ++m_ready; }

private:
    int &m_ready;
};

// Emits the window's frame signal the way the threaded render loop does: from
// another thread, so each emission is queued for the UI thread.
void swapFramesFromRenderThread(QQuickWindow &window, int frames)
{
    std::thread renderThread([&window, frames] {
        for (int i = 0; i < frames; ++i)
            Q_EMIT window.frameSwapped();
    });
    renderThread.join();
}

} // namespace

class TestFrameHooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachRegistrationIsReadyOnceWhateverTheFramesQueued()
    {
        QQuickWindow window;
        ServiceRegistry registry;
        registry.setFrameScheduler(afterFramesOf(&window));
        int ready = 0;
        registry.put(std::make_unique<ReadyCounter>(ready));

        swapFramesFromRenderThread(window, 2);
        QCOMPARE(ready, 0); // nothing runs before the UI thread's loop turns
        QCoreApplication::processEvents();
        QCOMPARE(ready, 1);

        swapFramesFromRenderThread(window, 3);
        QCoreApplication::processEvents();
        QCOMPARE(ready, 1);
    }

    void aRegistrationMadeLaterWaitsForTheNextFrame()
    {
        QQuickWindow window;
        ServiceRegistry registry;
        registry.setFrameScheduler(afterFramesOf(&window));
        int first = 0;
        registry.put(std::make_unique<ReadyCounter>(first));
        swapFramesFromRenderThread(window, 1);
        QCoreApplication::processEvents();

        struct Later : ReadyCounter
        {
            using ReadyCounter::ReadyCounter;
        };
        int later = 0;
        registry.put(std::make_unique<Later>(later));
        QCoreApplication::processEvents();
        QCOMPARE(later, 0);
        swapFramesFromRenderThread(window, 2);
        QCoreApplication::processEvents();
        QCOMPARE(first, 1);
        QCOMPARE(later, 1);
    }
};

QTEST_MAIN(TestFrameHooks)
#include "test_frame_hooks.moc"
