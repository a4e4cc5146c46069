/*
 * Runs the plug-in stage of the install page. InstallPlugins sets the progress range up front,
 * then takes one of two paths. The server edition only installs the service. Any other edition
 * registers the shell integration, installs each package description found among the support
 * files, and finally installs or removes the audio driver. Each helper sets the progress position
 * it is given, so the range must match the steps taken: shell integration at 1, packages from 2
 * on, and the driver after the last package. Driver state is kept as a marker in the product
 * settings, and outcomes are only logged.
 */
#include "Install/Engine/CInstallPlugins.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvSharedMemory.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvPathText.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/CFileCopier.h"
#include "Install/Engine/CSettingsHelper.h"
#include "Install/Engine/ComponentRegistration.h"
#include "Install/Engine/ProcessRunner.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/InstallTexts.h"
#include "Install/Packages/CInstallPackage.h"
#include "Install/Packages/CInstallWAPlugin.h"
#include "Install/SystemInformation.h"

namespace {

constexpr wchar_t kScope[] = L"CInstallPlugins::InstallPlugins";
constexpr wchar_t kDriverMark[] = L"WDM Driver Installed Version";

}  // namespace

CInstallPlugins::CInstallPlugins(InstallConfiguration& config) : config_(config) {}

CInstallPlugins::~CInstallPlugins() = default;

// The server edition is recognised by a case-insensitive substring match in the product's main
// file name. With no product info the name is empty and the result is false.
bool CInstallPlugins::IsServerEdition()
{
    OvProductInfo* product = GetProductInfo();
    const OvString main = product ? product->GetMainFileName() : OvString();
    return !main.IsEmpty() && main.FindNoCase(L"Brisk") >= 0;
}

bool CInstallPlugins::DriverWanted() const
{
    OvProductInfo* product = GetProductInfo();
    // All conditions must hold: the no-driver and portable options are off, the product exists and
    // has kDriverFeature, and the OS code is at least kVistaOsCode. A missing product info gives
    // false.
    return !config_.noDriver && !config_.portable && product && product->HasFeature(kDriverFeature) &&
           OsCode() >= kVistaOsCode;
}

bool CInstallPlugins::InstallPlugins(IInstallRunPage& page)
{
    OvLogScope scope(kScope);
    page.SetHeaderTexts(TranslateText(kTitleInstallingPlugins), TranslateText(kTextInstallingPlugins));
    page.SetProgressPosition(0);
    page.PumpMessages();
    page.SetStatusText(TranslateText(kStatusInitializing));

    const OvStringArray packages = FindSupportFiles(L"kdp");
    const int count = packages.GetCount();
    const bool driver = DriverWanted();
    const bool server = IsServerEdition();
    // Example: 3 package descriptions with the driver wanted give 3 + 1 + 1 = 5. Position 1 is the
    // shell integration, 2 to 4 are the packages and 5 is the driver. Without the driver the range
    // is 4.
    const int range = server ? count : count + 1 + (driver ? 1 : 0);
    scope.Log(OvFormat(L"%d package descriptions; driver %s; %s; progress 0 .. %d", static_cast<int64_t>(count),
                       driver ? L"wanted" : L"not wanted", server ? L"server edition" : L"product",
                       static_cast<int64_t>(range)));
    page.SetProgressRange(range);
    page.SetProgressPosition(0);

    if (server) {
        InstallService(page);
    } else {
        InstallShellIntegration(page);
        // Numbering starts at 2 because position 1 belongs to the shell integration. After the
        // loop, step is one past the last package, which is the driver's position.
        int step = 2;
        for (const OvString& description : packages) InstallPackage(page, description, step++);
        // A portable install neither installs nor removes the driver. Otherwise a driver that is
        // not wanted is removed on every run, which also deletes its installed marker.
        if (driver)
            InstallDriver(page, step);
        else if (!config_.portable)
            RemoveDriver();
        else
            scope.Log(L"Portable installation: the audio driver is left as it is");
    }
    // Every path reaches NextStage, since none of the helpers reports a failure back here.
    page.NextStage();
    return true;
}

void CInstallPlugins::InstallService(IInstallRunPage& page)
{
    page.SetStatusText(TranslateText(kStatusInstallingService));
    const OvString program = EnsureTrailingBackslash(config_.installDirectory) + L"BriskControl.exe";
    // The service program in the install directory is run with /Install and waited for. Only
    // whether it could be started is logged.
    const bool ran = RunProgramAndWait(program, L"/Install", true, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0);
    OvLogWrite(kScope, OvFormat(L"%s /Install: %s", program, ran ? L"run" : L"could not be run"));
    page.SetStatusText(L"");
    page.SetProgressPosition(1);
}

