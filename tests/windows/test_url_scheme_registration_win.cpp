// The merdiva: scheme on Windows: registered under the current user's classes
// (no administrator rights), with the program as the handler of the link.
// (Windows merges them into HKEY_CLASSES_ROOT; Wine 8 does not, so the test
// reads the user's classes.) It registers the scheme for its own user and
// removes it afterwards.

#include "platform/url_scheme_registration.h"

#include <QtTest>

#include <windows.h>

#include <optional>
#include <string>

using namespace merdiva;

namespace {

// Path below HKEY_CURRENT_USER. The init and cleanup steps delete this key with everything under
// it, so any values expected by the tests must be written by registerUrlScheme.
const wchar_t *const kUserKey = L"Software\\Classes\\merdiva";

// A null `name` reads the key's default value. A value of another kind than REG_SZ counts as
// missing, as does one that cannot be read.
std::optional<std::wstring> readText(HKEY root, const std::wstring &path, const wchar_t *name)
{
    DWORD size = 0;
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The size is in bytes and includes the terminating null, so the buffer is longer than the
    // text: "abc" takes 8 bytes, 4 characters, and is cut back to 3.
    text.resize(wcslen(text.c_str()));
    return text;
}

// Keeps a missing value apart from an empty text in failure messages and comparisons.
QString shown(const std::optional<std::wstring> &text)
{
    return text ? QString::fromStdWString(*text) : QStringLiteral("(missing)");
}

} // namespace

class TestUrlSchemeRegistrationWin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before every data row too, so no row can pass on what an earlier one
    // registered. The result is ignored because the key is normally absent.
    void init() { RegDeleteTreeW(HKEY_CURRENT_USER, kUserKey); }
    void cleanup() { RegDeleteTreeW(HKEY_CURRENT_USER, kUserKey); }

    void theProgramHandlesMerdivaLinks_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("a folder with spaces")
            << QStringLiteral("C:\\Program Files\\Merdiva Academy\\merdiva_edu_app.exe");
        QTest::newRow("a user's folder in arabic")
            << QStringLiteral("C:\\Users\\\u0639\u0645\u0631\\AppData\\Local\\Merdiva\\merdiva_edu_app.exe");
    }

    void theProgramHandlesMerdivaLinks()
    {
        QFETCH(QString, program);
        const std::wstring path = program.toStdWString();
        // The program is handed over as UTF-8 while the expected texts are built from UTF-16, so
        // the Arabic row fails if the path is converted through another encoding.
        QVERIFY(registerUrlScheme(program.toStdString()));
        // Windows takes the key for a URL scheme by the presence of "URL Protocol", whose text may
        // be empty. The quotes around the path keep "C:\Program Files\..." one argument, and those
        // around %1 do the same for the link; ",0" picks the program's first icon.
        const struct
        {
            std::wstring key;
            const wchar_t *name;
            std::wstring value;
        } expected[] = {
            { kUserKey, nullptr, L"URL:Merdiva Academy" },
            { kUserKey, L"URL Protocol", L"" },
            { std::wstring(kUserKey) + L"\\DefaultIcon", nullptr, L"\"" + path + L"\",0" },
            { std::wstring(kUserKey) + L"\\shell\\open\\command", nullptr, L"\"" + path + L"\" \"%1\"" },
        };
        for (const auto &entry : expected) {
            const auto value = readText(HKEY_CURRENT_USER, entry.key, entry.name);
            // An empty optional never equals a text, so a missing "URL Protocol" fails although
            // the expected text is empty.
            QVERIFY2(value == entry.value,
                qPrintable(QStringLiteral("%1 [%2]: %3")
                               .arg(QString::fromStdWString(entry.key),
                                   entry.name ? QString::fromWCharArray(entry.name) : QStringLiteral("default"),
                                   shown(value))));
        }
    }

    void registeringAgainKeepsOneRegistrationOfTheLatestProgram()
    {
        QVERIFY(registerUrlScheme("C:\\Old\\merdiva_edu_app.exe"));
        QVERIFY(registerUrlScheme("C:\\New\\merdiva_edu_app.exe"));
        // Repeating the same program checks that registering over an identical registration also
        // succeeds.
        QVERIFY(registerUrlScheme("C:\\New\\merdiva_edu_app.exe"));
        QCOMPARE(shown(readText(HKEY_CURRENT_USER, std::wstring(kUserKey) + L"\\shell\\open\\command", nullptr)),
            QStringLiteral("\"C:\\New\\merdiva_edu_app.exe\" \"%1\""));
        // The icon is checked as well as the command, since each holds its own copy of the path
        // and one could be left at the old program.
        QCOMPARE(shown(readText(HKEY_CURRENT_USER, std::wstring(kUserKey) + L"\\DefaultIcon", nullptr)),
            QStringLiteral("\"C:\\New\\merdiva_edu_app.exe\",0"));
    }
};

QTEST_GUILESS_MAIN(TestUrlSchemeRegistrationWin)
#include "test_url_scheme_registration_win.moc"
