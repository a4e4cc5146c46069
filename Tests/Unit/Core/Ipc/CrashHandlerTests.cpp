// The crash handler end to end: a test build of the installer crashes on purpose in a
// distribution folder of its own; the product's OvCrashHandler.exe must write its report and the
// installer must end with a non-zero code. And the crash program against damaged blocks.

#include "Core/Ipc/OvCrashHandler.h"
#include "Core/Runtime/OvSharedMemory.h"
#include "Core/Text/OvStringFormat.h"
#include "Tests/Support/BuildPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Answers the user's temporary folder as GetTempPathW returns it, with its trailing backslash, so
// the other paths are appended straight to it.
OvString TempFolder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

// Reports are looked for under the id of the process they describe; for example, process 4321
// gives "Orvane Crash Report (4321).txt" in the temporary folder.
OvString ReportPath(DWORD processId)
{
    return TempFolder() + OvFormat(L"Orvane Crash Report (%d).txt", static_cast<int64_t>(processId));
}

// Reads a whole file and converts it from UTF-8. A file that cannot be opened answers "<missing>",
// which the tests compare against to prove that no report was written; shared read and write
// access still opens a file another process holds open.
std::wstring ReadUtf8(const OvString& path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"<missing>";
    std::string bytes;
    char block[4096];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) bytes.append(block, read);
    CloseHandle(file);
    std::wstring text(bytes.size(), L'\0');
    // The wide string is sized to the byte count, which is enough because UTF-8 never takes fewer
    // bytes than UTF-16 takes units. It is then cut to the count actually converted, so a failed
    // or empty conversion leaves it empty.
    text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                                    static_cast<int>(text.size())));
    return text;
}

