// The machine identifier on Windows: the "MachineId" text value of the
// registry (64-bit view), as the system keeps it; missing or of another kind,
// no identifier. The test writes the value in the machine's registry and puts
// back what was there, so it runs where that may be written (Wine's prefix,
// or an administrator).

#include "platform/machine_id.h"
#include "support/qtest_std_string.h"

#include <QtTest>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

using namespace merdiva;

namespace {

// Path below HKEY_LOCAL_MACHINE, without the root, which openKey passes separately. Reading,
// writing and restoring all go through this one key and value name, so the test puts back exactly
// the value it replaced.
const wchar_t *const kKey = L"SOFTWARE\\Microsoft\\SQMClient";
const wchar_t *const kValue = L"MachineId";

// One registry value's kind and bytes, or its absence.
struct RawValue
{
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// RegCreateKeyExW opens the key or makes it when absent, so a machine without the key does not
// count as a failure. KEY_WOW64_64KEY keeps a 32-bit build from being redirected to the 32-bit
// view. The caller closes the handle; null means the access was refused or the call failed.
HKEY openKey(REGSAM access)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, access | KEY_WOW64_64KEY, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return nullptr;
    return key;
}

std::optional<RawValue> readRaw()
{
    HKEY key = openKey(KEY_QUERY_VALUE);
    if (key == nullptr)
        return std::nullopt;
    RawValue raw;
    DWORD size = 0;
    std::optional<RawValue> result;
    // With no buffer the call reports only the kind and the size in bytes; the second call fills a
    // buffer of that size.
    if (RegQueryValueExW(key, kValue, nullptr, &raw.type, nullptr, &size) == ERROR_SUCCESS) {
        raw.bytes.resize(size);
        if (RegQueryValueExW(key, kValue, nullptr, &raw.type, raw.bytes.data(), &size) == ERROR_SUCCESS)
            result = raw;
    }
    RegCloseKey(key);
    return result;
}

bool writeRaw(const std::optional<RawValue> &raw)
{
    HKEY key = openKey(KEY_SET_VALUE);
    if (key == nullptr)
        return false;
    // Having no value is a state of its own: an empty optional deletes the value instead of
    // writing an empty one.
    LSTATUS status = raw ? RegSetValueExW(key, kValue, 0, raw->type, raw->bytes.data(), DWORD(raw->bytes.size()))
                         : RegDeleteValueW(key, kValue);
    // Deleting what is already absent reaches the wanted state, so it counts as success. The "no
    // value" row and a restore of nothing both rely on this.
    if (!raw && status == ERROR_FILE_NOT_FOUND)
        status = ERROR_SUCCESS;
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

RawValue text(const std::wstring &value)
{
    const auto *bytes = reinterpret_cast<const BYTE *>(value.c_str());
    // REG_SZ data includes the terminating null, hence the + 1: "machine 7" has 9 characters and
    // is stored as (9 + 1) * 2 = 20 bytes.
    return { REG_SZ, std::vector<BYTE>(bytes, bytes + (value.size() + 1) * sizeof(wchar_t)) };
}

RawValue number(DWORD value)
{
    const auto *bytes = reinterpret_cast<const BYTE *>(&value);
    return { REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof(value)) };
}

} // namespace

// Lets the type be a column of a QtTest data table and be read with QFETCH.
Q_DECLARE_METATYPE(std::optional<RawValue>)

class TestMachineIdWin : public QObject
{
    Q_OBJECT

    std::optional<RawValue> m_saved;

private Q_SLOTS:
    void initTestCase()
    {
        // Taken before any row writes, since afterwards the original value is gone.
        m_saved = readRaw();
        // A trial open for writing: without that right every row would fail in writeRaw, so the
        // tests are skipped instead.
        HKEY key = openKey(KEY_SET_VALUE);
        if (key == nullptr)
            QSKIP("the machine's registry cannot be written here (an administrator or Wine runs this test)");
        RegCloseKey(key);
    }

    void cleanupTestCase() { QVERIFY(writeRaw(m_saved)); }

    void theRegistryValueIsTheIdentifier_data()
    {
        QTest::addColumn<std::optional<RawValue>>("stored");
        QTest::addColumn<std::string>("id");
        QTest::newRow("the system's form") << std::optional(text(L"{6F1E3C8A-52B4-4D0E-9A7C-1B2D3E4F5A6B}"))
                                           << std::string("{6F1E3C8A-52B4-4D0E-9A7C-1B2D3E4F5A6B}");
        QTest::newRow("any text, as it is") << std::optional(text(L"machine 7")) << std::string("machine 7");
        // Two UTF-16 units in the registry become two bytes each in the identifier, so a
        // conversion through the local code page would show here.
        QTest::newRow("non-ascii text as utf-8")
            << std::optional(text(L"\u0645\u062f")) << std::string("\xd9\x85\xd8\xaf");
        QTest::newRow("empty text") << std::optional(text(L"")) << std::string();
        QTest::newRow("a number, not a text") << std::optional(number(7)) << std::string();
        QTest::newRow("no value") << std::optional<RawValue>() << std::string();
    }

    void theRegistryValueIsTheIdentifier()
    {
        QFETCH(std::optional<RawValue>, stored);
        QFETCH(std::string, id);
        // Each row sets the whole state it needs, so the rows do not depend on their order.
        QVERIFY(writeRaw(stored));
        QCOMPARE(machineId(), id);
    }
};

QTEST_GUILESS_MAIN(TestMachineIdWin)
#include "test_machine_id_win.moc"
