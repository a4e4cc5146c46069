/*
 * Maps each InstallExitCode value to the short reason that is written to the log next to the
 * number.
 */
#include "Install/InstallExitCode.h"

const wchar_t* InstallExitCodeName(int code)
{
    switch (code) {
    case kExitSuccess: return L"success";
    case kExitRestartRequired: return L"success, restart required";
    case kExitRestartStarted: return L"success, restart started";
    case kExitCancelled: return L"cancelled by the user";
    case kExitFatalError: return L"fatal error";
    case kExitAnotherInstall: return L"another installation is running";
    case kExitNewerVersionInstalled: return L"a newer or equal version is installed";
    case kExitRequirementsNotMet: return L"the system does not meet the requirements";
    case kExitNoAdministratorRights: return L"missing administrator rights";
    case kExitDiskFull: return L"not enough disk space";
    // Any other int, for example 1, lands here, so every call returns a non-null literal that can
    // be printed.
    default: return L"unknown";
    }
}
