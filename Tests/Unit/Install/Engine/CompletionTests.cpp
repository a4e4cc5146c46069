// The completion of an installation: the restart decision, the finalize record and completion
// entry (against a private RunOnce key), the finish modes, the finish note's bytes, the restart
// through CSystemShutdown with ExitWindowsEx replaced, and the companion program carrying out
// the record it is given.

#include "Install/Engine/CInstallCompletion.h"

#include "Install/Engine/CSystemShutdown.h"
#include "Install/Engine/ProductSettings.h"
#include "Tests/Unit/Install/Engine/RecordsFixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ValueMap = std::map<std::wstring, std::wstring>;

ValueMap ReadValues(HKEY root, const OvString& path)
{
    ValueMap values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        wchar_t data[2048] = {};
        // One wchar_t is held back from the 2048-character buffer. Because the buffer starts
        // zeroed, the data then always ends in a terminator, even when the stored string has none.
        // The data is read as wide text whatever its registry type.
        DWORD bytes = sizeof data - sizeof(wchar_t);
        // Enumeration runs from index 0 until RegEnumValueW returns anything but success. That
        // covers the normal end of values and any failure on a later value. If the key cannot be
        // opened, the map comes back empty, so a missing key and an empty key look alike here;
        // KeyExists tells them apart.
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &bytes) !=
            ERROR_SUCCESS)
            break;
        values[name] = data;
    }
    RegCloseKey(key);
    return values;
}

