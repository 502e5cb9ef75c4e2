// The common controls and the root as a person sees them: sizes, roles,
// translation and direction.

#include "support/qml_fixture.h"

#include <QFont>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtTest>

using namespace merdiva;

namespace {

// One scene serves several tests, which reach the controls by objectName. "sized" sets both a font
// size and a theme style to show which wins, "plain" sets neither, and "noInternet" is a
// translation key, not a text.
const QByteArray kControls = R"QML(
import QtQuick
import Merdiva
import Merdiva.Design
Item {
    CustomTextWidget {
        objectName: "sized"
        label: "Physics"
        fontSize: 6
        textThemeStyle: "headlineMedium"
    }
    CustomTextWidget { objectName: "plain"; label: "Physics" }
    CustomTextWidget { objectName: "translated"; label: "noInternet"; translate: true }
    CustomButton { objectName: "button"; text: "noInternet"; buttonHeight: 48; radius: 10 }
    CustomAppBar { objectName: "bar"; title: "Physics" }
}
)QML";

// The start screen's shimmer over a black window, lighting a box of 300 x 200.
const QByteArray kShimmer = R"QML(
import QtQuick
import Merdiva
Rectangle {
    width: 1280
    height: 720
    color: "black"
    Item { id: lit; x: 100; y: 150; width: 300; height: 200 }
    StartShimmer { objectName: "shimmer"; x: lit.x; y: lit.y; source: lit }
}
)QML";

