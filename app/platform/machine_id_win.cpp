/*
 * Reads the machine identifier from the registry and converts it from UTF-16 to UTF-8; a failed
 * step gives an empty string.
 */
#include "machine_id.h"

#include <windows.h>

#include <vector>

namespace merdiva {

namespace {

std::string toUtf8(const wchar_t *text)
{
    // With length -1 the size includes the terminator: "ab" gives 3, cut to 2 below, while 1 is an
    // empty text and 0 a failure.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(static_cast<size_t>(size) - 1);
    return result;
}

} // namespace

std::string machineId()
{
    // The value lives in the 64-bit view of the registry.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\SQMClient", 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key)
        != ERROR_SUCCESS)
        return {};
    std::string result;
    DWORD size = 0;
    if (RegGetValueW(key, nullptr, L"MachineId", RRF_RT_REG_SZ, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        // The size is in bytes, so 20 bytes need 10 wide characters, plus one spare.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        if (RegGetValueW(key, nullptr, L"MachineId", RRF_RT_REG_SZ, nullptr, buffer.data(), &size) == ERROR_SUCCESS)
            result = toUtf8(buffer.data());
    }
    RegCloseKey(key);
    return result;
}

} // namespace merdiva
