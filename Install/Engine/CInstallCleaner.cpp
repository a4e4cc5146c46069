/*
 * Removes what earlier versions left behind in the install folder and in the product's settings
 * key: a fixed list of files and folders, the data folders when the product asks for it, a
 * leftover staging folder, a stale completion record, and the product's own obsolete-file list.
 * Every delete first passes Allowed, which refuses empty, relative, drive-root and Windows-related
 * install folders and caches the resolved folder. It then passes Inside, which keeps each target
 * strictly below that folder. Files that cannot be deleted now are recorded in the configuration's
 * deferred operations for the next logon. CleanInstallDirectory is the entry point and fixes the
 * order of these steps.
 */
#include "Install/Engine/CInstallCleaner.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/CInstallCompletion.h"
#include "Install/Engine/ComponentRegistration.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/Engine/SettingsTree.h"

// Components of earlier versions: input, output, DSP and general plug-ins, the lounge view's
// news and weather modules, three visualisations, the DLNA server's container pictures, the old
// web view, the video renderer filter and the TV control module.
const wchar_t* const kObsoleteFiles[kObsoleteFileCount] = {
    L"Plugins\\in_kdmod.dll",
    L"Plugins\\in_kdcdda.dll",
    L"Plugins\\dsp_kdreverb.dll",
    L"Plugins\\out_kdwave.dll",
    L"Plugins\\gen_kdremote.dll",
    L"Plugins\\OvLastFm.dll",
    L"Plugins\\OvLoungeNews.dll",
    L"Plugins\\OvLoungeWeather.dll",
    L"Visualizations\\vis_kdspectrum.dll",
    L"Visualizations\\vis_kdscope.dll",
    L"Visualizations\\vis_kdaurora.dll",
    L"Data\\Default Art\\DLNA Audio.jpg",
    L"Data\\Default Art\\DLNA Images.jpg",
    L"Data\\Default Art\\DLNA Video.jpg",
    L"Data\\Default Art\\DLNA Playlists.jpg",
    L"OvWebView.ocx",
    L"OvVideoRenderer.ax",
    L"OvTVControl.dll",
};

// These are relative to the install folder, and each is removed with its whole content.
const wchar_t* const kObsoleteFolders[kObsoleteFolderCount] = {
    L"Web\\",
    L"Skins\\Lounge View\\Theme\\",
    L"Plugins\\ffdshow\\",
    L"Plugins\\LAVFilters\\",
};

namespace {

constexpr wchar_t kCleanScope[] = L"CInstallCleaner::CleanInstallDirectory";
constexpr wchar_t kDeleteScope[] = L"CInstallCleaner::DeleteFileNowOrLater";
constexpr wchar_t kFolderScope[] = L"CInstallCleaner::DeleteFolderNowOrLater";
constexpr wchar_t kSettingsScope[] = L"CInstallCleaner::CleanSettings";
// The product info is asked for this feature only when removeDataFolders_ is negative.
constexpr int kDataFoldersFeature = 84;

// For example, "\\?\C:\App\" becomes "C:\App\", so checks and comparisons work on plain paths.
OvString WithoutLongPrefix(const OvString& path)
{
    return path.StartsWith(L"\\\\?\\") ? path.Mid(4) : path;
}

// A path step made of dots (and blanks, which Windows drops at a step's end) that climbs up.
bool ClimbsUp(const OvString& step)
{
    int dots = 0;
    for (int i = 0; i < step.Length(); ++i) {
        if (step[i] == L'.') ++dots;
        else if (step[i] != L' ') return false;
    }
    // For example, ".." and ". ." count as climbing, while "." and "x.." do not.
    return dots >= 2;
}

}  // namespace

CInstallCleaner::CInstallCleaner(InstallConfiguration& config) : config_(config) {}

void CInstallCleaner::SetSettingsKey(HKEY root, const wchar_t* path)
{
    settingsRoot_ = root;
    settingsKey_ = path;
}

