#pragma once
// What the checks need to know about the machine, computed once per process: the Windows code
// (OsCode) with its name, and the processor feature word.

#include "Core/Text/OvString.h"

#include <windows.h>

// The processor feature word: bit 0 always, then the extensions the processor reports.
enum ProcessorFeature : DWORD {
    kFeatureBase = 1u << 0,
    kFeatureMmx = 1u << 1,
    kFeatureSse = 1u << 2,
    kFeatureSse2 = 1u << 3,
    kFeatureSse3 = 1u << 4,
    kFeatureSsse3 = 1u << 5,
    kFeatureSse41 = 1u << 6,
    kFeatureSse42 = 1u << 7,
};

// The code of the running Windows (1000 Windows 95 ... 1012 Windows 10, 1013 newer, 0 unknown).
// Test seams "WindowsVersion" ("<platform>.<major>.<minor>") and "WindowsServicePack" stand
// for what GetVersionExW reports.
int OsCode();
OvString OsName();
// The code and name for a reported platform (VER_PLATFORM_WIN32_WINDOWS or _NT), version and
// service-pack text.
int ClassifyOs(DWORD platform, DWORD major, DWORD minor, const wchar_t* servicePack, OvString* name);

// The feature word (test seam "ProcessorFeatures", a number, stands for the processor's answer).
DWORD ProcessorFeatures();
// The feature word for the processor's cpuid leaf 1 answer.
DWORD FeaturesFromCpuid(DWORD ecx, DWORD edx);
