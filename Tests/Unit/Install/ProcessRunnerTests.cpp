// The process runner: shell and pipe modes, exit codes, waiting with time-out, cancel event and
// message pumping, priority, and programs that cannot be started.

#include "Install/Engine/ProcessRunner.h"

#include "Core/Base/OvTimer.h"
#include "Tests/Support/BuildPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

const OvString& Child()
{
    static const OvString path = BuildFile(OV_CHILD_PROGRAM_PATH);
    return path;
}

constexpr DWORD kMinusOne = static_cast<DWORD>(-1);

OvString TempFile(const wchar_t* name)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    OvString path = OvString(temp) + name;
    DeleteFileW(path);
    return path;
}

std::string ReadUtf8(const OvString& path)
{
    char narrow[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, sizeof narrow, nullptr, nullptr);
    std::ifstream in(narrow, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pipe mode is chosen by passing a non-null output pointer as the last argument; the child's lines
// arrive with CRLF ends.
TEST(ProcessRunner, PipeCapturesOutputAndExitCode)
{
    OvString output;
    // Seeded with a value the child never returns, so the check proves the runner wrote the exit
    // code.
    DWORD code = 12345;
    EXPECT_TRUE(RunProgramAndWait(Child(), L"print first print \"two words\"", false, false, &code,
                                  NORMAL_PRIORITY_CLASS, false, 0, nullptr, L"", &output));
    EXPECT_EQ(code, 0u);
    EXPECT_STREQ(output.c_str(), L"first\r\ntwo words\r\n");

    // A failing program: its output is kept, the result is false, the exit code is reported.
    output = L"before:";
    EXPECT_FALSE(RunProgramAndWait(Child(), L"print partial exit 3", false, false, &code, NORMAL_PRIORITY_CLASS, false,
                                   0, nullptr, L"", &output));
    EXPECT_EQ(code, 3u);
    // The captured text is appended to what output already held rather than replacing it, which
    // "before:" shows.
    EXPECT_STREQ(output.c_str(), L"before:partial\r\n");
}

TEST(ProcessRunner, PipeKeepsBlanksAndShellCharactersLiteral)
{
    // A program in a folder with blanks, arguments with characters a command interpreter would act on.
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const OvString folder = OvString(temp) + L"Runner Folder With Blanks\\";
    // If the folder is left over from an earlier run, CreateDirectoryW fails without harm, and
    // CopyFileW with FALSE overwrites the old copy.
    CreateDirectoryW(folder, nullptr);
    const OvString copy = folder + L"child program.exe";
    ASSERT_TRUE(CopyFileW(Child(), copy, FALSE));
    OvString output;
    EXPECT_TRUE(RunProgramAndWait(copy, L"print a&b|c>d", false, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0,
                                  nullptr, L"", &output));
    EXPECT_STREQ(output.c_str(), L"a&b|c>d\r\n");
    EXPECT_EQ(GetFileAttributesW(folder + L"d"), INVALID_FILE_ATTRIBUTES);   // nothing was redirected
    DeleteFileW(copy);
    RemoveDirectoryW(folder);
}

TEST(ProcessRunner, LargeOutputDoesNotBlockTheProgram)
{
    // More than a pipe buffer holds: the program would block if nobody read while waiting.
    OvString output;
    EXPECT_TRUE(RunProgramAndWait(Child(), L"bulk 200", false, false, nullptr, NORMAL_PRIORITY_CLASS, false, 10000,
                                  nullptr, L"", &output));
    // The expected length is 200 × 1024 = 204800 characters, and the 10000 ms limit bounds the
    // test if reading ever stalls.
    EXPECT_EQ(output.Length(), 200 * 1024);
}

TEST(ProcessRunner, ShellModeWaitsAndReportsTheExitCode)
{
    const OvString record = TempFile(L"runner-shell.txt");
    DWORD code = 0;
    // With no output pointer and default trailing arguments this is shell mode. The record exists
    // when the call returns, which shows the runner waited for the 300 ms sleep before taking exit
    // code 7.
    EXPECT_TRUE(RunProgramAndWait(Child(), OvString(L"sleep 300 record \"") + record + L"\" exit 7", false, false,
                                  &code));
    EXPECT_EQ(code, 7u);
    const std::string line = ReadUtf8(record);
    EXPECT_NE(line.find("sleep 300 record"), std::string::npos) << line;
    // Each record line ends with a tab and the priority class in decimal; 32 is
    // NORMAL_PRIORITY_CLASS (0x20), used when no class is passed.
    EXPECT_NE(line.find("\t32\n"), std::string::npos) << line;   // normal priority
}

TEST(ProcessRunner, PriorityClassIsApplied)
{
    // Both runs append to this one record, so its first line comes from the shell run and its
    // second from the pipe run. TempFile emptied it beforehand.
    const OvString record = TempFile(L"runner-priority.txt");
    // Shell mode: set right after the start, so the program waits a moment before it looks.
    EXPECT_TRUE(RunProgramAndWait(Child(), OvString(L"sleep 500 record \"") + record + L"\"", false, false, nullptr,
                                  IDLE_PRIORITY_CLASS));
    // Pipe mode: given at creation.
    OvString output;
    EXPECT_TRUE(RunProgramAndWait(Child(), OvString(L"record \"") + record + L"\"", false, false, nullptr,
                                  BELOW_NORMAL_PRIORITY_CLASS, false, 0, nullptr, L"", &output));
    const std::string lines = ReadUtf8(record);
    // Splitting at the first newline keeps the two runs' priorities apart, so a swapped order
    // fails.
    const size_t first = lines.find('\n');
    ASSERT_NE(first, std::string::npos) << lines;
    EXPECT_NE(lines.substr(0, first).find("\t64"), std::string::npos) << lines;      // IDLE_PRIORITY_CLASS
    EXPECT_NE(lines.substr(first + 1).find("\t16384"), std::string::npos) << lines;  // BELOW_NORMAL_PRIORITY_CLASS
}

// Each row is one time-out scenario; minElapsed and maxElapsed bound the wall-clock milliseconds
// measured around the call.
struct TimeoutCase {
    const char* name;
    bool pump;
    int timeoutMs;
    int sleepMs;
    bool finishes;
    DWORD minElapsed;
    DWORD maxElapsed;
};

// Lets gtest print the case name instead of raw bytes in failure messages.
void PrintTo(const TimeoutCase& c, std::ostream* out) { *out << c.name; }

class ProcessRunnerTimeout : public testing::TestWithParam<TimeoutCase> {};

TEST_P(ProcessRunnerTimeout, EndsOrTerminatesAsTheLimitSays)
{
    const TimeoutCase& c = GetParam();
    DWORD code = 0;
    OvTimer timer;
    // The fourth argument turns message pumping on and the eighth is the limit in milliseconds. No
    // output pointer is passed, so the run uses shell mode.
    const bool ended = RunProgramAndWait(Child(), OvString(L"sleep ") + std::to_wstring(c.sleepMs).c_str(), false,
                                         c.pump, &code, NORMAL_PRIORITY_CLASS, false, c.timeoutMs);
    const DWORD elapsed = timer.Elapsed();
    EXPECT_EQ(ended, c.finishes);
    // A finished child exits with 0. A terminated one leaves the code at -1, because no exit code
    // is obtained.
    EXPECT_EQ(code, c.finishes ? 0u : kMinusOne);
    EXPECT_GE(elapsed, c.minElapsed);
    EXPECT_LE(elapsed, c.maxElapsed);
}

// Worked example for ExceededSlices: with a 1200 ms limit and checks at 500, 1000 and 1500 ms, the
// program is ended near 1500 ms, inside the 1200–3500 bounds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessRunnerTimeout,
    testing::Values(
        // A limit that the program stays within.
        TimeoutCase{"WithinLimit", false, 5000, 300, true, 250, 4000},
        // Tested at the end of 500 ms slices: not before the limit, within about a slice after it.
        TimeoutCase{"ExceededSlices", false, 1200, 20000, false, 1200, 3500},
        // Pumping waits in 10 ms slices.
        TimeoutCase{"ExceededPumping", true, 1200, 20000, false, 1200, 2500},
        // 0 and -1 mean no limit.
        TimeoutCase{"ZeroIsNoLimit", false, 0, 1500, true, 1400, 6000},
        TimeoutCase{"MinusOneIsNoLimit", true, -1, 1500, true, 1400, 6000}),
    [](const testing::TestParamInfo<TimeoutCase>& info) { return std::string(info.param.name); });

TEST(ProcessRunner, CancelEventTerminatesTheProgram)
{
    for (bool pipe : {false, true}) {
        // Manual-reset, so the event stays signalled however often the runner tests it.
        HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread setter([cancel] {
            Sleep(400);
            SetEvent(cancel);
        });
        DWORD code = 0;
        OvString output;
        OvTimer timer;
        EXPECT_FALSE(RunProgramAndWait(Child(), L"print started sleep 20000", false, false, &code,
                                       NORMAL_PRIORITY_CLASS, false, 0, cancel, L"", pipe ? &output : nullptr));
        // Well under the child's 20000 ms sleep, so the program was cut short about 400 ms in, not
        // waited out.
        EXPECT_LT(timer.Elapsed(), 5000u);
        EXPECT_EQ(code, kMinusOne);
        // In pipe mode, output written before the cancel is kept.
        if (pipe) EXPECT_STREQ(output.c_str(), L"started\r\n");
        // Joined before CloseHandle so the thread never sets a closed handle.
        setter.join();
        CloseHandle(cancel);
    }
}

// Counts WM_APP + 7 through the int pointer stored in GWLP_USERDATA; every other message goes to
// the default procedure.
LRESULT CALLBACK CountingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP + 7) {
        ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(ProcessRunner, PumpingWaitHandlesWindowMessages)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = CountingWindow;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"RunnerPumpTest";
    RegisterClassW(&windowClass);
    // HWND_MESSAGE makes a message-only window that receives posted messages but is never shown.
    HWND window = CreateWindowW(L"RunnerPumpTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    int handled = 0;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&handled));

    // Posted once, before both runs; it sits in this thread's queue until something dispatches it.
    PostMessageW(window, WM_APP + 7, 0, 0);
    EXPECT_TRUE(RunProgramAndWait(Child(), L"sleep 300", false, false));
    EXPECT_EQ(handled, 0);   // not pumping: the message waits

    // The fourth argument true makes the wait pump, so the still-queued message is dispatched
    // exactly once.
    EXPECT_TRUE(RunProgramAndWait(Child(), L"sleep 300", false, true));
    EXPECT_EQ(handled, 1);
    DestroyWindow(window);
}

TEST(ProcessRunner, ProgramThatCannotStart)
{
    // Checks both modes: shell mode with a null output pointer, pipe mode with one. Either way a
    // failed start returns false, leaves the code at -1 and adds no output.
    for (bool pipe : {false, true}) {
        DWORD code = 0;
        OvString output;
        EXPECT_FALSE(RunProgramAndWait(L"C:\\No Such Folder\\missing.exe", L"", false, false, &code,
                                       NORMAL_PRIORITY_CLASS, false, 0, nullptr, L"", pipe ? &output : nullptr));
        EXPECT_EQ(code, kMinusOne);
        EXPECT_TRUE(output.IsEmpty());
    }
}

TEST(ProcessRunner, WithoutWaitingReturnsAtOnce)
{
    const OvString record = TempFile(L"runner-nowait.txt");
    // Arguments are passed as an array, and the caller supplies the quotes around the record path
    // itself.
    OvStringArray arguments{L"sleep", L"800", L"record", OvString(L"\"") + record + L"\""};
    DWORD code = 0;
    OvTimer timer;
    EXPECT_TRUE(RunProgram(Child(), &arguments, false, false, false, &code));
    // The child sleeps 800 ms before recording, so returning under 700 ms shows the runner did not
    // wait.
    EXPECT_LT(timer.Elapsed(), 700u);
    EXPECT_EQ(code, kMinusOne);   // not waited for, so no exit code
    EXPECT_TRUE(ReadUtf8(record).empty());
    // Polls for up to 100 × 50 ms = 5 s for the still-running child to write its record.
    for (int i = 0; i < 100 && ReadUtf8(record).empty(); ++i) Sleep(50);
    EXPECT_FALSE(ReadUtf8(record).empty());
}

}  // namespace
