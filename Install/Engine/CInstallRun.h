#pragma once
// The install run: the ordered steps that put the product on the machine (cleaning, default
// library and settings, migration, run-time libraries and installations record, system files and
// fonts, program files, licence, registration, install path, registry settings, uninstall entry),
// reported through the copy-and-install page's status line and progress bar, with the window
// kept alive by pumping after each status change and each file.

#include "Core/Text/OvStringArray.h"
#include "Install/Engine/CFileCopier.h"
#include "Install/Engine/IInstallRunPage.h"
#include "Install/InstallConfiguration.h"

#include <memory>

class CInstallRun {
public:
    explicit CInstallRun(InstallConfiguration& config);
    virtual ~CInstallRun();
    CInstallRun(const CInstallRun&) = delete;
    CInstallRun& operator=(const CInstallRun&) = delete;

    // Runs every step in order and ends with the page's NextStage. A step that fails (a file
    // that could be neither copied nor left for the restart, run-time libraries given up) shows
    // the failure, marks the configuration's installFailed and ends the wizard instead.
    void Run(IInstallRunPage& page);

    // The folder of the distribution (the installer's own by default), with a trailing backslash.
    void SetInstallerFolder(const wchar_t* folder);
    // Where system files and fonts go; empty text: the system's folders.
    void SetSystemFolder(const wchar_t* folder);
    void SetFontFolder(const wchar_t* folder);
    // The registration routes; by default the machine's (CComponentRegistrar).
    void SetRegistrar(IComponentRegistrar* registrar);

    CFileCopier& Copier() { return *copier_; }
    // Components copied and waiting for the registration step; empty once the run started.
    const OvStringArray& PendingRegistrations() const { return pending_; }
    bool Failed() const { return config_.installFailed; }

protected:
    // Steps served by later parts of the engine; each logs what it did.
    virtual void CleanInstallDirectory();
    virtual void LoadDefaultLibraryAndSettings();
    virtual void UpgradeFromPreviousVersion();
    virtual void WriteInstallationsRecord();
    virtual void InstallInputPlugin(const OvString& path);
    virtual void WriteRegistrySettings();
    virtual void WriteUninstallEntry();

private:
    void SimpleStep(IInstallRunPage& page, const wchar_t* status, void (CInstallRun::*work)());
    void Status(IInstallRunPage& page, const OvString& text);
    bool CopySystemFilesAndFonts(IInstallRunPage& page);
    bool CopyTree(IInstallRunPage& page, int mode, const OvString& source, const OvString& destination,
                  OvStringArray* pending);
    void StopServerEdition();
    void RegisterPending(IInstallRunPage& page);
    void Abandon(IInstallRunPage& page, const FileCopyFailure& failure);
    void LogDeferredWork();
    OvString SystemFolder() const;
    OvString FontFolder() const;
    bool IsServerEdition() const;

    InstallConfiguration& config_;
    std::unique_ptr<CFileCopier> copier_;
    std::unique_ptr<IComponentRegistrar> ownRegistrar_;
    IComponentRegistrar* registrar_ = nullptr;
    OvString installerFolder_;
    OvString systemFolder_;
    OvString fontFolder_;
    OvStringArray pending_;
};
