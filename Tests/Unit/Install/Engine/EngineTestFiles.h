/*
 * Test helpers for the file copy that use only the file system and the registry. NewTempFolder
 * gives a new folder path for each call and each process; WriteBytes and CopyFixture create the
 * missing parent folders before writing. ReadBytes returns a marker string instead of failing when
 * a file is missing. RemoveTree and TakePendingRenames let a test clean up after itself: the first
 * deletes a folder tree, the second removes the restart renames that mention a path.
 */
#pragma once
// Test support for the file copy: a temporary folder of the test's own, the version fixtures and
// small file helpers.

#include "Core/Text/OvString.h"
#include "Core/Text/OvStringFormat.h"
#include "Tests/Support/BuildPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

namespace EngineTestFiles {

// A fixture library by its version ("1_2_3_4", "none").
inline OvString Fixture(const wchar_t* version)
{
    // The version text becomes part of the file name: "1_2_3_4" gives the fixture folder plus
    // "VersionFixture_1_2_3_4.dll", which BuildFile then resolves.
    return BuildFile(OvFormat(L"%sVersionFixture_%s.dll", OV_FIXTURE_FOLDER, version));
}

inline OvString NewTempFolder(const wchar_t* name)
{
    // Adding the process id and this counter keeps repeated calls and parallel test processes
    // apart. For example, the second call for "File Copy" in process 4120 gives "<temp>File Copy
    // 4120-2\". The result ends with a backslash, so callers append names directly.
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return OvFormat(L"%s%s %d-%d\\", temp, name, static_cast<int64_t>(GetCurrentProcessId()), ++counter);
}

inline void RemoveTree(const OvString& folder)
{
    WIN32_FIND_DATAW found;
    // folder must end with a backslash, because "*" is appended to it to list its contents.
    HANDLE search = FindFirstFileW(folder + L"*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            OvString name(found.cFileName);
            // The listing includes the folder itself and its parent, which must not be followed.
            if (name.Equals(L".") || name.Equals(L"..")) continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(folder + name + L"\\");
            } else {
                // Clearing the attributes first lets read-only files be deleted too.
                SetFileAttributesW(folder + name, FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(folder + name);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // The folder can only go once its contents are gone; a failure to remove it is ignored.
    RemoveDirectoryW(folder);
}

inline void MakeFolders(const OvString& path)
{
    // Starting at index 3 skips the backslash of a drive root such as "C:\". Each later backslash
    // ends a folder to create. "C:\a\b\f.txt" creates C:\a and then C:\a\b, but not the file name
    // after the last backslash. A path ending in a backslash creates its last folder as well.
    for (int i = 3; i < path.Length(); ++i)
        if (path[i] == L'\\') CreateDirectoryW(path.Left(i), nullptr);
}

inline void WriteBytes(const OvString& path, const std::string& bytes)
{
    MakeFolders(path);
    // CREATE_ALWAYS truncates an existing file, so the result holds exactly bytes.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT returns only from this helper, and the test goes on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path.c_str();
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

inline std::string ReadBytes(const OvString& path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    // A readable marker instead of an empty string, so a missing file never passes for an empty
    // one.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char block[65536];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) bytes.append(block, read);
    CloseHandle(file);
    return bytes;
}

inline void CopyFixture(const wchar_t* version, const OvString& target)
{
    MakeFolders(target);
    ASSERT_TRUE(CopyFileW(Fixture(version), target, FALSE)) << target.c_str() << " " << GetLastError();
}

// The pairs of the pending renames at the restart that mention text, removed from the registry.
inline std::vector<std::wstring> TakePendingRenames(const OvString& text)
{
    std::vector<std::wstring> found;
    HKEY key;
    // Without write access to this key, nothing is found and nothing is changed.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return found;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        size > 0) {
        // The size is in bytes; two extra zero characters guarantee that the last string is
        // terminated even if the stored data is not.
        std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, 0);
        RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size);
        std::vector<std::wstring> items;
        // The value is a series of zero-terminated strings. The final empty string from the
        // closing double zero also becomes an item, which leaves an odd count whose last item the
        // pair loop skips.
        for (const wchar_t* p = data.data(); p < data.data() + size / sizeof(wchar_t);) {
            std::wstring item(p);
            items.push_back(item);
            p += item.size() + 1;
        }
        std::wstring kept;
        std::wstring needle(OvString(text).MakeLower().c_str());
        // Items are taken as (source, target) pairs and matched case-insensitively against text. A
        // matching pair is returned as "source|target"; the other pairs are kept in their order.
        for (size_t i = 0; i + 1 < items.size(); i += 2) {
            std::wstring pair = items[i] + L"|" + items[i + 1];
            std::wstring lower = pair;
            for (wchar_t& c : lower) c = towlower(c);
            if (lower.find(needle) != std::wstring::npos) {
                found.push_back(pair);
            } else {
                kept += items[i] + L'\0' + items[i + 1] + L'\0';
            }
        }
        // If no pair is left, the whole value is deleted. Otherwise the rest is written back with
        // one more zero, which closes the multi-string.
        if (kept.empty()) {
            RegDeleteValueW(key, L"PendingFileRenameOperations");
        } else {
            kept += L'\0';
            RegSetValueExW(key, L"PendingFileRenameOperations", 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(kept.data()), static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
        }
    }
    RegCloseKey(key);
    return found;
}

}  // namespace EngineTestFiles