void CInstallCleaner::SetWindowsFolder(const wchar_t* folder)
{
    windowsFolder_ = EnsureTrailingBackslash(folder);
}

OvString CInstallCleaner::WindowsFolder() const
{
    return windowsFolder_.IsEmpty() ? EnsureTrailingBackslash(GetWindowsFolder()) : windowsFolder_;
}

// Returns the reason the folder must not be cleaned, or an empty string when it may be. The folder
// has the long prefix stripped, forward slashes turned and dot steps resolved before the root and
// Windows checks.
OvString CInstallCleaner::InstallFolderRefusal(const OvString& installDirectory, const OvString& windowsFolder)
{
    OvString folder = WithoutLongPrefix(installDirectory);
    folder.ReplaceChar(L'/', L'\\');
    if (folder.Trim().IsEmpty()) return L"the install folder is empty";
    if (!IsAbsoluteLocalPath(folder)) return L"the install folder is not an absolute local path";
    folder = EnsureTrailingBackslash(ResolveDotSteps(EnsureTrailingBackslash(folder)));
    // Below the root: one step after "C:\", or after "\\server\share\".
    int rootLength = 3;
    // For "\\srv\share\App\", server is 5 and share is 11, so rootLength is 12 and "\\srv\share\"
    // alone is refused as a root. A UNC path without a share step takes its full length, so it is
    // always refused.
    if (folder.StartsWith(L"\\\\")) {
        const int server = folder.Find(L'\\', 2);
        const int share = server < 0 ? -1 : folder.Find(L'\\', server + 1);
        rootLength = share < 0 ? folder.Length() : share + 1;
    }
    if (folder.Length() <= rootLength) return L"the install folder is the root of a drive";
    const OvString windows = EnsureTrailingBackslash(ResolveDotSteps(WithoutLongPrefix(windowsFolder)));
    // The folder is refused both when it lies inside Windows and when it contains Windows. Both
    // paths end in a backslash, so "C:\Windows2\" is not taken as inside "C:\Windows\".
    if (!windows.IsEmpty() && (folder.StartsWithNoCase(windows) || windows.StartsWithNoCase(folder)))
        return L"the install folder is, holds or lies in the Windows folder";
    return OvString();
}

// Turns one entry of the obsolete list into an absolute path strictly below the install folder. On
// false, reason says why, except for a blank entry, which leaves reason empty so the caller skips
// it silently.
bool CInstallCleaner::ResolveObsoleteEntry(const OvString& installDirectory, const OvString& entryText, OvString& path,
                                           OvString& reason)
{
    path.Empty();
    reason.Empty();
    OvString entry(entryText);
    entry.Trim();
    entry.ReplaceChar(L'/', L'\\');
    if (entry.IsEmpty()) return false;
    // A pattern such as "*.dll" is refused here rather than passed on as a file name.
    for (const wchar_t* bad : {L"*", L"?", L"\"", L"<", L">", L"|"}) {
        if (entry.Find(bad) >= 0) {
            reason = L"wildcards or characters no file name has";
            return false;
        }
    }
    OvStringArray steps;
    steps.Split(entry, L"\\");
    // Each step is checked before anything is resolved, so "Plugins\..\x.dll" is refused even
    // though it would resolve back inside the folder.
    for (const OvString& step : steps) {
        if (ClimbsUp(step)) {
            reason = L"it climbs out with \"..\"";
            return false;
        }
    }
    const OvString folder = EnsureTrailingBackslash(ResolveDotSteps(EnsureTrailingBackslash(installDirectory)));
    OvString candidate;
    if (IsAbsoluteLocalPath(entry)) {
        candidate = ResolveDotSteps(entry);
    } else if (entry.StartsWith(L"\\") || entry.Find(L':') >= 0) {
        reason = L"not a path relative to the install folder";
        return false;
    } else {
        candidate = ResolveDotSteps(folder + entry);
    }
    // The length test refuses the install folder itself. For example, folder "C:\App\" and entry
    // "Plugins\a.dll" give "C:\App\Plugins\a.dll", which is accepted.
    if (!candidate.StartsWithNoCase(folder) || candidate.Length() <= folder.Length()) {
        reason = L"outside the install folder";
        return false;
    }
    path = candidate;
    return true;
}

