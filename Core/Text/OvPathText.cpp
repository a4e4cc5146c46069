#include "Core/Text/OvPathText.h"

#include <cwctype>

namespace {

constexpr int kMaxPlainPath = 259;

}  // namespace

OvString EnsureTrailingBackslash(const wchar_t* path)
{
    OvString result(path);
    if (result.IsEmpty() || result.Equals(L"\\\\")) return result;
    int n = result.Length();
    while (n > 0 && result[n - 1] == L'\\') --n;
    return result.Left(n) + L'\\';
}

bool IsAbsoluteLocalPath(const wchar_t* pathText)
{
    OvString path(pathText);
    if (path.StartsWith(L"\\\\?\\")) path = path.Mid(4);
    if (path.Length() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') return true;
    return path.Length() >= 3 && path[0] == L'\\' && path[1] == L'\\' && iswalnum(path[2]);
}

OvString WithLongPathPrefix(const wchar_t* pathText)
{
    OvString path(pathText);
    if (path.Length() <= kMaxPlainPath || path.StartsWith(L"\\\\?\\") || path.Find(L"://") >= 0) return path;
    if (path.StartsWith(L"\\\\")) return L"\\\\?\\UNC\\" + path.Mid(2);
    return L"\\\\?\\" + path;
}

OvString GetFolderOfPath(const wchar_t* path)
{
    OvString text(path);
    int slash = text.ReverseFind(L'\\');
    int forward = text.ReverseFind(L'/');
    if (forward > slash) slash = forward;
    return slash < 0 ? OvString() : text.Left(slash + 1);
}
