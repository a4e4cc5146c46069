#pragma once
// "PackageInstaller.exe /FinishInstall": carries out the finalize record the installer left in
// the product's settings (HKEY_CURRENT_USER "Software\Orvane\<name form 3>\Installer\Finalize",
// the name read from ProductInfo.ini beside the program):
//   "Delete File (n)"    "_DELETEFILE|<path>"       the file is deleted (one already gone counts as done)
//   "Install File (n)"   "<staged>|<destination>"   the staged copy is moved over the destination;
//                        "<staged>|"                 a staged package description: recorded under
//                                                    "Installer\Staged Packages" for the package step
//   "Register File (n)"  "_REGISTERFILE|<path>"     the component's DllRegisterServer is called
// in that order, each kind by its number. Each entry carried out is removed from the record and
// logged with its result; the record is removed once empty. An entry that fails stays in the
// record, is logged with the system's error text, and the RunOnce entry "Install Wizard
// Completion" is written again so that the next logon retries it; the exit code is then the
// number of entries left (0 when everything was done).

#include <string>

int FinishInstall();

// Provided by the stand-in program: one line in the product calls log with the note; the
// component's DllRegisterServer (reg) or DllUnregisterServer, 0 on success.
void RecordCall(const std::wstring& note);
int CallComponentEntry(const std::wstring& path, bool reg);
