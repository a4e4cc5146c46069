/*
 * Maps the version data the system reports to a numeric code and a display name. Detect calls
 * GetVersionExW, and Current keeps its result in a function-local static that OsCode and OsName
 * read. OsCodeFor holds the mapping itself and works on any data.
 */
#include "Install/Engine/WindowsVersion.h"

#include "Core/Text/OvStringFormat.h"

#include <windows.h>

namespace {

struct KnownVersion {
    int code;
    OvString name;
};

KnownVersion Detect()
{
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    KnownVersion known{0, L"Unknown OS"};
    // When the call fails, the process keeps code 0 and "Unknown OS".
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return known;
    known.code = OsCodeFor(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.szCSDVersion, &known.name);
    return known;
}

const KnownVersion& Current()
{
    // Initialised once, also when several threads ask first at the same time.
    static const KnownVersion known = Detect();
    return known;
}

}  // namespace

int OsCodeFor(DWORD platform, DWORD major, DWORD minor, const wchar_t* servicePack, OvString* name)
{
    int code = 0;
    OvString text = L"Unknown OS";
    if (platform == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
        if (minor == 0) {
            code = 1000, text = L"Microsoft Windows 95";
        } else if (minor == 10) {
            // Needs a non-empty service-pack text whose second character is 'A', as in " A", which
            // gives 1002; checking the first character guards the read of the second.
            const bool secondEdition = servicePack && servicePack[0] && servicePack[1] == L'A';
            code = secondEdition ? 1002 : 1001, text = L"Microsoft Windows 98";
        } else if (minor == 90) {
            code = 1003, text = L"Microsoft Windows ME";
        }
    } else if (platform == VER_PLATFORM_WIN32_NT) {
        // Any NT major version up to 4 gives 1004, whatever the minor.
        if (major <= 4) {
            code = 1004, text = L"Microsoft Windows NT";
        } else if (major == 5 && minor <= 2) {
            static const wchar_t* const names[] = {L"Microsoft Windows 2000", L"Microsoft Windows XP",
                                                   L"Microsoft Windows Server 2003"};
            // Minor 0 to 2 gives 1005 to 1007 and indexes within the three names; 5.3 matches no
            // branch and stays 0.
            code = 1005 + static_cast<int>(minor), text = names[minor];
        } else if (major == 6 && minor <= 3) {
            static const wchar_t* const names[] = {L"Microsoft Windows Vista", L"Microsoft Windows 7",
                                                   L"Microsoft Windows 8", L"Microsoft Windows 8.1"};
            code = 1008 + static_cast<int>(minor), text = names[minor];
        } else if (major == 10 && minor == 0) {
            code = 1012, text = L"Microsoft Windows 10";
        } else if (major >= 6) {
            // Example: 11.0 gives 1013 and "Microsoft Windows New (11.0)".
            code = 1013, text = OvFormat(L"Microsoft Windows New (%d.%d)", major, minor);
        }
    }
    if (name) *name = text;
    return code;
}

int OsCode()
{
    return Current().code;
}

OvString OsName()
{
    return Current().name;
}
