/*
 * Starts an external program in one of two modes chosen by RunProgram. Given an output string,
 * CreateProcessW runs it with standard output on a pipe that is read while it runs. Otherwise
 * ShellExecuteExW starts it with an optional verb and waits only when asked. Both modes share
 * WaitForProcess. It waits in slices for the process or a cancel event and enforces the timeout.
 * It pumps window messages when asked and terminates the process on cancel, timeout or an
 * unexpected wait result. Start failures are logged with the system's text and shown in a message
 * box when errors are wanted.
 */
#include "Install/Engine/ProcessRunner.h"

#include "Core/Base/OvTimer.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/InstallTexts.h"
#include "Install/MessageBoxes.h"

#include <shellapi.h>

#include <string>

namespace {

constexpr const wchar_t* kScope = L"RunProgram";
// The exit code reported whenever the process did not finish by itself, and the code Terminate
// gives it.
constexpr DWORD kTerminatedExitCode = static_cast<DWORD>(-1);

enum class WaitOutcome { kFinished, kCancelled, kTimedOut, kFailed };

void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Terminate(HANDLE process)
{
    TerminateProcess(process, kTerminatedExitCode);
    // Gone before the caller looks at what it left behind.
    WaitForSingleObject(process, 5000);
}

// Waits in slices for the process (and the cancel event); afterEachSlice runs after every slice
// and once more when the wait ends.
template <class SliceWork>
WaitOutcome WaitForProcess(HANDLE process, HANDLE cancelEvent, bool pump, int timeoutMs, SliceWork afterEachSlice)
{
    OvLogWrite(kScope, L"Waiting for completion");
    OvTimer timer;
    HANDLE handles[2] = {process, cancelEvent};
    // Without a cancel event only the process handle is waited on, so a null event never reaches
    // WaitForMultipleObjects.
    const DWORD count = cancelEvent ? 2 : 1;
    // Short slices when pumping keep the caller's windows responsive.
    const DWORD slice = pump ? 10 : 500;
    WaitOutcome outcome = WaitOutcome::kFailed;
    for (;;) {
        const DWORD result = WaitForMultipleObjects(count, handles, FALSE, slice);
        afterEachSlice();
        if (result == WAIT_OBJECT_0) {
            OvLogWrite(kScope, L"Finished");
            outcome = WaitOutcome::kFinished;
            break;
        }
        if (cancelEvent && result == WAIT_OBJECT_0 + 1) {
            OvLogWrite(kScope, L"Cancel");
            Terminate(process);
            outcome = WaitOutcome::kCancelled;
            break;
        }
        if (result == WAIT_TIMEOUT) {
            // A limit below 1 means no limit. The limit is checked only after a slice times out,
            // so it can be passed by up to one slice plus the pumping time; e.g. 2000 without
            // pumping ends between about 2000 and 2500 ms.
            if (timeoutMs >= 1 && timer.Elapsed() > static_cast<DWORD>(timeoutMs)) {
                OvLogWrite(kScope, L"Timeout");
                Terminate(process);
                outcome = WaitOutcome::kTimedOut;
                break;
            }
            if (pump) PumpMessages();
            continue;
        }
        // Any other result, such as a failed wait, stops the process and ends as kFailed.
        OvLogReport(kScope, L"Unknown wait code (%d)", static_cast<int64_t>(result));
        Terminate(process);
        break;
    }
    OvLogWrite(kScope, L"Done waiting");
    return outcome;
}

OvString SystemErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    OvString text(buffer ? buffer : L"");
    if (buffer) LocalFree(buffer);
    // Trimmed because system message texts end with a line break.
    return text.Trim();
}

void ShowStartError(const wchar_t* file, int code)
{
    OvString text;
    // The shell's instance codes for a missing file, a missing path and a bad format have these
    // same values, so both modes reach the same texts.
    switch (code) {
    case ERROR_FILE_NOT_FOUND: text = OvFormat(TranslateText(kTextProgramFileNotFound), file); break;
    case ERROR_PATH_NOT_FOUND: text = OvFormat(TranslateText(kTextProgramPathNotFound), file); break;
    case ERROR_BAD_FORMAT: text = OvFormat(TranslateText(kTextProgramInvalid), file); break;
    default:
        text = OvFormat(TranslateText(kTextProgramUnknownError), file, static_cast<int64_t>(code));
        break;
    }
    ShowMessage(text, TranslateText(kTitleInformation));
}

