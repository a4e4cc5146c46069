#pragma once
// The plug-ins, shell integration, driver and service stage of the copy-and-install page: the
// shell extensions registered through the companion program, every package description among
// the support files installed (a failed one staged for the companion program at completion),
// the audio driver installed once or removed; for the server edition only the service
// installation. Nothing here stops the installation or shows a message.

#include "Install/Engine/IInstallRunPage.h"
#include "Install/InstallConfiguration.h"

class CInstallPlugins {
public:
    static constexpr int kDriverFeature = 191;
    static constexpr int kVistaOsCode = 1008;

    explicit CInstallPlugins(InstallConfiguration& config);
    virtual ~CInstallPlugins();
    CInstallPlugins(const CInstallPlugins&) = delete;
    CInstallPlugins& operator=(const CInstallPlugins&) = delete;

    // Runs the stage and ends with the page's NextStage; always true.
    bool InstallPlugins(IInstallRunPage& page);

    bool DriverWanted() const;
    static bool IsServerEdition();

private:
    void InstallService(IInstallRunPage& page);
    void InstallShellIntegration(IInstallRunPage& page);
    void InstallPackage(IInstallRunPage& page, const OvString& description, int step);
    void InstallDriver(IInstallRunPage& page, int step);
    void RemoveDriver();

    InstallConfiguration& config_;
};
