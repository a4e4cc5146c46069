/*
 * Carries a user's data from the previous major version to the current one in a single call to
 * MigrateFromPreviousVersion. It returns early for a reinstall, NoUpgrade, a portable install,
 * another product name or an unknown application-data folder. Otherwise it copies the old library
 * folder and copies the previous settings key onto the current one, rewriting folder and version
 * names. It then drops the copied library setting and copies the shared TV settings file. The
 * previous application-data folder is derived from the current one by name replacement. Only the
 * library copy decides the result; the other steps are just logged.
 */
#include "Install/Engine/Migration.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Files/OvMoveCopyDirectory.h"
#include "Core/Props/OvPropertyMap.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/EngineTargets.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/Engine/SettingsTree.h"

#include <vector>

namespace {

constexpr wchar_t kScope[] = L"MigrateFromPreviousVersion";

// A string value, empty when it is missing or not text.
OvString ReadText(HKEY root, const OvString& path, const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return OvString();
    DWORD type = 0, bytes = 0;
    OvString text;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > 0) {
        // Two extra zeroed characters past the reported size end the text even when the stored
        // data has no terminating null; e.g. 10 bytes give a buffer of 7 characters.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 2, L'\0');
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) ==
            ERROR_SUCCESS)
            text = buffer.data();
    }
    RegCloseKey(key);
    return text;
}

// One of the folders lies in the other (or they are one): a copy between them would never end.
bool Overlap(const OvString& a, const OvString& b)
{
    return a.StartsWithNoCase(b) || b.StartsWithNoCase(a);
}

// The old library folder: "LibraryPath" of the stored "Library" text, its application-data token
// replaced. Empty (with the reason logged) when there is none to copy.
OvString OldLibraryFolder(HKEY root, const OvString& previousAppData)
{
    const OvString stored = ReadText(root, OvString(kPreviousMajorKey) + L"\\Properties", L"Library");
    if (stored.IsEmpty()) {
        OvLogWrite(kScope, L"No library setting of the previous version");
        return OvString();
    }
    OvPropertyMap library;
    if (!library.LoadXML(stored, L"XMLPH", 1.0)) {
        OvLogWrite(kScope, L"The previous version's library setting is not readable: " + stored);
        return OvString();
    }
    OvString folder = library.GetString(L"LibraryPath");
    // The token stands for a folder with its backslash; one that follows it is not doubled.
    const wchar_t* const tokens[] = {L"[App Data Path]\\", kAppDataPathToken};
    const wchar_t* const values[] = {previousAppData, previousAppData};
    // E.g. with previousAppData C:\D\Aurora Hall 22\, the stored "[App Data Path]\Lib" becomes
    // C:\D\Aurora Hall 22\Lib.
    folder.Replace(tokens, values, 2, false);
    // The trailing backslash is relied on by CopyOldLibrary's root check and by Overlap.
    folder = EnsureTrailingBackslash(ResolveDotSteps(folder));
    OvLogWrite(kScope, OvFormat(L"The previous version's library folder: \"%s\" (stored \"%s\")", folder,
                                library.GetString(L"LibraryPath")));
    return folder;
}

// Copies the old library into the application data's "Library\"; true when the old folder exists.
bool CopyOldLibrary(HKEY root, const OvString& previousAppData, const OvString& appData)
{
    const OvString old = OldLibraryFolder(root, previousAppData);
    if (old.IsEmpty()) return false;
    const OvString target = appData + L"Library\\";
    if (!IsAbsoluteLocalPath(old) || GetFolderOfPath(old.Left(old.Length() - 1)).IsEmpty()) {
        OvLogWrite(kScope, OvFormat(L"Library folder \"%s\" not copied: not a folder below a drive's root", old));
        return false;
    }
    if (!DirectoryExists(old)) {
        OvLogWrite(kScope, OvFormat(L"Library folder \"%s\" not copied: it does not exist", old));
        return false;
    }
    if (Overlap(old, target)) {
        OvLogWrite(kScope, OvFormat(L"Library folder \"%s\" not copied: it is or holds the target \"%s\"", old, target));
        return false;
    }
    OvMoveCopyDirectory copy;
    copy.Add(old, target, true);
    const bool copied = copy.Run(false);
    OvLogWrite(kScope, OvFormat(L"Library folder \"%s\" copied to \"%s\": %s (%d files)", old, target,
                                copied ? L"done" : L"failed in part", static_cast<int64_t>(copy.FileCount())));
    // True even when the copy failed in part; only the log line above tells the two apart.
    return true;
}

