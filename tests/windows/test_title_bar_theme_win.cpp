// The main window's title bar on Windows follows the user's app mode: the
// "AppsUseLightTheme" value, written here with the system's reg tool as the
// Settings app leaves it, read back as the window reads it. What was there
// before is put back at the end.

#include "title_bar_theme_win.h"

#include <QProcess>
#include <QtTest>

#include <windows.h>

#include <optional>
#include <vector>

using merdiva::host::TitleBar;
using merdiva::host::userTitleBar;

Q_DECLARE_METATYPE(std::optional<TitleBar>)

namespace {

const QString kKey = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
const QString kValue = QStringLiteral("AppsUseLightTheme");

// reg.exe with `arguments`; true when it succeeded.
bool reg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("reg.exe"), arguments);
    if (!process.waitForFinished(60'000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool writeValue(const QString &type, const QString &data)
{
    return reg({ QStringLiteral("add"), kKey, QStringLiteral("/v"), kValue, QStringLiteral("/t"), type,
        QStringLiteral("/d"), data, QStringLiteral("/f") });
}

bool deleteValue()
{
    return reg({ QStringLiteral("delete"), kKey, QStringLiteral("/v"), kValue, QStringLiteral("/f") });
}

// The value as it was before the test: its kind and bytes, or none.
struct SavedValue
{
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

const wchar_t *const kSubKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

std::optional<SavedValue> saveValue()
{
    DWORD size = 0;
    SavedValue saved;
    if (RegGetValueW(HKEY_CURRENT_USER, kSubKey, L"AppsUseLightTheme", RRF_RT_ANY, &saved.type, nullptr, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    saved.bytes.resize(size);
    if (RegGetValueW(
            HKEY_CURRENT_USER, kSubKey, L"AppsUseLightTheme", RRF_RT_ANY, &saved.type, saved.bytes.data(), &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return saved;
}

void restoreValue(const std::optional<SavedValue> &saved)
{
    if (!saved) {
        deleteValue();
        return;
    }
    RegSetKeyValueW(
        HKEY_CURRENT_USER, kSubKey, L"AppsUseLightTheme", saved->type, saved->bytes.data(), DWORD(saved->bytes.size()));
}

} // namespace

class TestTitleBarThemeWin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_saved = saveValue(); }
    void cleanupTestCase() { restoreValue(m_saved); }

    void followsTheAppMode_data()
    {
        QTest::addColumn<QString>("type"); // empty: the value is removed
        QTest::addColumn<QString>("data");
        QTest::addColumn<std::optional<TitleBar>>("expected");
        QTest::newRow("light mode (1)") << QStringLiteral("REG_DWORD") << QStringLiteral("1")
                                        << std::optional(TitleBar::Light);
        QTest::newRow("dark mode (0)") << QStringLiteral("REG_DWORD") << QStringLiteral("0")
                                       << std::optional(TitleBar::Dark);
        QTest::newRow("another number is not dark")
            << QStringLiteral("REG_DWORD") << QStringLiteral("2") << std::optional(TitleBar::Light);
        QTest::newRow("no value: left as it is") << QString() << QString() << std::optional<TitleBar>();
        QTest::newRow("a text \"0\" is not the system's value")
            << QStringLiteral("REG_SZ") << QStringLiteral("0") << std::optional<TitleBar>();
    }

    void followsTheAppMode()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(std::optional<TitleBar>, expected);
        // From the other mode first, so that a read that stayed behind shows.
        QVERIFY(writeValue(
            QStringLiteral("REG_DWORD"), expected == TitleBar::Dark ? QStringLiteral("1") : QStringLiteral("0")));
        if (type.isEmpty())
            QVERIFY(deleteValue());
        else
            QVERIFY(writeValue(type, data));
        QCOMPARE(userTitleBar(), expected);
    }

private:
    std::optional<SavedValue> m_saved;
};

QTEST_GUILESS_MAIN(TestTitleBarThemeWin)
#include "test_title_bar_theme_win.moc"
