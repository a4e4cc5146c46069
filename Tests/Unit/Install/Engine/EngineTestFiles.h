#pragma once
// Test support for the file copy: a temporary folder of the test's own, the version fixtures and
// small file helpers.

#include "Core/Text/OvString.h"
#include "Core/Text/OvStringFormat.h"
#include "Tests/Support/BuildPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace EngineTestFiles {

// A fixture library by its version ("1_2_3_4", "none").
inline OvString Fixture(const wchar_t* version)
{
    return BuildFile(OvFormat(L"%sVersionFixture_%s.dll", OV_FIXTURE_FOLDER, version));
}

inline OvString NewTempFolder(const wchar_t* name)
{
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return OvFormat(L"%s%s %d-%d\\", temp, name, static_cast<int64_t>(GetCurrentProcessId()), ++counter);
}

inline void RemoveTree(const OvString& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder + L"*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            OvString name(found.cFileName);
            if (name.Equals(L".") || name.Equals(L"..")) continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(folder + name + L"\\");
            } else {
                SetFileAttributesW(folder + name, FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(folder + name);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder);
}

inline void MakeFolders(const OvString& path)
{
    for (int i = 3; i < path.Length(); ++i)
        if (path[i] == L'\\') CreateDirectoryW(path.Left(i), nullptr);
}

inline void WriteBytes(const OvString& path, const std::string& bytes)
{
    MakeFolders(path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path.c_str();
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

inline std::string ReadBytes(const OvString& path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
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

}  // namespace EngineTestFiles
