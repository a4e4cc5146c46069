#pragma once
// The upgrade step of the install run: the first install of the new major version carries the
// user's library, settings and shared TV settings over from the previous major version, with the
// paths in the settings rewritten to the new version and install folder.

#include "Core/Text/OvString.h"
#include "Install/InstallConfiguration.h"

#include <windows.h>

inline constexpr wchar_t kPreviousMajorName[] = L"Aurora Hall 22";
inline constexpr wchar_t kCurrentMajorName[] = L"Aurora Hall 23";
inline constexpr wchar_t kPreviousMajorKey[] = L"Software\\Orvane\\Aurora Hall 22";
inline constexpr wchar_t kCurrentMajorKey[] = L"Software\\Orvane\\Aurora Hall 23";
inline constexpr wchar_t kAppDataPathToken[] = L"[App Data Path]";
inline constexpr wchar_t kTvSharedSettingsName[] = L"TV Shared Settings.ini";

// Where the migration reads and writes.
struct MigrationTargets {
    // Root of both versions' settings keys (HKEY_CURRENT_USER).
    HKEY root = HKEY_CURRENT_USER;
    // The product's name form 3; only "Aurora Hall 23" migrates.
    OvString productName;
    // The product's application-data folder, with a trailing backslash; the previous version's
    // is the same with "Aurora Hall 23" replaced by "Aurora Hall 22".
    OvString applicationDataFolder;
};

// The machine's: the product description's name and the engine's application-data folder.
MigrationTargets ProductMigrationTargets();

// Migrates when this is the first install of the new major version (no previous installation
// of it, no "NoUpgrade", not portable). True when the old library folder was copied.
bool MigrateFromPreviousVersion(const InstallConfiguration& config, const MigrationTargets& targets);
