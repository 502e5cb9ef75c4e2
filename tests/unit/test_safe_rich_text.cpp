// The reduction of a server message's HTML to formatting that loads nothing.

#include "core/utils/safe_rich_text.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QtTest>

using namespace merdiva;

// Runs HTML fragments through safeRichText() and checks the result in two ways. The first test
// compares the returned string exactly with the expected one. The second gives it to a
// QTextDocument that records every resource request, and expects none. Both tests draw on the same
// table of rows, so a new row is checked for its text and for its loading behaviour.
class TestSafeRichText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsFormattingAndDropsResources_data()
    {
        // The column names and types must match the QFETCH lines in the tests, which look them up
        // by name at run time.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        QTest::newRow("formatting stays") << QStringLiteral("<p>A <b>new</b> <i>lesson</i> <u>today</u></p>")
                                          << QStringLiteral("<p>A <b>new</b> <i>lesson</i> <u>today</u></p>");
        QTest::newRow("lists stay") << QStringLiteral("<ul><li>one</li></ul><ol><li>two</li></ol>")
                                    << QStringLiteral("<ul><li>one</li></ul><ol><li>two</li></ol>");
        // Expected strings hold the rewritten form, not the input: the single-quoted colour comes
        // out in double quotes.
        QTest::newRow("colours stay") << QStringLiteral(
            "<font color='#ff0000'>red</font><span style=\"color: rgb(0, 128, 0); font-weight: bold\">g</span>")
                                      << QStringLiteral("<font color=\"#ff0000\">red</font><span style=\"color: rgb(0, "
                                                        "128, 0); font-weight: bold\">g</span>");
        // The &amp;amp; in the address must come out escaped once, neither bare nor doubled, and
        // the unquoted mailto value gains quotes.
        QTest::newRow("web and mail links stay")
            << QStringLiteral(
                   "<a href=\"https://merdiva.example/c?id=1&amp;x=2\">c</a> <a href=mailto:help@merdiva.example>m</a>")
            << QStringLiteral("<a href=\"https://merdiva.example/c?id=1&amp;x=2\">c</a> <a "
                              "href=\"mailto:help@merdiva.example\">m</a>");
        // The image leaves no placeholder or space, so "a" and "b" join up.
        QTest::newRow("remote image") << QStringLiteral("a<img src=\"http://tracker.example/p.png\">b")
                                      << QStringLiteral("ab");
        QTest::newRow("local and share images")
            << QStringLiteral("<IMG SRC='file:///etc/hosts'/><img src=\"file://host/share/p.png\" />x")
            << QStringLiteral("x");
        // Just the attribute goes, quoted or not; the table and its cell stay.
        QTest::newRow("table background") << QStringLiteral(
            "<table background=\"http://tracker.example/bg.png\"><tr><td background=x.png>c</td></tr></table>")
                                          << QStringLiteral("<table><tr><td>c</td></tr></table>");
        QTest::newRow("body background") << QStringLiteral(
            "<html><body background=\"http://t.example/b.png\">t</body></html>")
                                         << QStringLiteral("t");
        // Declarations are judged one by one: background-image is dropped while color in the same
        // attribute survives.
        QTest::newRow("style with an image")
            << QStringLiteral("<p style=\"background-image: url(http://t.example/b.png); color: blue\">t</p>")
            << QStringLiteral("<p style=\"color: blue\">t</p>");
        // The rules inside the style element must go with its tags, or they would show up as text
        // before the "t".
        QTest::newRow("style sheets") << QStringLiteral(
            "<link rel=stylesheet href=\"file:///etc/passwd\"><style>p{background:url(x)}</style>t")
                                      << QStringLiteral("t");
        // &amp;#97; is the letter "a", so the scheme reads as javascript: only once entities are
        // decoded. The anchor stays, without its href.
        QTest::newRow("script link") << QStringLiteral("<a href=\"jav&#97;script:alert(1)\">x</a>")
                                     << QStringLiteral("<a>x</a>");
        QTest::newRow("local file link") << QStringLiteral("<a href=\"file:///etc/passwd\">x</a>")
                                         << QStringLiteral("<a>x</a>");
        QTest::newRow("scripts, frames and comments") << QStringLiteral(
            "<script>alert(1)</script><iframe src=\"http://t.example\"></iframe><!-- <img src=x> -->t")
                                                      << QStringLiteral("t");
        // Neither a space nor a digit can begin a tag name, so both brackets are kept as escaped
        // text.
        QTest::newRow("stray angle bracket") << QStringLiteral("1 < 2 <3") << QStringLiteral("1 &lt; 2 &lt;3");
        // The value is harmless in its single quotes, but copied into double quotes its "> would
        // end the tag and let the img through. The whole attribute is dropped.
        QTest::newRow("attribute quotes cannot be broken out of")
            << QStringLiteral("<font color='\"><img src=x>'>t</font>") << QStringLiteral("<font>t</font>");
    }

    void keepsFormattingAndDropsResources()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(safeRichText(html), expected);
    }

    // Qt Test finds a data function by the test's name plus _data, so this forwards to the shared
    // table. The expected column goes unread here.
    void resultLoadsNothing_data() { keepsFormattingAndDropsResources_data(); }

    void resultLoadsNothing()
    {
        // What Qt's HTML reader would ask for, had the result been shown.
        class Recording : public QTextDocument
        {
        public:
            QStringList asked;

        protected:
            // Notes the request and returns an invalid QVariant without calling the base class, so
            // the test itself reads no file.
            QVariant loadResource(int, const QUrl &name) override
            {
                asked.append(name.toString());
                return {};
            }
        };
        QFETCH(QString, html);
        Recording document;
        document.setHtml(safeRichText(html));
        // Images are asked for at layout, backgrounds when painted.
        document.setTextWidth(300);
        QImage canvas(300, 300, QImage::Format_ARGB32);
        // Declared after the canvas so that it is destroyed first; a painter must not outlive the
        // image it paints on.
        QPainter painter(&canvas);
        document.drawContents(&painter);
        QCOMPARE(document.asked, QStringList());
    }
};

// Laying out and painting text needs fonts, hence the GUI application and not the guiless main.
QTEST_MAIN(TestSafeRichText)
#include "test_safe_rich_text.moc"