void CopyTvSharedSettings(const OvString& previousAppData, const OvString& appData)
{
    const OvString source = previousAppData + L"Settings\\" + kTvSharedSettingsName;
    const OvString target = appData + L"Settings\\" + kTvSharedSettingsName;
    if (!FileExists(source)) {
        OvLogWrite(kScope, OvFormat(L"No \"%s\" to copy", source));
        return;
    }
    // An existing target is never replaced; CopyFileW below is also told to fail rather than
    // overwrite one made in between.
    if (FileExists(target)) {
        OvLogWrite(kScope, OvFormat(L"\"%s\" exists and is kept; \"%s\" not copied", target, source));
        return;
    }
    // In a first install the Settings folder may not exist yet, and the copy would fail without
    // it.
    CreateDirectoryPath(appData + L"Settings\\", false);
    if (CopyFileW(WithLongPathPrefix(source), WithLongPathPrefix(target), TRUE)) {
        OvLogWrite(kScope, OvFormat(L"Copied \"%s\" to \"%s\"", source, target));
    } else {
        const DWORD error = GetLastError();
        OvLogWrite(kScope, OvFormat(L"Copying \"%s\" to \"%s\" failed (%d: %s)", source, target,
                                    static_cast<int64_t>(error), SystemErrorText(error)));
    }
}

}  // namespace

MigrationTargets ProductMigrationTargets()
{
    MigrationTargets targets;
    OvProductInfo* product = GetProductInfo();
    targets.productName = product ? product->GetName(3) : OvString();
    targets.applicationDataFolder = TargetProductApplicationDataFolder();
    return targets;
}

bool MigrateFromPreviousVersion(const InstallConfiguration& config, const MigrationTargets& targets)
{
    OvLogScope scope(kScope);
    if (config.previousInstallFound || config.noUpgrade || config.portable) {
        scope.Log(OvFormat(L"No migration: %s", config.previousInstallFound ? L"this version is installed already"
                                                : config.noUpgrade        ? L"the command line asked for none"
                                                                          : L"portable install"));
        scope.SetResult(0);
        return false;
    }
    // Uses Equals, not the no-case comparisons used elsewhere here; any other product name skips
    // the migration.
    if (!targets.productName.Equals(kCurrentMajorName)) {
        scope.Log(OvFormat(L"No migration: the product \"%s\" is not \"%s\"", targets.productName, kCurrentMajorName));
        scope.SetResult(0);
        return false;
    }
    const OvString appData = EnsureTrailingBackslash(targets.applicationDataFolder);
    if (appData.IsEmpty()) {
        scope.Log(L"No migration: the product's application-data folder is unknown");
        scope.SetResult(0);
        return false;
    }
    OvString previousAppData = appData;
    previousAppData.Replace(kCurrentMajorName, kPreviousMajorName);
    scope.Log(OvFormat(L"From \"%s\" to \"%s\"", previousAppData, appData));

    const bool migrated = CopyOldLibrary(targets.root, previousAppData, appData);

    // The previous install folder before the name: where both match at one place, the folder
    // wins, and a folder that stays keeps its paths (also when its name holds the old version).
    std::vector<TextReplacement> replacements;
    // The previous version's install folder, from its own Installer settings.
    const OvString oldFolder = ReadText(targets.root, OvString(kPreviousMajorKey) + L"\\Installer", L"Install Directory");
    const OvString newFolder = EnsureTrailingBackslash(config.installDirectory);
    if (!oldFolder.IsEmpty() && !newFolder.IsEmpty()) {
        OvString from = EnsureTrailingBackslash(oldFolder);
        OvString to = newFolder;
        // Matched as a folder: with or without its backslash.
        from = from.Left(from.Length() - 1);
        to = to.Left(to.Length() - 1);
        replacements.push_back({from, to, true});
        if (from.EqualsNoCase(to)) scope.Log(OvFormat(L"The install folder \"%s\" stays", oldFolder));
    }
    replacements.push_back({kPreviousMajorName, kCurrentMajorName, false});

    // Subkeys with these names are left out of the copy, so the current key's Installer values are
    // not overwritten with the old version's.
    const OvStringArray excluded{L"Installer", L"Dependencies"};
    CopySettingsTree(kScope, targets.root, kPreviousMajorKey, kCurrentMajorKey, replacements, excluded);
    const OvString properties = OvString(kCurrentMajorKey) + L"\\Properties";
    // The Library value and Libraries subkey that came over with the copy are removed, so the new
    // version does not start from the previous version's library setting.
    DeleteSettingsValue(kScope, targets.root, properties, L"Library");
    DeleteSettingsKey(kScope, targets.root, properties + L"\\Libraries");

    CopyTvSharedSettings(previousAppData, appData);
    // Result 1 only when the old library folder was found; settings and the TV file do not change
    // it.
    scope.SetResult(migrated ? 1 : 0);
    return migrated;
}