// The refusal is recomputed on every call because the configuration's install directory may
// change. installDirectory_ (left empty when refused) and refusal_ are replaced only when the
// result differs, so a refusal is logged once per change rather than once per delete.
bool CInstallCleaner::Allowed()
{
    OvString folder = WithoutLongPrefix(config_.installDirectory);
    folder.ReplaceChar(L'/', L'\\');
    const OvString refusal = InstallFolderRefusal(folder, WindowsFolder());
    const OvString resolved = refusal.IsEmpty() ? EnsureTrailingBackslash(ResolveDotSteps(EnsureTrailingBackslash(folder)))
                                                : OvString();
    if (!resolved.Equals(installDirectory_) || !refusal.Equals(refusal_)) {
        installDirectory_ = resolved;
        refusal_ = refusal;
        if (!refusal.IsEmpty())
            OvLogWrite(kCleanScope,
                       OvFormat(L"Nothing is deleted in \"%s\": %s", config_.installDirectory, refusal));
    }
    return refusal_.IsEmpty();
}

bool CInstallCleaner::Inside(const OvString& pathText) const
{
    OvString path = pathText;
    path.ReplaceChar(L'/', L'\\');
    // Long-prefixed paths are refused, so callers pass plain paths and the prefix is added only
    // for the Win32 calls.
    if (!IsAbsoluteLocalPath(path) || path.StartsWith(L"\\\\?\\")) return false;
    path = ResolveDotSteps(path);
    // This is meaningful only after Allowed succeeded and set installDirectory_, whose trailing
    // backslash makes a sibling such as "C:\App2\" fail the prefix test.
    return path.StartsWithNoCase(installDirectory_) && path.Length() > installDirectory_.Length();
}

