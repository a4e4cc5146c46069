// The message helpers through the stand-in tools library of the sample distribution: named
// buttons, the critical error box, and the unattended time-out with its harmless answers.

#include "Install/MessageBoxes.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Base/OvTimer.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/TestSeams.h"
#include "Tests/Support/BuildPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

// The text of the installation log written since the reader was made.
class LogSince {
public:
    // start_ holds the log's byte size at construction, so Text returns only what was appended
    // afterwards. path_ is declared before start_, so it is set before Size reads through it.
    LogSince() : path_(LogPath()), start_(Size()) {}
    std::string Text() const
    {
        std::string all = Read();
        // If the log is now shorter than start_, this gives an empty string instead of letting
        // substr throw.
        return all.size() > start_ ? all.substr(start_) : std::string();
    }

private:
    // Asks the tools library's diagnostics interface for the log path. With no tools library or no
    // diagnostics interface the path stays empty, Read cannot open it, and every Text is empty.
    static OvString LogPath()
    {
        OvString path;
        IOvTools* tools = GetToolsInterface(false);
        if (IOvDiagnostics* log = tools ? tools->GetDiagnostics() : nullptr) {
            OvDllString receiver(path);
            log->QueryLogPath(receiver);
        }
        return path;
    }
    std::string Read() const
    {
        std::string bytes;
        // All three share modes are needed so the log can be opened while the installer still has
        // it open for writing.
        HANDLE file = CreateFileW(path_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        // A missing or unopenable log reads as no bytes, which makes start_ zero.
        if (file == INVALID_HANDLE_VALUE) return bytes;
        char block[4096];
        DWORD read = 0;
        while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) bytes.append(block, read);
        CloseHandle(file);
        return bytes;
    }
    size_t Size() const { return Read().size(); }
    OvString path_;
    size_t start_;
};

// Finds the box titled title, collects its static text and presses the button captioned caption.
class BoxAnswerer {
public:
    // The thread starts in the constructor body, after title_ and caption_ are initialised, so Run
    // never sees them unset.
    BoxAnswerer(const wchar_t* title, const wchar_t* caption) : title_(title), caption_(caption)
    {
        thread_ = std::thread([this] { Run(); });
    }
    // Joining here keeps a test's block from ending before the box was answered or the search gave
    // up. The search can take up to 400 × 25 ms, about 10 s.
    ~BoxAnswerer() { thread_.join(); }
    // Run writes text_ before it posts the click, so once the box has returned this holds the last
    // static text seen in it.
    std::wstring Text() const { return text_; }

private:
    void Run()
    {
        // Polls up to 400 times at 25 ms intervals and then ends without clicking. The box has to
        // appear and become visible within about 10 s.
        for (int i = 0; i < 400; ++i) {
            HWND box = FindWindowW(nullptr, title_.c_str());
            if (box && IsWindowVisible(box)) {
                for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                    wchar_t cls[32] = {}, text[2048] = {};
                    GetClassNameW(child, cls, 32);
                    GetWindowTextW(child, text, 2048);
                    // The class comparison ignores case. Each Static child overwrites text_, so
                    // with several of them the last one in child order wins.
                    if (lstrcmpiW(cls, L"Static") == 0) text_ = text;
                    // The caption must match exactly, ampersand and case included. Only Button
                    // children are candidates.
                    if (lstrcmpiW(cls, L"Button") == 0 && caption_ == text) {
                        // Posted rather than sent, so this thread never waits on the box's message
                        // loop. BM_CLICK makes the button act as if pressed.
                        PostMessageW(child, BM_CLICK, 0, 0);
                        return;
                    }
                }
            }
            Sleep(25);
        }
    }
    std::wstring title_, caption_, text_;
    std::thread thread_;
};

