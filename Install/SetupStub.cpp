// Setup.exe: the installer's start. It imports nothing but the kernel and the C run-time, so that
// no other library is loaded before the DLL search is restricted: a library that the system's own
// DLLs import (such as version.dll) would otherwise be found in the installer's folder, usually a
// downloads folder where anything may lie. Then it loads the installer proper, "SetupWizard.dll"
// beside it, whose own imports now come from the system folder only.

#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kWizardLibrary[] = L"SetupWizard.dll";
constexpr int kExitFatalError = 1603;

typedef BOOL(WINAPI* SetDefaultDllDirectoriesProc)(DWORD);
typedef int (*RunInstallWizardProc)(HINSTANCE instance, int show, int searchRestricted);
typedef int(WINAPI* MessageBoxProc)(HWND, LPCWSTR, LPCWSTR, UINT);

void ShowLoadFailure(const wchar_t* program, const wchar_t* library, DWORD error)
{
    // The same "Critical Error" box as for a missing tools library, through a user32 loaded now.
    // Formatted with the C run-time: wsprintfW would make user32 an import of this program.
    wchar_t text[2 * MAX_PATH + 768];
    swprintf(text, sizeof text / sizeof text[0],
             L"The following module has failed to load:\r\n%ls\r\n\r\nIt has reported the following error:\r\n\r\n"
             L"Failed to load %ls (error %lu)\r\n\r\nPlease reinstall the latest version of the program.",
             program, library, static_cast<unsigned long>(error));
    HMODULE user = LoadLibraryExW(L"user32.dll", nullptr, 0);
    auto box = user ? reinterpret_cast<MessageBoxProc>(reinterpret_cast<void*>(GetProcAddress(user, "MessageBoxW")))
                    : nullptr;
    if (box) box(nullptr, text, L"Critical Error", MB_OK);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show)
{
    // First of all: libraries loaded by name come from the system folder only, where the system
    // offers the restriction (looked up, since older systems lack it).
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    const bool restricted = setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);

    wchar_t program[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    wchar_t path[MAX_PATH + 32] = {};
    lstrcpynW(path, program, MAX_PATH + 1);
    DWORD slash = length;
    while (slash > 0 && path[slash - 1] != L'\\') --slash;
    path[slash] = 0;
    lstrcatW(path, kWizardLibrary);

    // The wizard library by its full path; its dependencies from the system folder.
    HMODULE wizard = LoadLibraryExW(path, nullptr, restricted ? LOAD_LIBRARY_SEARCH_SYSTEM32 : 0);
    auto run = wizard ? reinterpret_cast<RunInstallWizardProc>(
                            reinterpret_cast<void*>(GetProcAddress(wizard, "RunInstallWizard")))
                      : nullptr;
    if (!run) {
        ShowLoadFailure(program, path, GetLastError());
        return kExitFatalError;
    }
    return run(instance, show, restricted ? 1 : 0);
}
