/*
 * Wraps one open registry key at a time. Create or Open closes any previous key, records the key's
 * display name and keeps the new handle. Every later write or deletion goes through Report, which
 * logs the outcome with the system's error text and returns whether it succeeded. Operations on a
 * writer without an open key fail with ERROR_INVALID_HANDLE and are logged the same way. The
 * destructor closes the key.
 */
#include "Install/Engine/RegistryWriter.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"

OvString SystemErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    OvString text = length ? OvString(buffer, static_cast<int>(length)) : OvString();
    if (buffer) LocalFree(buffer);
    // Trimming removes the line break the system text ends with; a code the system has no text for
    // leaves empty text and yields "error <code>".
    text.Trim();
    if (text.IsEmpty()) text = OvFormat(L"error %d", static_cast<int64_t>(code));
    return text;
}

CRegistryWriter::CRegistryWriter(const wchar_t* scope) : scope_(scope) {}

CRegistryWriter::~CRegistryWriter()
{
    Close();
}

OvString CRegistryWriter::RootName(HKEY root)
{
    if (root == HKEY_LOCAL_MACHINE) return L"HKEY_LOCAL_MACHINE";
    if (root == HKEY_CURRENT_USER) return L"HKEY_CURRENT_USER";
    if (root == HKEY_CLASSES_ROOT) return L"HKEY_CLASSES_ROOT";
    // Other roots are shown by their handle value, so the log still tells them apart.
    return L"(root " + OvFormat(L"%p", static_cast<int64_t>(reinterpret_cast<intptr_t>(root))) + L")";
}

bool CRegistryWriter::Report(const wchar_t* what, LONG result)
{
    if (result == ERROR_SUCCESS)
        OvLogWrite(scope_, OvFormat(L"%s: done", what));
    else
        OvLogWrite(scope_, OvFormat(L"%s: failed (%d: %s)", what, static_cast<int64_t>(result),
                                    SystemErrorText(static_cast<DWORD>(result))));
    return result == ERROR_SUCCESS;
}

bool CRegistryWriter::Create(HKEY root, const wchar_t* path, REGSAM access)
{
    Close();
    // The name is recorded before the call, so a failed open still names the key, both in its own
    // log line and in the failures of later operations.
    keyName_ = RootName(root) + L"\\" + path;
    HKEY key = nullptr;
    const LONG result = RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS) key_ = key;
    return Report(OvFormat(L"Create key %s", keyName_), result);
}

bool CRegistryWriter::Open(HKEY root, const wchar_t* path, REGSAM access)
{
    Close();
    keyName_ = RootName(root) + L"\\" + path;
    HKEY key = nullptr;
    const LONG result = RegOpenKeyExW(root, path, 0, access, &key);
    if (result == ERROR_SUCCESS) key_ = key;
    return Report(OvFormat(L"Open key %s", keyName_), result);
}

void CRegistryWriter::Close()
{
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
}

bool CRegistryWriter::SetString(const wchar_t* name, const wchar_t* valueText, int option)
{
    OvString value(valueText);
    if (option == kPathOption && !value.IsEmpty()) value = FolderResult(value);
    const OvString shown = name && *name ? OvString(name) : OvString(L"(default)");
    const OvString what = OvFormat(L"%s\\%s = \"%s\" (REG_SZ)", keyName_, shown, value);
    if (!key_) return Report(what, ERROR_INVALID_HANDLE);
    // The byte count includes the terminating zero: "abc" gives (3 + 1) × 2 = 8 bytes.
    const DWORD bytes = static_cast<DWORD>((value.Length() + 1) * sizeof(wchar_t));
    return Report(what, RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes));
}

bool CRegistryWriter::SetNumber(const wchar_t* name, DWORD value)
{
    const OvString what = OvFormat(L"%s\\%s = %u (REG_DWORD)", keyName_, name, static_cast<int64_t>(value));
    if (!key_) return Report(what, ERROR_INVALID_HANDLE);
    return Report(what, RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
}

bool CRegistryWriter::DeleteValue(const wchar_t* name)
{
    const OvString what = OvFormat(L"Delete value %s\\%s", keyName_, name);
    if (!key_) return Report(what, ERROR_INVALID_HANDLE);
    LONG result = RegDeleteValueW(key_, name);
    if (result == ERROR_FILE_NOT_FOUND) {
        OvLogWrite(scope_, what + L": not there");
        return true;
    }
    return Report(what, result);
}

bool CRegistryWriter::DeleteSubKeyTree(const wchar_t* name)
{
    const OvString what = OvFormat(L"Delete key %s\\%s", keyName_, name);
    if (!key_) return Report(what, ERROR_INVALID_HANDLE);
    LONG result = RegDeleteTreeW(key_, name);
    if (result == ERROR_SUCCESS) {
        // Some systems leave the emptied key itself.
        const LONG removed = RegDeleteKeyW(key_, name);
        if (removed != ERROR_FILE_NOT_FOUND) result = removed;
    }
    // A subkey that was missing from the start counts as done and is logged as not there.
    if (result == ERROR_FILE_NOT_FOUND) {
        OvLogWrite(scope_, what + L": not there");
        return true;
    }
    return Report(what, result);
}
