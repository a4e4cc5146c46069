/*
 * Path and file utilities built on the Win32 file API and on the tools library's file-system
 * service from the service slots. Folder existence goes through that service and is reported as
 * false when the slot is empty, while file tests, sizes, deletion and moves call the system
 * directly with the long-path prefix. MakeValidPath and MakeAbsolutePath only rewrite texts.
 * SafeReplaceFile, DeleteDirectory, CreateDirectoryPath and RemoveEmptyParents combine the lower
 * helpers and the directory enumerator.
 */
#include "Core/Files/OvFileSystem.h"

#include "Core/Base/OvServiceSlots.h"
#include "Core/Files/DirectoryEnumerator.h"
#include "Core/Text/OvLog.h"
#include "Core/Props/OvStoredFormats.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringNames.h"
#include "Core/Text/OvStringFormat.h"
#include "Core/Text/OvStringNumbers.h"

#include <windows.h>

#include <cwctype>

namespace {

IOvFileSystemService* FileSystemService()
{
    return OvServices().fileSystem;
}

// The product's temp folder (filled in by the runtime layer), else the system's.
OvString TempFolder()
{
    // The runtime layer's callback is used first. GetTempPathW's answer is taken only when it fits
    // the buffer, because a larger return value is the size it needs.
    if (auto folder = OvServices().tempFolder.load()) return OvString(folder().c_str());
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, path);
    return n > 0 && n <= MAX_PATH ? OvString(path) : OvString();
}

// Only the backslash separates here; a forward slash is later turned into '_' by MakeValidPath.
bool IsSeparator(wchar_t c) { return c == L'\\'; }

// Replaces every occurrence of from by to; answers whether anything changed.
bool ReplaceAll(OvString& text, const wchar_t* from, const wchar_t* to)
{
    bool changed = false;
    // The search resumes where the replacement was put, so a blank left before the new backslash
    // is not seen again. For "a  \" (two blanks), one pass removes a single blank, which is why
    // MakeValidPath repeats its round until nothing changes.
    for (int at = text.Find(from); at >= 0; at = text.Find(from, at)) {
        text = text.Left(at) + to + text.Mid(at + static_cast<int>(wcslen(from)));
        changed = true;
    }
    return changed;
}

// Whether two names lead to one file: the same full path ignoring case, or the same file index
// on the same volume (other spellings, links).
bool IsSameFile(const OvString& first, const OvString& second)
{
    // The textual comparison runs first; files are opened only when the full paths differ.
    if (CompareNoCase(GetFullPath(first), GetFullPath(second)) == 0) return true;
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const OvString paths[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        // With no data access and backup semantics, folders open too. A name that cannot be opened
        // or read makes the answer false.
        HANDLE file = CreateFileW(WithLongPathPrefix(paths[i]), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const bool read = GetFileInformationByHandle(file, &info[i]) != 0;
        CloseHandle(file);
        if (!read) return false;
    }
    // A zero file index is never taken as a match.
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow &&
           (info[0].nFileIndexHigh | info[0].nFileIndexLow) != 0;
}

}  // namespace

