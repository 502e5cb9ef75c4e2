// Design units scaled to the window, and the wide-layout threshold.

#include "core/widgets/screen_adapter.h"

#include <QSignalSpy>
#include <QtTest>

using namespace merdiva;

// Checks the scale factors that ScreenAdapter derives from a window size and a design size of 375
// by 812. One test runs a table of window sizes through a new adapter each time; the other resizes
// a single adapter to see which values follow and which stay.
class TestScreenAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void factorsFollowTheWindow_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("widthFactor");
        QTest::addColumn<qreal>("heightFactor");
        QTest::addColumn<bool>("wide");
        QTest::newRow("start size") << QSizeF(1280, 720) << 1280.0 / 375 << 720.0 / 812 << true;
        QTest::newRow("minimum size") << QSizeF(850, 750) << 850.0 / 375 << 750.0 / 812 << true;
        // The height is raised to 700 before dividing: 700 / 812 is about 0.86, where 600 / 812
        // would give 0.74.
        QTest::newRow("low window uses 700") << QSizeF(850, 600) << 850.0 / 375 << 700.0 / 812 << true;
        QTest::newRow("exactly 600 wide is wide") << QSizeF(600, 800) << 600.0 / 375 << 800.0 / 812 << true;
        QTest::newRow("599 wide is narrow") << QSizeF(599, 800) << 599.0 / 375 << 800.0 / 812 << false;
    }

    void factorsFollowTheWindow()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, widthFactor);
        QFETCH(qreal, heightFactor);
        QFETCH(bool, wide);
        ScreenAdapter adapter(QSizeF(375, 812));
        adapter.setSize(size);
        QCOMPARE(adapter.widthFactor(), widthFactor);
        QCOMPARE(adapter.textFactor(), widthFactor);
        QCOMPARE(adapter.heightFactor(), heightFactor);
        // The smaller factor wins: at 1280 by 720 that is the height's 0.89, not the width's 3.41.
        QCOMPARE(adapter.radiusFactor(), std::min(widthFactor, heightFactor));
        QCOMPARE(adapter.isTablet(), wide);
    }

    void resizeRescalesAtOnceButInsetsStay()
    {
        ScreenAdapter adapter(QSizeF(375, 812));
        adapter.setSize(QSizeF(1280, 720));
        // This read has to come before the second resize, because it fixes the value at 18 * 1280
        // / 375 = 61.44. A first read at 850 wide would give 40.8.
        const qreal inset = adapter.horizontalPaddingValue();
        QCOMPARE(inset, 18 * 1280.0 / 375);
        // Created after the first setSize(), so it counts the second one alone.
        QSignalSpy changed(&adapter, &ScreenAdapter::sizeChanged);
        adapter.setSize(QSizeF(850, 750));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(adapter.widthFactor(), 850.0 / 375);
        QCOMPARE(adapter.horizontalPaddingValue(), inset); // computed once, at first use
    }
};

QTEST_GUILESS_MAIN(TestScreenAdapter)
#include "test_screen_adapter.moc"
