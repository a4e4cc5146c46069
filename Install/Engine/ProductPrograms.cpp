/*
 * Builds the command lines of the companion installer program and of the product's main program
 * and service, and runs the main program and service through RunProgramAndWait. Main-program paths
 * come from the product description, so without one those calls log the fact and report false
 * without starting anything. The launcher and finish-install commands are only returned as text.
 */
#include "Install/Engine/ProductPrograms.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Install/Engine/ComponentRegistration.h"
#include "Install/Engine/ProcessRunner.h"
#include "Install/InstallConfiguration.h"

namespace {

// Empty text when there is no product description; RunProductProgram treats that as an unknown
// program.
OvString MainProgram(const wchar_t* folder)
{
    OvProductInfo* product = GetProductInfo();
    return product ? OvString(folder) + product->GetMainFileName() : OvString();
}

bool RunProductProgram(const OvString& program, const wchar_t* switchText, bool show, int timeoutMs)
{
    if (program.IsEmpty()) {
        OvLogWrite(L"ProductPrograms", L"No product description: the program is unknown");
        return false;
    }
    // Waits without pumping messages, at normal priority and without the shell's error box; a
    // time-out below 1, as StopService's -1, waits without limit.
    const bool ran = RunProgramAndWait(program, switchText, show, false, nullptr, NORMAL_PRIORITY_CLASS, false,
                                       timeoutMs);
    OvLogReport(L"ProductPrograms", L"%s %s: %s", program, switchText, ran ? L"done" : L"not run or not ended");
    return ran;
}

}  // namespace

bool InstallAudioDriver()
{
    return RunPackageInstaller(L"/InstallWDMDriver " + InstallConfig().installDirectory +
                               L"Drivers\\OrvaneWDMDriver.inf");
}

bool RemoveAudioDriver() { return RunPackageInstaller(L"/RemoveWDMDriver"); }

bool ApplyFileAssociations() { return RunPackageInstaller(L"/RegFileAssociations"); }

bool InstallFileQuietly(const wchar_t* path) { return RunPackageInstaller(OvString(L"/Q /Install ") + path); }

OvString FinishInstallCommand(const wchar_t* installDirectory)
{
    return OvString(L"\"") + installDirectory + L"PackageInstaller.exe\" \"/FinishInstall\"";
}

bool StopServerEdition(const wchar_t* folder) { return RunProductProgram(MainProgram(folder), L"/Stop", true, 5000); }

bool RegisterMainProgram(const wchar_t* folder)
{
    return RunProductProgram(MainProgram(folder), L"/Register", false, 15000);
}

bool StopService(const wchar_t* folder)
{
    return RunProductProgram(OvString(folder) + L"OvService.exe", L"/Stop", true, -1);
}

bool RegisterService(const wchar_t* folder)
{
    return RunProductProgram(OvString(folder) + L"OvService.exe", L"/Register", false, 15000);
}

OvString LauncherCommand(const wchar_t* folder, const wchar_t* switchText, const wchar_t* argument)
{
    OvProductInfo* product = GetProductInfo();
    OvString command = OvString(L"\"") + folder + (product ? product->GetLauncherFileName() : OvString()) + L"\" " +
                       switchText;
    // A null or empty argument adds nothing; otherwise it follows one blank in quotes: folder
    // C:\P\, switch /Play and argument %L give "C:\P\<launcher>" /Play "%L".
    if (argument && *argument) command += OvString(L" \"") + argument + L"\"";
    return command;
}