// Returns true when the file was deleted or never existed. Returns false when the path is refused,
// names a folder, or the file was left for the next logon.
bool CInstallCleaner::DeleteFileNowOrLater(const wchar_t* pathText, bool unregisterFirst)
{
    const OvString path(pathText);
    if (!Allowed()) return false;
    if (!Inside(path)) {
        OvLogWrite(kDeleteScope, OvFormat(L"\"%s\" refused: outside the install folder \"%s\"", path, installDirectory_));
        return false;
    }
    const DWORD attributes = GetFileAttributesW(WithLongPathPrefix(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        OvLogWrite(kDeleteScope, OvFormat(L"\"%s\" is a folder: not deleted as a file", path));
        return false;
    }
    // Registrable components are unregistered before the delete, through the set callback when
    // there is one and through regsvr32 otherwise. The unregister's outcome does not stop the
    // delete.
    if (unregisterFirst && IsRegistrableComponent(path)) {
        if (unregister_)
            unregister_(path);
        else
            RegisterWithRegSvr32(false, path, false);
        OvLogWrite(kDeleteScope, OvFormat(L"\"%s\" unregistered before its delete", path));
    }
    return RemoveFile(path, true);
}

bool CInstallCleaner::RemoveFile(const OvString& path, bool logDelete)
{
    // Attributes are reset first so that a read-only file does not make DeleteFileW fail.
    SetFileAttributesW(WithLongPathPrefix(path), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileW(WithLongPathPrefix(path))) {
        if (logDelete) OvLogWrite(kDeleteScope, OvFormat(L"Deleted \"%s\"", path));
        return true;
    }
    const DWORD error = GetLastError();
    const OvString entry = OvFormat(L"%s|%s", kDeferredDeleteTag, path);
    // The deferred entry is added only once, so cleaning the same path twice queues no duplicate.
    // logDelete only silences the success line; failures are always logged.
    if (config_.deferredFileOperations.FindInArray(entry, false) < 0) config_.deferredFileOperations.Add(entry);
    OvLogWrite(kDeleteScope, OvFormat(L"Deleting \"%s\" failed (%d: %s): left for the next logon", path,
                                      static_cast<int64_t>(error), SystemErrorText(error)));
    return false;
}

// Empties and removes a folder given with a trailing backslash, depth first, and returns true only
// when the folder itself is gone. A failed entry makes the result false, but the walk goes on with
// the rest.
bool CInstallCleaner::DeleteTree(const OvString& folder)
{
    bool gone = true;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WithLongPathPrefix(folder + L"*"), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const OvString name(found.cFileName);
            if (name.Equals(L".") || name.Equals(L"..")) continue;
            const OvString path = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                    // A link to a folder elsewhere: the link goes, what it points to is not ours.
                    if (RemoveDirectoryW(WithLongPathPrefix(path))) {
                        OvLogWrite(kFolderScope, OvFormat(L"Removed the folder link \"%s\"", path));
                    } else {
                        const DWORD error = GetLastError();
                        OvLogWrite(kFolderScope, OvFormat(L"Removing the folder link \"%s\" failed (%d: %s)", path,
                                                          static_cast<int64_t>(error), SystemErrorText(error)));
                        gone = false;
                    }
                    continue;
                }
                // The recursive call comes first in the expression so it still runs after an
                // earlier failure has set gone to false.
                gone = DeleteTree(path + L"\\") && gone;
                continue;
            }
            // One line for the folder; a file left for later has its own.
            gone = RemoveFile(path, false) && gone;
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Removal is tried only when every entry went, because a folder that still holds files cannot
    // be removed.
    if (gone) {
        const OvString plain = folder.Left(folder.Length() - 1);
        SetFileAttributesW(WithLongPathPrefix(plain), FILE_ATTRIBUTE_NORMAL);
        if (!RemoveDirectoryW(WithLongPathPrefix(plain))) {
            const DWORD error = GetLastError();
            OvLogWrite(kFolderScope, OvFormat(L"Removing the folder \"%s\" failed (%d: %s)", folder,
                                              static_cast<int64_t>(error), SystemErrorText(error)));
            gone = false;
        }
    }
    return gone;
}

// Returns true when the folder was removed with its content or never existed. Files that cannot go
// are deferred and make the result false.
bool CInstallCleaner::DeleteFolderNowOrLater(const wchar_t* folderText)
{
    const OvString folder = EnsureTrailingBackslash(folderText);
    if (!Allowed()) return false;
    if (!Inside(folder)) {
        OvLogWrite(kFolderScope, OvFormat(L"\"%s\" refused: outside the install folder \"%s\"", folder, installDirectory_));
        return false;
    }
    const OvString plain = folder.Left(folder.Length() - 1);
    const DWORD attributes = GetFileAttributesW(WithLongPathPrefix(plain));
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        OvLogWrite(kFolderScope, OvFormat(L"\"%s\" is a file: not deleted as a folder", plain));
        return false;
    }
    // Refused when the running installer's folder is this folder or lies below it, for example
    // deleting "C:\App\Setup\" while the installer runs from "C:\App\Setup\Temp\".
    const OvString installer = EnsureTrailingBackslash(ResolveDotSteps(GetInstallerFolder()));
    if (!installer.IsEmpty() && installer.StartsWithNoCase(ResolveDotSteps(folder))) {
        OvLogWrite(kFolderScope, OvFormat(L"\"%s\" refused: it holds the running installer", folder));
        return false;
    }
    // When the folder itself is a link, only the link is removed, never the tree behind it.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        const bool removed = RemoveDirectoryW(WithLongPathPrefix(plain)) != FALSE;
        OvLogWrite(kFolderScope, OvFormat(L"\"%s\" is a link: the link %s, its target stays", folder,
                                          removed ? L"was removed" : L"could not be removed"));
        return removed;
    }
    // The difference in the deferred count across the walk gives the number of files left for
    // later, which goes into the log line.
    const int deferredBefore = config_.deferredFileOperations.GetCount();
    const bool gone = DeleteTree(folder);
    if (gone)
        OvLogWrite(kFolderScope, OvFormat(L"Deleted the folder \"%s\" with its content", folder));
    else
        OvLogWrite(kFolderScope, OvFormat(L"The folder \"%s\" stays in part: %d files left for the next logon",
                                          folder,
                                          static_cast<int64_t>(config_.deferredFileOperations.GetCount() -
                                                               deferredBefore)));
    return gone;
}

