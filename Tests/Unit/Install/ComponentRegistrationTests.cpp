// Component registration through each route (in-process, RegSvr32.exe, the companion program),
// the optional-entry-point loader and the registry write test.

#include "Install/Engine/ComponentRegistration.h"
#include "Install/Engine/MachineRegistryRights.h"
#include "Install/Engine/OvLibraryModule.h"
#include "Install/TestSeams.h"

#include "Core/Runtime/OvProductPaths.h"
#include "Tests/Support/BuildPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Tests the three routes that register a test COM server, the loader that holds a library and
// looks up its entry points, and the check that the machine registry can be written. The test
// server stores two values under kServerKey in the current user's hive: the path it was registered
// from ("Registered") and the program that ran it ("Process"). Each test reads those values back
// to learn which route ran. RegistrationTest deletes that key before and after each test and
// clears OV_TEST_COM_FAIL, which makes the server report failure, so one test's leftovers cannot
// decide another test's result.
constexpr wchar_t kServerKey[] = L"Software\\Orvane Tests\\Test COM Server";

OvString ServerPath() { return BuildFile(OV_TEST_COM_SERVER_PATH); }

OvString ReadServerValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH + 1] = {};
    // The size is in bytes and leaves out one wide character, so even a value of MAX_PATH
    // characters ends in the zero from the initialiser; any failure, a missing key included, gives
    // an empty string.
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, kServerKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return OvString();
    return value;
}

bool ServerKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kServerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class RegistrationTest : public testing::Test {
protected:
    // The result is ignored because the key is normally absent when a test starts.
    void SetUp() override { RegDeleteKeyW(HKEY_CURRENT_USER, kServerKey); }
    void TearDown() override
    {
        RegDeleteKeyW(HKEY_CURRENT_USER, kServerKey);
        SetEnvironmentVariableW(L"OV_TEST_COM_FAIL", nullptr);
    }
};

