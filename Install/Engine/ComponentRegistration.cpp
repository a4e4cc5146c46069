/*
 * Registers COM components and runs the product's package installer. IsRegistrableComponent
 * decides by extension text. RegisterInProcess loads a component into this process and calls its
 * DllRegisterServer while the component's folder is the current directory. RegisterWithRegSvr32
 * runs the system's RegSvr32 silently, turning off WOW64 file redirection for a 64-bit component
 * when this process runs under WOW64. RegisterWithPackageInstaller passes /RegDLL or /UnRegDLL
 * with the path to PackageInstaller.exe in the install folder.
 */
#include "Install/Engine/ComponentRegistration.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/OvLibraryModule.h"
#include "Install/Engine/ProcessRunner.h"

#include <windows.h>

namespace {

typedef HRESULT(STDAPICALLTYPE* DllRegisterServerProc)();
typedef BOOL(WINAPI* Wow64DisableProc)(PVOID*);
typedef BOOL(WINAPI* Wow64RevertProc)(PVOID);
typedef BOOL(WINAPI* IsWow64ProcessProc)(HANDLE, PBOOL);

// True only when IsWow64Process exists, succeeds and reports a 32-bit process on 64-bit Windows;
// false in every other case.
bool RunningUnderWow64()
{
    OvLibraryModule kernel;
    if (!OvLoadLibrary(kernel, L"kernel32.dll", 0)) return false;
    auto isWow64 = GetEntryPointAs<IsWow64ProcessProc>(kernel, "IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

bool IsRegistrableComponent(const wchar_t* pathText)
{
    OvString path(pathText);
    path.MakeLower();
    // The extensions are matched anywhere in the lowercased path, so a path such as
    // "c:\\app.axis\\x.txt" also counts because it contains ".ax".
    return path.Find(L".dll") >= 0 || path.Find(L".ocx") >= 0 || path.Find(L".ax") >= 0;
}

bool RegisterInProcess(const wchar_t* pathText)
{
    const OvString path(pathText);
    wchar_t previous[2080] = {};
    // Saved so it can be restored afterwards; a length of 0, or one that does not fit the
    // 2080-character buffer, means it is not restored.
    const DWORD previousLength = GetCurrentDirectoryW(2080, previous);
    const int slash = path.ReverseFind(L'\\');
    // slash + 1 keeps the trailing backslash, so "C:\\App\\x.dll" makes "C:\\App\\" current; a
    // path without a backslash leaves the current directory as it is.
    if (slash > 0) SetCurrentDirectoryW(path.Left(slash + 1));

    bool registered = false;
    {
        // Scoped so the component is unloaded before the current directory is put back.
        OvLibraryModule component;
        // The component's own folder is searched for its dependencies (the current directory is
        // no longer searched once the process's DLL search is restricted).
        if (OvLoadLibrary(component, path, FullPathLoadFlags() | OvLibraryModule::kLogFailure)) {
            auto entry = GetEntryPointAs<DllRegisterServerProc>(component, "DllRegisterServer");
            if (!entry) {
                OvLogReport(L"RegisterInProcess", L"%s has no DllRegisterServer", path);
            } else {
                HRESULT result = E_FAIL;
                // An exception from the component's registration becomes E_UNEXPECTED, so the call
                // still logs, unloads the library and restores the directory.
                try {
                    result = entry();
                } catch (...) {
                    OvLogReport(L"RegisterInProcess", L"DllRegisterServer of %s raised an exception", path);
                    result = E_UNEXPECTED;
                }
                registered = SUCCEEDED(result);
                OvLogReport(L"RegisterInProcess", L"%s: DllRegisterServer returned 0x%08X", path,
                            static_cast<int64_t>(static_cast<uint32_t>(result)));
            }
        }
    }
    if (previousLength > 0 && previousLength < 2080) SetCurrentDirectoryW(previous);
    return registered;
}

bool RegisterWithRegSvr32(bool is64Bit, const wchar_t* path, bool reg)
{
    OvLibraryModule kernel;
    PVOID redirection = nullptr;
    bool redirectionOff = false;
    // A 32-bit process on 64-bit Windows is redirected to SysWOW64 when it names system32, so
    // redirection is turned off to start the 64-bit RegSvr32, and reverted afterwards through the
    // same kernel32 module.
    if (is64Bit && RunningUnderWow64() && OvLoadLibrary(kernel, L"kernel32.dll", 0)) {
        auto disable = GetEntryPointAs<Wow64DisableProc>(kernel, "Wow64DisableWow64FsRedirection");
        redirectionOff = disable && disable(&redirection);
    }
    // Example: with reg false and path C:\\A\\b.dll the arguments are /s /u "C:\\A\\b.dll".
    const OvString arguments = OvFormat(L"/s %s\"%s\"", reg ? L"" : L"/u ", path);
    DWORD exitCode = 0;
    RunProgramAndWait(GetWindowsFolder() + L"system32\\RegSvr32.exe", arguments, false, true, &exitCode,
                      NORMAL_PRIORITY_CLASS, false, 0, nullptr);
    OvLogReport(L"RegisterWithRegSvr32", L"%s %s: exit code %d", reg ? L"Registered" : L"Unregistered", path,
                static_cast<int64_t>(static_cast<int>(exitCode)));
    if (redirectionOff) {
        auto revert = GetEntryPointAs<Wow64RevertProc>(kernel, "Wow64RevertWow64FsRedirection");
        if (revert) revert(redirection);
    }
    // The result does not depend on RegSvr32's exit code, which is only logged.
    return true;
}

bool RunPackageInstaller(const wchar_t* arguments)
{
    OvStringArray list;
    // A null or empty argument text passes no arguments at all.
    if (arguments && *arguments) list.Add(arguments);
    const OvString program = GetInstallFolder() + L"PackageInstaller.exe";
    const bool ran = RunProgram(program, &list, true, true, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0);
    OvLogReport(L"RunPackageInstaller", L"%s %s: %s", program, arguments, ran ? L"ran" : L"could not be run");
    return ran;
}

bool RegisterWithPackageInstaller(const wchar_t* path, bool reg)
{
    // Example: reg true and path C:\\A\\b.dll give the single argument text "/RegDLL
    // C:\\A\\b.dll".
    return RunPackageInstaller(OvString(reg ? L"/RegDLL " : L"/UnRegDLL ") + path);
}