// The only test of existence is whether the key opens for reading; the handle is closed again at
// once.
bool KeyExists(HKEY root, const OvString& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Reads the raw bytes with no text conversion, up to 1 << 16 = 65536 bytes in a single ReadFile
// call. When the file cannot be opened, the result is the marker text "<missing>", which the tests
// compare against.
std::string ReadBytes(const OvString& path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // The string is shrunk to the count actually read, so a short file compares without trailing
    // zero bytes.
    bytes.resize(read);
    return bytes;
}

// Reinterprets the wide characters as bytes. With Windows' 2-byte little-endian wchar_t this gives
// UTF-16LE with no byte-order mark and no terminator; for example, L"OvFI0001\r\n" becomes 20
// bytes.
std::string Utf16(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// The command line run to its end; its exit code, or 0xFFFFFFFF when it did not start or end.
DWORD RunAndWait(const OvString& commandLine)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command-line buffer, so it gets a writable copy. With no
    // application name, the first quoted token of the line names the program.
    std::wstring line = commandLine.c_str();
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFF;
    // Waits at most 60000 ms. On a timeout or failed wait, the code stays 0xFFFFFFFF, so the
    // caller's exit-code expectation fails instead of the test hanging.
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// One row of the restart-decision table. The name becomes the test's suffix and what PrintTo
// shows, so it must be a valid test-name identifier. Each text in operations is added to
// deferredFileOperations as it stands.
struct RestartCase {
    const char* name;
    bool filesDeferred;
    std::vector<const wchar_t*> operations;
    bool expected;
};

// gtest finds this overload by argument-dependent lookup, so failure messages name the case
// instead of dumping the struct's bytes.
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartDecisionTest : public ::testing::TestWithParam<RestartCase> {};

TEST_P(RestartDecisionTest, DecidesFromTheFlagAndTheDeferredOperations)
{
    // Each case starts from a default configuration, so only the flag and the listed operations
    // can affect the decision.
    InstallConfiguration config;
    config.filesDeferred = GetParam().filesDeferred;
    for (const wchar_t* entry : GetParam().operations) config.deferredFileOperations.Add(entry);
    EXPECT_EQ(IsRestartRequired(config), GetParam().expected);
}

// The table shows that filesDeferred alone forces a restart, as does any deferred delete, staged
// copy or staged package with an empty destination. A shell extension copied or deleted alone does
// not, matched without regard to case (ShellExt.DLL, shellext.dll), but it does with any other
// entry. An entry with an empty source or no bar counts for nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestartDecisionTest,
    ::testing::Values(
        RestartCase{"Nothing", false, {}, false},
        RestartCase{"FilesDeferredAlone", true, {}, true},
        RestartCase{"OneDeferredDelete", false, {L"_DELETEFILE|C:\\P\\Old.dll"}, true},
        RestartCase{"StagedCopy", false, {L"C:\\P\\Setup\\A.dll|C:\\P\\A.dll"}, true},
        RestartCase{"ShellExtensionAlone", false, {L"C:\\P\\Setup\\ShellExt.DLL|C:\\P\\ShellExt.dll"}, false},
        RestartCase{"ShellExtensionDelete", false, {L"_DELETEFILE|C:\\P\\shellext.dll"}, false},
        RestartCase{"ShellExtensionAndAnother", false,
                    {L"C:\\P\\Setup\\ShellExt.dll|C:\\P\\ShellExt.dll", L"_DELETEFILE|C:\\P\\B.txt"}, true},
        RestartCase{"StagedPackage", false, {L"C:\\P\\Setup\\Pack.kdp|"}, true},
        RestartCase{"BarOnlyFirst", false, {L"|C:\\P\\A.dll"}, false},
        RestartCase{"NoBar", false, {L"C:\\P\\A.dll"}, false}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

// Builds on RecordsTest's folders and configuration. It points the completion entry at a RunOnce
// key below the fixture's machineKeyPath_ under HKEY_CURRENT_USER, and replaces the system restart
// call with a recorder, so no test restarts the machine.
class CompletionTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // After a fatal failure in the base setup, the paths and the restart hook are left unset.
        if (HasFatalFailure()) return;
        runOnceKey_ = machineKeyPath_ + L"\\RunOnce";
        productPath_ = L"Software\\Orvane\\" + productKey_;
        finalizePath_ = productPath_ + L"\\Installer\\Finalize";
        // Each restart call CSystemShutdown makes is stored as (flags, reason) and answered with
        // exitAnswer_. That is TRUE unless a test sets it FALSE to act out a refused restart.
        CSystemShutdown::SetExitWindowsProc([this](UINT flags, DWORD reason) {
            exitCalls_.push_back({flags, reason});
            return exitAnswer_;
        });
    }
    void TearDown() override
    {
        // The hook is cleared and the install folder's attributes reset before the base teardown
        // runs.
        CSystemShutdown::SetExitWindowsProc(nullptr);
        SetFileAttributesW(install_, FILE_ATTRIBUTE_NORMAL);
        RecordsTest::TearDown();
    }

    // Binds a completion to the fixture's configuration and redirects its RunOnce entry to the
    // private key. The restart question is counted in questions_ and answered by the given
    // callable, or "no" when none is given.
    CInstallCompletion MakeCompletion(std::function<bool()> question = nullptr)
    {
        CInstallCompletion completion(InstallConfig());
        completion.SetRunOnceKey(HKEY_CURRENT_USER, runOnceKey_);
        completion.SetRestartQuestion([this, question] {
            ++questions_;
            return question ? question() : false;
        });
        return completion;
    }

    OvString runOnceKey_, productPath_, finalizePath_;
    // Every intercepted restart call in order; it stays empty when no restart was attempted.
    std::vector<std::pair<UINT, DWORD>> exitCalls_;
    BOOL exitAnswer_ = TRUE;
    // How many times the restart question was put, whatever the answer.
    int questions_ = 0;
};

TEST_F(CompletionTest, RecordNumbersDeletesAndCopiesApartAndWritesTheCompletionEntry)
{
    InstallConfiguration& config = InstallConfig();
    config.deferredFileOperations = {L"_DELETEFILE|" + install_ + L"Old.dll",
                                     install_ + L"Setup\\A.dll|" + install_ + L"A.dll",
                                     L"_DELETEFILE|" + install_ + L"Older.dll", install_ + L"Setup\\Pack.kdp|"};
    config.deferredRegistrations = {L"_REGISTERFILE|" + install_ + L"A.dll"};
    CInstallCompletion completion = MakeCompletion();
    completion.PrepareFinish();

    // Deletes and copies are numbered in separate series in their given order. The two deletes get
    // (0) and (1) although they stand first and third. The staged copy and the package with an
    // empty destination get Install File (0) and (1), and registrations start their own series at
    // (0).
    const ValueMap expected = {
        {L"Delete File (0)", (L"_DELETEFILE|" + install_ + L"Old.dll").c_str()},
        {L"Delete File (1)", (L"_DELETEFILE|" + install_ + L"Older.dll").c_str()},
        {L"Install File (0)", (install_ + L"Setup\\A.dll|" + install_ + L"A.dll").c_str()},
        {L"Install File (1)", (install_ + L"Setup\\Pack.kdp|").c_str()},
        {L"Register File (0)", (L"_REGISTERFILE|" + install_ + L"A.dll").c_str()},
    };
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, finalizePath_), expected);
    // The completion entry runs the installed PackageInstaller.exe, with both the path and
    // /FinishInstall quoted.
    const ValueMap runOnce = {
        {L"Install Wizard Completion", (L"\"" + install_ + L"PackageInstaller.exe\" \"/FinishInstall\"").c_str()}};
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, runOnceKey_), runOnce);

    // The restart mode and flag are decided before PrepareFinish empties deferredFileOperations.
    // Deferred registrations stay in the configuration.
    EXPECT_EQ(completion.GetFinishMode(), kFinishRestart);
    EXPECT_TRUE(config.restartRequired);
    EXPECT_TRUE(config.deferredFileOperations.IsEmpty());
    EXPECT_EQ(config.deferredRegistrations.GetCount(), 1);
}

