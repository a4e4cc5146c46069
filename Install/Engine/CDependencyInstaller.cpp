/*
 * Runs stage 0 of the copy page. InstallDependencies records the page, runs the DirectX components
 * when the product has the feature and then the bundled media, each through RunDependency, and
 * advances the page only when both went on. Dependencies call back into GetSetupFile and
 * InstallSetupFile, which find a setup program or download it while the page shows progress and
 * allows Cancel. Stop sets a shared flag that RunDependency, the progress callback and the
 * re-disabling of Cancel all check.
 */
#include "Install/Engine/CDependencyInstaller.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/CInstallBundledMedia.h"
#include "Install/Engine/CInstallDirectX.h"
#include "Install/Engine/IInstallRunPage.h"
#include "Install/Engine/ProcessRunner.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"

namespace {

constexpr wchar_t kScope[] = L"CDependencyInstaller";
constexpr int kDirectXFeature = 182;
constexpr int kSetupFileLink = 15;

}  // namespace

CDependencyInstaller::CDependencyInstaller(InstallConfiguration& config) : config_(config) {}

bool CDependencyInstaller::InstallDependencies(IInstallRunPage& page)
{
    OvLogScope scope(L"CDependencyInstaller::InstallDependencies");
    // Stored so that RunDependency and the setup-file helpers, which the dependencies call, can
    // reach the page.
    page_ = &page;
    page.SetHeaderTexts(TranslateText(kTitleInstallingDependencies), TranslateText(kTextInstallingDependencies));
    page.SetCanCancel(false);
    try {
        // /NoDependencies is tested before portable; either one skips both dependencies but still
        // advances the page.
        if (config_.noDependencies) {
            scope.Log(L"Dependencies: not asked for (/NoDependencies)");
        } else if (config_.portable) {
            scope.Log(L"Dependencies: none for a portable installation");
        } else {
            OvProductInfo* product = GetProductInfo();
            if (product && product->HasFeature(kDirectXFeature)) {
                CInstallDirectX directX(*this);
                if (!RunDependency(directX)) return false;
            } else {
                scope.Log(OvFormat(L"DirectX components: not needed (no feature %d)",
                                   static_cast<int64_t>(kDirectXFeature)));
            }
            CInstallBundledMedia media(*this);
            if (!RunDependency(media)) return false;
        }
    } catch (const std::exception& error) {
        // Any std::exception from a dependency ends the wizard with 2 instead of advancing the
        // page.
        OvLogReport(kScope, L"Dependencies abandoned: %s", OvString::FromNarrow(error.what()));
        page.EndWizard(2);
        return false;
    }
    page.NextStage();
    return true;
}

bool CDependencyInstaller::RunDependency(IInstallDependency& dependency)
{
    const bool ok = dependency.Install();
    // Checked before the result: after a Cancel even a successful dependency stops the stage, and
    // the wizard is not ended from here.
    if (stop_) {
        OvLogWrite(kScope, L"Dependency stopped: the installation is cancelled");
        return false;
    }
    // ContinueOnFailure lets an optional dependency fail without stopping the installation.
    if (ok || dependency.ContinueOnFailure()) return true;
    OvLogWrite(kScope, L"Dependency failed: the installation is cancelled");
    if (page_) page_->EndWizard(2);
    return false;
}

OvString CDependencyInstaller::GetSetupFile(const wchar_t* fileName, const wchar_t* description)
{
    // With true, FindSupportFile looks for an existing copy; with false, further down, it gives
    // the path to download into.
    const OvString found = FindSupportFile(fileName, true);
    if (!found.IsEmpty()) {
        OvLogReport(kScope, L"%s: found in the distribution, %s", fileName, found);
        return found;
    }
    OvProductInfo* product = GetProductInfo();
    const OvString url = product ? product->GetLink(kSetupFileLink) : OvString();
    if (url.IsEmpty()) {
        OvLogReport(kScope, L"%s: not in the distribution and no download address (web address %d)", fileName,
                    static_cast<int64_t>(kSetupFileLink));
        return OvString();
    }
    const OvString destination = FindSupportFile(fileName, false);
    if (destination.IsEmpty()) {
        OvLogReport(kScope, L"%s: not in the distribution and no support folder to download it into", fileName);
        return OvString();
    }
    if (page_) {
        // Cancel is enabled only for the download and is disabled again afterwards unless it was
        // used.
        page_->SetCanCancel(true);
        // After a Cancel the wizard is being taken down: its controls are not touched again.
        download_.SetProgress([this](int percent) {
            if (stop_) return;
            page_->SetProgressRange(100);
            page_->SetProgressPosition(percent);
        });
        page_->SetStatusText(OvFormat(TranslateText(kStatusDownloadingSetupFile), description));
        page_->PumpMessages();
    }
    const bool ok = download_.DownloadSetupFile(url, destination);
    if (page_ && !stop_) page_->SetCanCancel(false);
    if (!ok) {
        downloadFailure_ = download_.GetFailureText();
        OvLogReport(kScope, L"%s: download failed: %s", fileName, downloadFailure_);
        return OvString();
    }
    return destination;
}

bool CDependencyInstaller::InstallSetupFile(const wchar_t* fileName, const wchar_t* arguments,
                                            const wchar_t* description)
{
    const OvString path = GetSetupFile(fileName, description);
    if (path.IsEmpty()) return false;
    if (page_) {
        page_->SetProgressRange(100);
        page_->SetProgressPosition(0);
        page_->SetStatusText(OvFormat(TranslateText(kStatusInstallingSetupFile), description));
    }
    DWORD exitCode = 0;
    const bool ran = RunProgramAndWait(path, arguments, true, true, &exitCode);
    // The setup program's result decides nothing; the log keeps it for support.
    if (ran)
        OvLogReport(kScope, L"%s ran: exit code %d", path, static_cast<int64_t>(exitCode));
    else
        OvLogReport(kScope, L"%s could not be run", path);
    if (page_) {
        page_->SetProgressPosition(100);
        page_->PumpMessages();
    }
    // True even when the program could not be run or failed; only a missing setup file makes this
    // false.
    return true;
}

void CDependencyInstaller::Stop()
{
    // The flag is set before the download is stopped, so the progress callback and RunDependency
    // see it when the download returns.
    stop_ = true;
    download_.Stop();
}
