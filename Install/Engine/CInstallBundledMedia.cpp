/*
 * Copies the distribution's bundled media folder into the install folder's "Media" subfolder with
 * the check-version copy mode. When a playlist exists there afterwards, the product's start-up
 * media setting is pointed at it. Files that fail to copy are only logged, and the install always
 * reports success.
 */
#include "Install/Engine/CInstallBundledMedia.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Install/Engine/CDependencyInstaller.h"
#include "Install/Engine/CFileCopier.h"
#include "Install/Engine/IInstallRunPage.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"

namespace {

constexpr wchar_t kScope[] = L"CInstallBundledMedia::Install";

}  // namespace

bool CInstallBundledMedia::Install()
{
    InstallConfiguration& config = installer_.Config();
    if (config.bundledMediaFolder.IsEmpty()) {
        OvLogWrite(kScope, L"No bundled media");
        return true;
    }
    IInstallRunPage* page = installer_.Page();
    if (page) page->SetStatusText(TranslateText(kStatusInstallingMedia));

    const OvString destination = config.installDirectory + L"Media";
    OvLogReport(kScope, L"%s -> %s", config.bundledMediaFolder, destination);
    CFileCopier copier(config);
    // With no pending array, no component registrations are collected; a false result only adds a
    // log line.
    const bool copied = copier.CopyFolderTree(kCopyCheckVersion, page, config.bundledMediaFolder, destination, nullptr);
    if (!copied) OvLogWrite(kScope, L"Some media files were not copied; the installation goes on");

    const OvString playlist = config.installDirectory + L"Media\\Playlist.mpl";
    // This is checked in the destination after the copy, so a playlist kept from an earlier
    // install also counts.
    if (FileExists(playlist)) {
        CProductSettings settings(kScope);
        settings.SetString(L"Properties", L"Install - Startup Media", playlist);
    } else {
        OvLogReport(kScope, L"No %s: the start-up media is left as it is", playlist);
    }
    return true;
}
