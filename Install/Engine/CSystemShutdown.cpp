/*
 * Restarts Windows for the installer. Shutdown loads Advapi32 at run time, opens the process token
 * and enables the shutdown privilege, recording in privilegeEnabled_ whether that worked. It then
 * asks for the restart through the first route available: the process-wide replacement set by
 * SetExitWindowsProc, the "SystemRestart=record" test seam, or ExitWindowsEx itself. A failure to
 * get the privilege is only logged and the restart is still asked for. Afterwards the token's
 * privileges are disabled and its handle closed.
 */
#include "Install/Engine/CSystemShutdown.h"

#include "Core/Text/OvLog.h"
#include "Install/Engine/OvLibraryModule.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/TestSeams.h"

namespace {

constexpr wchar_t kScope[] = L"CSystemShutdown::Shutdown";

// A function-local static, so it is constructed on first use; it stays empty until
// SetExitWindowsProc gives it a callable.
CSystemShutdown::ExitWindowsProc& Replacement()
{
    static CSystemShutdown::ExitWindowsProc proc;
    return proc;
}

const wchar_t* ModeName(CSystemShutdown::Mode mode)
{
    switch (mode) {
    case CSystemShutdown::kRestart: return L"Restart";
    }
    return L"Unknown";
}

}  // namespace

void CSystemShutdown::SetExitWindowsProc(ExitWindowsProc proc) { Replacement() = std::move(proc); }

bool CSystemShutdown::Shutdown(Mode mode)
{
    OvLogScope scope(kScope);
    OvLogReport(kScope, L"mode: %s", ModeName(mode));
    // Reset first, so PrivilegeEnabled describes this call alone, including when Advapi32 cannot
    // be loaded.
    privilegeEnabled_ = false;

    typedef BOOL(WINAPI * AdjustProc)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD);
    typedef BOOL(WINAPI * OpenTokenProc)(HANDLE, DWORD, PHANDLE);
    typedef BOOL(WINAPI * LookupProc)(LPCWSTR, LPCWSTR, PLUID);
    OvLibraryModule advapi;
    HANDLE token = nullptr;
    AdjustProc adjust = nullptr;
    if (OvLoadLibrary(advapi, L"Advapi32.dll", 0)) {
        adjust = GetEntryPointAs<AdjustProc>(advapi, "AdjustTokenPrivileges");
        auto openToken = GetEntryPointAs<OpenTokenProc>(advapi, "OpenProcessToken");
        auto lookup = GetEntryPointAs<LookupProc>(advapi, "LookupPrivilegeValueW");
        if (adjust && openToken && lookup) {
            if (openToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
                TOKEN_PRIVILEGES privileges = {};
                privileges.PrivilegeCount = 1;
                privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
                // AdjustTokenPrivileges can return success without assigning the privilege and
                // report ERROR_NOT_ALL_ASSIGNED through GetLastError, so success also requires the
                // last error to be ERROR_SUCCESS.
                if (lookup(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid) &&
                    adjust(token, FALSE, &privileges, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS) {
                    privilegeEnabled_ = true;
                    OvLogWrite(kScope, L"Shutdown privilege enabled");
                } else {
                    OvLogReport(kScope, L"Enabling the shutdown privilege failed: %s", SystemErrorText(GetLastError()));
                }
            } else {
                // Cleared so the closing step does not touch whatever the failed call left in
                // token.
                token = nullptr;
                OvLogReport(kScope, L"Opening the process token failed: %s", SystemErrorText(GetLastError()));
            }
        } else {
            OvLogWrite(kScope, L"Advapi32.dll lacks the privilege entries; restarting without them");
        }
    }

    const UINT flags = EWX_REBOOT | EWX_FORCEIFHUNG;
    BOOL accepted = FALSE;
    OvString seam;
    if (Replacement()) {
        accepted = Replacement()(flags, 0);
        OvLogReport(kScope, L"ExitWindowsEx(%d, 0) replaced: %s", static_cast<int64_t>(flags),
                    accepted ? L"accepted" : L"refused");
    } else if (GetTestSeam(L"SystemRestart", seam) && seam.EqualsNoCase(L"record")) {
        accepted = TRUE;
        OvLogReport(kScope, L"ExitWindowsEx(%d, 0) not called: the test seam stands for it",
                    static_cast<int64_t>(flags));
    } else {
        accepted = ExitWindowsEx(flags, 0);
        if (accepted)
            OvLogWrite(kScope, L"ExitWindowsEx accepted the restart");
        else
            OvLogReport(kScope, L"ExitWindowsEx failed: %s", SystemErrorText(GetLastError()));
    }

    // token is non-null only after adjust was found and the token was opened, so adjust is never
    // null here. TRUE for DisableAllPrivileges turns off every privilege of the token, not only
    // the shutdown one.
    if (token) {
        adjust(token, TRUE, nullptr, 0, nullptr, nullptr);
        CloseHandle(token);
    }
    scope.SetResult(accepted ? 1 : 0);
    return accepted != FALSE;
}
