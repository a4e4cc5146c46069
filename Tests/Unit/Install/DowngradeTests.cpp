// IsInstalledVersionNotOlder with the sample distribution's product description: the installed
// main program's version against the distribution's.

#include "Install/PreviousInstallation.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Install/InstallConfiguration.h"
#include "Tests/Support/BuildPaths.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Sets up a real comparison for IsInstalledVersionNotOlder. Product information is loaded from a
// product folder inside the sample distribution, the install folder points at a new temporary
// folder, and the installer folder override points at the distribution. SetUp switches the rule on
// by refusing downgrades and marking a previous installation as found. TearDown deletes the copied
// program, restores the folder and the override, and puts both flags back to allowing downgrades
// with nothing found. Install copies a chosen program into the temporary folder under the main
// program's file name and overwrites any earlier copy.
class Downgrade : public testing::Test {
protected:
    static OvString Distribution() { return BuildFile(OV_SAMPLE_DIST_PATH) + L"\\"; }
    void SetUp() override
    {
        SetLibrariesFolder(Distribution() + L"Kestrel Deck\\");
        ASSERT_TRUE(LoadProductInformation(false, false));
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        installed_ = OvString(temp) + L"Downgrade Test Installed\\";
        // If the folder is left over from an earlier run, creating it fails harmlessly; the copy
        // below overwrites whatever file is inside.
        CreateDirectoryW(installed_, nullptr);
        saved_ = GetInstallFolder();
        SetInstallFolder(installed_, false, false);
        SetInstallerFolderOverride(Distribution());
        InstallConfig().allowDowngrade = false;
        InstallConfig().previousInstallFound = true;
    }
    void TearDown() override
    {
        DeleteFileW(installed_ + L"Aurora Hall.exe");
        RemoveDirectoryW(installed_);
        SetInstallFolder(saved_, false, false);
        SetInstallerFolderOverride(L"");
        InstallConfig().allowDowngrade = true;
        InstallConfig().previousInstallFound = false;
    }
    void Install(const OvString& file) { ASSERT_TRUE(CopyFileW(file, installed_ + L"Aurora Hall.exe", FALSE)); }

    OvString installed_, saved_;
};

TEST_F(Downgrade, EqualVersionIsNotOlder)
{
    Install(Distribution() + L"Kestrel Deck\\Aurora Hall.exe");   // 23.0.0.100 on both sides
    EXPECT_TRUE(IsInstalledVersionNotOlder());
    // Only when downgrades are refused and a previous installation was found.
    InstallConfig().allowDowngrade = true;
    // With downgrades allowed, even an equal version counts as not "not older".
    EXPECT_FALSE(IsInstalledVersionNotOlder());
    InstallConfig().allowDowngrade = false;
    InstallConfig().previousInstallFound = false;
    EXPECT_FALSE(IsInstalledVersionNotOlder());
}

TEST_F(Downgrade, OlderOrMissingInstalledFileIsOlder)
{
    EXPECT_FALSE(IsInstalledVersionNotOlder());                  // missing: version 0
    Install(GetSystemFolder() + L"notepad.exe");                 // a system program, version below 23
    EXPECT_FALSE(IsInstalledVersionNotOlder());
}

}  // namespace
