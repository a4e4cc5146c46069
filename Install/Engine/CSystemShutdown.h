#pragma once
// Restarts Windows: enables the shutdown privilege for the process, calls ExitWindowsEx and
// drops the privileges again. The ExitWindowsEx call itself can be replaced (tests: under Wine it
// ends every process of the prefix); the test seam "SystemRestart=record" replaces it for a run
// of the installer by a log line.

#include <windows.h>

#include <functional>

class CSystemShutdown {
public:
    enum Mode { kRestart };

    // Stands for ExitWindowsEx(flags, reason); answers as it would.
    using ExitWindowsProc = std::function<BOOL(UINT flags, DWORD reason)>;

    // The process-wide replacement of ExitWindowsEx; an empty one puts the system's back.
    static void SetExitWindowsProc(ExitWindowsProc proc);

    // Restarts Windows (EWX_REBOOT | EWX_FORCEIFHUNG, reason 0). True when ExitWindowsEx accepted it.
    bool Shutdown(Mode mode = kRestart);

    // Whether the shutdown privilege was enabled for the last Shutdown (for tests and the log).
    bool PrivilegeEnabled() const { return privilegeEnabled_; }

private:
    bool privilegeEnabled_ = false;
};
