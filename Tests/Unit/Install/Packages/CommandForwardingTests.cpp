// Command lines forwarded to the product: to a running copy (posted, received in order, also from
// several threads at once), to a product that is not running (started with the command line,
// "/Play" becoming "/PlayReplace"; or started bare and then posted to), and the refusals.
// The product is the main program stand-in, copied beside the tools library as "Main.exe".

#include "Install/Packages/CAHCommandLine.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvStringFormat.h"
#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/ToolsLoaded.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A UTF-8 byte never yields more than one UTF-16 unit, so a buffer of bytes.size() units is always
// enough. The resize trims it to the count written, for example 2 bytes of "é" give 1 unit.
// Invalid input gives 0 and so an empty string.
std::wstring Widen(const std::string& bytes)
{
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                                    static_cast<int>(text.size())));
    return text;
}

// Reads the whole file and splits it only at CR LF; a lone LF stays inside a line. "a\r\nb" gives
// {"a","b"}, "a\r\n" gives {"a"}, and "a\r\n\r\nb" gives {"a","","b"}. A missing file gives no
// lines.
std::vector<std::wstring> Lines(const OvString& path)
{
    std::vector<std::wstring> lines;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string bytes;
    char block[65536];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) bytes.append(block, read);
    CloseHandle(file);
    const std::wstring text = Widen(bytes);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// GetTempPathW returns the folder with a trailing backslash, so the name is appended directly.
OvString TempPath(const wchar_t* name)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return OvString(temp) + name;
}

