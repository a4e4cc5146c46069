/*
 * Delivers one command line to the product while holding a named lock: it is posted to the
 * product's main window, or, when there is no window, passed as the argument of the main program
 * as it is started. A command that is too long or holds TREEPATH= is not passed as an argument;
 * the program then starts without arguments and the command is posted once a window is found.
 * Posting is retried every 100 ms until the post time-out, looking the window up again by class
 * between tries.
 */
#include "Install/Packages/CAHCommandLine.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Ipc/CPostString.h"
#include "Core/Ipc/OvNamedLock.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Runtime/OvToolsInterface.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/ProcessRunner.h"

namespace {

bool ContainsTreePath(IOvTools* tools, const OvString& command)
{
    // Uses the tools library's text service for the search when one is available, and otherwise a
    // case-insensitive find on the command.
    if (IOvTextService* text = tools->GetTextService(0)) return text->Find(command, L"TREEPATH=", 0, 3) >= 0;
    return command.FindNoCase(L"TREEPATH=") >= 0;
}

}  // namespace

bool CAHCommandLine::Execute(const wchar_t* commandLine)
{
    OvLogScope scope(L"CAHCommandLine::Execute");
    IOvTools* tools = GetToolsInterface(false);
    OvProductInfo* product = tools ? tools->GetProductInfo(false) : nullptr;
    if (!product) {
        scope.Log(L"No tools library or product description");
        return false;
    }
    scope.Log(L"Waiting on lock");
    // The lock is held until the command is handed over, so commands from concurrent senders do
    // not interleave.
    OvNamedLock lock(kLockName);
    if (!lock.Lock(kLockTimeoutMs)) {
        scope.Log(L"Lock not obtained within 10 seconds; nothing sent");
        return false;
    }
    scope.Log(L"Have lock");

    OvString command(commandLine);
    HWND window = product->GetMainWindow();
    bool passedToProgram = false;
    if (!window) {
        scope.Log(L"AuroraCore not running");
        // Example: "/Play a.mp3" becomes "/PlayReplace a.mp3"; Mid(6) drops the six characters of
        // "/Play ".
        if (command.StartsWithNoCase(L"/Play ")) command = L"/PlayReplace " + command.Mid(6);
        passedToProgram = command.Length() < kMaxArgumentLength && !ContainsTreePath(tools, command);
        const OvString program = EnsureTrailingBackslash(GetInstallFolder()) + product->GetMainFileName();
        OvStringArray arguments;
        if (passedToProgram) arguments.Add(command);
        scope.Log(OvFormat(L"Starting %s %s", program, passedToProgram ? L"with the command line" : L"without arguments"));
        RunProgram(program, &arguments, true, false, false, nullptr, 0x20, false, 0, nullptr, L"", nullptr);
        // The wait polls every 20 ms for up to 5 s; the unsigned DWORD subtraction of tick counts
        // stays correct when GetTickCount wraps.
        const DWORD start = GetTickCount();
        while (!(window = product->GetMainWindow()) && GetTickCount() - start < kStartWaitMs) Sleep(20);
        scope.Log(window ? L"Product window found" : L"No product window after 5 seconds");
    }
    // Reached when the product was already running and also when the command could not be passed
    // as an argument; window may still be null here.
    if (!passedToProgram) {
        scope.Log(OvFormat(L"Posting: %s", command));
        const OvString channel = product->GetName(3) + kChannelSuffix;
        scope.Log(OvFormat(L"IPC Name: %s", channel));
        CPostString post(channel, false);
        const DWORD start = GetTickCount();
        for (;;) {
            if (post.Post(window, command)) break;
            if (GetTickCount() - start >= kPostTimeoutMs) {
                scope.Log(L"Timeout");
                break;
            }
            Sleep(100);
            window = FindWindowW(kWindowClass, nullptr);
        }
        post.Close();
    }
    lock.Unlock();
    return true;
}
