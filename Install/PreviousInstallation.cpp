/*
 * Finds the product family's entries under the machine's uninstall key and records them in the
 * install configuration, and compares the installed main program's file version with the incoming
 * one. FindPreviousInstallation walks the registry and returns a PreviousInstallation.
 * DetectPreviousInstallation passes it the product's name forms 2 and 3 and copies the result into
 * InstallConfig(). IsInstalledVersionNotOlder reads previousInstallFound set there, so it gives a
 * meaningful answer only after DetectPreviousInstallation has run.
 */
#include "Install/PreviousInstallation.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Core/Text/OvStringNames.h"
#include "Install/Engine/CVersionInfo.h"
#include "Install/InstallConfiguration.h"

namespace {

constexpr const wchar_t* kScope = L"DetectPreviousInstallation";

// A text value of a key, empty when the key or the value cannot be read.
OvString ReadText(HKEY root, const OvString& path, const wchar_t* name)
{
    wchar_t value[1024] = {};
    // The buffer is zeroed and the size passed is one wchar_t short of it, so the text stays
    // terminated even at 1023 characters; a longer value makes RegGetValueW fail and the result
    // empty.
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(root, path, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return OvString();
    return value;
}

OvString VersionText(uint64_t v)
{
    // Splits the 64-bit version into four 16-bit fields, high to low: 0x0001000200030004 becomes
    // 1.2.3.4.
    return OvFormat(L"%d.%d.%d.%d", static_cast<int64_t>(v >> 48), static_cast<int64_t>((v >> 32) & 0xFFFF),
                    static_cast<int64_t>((v >> 16) & 0xFFFF), static_cast<int64_t>(v & 0xFFFF));
}

}  // namespace

PreviousInstallation FindPreviousInstallation(HKEY root, const wchar_t* uninstallPath, const wchar_t* prefixText,
                                              const wchar_t* exactNameText)
{
    PreviousInstallation result;
    const OvString prefix(prefixText);
    const OvString exactName(exactNameText);
    HKEY parent = nullptr;
    if (RegOpenKeyExW(root, uninstallPath, 0, KEY_READ, &parent) == ERROR_SUCCESS) {
        wchar_t name[256];
        for (DWORD index = 0;; ++index) {
            DWORD length = 256;
            const LONG status = RegEnumKeyExW(parent, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            // A subkey name that does not fit the 256-character buffer is passed over, and the
            // walk goes on with the next index.
            if (status == ERROR_MORE_DATA) continue;
            // ERROR_NO_MORE_ITEMS, or any other failure, ends the walk.
            if (status != ERROR_SUCCESS) break;
            const OvString key(name);
            if (!key.StartsWithNoCase(prefix)) continue;
            const OvString keyPath = OvString(uninstallPath) + L"\\" + key;
            const OvString publisher = ReadText(root, keyPath, L"Publisher");
            // A missing Publisher reads as empty and so also differs; keys from another publisher
            // that share the prefix are logged and never counted.
            if (publisher.CompareNoCase(kMakerPublisher) != 0) {
                OvLogReport(kScope, L"Skipped %s (publisher \"%s\")", key, publisher);
                continue;
            }
            if (key == exactName) {
                result.found = true;
                OvLogReport(kScope, L"This product's key: %s", key);
            } else {
                result.otherKeys.Add(key);
                OvLogReport(kScope, L"Another installation of the family: %s", key);
            }
        }
        RegCloseKey(parent);
    }
    result.keyName = exactName;
    // When this product's own key was not found, the key name is moved on with NextCounterName for
    // as long as another family key already uses it, so a fresh installation does not take over
    // another entry's key.
    if (!result.found)
        while (result.otherKeys.FindInArray(result.keyName, false) >= 0) result.keyName = NextCounterName(result.keyName);
    // Folders come only from the other keys, never from this product's own key; keys without an
    // InstallLocation add no folder.
    for (const OvString& key : result.otherKeys) {
        OvString folder = ReadText(root, OvString(uninstallPath) + L"\\" + key, L"InstallLocation");
        if (folder.IsEmpty()) continue;
        if (!folder.EndsWith(L"\\")) folder += L'\\';
        result.otherFolders.Add(folder);
    }
    return result;
}

void DetectPreviousInstallation()
{
    OvLogScope scope(kScope);
    InstallConfiguration& config = InstallConfig();
    // A portable installation writes no uninstall entry, so only the key name is cleared;
    // previousInstallFound and otherInstallFolders keep whatever they held.
    if (config.portable) {
        config.uninstallKeyName = OvString();
        scope.Log(L"Portable installation: no uninstall key");
        return;
    }
    OvProductInfo* product = GetProductInfo();
    // Without a product description the configuration is left unchanged.
    if (!product) return;
    PreviousInstallation found =
        FindPreviousInstallation(HKEY_LOCAL_MACHINE, kUninstallKeyPath, product->GetName(2), product->GetName(3));
    config.previousInstallFound = found.found;
    config.uninstallKeyName = found.keyName;
    // Appends to otherInstallFolders rather than replacing what it already holds.
    for (const OvString& folder : found.otherFolders) config.otherInstallFolders.Add(folder);
    scope.Log(OvFormat(L"Previous installation %s; uninstall key %s; %d other installation folders",
                       found.found ? L"found" : L"not found", found.keyName,
                       static_cast<int64_t>(found.otherFolders.GetCount())));
}

bool IsInstalledVersionNotOlder()
{
    const InstallConfiguration& config = InstallConfig();
    // Returns false without reading any file when downgrades are allowed or no previous
    // installation was found.
    if (config.allowDowngrade || !config.previousInstallFound) return false;
    OvProductInfo* product = GetProductInfo();
    if (!product) return false;
    const OvString mainFile = product->GetMainFileName();
    const uint64_t installed = ReadFileVersion64(GetInstallFolder() + mainFile);
    const uint64_t incoming = ReadFileVersion64(GetInstallerFolder() + L"Kestrel Deck\\" + mainFile);
    // Equal versions count as not older, so reinstalling the same build gives true.
    const bool notOlder = installed >= incoming;
    OvLogReport(L"IsInstalledVersionNotOlder", L"Installed %s, new %s: %s", VersionText(installed),
                VersionText(incoming), notOlder ? L"the installed version is not older" : L"the new version is newer");
    return notOlder;
}
