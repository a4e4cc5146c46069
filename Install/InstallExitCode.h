#pragma once
// The installer's process exit codes, in the Windows Installer convention that deployment tools
// understand. Each exit is logged with its code and the reason (see LogExitCode).

enum InstallExitCode {
    kExitSuccess = 0,                  // the installation ran to its end
    kExitRestartRequired = 3010,       // success; work was deferred to a restart that was not made
    kExitRestartStarted = 1641,        // success; the restart was started
    kExitCancelled = 1602,             // the user cancelled (also a declined close question)
    kExitFatalError = 1603,            // tools library or product description missing, a failed step
    kExitAnotherInstall = 1618,        // another installation is running
    kExitNewerVersionInstalled = 1638, // a newer or equal version is installed, downgrades not allowed
    kExitRequirementsNotMet = 1633,    // processor, Windows version or browser too old
    kExitNoAdministratorRights = 5,    // missing administrator rights
    kExitDiskFull = 112,               // not enough disk space at the destination
};

// The code's name for the log ("1603 fatal error").
const wchar_t* InstallExitCodeName(int code);