// An earlier installation's record that never ran: its staged copies would replace the files
// installed now. This installation's record replaces it; with nothing deferred it goes with its
// completion entry.
TEST_F(CompletionTest, AnEarlierRecordNeverMixesWithThisOne)
{
    // A failed ASSERT inside this lambda returns only from the lambda. The stale record numbers
    // its entries 0 and 3, and the completion entry is 4 bytes: "x" plus its terminator.
    auto plantEarlier = [this] {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, finalizePath_, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::wstring stale = (install_ + L"Setup\\Old.dll|" + install_ + L"Old.dll").c_str();
        for (const wchar_t* name : {L"Install File (0)", L"Install File (3)"})
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(stale.c_str()),
                           static_cast<DWORD>((stale.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, runOnceKey_, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, kCompletionValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
        RegCloseKey(key);
    };
    plantEarlier();
    InstallConfig().deferredFileOperations = {install_ + L"Setup\\A.dll|" + install_ + L"A.dll"};
    CInstallCompletion withWork = MakeCompletion();
    withWork.PrepareFinish();
    // Only this installation's single entry remains, and the stale Install File (3) is gone, so
    // the old key is replaced rather than merged into.
    const ValueMap expected = {{L"Install File (0)", (install_ + L"Setup\\A.dll|" + install_ + L"A.dll").c_str()}};
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, finalizePath_), expected);
    // The stale completion entry is rewritten, not kept beside a second one.
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, runOnceKey_).size(), 1u);

    // The first PrepareFinish emptied deferredFileOperations, so this run defers nothing. It
    // deletes the replanted finalize key and the stale completion entry.
    plantEarlier();
    CInstallCompletion withoutWork = MakeCompletion();
    withoutWork.PrepareFinish();
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, finalizePath_));
    EXPECT_TRUE(ReadValues(HKEY_CURRENT_USER, runOnceKey_).empty());
}

