#include "platform_win.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Two links to the vendor's pages on the media feature pack; a deployment may
// override them with MERDIVA_MEDIA_INFO_URL and MERDIVA_MEDIA_DOWNLOAD_URL.
std::wstring settingOr(const wchar_t *variable, const wchar_t *fallback)
{
    wchar_t buffer[2048];
    const DWORD length = GetEnvironmentVariableW(variable, buffer, 2048);
    if (length == 0 || length >= 2048)
        return fallback;
    return std::wstring(buffer, length);
}

} // namespace

void attachParentConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || (IsDebuggerPresent() && AllocConsole())) {
        FILE *stream = nullptr;
        freopen_s(&stream, "CONOUT$", "w", stdout);
        freopen_s(&stream, "CONOUT$", "w", stderr);
    }
}

bool mediaComponentsPresent()
{
    HMODULE library = LoadLibraryW(L"mfplat.dll");
    if (library != nullptr) {
        FreeLibrary(library);
        return true;
    }
    const std::wstring infoUrl
        = settingOr(L"MERDIVA_MEDIA_INFO_URL", L"https://support.microsoft.com/windows/media-feature-pack");
    const std::wstring downloadUrl
        = settingOr(L"MERDIVA_MEDIA_DOWNLOAD_URL", L"https://www.microsoft.com/software-download/mediafeaturepack");
    const std::wstring text = L"mfplat.dll is missing or your system does not have the Media Feature Pack.\n"
                              L"\n"
                              L"To fix this issue:\n"
                              L"1. Open Settings \u2192 Apps \u2192 Optional Features.\n"
                              L"2. Search for 'Media Feature Pack' and install it.\n"
                              L"3. Restart your PC and try running this app again.\n"
                              L"\n"
                              L"For more info, visit: "
        + infoUrl
        + L"\n"
          L"\n"
          L"For Download, visit: "
        + downloadUrl;
    MessageBoxW(nullptr, text.c_str(), L"Dependency Missing", MB_OK | MB_ICONERROR);
    return false;
}

ComApartment::ComApartment()
    : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    if (m_initialised)
        CoUninitialize();
}