class MessageBoxes : public testing::Test {
protected:
    // Runs once for the whole suite: it points the libraries folder at the sample distribution's
    // product folder and loads the product information that every test needs.
    static void SetUpTestSuite()
    {
        OvString folder = BuildFile(OV_SAMPLE_DIST_PATH) + L"\\Kestrel Deck\\";
        SetLibrariesFolder(folder);
        ASSERT_TRUE(LoadProductInformation(false, false));
    }
    // The install configuration and the seams variable are global to the process. Resetting them
    // keeps one test's silent mode or time-out out of the next test.
    void TearDown() override
    {
        InstallConfig().silent = false;
        InstallConfig().verySilent = false;
        SetEnvironmentVariableW(kTestSeamsVariable, nullptr);
    }
    // Writes MessageBoxTimeoutMs under [Seams] in a fixed file in the temp folder and points the
    // seams variable at it. Each call overwrites the same value.
    void SetTimeoutSeam(const wchar_t* ms)
    {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        const OvString seams = OvString(temp) + L"message-box-seams.ini";
        WritePrivateProfileStringW(L"Seams", L"MessageBoxTimeoutMs", ms, seams);
        SetEnvironmentVariableW(kTestSeamsVariable, seams);
    }
};

// AskWithButtons is true only when the first of the two captions is chosen.
TEST_F(MessageBoxes, NamedButtonsAnswerWhetherTheFirstWasChosen)
{
    {
        // Retry is the first caption, so clicking it must give true. The message text must show up
        // as the box's static text.
        BoxAnswerer answer(L"Copy Error", L"Retry");
        EXPECT_TRUE(AskWithButtons(L"The file is in use.", L"Copy Error", L"Retry", L"Cancel"));
        EXPECT_EQ(answer.Text(), L"The file is in use.");
    }
    {
        BoxAnswerer answer(L"Confirm Restart", L"Cancel");
        EXPECT_FALSE(AskWithButtons(L"Restart now?", L"Confirm Restart", L"Restart", L"Cancel"));
    }
    {
        // Closed without an answer: not the first button.
        BoxAnswerer answer(L"Copy Error", L"no such button");
        // The answerer looks for a caption no button has, so it never clicks and runs for its full
        // ~10 s before its destructor returns. This second thread closes the box with WM_CLOSE
        // instead.
        std::thread closer([] {
            for (int i = 0; i < 400; ++i) {
                if (HWND box = FindWindowW(nullptr, L"Copy Error")) {
                    PostMessageW(box, WM_CLOSE, 0, 0);
                    return;
                }
                Sleep(25);
            }
        });
        EXPECT_FALSE(AskWithButtons(L"The file is in use.", L"Copy Error", L"Retry", L"Cancel"));
        // Joined inside the block, before the answerer's destructor joins its own thread.
        closer.join();
    }
}

TEST_F(MessageBoxes, CriticalErrorShowsTheFixedText)
{
    LogSince log;
    BoxAnswerer answer(L"Install Error", L"OK");
    ShowCriticalError();
    // The box text is the three fixed texts joined with nothing between them.
    EXPECT_EQ(answer.Text(), std::wstring(kTextCriticalError) + kTextCriticalErrorReboot + kTextCriticalErrorPersists);
    // The answer is logged with the box title and the button, so the log must hold the quoted
    // title followed by "answered: OK".
    EXPECT_NE(log.Text().find("\"Install Error\" answered: OK"), std::string::npos) << log.Text();
}

TEST_F(MessageBoxes, TimeOutOnlyInSilentRuns)
{
    // Not silent, so there is no time-out.
    EXPECT_EQ(MessageBoxTimeoutMs(), 0);
    InstallConfig().silent = true;
    // Silent with no seam set, so the default applies.
    EXPECT_EQ(MessageBoxTimeoutMs(), kDefaultUnattendedTimeoutMs);
    SetTimeoutSeam(L"1234");
    EXPECT_EQ(MessageBoxTimeoutMs(), 1234);
    // The seam is still set here, yet leaving silent mode brings the time-out back to 0, so the
    // seam counts only in silent runs.
    InstallConfig().silent = false;
    EXPECT_EQ(MessageBoxTimeoutMs(), 0);
}

