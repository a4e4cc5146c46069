#pragma once
// Where the installation records and shortcuts go: the machine's registry root and the shell
// folders. The defaults are the machine's own; tests point them at a private key and folders.

#include "Core/Text/OvString.h"

#include <windows.h>

struct EngineTargets {
    // Root of the uninstall entry and the installations record (HKEY_LOCAL_MACHINE).
    HKEY machineRoot = HKEY_LOCAL_MACHINE;
    // Root of the class registrations (HKEY_CLASSES_ROOT), read for the shell extension.
    HKEY classesRoot = HKEY_CLASSES_ROOT;
    // Empty: the shell's folder of the same kind. With a trailing backslash when set.
    OvString commonProgramsFolder;
    OvString commonDesktopFolder;
    OvString userApplicationDataFolder;
    // The product's application-data folder, where the default library goes: by default the
    // application data (the install folder's "Application Data\" for a portable install) +
    // "Orvane\<name 3>\".
    OvString productApplicationDataFolder;
};

// The process's targets (user-interface thread only, like the install configuration).
EngineTargets& GetEngineTargets();
// Back to the machine's own root and folders.
void ResetEngineTargets();

OvString TargetCommonProgramsFolder();
OvString TargetCommonDesktopFolder();
OvString TargetUserApplicationDataFolder();
OvString TargetProductApplicationDataFolder();