OvString MakeValidPath(const wchar_t* pathText)
{
    OvString path(pathText);
    path.Trim();
    // The "\\?\" prefix is taken off for the clean-up and put back at the end, so its '?' is not
    // turned into '_'.
    const bool longPrefix = path.StartsWithNoCase(L"\\\\?\\");
    if (longPrefix) path = path.Mid(4);

    // Blanks and dots before a backslash and blanks after one disappear.
    while (ReplaceAll(path, L" \\", L"\\") | ReplaceAll(path, L".\\", L"\\") | ReplaceAll(path, L"\\ ", L"\\")) {
    }
    // Runs of backslashes become one, except for the leading pair of a network path.
    OvString collapsed;
    // The loop above joins the tests with | rather than ||, so all three rewrites run in each
    // round, and it stops only after a round changes nothing. Here, starting at index 2 keeps a
    // leading pair: "\\srv\\a" becomes "\\srv\a".
    for (int i = 0; i < path.Length(); ++i) {
        if (i >= 2 && IsSeparator(path[i]) && IsSeparator(path[i - 1])) continue;
        collapsed += path[i];
    }
    path = collapsed;

    // The drive colon is noted before ':' becomes '_', so that it can be put back at index 1.
    const bool drive = path.Length() >= 2 && path[1] == L':';
    wchar_t* chars = path.GetBuffer(0);
    for (int i = 0; i < path.Length(); ++i) {
        wchar_t c = chars[i];
        // Control characters become blanks, and each listed character becomes '_'.
        if (c < 0x20) chars[i] = L' ';
        else if (wcschr(L":/*?\"<>|", c)) chars[i] = L'_';
    }
    path.ReleaseBuffer(path.Length());
    if (drive) {
        chars = path.GetBuffer(0);
        chars[1] = L':';
        path.ReleaseBuffer(path.Length());
        // A bare "C:" gains a backslash, and "C:dir" becomes "C:\dir".
        if (path.Length() == 2) path += L'\\';
        else if (path[2] != L'\\') path = path.Left(2) + L"\\" + path.Mid(2);
    }

    constexpr int kMaxLength = 252;
    // Only the last title is shortened, in front of its extension, and only when more than one
    // character of it would remain; otherwise the path stays long. Example: at 260 characters the
    // excess is 8, so a 20-character title is cut to 12 and the extension is kept.
    if (path.Length() > kMaxLength) {
        const int excess = path.Length() - kMaxLength;
        const int slash = path.ReverseFind(L'\\');
        int dot = path.ReverseFind(L'.');
        // A dot in a folder name, before the last backslash, is no extension, so the title then
        // runs to the end.
        if (dot <= slash) dot = path.Length();
        const int titleLength = dot - slash - 1;
        if (titleLength - excess > 1) path = path.Left(dot - excess) + path.Mid(dot);
    }
    return longPrefix ? L"\\\\?\\" + path : path;
}

bool MakeAbsolutePath(const wchar_t* baseText, OvString& relative)
{
    const OvString base(baseText);
    // Relative is left unchanged and false is returned when either text is empty, when relative is
    // already rooted at a drive or a network share, or when base fails IsPlainLocalPath.
    if (base.IsEmpty() || relative.IsEmpty()) return false;
    if (relative.StartsWith(L"\\\\") ||
        (relative.Length() >= 3 && iswalpha(relative[0]) && relative[1] == L':' && relative[2] == L'\\'))
        return false;
    if (!IsPlainLocalPath(base)) return false;

    OvStringArray pieces;
    pieces.Split(base, L"\\");
    // The root: "C:" or the "\\server\share" pieces, which ".." never removes.
    const int rootPieces = base.StartsWith(L"\\\\") ? 4 : 1;
    // A relative starting with '\' is taken from the root of base. Otherwise the last piece of a
    // base without a trailing backslash is dropped when it holds a dot, as a file name: base
    // "C:\a\b.txt" with "c.txt" gives "C:\a\c.txt", but base "C:\a\b" gives "C:\a\b\c.txt".
    if (relative.StartsWith(L"\\")) {
        pieces.SetCount(pieces.GetCount() < rootPieces ? pieces.GetCount() : rootPieces);
    } else if (!base.EndsWith(L"\\") && pieces.GetCount() > rootPieces &&
               pieces[pieces.GetCount() - 1].Find(L'.') >= 0) {
        pieces.RemoveAt(pieces.GetCount() - 1);
    }
    OvStringArray more;
    more.Split(relative, L"\\");
    for (const OvString& piece : more) {
        // ".." stops at the root: "C:\a" with "..\..\x" gives "C:\x". Empty pieces are skipped,
        // but "." has no special meaning and is kept as a piece.
        if (piece.Equals(L"..")) {
            if (pieces.GetCount() > rootPieces) pieces.RemoveAt(pieces.GetCount() - 1);
        } else if (!piece.IsEmpty()) {
            pieces.Add(piece);
        }
    }
    OvString joined = pieces.Join(L"\\");
    if (relative.EndsWith(L"\\")) joined += L'\\';
    relative = joined;
    return true;
}

OvString GetFullPath(const wchar_t* pathText)
{
    OvString path(pathText);
    wchar_t full[MAX_PATH + 1];
    // GetFullPathNameW returns the size it needs when the buffer is too small, so n above MAX_PATH
    // means it did not fit.
    DWORD n = GetFullPathNameW(path, MAX_PATH + 1, full, nullptr);
    if (n > 0 && n <= MAX_PATH) return OvString(full);
    // Longer than the system's answer may be: the dot steps resolved in the text.
    return ResolveDotSteps(path);
}

