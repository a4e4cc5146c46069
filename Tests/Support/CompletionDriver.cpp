// Runs the completion of an installation as the finish page does, for end-to-end tests that need
// a finalize record written by the engine without a whole installation before it:
//   OvCompletionDriver --libraries FOLDER --install-dir FOLDER --installer-folder FOLDER
//                      [--delete PATH] [--stage STAGED DESTINATION] [--register PATH]
//                      [--replace-at-restart STAGED DESTINATION] [--silent] [--norun]
// (each of the list options may be repeated). --replace-at-restart marks the move for the
// restart (MoveFileExW with delay) and counts as a file left for the restart. Prints
// "mode <finish mode>", then "finish <1|0>" and "restart-started <1|0>". Exit code 0, or 2 when
// the tools library could not be loaded.

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/CInstallCompletion.h"
#include "Install/InstallConfiguration.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    InstallConfiguration& config = InstallConfig();
    OvString libraries;
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        auto next = [&]() -> OvString { return i + 1 < argc ? OvString(argv[++i]) : OvString(); };
        if (option == L"--libraries") {
            libraries = next();
        } else if (option == L"--install-dir") {
            config.installDirectory = next();
        } else if (option == L"--installer-folder") {
            SetInstallerFolderOverride(next());
        } else if (option == L"--delete") {
            config.deferredFileOperations.Add(OvFormat(L"%s|%s", L"_DELETEFILE", next()));
        } else if (option == L"--stage") {
            const OvString staged = next();
            config.deferredFileOperations.Add(OvFormat(L"%s|%s", staged, next()));
        } else if (option == L"--register") {
            config.deferredRegistrations.Add(OvFormat(L"%s|%s", L"_REGISTERFILE", next()));
        } else if (option == L"--replace-at-restart") {
            const OvString staged = next();
            const OvString destination = next();
            if (!MoveFileExW(staged, destination, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT)) {
                wprintf(L"delayed move refused %lu\n", GetLastError());
                return 2;
            }
            config.filesDeferred = true;
        } else if (option == L"--silent") {
            config.silent = true;
        } else if (option == L"--norun") {
            config.noRun = true;
        }
    }
    SetLibrariesFolder(libraries);
    if (!LoadProductInformation(false, false)) {
        wprintf(L"no tools library in %ls\n", libraries.c_str());
        return 2;
    }
    CInstallCompletion completion(config);
    completion.PrepareFinish();
    wprintf(L"mode %d\n", completion.GetFinishMode());
    fflush(stdout);
    const bool finished = completion.Finish();
    wprintf(L"finish %d\nrestart-started %d\n", finished ? 1 : 0, config.restartStarted ? 1 : 0);
    fflush(stdout);
    UnloadProductLibraries(true);
    return 0;
}
