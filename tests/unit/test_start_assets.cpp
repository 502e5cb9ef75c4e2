// The start screen's logo, read ahead of the first frame.

#include "core/widgets/start_assets.h"

#include <QFile>
#include <QGuiApplication>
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
};

QTEST_MAIN(TestStartAssets)
#include "test_start_assets.moc"