// Registrations alone still need the companion program to run at logon, so the record and entry
// are written. They do not make a restart required, and the finish mode stays on running the
// product.
TEST_F(CompletionTest, RegistrationsAloneWriteTheRecordWithoutARestart)
{
    InstallConfig().deferredRegistrations = {L"_REGISTERFILE|" + install_ + L"A.dll"};
    CInstallCompletion completion = MakeCompletion();
    completion.PrepareFinish();
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, finalizePath_).size(), 1u);
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, runOnceKey_).size(), 1u);
    EXPECT_EQ(completion.GetFinishMode(), kFinishRunProduct);
    EXPECT_FALSE(InstallConfig().restartRequired);
}

struct ModeCase {
    const char* name;
    bool filesDeferred;
    bool noRun;
    // One of the kFinish modes that GetFinishMode returns for this row.
    int mode;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class CompletionModeTest : public CompletionTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CompletionModeTest, NothingDeferredWritesNoRecordAndDecidesTheMode)
{
    InstallConfig().filesDeferred = GetParam().filesDeferred;
    InstallConfig().noRun = GetParam().noRun;
    CInstallCompletion completion = MakeCompletion();
    completion.PrepareFinish();
    EXPECT_EQ(completion.GetFinishMode(), GetParam().mode);
    // With nothing deferred, the restart flag follows filesDeferred alone.
    EXPECT_EQ(completion.RestartRequired(), GetParam().filesDeferred);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, finalizePath_));
    EXPECT_TRUE(ReadValues(HKEY_CURRENT_USER, runOnceKey_).empty());
}

