#pragma once
// The installer's application object: start-up runs every step up to the modal wizard.

#include "Toolkit/OvGraphicalApp.h"

class CInstallApp : public OvGraphicalApp {
public:
    static constexpr const wchar_t* kMutexName = L"Global\\Orvane Installer";

    ~CInstallApp() override;
    bool Startup() override;
    void Shutdown() override;
    // Crashes go to the product's crash-handling program (OvCrashHandler).
    void InstallCrashHandler() override;

    // The error code reported right after the single-instance mutex was created.
    DWORD MutexError() const { return mutexError_; }

private:
    // Sets the exit code and logs it with its meaning and the reason.
    void ExitWith(int code, const wchar_t* reason);
    // Logs the unknown options and the switches taken as /Silent.
    void LogCommandLineFindings();
    // /? and /Help: the option list in a box, or in the log in a silent run.
    void ShowOptionList();
    void RemoveVirtualisedRegistryData();
    void SetUpSkin();
    void ShowLanguageSelection();
    bool RefuseAnotherInstance();
    bool ChecksBypassed() const;
    void RenameLauncher();

    HANDLE mutex_ = nullptr;
    DWORD mutexError_ = 0;
    HKEY virtualStoreKeys_[2] = {};
};
