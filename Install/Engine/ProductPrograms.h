#pragma once
// The calls of the companion program "PackageInstaller.exe" and of the product's own programs,
// with their fixed switches. No exit code is read; each answers whether the program could be
// run (and, where it is waited for, ended by itself).

#include "Core/Text/OvString.h"

// Companion program (the product's program folder), through RunPackageInstaller.
bool InstallAudioDriver();          // "/InstallWDMDriver " + installDirectory + "Drivers\OrvaneWDMDriver.inf"
bool RemoveAudioDriver();           // "/RemoveWDMDriver"
bool ApplyFileAssociations();       // "/RegFileAssociations"
bool InstallFileQuietly(const wchar_t* path);   // "/Q /Install " + path
// The RunOnce command that completes the installation at the next logon: the companion program
// in installDirectory with "/FinishInstall", both quoted.
OvString FinishInstallCommand(const wchar_t* installDirectory);

// The product's programs in folder (with a trailing backslash).
bool StopServerEdition(const wchar_t* folder);    // main program "/Stop": shown, waited at most 5000 ms
bool RegisterMainProgram(const wchar_t* folder);  // main program "/Register": hidden, waited at most 15000 ms
bool StopService(const wchar_t* folder);          // "OvService.exe /Stop": shown, waited without limit
bool RegisterService(const wchar_t* folder);      // "OvService.exe /Register": hidden, waited at most 15000 ms
// A launcher command for the registry: the quoted launcher, the switch and, when given, the
// quoted argument ("%L" in registry commands): "\"<launcher>\" /Play \"%L\"".
OvString LauncherCommand(const wchar_t* folder, const wchar_t* switchText, const wchar_t* argument = L"");
