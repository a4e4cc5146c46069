// The calls of the companion program and the product's programs, observed through the
// stand-ins' record of every call ("%TEMP%\Orvane Product Calls.log").

#include "Install/Engine/ProductPrograms.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Install/InstallConfiguration.h"
#include "Tests/Support/BuildPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Converts in two passes: the first call measures the length and the second fills the string. An
// empty input gives n = 0 and an empty result.
std::wstring FromUtf8(const std::string& bytes)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

// Fields 1 to 3 of a log line: the program path, the folder, and the full command line.
struct Call {
    std::wstring program, folder, commandLine;
};

// The calls of programs in folder recorded since the reader was made (other test programs
// running meanwhile record calls of programs elsewhere).
class CallRecord {
public:
    // start_ holds the log's size when the reader is made, so Calls parses only bytes appended
    // after that.
    explicit CallRecord(const OvString& folder) : folder_(folder.c_str()), start_(ReadAll().size()) {}
    std::vector<Call> Calls() const
    {
        std::vector<Call> calls;
        const std::string all = ReadAll();
        // When the log is no longer than it was at construction, nothing is parsed, instead of
        // substr throwing out_of_range.
        std::wstringstream lines(FromUtf8(all.size() > start_ ? all.substr(start_) : std::string()));
        std::wstring line;
        while (std::getline(lines, line)) {
            // Log lines end in CRLF, and getline strips only the LF.
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            std::vector<std::wstring> fields;
            std::wstringstream parts(line);
            std::wstring field;
            while (std::getline(parts, field, L'\t')) fields.push_back(field);
            // The association work adds a line for each of its decisions after its "start".
            const std::wstring note = fields.size() >= 5 ? fields[4] : std::wstring();
            // Field 4 holds a note. Association lines other than "start" are dropped, so
            // ApplyFileAssociations counts as one call.
            if (note.rfind(L"file associations: ", 0) == 0 && note != L"file associations: start") continue;
            // Lines with fewer than four fields, or with programs outside folder_ by prefix match,
            // are skipped.
            if (fields.size() >= 4 && fields[1].compare(0, folder_.size(), folder_) == 0)
                calls.push_back({fields[1], fields[2], fields[3]});
        }
        return calls;
    }

private:
    // Opened with shared read and write access so the log can be read while writers keep it open.
    // A missing log yields empty bytes.
    static std::string ReadAll()
    {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        std::string bytes;
        HANDLE file = CreateFileW((std::wstring(temp) + L"Orvane Product Calls.log").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return bytes;
        char block[4096];
        DWORD read = 0;
        while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) bytes.append(block, read);
        CloseHandle(file);
        return bytes;
    }
    std::wstring folder_;
    size_t start_;
};

class ProductPrograms : public testing::Test {
protected:
    // Runs once per suite; every test relies on the libraries folder pointing at the sample
    // distribution and on the product information being loaded.
    static void SetUpTestSuite()
    {
        SetLibrariesFolder(Folder());
        ASSERT_TRUE(LoadProductInformation(false, false));
    }
    static OvString Folder() { return BuildFile(OV_SAMPLE_DIST_PATH) + L"\\Kestrel Deck\\"; }
    // Each test runs with the sample folder as install folder; TearDown restores the previous one
    // even when a test changed it.
    void SetUp() override
    {
        saved_ = GetInstallFolder();
        SetInstallFolder(Folder(), false, false);
    }
    void TearDown() override { SetInstallFolder(saved_, false, false); }
    OvString saved_;
};

// Example: a command line "\"C:\\P\\x.exe\" /Stop" with program C:\P\x.exe gives " /Stop". An
// unquoted line comes back whole, so the comparison fails visibly.
std::wstring Tail(const std::wstring& commandLine, const std::wstring& program)
{
    // The command line after the quoted program path.
    const std::wstring quoted = L"\"" + program + L"\"";
    return commandLine.compare(0, quoted.size(), quoted) == 0 ? commandLine.substr(quoted.size()) : commandLine;
}

TEST_F(ProductPrograms, ProgramsGetTheirSwitches)
{
    const std::wstring folder = Folder().c_str();
    // The driver install argument is built from this directory, as the expected row shows; it is
    // cleared at the end so other tests do not see it.
    InstallConfig().installDirectory = L"C:\\Program Files\\Orvane\\Aurora Hall\\";
    CallRecord record(Folder());
    EXPECT_TRUE(StopService(Folder()));
    EXPECT_TRUE(RegisterService(Folder()));
    EXPECT_TRUE(StopServerEdition(Folder()));
    EXPECT_TRUE(RegisterMainProgram(Folder()));
    EXPECT_TRUE(ApplyFileAssociations());
    EXPECT_TRUE(InstallAudioDriver());
    EXPECT_TRUE(RemoveAudioDriver());
    EXPECT_TRUE(InstallFileQuietly(L"C:\\Downloads\\Skin Pack.kdp"));

    const struct {
        const wchar_t* program;
        const wchar_t* arguments;
    } expected[] = {
        {L"OvService.exe", L" /Stop"},
        {L"OvService.exe", L" /Register"},
        {L"Aurora Hall.exe", L" /Stop"},
        {L"Aurora Hall.exe", L" /Register"},
        {L"PackageInstaller.exe", L" /RegFileAssociations"},
        {L"PackageInstaller.exe", L" /InstallWDMDriver C:\\Program Files\\Orvane\\Aurora Hall\\Drivers\\OrvaneWDMDriver.inf"},
        {L"PackageInstaller.exe", L" /RemoveWDMDriver"},
        {L"PackageInstaller.exe", L" /Q /Install C:\\Downloads\\Skin Pack.kdp"},
    };
    const std::vector<Call> calls = record.Calls();
    // ASSERT rather than EXPECT, so the loop never indexes past the end of expected.
    ASSERT_EQ(calls.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::wstring program = folder + expected[i].program;
        EXPECT_EQ(calls[i].program, program) << i;
        EXPECT_EQ(Tail(calls[i].commandLine, program), expected[i].arguments) << i;
    }
    InstallConfig().installDirectory = OvString();
}

TEST_F(ProductPrograms, MissingProgramsCannotBeRun)
{
    // Any call into the missing folder would be recorded, so an empty record proves nothing ran.
    CallRecord record(L"C:\\No Such Folder\\");
    EXPECT_FALSE(StopService(L"C:\\No Such Folder\\"));
    EXPECT_FALSE(RegisterMainProgram(L"C:\\No Such Folder\\"));
    // ApplyFileAssociations takes no folder and works from the install folder set here.
    SetInstallFolder(L"C:\\No Such Folder\\", false, false);
    EXPECT_FALSE(ApplyFileAssociations());
    EXPECT_TRUE(record.Calls().empty());
}

TEST_F(ProductPrograms, CommandTexts)
{
    EXPECT_STREQ(FinishInstallCommand(L"C:\\Program Files\\Orvane\\Aurora Hall\\").c_str(),
                 L"\"C:\\Program Files\\Orvane\\Aurora Hall\\PackageInstaller.exe\" \"/FinishInstall\"");
    // The third argument is quoted, and the second is inserted as given.
    EXPECT_STREQ(LauncherCommand(L"C:\\P\\", L"/Play", L"%L").c_str(), L"\"C:\\P\\Aurora Hall Launcher.exe\" /Play \"%L\"");
    EXPECT_STREQ(LauncherCommand(L"C:\\P\\", L"/Start").c_str(), L"\"C:\\P\\Aurora Hall Launcher.exe\" /Start");
}

}  // namespace
