/*
 * Add flattens a folder tree into one list in which each folder item comes before its own file
 * items and before the items of its subfolders, so Run can create every target folder first, then
 * copy every file, and for a move walk the list backwards. Each item's done flag carries the
 * outcome of its step into that deletion pass.
 */
#include "Core/Files/OvMoveCopyDirectory.h"

#include "Core/Files/DirectoryEnumerator.h"
#include "Core/Files/OvFileSystem.h"

#include <windows.h>

void OvMoveCopyDirectory::Add(const wchar_t* sourceFolder, const wchar_t* targetFolder, bool includeSubfolders)
{
    const OvString source = EnsureTrailingBackslash(sourceFolder);
    const OvString target = EnsureTrailingBackslash(targetFolder);
    // The folder item goes in ahead of its contents; the reverse walk in Run depends on this
    // order.
    items_.push_back({source, target, true, false});
    DirectoryEnumerator entries;
    std::vector<OvString> subfolders;
    for (bool more = entries.Start(source); more; more = entries.Next()) {
        const OvString name(entries.FindData().cFileName);
        if (entries.IsFolder()) {
            if (includeSubfolders) subfolders.push_back(name);
        } else {
            items_.push_back({source + name, target + name, false, false});
        }
    }
    // Subfolders are entered only after all of this folder's files are recorded, so a folder's
    // file items sit directly behind its folder item.
    for (const OvString& name : subfolders) Add(source + name, target + name, true);
}

bool OvMoveCopyDirectory::Run(bool move)
{
    if (ran_) return false;
    ran_ = true;
    bool ok = true;
    for (Item& item : items_) {
        // A folder that cannot be created keeps done false, so a move never removes its source;
        // its files are still tried.
        if (item.folder) item.done = CreateDirectoryPath(item.target, false);
    }
    for (Item& item : items_) {
        // FALSE means an existing target file is replaced.
        if (!item.folder) item.done = CopyFileW(WithLongPathPrefix(item.source), WithLongPathPrefix(item.target), FALSE);
        ok = ok && item.done;
    }
    if (move) {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            if (!it->done) continue;
            // An emptied source folder goes; the folders above the job's sources are not ours.
            if (!it->folder)
                OvDeleteFile(it->source);
            else if (IsDirectoryEmpty(it->source, false, true))
                DeleteDirectory(it->source, nullptr, nullptr);
        }
    }
    return ok;
}

int OvMoveCopyDirectory::FileCount() const
{
    int count = 0;
    for (const Item& item : items_) count += item.folder ? 0 : 1;
    return count;
}
