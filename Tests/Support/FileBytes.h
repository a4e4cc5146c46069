/*
 * Reads and writes whole files for tests, opening each path through WithLongPathPrefix.
 * ReadWholeFile returns the "<missing>" text instead of failing, so a comparison with expected
 * bytes fails visibly.
 */
#pragma once
// Test support: a whole file read into bytes ("<missing>" when it cannot be opened) and written
// from bytes.

#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvString.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

inline std::string ReadWholeFile(const OvString& path)
{
    HANDLE file = CreateFileW(WithLongPathPrefix(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string data;
    char block[65536];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) data.append(block, read);
    CloseHandle(file);
    return data;
}

inline void WriteWholeFile(const OvString& path, const std::string& data)
{
    HANDLE file = CreateFileW(WithLongPathPrefix(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // ASSERT_NE returns from this void function on failure, so no write is tried on an invalid
    // handle.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
}
