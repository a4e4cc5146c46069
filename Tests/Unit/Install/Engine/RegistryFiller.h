/*
 * Creates, writes and reads values of keys below root_ plus base_; Path joins the relative key
 * path to base_. Raw does every write and Read does every read: Text and Number wrap Raw, while
 * ValueExists, ReadText and ReadNumber build on Read. Writes create missing keys and report
 * failures through gtest. Reads return false when the key or value is missing.
 */
#pragma once
// Test support: writes and reads the values of a registry tree below one base key, by subkey
// path relative to it ("" for the base itself).

#include "Core/Text/OvString.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

class RegistryFiller {
public:
    RegistryFiller(HKEY root, const OvString& base) : root_(root), base_(base) {}

    // A failed key creation ends Raw through ASSERT; a failed set is only EXPECTed, so the test
    // goes on.
    void Raw(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD bytes)
    {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root_, Path(key), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr),
                  ERROR_SUCCESS)
            << Path(key).c_str();
        EXPECT_EQ(RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
        RegCloseKey(handle);
    }
    void Text(const wchar_t* key, const wchar_t* name, const wchar_t* text, DWORD type = REG_SZ)
    {
        // The size includes the terminating null: "ab" is written as 3 × 2 = 6 bytes.
        Raw(key, name, type, text, static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    void Number(const wchar_t* key, const wchar_t* name, DWORD number)
    {
        Raw(key, name, REG_DWORD, &number, sizeof number);
    }
    // Creates the key, and any missing parents, with no values.
    void Key(const wchar_t* key)
    {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root_, Path(key), 0, nullptr, 0, KEY_READ, nullptr, &handle, nullptr), ERROR_SUCCESS);
        RegCloseKey(handle);
    }

    bool KeyExists(const wchar_t* key) const
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(root_, Path(key), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
        RegCloseKey(handle);
        return true;
    }
    // The value's type and bytes; false when it is missing.
    bool Read(const wchar_t* key, const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(root_, Path(key), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return false;
        DWORD bytes = 0;
        LONG result = RegQueryValueExW(handle, name, nullptr, &type, nullptr, &bytes);
        if (result == ERROR_SUCCESS) {
            data.assign(bytes, 0);
            // The size comes from the first query; data is then cut to the byte count the second
            // query reports.
            result = RegQueryValueExW(handle, name, nullptr, &type, data.data(), &bytes);
            data.resize(bytes);
        }
        RegCloseKey(handle);
        return result == ERROR_SUCCESS;
    }
    bool ValueExists(const wchar_t* key, const wchar_t* name) const
    {
        DWORD type = 0;
        std::vector<BYTE> data;
        return Read(key, name, type, data);
    }
    bool ReadText(const wchar_t* key, const wchar_t* name, std::wstring& text, DWORD* typeOut = nullptr) const
    {
        DWORD type = 0;
        std::vector<BYTE> data;
        if (!Read(key, name, type, data)) return false;
        // An odd byte count drops the last byte, and every trailing null is stripped, so a
        // REG_MULTI_SZ loses its closing nulls.
        text.assign(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        if (typeOut) *typeOut = type;
        return true;
    }
    bool ReadNumber(const wchar_t* key, const wchar_t* name, DWORD& number) const
    {
        DWORD type = 0;
        std::vector<BYTE> data;
        // Only a REG_DWORD of exactly four bytes is accepted.
        if (!Read(key, name, type, data) || type != REG_DWORD || data.size() != sizeof number) return false;
        memcpy(&number, data.data(), sizeof number);
        return true;
    }

private:
    OvString Path(const wchar_t* key) const
    {
        // With no base, key is used alone; with a base, an empty key means the base itself.
        if (base_.IsEmpty()) return key;
        return *key ? base_ + L"\\" + key : base_;
    }

    HKEY root_;
    OvString base_;
};
