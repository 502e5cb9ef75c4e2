// The Windows notification balloon's title and text: the shell shows no
// balloon whose text is empty, so a notification with a title alone still
// shows, and one with nothing to show is not "shown".

#include "platform/balloon_text.h"

#include <QtTest>

using merdiva::BalloonText;

// Lets the optional be a column of the data table, so that "no balloon" is an expected value like
// any other.
Q_DECLARE_METATYPE(std::optional<BalloonText>)

namespace QTest {

// QCOMPARE uses this to print both sides when they differ; an empty optional reads as "nothing".
template<> inline char *toString(const std::optional<BalloonText> &text)
{
    if (!text)
        return qstrdup("nothing");
    // QTest frees the returned text itself, so it must be a copy made with qstrdup and not a
    // pointer into the temporary byte array.
    return qstrdup(QStringLiteral("\"%1\" / \"%2\"")
                       .arg(QString::fromStdWString(text->title), QString::fromStdWString(text->text))
                       .toUtf8());
}

} // namespace QTest

class TestBalloonText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBalloonAlwaysHasAText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<std::optional<BalloonText>>("shown");
        QTest::newRow("title and body") << QStringLiteral("Live class") << QStringLiteral("Starts at 5")
                                        << std::optional(BalloonText { L"Live class", L"Starts at 5" });
        // The title moves down into the text, and a fixed title takes its place.
        QTest::newRow("title alone") << QStringLiteral("Live class") << QString()
                                     << std::optional(BalloonText { L"Merdiva Academy", L"Live class" });
        // Spaces, line breaks and tabs alone count as no body, so this row gives the same result
        // as a title alone.
        QTest::newRow("title and a blank body")
            << QStringLiteral("\u062f\u0631\u0633") << QStringLiteral(" \n\t")
            << std::optional(BalloonText { L"Merdiva Academy", L"\u062f\u0631\u0633" });
        // The fixed title is not used here: the text is already filled, so the title may stay
        // empty.
        QTest::newRow("body alone") << QString() << QStringLiteral("Starts at 5")
                                    << std::optional(BalloonText { L"", L"Starts at 5" });
        QTest::newRow("nothing") << QString() << QString() << std::optional<BalloonText>();
        // Blanks are judged in both parts, so no balloon of spaces is reported as shown.
        QTest::newRow("blanks only") << QStringLiteral("  ") << QStringLiteral(" ") << std::optional<BalloonText>();
    }

    void theBalloonAlwaysHasAText()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(std::optional<BalloonText>, shown);
        // The function takes wide strings, so the table's texts are converted first.
        QCOMPARE(merdiva::balloonText(title.toStdWString(), body.toStdWString()), shown);
    }
};

QTEST_GUILESS_MAIN(TestBalloonText)
#include "test_balloon_text.moc"