class CommandForwardingTest : public ToolsLoadedTest {
protected:
    // KDFrame is the window class that every FindWindowW in this fixture searches for.
    std::string ExtraDescription() override { return "MainWindowClass=KDFrame\n"; }
    void SetUp() override
    {
        ToolsLoadedTest::SetUp();
        // After a fatal failure in the base setup, folder_ cannot be relied on, so the rest is
        // skipped.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LoadProductInformation(false, false));
        // The program is copied beside the tools library as Main.exe, and that folder is made the
        // install folder, so a start by the forwarding code and one by StartProduct run the same
        // file.
        ASSERT_TRUE(CopyFileW(BuildFile(OV_MAIN_PROGRAM_PATH), folder_ + L"Main.exe", FALSE));
        SetInstallFolder(folder_, false, false);
        // The command log is named after the product key and lives in the temp folder. Deleting it
        // first means only this test's lines are counted.
        commands_ = TempPath(OvFormat(L"Orvane Product Commands (%s).log", productKey_).c_str());
        DeleteFileW(commands_);
        // A window left open from elsewhere would receive the commands and spoil every count.
        ASSERT_EQ(nullptr, FindWindowW(L"KDFrame", nullptr)) << "a product window is open already";
    }
    void TearDown() override
    {
        // The product is closed before its log is deleted.
        CloseProduct();
        DeleteFileW(commands_);
        ToolsLoadedTest::TearDown();
    }
    // Posts WM_CLOSE every 20 ms until no KDFrame window is left, trying at most 250 times (about
    // 5 s). If a window is still there after that, it returns silently.
    void CloseProduct()
    {
        for (int i = 0; i < 250; ++i) {
            HWND window = FindWindowW(L"KDFrame", nullptr);
            if (!window) return;
            PostMessageW(window, WM_CLOSE, 0, 0);
            Sleep(20);
        }
    }
    // Starts the product as a user would (no arguments) and waits for its window.
    HWND StartProduct()
    {
        const OvString program = folder_ + L"Main.exe";
        OvString commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // CreateProcessW may write to the command line, so it gets the writable buffer. The path
        // is quoted because the folder may contain blanks.
        if (!CreateProcessW(program, commandLine.GetBuffer(0), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return nullptr;
        // The handles are not needed, so they are closed right away; the window is found by class
        // instead.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        HWND window = nullptr;
        // Waits up to 500 × 20 ms = 10 s for the window. Returns nullptr if it never appears.
        for (int i = 0; i < 500 && !(window = FindWindowW(L"KDFrame", nullptr)); ++i) Sleep(20);
        return window;
    }
    // The command lines the product received, once count of them arrived (or after 20 s).
    std::vector<std::wstring> Received(size_t count)
    {
        std::vector<std::wstring> lines;
        // Rereads the whole log every 20 ms until it has at least count lines, trying at most 1000
        // times. It may return fewer lines, and the caller's comparison then reports that.
        for (int i = 0; i < 1000 && (lines = Lines(commands_)).size() < count; ++i) Sleep(20);
        return lines;
    }
    // The command lines this test's main program was started with (records of its window
    // closing are left out).
    std::vector<std::wstring> Starts()
    {
        std::vector<std::wstring> starts;
        // Each line of the shared calls log has tab-separated fields: time, program path, working
        // folder and command line, with an optional fourth-tab note.
        const std::wstring program = std::wstring((folder_ + L"Main.exe").c_str());
        for (const std::wstring& line : Lines(TempPath(L"Orvane Product Calls.log"))) {
            // local time, program path, working folder, command line
            const size_t first = line.find(L'\t');
            // Only lines whose second field begins with this test's Main.exe path are kept.
            if (first == std::wstring::npos || line.compare(first + 1, program.size(), program) != 0) continue;
            // Searching past the second tab finds the third tab, after which the command line
            // starts.
            const size_t third = line.find(L'\t', line.find(L'\t', first + 1) + 1);
            if (third == std::wstring::npos) continue;
            std::wstring command = line.substr(third + 1);
            const size_t note = command.find(L'\t');
            // A note other than "window open" marks a line to skip. A "window open" note is cut
            // off, so the line's command remains.
            if (note != std::wstring::npos) {
                if (command.compare(note + 1, std::wstring::npos, L"window open") != 0) continue;
                command.resize(note);
            }
            starts.push_back(command);
        }
        return starts;
    }

    OvString commands_;
};

}  // namespace

TEST_F(CommandForwardingTest, RunningProductReceivesEveryCommandLineInOrder)
{
    ASSERT_NE(nullptr, StartProduct());
    std::vector<std::wstring> sent;
    // Every fifth command (i = 0, 5, …, 35, eight in all) is a /Play with a quoted path containing
    // blanks; the rest are /ServiceUpdate i.
    for (int i = 0; i < 40; ++i) {
        std::wstring command = i % 5 == 0 ? L"/Play \"C:\\Music\\Track " + std::to_wstring(i) + L".mp3\""
                                          : L"/ServiceUpdate " + std::to_wstring(i);
        if (i == 7) command += L" " + std::wstring(2000, L'\x00E9');   // over the inline limit
        sent.push_back(command);
        // Each command has to be accepted before the next one is sent, so a failure names its
        // index.
        ASSERT_TRUE(CAHCommandLine::Execute(command.c_str())) << i;
    }
    // The vector comparison checks both content and order.
    EXPECT_EQ(sent, Received(sent.size()));   // "/Play" stays "/Play" for a running copy
    // Only the single start made by StartProduct may be recorded, so no command started a second
    // copy.
    EXPECT_EQ(1u, Starts().size());           // the start above, no other
}

TEST_F(CommandForwardingTest, SeveralThreadsAtOnceKeepTheirOwnOrder)
{
    ASSERT_NE(nullptr, StartProduct());
    constexpr int kThreads = 3, kEach = 20;
    std::vector<std::thread> threads;
    // Each thread writes only its own ok slot, and the slots are read only after every join.
    bool ok[kThreads] = {};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &ok] {
            ok[t] = true;
            for (int i = 0; i < kEach; ++i)
                ok[t] &= CAHCommandLine::Execute(OvFormat(L"/Thread %d %d", t, i));
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(ok[t]);
    // The threads' lines may interleave in any way. Only the count and each thread's own order are
    // checked.
    const std::vector<std::wstring> lines = Received(kThreads * kEach);
    ASSERT_EQ(static_cast<size_t>(kThreads * kEach), lines.size());
    int next[kThreads] = {};
    for (const std::wstring& line : lines) {
        int t = -1, i = -1;
        // The thread number and index must both be read back from every line.
        ASSERT_EQ(2, swscanf(line.c_str(), L"/Thread %d %d", &t, &i)) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        // next[t] walks 0, 1, …, 19 for each thread, so a line out of its thread's order fails
        // here.
        EXPECT_EQ(next[t]++, i) << line;
    }
}

TEST_F(CommandForwardingTest, ProductNotRunningStartsWithTheCommandLineAndPlayBecomesPlayReplace)
{
    ASSERT_TRUE(CAHCommandLine::Execute(L"/Play \"C:\\My Music\\a b.mp3\""));
    const std::vector<std::wstring> starts = Starts();
    ASSERT_EQ(1u, starts.size());
    const std::wstring expected = L"/PlayReplace \"C:\\My Music\\a b.mp3\"";
    ASSERT_GE(starts[0].size(), expected.size());
    // Only the end of the recorded command line is compared, so whatever the start puts before the
    // arguments does not matter.
    EXPECT_EQ(expected, starts[0].substr(starts[0].size() - expected.size())) << starts[0];
    EXPECT_TRUE(Lines(commands_).empty());   // given to the program, not posted as well
}

TEST_F(CommandForwardingTest, ProductNotRunningStartsBareThenReceivesLongOrTreePathCommands)
{
    // One command carries 1100 'x' characters, the other a TreePath argument. Both must reach the
    // product by posting after a bare start.
    const std::wstring commands[] = {L"/Play " + std::wstring(1100, L'x'), L"/Open TreePath=Library\\Albums"};
    for (const std::wstring& command : commands) {
        // The log is cleared on each pass so Received(1) sees only this pass's command. Starts
        // only grows, so the count before is kept for comparison.
        DeleteFileW(commands_);
        const size_t startsBefore = Starts().size();
        ASSERT_TRUE(CAHCommandLine::Execute(command.c_str()));
        const std::vector<std::wstring> received = Received(1);
        ASSERT_EQ(1u, received.size());
        // What is posted is the command after the "/Play " rewriting.
        std::wstring posted = command;
        // rfind at position 0 tests for the prefix. substr(6) drops the six characters of "/Play
        // ", so "/Play xxx" becomes "/PlayReplace xxx".
        if (posted.rfind(L"/Play ", 0) == 0) posted = L"/PlayReplace " + posted.substr(6);
        EXPECT_EQ(posted, received[0]);
        const std::vector<std::wstring> starts = Starts();
        ASSERT_EQ(startsBefore + 1, starts.size());
        EXPECT_EQ(std::wstring::npos, starts.back().find(L"TreePath")) << "started without arguments";
        EXPECT_EQ(std::wstring::npos, starts.back().find(L"xxxx")) << "started without arguments";
        // Closing the product makes the next pass find it not running again.
        CloseProduct();
    }
}

TEST_F(CommandForwardingTest, LockHeldElsewhereForMoreThanTenSecondsSendsNothing)
{
    ASSERT_NE(nullptr, StartProduct());
    // The event name carries this process's id, so concurrent test runs do not share it.
    const OvString ready = OvFormat(L"Forwarding lock ready %d", static_cast<int64_t>(GetCurrentProcessId()));
    // A manual-reset event, so it stays signalled for the wait below once the peer sets it.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, ready);
    const OvString peer = BuildFile(OV_POST_STRING_PEER_PATH);
    OvString commandLine =
        OvFormat(L"\"%s\" lock \"%s\" 12500 \"%s\"", peer, CAHCommandLine::kLockName, ready);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(peer, commandLine.GetBuffer(0), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    // Execute must be called only after the peer holds the lock.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 30000));
    const DWORD start = GetTickCount();
    EXPECT_FALSE(CAHCommandLine::Execute(L"/ServiceUpdate"));
    // GetTickCount differences are unsigned DWORD arithmetic, so they remain correct across a
    // counter wrap. Execute must have waited about 10 s before giving up.
    EXPECT_GE(GetTickCount() - start, 9900u);
    // Waiting for the peer to exit, plus 300 ms more, gives any late forward time to appear in the
    // log.
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(event);
    Sleep(300);
    EXPECT_TRUE(Lines(commands_).empty());
}

TEST(CommandForwardingWithoutTools, RefusedWithoutTheToolsLibrary)
{
    // A plain test outside the fixture. Once the product libraries are unloaded, Execute must
    // refuse.
    UnloadProductLibraries(true);
    EXPECT_FALSE(CAHCommandLine::Execute(L"/ServiceUpdate"));
}
