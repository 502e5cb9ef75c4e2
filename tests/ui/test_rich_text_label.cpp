// The label that shows a notification's message: its formatting, links,
// wrapping and direction as rich text, and nothing the message names fetched
// or read, whatever the address.

#include "support/fake_platform.h"
#include "support/qml_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

namespace {

// The item under test, as each case declares it in QML.
const QByteArray kLabel = "RichTextLabel";

// MERDIVA_UI_DATA has to expand to a string literal, since QStringLiteral builds its string at
// compile time. It names the folder that holds green.png and green.css; users of the constant add
// the slash themselves.
const QString kData = QStringLiteral(MERDIVA_UI_DATA);

// Turns a name in the data folder into a file: URL, the form in which a message would name a local
// file.
QString fileUrl(const QString &name)
{
    return QUrl::fromLocalFile(kData + QLatin1Char('/') + name).toString();
}

// A label `width` wide at (20, 20) in a shown window.
QQuickItem *showLabel(QmlFixture &fixture, const QString &text, qreal width = 600, bool mirrored = false)
{
    // The width goes into the QML source as plain digits, so 600 becomes "width: 600". The object
    // name is what the lookup below finds the label by.
    QQuickItem *root = fixture.load("import QtQuick\nimport Merdiva\nItem { anchors.fill: parent\n" + kLabel
        + " { objectName: \"label\"; x: 20; y: 20; width: " + QByteArray::number(width)
        + "; font.pixelSize: 16; color: \"black\" } }");
    root->setSize(fixture.window->size());
    QQuickItem *label = fixture.find("label");
    // The text is set as a property instead of being written into the QML source, so its quotes
    // and markup need no escaping.
    label->setProperty("text", text);
    label->setProperty("mirrored", mirrored);
    fixture.window->show();
    // Grabs and mouse events need an exposed window. QVERIFY cannot be used here because it
    // returns without a value, so a window that stays hidden ends the whole run.
    if (!QTest::qWaitForWindowExposed(fixture.window.get()))
        qFatal("the window is never shown");
    return label;
}

// The box, relative to the label, of the window's pixels that match `is`
// (the label is all the window shows).
template<class Match> QRect pixelsWhere(QmlFixture &fixture, QQuickItem *label, Match is)
{
    // RGB32 gives one 32-bit QRgb per pixel, which the cast of each scan line below relies on.
    // Subtracting the label's scene position takes scene units and image pixels as equal, so it
    // holds at a device pixel ratio of 1.
    const QImage shot = fixture.window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = label->mapToScene(QPointF(0, 0)).toPoint();
    // Starts null, and uniting with a null box gives the other box, so the result is invalid when
    // nothing matches. With the label at (20, 20), matches at (24, 28) and (60, 40) give a box
    // from (4, 8) to (40, 20), both corners included.
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (is(line[x]))
                box |= QRect(x - origin.x(), y - origin.y(), 1, 1);
    }
    return box;
}

// Where the label drew.
QRect inkOf(QmlFixture &fixture, QQuickItem *label)
{
    // Black text has grey 0 and a white background 255; the limit of 200 drops the faintest
    // antialiased edges. Blue link text counts too: pure blue comes to 39.
    return pixelsWhere(fixture, label, [](QRgb colour) { return qGray(colour) < 200; });
}

// Whether the test's green picture or style shows anywhere.
bool showsGreen(QmlFixture &fixture, QQuickItem *label)
{
    // Black fails the green limit and white fails the red and blue ones, so neither text nor
    // background can pass for the picture.
    return pixelsWhere(fixture, label, [](QRgb colour) {
        return qGreen(colour) > 200 && qRed(colour) < 80 && qBlue(colour) < 80;
    }).isValid();
}

} // namespace

