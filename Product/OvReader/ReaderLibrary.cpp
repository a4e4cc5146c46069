// The product's reader library "OvReader.dll": its initialise and uninitialise entries and the
// entries that make readers: internet readers on WinINet and generic readers (a URL or a local file).

#include "Product/OvReader/FileReader.h"
#include "Product/OvReader/InternetReader.h"
#include "Product/StandInRecord/StandInRecord.h"

#include <string>

namespace {

std::wstring Call(const wchar_t* name, bool flag)
{
    return std::wstring(name) + (flag ? L"(1)" : L"(0)");
}

}  // namespace

extern "C" __declspec(dllexport) void OvReaderInitialize(bool flag)
{
    StandInRecord(Call(L"OvReaderInitialize", flag).c_str());
}

extern "C" __declspec(dllexport) void OvReaderUninitialize(bool flag)
{
    StandInRecord(Call(L"OvReaderUninitialize", flag).c_str());
}

extern "C" __declspec(dllexport) IOvReader* CreateInternetReaderDLL(const wchar_t* url)
{
    if (!url || !*url) return nullptr;
    return new InternetReader(url);
}

// A URL with "://" other than "file://" is read from the internet; anything else is a local file.
extern "C" __declspec(dllexport) IOvReader* CreateGenericReaderDLL(const wchar_t* location)
{
    if (!location || !*location) return nullptr;
    const std::wstring text(location);
    if (text.find(L"://") != std::wstring::npos && _wcsnicmp(location, L"file://", 7) != 0)
        return new InternetReader(location);
    return new FileReader(location);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        StandInRecord(L"attach");
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        StandInRecord(L"detach");
    }
    return TRUE;
}
