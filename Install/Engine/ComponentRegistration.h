#pragma once
// Registration of COM components: in-process through DllRegisterServer, through the system's
// RegSvr32.exe (64-bit components, unregistering) and through the companion program.

#include "Core/Text/OvString.h"

// True when the lower-case path contains ".dll", ".ocx" or ".ax".
bool IsRegistrableComponent(const wchar_t* path);
// Loads the component and calls its DllRegisterServer; true when that returned a success code.
bool RegisterInProcess(const wchar_t* path);
// Runs the system's RegSvr32.exe silently and waits for it (the native one for a 64-bit
// component); register false unregisters. Always true: the outcome is logged, not examined.
bool RegisterWithRegSvr32(bool is64Bit, const wchar_t* path, bool reg);
// The product's program folder + "PackageInstaller.exe" with the argument text: shown, waited
// for without pumping, no error box, no time-out. True when it could be run.
bool RunPackageInstaller(const wchar_t* arguments);
// "/RegDLL " or "/UnRegDLL " and the path, through RunPackageInstaller.
bool RegisterWithPackageInstaller(const wchar_t* path, bool reg);