size_t Count(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping occurrences are counted too.
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Runs a program and waits; answers the exit code, the process id in *processId.
DWORD RunProgramFile(const OvString& program, const OvString& arguments, DWORD* processId)
{
    // The program path is quoted so that spaces in it, as in "Crash Test 1234\", don't split it
    // into several arguments.
    OvString commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // GetBuffer hands CreateProcessW the writable command-line buffer that it requires.
    if (!CreateProcessW(program, commandLine.GetBuffer(0), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 0xFFFFFFFF;
    if (processId) *processId = process.dwProcessId;
    // The code stays 0xFFFFFFFE if the program has not ended within 90 seconds; the handles are
    // closed in either case.
    DWORD code = 0xFFFFFFFE;
    if (WaitForSingleObject(process.hProcess, 90000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

void WriteFileText(const OvString& path, const char* text)
{
    // CREATE_ALWAYS replaces any earlier file, and the text is written without its terminator.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
}

// A distribution folder with the crashing installer and the product's files it needs.
class CrashingInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name carries this test process's id, so test runs at the same time get
        // separate folders.
        folder_ = TempFolder() + OvFormat(L"Crash Test %d\\", static_cast<int64_t>(GetCurrentProcessId()));
        const OvString product = folder_ + L"Kestrel Deck\\";
        CreateDirectoryW(folder_, nullptr);
        CreateDirectoryW(product, nullptr);
        // The installer goes at the top of the folder and the handler, its DLL and the product
        // description go in the product subfolder. A failed copy ends SetUp, and TearDown still
        // removes whatever was made.
        ASSERT_TRUE(CopyFileW(BuildFile(OV_CRASH_TEST_SETUP_PATH), folder_ + L"Setup.exe", FALSE));
        ASSERT_TRUE(CopyFileW(BuildFile(OV_TOOLS_DLL_PATH), product + L"OvTools.dll", FALSE));
        ASSERT_TRUE(CopyFileW(BuildFile(OV_CRASH_HANDLER_PATH), product + L"OvCrashHandler.exe", FALSE));
        WriteFileText(product + L"ProductInfo.ini",
                      "[Product]\nName0=Crash Test\nName1=Crash Test\nName2=Crash Test\nName3=Crash Test\n"
                      "MainFile=Main.exe\nLauncherFile=Launcher.exe\n");
    }
    void TearDown() override
    {
        // Every file is deleted first, because RemoveDirectoryW only removes empty folders; for
        // the same reason the subfolder goes before its parent.
        const wchar_t* files[] = {L"Kestrel Deck\\OvTools.dll", L"Kestrel Deck\\OvCrashHandler.exe",
                                  L"Kestrel Deck\\ProductInfo.ini", L"Setup.exe"};
        for (const wchar_t* file : files) DeleteFileW(folder_ + file);
        RemoveDirectoryW(folder_ + L"Kestrel Deck");
        RemoveDirectoryW(folder_);
    }
    // Crashes the installer; answers its exit code and the report and log tail written for it.
    DWORD Crash(const wchar_t* kind, std::wstring& report)
    {
        DWORD processId = 0;
        // The kind picks the deliberate crash through "/CrashTest=<kind>".
        const DWORD code = RunProgramFile(folder_ + L"Setup.exe", OvFormat(L"/CrashTest=%s", kind), &processId);
        // The report is read under the installer's process id and then deleted, so a later process
        // that gets the same id cannot find a stale one.
        report = ReadUtf8(ReportPath(processId));
        DeleteFileW(ReportPath(processId));
        return code;
    }

    OvString folder_;
};

}  // namespace

TEST_F(CrashingInstallerTest, AccessViolationIsReportedThroughTheCrashProgram)
{
    std::wstring report;
    // The installer's exit code equals the exception code, 0xC0000005 being an access violation.
    // The report also carries the installer's own log lines from before the crash.
    EXPECT_EQ(0xC0000005u, Crash(L"AccessViolation", report));
    EXPECT_NE(std::wstring::npos, report.find(L"Exception code: 0xC0000005")) << report;
    EXPECT_NE(std::wstring::npos, report.find(L"Setup.exe +0x")) << report;
    EXPECT_NE(std::wstring::npos, report.find(L"CInstallApp::Startup: Crash handler installed")) << report;
    EXPECT_NE(std::wstring::npos, report.find(L"TopLevelExceptionFilter: Unhandled exception -- program crashing"))
        << report;
    // Outside message processing only the first line comes before the crash program's start.
    EXPECT_EQ(std::wstring::npos, report.find(L"Message: ")) << report;
}

TEST_F(CrashingInstallerTest, DamagedHeapStillReachesTheCrashProgram)
{
    std::wstring report;
    // The heap is damaged before the same faulting write, so this shows that the crash program
    // still starts even when the heap cannot be relied on.
    EXPECT_EQ(0xC0000005u, Crash(L"HeapDamage", report));
    EXPECT_NE(std::wstring::npos, report.find(L"Exception code: 0xC0000005")) << report;
    // The log allocates: with a damaged heap the filter writes nothing to it.
    EXPECT_EQ(std::wstring::npos, report.find(L"Unhandled exception -- program crashing")) << report;
}

TEST_F(CrashingInstallerTest, PureVirtualCallAndUncaughtExceptionAreReportedWithTheirCodes)
{
    struct Case {
        const wchar_t* kind;
        DWORD code;
    } cases[] = {{L"PureCall", OvCrashHandler::kPureCallCode}, {L"Throw", OvCrashHandler::kTerminateCode}};
    // Each kind must end with the handler's own code for it, and the report must show that code as
    // eight upper-case hex digits, which "0x%08X" produces.
    for (const Case& c : cases) {
        std::wstring report;
        EXPECT_EQ(c.code, Crash(c.kind, report)) << c.kind;
        EXPECT_NE(std::wstring::npos, report.find(OvFormat(L"Exception code: 0x%08X", c.code).c_str())) << report;
        EXPECT_NE(std::wstring::npos, report.find(L"Setup.exe +0x")) << report;
        EXPECT_NE(std::wstring::npos, report.find(L"Unhandled exception -- program crashing")) << report;
    }
}

TEST_F(CrashingInstallerTest, WithoutItsBlockTheCrashIsLoggedAndNoProgramStarts)
{
    // An object of another kind holding the block's name keeps the block from being made.
    const OvString program = folder_ + L"Setup.exe";
    OvString commandLine = L"\"" + program + L"\" /CrashTest=AccessViolation";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The installer is started suspended so that the event below takes the block's name before the
    // installer runs any code. Kernel objects share one namespace, so a block of that name cannot
    // then be made.
    ASSERT_TRUE(CreateProcessW(program, commandLine.GetBuffer(0), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                               nullptr, &startup, &process));
    HANDLE squatter =
        CreateEventW(nullptr, TRUE, FALSE, OvFormat(L"OvCrashInfo%d", static_cast<int64_t>(process.dwProcessId)));
    ResumeThread(process.hThread);
    DWORD code = 0;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 90000));
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The event is closed only after the installer has ended, so the name stays taken for the
    // installer's whole life.
    CloseHandle(squatter);
    EXPECT_EQ(0xC0000005u, code);
    // Without its block the crash program never runs, so no report file exists.
    EXPECT_EQ(L"<missing>", ReadUtf8(ReportPath(process.dwProcessId)));
    const std::wstring log = ReadUtf8(TempFolder() + L"Orvane Install Wizard.log");
    // The log file is shared by every run, so each line is checked under this process's "[pid] "
    // prefix.
    const std::wstring marker = OvFormat(L"[%d] ", static_cast<int64_t>(process.dwProcessId)).c_str();
    EXPECT_NE(std::wstring::npos, log.find(marker + L"CInstallApp::Startup: Crash handler installed without its crash "
                                                    L"information block"));
    EXPECT_NE(std::wstring::npos, log.find(marker + L"TopLevelExceptionFilter: Unable to call crash handler, crash "
                                                    L"info struct not available"));
    // No line of this process may say that the crash handler was called.
    EXPECT_EQ(std::wstring::npos, log.find(marker + L"TopLevelExceptionFilter: Crash handler"));
}

TEST_F(CrashingInstallerTest, TwoCrashingThreadsStartTheCrashProgramOnce)
{
    std::wstring report;
    EXPECT_EQ(0xC0000005u, Crash(L"TwoThreads", report));
    EXPECT_NE(std::wstring::npos, report.find(L"Exception code: 0xC0000005")) << report;
    // Both threads crash, yet exactly one report line is written, so only one of them reached the
    // crash program.
    EXPECT_EQ(1u, Count(report, L"Unhandled exception -- program crashing")) << report;
}

// The crash program against blocks made by this process: wrong names, a block naming another
// process, unreadable addresses; and a good block pointing at an exception record of this process.
class CrashProgramTest : public ::testing::Test {
protected:
    DWORD RunCrashProgram(const OvString& argument, std::wstring& report)
    {
        // Any report left over from an earlier run is removed first, since every run here reports
        // under this process's id.
        DeleteFileW(ReportPath(GetCurrentProcessId()));
        // Exit codes seen here: 0 when a report is written, 2 when a block is missing or refused,
        // and 3 when the block name is malformed.
        const DWORD code = RunProgramFile(BuildFile(OV_CRASH_HANDLER_PATH), argument, nullptr);
        report = ReadUtf8(ReportPath(GetCurrentProcessId()));
        DeleteFileW(ReportPath(GetCurrentProcessId()));
        return code;
    }
    // The block name that the crash program expects for a block describing this process.
    OvString BlockName() const { return OvFormat(L"OvCrashInfo%d", static_cast<int64_t>(GetCurrentProcessId())); }
};

TEST_F(CrashProgramTest, DamagedOrForeignBlocksAreRefusedWithoutACrash)
{
    std::wstring report;
    // Three names are refused before any block is looked for: one with no number, one whose number
    // is too large for a 32-bit process id, and a different name entirely.
    EXPECT_EQ(3u, RunCrashProgram(L"OvCrashInfoX", report));
    EXPECT_EQ(3u, RunCrashProgram(L"OvCrashInfo99999999999", report));
    EXPECT_EQ(3u, RunCrashProgram(L"\"Other Block\"", report));

    EXPECT_EQ(2u, RunCrashProgram(BlockName(), report));   // no block yet
    EXPECT_NE(std::wstring::npos, report.find(L"block does not exist")) << report;

    OvSharedMemory block;
    // This process creates the block at the size of OvCrashInfoBlock, so the crash program opens a
    // block it did not make.
    ASSERT_TRUE(block.Open(BlockName(), sizeof(OvCrashInfoBlock)));
    auto* info = static_cast<OvCrashInfoBlock*>(block.Data());
    struct Case {
        uint32_t processId, address;
        const wchar_t* problem;
    } cases[] = {{GetCurrentProcessId() + 4, 0x10, L"names another process"},
                 {GetCurrentProcessId(), 0, L"cannot be read"},
                 {GetCurrentProcessId(), 0x10, L"cannot be read"},
                 {GetCurrentProcessId(), 0xFFFFFFF0, L"cannot be read"}};
    // Each case keeps the block well formed but names another process or gives an address that
    // cannot be read in this process: zero, near zero, or near the 32-bit top.
    for (const Case& c : cases) {
        *info = {c.processId, GetCurrentThreadId(), c.address};
        EXPECT_EQ(2u, RunCrashProgram(BlockName(), report));
        EXPECT_NE(std::wstring::npos, report.find(c.problem)) << report;
    }
}

TEST_F(CrashProgramTest, GoodBlockGivesCodeAddressAndModule)
{
    OvSharedMemory block;
    ASSERT_TRUE(block.Open(BlockName(), sizeof(OvCrashInfoBlock)));
    EXCEPTION_RECORD record{};
    record.ExceptionCode = 0xC0000094;
    record.ExceptionAddress = reinterpret_cast<void*>(&TempFolder);   // inside this program
    CONTEXT context{};
    // The record, context and pointers live on this thread's stack for the whole run, so the
    // address written into the block stays valid while the crash program reads it from this
    // process.
    EXCEPTION_POINTERS pointers{&record, &context};
    *static_cast<OvCrashInfoBlock*>(block.Data()) = {GetCurrentProcessId(), GetCurrentThreadId(),
                                                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&pointers))};
    std::wstring report;
    EXPECT_EQ(0u, RunCrashProgram(BlockName(), report));
    EXPECT_NE(std::wstring::npos, report.find(L"Exception code: 0xC0000094")) << report;
    // The exception address lies in this test program's code, so the module is reported as
    // IpcTests.exe with an offset.
    EXPECT_NE(std::wstring::npos, report.find(L"IpcTests.exe +0x")) << report;
}