// A restart outranks noRun: with both set, the mode is kFinishRestart.
INSTANTIATE_TEST_SUITE_P(Modes, CompletionModeTest,
                         ::testing::Values(ModeCase{"RunProduct", false, false, kFinishRunProduct},
                                           ModeCase{"NoRun", false, true, kFinishNothing},
                                           ModeCase{"RestartBeatsNoRun", true, true, kFinishRestart}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(CompletionTest, PrepareFinishCountsTheRunAndRegistersTheProductsPrograms)
{
    CopyBuilt(OV_PACKAGE_MAIN_PATH, install_ + L"Main.exe");
    CopyBuilt(OV_SERVICE_PATH, install_ + L"OvService.exe");
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW's result ends in a backslash, so the file name is appended directly.
    const OvString callsLog = OvString(temp) + L"Orvane Product Calls.log";
    const size_t before = ReadBytes(callsLog).size();

    CInstallCompletion completion = MakeCompletion();
    completion.PrepareFinish();

    CProductSettings settings(L"CompletionTest");
    EXPECT_EQ(settings.GetInt(L"Installer", L"Install - Install Count", 0), 1);
    EXPECT_EQ(settings.GetInt(L"Properties", L"Install - First Install", 0), 1);
    std::string calls = ReadBytes(callsLog);
    // Only bytes appended during PrepareFinish are searched, so lines from earlier runs cannot
    // satisfy the checks.
    calls = calls.size() > before ? calls.substr(before) : std::string();
    std::string main, service;
    std::istringstream lines(calls);
    for (std::string line; std::getline(lines, line);) {
        // Lines are matched by the full installed path, so runs of the same programs from
        // elsewhere are ignored.
        if (line.find(Narrow(install_) + "Main.exe") != std::string::npos) main += line;
        if (line.find(Narrow(install_) + "OvService.exe") != std::string::npos) service += line;
    }
    EXPECT_NE(main.find("/Register"), std::string::npos) << calls;
    EXPECT_NE(service.find("/Register"), std::string::npos) << calls;
}

TEST_F(CompletionTest, FinishNoteHoldsExactlyTheMarkAndTheProgramPath)
{
    MakeFile(install_ + L"Main.exe");
    CInstallCompletion completion = MakeCompletion();
    completion.PrepareFinish();
    ASSERT_EQ(completion.GetFinishMode(), kFinishRunProduct);
    ASSERT_TRUE(completion.Finish());

    // The note is the FF FE byte-order mark, the UTF-16LE mark line "OvFI0001" with CRLF, and then
    // the program path, with no terminator or final newline.
    const std::string expected = std::string("\xFF\xFE", 2) + Utf16(L"OvFI0001\r\n") + Utf16((install_ + L"Main.exe").c_str());
    EXPECT_EQ(ReadBytes(distribution_ + L"Finish.txt"), expected);
    // Running the product asks no question and makes no restart call.
    EXPECT_EQ(questions_, 0);
    EXPECT_TRUE(exitCalls_.empty());
}

TEST_F(CompletionTest, FinishNoteReplacesAnOldOneAndIsLeftOutWithoutTheProgram)
{
    MakeFile(distribution_ + L"Finish.txt", std::string(300, 'z'));
    MakeFile(install_ + L"Main.exe");
    CInstallCompletion completion = MakeCompletion();
    completion.PrepareFinish();
    ASSERT_TRUE(completion.Finish());
    // Size = 2 bytes of mark + 2 bytes per character of the 10-character mark line and the path. A
    // 20-character path gives 2 + 2 * 30 = 62 bytes, under the old note's 300, so no old tail
    // survives.
    EXPECT_EQ(ReadBytes(distribution_ + L"Finish.txt").size(), 2 + 2 * (10 + (install_ + L"Main.exe").Length()));

    OvDeleteFile(distribution_ + L"Finish.txt");
    OvDeleteFile(install_ + L"Main.exe");
    // A second Finish on the same completion, with Main.exe gone, still succeeds but writes no
    // note.
    ASSERT_TRUE(completion.Finish());
    EXPECT_EQ(ReadBytes(distribution_ + L"Finish.txt"), "<missing>");
}

TEST_F(CompletionTest, NoRunAndSilentRunsWriteNoNote)
{
    MakeFile(install_ + L"Main.exe");
    InstallConfig().noRun = true;
    CInstallCompletion noRun = MakeCompletion();
    noRun.PrepareFinish();
    EXPECT_TRUE(noRun.Finish());
    EXPECT_EQ(ReadBytes(distribution_ + L"Finish.txt"), "<missing>");

    InstallConfig().noRun = false;
    InstallConfig().silent = true;
    CInstallCompletion silent = MakeCompletion();
    silent.PrepareFinish();
    // A silent run keeps the run-product mode, yet Finish leaves no note.
    EXPECT_EQ(silent.GetFinishMode(), kFinishRunProduct);
    EXPECT_TRUE(silent.Finish());
    EXPECT_EQ(ReadBytes(distribution_ + L"Finish.txt"), "<missing>");
}

// When the restart is declined, Finish returns false so the wizard stays on its page. The question
// is asked once, no restart call is made, and the record and entry remain for the next logon.
TEST_F(CompletionTest, DeclinedRestartKeepsThePageAndTheRecord)
{
    InstallConfig().deferredFileOperations = {L"_DELETEFILE|" + install_ + L"Old.dll"};
    CInstallCompletion completion = MakeCompletion([] { return false; });
    completion.PrepareFinish();
    EXPECT_FALSE(completion.Finish());
    EXPECT_EQ(questions_, 1);
    EXPECT_TRUE(exitCalls_.empty());
    EXPECT_FALSE(InstallConfig().restartStarted);
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, finalizePath_).size(), 1u);
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, runOnceKey_).size(), 1u);
}

TEST_F(CompletionTest, ConfirmedRestartCallsExitWindowsOnce)
{
    InstallConfig().filesDeferred = true;
    CInstallCompletion completion = MakeCompletion([] { return true; });
    completion.PrepareFinish();
    EXPECT_TRUE(completion.Finish());
    ASSERT_EQ(exitCalls_.size(), 1u);
    // Exactly one call, with EWX_REBOOT | EWX_FORCEIFHUNG and reason 0. The literal 18 pins the
    // numeric value of that combination.
    EXPECT_EQ(exitCalls_[0].first, static_cast<UINT>(EWX_REBOOT | EWX_FORCEIFHUNG));
    EXPECT_EQ(exitCalls_[0].first, 18u);
    EXPECT_EQ(exitCalls_[0].second, 0u);
    // restartStarted is set only because the hook answered TRUE.
    EXPECT_TRUE(InstallConfig().restartStarted);
}

