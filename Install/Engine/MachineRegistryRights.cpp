/*
 * Decides whether the installer may change the machine by really writing to HKEY_LOCAL_MACHINE. It
 * opens or creates the parent key, then creates the check key below it. There it writes a text
 * value, reads it back, compares it and deletes it. Each failed step is logged with the system's
 * message text and skips the steps after it. Deleting the check key still runs whenever the parent
 * opened, and a failure there alone fails the test.
 */
#include "Install/Engine/MachineRegistryRights.h"

#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/TestSeams.h"

#include <windows.h>

namespace {

// The same rights serve both keys: creating the check key under the parent, and setting, reading
// back and deleting the value in it.
constexpr REGSAM kRights = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
constexpr wchar_t kRightsOk[] = L"Rights OK";

void LogFailure(const wchar_t* step, LONG code)
{
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    OvString text(buffer ? buffer : L"");
    if (buffer) LocalFree(buffer);
    OvLogReport(L"CanWriteMachineRegistry", L"%s failed (error %d): %s", step, static_cast<int64_t>(code), text.Trim());
}

}  // namespace

bool CanWriteMachineRegistry()
{
    HKEY parent = nullptr;
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRightsCheckParentKey, 0, nullptr, 0, kRights, nullptr, &parent,
                                  nullptr);
    if (result != ERROR_SUCCESS) {
        LogFailure(L"Opening HKEY_LOCAL_MACHINE\\Software\\Orvane", result);
        return false;
    }
    bool passed = false;
    HKEY check = nullptr;
    result = RegCreateKeyExW(parent, kRightsCheckKey, 0, nullptr, 0, kRights, nullptr, &check, nullptr);
    if (result != ERROR_SUCCESS) {
        LogFailure(L"Creating the \"Rights Check\" key", result);
    } else {
        // The tick count in the name keeps a value left by an earlier run from being taken for
        // this one's, e.g. "Rights Check (123456)".
        const OvString name = OvFormat(L"Rights Check (%d)", static_cast<int64_t>(GetTickCount()));
        // sizeof the array counts its terminating null: 10 wide characters, 20 bytes, so the
        // stored text carries its null.
        const DWORD size = static_cast<DWORD>(sizeof kRightsOk);
        result = GetTestSeam(L"RegistryWriteDenied") == L"1"
                     ? ERROR_ACCESS_DENIED
                     : RegSetValueExW(check, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(kRightsOk), size);
        if (result != ERROR_SUCCESS) {
            LogFailure(L"Writing the test value", result);
        } else {
            wchar_t readBack[128] = {};
            // In bytes: the 128 wide characters of readBack.
            DWORD readSize = 256;
            DWORD type = 0;
            result = RegQueryValueExW(check, name, nullptr, &type, reinterpret_cast<BYTE*>(readBack), &readSize);
            if (result != ERROR_SUCCESS) {
                LogFailure(L"Reading the test value back", result);
            } else if (type != REG_SZ || wcscmp(readBack, kRightsOk) != 0) {
                OvLogWrite(L"CanWriteMachineRegistry", L"The test value read back differs");
            } else if ((result = RegDeleteValueW(check, name)) != ERROR_SUCCESS) {
                LogFailure(L"Deleting the test value", result);
            } else {
                passed = true;
            }
        }
        RegCloseKey(check);
    }
    // Attempted whenever the parent was opened, so no key is left behind after a failure.
    result = RegDeleteKeyW(parent, kRightsCheckKey);
    if (result != ERROR_SUCCESS) {
        if (result != ERROR_FILE_NOT_FOUND) LogFailure(L"Deleting the \"Rights Check\" key", result);
        // A check key that could not be removed fails the test even after a good write; a key
        // already gone is not logged but still fails it.
        passed = false;
    }
    RegCloseKey(parent);
    OvLogWrite(L"CanWriteMachineRegistry", passed ? L"Passed" : L"Failed: no rights to change the machine");
    return passed;
}
