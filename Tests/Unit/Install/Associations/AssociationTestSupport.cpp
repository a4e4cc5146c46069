/*
 * Helpers for the association tests on top of the Win32 API. They provide a per-process temporary
 * folder and a per-process key under HKEY_CURRENT_USER, both absent when a test starts and removed
 * when it ends. They also write UTF-8 files into that folder, read and set single registry values,
 * and dump a whole key tree as sorted lines. PrivateKeyTest builds on PrivateFolderTest: its SetUp
 * calls the base SetUp first, and its TearDown calls the base TearDown last.
 */
#include "Tests/Unit/Install/Associations/AssociationTestSupport.h"

#include "Core/Text/OvStringFormat.h"

#include <algorithm>

namespace {

// The folder must end with a backslash, because both the search pattern and the child paths are
// built by appending to it. Files are deleted and subfolders recursed into, then the emptied
// folder is removed. The results of the delete calls are not checked, and a folder that does not
// exist simply yields no entries.
void RemoveFolder(const OvString& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder + L"*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const OvString name(found.cFileName);
            // Following "." or ".." would recurse into the folder itself or into its parent.
            if (name == L"." || name == L"..") continue;
            // The subfolder path gets a trailing backslash, which keeps the recursive call's
            // precondition.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveFolder(folder + name + L"\\");
            else
                DeleteFileW(folder + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder);
}

// Nothing is added when the key cannot be opened, which is why dumping a missing key gives an
// empty result. Otherwise the output is the key's own line, then its values sorted, then each
// subkey recursively in sorted order. The result therefore does not depend on the order in which
// the registry enumerates entries.
void Dump(HKEY base, const OvString& key, const std::wstring& shown, std::vector<std::wstring>& lines)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(base, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return;
    lines.push_back(shown);
    std::vector<std::wstring> values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        // nameLength and size are reset on every pass because RegEnumValueW overwrites them with
        // the lengths it read.
        DWORD nameLength = 512;
        BYTE data[4096];
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(handle, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        std::wstring text;
        // REG_SZ text is cut at the first null within size / 2 characters, so the stored
        // terminator does not show up in the line.
        if (type == REG_DWORD) text = std::to_wstring(*reinterpret_cast<DWORD*>(data));
        else if (type == REG_SZ) text.assign(reinterpret_cast<wchar_t*>(data), wcsnlen(reinterpret_cast<wchar_t*>(data), size / 2));
        else text = L"<" + std::to_wstring(size) + L" bytes>";
        // Each line has the form shown|name|type|text, with the type as its number. For example, a
        // DWORD value Count = 7 in subkey Sub gives "\Sub|Count|4|7". The root key's shown text is
        // empty.
        values.push_back(shown + L"|" + name + L"|" + std::to_wstring(type) + L"|" + text);
    }
    std::sort(values.begin(), values.end());
    lines.insert(lines.end(), values.begin(), values.end());
    std::vector<std::wstring> subkeys;
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        DWORD nameLength = 512;
        if (RegEnumKeyExW(handle, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.push_back(name);
    }
    // The handle is closed before recursing, so handles do not accumulate with depth. Each subkey
    // is opened again by its full path from base.
    RegCloseKey(handle);
    std::sort(subkeys.begin(), subkeys.end());
    for (const std::wstring& subkey : subkeys)
        Dump(base, key + L"\\" + subkey.c_str(), shown + L"\\" + subkey, lines);
}

}  // namespace

// A Unix path of the build becomes a drive Z: path. For example, "/src/a.xml" becomes
// "Z:\src\a.xml".
OvString BuildFilePath(const wchar_t* unixPath)
{
    OvString path = OvString(L"Z:") + unixPath;
    path.ReplaceChar(L'/', L'\\');
    return path;
}

void PrivateFolderTest::SetUp()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps concurrent test processes apart, and the trailing backslash is the form
    // RemoveFolder and WriteFile expect.
    folder_ = OvFormat(L"%sAssociation Tests %d\\", temp, static_cast<int>(GetCurrentProcessId()));
    // A folder left behind by an earlier process with the same id is removed first, so
    // CreateDirectoryW can succeed and each test starts empty.
    RemoveFolder(folder_);
    ASSERT_TRUE(CreateDirectoryW(folder_, nullptr)) << GetLastError();
}