void CInstallPlugins::InstallShellIntegration(IInstallRunPage& page)
{
    OvProductInfo* product = GetProductInfo();
    page.SetStatusText(OvFormat(TranslateText(kStatusInstallingShellIntegration), product ? product->GetName(0) : OvString()));
    CSettingsHelper settings;
    const int enabled = settings.GetInt(CSettingsHelper::kEnableShellIntegration);
    // Registration needs both the setting switched on and the extension already copied. When the
    // copy was left for the restart, nothing is registered now.
    if (enabled != 0 && config_.shellExtensionCopied) {
        const bool ran = RegisterWithPackageInstaller(L"Shell Extensions", true);
        OvLogWrite(kScope, OvFormat(L"Shell integration registered through the companion program: %s",
                                    ran ? L"run" : L"could not be run"));
    } else {
        OvLogWrite(kScope, enabled == 0 ? L"Shell integration is switched off: not registered"
                                        : L"The shell extension waits for the restart: not registered now");
    }
    page.SetProgressPosition(1);
}

void CInstallPlugins::InstallPackage(IInstallRunPage& page, const OvString& description, int step)
{
    CInstallPackage package;
    // A description that cannot be loaded still sets its progress position, so the bar stays in
    // step with the range.
    if (!package.LoadInfo(description)) {
        OvLogWrite(kScope, description + L": not a usable package description; passed over");
        page.SetProgressPosition(step);
        return;
    }
    page.SetStatusText(OvFormat(TranslateText(kStatusInstallingPlugin), package.GetPackageName()));
    OvSharedMemory errorBlock;
    // When the shared error block can be opened, it is reset to 0 before this package installs.
    if (errorBlock.Open(CInstallPackage::kErrorBlockName, sizeof(DWORD)))
        *static_cast<volatile DWORD*>(errorBlock.Data()) = 0;
    // The plug-in installer is handed over by address, so it must outlive package.Install; both
    // are locals of this call.
    CInstallWAPlugin plugins;
    package.SetPluginInstaller(&plugins);
    if (package.Install()) {
        package.CleanupUnpackFolder();
    } else {
        // The companion program installs the description at completion.
        CFileCopier copier(config_);
        // The file copier stages the failed description for the completion step. Its result only
        // changes the log text.
        const bool staged = copier.StageForFinalize(description, L"");
        OvLogWrite(kScope, OvFormat(L"Package \"%s\" failed (%s); %s", package.GetPackageName(), package.GetLastError(),
                                    staged ? OvString(L"staged for the completion") : OvString(L"it could not be staged")));
    }
    CProductSettings settings(kScope);
    // The package name is recorded as installed under Plugins\System whether Install succeeded or
    // the package was staged.
    settings.SetString(L"Plugins\\System", package.GetPackageName(), L"installed");
    errorBlock.Close();
    page.SetStatusText(L"");
    page.SetProgressPosition(step);
}

void CInstallPlugins::InstallDriver(IInstallRunPage& page, int step)
{
    CProductSettings settings(kScope);
    // A marker value of 1 under Properties means an earlier run installed the driver, so it is not
    // run again.
    if (settings.GetInt(L"Properties", kDriverMark, 0) == 1) {
        OvLogWrite(kScope, L"The audio driver is installed already");
    } else {
        page.SetStatusText(TranslateText(kStatusInstallingDriver));
        const OvString arguments =
            L"/InstallWDMDriver " + EnsureTrailingBackslash(config_.installDirectory) + L"Drivers\\OrvaneWDMDriver.inf";
        const bool ran = RunPackageInstaller(arguments);
        OvLogWrite(kScope, OvFormat(L"%s: %s", arguments, ran ? L"run" : L"could not be run"));
        // The marker is written after the attempt whether or not the program could be run.
        // RemoveDriver deletes it again.
        settings.SetInt(L"Properties", kDriverMark, 1);
    }
    page.SetStatusText(L"");
    page.SetProgressPosition(step);
}

void CInstallPlugins::RemoveDriver()
{
    const bool ran = RunPackageInstaller(L"/RemoveWDMDriver");
    OvLogWrite(kScope, OvFormat(L"/RemoveWDMDriver: %s", ran ? L"run" : L"could not be run"));
    CProductSettings settings(kScope);
    settings.DeleteValue(L"Properties", kDriverMark);
}