// The file quoted for a command line (a path with blanks must not be split).
OvString QuotedProgram(const OvString& file)
{
    // A file already starting with a quote is taken as quoted.
    if (file.StartsWith(L"\"")) return file;
    return L"\"" + file + L"\"";
}

// Output mode: the program's standard output on a pipe, read while waiting for it. No command
// interpreter takes part, so blanks and characters such as & or | in the arguments stay literal.
bool RunThroughPipe(const OvString& file, const OvString& parameters, bool show, bool pump, DWORD* exitCode,
                    DWORD priorityClass, bool showErrors, int timeoutMs, HANDLE cancelEvent, OvString& output)
{
    OvString commandLine = QuotedProgram(file);
    if (!parameters.IsEmpty()) commandLine += L" " + parameters;
    OvLogReport(kScope, L"Filename: %s / Parameters: %s (output captured)", file, parameters);

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        OvLogReport(kScope, L"Failed to make the output pipe: %s", SystemErrorText(GetLastError()));
        return false;
    }
    // Only the write end is inherited; the program gets no handle to the read side of its own
    // output.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Standard input comes from the NUL device, so a program that reads input gets end of file at
    // once instead of waiting.
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = show ? SW_SHOWNORMAL : SW_HIDE;
    startup.hStdInput = input == INVALID_HANDLE_VALUE ? nullptr : input;
    startup.hStdOutput = writeEnd;
    // Standard error passes through from this process and is not captured.
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // Started suspended so that the priority class is in place before the program runs.
    const bool setPriority = priorityClass != 0 && priorityClass != NORMAL_PRIORITY_CLASS;
    const DWORD flags = (show ? 0 : CREATE_NO_WINDOW) | (setPriority ? CREATE_SUSPENDED : 0);

    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into the command line, so it gets its own writable copy.
    std::wstring mutableLine(commandLine.c_str());
    const BOOL started =
        CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &info);
    // Read before CloseHandle, which could change the last error.
    const DWORD startError = GetLastError();
    CloseHandle(writeEnd);   // the pipe ends when the program's copy is closed
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!started) {
        CloseHandle(readEnd);
        OvLogReport(kScope, L"Failed to start (error %d): %s", static_cast<int64_t>(startError),
                    SystemErrorText(startError));
        if (showErrors) ShowStartError(file, static_cast<int>(startError));
        return false;
    }
    OvLogWrite(kScope, L"Running process...");
    // The suspended thread is resumed even when the priority could not be set.
    if (setPriority) {
        if (!SetPriorityClass(info.hProcess, priorityClass))
            OvLogReport(kScope, L"Priority class not set: %s", SystemErrorText(GetLastError()));
        ResumeThread(info.hThread);
    }
    // The thread handle is not needed; the process handle stays open for the wait and the exit
    // code.
    CloseHandle(info.hThread);

    std::string bytes;
    // Reads only what PeekNamedPipe reports, so ReadFile never blocks while the program runs;
    // draining each slice keeps a full pipe from stalling a program that writes a lot.
    auto drain = [&]() {
        for (;;) {
            DWORD available = 0;
            if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
            char chunk[1024];
            DWORD got = 0;
            if (!ReadFile(readEnd, chunk, available < sizeof chunk ? available : sizeof chunk, &got, nullptr) ||
                got == 0)
                return;
            bytes.append(chunk, got);
        }
    };
    const WaitOutcome outcome = WaitForProcess(info.hProcess, cancelEvent, pump, timeoutMs, drain);
    // Picks up what arrived after the last slice, such as output written just before exit.
    drain();
    CloseHandle(readEnd);

    DWORD code = kTerminatedExitCode;
    // Only a process that finished by itself has its exit code read.
    if (outcome == WaitOutcome::kFinished) GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    if (exitCode) *exitCode = code;

    if (!bytes.empty()) {
        // Decoded with the ANSI code page and appended to what output already held; e.g. the 6
        // bytes of "done" plus CR LF give 6 wide characters.
        const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], length);
        output += OvString(wide.c_str());
    }
    OvLogReport(kScope, L"Exit code %d, %d bytes of output", static_cast<int64_t>(static_cast<int>(code)),
                static_cast<int64_t>(bytes.size()));
    // Unlike shell mode, success here also needs exit code 0.
    return outcome == WaitOutcome::kFinished && code == 0;
}

