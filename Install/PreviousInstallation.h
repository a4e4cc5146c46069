#pragma once
// The previous installation: the product family's uninstall keys and the downgrade test.

#include "Core/Text/OvStringArray.h"

#include <windows.h>

inline constexpr wchar_t kUninstallKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr wchar_t kMakerPublisher[] = L"Orvane, Inc.";

struct PreviousInstallation {
    bool found = false;               // a key named exactly E from the maker
    OvString keyName;                 // E, or the first of E (1), E (2), ... no other entry uses
    OvStringArray otherKeys;          // the family's other keys from the maker
    OvStringArray otherFolders;       // their install folders, with a trailing backslash
};

// Reads the subkeys of root\uninstallPath: the names starting with prefix P (ignoring case)
// whose "Publisher" is the maker's count; the one named exactly E is this product's.
PreviousInstallation FindPreviousInstallation(HKEY root, const wchar_t* uninstallPath, const wchar_t* prefix,
                                              const wchar_t* exactName);

// Fills previousInstallFound, uninstallKeyName and otherInstallFolders of the install
// configuration from HKEY_LOCAL_MACHINE (P and E: the product's name forms 2 and 3); a portable
// installation only clears uninstallKeyName.
void DetectPreviousInstallation();

// True only when downgrades are not allowed, a previous installation was found and the installed
// main program's file version is at least the new one's.
bool IsInstalledVersionNotOlder();
