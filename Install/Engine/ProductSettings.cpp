/*
 * Reads and writes the product's settings through the tools library's settings service, and
 * deletes values and subkeys directly in the registry below Root() and KeyPath(). Every write ends
 * in Report, which logs the outcome and, on failure, probes the key itself to name the system's
 * reason. Deletions first test whether the key exists and treat a missing key as done. They then
 * hand the work to a CRegistryWriter, which logs each step.
 */
#include "Install/Engine/ProductSettings.h"

#include "Core/Runtime/OvProcessInfo.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/RegistryWriter.h"

CProductSettings::CProductSettings(const wchar_t* scope) : scope_(scope) {}

HKEY CProductSettings::Root()
{
    const OvProcessInfoBlock* block = OvProcessInfo::Block();
    const uint32_t root = block ? block->settingsRootKey : 0;
    // A nonzero root from the process information block is taken as the hive handle; with no block
    // or a zero value the current user's hive is used.
    return root ? reinterpret_cast<HKEY>(static_cast<uintptr_t>(root)) : HKEY_CURRENT_USER;
}

OvString CProductSettings::KeyPath()
{
    OvProductInfo* info = GetProductInfo();
    const OvString name = info ? info->GetName(3) : OvString();
    // Empty when there is no product description or its name is empty; writes then fail in Report
    // and deletions report failure without touching the registry.
    return name.IsEmpty() ? OvString() : L"Software\\Orvane\\" + name;
}

IOvSettingsSection* CProductSettings::Section(const wchar_t* section)
{
    return GetSettingsSection(section);
}

bool CProductSettings::Report(const OvString& what, const wchar_t* section, bool ok)
{
    if (ok) {
        OvLogWrite(scope_, what + L": done");
        return true;
    }
    // The settings service answers only yes or no: opening the key for writing ourselves tells
    // the system's reason.
    OvString reason = L"no settings service";
    const OvString path = KeyPath();
    // The probe runs only when a service section exists and the key path is known. Creating the
    // key with set-value access either fails with the system's code, or succeeds and leaves the
    // refusal to the service. The probe may create the key as a side effect.
    if (GetSettingsSection(section) && !path.IsEmpty()) {
        HKEY key = nullptr;
        const LONG result = RegCreateKeyExW(Root(), path + L"\\" + section, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                            &key, nullptr);
        if (key) RegCloseKey(key);
        reason = result == ERROR_SUCCESS ? OvString(L"the settings service refused it")
                                         : OvFormat(L"%d: %s", static_cast<int64_t>(result),
                                                    SystemErrorText(static_cast<DWORD>(result)));
    }
    OvLogWrite(scope_, what + L": failed (" + reason + L")");
    return false;
}

int CProductSettings::GetInt(const wchar_t* section, const wchar_t* name, int fallback)
{
    IOvSettingsSection* settings = Section(section);
    return settings ? settings->GetInt(name, fallback) : fallback;
}

OvString CProductSettings::GetString(const wchar_t* section, const wchar_t* name, const wchar_t* fallback)
{
    IOvSettingsSection* settings = Section(section);
    if (!settings) return fallback;
    OvString value;
    OvDllString receiver(value);
    settings->QueryString(name, fallback, receiver);
    return value;
}

bool CProductSettings::SetInt(const wchar_t* section, const wchar_t* name, int value)
{
    IOvSettingsSection* settings = Section(section);
    const OvString what = OvFormat(L"%s\\%s = %d (REG_DWORD)", section, name, value);
    // The log text is built before the write, so a missing service is still reported by name; a
    // null section makes ok false.
    return Report(what, section, settings && settings->SetInt(name, value));
}

bool CProductSettings::SetString(const wchar_t* section, const wchar_t* name, const wchar_t* value)
{
    IOvSettingsSection* settings = Section(section);
    const OvString what = OvFormat(L"%s\\%s = \"%s\" (REG_SZ)", section, name, value);
    return Report(what, section, settings && settings->SetString(name, value));
}

bool CProductSettings::DeleteValue(const wchar_t* section, const wchar_t* name)
{
    const OvString path = KeyPath();
    if (path.IsEmpty()) return Report(OvFormat(L"Delete value %s\\%s", section, name), section, false);
    // An empty section addresses the product's key itself; section must not be null because it is
    // dereferenced.
    const OvString keyPath = *section ? path + L"\\" + section : path;
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(Root(), keyPath, 0, KEY_SET_VALUE, &key);
    if (opened == ERROR_FILE_NOT_FOUND) return true;   // no key, no value
    // The probe handle serves only the existence test. The writer opens its own handle so that its
    // open and the deletion are logged, and it counts a missing value as done.
    CRegistryWriter writer(scope_);
    if (key) RegCloseKey(key);
    return writer.Open(Root(), keyPath, KEY_SET_VALUE) && writer.DeleteValue(name);
}

bool CProductSettings::DeleteSubKey(const wchar_t* section, const wchar_t* name)
{
    const OvString path = KeyPath();
    if (path.IsEmpty()) return Report(OvFormat(L"Delete key %s\\%s", section, name), section, false);
    const OvString keyPath = *section ? path + L"\\" + section : path;
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(Root(), keyPath, 0, KEY_READ, &key);
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (key) RegCloseKey(key);
    CRegistryWriter writer(scope_);
    // DELETE is needed beside read and write access for the writer's subtree removal.
    return writer.Open(Root(), keyPath, KEY_READ | KEY_SET_VALUE | DELETE) && writer.DeleteSubKeyTree(name);
}