bool RunThroughShell(const OvString& file, const OvString& parameters, bool show, bool wait, bool pump,
                     DWORD* exitCode, DWORD priorityClass, bool showErrors, int timeoutMs, HANDLE cancelEvent,
                     const OvString& verb)
{
    OvLogReport(kScope, L"Filename: %s / Parameters: %s", file, parameters);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOZONECHECKS;
    // The shell's own error box would hold an unattended run: shown only when errors are wanted.
    if (!show || !showErrors) info.fMask |= SEE_MASK_FLAG_NO_UI;
    info.nShow = show ? SW_SHOWNORMAL : SW_HIDE;
    // A null verb lets the shell use the file's default action.
    info.lpVerb = verb.IsEmpty() ? nullptr : verb.c_str();
    info.lpFile = file.c_str();
    info.lpParameters = parameters.IsEmpty() ? nullptr : parameters.c_str();
    OvLogWrite(kScope, L"Performing ShellExecute...");
    const BOOL executed = ShellExecuteExW(&info);
    // An instance value of 32 or less means failure even when ShellExecuteExW returned true.
    const int instance = static_cast<int>(reinterpret_cast<INT_PTR>(info.hInstApp));
    if (!executed || instance <= 32) {
        // The shell reports its own codes in the instance value; GetLastError has the system's.
        const int code = executed ? instance : static_cast<int>(GetLastError());
        OvLogReport(kScope, L"Failed to start (error %d): %s", static_cast<int64_t>(code),
                    SystemErrorText(static_cast<DWORD>(code)));
        if (info.hProcess) CloseHandle(info.hProcess);
        if (showErrors) ShowStartError(file, code);
        return false;
    }
    // Counts as success with nothing to wait for; the exit code stays as RunProgram set it.
    if (!info.hProcess) {
        OvLogWrite(kScope, L"No process handle (handed to a running program)");
        return true;
    }
    OvLogWrite(kScope, L"Running process...");
    // Set after the program started, so it runs briefly at its default priority; pipe mode avoids
    // this by starting suspended.
    if (priorityClass != 0 && priorityClass != NORMAL_PRIORITY_CLASS && !SetPriorityClass(info.hProcess, priorityClass))
        OvLogReport(kScope, L"Priority class not set: %s", SystemErrorText(GetLastError()));
    // Not waiting: the handle is closed at once and the exit code stays kTerminatedExitCode.
    if (!wait) {
        CloseHandle(info.hProcess);
        return true;
    }
    const WaitOutcome outcome = WaitForProcess(info.hProcess, cancelEvent, pump, timeoutMs, [] {});
    if (exitCode) {
        DWORD code = kTerminatedExitCode;
        if (outcome == WaitOutcome::kFinished) GetExitCodeProcess(info.hProcess, &code);
        *exitCode = code;
    }
    CloseHandle(info.hProcess);
    // A finished program counts as success whatever exit code it returned.
    return outcome == WaitOutcome::kFinished;
}

}  // namespace

bool RunProgram(const wchar_t* fileText, const OvStringArray* arguments, bool show, bool wait, bool pump,
                DWORD* exitCode, DWORD priorityClass, bool showErrors, int timeoutMs, HANDLE cancelEvent,
                const wchar_t* verb, OvString* output)
{
    // Set first so every early return leaves a defined exit code.
    if (exitCode) *exitCode = kTerminatedExitCode;
    const OvString file(fileText);
    // Arguments are joined with single blanks and not quoted one by one, so an argument with
    // blanks must carry its own quotes.
    const OvString parameters = arguments ? arguments->Join(L" ") : OvString();
    // An output string selects pipe mode, which always waits and ignores wait and verb.
    if (output)
        return RunThroughPipe(file, parameters, show, pump, exitCode, priorityClass, showErrors, timeoutMs,
                              cancelEvent, *output);
    return RunThroughShell(file, parameters, show, wait, pump, exitCode, priorityClass, showErrors, timeoutMs,
                           cancelEvent, OvString(verb));
}

bool RunProgramAndWait(const wchar_t* file, const wchar_t* arguments, bool show, bool pump, DWORD* exitCode,
                       DWORD priorityClass, bool showErrors, int timeoutMs, HANDLE cancelEvent, const wchar_t* verb,
                       OvString* output)
{
    OvStringArray list;
    // The argument text goes through unchanged as one element; an empty one adds nothing.
    if (arguments && *arguments) list.Add(arguments);
    return RunProgram(file, &list, show, true, pump, exitCode, priorityClass, showErrors, timeoutMs, cancelEvent, verb,
                      output);
}
