/*
 * Works out the Windows version code and name and the processor feature word once per process,
 * keeping each in a function-local static; test seams can replace what the machine reports. OsCode
 * and OsName share one OsInfo from ComputeOs, which parses the WindowsVersion seam or asks
 * GetVersionExW and maps the numbers through ClassifyOs. ProcessorFeatures keeps the result of
 * ComputeFeatures in the same way; that uses the ProcessorFeatures seam, or cpuid leaf 1 mapped by
 * FeaturesFromCpuid. Each computation logs its result on the first call only.
 */
#include "Install/SystemInformation.h"

#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/TestSeams.h"

#include <cpuid.h>

namespace {

struct OsInfo {
    int code = 0;
    OvString name;
};

OsInfo ComputeOs()
{
    OsInfo info;
    OvString seam;
    if (GetTestSeam(L"WindowsVersion", seam)) {
        OvStringArray parts;
        parts.Split(seam, L".");
        // The seam "2.6.1" gives platform 2, major 6 and minor 1; a missing or non-numeric part
        // counts as 0.
        const DWORD platform = parts.GetCount() > 0 ? static_cast<DWORD>(_wtoi(parts[0])) : 0;
        const DWORD major = parts.GetCount() > 1 ? static_cast<DWORD>(_wtoi(parts[1])) : 0;
        const DWORD minor = parts.GetCount() > 2 ? static_cast<DWORD>(_wtoi(parts[2])) : 0;
        info.code = ClassifyOs(platform, major, minor, GetTestSeam(L"WindowsServicePack"), &info.name);
    } else {
        OSVERSIONINFOW version = {};
        version.dwOSVersionInfoSize = sizeof version;
        // If GetVersionExW fails, code stays 0 and only the name is set, without calling
        // ClassifyOs.
        if (GetVersionExW(&version))
            info.code = ClassifyOs(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion,
                                   version.szCSDVersion, &info.name);
        else
            info.name = L"Unknown OS";
    }
    OvLogReport(L"OsCode", L"%s (%d)", info.name, static_cast<int64_t>(info.code));
    return info;
}

// Computed once; concurrent first callers wait for the one computation (a guarded static).
const OsInfo& Os()
{
    static const OsInfo info = ComputeOs();
    return info;
}

DWORD ComputeFeatures()
{
    OvString seam;
    DWORD features = 0;
    if (GetTestSeam(L"ProcessorFeatures", seam)) {
        // Base 0 accepts decimal, 0x hexadecimal or leading-zero octal; text that is not a number
        // gives 0, so not even kFeatureBase is set.
        features = static_cast<DWORD>(wcstoul(seam, nullptr, 0));
    } else {
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        // When cpuid leaf 1 cannot be queried, only kFeatureBase is set, so MMX and SSE2 read as
        // absent.
        features = __get_cpuid(1, &eax, &ebx, &ecx, &edx) ? FeaturesFromCpuid(ecx, edx) : kFeatureBase;
    }
    OvLogReport(L"ProcessorFeatures", L"Feature word 0x%X (MMX %s, SSE2 %s)", static_cast<int64_t>(features),
                (features & kFeatureMmx) ? L"yes" : L"no", (features & kFeatureSse2) ? L"yes" : L"no");
    return features;
}

}  // namespace

int ClassifyOs(DWORD platform, DWORD major, DWORD minor, const wchar_t* servicePackText, OvString* name)
{
    const OvString servicePack(servicePackText);
    int code = 0;
    OvString text = L"Unknown OS";
    // Only major 4 of the 9x platform is classified, and only minors 0, 10 and 90; other minors
    // and platforms leave code 0 and "Unknown OS". For minor 10, a service-pack text whose second
    // character is 'A' gives 1002; shorter or different text gives 1001.
    if (platform == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
        if (minor == 0) code = 1000, text = L"Microsoft Windows 95";
        else if (minor == 10)
            code = servicePack.Length() >= 2 && servicePack[1] == L'A' ? 1002 : 1001, text = L"Microsoft Windows 98";
        else if (minor == 90) code = 1003, text = L"Microsoft Windows ME";
    } else if (platform == VER_PLATFORM_WIN32_NT) {
        // NT 3.x and 4 all become 1004; from 5.0 on, each listed major.minor has its own code in
        // rising order, which lets callers test OsCode as a range.
        if (major <= 4) code = 1004, text = L"Microsoft Windows NT";
        else if (major == 5 && minor == 0) code = 1005, text = L"Microsoft Windows 2000";
        else if (major == 5 && minor == 1) code = 1006, text = L"Microsoft Windows XP";
        else if (major == 5 && minor == 2) code = 1007, text = L"Microsoft Windows Server 2003";
        else if (major == 6 && minor == 0) code = 1008, text = L"Microsoft Windows Vista";
        else if (major == 6 && minor == 1) code = 1009, text = L"Microsoft Windows 7";
        else if (major == 6 && minor == 2) code = 1010, text = L"Microsoft Windows 8";
        else if (major == 6 && minor == 3) code = 1011, text = L"Microsoft Windows 8.1";
        else if (major == 10 && minor == 0) code = 1012, text = L"Microsoft Windows 10";
        else if (major == 6 || major >= 7)   // 6.4 and up, 7 to 9, 10.1 and up, 11 and up
            code = 1013, text = OvFormat(L"Microsoft Windows New (%d.%d)", static_cast<int64_t>(major),
                                         static_cast<int64_t>(minor));
    }
    if (name) *name = text;
    return code;
}

// Bits 23, 25 and 26 of edx and bits 0, 9, 19 and 20 of ecx set the named feature bits. For
// example, edx with bits 23 and 26 and ecx 0 give 0xB (base, MMX, SSE2).
DWORD FeaturesFromCpuid(DWORD ecx, DWORD edx)
{
    DWORD features = kFeatureBase;
    if (edx & (1u << 23)) features |= kFeatureMmx;
    if (edx & (1u << 25)) features |= kFeatureSse;
    if (edx & (1u << 26)) features |= kFeatureSse2;
    if (ecx & (1u << 0)) features |= kFeatureSse3;
    if (ecx & (1u << 9)) features |= kFeatureSsse3;
    if (ecx & (1u << 19)) features |= kFeatureSse41;
    if (ecx & (1u << 20)) features |= kFeatureSse42;
    return features;
}

int OsCode() { return Os().code; }
OvString OsName() { return Os().name; }

DWORD ProcessorFeatures()
{
    // Kept like Os(): the seam and cpuid are consulted on the first call only.
    static const DWORD features = ComputeFeatures();
    return features;
}
