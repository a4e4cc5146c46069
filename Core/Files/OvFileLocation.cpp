#include "Core/Files/OvFileLocation.h"

#include "Core/Base/OvServiceSlots.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Props/OvStoredFormats.h"

#include <windows.h>

#include <cwctype>
#include <string>

namespace {

constexpr int kMaxPlainPath = 260;

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// %XX escapes decoded as UTF-8 bytes.
OvString DecodeUrlEscapes(const OvString& text)
{
    std::string bytes;
    for (int i = 0; i < text.Length(); ++i) {
        wchar_t c = text[i];
        // An escape needs two hex digits after the '%'; a '%' without them is copied as it is.
        if (c == L'%' && i + 2 < text.Length() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // Escapes are gathered as raw bytes, so consecutive escapes forming one multi-byte
            // UTF-8 sequence decode together into one character in the final conversion.
            bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (c < 0x80) {
            // Plain ASCII is copied as one byte, and other characters are re-encoded as UTF-8 so
            // that they decode again next to the escaped bytes.
            bytes += static_cast<char>(c);
        } else {
            char encoded[4];
            int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, encoded, 4, nullptr, nullptr);
            bytes.append(encoded, n > 0 ? n : 0);
        }
    }
    // The first call measures the UTF-16 length and the second writes it; an empty byte string
    // leaves the result empty.
    int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    OvString decoded;
    if (units > 0) {
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), decoded.GetBuffer(units), units);
        decoded.ReleaseBuffer(units);
    }
    return decoded;
}

OvString Backslashes(const OvString& text)
{
    OvString out(text);
    out.ReplaceChar(L'/', L'\\');
    return out;
}

}  // namespace

OvFileLocation::OvFileLocation(const wchar_t* text)
{
    Unpack(text, true);
}

OvFileLocation::OvFileLocation(const wchar_t* path, const OvPropertyMap& properties) : properties_(properties)
{
    Unpack(path, false);
}

void OvFileLocation::Unpack(const wchar_t* text, bool clearProperties)
{
    path_ = UnpackLocationText(text, properties_, clearProperties);
}

OvString OvFileLocation::Normalized() const
{
    OvString path = path_;
    if (path.StartsWithNoCase(L"file://")) {
        path = path.Mid(7);
        if (path.StartsWithNoCase(L"localhost/")) path = path.Mid(10);
        // "file:///C:/..." leaves "/C:/...": the slash before a drive letter is not part of the path.
        if (path.Length() >= 3 && path[0] == L'/' && iswalpha(path[1]) && path[2] == L':') path = path.Mid(1);
        path = Backslashes(DecodeUrlEscapes(path));
    } else if (path.Find(L"://") < 0) {
        path = Backslashes(path);
    }
    // The prefix is 16 characters long, so Mid(16) keeps what follows it: with install folder
    // "D:\Prog\", "(Install Drive):\data" becomes "D:\data". With the slot empty, the prefix
    // simply disappears.
    if (path.StartsWithNoCase(L"(Install Drive):")) {
        // The install folder of this process (filled in by the runtime layer).
        auto installFolder = OvServices().installFolder.load();
        const OvString install = installFolder ? OvString(installFolder().c_str()) : OvString();
        path = install.Left(2) + path.Mid(16);
    }
    // Only local names get the long-path prefix; URLs are never prefixed.
    if (path.Find(L"://") < 0 && path.Length() > kMaxPlainPath) path = WithLongPathPrefix(path);
    return path;
}

OvString OvFileLocation::SplittablePath() const
{
    if (!IsUrl()) return path_;
    const int query = path_.ReverseFind(L'?');
    return query < 0 ? path_ : path_.Left(query);
}

int OvFileLocation::FolderEnd(const OvString& path) const
{
    // The scheme and its "://" never hold the folder's end.
    const int scheme = path.Find(L"://");
    const int from = scheme < 0 ? 0 : scheme + 3;
    int end = -1;
    for (int i = from; i < path.Length(); ++i)
        if (path[i] == L'/' || path[i] == L'\\') end = i;
    return end;
}

OvString OvFileLocation::GetFolder() const
{
    const OvString path = SplittablePath();
    // A folder end of -1 gives Left(0), an empty folder.
    return path.Left(FolderEnd(path) + 1);
}

OvString OvFileLocation::GetFileName() const
{
    const OvString path = SplittablePath();
    const int end = FolderEnd(path);
    // A URL with no slash after its scheme has no file name, whereas a local name without
    // separators is all file name.
    if (end < 0 && path.Find(L"://") >= 0) return OvString();
    return path.Mid(end + 1);
}

OvString OvFileLocation::GetTitle() const
{
    const OvString name = GetFileName();
    // Only the file name is searched for the dot, so dots in folder names do not count: "a.tar.gz"
    // has title "a.tar" and extension "gz".
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

OvString OvFileLocation::GetExtension() const
{
    const OvString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? OvString() : name.Mid(dot + 1);
}

bool FileExists(const OvFileLocation& location, bool useTools)
{
    const OvString path = location.Normalized();
    if (path.IsEmpty()) return false;
    if (useTools) {
        // An empty service slot falls through to the attribute test below, which reports folders
        // as not existing.
        if (IOvFileSystemService* service = OvServices().fileSystem)
            return service->FileExists(path, 0);
    }
    return FileExists(path.c_str());
}

int64_t GetFileSize(const OvFileLocation& location, bool)
{
    // URLs give -1 without any request being made.
    if (location.IsUrl()) return -1;
    return GetLocalFileSize(location.Normalized());
}
