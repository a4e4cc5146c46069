#pragma once
// The dependency step of the copy-and-install page: the DirectX run-time components and the
// bundled media, each behind IInstallDependency, run in order before the install run. An outside
// setup program is taken from a support folder or downloaded from the product's web address 15,
// with the page's progress bar and, during the download only, its Cancel button.

#include "Core/Text/OvString.h"
#include "Install/Engine/CSetupFileDownload.h"

#include <atomic>

struct IInstallDependency;
struct IInstallRunPage;
struct InstallConfiguration;

class CDependencyInstaller {
public:
    explicit CDependencyInstaller(InstallConfiguration& config);
    CDependencyInstaller(const CDependencyInstaller&) = delete;
    CDependencyInstaller& operator=(const CDependencyInstaller&) = delete;

    // The page's stage 0: runs the dependencies and ends with the page's NextStage. False when
    // the stage was stopped (cancelled): the page is then not advanced.
    bool InstallDependencies(IInstallRunPage& page);
    // One dependency; false when the wizard has been or is being ended.
    bool RunDependency(IInstallDependency& dependency);

    // The setup program from a support folder, else downloaded into the first support folder;
    // empty when neither worked (GetDownloadFailure tells why a download failed).
    OvString GetSetupFile(const wchar_t* fileName, const wchar_t* description);
    // Finds or downloads the setup program and runs it, waiting; false when there was none.
    bool InstallSetupFile(const wchar_t* fileName, const wchar_t* arguments, const wchar_t* description);

    // The page's Cancel: stops a running download.
    void Stop();
    bool Stopped() const { return stop_; }

    IInstallRunPage* Page() const { return page_; }
    InstallConfiguration& Config() const { return config_; }
    const OvString& GetDownloadFailure() const { return downloadFailure_; }

private:
    InstallConfiguration& config_;
    IInstallRunPage* page_ = nullptr;
    CSetupFileDownload download_;
    std::atomic<bool> stop_{false};
    OvString downloadFailure_;
};
