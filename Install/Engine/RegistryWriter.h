#pragma once
// A registry key opened for writing, whose every operation is logged under the writer's scope
// with its result and, on failure, the system's error text.

#include "Core/Text/OvString.h"

#include <windows.h>

// The system's text for an error code ("Access is denied." and the like), without the line
// break; the code in figures when the system has none.
OvString SystemErrorText(DWORD code);

class CRegistryWriter {
public:
    // Option of SetString for folder paths: stored in full long-path form with one trailing
    // backslash, so that readers may compare it as a prefix of their folders.
    static constexpr int kPathOption = 2;

    explicit CRegistryWriter(const wchar_t* scope);
    ~CRegistryWriter();
    CRegistryWriter(const CRegistryWriter&) = delete;
    CRegistryWriter& operator=(const CRegistryWriter&) = delete;

    // Creates or opens root\path with the access asked for (the previous key is closed).
    bool Create(HKEY root, const wchar_t* path, REGSAM access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE);
    // Opens an existing key only.
    bool Open(HKEY root, const wchar_t* path, REGSAM access = KEY_READ | KEY_SET_VALUE);
    bool IsOpen() const { return key_ != nullptr; }
    HKEY Handle() const { return key_; }
    void Close();

    // REG_SZ with its length in bytes including the terminating zero; name null or empty for
    // the key's default value.
    bool SetString(const wchar_t* name, const wchar_t* value, int option = 0);
    bool SetNumber(const wchar_t* name, DWORD value);
    // Removing what is not there counts as done.
    bool DeleteValue(const wchar_t* name);
    bool DeleteSubKeyTree(const wchar_t* name);

    // How the root is named in the log.
    static OvString RootName(HKEY root);

private:
    bool Report(const wchar_t* what, LONG result);

    OvString scope_;
    OvString keyName_;
    HKEY key_ = nullptr;
};