// Moves renamed keys and deletes keys and values of earlier versions under the product's settings
// key, or under the key given to SetSettingsKey. It touches no files, so it runs even when the
// install folder was refused.
void CInstallCleaner::CleanSettings()
{
    const HKEY root = settingsRoot_ ? settingsRoot_ : CProductSettings::Root();
    const OvString base = settingsKey_.IsEmpty() ? CProductSettings::KeyPath() : settingsKey_;
    if (base.IsEmpty()) {
        OvLogWrite(kSettingsScope, L"No product settings key: nothing to clean");
        return;
    }
    // An empty sub yields the base key itself; for example, key(L"Properties") is base +
    // "\Properties".
    const auto key = [&](const wchar_t* sub) { return *sub ? base + L"\\" + sub : base; };
    int moved = 0, keys = 0, values = 0;
    moved += MoveSettingsKey(kSettingsScope, root, key(L"PluginsRemoteControl"), key(L"Plugins\\RemoteControl"));
    moved += MoveSettingsKey(kSettingsScope, root, key(L"Handheld"), key(L"Portable Devices\\Conversion"));
    for (const wchar_t* sub : {L"Plugins\\Lounge ViewNews", L"Plugins\\Lounge ViewWeather",
                               L"Plugins\\Interface\\UPnP Server", L"Plugins\\Interface\\Library Server",
                               L"Plugins\\Interface\\last.fm"})
        keys += DeleteSettingsKey(kSettingsScope, root, key(sub));
    // Every subkey whose name begins with "UPnP Server", in any case, is deleted whatever follows
    // the prefix.
    for (const OvString& name : SettingsSubKeys(root, base))
        if (name.StartsWithNoCase(L"UPnP Server")) keys += DeleteSettingsKey(kSettingsScope, root, base + L"\\" + name);
    // The "Stack Updated" value is deleted from each library's subkey under "Library Specific".
    for (const OvString& name : SettingsSubKeys(root, key(L"Library Specific")))
        values += DeleteSettingsValue(kSettingsScope, root, key(L"Library Specific") + L"\\" + name, L"Stack Updated");
    for (const wchar_t* name :
         {L"Install - Start Version", L"Install - Create Start Menu", L"EPG - MC2XML Executable",
          L"STBChannel - MC2XML Executable", L"Rename From Info - Base Path", L"Rename From Info - Use Filename Rule",
          L"Rename From Info - Use Directory Rule", L"Rename From Info - Use Find & Replace",
          L"Rename From Info - Smart Multi-Artist Handling", L"Rename From Info - Find",
          L"Rename From Info - Replace"})
        values += DeleteSettingsValue(kSettingsScope, root, key(L"Properties"), name);
    values += DeleteSettingsValue(kSettingsScope, root, key(L"Plugins"), L"Orvane Main Encoders");
    for (const wchar_t* name :
         {L"Orvane Main DSPs", L"Orvane Main Encoders", L"Orvane Main Outputs", L"Orvane Main Remote Controls"})
        values += DeleteSettingsValue(kSettingsScope, root, key(L"Plugins\\System"), name);
    OvLogWrite(kSettingsScope, OvFormat(L"Settings clean-up of %s\\%s: %d keys moved, %d keys and %d values deleted",
                                        CRegistryWriter::RootName(root), base, static_cast<int64_t>(moved),
                                        static_cast<int64_t>(keys), static_cast<int64_t>(values)));
}