// Three boxes with a 300 ms time-out each must take at least 3 × 300 = 900 ms together, and well
// under 10 s. The harmless answers are the second named button (Cancel), No and OK.
TEST_F(MessageBoxes, SilentBoxesTakeTheHarmlessAnswerAfterTheTimeOut)
{
    InstallConfig().silent = true;
    SetTimeoutSeam(L"300");
    LogSince log;
    OvTimer timer;
    EXPECT_FALSE(AskWithButtons(L"The file is in use.", L"Copy Error", L"Retry", L"Cancel"));
    EXPECT_EQ(AskQuestion(L"Close it?", L"Aurora Hall Open"), kAnswerNo);
    ShowMessage(L"Could not close.", L"Please Close Aurora Hall");
    const DWORD elapsed = timer.Elapsed();
    EXPECT_GE(elapsed, 900u);
    EXPECT_LT(elapsed, 10000u);
    const std::string text = log.Text();
    for (const char* line : {"\"Copy Error\" answered: Cancel (no answer in time, the time-out answered)",
                             "\"Aurora Hall Open\" answered: No (no answer in time, the time-out answered)",
                             "\"Please Close Aurora Hall\" answered: OK (no answer in time, the time-out answered)"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(MessageBoxes, VerySilentBoxesAreLoggedAndAnsweredWithoutAWindow)
{
    InstallConfig().silent = true;
    InstallConfig().verySilent = true;
    // A box that was really shown would stand for up to 20 s, and the watcher would see it. The
    // watcher polls every 5 ms for any of the three titles until done is set.
    SetTimeoutSeam(L"20000");
    LogSince log;
    std::atomic<bool> done{false}, seen{false};
    std::thread watcher([&] {
        while (!done) {
            for (const wchar_t* title : {L"Copy Error", L"Aurora Hall Open", L"Please Close Aurora Hall"})
                if (FindWindowW(nullptr, title)) seen = true;
            Sleep(5);
        }
    });
    EXPECT_FALSE(AskWithButtons(L"The file is in use.", L"Copy Error", L"Retry", L"Cancel"));
    // In the log, "Close it?\r\n\r\nNow." turns into "Close it?  Now.": each CR LF pair becomes
    // one blank, so the two pairs give two blanks.
    EXPECT_EQ(AskQuestion(L"Close it?\r\n\r\nNow.", L"Aurora Hall Open"), kAnswerNo);
    ShowMessage(L"Could not close.", L"Please Close Aurora Hall");
    done = true;
    watcher.join();
    EXPECT_FALSE(seen);
    const std::string text = log.Text();
    for (const char* line : {"Very silent run: \"Copy Error\" not shown: The file is in use.",
                             "Very silent run: \"Copy Error\" answered Cancel",
                             "Very silent run: \"Aurora Hall Open\" not shown: Close it?  Now.",
                             "Very silent run: \"Aurora Hall Open\" answered No",
                             "Very silent run: \"Please Close Aurora Hall\" answered OK"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // No entry of the regular box path may appear, so no box took the normal route.
    EXPECT_EQ(text.find("MessageBox: "), std::string::npos) << text;
}

TEST_F(MessageBoxes, AnAnswerBeforeTheTimeOutCounts)
{
    InstallConfig().silent = true;
    // The 20 s time-out is far longer than the answerer needs. A result of true in under 15 s
    // shows that the click, not the time-out, decided.
    SetTimeoutSeam(L"20000");
    BoxAnswerer answer(L"Copy Error", L"Retry");
    OvTimer timer;
    EXPECT_TRUE(AskWithButtons(L"The file is in use.", L"Copy Error", L"Retry", L"Cancel"));
    EXPECT_LT(timer.Elapsed(), 15000u);
}

}  // namespace
