/*
 * Writes the records of an installed product: the uninstall entry and the installations record
 * under the targets' machine root, and two "Installer" values in the product's settings. The
 * version text comes from the installed main file, else from the main file in the installer's
 * package folder, else from the product description. A portable install gets neither registry
 * record but still gets the settings values.
 */
#include "Install/Engine/InstallationRecords.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/EngineTargets.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/Engine/ResourceFiles.h"
#include "Install/Engine/CVersionInfo.h"
#include "Install/SystemInformation.h"
#include "Install/InstallConfiguration.h"

#include <windows.h>

namespace {

// These helpers give "" when there is no product information, so a missing description leads to
// empty values rather than a failure.
OvString ProductName(int form)
{
    OvProductInfo* info = GetProductInfo();
    return info ? info->GetName(form) : OvString();
}

OvString ProductString(const wchar_t* path)
{
    OvProductInfo* info = GetProductInfo();
    return info ? info->GetString(path, L"") : OvString();
}

OvString MainFileName()
{
    OvProductInfo* info = GetProductInfo();
    return info ? info->GetMainFileName() : OvString();
}

OvString PackageMainFile()
{
    return GetInstallerFolder() + L"Kestrel Deck\\" + MainFileName();
}

// folder must end in a backslash, because names are appended to it directly.
uint64_t FolderBytes(const OvString& folder)
{
    uint64_t bytes = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WithLongPathPrefix(folder + L"*"), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        const OvString name(found.cFileName);
        // "." and ".." would recurse into the folder itself and its parent.
        if (name.Equals(L".") || name.Equals(L"..")) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Directories that are reparse points are not followed, so a link can neither count
            // another tree nor loop back.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) bytes += FolderBytes(folder + name + L"\\");
        } else {
            bytes += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return bytes;
}

}  // namespace

uint32_t FolderSizeInKilobytes(const wchar_t* folder)
{
    // Rounds up and clamps to 32 bits for the registry number: 1025 bytes give 2, and an empty or
    // unreadable folder gives 0.
    const uint64_t kilobytes = (FolderBytes(EnsureTrailingBackslash(folder)) + 1023) / 1024;
    return kilobytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(kilobytes);
}

OvString ProductDisplayVersion()
{
    const OvString installed = EnsureTrailingBackslash(InstallConfig().installDirectory) + MainFileName();
    // Each missing version resource is logged before the next source is tried.
    if (const uint64_t version = ReadFileVersion64(installed)) return CVersionInfo::TextFromVersion(version);
    OvLogWrite(L"WriteUninstallEntry", L"No version resource in " + installed);
    if (const uint64_t version = ReadFileVersion64(PackageMainFile())) return CVersionInfo::TextFromVersion(version);
    OvLogWrite(L"WriteUninstallEntry", L"No version resource in " + PackageMainFile());
    return ProductString(L"/*/Product/Version");
}

void WriteUninstallEntry()
{
    OvLogScope scope(L"WriteUninstallEntry");
    const InstallConfiguration& config = InstallConfig();
    if (config.portable) {
        scope.Log(L"Portable install: no uninstall entry");
        return;
    }
    if (config.uninstallKeyName.IsEmpty()) {
        // An empty name would write the values into the Uninstall key itself.
        scope.Log(L"No uninstall key name: no uninstall entry");
        return;
    }
    CRegistryWriter key(L"WriteUninstallEntry");
    // Created or opened below the uninstall root under the configured name; if that fails, nothing
    // is written.
    if (!key.Create(GetEngineTargets().machineRoot, OvString(kUninstallRootKey) + L"\\" + config.uninstallKeyName,
                    KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE))
        return;
    const OvString install = EnsureTrailingBackslash(config.installDirectory);
    const OvString web = ProductString(L"/*/Product/WebAddress");
    key.SetString(L"DisplayName", ProductName(1));
    key.SetString(L"HelpLink", web);
    key.SetString(L"URLUpdateInfo", web);
    key.SetString(L"URLInfoAbout", web);
    key.SetString(L"InstallLocation", install);
    key.SetString(L"Publisher", kMakerPublisher);
    key.SetString(L"DisplayVersion", ProductDisplayVersion());
    key.SetString(L"DisplayIcon", FindResourceFile(kArtCustomThenDefault, L"application.ico"));
    key.SetString(L"UninstallString", install + kUninstallProgramName);
    // The install folder's size in kilobytes as it stands at the time of writing.
    key.SetNumber(L"EstimatedSize", FolderSizeInKilobytes(install));
}

void WriteInstallationsRecord()
{
    OvLogScope scope(L"WriteInstallationsRecord");
    const InstallConfiguration& config = InstallConfig();
    if (config.portable) {
        scope.Log(L"Portable install: no installations record");
    } else {
        CRegistryWriter key(L"WriteInstallationsRecord");
        const OvString product = ProductName(3);
        // The product name goes into the key's default value (nullptr name), and the product's own
        // subkey is created only when that name is non-empty.
        if (key.Create(GetEngineTargets().machineRoot, kInstallationsKey)) key.SetString(nullptr, product);
        const uint64_t version = ReadFileVersion64(PackageMainFile());
        if (!version) scope.Log(L"No version resource in " + PackageMainFile());
        OvProductInfo* info = GetProductInfo();
        if (!product.IsEmpty() &&
            key.Create(GetEngineTargets().machineRoot, OvString(kInstallationsKey) + L"\\" + product)) {
            key.SetString(L"Path", config.installDirectory, CRegistryWriter::kPathOption);
            // An unreadable package main file gets an empty Version value.
            key.SetString(L"Version", version ? CVersionInfo::TextFromVersion(version, false) : OvString());
            key.SetNumber(L"OS Version", static_cast<DWORD>(OsCode()));
            key.SetString(L"Launcher Name", info ? info->GetLauncherFileName() : OvString());
            key.SetString(L"Uninstall Key", config.uninstallKeyName);
        }
    }
    CProductSettings settings(L"WriteInstallationsRecord");
    // Written only when set, so an empty ID is never stored.
    if (!config.distributorId.IsEmpty()) settings.SetString(L"Installer", L"Distributor ID", config.distributorId);
    settings.SetString(L"Installer", L"Install Directory",
                       config.installDirectory.IsEmpty() ? OvString() : FolderResult(config.installDirectory));
}