// Entries come from obsoleteText_ when one was set, even an empty one, and from the product info's
// ObsoleteFiles string otherwise. Entries are separated by semicolons, and each one passes
// ResolveObsoleteEntry before DeleteFileNowOrLater.
void CInstallCleaner::DeleteObsoleteEntries()
{
    OvString text = obsoleteText_;
    if (!obsoleteTextSet_) {
        OvProductInfo* product = GetProductInfo();
        text = product ? product->GetString(L"/*/Product/ObsoleteFiles", L"") : OvString();
    }
    if (text.IsEmpty()) return;
    OvStringArray entries;
    entries.Split(text, L";");
    for (const OvString& entry : entries) {
        OvString path, reason;
        if (ResolveObsoleteEntry(installDirectory_, entry, path, reason))
            DeleteFileNowOrLater(path, true);
        else if (!reason.IsEmpty())
            OvLogWrite(kCleanScope, OvFormat(L"Obsolete file entry \"%s\" refused: %s", entry, reason));
    }
}

void CInstallCleaner::CleanInstallDirectory()
{
    OvLogScope scope(kCleanScope);
    const bool allowed = Allowed();
    if (allowed) {
        scope.Log(OvFormat(L"Cleaning \"%s\"", installDirectory_));
        // Every obsolete file except the last is deleted before the obsolete folders, and the last
        // one after them.
        for (int i = 0; i + 1 < kObsoleteFileCount; ++i)
            DeleteFileNowOrLater(installDirectory_ + kObsoleteFiles[i], true);
        for (const wchar_t* folder : kObsoleteFolders) DeleteFolderNowOrLater(installDirectory_ + folder);
        DeleteFileNowOrLater(installDirectory_ + kObsoleteFiles[kObsoleteFileCount - 1], true);
    }

    CleanSettings();

    if (allowed) {
        // removeDataFolders_ is 1 to remove the folders, 0 to keep them, and negative to let the
        // product info's feature decide.
        bool removeData = removeDataFolders_ == 1;
        if (removeDataFolders_ < 0) {
            OvProductInfo* product = GetProductInfo();
            removeData = product && product->HasFeature(kDataFoldersFeature);
        }
        if (removeData) {
            scope.Log(L"The product replaces its data, skins and stores folders");
            for (const wchar_t* folder : {L"Data\\", L"Skins\\", L"Stores\\"})
                DeleteFolderNowOrLater(installDirectory_ + folder);
        }
        // These also run after the data and skins folders were just removed; an absent folder
        // counts as done.
        DeleteFolderNowOrLater(installDirectory_ + L"Data\\Saved Views\\");
        DeleteFolderNowOrLater(installDirectory_ + L"Skins\\Lounge View\\Themes\\Default\\");
        // The staging folder of an earlier installation whose completion never ran.
        DeleteFolderNowOrLater(installDirectory_ + L"Setup\\");
    }

    const HKEY root = settingsRoot_ ? settingsRoot_ : CProductSettings::Root();
    const OvString base = settingsKey_.IsEmpty() ? CProductSettings::KeyPath() : settingsKey_;
    // The completion record is removed under the same root and key that CleanSettings used, even
    // when the install folder was refused.
    if (!base.IsEmpty()) RemoveFinalizeRecord(root, base, nullptr, nullptr, false);

    // This runs last and only when allowed, because ResolveObsoleteEntry takes installDirectory_
    // as set by Allowed.
    if (allowed) DeleteObsoleteEntries();
}
