// The start screen's logo, read ahead of the first frame, and the fonts.

#include "core/widgets/start_assets.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QResource>
#include <QtTest>

using namespace merdiva;

class TestStartAssets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Decoded on the worker thread in the format the scene graph uploads; a
    // later start screen reads it again.
    void logoReadAheadThenAgain()
    {
        StartAssets::beginLoading();
        const QImage readAhead = StartAssets::logo();
        const QImage readAgain = StartAssets::logo();
        for (const QImage &logo : { readAhead, readAgain }) {
            QCOMPARE(logo.size(), QSize(512, 512));
            QCOMPARE(logo.format(), QImage::Format_ARGB32_Premultiplied);
        }
        // The copy read ahead is handed over once, not kept for the next caller.
        QVERIFY(readAhead.cacheKey() != readAgain.cacheKey());
        StartAssets::finishLoading();
    }

    // Reading the logo must not load the image-format plug-ins: each is a
    // library (some with libraries of their own) loaded before the first frame.
    void logoLoadsNoImagePlugin()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            QSKIP("this system has no /proc/self/maps");
        QVERIFY(!StartAssets::logo().isNull());
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image-format plug-in was loaded");
    }

    // Every weight of Cairo is there, registered from the module's own
    // bytes: stored packed, each would be unpacked into memory, and again for
    // every face opened.
    void fontsRegisteredFromTheModulesBytes()
    {
        StartAssets::beginLoading();
        StartAssets::finishLoading();
        StartAssets::installFonts();
        const struct
        {
            const char *file;
            QFont::Weight weight;
            const char *style;
        } fonts[] = { { "Cairo_400Regular", QFont::Normal, "Regular" }, { "Cairo_500Medium", QFont::Medium, "Medium" },
            { "Cairo_600SemiBold", QFont::DemiBold, "SemiBold" }, { "Cairo_700Bold", QFont::Bold, "Bold" },
            { "Cairo_800ExtraBold", QFont::ExtraBold, "ExtraBold" } };
        for (const auto &font : fonts) {
            const QResource resource(QStringLiteral(":/assets/fonts/%1.ttf").arg(QLatin1String(font.file)));
            QVERIFY2(resource.isValid(), font.file);
            QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
            QFont cairo(QStringLiteral("Cairo"));
            cairo.setWeight(font.weight);
            const QRawFont face = QRawFont::fromFont(cairo);
            QCOMPARE(face.familyName(), QStringLiteral("Cairo"));
            QCOMPARE(face.styleName(), QLatin1String(font.style));
            // Its outlines are read, not only its name.
            const QList<quint32> glyphs = face.glyphIndexesForString(QStringLiteral("M\u0645"));
            QCOMPARE(glyphs.size(), 2);
            for (quint32 glyph : glyphs)
                QVERIFY2(!face.pathForGlyph(glyph).isEmpty(), font.file);
        }
    }
};

QTEST_MAIN(TestStartAssets)
#include "test_start_assets.moc"
