// The shadow's edge picture: its size, the glow's fall-off at known points,
// and the ids it refuses.

#include "core/widgets/shadow_image_provider.h"

#include <QtTest>

using namespace merdiva;

// Checks the static drawing function shadowEdges() by size, format and single pixels, then the
// provider's requestImage(), which takes the ramp, spread and colour from an id text. The tests
// share no state: each builds its own picture or provider, so they can run in any order.
class TestShadowImageProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sideHoldsTheRampAndOneStretchedPixel_data()
    {
        // The side is twice the rounded-up ramp plus one: 29.61 becomes 30, and 2 * 30 + 1 = 61. A
        // ramp of 0 leaves only the stretched pixel.
        QTest::addColumn<qreal>("ramp");
        QTest::addColumn<int>("side");
        QTest::newRow("no ramp") << 0.0 << 1;
        QTest::newRow("whole") << 9.0 << 19;
        QTest::newRow("fraction rounds up") << 29.61 << 61;
        // 1025 is 2 * 512 + 1, so this row also fixes the limit at 512; the refused ramp of 513
        // depends on the same limit.
        QTest::newRow("largest") << ShadowImageProvider::kLargestRamp << 1025;
    }

    void sideHoldsTheRampAndOneStretchedPixel()
    {
        QFETCH(qreal, ramp);
        QFETCH(int, side);
        const QImage image = ShadowImageProvider::shadowEdges(ramp, 0.05, Qt::black);
        QCOMPARE(image.size(), QSize(side, side));
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    }

    // A ramp of 9 puts the fifth pixel's centre half-way along it, where the
    // glow's smoothstep is one half.
    void fallOffIsTheGlows_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("alpha");
        QTest::newRow("centre: the colour") << QPoint(9, 9) << 255;
        // Half-way along, one half is squared to a quarter: 63.75 of 255. The integer division
        // gives 63, so the + 1 makes it the rounded 64.
        QTest::newRow("edge middle: past the ramp across") << QPoint(9, 4) << 255 / 4 + 1;
        QTest::newRow("mirrored edge") << QPoint(14, 9) << 255 / 4 + 1;
        QTest::newRow("three quarters along: smooth, not linear") << QPoint(9, 6) << 175;
        QTest::newRow("corner: both halves") << QPoint(4, 4) << 14;
        QTest::newRow("outermost corner: almost nothing") << QPoint(0, 0) << 0;
    }

    void fallOffIsTheGlows()
    {
        QFETCH(QPoint, pixel);
        QFETCH(int, alpha);
        const QImage image = ShadowImageProvider::shadowEdges(9, 0.05, Qt::black);
        QCOMPARE(qAlpha(image.pixel(pixel)), alpha);
    }

    void colourIsPremultiplied()
    {
        const QImage image = ShadowImageProvider::shadowEdges(4, 0.05, QColor(255, 0, 0, 128));
        // Red 255 scaled by 128 / 255 is stored as 128; a picture that was not premultiplied would
        // read 255 here.
        QCOMPARE(image.pixel(4, 4), qRgba(128, 0, 0, 128));
    }

    void providerReadsTheId()
    {
        ShadowImageProvider provider;
        QSize size;
        // %23 is the escaped # of the colour, and the 38 after it is the alpha checked below.
        const QImage image = provider.requestImage(QStringLiteral("9.00?spread=0.05&color=%2338000000"), &size, {});
        QCOMPARE(size, QSize(19, 19));
        QCOMPARE(qAlpha(image.pixel(9, 9)), 0x38);
    }

    void refusedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("negative ramp") << QStringLiteral("-1?spread=0.05&color=%23000000");
        QTest::newRow("ramp too long") << QStringLiteral("513?spread=0.05&color=%23000000");
        QTest::newRow("not a number") << QStringLiteral("wide?spread=0.05&color=%23000000");
        QTest::newRow("no spread") << QStringLiteral("9?color=%23000000");
        QTest::newRow("spread of one") << QStringLiteral("9?spread=1&color=%23000000");
        QTest::newRow("no colour") << QStringLiteral("9?spread=0.05");
    }

    void refusedIds()
    {
        QFETCH(QString, id);
        ShadowImageProvider provider;
        // Starts at a non-zero size, so the zero below shows that a refusal writes the size.
        QSize size(1, 1);
        // Has to come before the request; the test also fails if the warning does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no shadow")));
        QVERIFY(provider.requestImage(id, &size, {}).isNull());
        QCOMPARE(size, QSize(0, 0));
    }
};

QTEST_GUILESS_MAIN(TestShadowImageProvider)
#include "test_shadow_image_provider.moc"