// Every case builds its own fixture and label, then judges the label from outside: by its
// properties, its invokable linkAt, its signal and the pixels it drew. No label or window is
// shared between cases.
class TestRichTextLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingTheTextNamesIsLoaded()
    {
        // Declared before the fixture, so it is destroyed after the engine that sends it requests.
        FakePlatform platform;
        const QString origin = QString::fromStdString(platform.origin());
        QFile picture(kData + QStringLiteral("/green.png"));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        const QByteArray pictureBytes = picture.readAll();
        const QString inlinePicture = QStringLiteral("data:image/png;base64,") + pictureBytes.toBase64();
        platform.script("GET", "/after.png",
            FakePlatform::Reply { .body = pictureBytes.toStdString(), .contentType = "image/png" });
        // Names outside content through style sheets, imports, pictures and backgrounds, by http,
        // file, data and qrc addresses. The single arg call fills all four places at once, so a
        // percent sign inside an address is not taken for another placeholder.
        const QString text
            = QStringLiteral("<html><head><link rel='stylesheet' type='text/css' href='%1/remote.css'>"
                             "<link rel='stylesheet' type='text/css' href='%2'>"
                             "<style>@import url('%2'); @import url('%1/imported.css');</style></head>"
                             "<body><p><a href='https://merdiva.example/x'>link</a> and <b>Bold</b></p>"
                             "<p><img src='%1/pixel.png' width='60' height='60'><img src='%1/unsized.png'>"
                             "<img src='%3' width='60' height='60'><img src='%4' width='60' height='60'>"
                             "<img src='qrc:/test/green.png' width='60' height='60'></p>"
                             "<table background='%3' width='200'><tr><td height='60'>cell</td></tr></table>"
                             "<table><tr><td background='%1/cell.png' height='60'>cell</td></tr></table>"
                             "<p style=\"background-image: url('%3')\">styled</p></body></html>")
                  .arg(origin, fileUrl(QStringLiteral("green.css")), fileUrl(QStringLiteral("green.png")),
                      inlinePicture);

        QmlFixture fixture(QList<RouteDefinition> {}, QStringLiteral("en"));
        QQuickItem *label = showLabel(fixture, text);

        // A picture fetched last, by the same engine: anything the label
        // asked for was on its way before it.
        QQuickItem *after
            = fixture.load(("import QtQuick\nImage { visible: false; source: \"" + origin + "/after.png\" }").toUtf8());
        // Loading is asynchronous, hence the wait. A picture that failed would have status 3 and
        // run into the timeout.
        QTRY_COMPARE(after->property("status").toInt(), 1); // Image.Ready
        for (const FakePlatform::Request &request : platform.requests())
            QVERIFY2(request.path == "/after.png", request.path.c_str());
        // The file, data and qrc addresses do not reach the platform's request list, so only the
        // pixels can show that one of them was loaded.
        QVERIFY(!showsGreen(fixture, label));

        // The text, its formatting and its link stay.
        const QString shown = label->property("plainText").toString();
        // Only the start and one later word are compared, because the pictures and tables between
        // them may leave characters of their own in the plain text.
        QVERIFY2(shown.startsWith(QLatin1String("link and Bold")) && shown.contains(QLatin1String("styled")),
            qPrintable(shown));
        QString link;
        // Called by name because the test knows the label only as a QQuickItem; the call returns
        // false if no method fits these argument types. The point (4, 8) lies in the first line,
        // over the word "link".
        QVERIFY(
            QMetaObject::invokeMethod(label, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, 4), Q_ARG(qreal, 8)));
        QCOMPARE(link, QStringLiteral("https://merdiva.example/x"));
    }

    void linksAnswerWhereTheyAreShown()
    {
        QmlFixture fixture(QList<RouteDefinition> {}, QStringLiteral("en"));
        QQuickItem *label = showLabel(fixture,
            QStringLiteral("<p><a href='https://merdiva.example/x'>link</a> "
                           "and <b>more text after it</b></p>"));
        // The text fits on one line, so half the height is that line's middle. There x = 4 is over
        // the link and x = 150 over the bold text after it.
        const qreal line = label->height() / 2;
        QString link;
        QVERIFY(QMetaObject::invokeMethod(
            label, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, 4), Q_ARG(qreal, line)));
        QCOMPARE(link, QStringLiteral("https://merdiva.example/x"));
        QVERIFY(QMetaObject::invokeMethod(
            label, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, 150), Q_ARG(qreal, line)));
        // The variable still held the address from the call before, so an empty string here shows
        // that linkAt really answered "no link".
        QCOMPARE(link, QString());

        // Uses the string form of the signal, as the label's own type is not known here. The spy
        // has to exist before the first click to count both.
        QSignalSpy activated(label, SIGNAL(linkActivated(QString)));
        const auto at = [label](qreal x, qreal y) { return label->mapToScene(QPointF(x, y)).toPoint(); };
        QTest::mouseClick(fixture.window.get(), Qt::LeftButton, {}, at(150, line));
        QCOMPARE(activated.size(), 0);
        QTest::mouseMove(fixture.window.get(), at(4, line));
        // Hovering is waited for before the click, since the move may take effect only after
        // events are processed.
        QTRY_COMPARE(label->property("hoveredLink").toString(), QStringLiteral("https://merdiva.example/x"));
        QTest::mouseClick(fixture.window.get(), Qt::LeftButton, {}, at(4, line));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("https://merdiva.example/x"));
    }

    void heightFollowsTheWrappedText()
    {
        QmlFixture fixture(QList<RouteDefinition> {}, QStringLiteral("en"));
        const QString words = QStringLiteral("<p>%1</p>").arg(QStringLiteral("lesson ").repeated(30).trimmed());
        QQuickItem *label = showLabel(fixture, QStringLiteral("<p>one line</p>"));
        const qreal oneLine = label->height();
        // Guards the comparison below: with a height of zero, any wrapped height would pass as
        // more than twice one line.
        QVERIFY(oneLine > 10);

        label->setProperty("text", words);
        const qreal wrapped = label->height();
        QVERIFY2(wrapped > 2 * oneLine, qPrintable(QString::number(wrapped)));
        QTRY_VERIFY(inkOf(fixture, label).isValid());
        // The box is relative to the label and its right edge is inclusive, so a value below the
        // width means that no line runs past the label.
        QVERIFY(inkOf(fixture, label).right() < label->width());

        label->setWidth(300);
        QVERIFY(label->height() > wrapped);
        // The height alone could change without the drawing. Ink below the old height shows that
        // the text itself was laid out again; the wait allows for the frame.
        QTRY_VERIFY(inkOf(fixture, label).bottom() > wrapped);
        QVERIFY(inkOf(fixture, label).right() < 300);
    }

    // The text starts at the layout's leading edge, whichever way the
    // message itself is written.
    void textStartsAtTheLeadingEdge_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QString>("text");
        const QString english = QStringLiteral("<p>A <b>new</b> lesson</p>");
        const QString arabic = QStringLiteral("<p>درس <b>جديد</b></p>");
        QTest::newRow("left to right, English") << false << english;
        QTest::newRow("left to right, Arabic") << false << arabic;
        QTest::newRow("right to left, English") << true << english;
        QTest::newRow("right to left, Arabic") << true << arabic;
    }

    void textStartsAtTheLeadingEdge()
    {
        QFETCH(bool, mirrored);
        QFETCH(QString, text);
        QmlFixture fixture(QList<RouteDefinition> {}, QStringLiteral("en"));
        QQuickItem *label = showLabel(fixture, text, 600, mirrored);
        // Assigned inside the retried check, so it keeps the box of the last grab for the checks
        // below.
        QRect ink;
        QTRY_VERIFY((ink = inkOf(fixture, label)).isValid());
        // Text narrower than half the label cannot touch both edges, so the check below really
        // tells the two sides apart.
        QVERIFY2(ink.width() < 300, qPrintable(QString::number(ink.width())));
        // The first glyph may stand a few pixels in from the edge. In a label 600 wide the right
        // edge of the ink must be 590 to 599 when mirrored, and the left edge 0 to 10 otherwise.
        if (mirrored)
            QVERIFY2(ink.right() >= 590 && ink.right() < 600, qPrintable(QString::number(ink.right())));
        else
            QVERIFY2(ink.left() >= 0 && ink.left() <= 10, qPrintable(QString::number(ink.left())));
    }
};

// Creates a GUI application object, which the windows and the grabs need.
QTEST_MAIN(TestRichTextLabel)
#include "test_rich_text_label.moc"