// When the system refuses, Finish still ends the wizard, but restartStarted stays false while
// restartRequired stays true.
TEST_F(CompletionTest, RefusedRestartEndsTheWizardWithoutClaimingTheRestart)
{
    InstallConfig().filesDeferred = true;
    exitAnswer_ = FALSE;
    CInstallCompletion completion = MakeCompletion([] { return true; });
    completion.PrepareFinish();
    EXPECT_TRUE(completion.Finish());
    EXPECT_EQ(exitCalls_.size(), 1u);
    EXPECT_FALSE(InstallConfig().restartStarted);
    EXPECT_TRUE(InstallConfig().restartRequired);
}

// A silent run asks nothing and attempts no restart, even with a question that would say yes. The
// restart stays required.
TEST_F(CompletionTest, SilentRunWithRestartAsksNothingAndRestartsNothing)
{
    InstallConfig().silent = true;
    InstallConfig().filesDeferred = true;
    CInstallCompletion completion = MakeCompletion([] { return true; });
    completion.PrepareFinish();
    EXPECT_TRUE(completion.Finish());
    EXPECT_EQ(questions_, 0);
    EXPECT_TRUE(exitCalls_.empty());
    EXPECT_TRUE(InstallConfig().restartRequired);
    EXPECT_FALSE(InstallConfig().restartStarted);
}

TEST_F(CompletionTest, ShutdownEnablesThePrivilegeBeforeExitWindows)
{
    // Used directly, without a completion. The hook answers the single call, and PrivilegeEnabled
    // reports that the shutdown privilege was enabled first.
    CSystemShutdown shutdown;
    EXPECT_TRUE(shutdown.Shutdown(CSystemShutdown::kRestart));
    EXPECT_TRUE(shutdown.PrivilegeEnabled());
    EXPECT_EQ(exitCalls_.size(), 1u);
}

