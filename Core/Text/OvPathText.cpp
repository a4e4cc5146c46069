/*
 * Works only on the text of Windows paths. It tells drive and network paths apart, resolves "."
 * and ".." steps below the root, adds the long-path prefix to paths that are too long, and checks
 * that a relative path cannot climb out of its folder. WithLongPathPrefix calls ResolveDotSteps,
 * which calls IsAbsoluteLocalPath. None of them asks the file system.
 */
#include "Core/Text/OvPathText.h"

#include <cwctype>

namespace {

// A path of 260 or more characters gets the prefix.
constexpr int kMaxPlainPath = 259;

}  // namespace

OvString EnsureTrailingBackslash(const wchar_t* path)
{
    OvString result(path);
    // Two backslashes alone are returned as they are instead of being cut to one.
    if (result.IsEmpty() || result.Equals(L"\\\\")) return result;
    int n = result.Length();
    while (n > 0 && result[n - 1] == L'\\') --n;
    return result.Left(n) + L'\\';
}

bool IsAbsoluteLocalPath(const wchar_t* pathText)
{
    OvString path(pathText);
    // So "\\?\C:\x" is tested as "C:\x".
    if (path.StartsWith(L"\\\\?\\")) path = path.Mid(4);
    if (path.Length() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') return true;
    // A network path needs a letter or digit right after the two backslashes, so "\\.\x" fails.
    return path.Length() >= 3 && path[0] == L'\\' && path[1] == L'\\' && iswalnum(path[2]);
}

OvString ResolveDotSteps(const wchar_t* pathText)
{
    const OvString path(pathText);
    // A prefixed path, or any path that is not absolute, comes back as it is.
    if (path.StartsWith(L"\\\\?\\") || !IsAbsoluteLocalPath(path)) return path;
    // The root: "C:\" or "\\server\share\".
    int rootLength = 3;
    if (path.StartsWith(L"\\\\")) {
        // For "\\srv\share\a", server is 5 and share is 11, so the root "\\srv\share\" has length
        // 12; "\\srv\share" with no backslash after it is returned unchanged.
        const int server = path.Find(L'\\', 2);
        const int share = server < 0 ? -1 : path.Find(L'\\', server + 1);
        if (share < 0) return path;
        rootLength = share + 1;
    }
    OvString resolved = path.Left(rootLength);
    const int rootEnd = resolved.Length();
    const OvString rest = path.Mid(rootLength);
    int start = 0;
    // The <= lets the last step, the text after the final backslash, be handled; after a trailing
    // backslash that step is empty and is skipped.
    while (start <= rest.Length()) {
        int end = rest.Find(L'\\', start);
        if (end < 0) end = rest.Length();
        const OvString step = rest.Mid(start, end - start);
        if (step.Equals(L"..")) {
            // Drop the last step written (and its backslash), never the root.
            if (resolved.Length() > rootEnd) {
                // With resolved "C:\a\b\", the backslash before "b" is at 4, so ".." leaves
                // "C:\a\".
                const int slash = resolved.Left(resolved.Length() - 1).ReverseFind(L'\\');
                resolved = resolved.Left(slash < rootEnd - 1 ? rootEnd : slash + 1);
            }
        } else if (!step.IsEmpty() && !step.Equals(L".")) {
            resolved += step + L"\\";
        }
        start = end + 1;
    }
    // The result ends in a backslash only where the path did (or where it ended in a dot step).
    const bool trailing = path.EndsWith(L"\\") || path.EndsWith(L"\\.") || path.EndsWith(L"\\..");
    // "C:\a\.\b" builds "C:\a\b\" in the loop and loses the final backslash here; "C:\a\b\.."
    // keeps "C:\a\".
    if (!trailing && resolved.Length() > rootEnd) resolved = resolved.Left(resolved.Length() - 1);
    return resolved;
}

OvString WithLongPathPrefix(const wchar_t* pathText)
{
    OvString path(pathText);
    // A text containing "://" is taken for a URL and left alone.
    if (path.Length() <= kMaxPlainPath || path.StartsWith(L"\\\\?\\") || path.Find(L"://") >= 0) return path;
    path = ResolveDotSteps(path);
    // Resolving dot steps can shorten the path enough that no prefix is needed.
    if (path.Length() <= kMaxPlainPath) return path;
    // A network path loses its two leading backslashes behind "\\?\UNC\".
    if (path.StartsWith(L"\\\\")) return L"\\\\?\\UNC\\" + path.Mid(2);
    return L"\\\\?\\" + path;
}

OvString GetFolderOfPath(const wchar_t* path)
{
    OvString text(path);
    int slash = text.ReverseFind(L'\\');
    int forward = text.ReverseFind(L'/');
    // The separator that comes last wins: "a/b\c" gives "a/b\" and "a\b/c" gives "a\b/".
    if (forward > slash) slash = forward;
    return slash < 0 ? OvString() : text.Left(slash + 1);
}

bool IsContainedRelativePath(const wchar_t* path)
{
    const OvString text(path);
    // Any colon fails, which covers drive letters and stream names.
    if (text.IsEmpty() || text[0] == L'\\' || text[0] == L'/' || text.Find(L':') >= 0) return false;
    OvString step;
    for (int i = 0; i <= text.Length(); ++i) {
        // A backslash is fed in after the end, so the last step is checked like the others.
        const wchar_t c = i < text.Length() ? text[i] : L'\\';
        if (c != L'\\' && c != L'/') {
            step += c;
            continue;
        }
        // ".." climbs; a step of dots and blanks (".. ", "...") is read by Windows as one too.
        bool onlyDots = !step.IsEmpty();
        for (int k = 0; k < step.Length(); ++k)
            if (step[k] != L'.' && step[k] != L' ') onlyDots = false;
        // An empty step (from "a\\b") and "." pass; "..", "...", ". ." and a step of only blanks
        // fail.
        if (onlyDots && !step.Equals(L".")) return false;
        step.Empty();
    }
    return true;
}