void PrivateFolderTest::TearDown()
{
    RemoveFolder(folder_);
}

OvString PrivateFolderTest::WriteFile(const OvString& name, const std::wstring& text)
{
    const OvString path = folder_ + name;
    // Each backslash past folder_ marks an intermediate folder, created in order. For example,
    // "Data\Default Resources\x.xml" creates "Data" and then "Data\Default Resources". Folders
    // that already exist make CreateDirectoryW fail without effect.
    const OvString folder = path.Left(path.ReverseFind(L'\\') + 1);
    // Folders on the way.
    for (int at = folder_.Length(); at < folder.Length(); ++at)
        if (folder[at] == L'\\') CreateDirectoryW(folder.Left(at), nullptr);
    // The first call only measures the UTF-8 byte count, and the second fills a buffer of exactly
    // that size. Empty text gives 0 bytes and an empty file.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr, nullptr);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path.c_str();
    DWORD written = 0;
    ::WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

void PrivateKeyTest::SetUp()
{
    PrivateFolderTest::SetUp();
    key_ = OvFormat(L"Software\\Orvane Association Tests %d", static_cast<int>(GetCurrentProcessId()));
    // The key is deleted before the test as well as after it, so a key left by an earlier process
    // with the same id cannot leak into assertions such as KeyExists.
    RegDeleteTreeW(HKEY_CURRENT_USER, key_);
}

void PrivateKeyTest::TearDown()
{
    // The key is removed before the folder, the reverse of the order in SetUp.
    RegDeleteTreeW(HKEY_CURRENT_USER, key_);
    PrivateFolderTest::TearDown();
}

std::vector<std::wstring> DumpTree(HKEY base, const OvString& key)
{
    std::vector<std::wstring> lines;
    Dump(base, key, L"", lines);
    return lines;
}

std::wstring ReadString(HKEY base, const OvString& key, const wchar_t* name)
{
    HKEY handle = nullptr;
    // "<missing>" covers both a missing key and a missing value, so callers can compare against
    // one text.
    if (RegOpenKeyExW(base, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return L"<missing>";
    wchar_t data[2048];
    DWORD size = sizeof data;
    DWORD type = 0;
    const LONG result = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) return L"<missing>";
    if (type != REG_SZ) return L"<type " + std::to_wstring(type) + L">";
    return std::wstring(data, wcsnlen(data, size / 2));
}

// The return type is long long so that every DWORD, including 0xFFFFFFFF, stays distinct from the
// -1 that stands for a missing value or another type.
long long ReadDword(HKEY base, const OvString& key, const wchar_t* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(base, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return -1;
    DWORD data = 0;
    DWORD size = sizeof data;
    DWORD type = 0;
    const LONG result = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long long>(data) : -1;
}

void SetString(HKEY base, const OvString& key, const wchar_t* name, const wchar_t* data)
{
    HKEY handle = nullptr;
    // RegCreateKeyExW creates every missing key along the path. The ASSERT returns from this
    // helper on failure, and the test itself then continues.
    ASSERT_EQ(RegCreateKeyExW(base, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
    // The size includes the terminating null, as REG_SZ data is stored with it.
    RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                   static_cast<DWORD>((wcslen(data) + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

void SetDword(HKEY base, const OvString& key, const wchar_t* name, DWORD data)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(base, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
    RegSetValueExW(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(handle);
}

bool KeyExists(HKEY base, const OvString& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(base, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// An empty array gives an empty string, and so does an array holding one empty item. For example,
// {"a", "b"} gives "a,b".
std::wstring Joined(const OvStringArray& items)
{
    std::wstring text;
    for (int i = 0; i < items.GetCount(); ++i) {
        if (i) text += L",";
        text += items[i].c_str();
    }
    return text;
}
