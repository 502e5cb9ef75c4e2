/*
 * Registers the link scheme in the current user's registry by writing four values, with paths
 * converted from UTF-8 first. The writes run in order and stop at the first failure, leaving
 * earlier values in place; running again overwrites them.
 */
#include "url_scheme_registration.h"

#include <windows.h>

namespace merdiva {

namespace {

std::wstring widen(const std::string &utf8)
{
    // The first call measures, the second converts. Empty or invalid UTF-8 gives an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

bool setValue(HKEY root, const std::wstring &path, const wchar_t *name, const std::wstring &value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ data includes its terminator: 3 characters take (3 + 1) * 2 = 8 bytes.
    const auto bytes = DWORD((value.size() + 1) * sizeof(wchar_t));
    const bool written
        = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()), bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

} // namespace

bool registerUrlScheme(const std::string &programPath)
{
    // Under the current user's classes, so no administrator rights are needed.
    const std::wstring base = L"Software\\Classes\\" + widen(kUrlScheme);
    const std::wstring program = widen(programPath);
    // A null name sets the key's default value. The presence of "URL Protocol", though empty, is
    // what marks the key as a link scheme. The quotes keep a path with spaces, and the link in %1,
    // as one argument each.
    return setValue(HKEY_CURRENT_USER, base, nullptr, L"URL:Merdiva Academy")
        && setValue(HKEY_CURRENT_USER, base, L"URL Protocol", L"")
        && setValue(HKEY_CURRENT_USER, base + L"\\DefaultIcon", nullptr, L"\"" + program + L"\",0")
        && setValue(HKEY_CURRENT_USER, base + L"\\shell\\open\\command", nullptr, L"\"" + program + L"\" \"%1\"");
}

} // namespace merdiva
