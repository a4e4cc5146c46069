#pragma once
// The cleaning step of the install run: what earlier versions left in the install folder and in
// the product's settings goes (obsolete components, files and folders, moved and dropped settings,
// the staging folder and an abandoned finalize record). A file that cannot be deleted now is left
// for the completion at the next logon ("_DELETEFILE|<path>" in deferredFileOperations).
//
// Deleting is guarded: nothing is deleted when the install folder is empty, not an absolute
// local path, the root of a drive or in the Windows folder, and every path deleted lies inside
// the install folder; entries of the product description that would leave it are refused and
// logged. Each delete, deferral, refusal, key move and value removal is one log line.

#include "Core/Text/OvStringArray.h"
#include "Install/InstallConfiguration.h"

#include <windows.h>

#include <functional>

// The components, files and folders earlier versions installed, relative to the install folder:
// the first 17 files, then the folders, then the last file (the TV control module) are deleted.
inline constexpr int kObsoleteFileCount = 18;
extern const wchar_t* const kObsoleteFiles[kObsoleteFileCount];
inline constexpr int kObsoleteFolderCount = 4;
extern const wchar_t* const kObsoleteFolders[kObsoleteFolderCount];

class CInstallCleaner {
public:
    // Unregisters a component before it is deleted (by default RegSvr32 "/u", 32-bit).
    using Unregister = std::function<void(const OvString& path)>;

    explicit CInstallCleaner(InstallConfiguration& config);

    // The product's settings (CProductSettings' root and key by default).
    void SetSettingsKey(HKEY root, const wchar_t* path);
    // The Windows folder guarded against (the system's by default), with a trailing backslash.
    void SetWindowsFolder(const wchar_t* folder);
    void SetUnregister(Unregister unregister) { unregister_ = std::move(unregister); }
    // The product description's feature 84 (by default asked of the product description).
    void SetRemoveDataFolders(bool remove) { removeDataFolders_ = remove ? 1 : 0; }
    // The product description's "/*/Product/ObsoleteFiles" (by default read from it).
    void SetObsoleteFilesText(const wchar_t* text) { obsoleteText_ = text; obsoleteTextSet_ = true; }

    // The whole step, in order: obsolete files and folders, the settings clean-up, the data
    // folders, the staging folder and finalize record, the description's obsolete files.
    void CleanInstallDirectory();
    // The settings clean-up alone.
    void CleanSettings();

    // Deletes one file (attributes cleared first; a registrable component unregistered first
    // when asked), or records it for the completion at the next logon when the delete fails.
    // Nothing when the file is not there. True when it is gone now.
    bool DeleteFileNowOrLater(const wchar_t* path, bool unregisterFirst);
    // Deletes a folder with all its content; each file that cannot go now is left for the next
    // logon, the rest goes on. Links to folders are removed, never followed. True when it is gone.
    bool DeleteFolderNowOrLater(const wchar_t* folder);

    // Why nothing may be deleted in this install folder ("" when deleting in it is allowed).
    static OvString InstallFolderRefusal(const OvString& installDirectory, const OvString& windowsFolder);
    // The path an obsolete-file entry names: relative entries are taken from the install folder,
    // absolute ones must lie inside it; false with the reason for an entry that is refused
    // (an empty entry gives false and an empty reason).
    static bool ResolveObsoleteEntry(const OvString& installDirectory, const OvString& entry, OvString& path,
                                     OvString& reason);

private:
    bool Allowed();
    bool Inside(const OvString& path) const;
    bool DeleteTree(const OvString& folder);
    bool RemoveFile(const OvString& path, bool logDelete);
    void DeleteObsoleteEntries();
    OvString WindowsFolder() const;

    InstallConfiguration& config_;
    HKEY settingsRoot_ = nullptr;
    OvString settingsKey_;
    OvString windowsFolder_;
    Unregister unregister_;
    int removeDataFolders_ = -1;
    OvString obsoleteText_;
    bool obsoleteTextSet_ = false;
    OvString installDirectory_;
    OvString refusal_;
};
