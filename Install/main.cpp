// SetupWizard.dll: the installer proper, loaded by Setup.exe once the DLL search is restricted.

#include "Install/CInstallApp.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Associations/CCatalogueHolder.h"
#include "Install/Engine/CSettingsHelper.h"
#include "Install/Engine/ComponentRegistration.h"
#include "Install/InstallExitCode.h"
#include "Install/InstallTexts.h"
#include "Install/MessageBoxes.h"

namespace {

// The installer's routes for the engine's services that live below it.
void ConnectEngineServices()
{
    // The shell extension is (un)registered through the companion program.
    CSettingsHelper::SetShellExtensionRegistrar(&RegisterWithPackageInstaller);
    // A file-type catalogue that cannot be read is fatal: the message, then the process ends
    // at once with the fatal exit code (a failure is never reported as success).
    CCatalogueHolder::SetProcessFailureHandler([](const CCatalogueFault& fault) {
        ShowMessage(fault.MessageText(), TranslateText(kTitleInformation));
        OvLogWrite(L"CInstallApp::ExitCode",
                   OvFormat(L"Exit code %d (%s): the file-type catalogue could not be read: %s",
                            static_cast<int64_t>(kExitFatalError), InstallExitCodeName(kExitFatalError),
                            fault.LogText()));
        ExitProcess(kExitFatalError);
    });
}

}  // namespace

extern "C" __declspec(dllexport) int RunInstallWizard(HINSTANCE instance, int show, int searchRestricted)
{
    OvLogWrite(L"RunInstallWizard", searchRestricted ? L"DLL search restricted to the system folder"
                                                     : L"DLL search cannot be restricted on this system");
    ConnectEngineServices();
    CInstallApp app;
    return app.Run(instance, nullptr, show);
}