// The box of the window's pixels that are not black.
QRect litPixels(QQuickWindow &window)
{
    const QImage shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(line[x]) > 8)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The band starts and ends wholly off the lit box, so the screen looks
    // the same before and after it, and it never lights what lies outside.
    void startShimmerLightsOnlyTheBoxWhileCrossingIt_data()
    {
        QTest::addColumn<qreal>("position");
        QTest::addColumn<bool>("lights");
        QTest::newRow("before") << 0.0 << false;
        QTest::newRow("entering") << 0.2 << true;
        QTest::newRow("halfway") << 0.5 << true;
        QTest::newRow("leaving") << 0.8 << true;
        QTest::newRow("past") << 1.0 << false;
    }

    void startShimmerLightsOnlyTheBoxWhileCrossingIt()
    {
        QFETCH(qreal, position);
        QFETCH(bool, lights);
        test::QmlFixture fixture;
        fixture.load(kShimmer);
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QQuickItem *shimmer = fixture.find("shimmer");
        // Its one pass ends; from then on the position is the test's.
        QTRY_COMPARE(shimmer->property("position").toReal(), 1.0);
        shimmer->setProperty("position", position);
        const QRect box(100, 150, 300, 200);
        const QRect lit = litPixels(*fixture.window);
        QCOMPARE(lit.isValid(), lights);
        if (lights)
            QVERIFY2(box.contains(lit),
                qPrintable(QStringLiteral("lit outside the box: %1,%2 %3x%4")
                               .arg(lit.x())
                               .arg(lit.y())
                               .arg(lit.width())
                               .arg(lit.height())));
    }

    // The given size overrules the "headlineMedium" style: family, weight and colour are the same
    // as if no style had been named.
    void labelWithSizeTakesDisplayMedium()
    {
        test::QmlFixture fixture;
        fixture.load(kControls);
        auto *sized = fixture.find("sized");
        const auto font = sized->property("font").value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Cairo"));
        QCOMPARE(font.weight(), QFont::Bold);
        // The size scales with the screen width over 375: 6 * 1280 / 375 is 20.48, which rounds to
        // 20 pixels.
        QCOMPARE(font.pixelSize(), qRound(6 * 1280.0 / 375));
        QCOMPARE(sized->property("color").value<QColor>(), QColor::fromRgba(0xFF868686));
    }

    void wideLayoutStartsAtSixHundred_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("buttonHeight");
        QTest::addColumn<qreal>("barHeight");
        QTest::addColumn<int>("plainPixelSize");
        // Wide heights scale with the screen height over 812. At 800 high the factor is about
        // 0.985, so the button's 60 becomes about 59.1 and the bar's 100 about 98.5.
        const qreal heightFactor = 800.0 / 812;
        // The wide text starts from 13, not 16: 13 * 600 / 375 is 20.8, so 21 pixels, while one
        // pixel narrower 16 * 599 / 375 gives 25.6, so 26. Below 600 the button keeps the height
        // of 48 that the scene gives it.
        QTest::newRow("600 wide") << 600.0 << 60 * heightFactor << 100 * heightFactor << qRound(13 * 600.0 / 375);
        QTest::newRow("599 wide") << 599.0 << 48.0 << 56.0 << qRound(16 * 599.0 / 375);
    }

    void wideLayoutStartsAtSixHundred()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, buttonHeight);
        QFETCH(qreal, barHeight);
        QFETCH(int, plainPixelSize);
        test::QmlFixture fixture;
        fixture.load(kControls);
        // The size changes after the scene has loaded, so the controls must follow it through
        // their bindings and not read it once.
        fixture.screen->setSize(QSizeF(width, 800));
        QCOMPARE(fixture.find("button")->height(), buttonHeight);
        QCOMPARE(fixture.find("bar")->height(), barHeight);
        QCOMPARE(fixture.find("plain")->property("font").value<QFont>().pixelSize(), plainPixelSize);
    }

    void labelsTranslateKeysOnly()
    {
        test::QmlFixture fixture(QList<RouteDefinition> {}, QStringLiteral("en"));
        fixture.load(kControls);
        // Comparing with translate() alone would also pass if both sides gave back the bare key,
        // so the next check asks for the start of the English text.
        QCOMPARE(fixture.find("translated")->property("text").toString(), translate(QStringLiteral("noInternet")));
        QVERIFY(fixture.find("translated")->property("text").toString().startsWith(QStringLiteral("No internet")));
        QCOMPARE(fixture.find("plain")->property("text").toString(), QStringLiteral("Physics"));
    }

    // A click anywhere outside a text field takes the keyboard from it; a
    // click inside it (its suffix too) leaves it there; a control that is no
    // text field keeps the keyboard wherever the click lands.
    void aClickOutsideTheFieldReleasesTheKeys_data()
    {
        QTest::addColumn<QString>("holder"); // what has the keyboard before the click
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("field, empty space") << "field" << QPoint(500, 350) << false;
        QTest::newRow("field, just below it") << "field" << QPoint(100, 120) << false;
        QTest::newRow("field, its text") << "field" << QPoint(60, 40) << true;
        QTest::newRow("field, its suffix") << "field" << QPoint(-1, -1) << true;
        QTest::newRow("button, empty space") << "button" << QPoint(500, 350) << true;
    }

    void aClickOutsideTheFieldReleasesTheKeys()
    {
        QFETCH(QString, holder);
        QFETCH(QPoint, at);
        QFETCH(bool, keeps);
        const QString probe = QUrl::fromLocalFile(QStringLiteral(MERDIVA_UI_DATA "/FormProbeScreen.qml")).toString();
        test::QmlFixture fixture({ { QStringLiteral("/"), probe, {} } });
        App::attach(*fixture.engine, *fixture.window);
        fixture.navigator->replaceAllWith(QStringLiteral("/"));
        fixture.window->show();
        fixture.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        QTRY_VERIFY(fixture.find("field") != nullptr);
        auto *input = fixture.find("field")->property("input").value<QQuickItem *>();
        QQuickItem *held = holder == QLatin1String("field") ? input : fixture.find("button");
        held->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(held->hasActiveFocus());
        if (at == QPoint(-1, -1)) {
            QQuickItem *suffix = fixture.find("suffix");
            at = suffix->mapToScene(QPointF(suffix->width() / 2, suffix->height() / 2)).toPoint();
        }

        QTest::mouseClick(fixture.window.get(), Qt::LeftButton, {}, at);
        QCOMPARE(held->hasActiveFocus(), keeps);
        QTest::keyClick(fixture.window.get(), Qt::Key_7);
        QCOMPARE(input->property("text").toString(), holder == QLatin1String("field") && keeps ? "7" : "");
    }

    void networkPicturesUseTheModulesConnectionSettings()
    {
        test::QmlFixture fixture;
        // Without a factory the engine would make a plain manager of its own, and network pictures
        // would miss the settings checked below.
        QVERIFY(fixture.engine->networkAccessManagerFactory() != nullptr);
        // Qt's own default would follow redirects to any origin no less safe.
        QCOMPARE(fixture.engine->networkAccessManager()->redirectPolicy(), QNetworkRequest::SameOriginRedirectPolicy);
    }

    void rootFollowsTheNavigatorRightToLeftInArabic_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("alignment");
        // The label's effective alignment is compared, as that is the value after mirroring: right
        // in Arabic, left in English.
        QTest::newRow("ar") << QStringLiteral("ar") << int(Qt::AlignRight);
        QTest::newRow("en") << QStringLiteral("en") << int(Qt::AlignLeft);
    }

    void rootFollowsTheNavigatorRightToLeftInArabic()
    {
        QFETCH(QString, locale);
        QFETCH(int, alignment);
        const QString probe = QUrl::fromLocalFile(QStringLiteral(MERDIVA_UI_DATA "/ProbeScreen.qml")).toString();
        test::QmlFixture fixture({ { QStringLiteral("/"), probe, {} } }, locale);
        // The root is attached before the first navigation, so it has to react to the navigator's
        // change.
        App::attach(*fixture.engine, *fixture.window);
        fixture.navigator->replaceAllWith(QStringLiteral("/"));
        QTRY_VERIFY(fixture.find("probeLabel") != nullptr);
        QCOMPARE(fixture.find("probeLabel")->property("effectiveHorizontalAlignment").toInt(), alignment);
    }

    // Only the top page shows and has the keyboard; a page pushed while
    // another slides in ends that slide first; going back reveals the page
    // under and ends the one that left; replacing ends them all.
    void rootShowsTheTopPageOnly()
    {
        const QString probe = QUrl::fromLocalFile(QStringLiteral(MERDIVA_UI_DATA "/ProbeScreen.qml")).toString();
        // Both routes load the same file, so only the argument tells the pages apart.
        test::QmlFixture fixture({ { QStringLiteral("/"), probe, {} }, { QStringLiteral("/probe"), probe, {} } });
        App::attach(*fixture.engine, *fixture.window);
        fixture.window->show();
        QQuickItem *pages = fixture.find("pages");
        const auto current = [pages] { return pages->property("currentItem").value<QQuickItem *>(); };
        const auto settled = [pages] { return !pages->property("busy").toBool(); };
        // Opacity and scale must be back at 1, or an ended slide has left the page half way. Focus
        // is checked with hasFocus(), which does not need the window to be active.
        const auto shownAlone = [](QQuickItem *page) {
            return page->isVisible() && page->hasFocus() && page->opacity() == 1.0 && page->scale() == 1.0;
        };

        fixture.navigator->replaceAllWith(QStringLiteral("/"), QStringLiteral("first"));
        // QPointer turns null when the item is deleted, which is how the test later sees that a
        // page is really gone and not just hidden.
        QPointer<QQuickItem> first = current();
        // The first page comes without a slide, so there is nothing to wait for.
        QVERIFY(settled());
        QVERIFY(shownAlone(first));

        fixture.navigator->push(QStringLiteral("/probe"), QStringLiteral("second"));
        QPointer<QQuickItem> second = current();
        // This must follow the push directly: the next push has to come while the second page
        // still slides.
        QVERIFY(!settled());
        fixture.navigator->push(QStringLiteral("/probe"), QStringLiteral("third"));
        QPointer<QQuickItem> third = current();
        // The second's slide has ended: the first is hidden at once.
        QVERIFY(!first->isVisible());
        QTRY_VERIFY(settled());
        QVERIFY(!second->isVisible());
        QCOMPARE(pages->property("depth").toInt(), 3);
        QCOMPARE(third->property("routeArgument").toString(), QStringLiteral("third"));
        QVERIFY(shownAlone(third));

        QVERIFY(fixture.navigator->back());
        QTRY_VERIFY(settled());
        // Going back destroys the page that left, while the second, which was kept hidden under
        // it, is the same item as before.
        QTRY_VERIFY(third.isNull());
        QCOMPARE(current(), second.data());
        QVERIFY(shownAlone(second));

        fixture.navigator->replaceAllWith(QStringLiteral("/"), QStringLiteral("again"));
        QTRY_VERIFY(first.isNull() && second.isNull());
        QCOMPARE(pages->property("depth").toInt(), 1);
        QCOMPARE(current()->property("routeArgument").toString(), QStringLiteral("again"));
        QTRY_VERIFY(settled());
        QVERIFY(shownAlone(current()));

        // Back while a page still slides in: the page under it shows again.
        QPointer<QQuickItem> again = current();
        // Unlike the earlier way back, this one comes before the slide has ended, so the page
        // below must be restored from the middle of it.
        fixture.navigator->push(QStringLiteral("/probe"), QStringLiteral("brief"));
        QVERIFY(!settled());
        QVERIFY(fixture.navigator->back());
        QTRY_VERIFY(settled());
        QCOMPARE(current(), again.data());
        QVERIFY(shownAlone(again));
    }

    // A covered page is out of the window, so the scene graph lets go of its
    // nodes and layers; going back shows it as it was left: its size, its
    // grid's scroll position and its field's text, with the keyboard. A page
    // that asks to stay is only hidden.
    void coveredPageLeavesTheSceneAndComesBackAsItWas()
    {
        const QString list = QUrl::fromLocalFile(QStringLiteral(MERDIVA_UI_DATA "/ListProbeScreen.qml")).toString();
        const QString probe = QUrl::fromLocalFile(QStringLiteral(MERDIVA_UI_DATA "/ProbeScreen.qml")).toString();
        test::QmlFixture fixture({ { QStringLiteral("/"), list, {} }, { QStringLiteral("/probe"), probe, {} } });
        App::attach(*fixture.engine, *fixture.window);
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        QQuickItem *pages = fixture.find("pages");
        const auto settled = [pages] { return !pages->property("busy").toBool(); };

        fixture.navigator->replaceAllWith(QStringLiteral("/"));
        QTRY_VERIFY(fixture.find("grid") != nullptr);
        QPointer<QQuickItem> home = pages->property("currentItem").value<QQuickItem *>();
        QQuickItem *grid = fixture.find("grid");
        QQuickItem *search = fixture.find("search");
        search->setProperty("text", QStringLiteral("physics"));
        QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, 120), Q_ARG(int, 1 /* Beginning */));
        const qreal scrolled = grid->property("contentY").toReal();
        QVERIFY(scrolled > 0);
        const QSizeF size = home->size();
        QCOMPARE(size, pages->size());

        fixture.navigator->push(QStringLiteral("/probe"));
        QTRY_VERIFY(settled());
        QVERIFY(home->window() == nullptr);
        QVERIFY(!home->isVisible());

        QVERIFY(fixture.navigator->back());
        QTRY_VERIFY(settled());
        QCOMPARE(pages->property("currentItem").value<QQuickItem *>(), home.data());
        QCOMPARE(home->window(), fixture.window.get());
        QCOMPARE(home->parentItem(), pages);
        QVERIFY(home->isVisible());
        QCOMPARE(home->size(), size);
        QCOMPARE(grid->property("contentY").toReal(), scrolled);
        QCOMPARE(search->property("text").toString(), QStringLiteral("physics"));
        QVERIFY(home->hasFocus());

        // Anchored again: it follows the window once more.
        fixture.window->resize(fixture.window->width() - 100, fixture.window->height());
        QTRY_COMPARE(home->width(), pages->width());

        // A page that draws through the scene's render context (a video)
        // stays in the window, hidden.
        home->setProperty("keptInWindowWhenCovered", true);
        fixture.navigator->push(QStringLiteral("/probe"));
        QTRY_VERIFY(settled());
        QCOMPARE(home->window(), fixture.window.get());
        QVERIFY(!home->isVisible());
        QVERIFY(fixture.navigator->back());
        QTRY_VERIFY(settled());
        QVERIFY(home->isVisible() && home->hasFocus());
        QCOMPARE(grid->property("contentY").toReal(), scrolled);
    }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