bool FileExists(const wchar_t* path)
{
    if (!path || !*path) return false;
    // A missing path gives INVALID_FILE_ATTRIBUTES, and a folder fails the directory-bit test, so
    // both report false.
    DWORD attributes = GetFileAttributesW(WithLongPathPrefix(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const wchar_t* path)
{
    if (!path || !*path) return false;
    DWORD attributes = GetFileAttributesW(WithLongPathPrefix(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const wchar_t* path)
{
    IOvFileSystemService* service = FileSystemService();
    // With the service slot empty every folder is reported missing, which also makes
    // DirectoryEnumerator::Start fail.
    return service && service->FolderExists(EnsureTrailingBackslash(path), 0);
}

int64_t GetLocalFileSize(const wchar_t* path)
{
    if (!path || !*path) return -1;
    WIN32_FIND_DATAW found;
    // The size comes from the directory entry without opening the file; the halves are joined, so
    // high 1 and low 0 give 4294967296.
    HANDLE search = FindFirstFileW(WithLongPathPrefix(path), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    FindClose(search);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return (static_cast<int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

bool OvDeleteFile(const wchar_t* pathText)
{
    if (!pathText || !*pathText) return false;
    OvString path = WithLongPathPrefix(pathText);
    // Attributes are reset first because DeleteFileW refuses a read-only file.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path) != 0;
}

bool CreateDirectoryPath(const wchar_t* pathText, bool testWriting)
{
    OvString path(pathText);
    IOvFileSystemService* service = FileSystemService();
    if (path.IsEmpty() || !service) return false;
    // A path that is not absolute and local is not created, which counts as success only when no
    // writing test is asked for.
    if (!IsAbsoluteLocalPath(path)) return !testWriting;
    if (!service->FolderExists(EnsureTrailingBackslash(path), 0)) {
        if (!service->IsValidPath(path, 0)) return false;
        OvStringArray missing;
        OvString walk = path;
        // Walks upward, trimming trailing backslashes, and collects each missing folder until one
        // exists or fewer than two characters remain. With only "C:\a" present, "C:\a\b\c"
        // collects "C:\a\b\c" and then "C:\a\b".
        for (;;) {
            int n = walk.Length();
            while (n > 0 && walk[n - 1] == L'\\') --n;
            walk = walk.Left(n);
            if (walk.Length() < 2 || service->FolderExists(EnsureTrailingBackslash(walk), 0)) break;
            missing.Add(walk);
            int slash = walk.ReverseFind(L'\\');
            if (slash < 0) break;
            walk = walk.Left(slash);
        }
        // Creates them from the outermost inwards. A failed CreateDirectoryW is passed over, but a
        // folder the service then cannot see ends the loop, and the check after it decides the
        // result.
        for (int i = missing.GetCount() - 1; i >= 0; --i) {
            if (!CreateDirectoryW(WithLongPathPrefix(missing[i]), nullptr)) continue;
            if (!service->FolderExists(EnsureTrailingBackslash(missing[i]), 0)) break;
        }
        if (!service->FolderExists(EnsureTrailingBackslash(path), 0)) return false;
    }
    return testWriting ? IsDirectoryWritable(path) : true;
}

bool IsDirectoryWritable(const wchar_t* folderText)
{
    const OvString folder = EnsureTrailingBackslash(folderText);
    // Opening the folder with FILE_ADD_FILE access asks directly whether files may be added. When
    // that open fails, a real test file is written and deleted instead.
    HANDLE handle = CreateFileW(WithLongPathPrefix(folder), FILE_ADD_FILE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return true;
    }
    // The thread id in the name keeps threads testing the same folder from sharing one test file.
    const OvString test =
        OvFormat(L"%sDirectory Write Test (%d).tmp", folder, static_cast<int64_t>(GetCurrentThreadId()));
    HANDLE file = CreateFileW(WithLongPathPrefix(test), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, "test", 4, &written, nullptr) && written == 4;
    CloseHandle(file);
    OvDeleteFile(test);
    return ok;
}

bool SafeReplaceFile(const wchar_t* targetText, const wchar_t* replacementText)
{
    const OvString target(targetText);
    const OvString replacement(replacementText);
    const wchar_t* scope = L"OvFileSystem::SafeReplaceFile";
    // The file put in its own place would be renamed away and deleted: refuse, touch nothing.
    if (!target.IsEmpty() && !replacement.IsEmpty() && IsSameFile(target, replacement)) {
        OvLogWrite(scope, L"Target and replacement are the same file: " + target);
        return false;
    }
    bool ok = false;
    // The replacement must exist as a file, since GetLocalFileSize gives -1 for folders and
    // missing names.
    if (GetLocalFileSize(replacement) >= 0 && !target.IsEmpty()) {
        if (!FileExists(target)) {
            ok = MoveFileW(WithLongPathPrefix(replacement), WithLongPathPrefix(target)) != 0;
        } else {
            // The original is renamed to an unused name, the replacement is moved in, and only
            // then is the original deleted. If the second move fails, the original is moved back.
            const OvString saved = MakeUnusedName(target);
            if (!MoveFileW(WithLongPathPrefix(target), WithLongPathPrefix(saved))) {
                OvLogWrite(scope, L"Error renaming original file");
            } else if (!MoveFileW(WithLongPathPrefix(replacement), WithLongPathPrefix(target))) {
                MoveFileW(WithLongPathPrefix(saved), WithLongPathPrefix(target));
                OvLogWrite(scope, L"Error moving new file into place of original name");
            } else {
                OvDeleteFile(saved);
                ok = true;
            }
        }
    }
    // On failure the replacement file is deleted, so a caller cannot retry with it.
    if (!ok) OvDeleteFile(replacement);
    return ok;
}

OvString MakeUnusedName(const wchar_t* pathText)
{
    OvString path(pathText);
    // Each round splits the current name again, so NextCounterName works on an already numbered
    // title. FileExists is false for folders, so a folder's name counts as unused.
    while (FileExists(path)) {
        const int slash = path.ReverseFind(L'\\');
        int dot = path.ReverseFind(L'.');
        if (dot <= slash) dot = path.Length();
        const OvString folder = path.Left(slash + 1);
        // Example: for "C:\x\a.txt", slash is 4 and dot is 6, so the title is "a" and the
        // extension ".txt".
        const OvString title = path.Mid(slash + 1, dot - slash - 1);
        const OvString extension = path.Mid(dot);
        path = folder + NextCounterName(title) + extension;
    }
    return path;
}

bool DeleteDirectory(const wchar_t* folderText, const OvStringArray* keepExtensions, const OvStringArray* keepNames)
{
    const OvString folder = EnsureTrailingBackslash(folderText);
    if (folder.IsEmpty()) return false;
    bool kept = false;
    DirectoryEnumerator entries;
    // Depth first: each subfolder is emptied recursively and then checked with DirectoryExists. A
    // surviving subfolder or a kept file sets kept and leaves this folder in place. When Start
    // fails, only the removal below runs.
    for (bool more = entries.Start(folder); more; more = entries.Next()) {
        const OvFileLocation& entry = entries.Current();
        if (entries.IsFolder()) {
            if (entries.FindData().dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // A link to a folder elsewhere: the link goes, what it points to is not ours.
                const OvString link = entry.GetPath().Left(entry.GetPath().Length() - 1);
                if (!RemoveDirectoryW(WithLongPathPrefix(link))) kept = true;
                continue;
            }
            DeleteDirectory(entry.GetPath(), keepExtensions, keepNames);
            if (DirectoryExists(entry.GetPath())) kept = true;
            continue;
        }
        // Take gives each entry empty properties, so here the type falls back to the extension.
        const OvString type = entry.Properties().GetString(L"FileType", entry.GetExtension());
        const bool keep = (keepExtensions && keepExtensions->FindInArray(type, false) >= 0) ||
                          (keepNames && keepNames->FindInArray(entry.GetFileName(), false) >= 0);
        if (keep)
            kept = true;
        else
            OvDeleteFile(entry.GetPath());
    }
    if (!kept) {
        const OvString path = folder.Left(folder.Length() - 1);
        // A plain removal that fails is retried with the "\\?\" prefix. The result is true even
        // when something was kept or the removal failed.
        if (!RemoveDirectoryW(path) && !path.StartsWith(L"\\\\?\\")) RemoveDirectoryW(L"\\\\?\\" + path);
    }
    return true;
}

// Files named "Thumbs.db" are ignored, so a folder holding only that file counts as empty. A
// folder the enumerator cannot start on also counts as empty.
bool IsDirectoryEmpty(const wchar_t* folder, bool recurse, bool foldersCount)
{
    DirectoryEnumerator entries;
    for (bool more = entries.Start(folder); more; more = entries.Next()) {
        if (entries.IsFolder()) {
            if (recurse) {
                if (!IsDirectoryEmpty(entries.Current().GetPath(), true, foldersCount)) return false;
            } else if (foldersCount) {
                return false;
            }
        } else if (CompareNoCase(entries.Current().GetFileName(), L"Thumbs.db") != 0) {
            return false;
        }
    }
    return true;
}

void RemoveEmptyParents(const wchar_t* folderText)
{
    OvString folder(folderText);
    if (folder.EndsWith(L"\\")) folder = folder.Left(folder.Length() - 1);
    // Stops at the first folder that holds anything, or once the path is shorter than three
    // characters: "C:\a\b", with both folders empty, removes b, then a, and stops at "C:".
    while (folder.Length() >= 3 && IsDirectoryEmpty(folder, false, true)) {
        DeleteDirectory(folder, nullptr, nullptr);
        const int slash = folder.ReverseFind(L'\\');
        if (slash < 0) break;
        folder = folder.Left(slash);
    }
}

OvString MakeTemporaryFileName(const wchar_t* baseFolder, bool addThreadNumber, const wchar_t* nameText)
{
    OvString folder(baseFolder);
    folder = folder.IsEmpty() ? TempFolder() : EnsureTrailingBackslash(folder);
    const OvString name(nameText);
    // The name is split at its last dot, and the thread number goes in front of the extension, so
    // "log.txt" on thread 42 gives "log - 42.txt" in the folder, made unused. A trailing dot with
    // nothing after it is dropped.
    const int dot = name.ReverseFind(L'.');
    OvString path = folder + (dot < 0 ? name : name.Left(dot));
    if (addThreadNumber) path += OvFormat(L" - %d", static_cast<int64_t>(GetCurrentThreadId()));
    if (dot >= 0 && dot + 1 < name.Length()) path += L"." + name.Mid(dot + 1);
    return MakeUnusedName(path);
}

OvString FormatSize(int64_t bytes)
{
    const bool negative = bytes < 0;
    // Negating in unsigned arithmetic gives the magnitude of the most negative value without
    // signed overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
    static const wchar_t* const units[] = {L"KB", L"MB", L"GB", L"TB", L"PB"};
    int unit = -1;
    // Picks the largest unit the value reaches: 1536 bytes reaches 1024, so it scales to 1.5 and
    // shows one decimal as KB. Below 1024 plain bytes are shown, and a value of 100 or more in its
    // unit shows no decimals.
    for (int k = 4; k >= 0; --k) {
        if (magnitude >= (1ull << (10 * (k + 1)))) {
            unit = k;
            break;
        }
    }
    OvString text;
    if (unit < 0) {
        text = OvFormat(L"%d bytes", static_cast<int64_t>(magnitude));
    } else {
        const double scaled = static_cast<double>(magnitude) / static_cast<double>(1ull << (10 * (unit + 1)));
        text = DoubleToText(scaled, scaled >= 100 ? 0 : 1) + L" " + units[unit];
    }
    return negative ? L"-" + text : text;
}

bool GetFreeDiskSpace(const wchar_t* pathText, int64_t* freeToCaller, int64_t* total, int64_t* totalFree)
{
    OvString path(pathText);
    if (path.IsEmpty()) return false;
    // A lone drive letter such as "C" becomes "C:".
    if (path.Length() == 1) path += L':';
    for (;;) {
        ULARGE_INTEGER a, b, c;
        if (GetDiskFreeSpaceExW(path, &a, &b, &c)) {
            if (freeToCaller) *freeToCaller = static_cast<int64_t>(a.QuadPart);
            if (total) *total = static_cast<int64_t>(b.QuadPart);
            if (totalFree) *totalFree = static_cast<int64_t>(c.QuadPart);
            return true;
        }
        // On failure the path is cut at its last backslash and tried again, so a folder that does
        // not exist yet is measured by its nearest ancestor: "C:\new\sub" tries "C:\new" and then
        // "C:". A backslash before index 2 ends the walk with false.
        int n = path.Length();
        while (n > 0 && path[n - 1] == L'\\') --n;
        int slash = path.Left(n).ReverseFind(L'\\');
        if (slash < 2) return false;
        path = path.Left(slash);
    }
}