// The companion program given a record written by the engine: a staged copy replaces the old
// file, a deferred delete goes, a staged package is put aside, an entry whose destination is
// read-only fails and stays, and so does the completion entry for the next logon.
TEST_F(CompletionTest, CompanionCarriesOutTheRecordAndKeepsWhatFails)
{
    // The built companion and ProductInfo.ini are placed in the install folder, where the
    // completion entry expects the program.
    CopyBuilt(OV_PACKAGE_INSTALLER_PATH, install_ + L"PackageInstaller.exe");
    ASSERT_TRUE(CopyFileW(folder_ + L"ProductInfo.ini", install_ + L"ProductInfo.ini", FALSE));
    MakeFile(install_ + L"Data.txt", "old");
    MakeFile(install_ + L"Setup\\Data.txt", "new");
    MakeFile(install_ + L"Locked.txt", "old locked");
    MakeFile(install_ + L"Setup\\Locked.txt", "new locked");
    // The read-only destination makes the staged Locked.txt copy fail, giving the one entry that
    // must survive.
    ASSERT_TRUE(SetFileAttributesW(install_ + L"Locked.txt", FILE_ATTRIBUTE_READONLY));
    MakeFile(install_ + L"Obsolete.txt", "gone");
    MakeFile(install_ + L"Setup\\Pack.kdp", "<KDPF/>");
    InstallConfiguration& config = InstallConfig();
    config.deferredFileOperations = {L"_DELETEFILE|" + install_ + L"Obsolete.txt",
                                     install_ + L"Setup\\Data.txt|" + install_ + L"Data.txt",
                                     install_ + L"Setup\\Locked.txt|" + install_ + L"Locked.txt",
                                     install_ + L"Setup\\Pack.kdp|"};
    CInstallCompletion completion = MakeCompletion();
    // The companion reads the user's own RunOnce key; the test's entry stays private.
    completion.PrepareFinish();

    // Runs the companion exactly as the completion entry would, and waits for its exit code.
    const DWORD code = RunAndWait(L"\"" + install_ + L"PackageInstaller.exe\" \"/FinishInstall\"");
    // The retry is the user's RunOnce entry: take it away again at once.
    const ValueMap userRunOnce = ReadValues(HKEY_CURRENT_USER, kRunOnceKeyPath);
    // The value is deleted from the real user RunOnce key after the snapshot and before any
    // assertion. A failed ASSERT therefore cannot leave a logon action behind.
    HKEY runOnce = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunOnceKeyPath, 0, KEY_SET_VALUE, &runOnce) == ERROR_SUCCESS) {
        RegDeleteValueW(runOnce, kCompletionValueName);
        RegCloseKey(runOnce);
    }
    // The read-only attribute is cleared before the checks, so Locked.txt can be removed
    // afterwards.
    SetFileAttributesW(install_ + L"Locked.txt", FILE_ATTRIBUTE_NORMAL);

    // Exit code 1 means an entry failed; when everything succeeds, the companion exits with 0.
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(ReadText(install_ + L"Data.txt"), "new");
    EXPECT_EQ(ReadText(install_ + L"Setup\\Data.txt"), "<missing>");
    EXPECT_EQ(ReadText(install_ + L"Obsolete.txt"), "<missing>");
    EXPECT_EQ(ReadText(install_ + L"Locked.txt"), "old locked");
    EXPECT_EQ(ReadText(install_ + L"Setup\\Locked.txt"), "new locked");
    // Copies were numbered Data (0), Locked (1) and Pack.kdp (2). The surviving entry keeps its
    // number (1) rather than being renumbered, and the done delete and copies are removed.
    const ValueMap left = {
        {L"Install File (1)", (install_ + L"Setup\\Locked.txt|" + install_ + L"Locked.txt").c_str()}};
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, finalizePath_), left);
    // The staged package, having no destination, is listed under Staged Packages with its path as
    // both value name and data.
    const ValueMap packages = {{(install_ + L"Setup\\Pack.kdp").c_str(), (install_ + L"Setup\\Pack.kdp").c_str()}};
    EXPECT_EQ(ReadValues(HKEY_CURRENT_USER, productPath_ + L"\\Installer\\Staged Packages"), packages);
    auto retry = userRunOnce.find(kCompletionValueName);
    ASSERT_NE(retry, userRunOnce.end());
    // The companion's retry entry is the same quoted command line, placed in the user's own
    // RunOnce key.
    EXPECT_EQ(retry->second, (L"\"" + install_ + L"PackageInstaller.exe\" \"/FinishInstall\"").c_str());
}

// When everything succeeds, the companion exits 0 and deletes the finalize key but keeps its
// Installer parent. A delete of a file that never existed counts as done, and an unquoted
// /FinishInstall is accepted as well as the quoted one.
TEST_F(CompletionTest, CompanionRemovesTheRecordWhenEverythingIsDone)
{
    CopyBuilt(OV_PACKAGE_INSTALLER_PATH, install_ + L"PackageInstaller.exe");
    ASSERT_TRUE(CopyFileW(folder_ + L"ProductInfo.ini", install_ + L"ProductInfo.ini", FALSE));
    MakeFile(install_ + L"Data.txt", "old");
    MakeFile(install_ + L"Setup\\Data.txt", "new");
    InstallConfig().deferredFileOperations = {install_ + L"Setup\\Data.txt|" + install_ + L"Data.txt",
                                              L"_DELETEFILE|" + install_ + L"Never There.txt"};
    CInstallCompletion completion = MakeCompletion();
    completion.PrepareFinish();
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, finalizePath_));

    const DWORD code = RunAndWait(L"\"" + install_ + L"PackageInstaller.exe\" /FinishInstall");

    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadText(install_ + L"Data.txt"), "new");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, finalizePath_));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, productPath_ + L"\\Installer"));
}

}  // namespace
