// The Windows host's arithmetic and decisions: window placement by DPI, the
// title bar from the app mode, UTF-16 arguments, the media-check message.

#include "support/qtest_std_string.h"
#include "windows_rules.h"

#include <QtTest>

using namespace merdiva::host;

// Tests the host's rules as plain functions from values to values, with no window, registry or
// monitor involved. Placement, title bar and argument conversion run from data tables, where each
// row holds an input and the exact result expected. The media-check message is compared as text,
// once in full and then by its parts. The metatype declarations let the tables carry these types
// as columns, and the toString specializations make a failed comparison readable.
Q_DECLARE_METATYPE(WindowRect)
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)
Q_DECLARE_METATYPE(std::optional<TitleBar>)
Q_DECLARE_METATYPE(std::u16string)

namespace QTest {

// Qt Test frees the returned text with delete[], so it has to be a heap copy from qstrdup, not a
// pointer into the temporary byte array.
template<> inline char *toString(const WindowRect &rect)
{
    return qstrdup(
        QStringLiteral("(%1, %2) %3 x %4").arg(rect.x).arg(rect.y).arg(rect.width).arg(rect.height).toUtf8());
}

template<> inline char *toString(const std::optional<TitleBar> &titleBar)
{
    // An empty optional is a result of its own, meaning the title bar is left as it is, so it gets
    // its own word.
    if (!titleBar)
        return qstrdup("unchanged");
    return qstrdup(*titleBar == TitleBar::Dark ? "dark" : "light");
}

} // namespace QTest

namespace {

const WindowRect kMainWindow { 10, 10, 1280, 720 };

} // namespace

class TestWindowsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placementFollowsTheMonitorDpi_data()
    {
        QTest::addColumn<WindowRect>("logical");
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<WindowRect>("physical");
        QTest::newRow("96 dpi") << kMainWindow << 96U << kMainWindow;
        // The factor is 144 / 96 = 1.5, applied to position and size alike: 10 becomes 15 and 1280
        // becomes 1920.
        QTest::newRow("144 dpi") << kMainWindow << 144U << WindowRect { 15, 15, 1920, 1080 };
        // 10 * 120 / 96 is 12.5, and the fraction is dropped to give 12.
        QTest::newRow("120 dpi truncates") << kMainWindow << 120U << WindowRect { 12, 12, 1600, 900 };
        // At a factor of 1.75, 5 becomes 8.75 and 1281 becomes 2241.75. Expecting 8 and 2241 rules
        // out rounding to nearest, which would give 9 and 2242.
        QTest::newRow("168 dpi truncates") << WindowRect { 3, 5, 1281, 721 } << 168U << WindowRect { 5, 8, 2241, 1261 };
        // A monitor to the left has negative x. The dpi is unsigned, so the product must be worked
        // out in signed arithmetic or -1910 would wrap to a huge number instead of giving -2865.
        QTest::newRow("monitor left of the main one")
            << WindowRect { -1910, 10, 1280, 720 } << 144U << WindowRect { -2865, 15, 1920, 1080 };
        // Scaling by a zero dpi would shrink the window to nothing, so zero leaves the rectangle
        // as it was.
        QTest::newRow("unknown dpi counts as 96") << kMainWindow << 0U << kMainWindow;
    }

    void placementFollowsTheMonitorDpi()
    {
        QFETCH(WindowRect, logical);
        QFETCH(unsigned, dpi);
        QFETCH(WindowRect, physical);
        QCOMPARE(scaleForDpi(logical, dpi), physical);
    }

    void titleBarFollowsTheAppMode_data()
    {
        QTest::addColumn<std::optional<std::uint32_t>>("appsUseLightTheme");
        QTest::addColumn<std::optional<TitleBar>>("titleBar");
        QTest::newRow("0: dark") << std::optional<std::uint32_t>(0) << std::optional(TitleBar::Dark);
        QTest::newRow("1: light") << std::optional<std::uint32_t>(1) << std::optional(TitleBar::Light);
        // Only zero selects dark; the value is not limited to 0 and 1.
        QTest::newRow("any other value: light") << std::optional<std::uint32_t>(7) << std::optional(TitleBar::Light);
        // With no value there is no basis for either choice, so the result is empty rather than a
        // default of light.
        QTest::newRow("unreadable: unchanged") << std::optional<std::uint32_t>() << std::optional<TitleBar>();
    }

    void titleBarFollowsTheAppMode()
    {
        QFETCH(std::optional<std::uint32_t>, appsUseLightTheme);
        QFETCH(std::optional<TitleBar>, titleBar);
        QCOMPARE(titleBarFor(appsUseLightTheme), titleBar);
    }

    void argumentsBecomeUtf8_data()
    {
        QTest::addColumn<std::u16string>("argument");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ascii link") << std::u16string(u"merdiva://open#/dektop-login")
                                    << QByteArray("merdiva://open#/dektop-login");
        // Each of these six letters takes two bytes in UTF-8; U+0645 becomes D9 85.
        QTest::newRow("arabic") << std::u16string(u"\u0645\u0631\u062f\u064a\u0641\u0627")
                                << QByteArray("\xd9\x85\xd8\xb1\xd8\xaf\xd9\x8a\xd9\x81\xd8\xa7");
        // U+1F4DA is two UTF-16 units, D83D and DCDA, that must join into one four-byte sequence.
        // The expected literal is split because a hex escape would otherwise take the following b
        // as another digit.
        QTest::newRow("surrogate pair") << std::u16string(u"a\U0001F4DAb")
                                        << QByteArray("a\xf0\x9f\x93\x9a"
                                                      "b");
        QTest::newRow("empty") << std::u16string() << QByteArray();
        // One unpaired surrogate empties the whole result; the valid text around it is not kept. A
        // caller therefore cannot tell a malformed argument from an empty one by the result.
        QTest::newRow("lone high surrogate") << std::u16string(u"ab") + char16_t(0xD83D) + u"cd" << QByteArray();
        // Here the input ends where the second half should be, so the conversion must check the
        // length before looking at the next unit.
        QTest::newRow("high surrogate at the end") << std::u16string(u"ab") + char16_t(0xD83D) << QByteArray();
        QTest::newRow("lone low surrogate") << char16_t(0xDCDA) + std::u16string(u"ab") << QByteArray();
        QTest::newRow("swapped pair") << std::u16string { char16_t(0xDCDA), char16_t(0xD83D) } << QByteArray();
    }

    void argumentsBecomeUtf8()
    {
        QFETCH(std::u16string, argument);
        QFETCH(QByteArray, utf8);
        QCOMPARE(utf8FromUtf16(argument), utf8.toStdString());
    }

    void mediaCheckMessageCarriesTheConfiguredLinks()
    {
        const std::string message = mediaCheckMessage(
            std::string("https://help.example.test/media"), std::string("https://dl.example.test/pack"));
        // The whole text is compared, so any change in wording or blank lines has to be made here
        // too. The arrows are spelled as their UTF-8 bytes, E2 86 92.
        QCOMPARE(message,
            std::string("mfplat.dll is missing or your system does not have the Media Feature Pack.\n"
                        "\n"
                        "To fix this issue:\n"
                        "1. Open Settings \xE2\x86\x92 Apps \xE2\x86\x92 Optional Features.\n"
                        "2. Search for 'Media Feature Pack' and install it.\n"
                        "3. Restart your PC and try running this app again.\n"
                        "\n"
                        "For more info, visit: https://help.example.test/media\n"
                        "\n"
                        "For Download, visit: https://dl.example.test/pack"));
    }

    void mediaCheckMessageWithoutLinksPointsToTheVendorPages()
    {
        const std::string withLinks
            = mediaCheckMessage(std::string("https://a.test/1"), std::string("https://b.test/2"));
        const std::string message = mediaCheckMessage(std::nullopt, std::nullopt);
        // Cuts the text before the first link, the part that must be the same with or without
        // configured links.
        const auto head = [](const std::string &text) { return text.substr(0, text.find("For more info")); };
        QCOMPARE(head(message), head(withLinks));
        // Only the start of the address is checked, so the page behind it can change without
        // breaking the test.
        QVERIFY2(message.find("\nFor more info, visit: https://support.microsoft.com/") != std::string::npos,
            message.c_str());
        QVERIFY2(
            message.find("\n\nFor Download, visit: https://www.microsoft.com/") != std::string::npos, message.c_str());
        // One link set, the other left to the vendor's page.
        const std::string mixed = mediaCheckMessage(std::string("https://a.test/1"), std::nullopt);
        // Each link falls back on its own. The line break after the address shows that nothing was
        // added to the configured one.
        QVERIFY2(mixed.find("visit: https://a.test/1\n") != std::string::npos, mixed.c_str());
        QVERIFY2(mixed.find("For Download, visit: https://www.microsoft.com/") != std::string::npos, mixed.c_str());
    }
};

QTEST_GUILESS_MAIN(TestWindowsRules)
#include "test_windows_rules.moc"
