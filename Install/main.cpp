// SetupWizard.dll: the installer proper, loaded by Setup.exe once the DLL search is restricted.

#include "Install/CInstallApp.h"

#include "Core/Text/OvLog.h"

extern "C" __declspec(dllexport) int RunInstallWizard(HINSTANCE instance, int show, int searchRestricted)
{
    OvLogWrite(L"RunInstallWizard", searchRestricted ? L"DLL search restricted to the system folder"
                                                     : L"DLL search cannot be restricted on this system");
    CInstallApp app;
    return app.Run(instance, nullptr, show);
}
