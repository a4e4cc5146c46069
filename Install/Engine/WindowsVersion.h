#pragma once
// The code of the running Windows version: 1000 (Windows 95) to 1012 (Windows 10), 1013 for
// newer versions, 0 when not recognised. Computed once per process.

#include "Core/Text/OvString.h"

#include <windows.h>

int OsCode();
// The version's name ("Microsoft Windows 7", "Unknown OS", ...).
OvString OsName();

// The code and name for given version data (platform id, major, minor, service-pack text).
int OsCodeFor(DWORD platform, DWORD major, DWORD minor, const wchar_t* servicePack, OvString* name);