TEST_F(RegistrationTest, InProcessCallsDllRegisterServer)
{
    wchar_t before[MAX_PATH + 1] = {};
    // Kept so the test can prove that RegisterInProcess leaves the working directory as it found
    // it.
    GetCurrentDirectoryW(MAX_PATH, before);
    EXPECT_TRUE(RegisterInProcess(ServerPath()));
    EXPECT_EQ(ReadServerValue(L"Registered").CompareNoCase(ServerPath()), 0) << ReadServerValue(L"Registered").c_str();
    // Registered from this process; the current directory is given back.
    wchar_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(ReadServerValue(L"Process").CompareNoCase(self), 0);
    wchar_t after[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(after, before);
}

TEST_F(RegistrationTest, InProcessFailures)
{
    SetEnvironmentVariableW(L"OV_TEST_COM_FAIL", L"1");
    // Only the server's own failure code makes this call fail; the key it would write must not
    // appear.
    EXPECT_FALSE(RegisterInProcess(ServerPath()));   // the entry reports a failure code
    EXPECT_FALSE(ServerKeyExists());
    SetEnvironmentVariableW(L"OV_TEST_COM_FAIL", nullptr);
    // A library that cannot be loaded at all also gives false.
    EXPECT_FALSE(RegisterInProcess(L"C:\\No Such Folder\\component.dll"));
    // A library without DllRegisterServer.
    EXPECT_FALSE(RegisterInProcess(GetSystemFolder() + L"version.dll"));
}

TEST_F(RegistrationTest, RegSvr32RegistersAndUnregisters)
{
    // The last argument chooses between registering (true) and unregistering (false); the first is
    // false in both calls.
    EXPECT_TRUE(RegisterWithRegSvr32(false, ServerPath(), true));
    EXPECT_EQ(ReadServerValue(L"Registered").CompareNoCase(ServerPath()), 0);
    OvString process = ReadServerValue(L"Process");
    process.MakeLower();
    // A Process value naming regsvr32.exe shows that the registration ran in that separate program
    // and not in this test process.
    EXPECT_GE(process.Find(L"regsvr32.exe"), 0) << process.c_str();

    EXPECT_TRUE(RegisterWithRegSvr32(false, ServerPath(), false));
    // Unregistering removes the whole key, not just its values.
    EXPECT_FALSE(ServerKeyExists());
}

TEST_F(RegistrationTest, CompanionProgramRegistersAndUnregisters)
{
    // The companion program stand-in from the product's program folder.
    const OvString saved = GetInstallFolder();
    const OvString programFolder = BuildFile(OV_PACKAGE_INSTALLER_PATH);
    // Left(ReverseFind + 1) keeps the folder with its trailing backslash; for example, a path
    // ending in \Bin\tool.exe gives the folder ending in \Bin\, which is where the program is
    // looked for.
    SetInstallFolder(programFolder.Left(programFolder.ReverseFind(L'\\') + 1), false, false);

    EXPECT_TRUE(RegisterWithPackageInstaller(ServerPath(), true));
    EXPECT_EQ(ReadServerValue(L"Registered").CompareNoCase(ServerPath()), 0);
    OvString process = ReadServerValue(L"Process");
    process.MakeLower();
    EXPECT_GE(process.Find(L"packageinstaller.exe"), 0) << process.c_str();

    EXPECT_TRUE(RegisterWithPackageInstaller(ServerPath(), false));
    EXPECT_FALSE(ServerKeyExists());

    // No companion program in the folder: could not be run.
    SetInstallFolder(L"C:\\No Such Folder\\", false, false);
    // RunPackageInstaller gives false when the program cannot be started; the saved folder is then
    // put back so that later tests see the original setting.
    EXPECT_FALSE(RunPackageInstaller(L"/RegFileAssociations"));
    SetInstallFolder(saved, false, false);
}

TEST(ComponentRegistration, RegistrableComponents)
{
    struct Case {
        const wchar_t* path;
        bool registrable;
    } cases[] = {
        {L"C:\\P\\Shell.DLL", true},     {L"C:\\P\\control.ocx", true}, {L"C:\\P\\filter.AX", true},
        {L"C:\\P\\program.exe", false},  {L"C:\\P\\readme.txt", false}, {L"C:\\P.dll\\program.exe", true},
        {L"", false},
    };
    // The cases show that .dll, .ocx and .ax count in any letter case, that a .dll in a folder
    // name also counts (C:\P.dll\program.exe), and that an empty path does not count.
    for (const Case& c : cases) EXPECT_EQ(IsRegistrableComponent(c.path), c.registrable) << OvString(c.path).c_str();
}

TEST(OvLibraryModule, LoadsLooksUpAndFrees)
{
    OvLibraryModule module;
    // A flag of 0 loads without logging; kLogFailure below asks for a failed load to be logged.
    ASSERT_TRUE(OvLoadLibrary(module, L"kernel32.dll", 0));
    EXPECT_NE(GetEntryPoint(module, "GetTickCount"), nullptr);
    EXPECT_EQ(GetEntryPoint(module, "NoSuchEntryPoint"), nullptr);

    // Reloading frees the previous library first; a failed load leaves the holder empty.
    EXPECT_FALSE(OvLoadLibrary(module, L"no-such-library-1234.dll", OvLibraryModule::kLogFailure));
    EXPECT_EQ(module.Handle(), nullptr);
    EXPECT_EQ(GetEntryPoint(module, "GetTickCount"), nullptr);
    // An empty library name fails as well and leaves the holder empty.
    EXPECT_FALSE(OvLoadLibrary(module, L"", 0));

    // The holder's reference is given back when it is destroyed.
    const OvString server = ServerPath();
    {
        OvLibraryModule holder;
        ASSERT_TRUE(OvLoadLibrary(holder, server, 0));
        // GetModuleHandleW finds the server only while this process holds a reference to it, so a
        // null after the scope shows that the holder's destructor freed it.
        EXPECT_NE(GetModuleHandleW(server), nullptr);
    }
    EXPECT_EQ(GetModuleHandleW(server), nullptr);
}

bool RightsCheckKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Orvane\\Rights Check", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST(MachineRegistryRights, PassesAsAdministratorAndLeavesNothing)
{
    // This needs an elevated process; the check creates a probe key under
    // HKLM\Software\Orvane\Rights Check and must remove it again whatever the outcome.
    EXPECT_TRUE(CanWriteMachineRegistry());
    EXPECT_FALSE(RightsCheckKeyExists());
}

TEST(MachineRegistryRights, DeniedWriteFailsAndLeavesNoKey)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const OvString seams = OvString(temp) + L"rights-seams.ini";
    // The seams file is an INI file named by kTestSeamsVariable, and RegistryWriteDenied=1 in its
    // [Seams] section makes the check's write fail. The variable is cleared and the file deleted
    // before any expectation, so a failed check cannot leave the seam active for later tests.
    WritePrivateProfileStringW(L"Seams", L"RegistryWriteDenied", L"1", seams);
    SetEnvironmentVariableW(kTestSeamsVariable, seams);
    const bool passed = CanWriteMachineRegistry();
    SetEnvironmentVariableW(kTestSeamsVariable, nullptr);
    DeleteFileW(seams);
    EXPECT_FALSE(passed);
    // The key was created before the write failed; it is gone again.
    EXPECT_FALSE(RightsCheckKeyExists());
    // Without the seams file the machine answers again.
    EXPECT_TRUE(CanWriteMachineRegistry());
}

}  // namespace
