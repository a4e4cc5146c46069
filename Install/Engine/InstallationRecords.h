#pragma once
// The installation's registry records: the Windows uninstall entry, the installations record of
// the product core and the install directory in the product's "Installer" settings.

#include "Core/Text/OvString.h"

#include <cstdint>

inline constexpr wchar_t kUninstallRootKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr wchar_t kMakerPublisher[] = L"Orvane, Inc.";
inline constexpr wchar_t kUninstallProgramName[] = L"OvMediaUninstall.exe";

// The uninstall entry under the machine root (nothing for a portable install): display name,
// web addresses, install location, publisher, version, icon, uninstall command and the
// estimated size.
void WriteUninstallEntry();
// Unless portable, the installations record (its default value and the product's subkey);
// always the "Installer" values of the product's settings.
void WriteInstallationsRecord();

// The version shown in the uninstall entry: the file version of the installed main program,
// else of the one in the distribution, else the product description's version text.
OvString ProductDisplayVersion();
// The kilobytes of the files below the folder (rounded up).
uint32_t FolderSizeInKilobytes(const wchar_t* folder);
