// The destination folder: where the default comes from, the order of the checks with the
// machine's answers put in, and the exact refusal texts.

#include "Install/DestinationFolder.h"
#include "Install/InstallExitCode.h"
#include "Tests/Support/ToolsLoaded.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DestinationFolder::Verdict;

// Tests how the destination folder is chosen and judged. ChooseDefault takes the first source that
// has an answer, in a fixed order. Check runs its refusals in order against a Machine whose folder
// creation and free-space query are callbacks. ExitCodeFor and RefusalFor turn a verdict into an
// exit code, or into a title and a text. FakeMachine records every folder that Check tries to
// create and answers the space query from its own fields, so tests can cause a creation failure,
// an unreadable figure or low space without using a disk.
TEST(DestinationFolderTest, DefaultComesFromTheFirstSourceThatHasOne)
{
    struct Case {
        DestinationFolder::DefaultSources sources;
        const wchar_t* expected;
    } cases[] = {
        {{.previousInstallFound = true, .installedFolder = L"D:\\Old\\Aurora", .storedDirectory = L"E:\\Stored\\",
          .programFilesFolder = L"C:\\Program Files\\", .productName = L"Aurora Hall"},
         L"D:\\Old\\Aurora\\"},
        // Without a previous installation its folder is not used.
        {{.installedFolder = L"D:\\Old\\", .storedDirectory = L"E:\\Stored", .descriptionPath = L"F:\\Desc\\",
          .programFilesFolder = L"C:\\Program Files\\", .productName = L"Aurora Hall"},
         L"E:\\Stored\\"},
        {{.previousInstallFound = true, .descriptionPath = L"F:\\Desc", .programFilesFolder = L"C:\\Program Files\\",
          .productName = L"Aurora Hall"},
         L"F:\\Desc\\"},
        {{.programFilesFolder = L"C:\\Program Files", .productName = L"Aurora Hall"},
         L"C:\\Program Files\\Orvane\\Aurora Hall\\"},
        // Portable: the user must choose.
        {{.portable = true, .previousInstallFound = true, .installedFolder = L"D:\\Old\\", .storedDirectory = L"E:\\S\\",
          .programFilesFolder = L"C:\\Program Files\\", .productName = L"Aurora Hall"},
         L""},
    };
    // The order the cases fix is: the installed folder, when a previous installation was found;
    // then the stored directory; then the description path; then the program files folder with a
    // fixed folder and the product name added. Every answer ends in a backslash, and a portable
    // run always gives an empty string.
    for (const Case& c : cases) EXPECT_EQ(DestinationFolder::ChooseDefault(c.sources), OvString(c.expected));
}

TEST(DestinationFolderTest, PathParts)
{
    EXPECT_EQ(DestinationFolder::FolderPart(L"C:\\"), OvString(L""));
    EXPECT_EQ(DestinationFolder::FolderPart(L"C:\\\\"), OvString(L""));
    EXPECT_EQ(DestinationFolder::FolderPart(L"C:\\A\\B\\\\"), OvString(L"\\A\\B\\"));
    EXPECT_EQ(DestinationFolder::DriveAndFolder(L"C:\\A\\B\\"), OvString(L"C:\\A\\B\\"));
}

struct FakeMachine {
    std::vector<OvString> created;
    bool creationWorks = true;
    bool spaceReadable = true;
    // 100 MB by default, well above the 20 MB that Check requires.
    int64_t freeBytes = int64_t(100) << 20;
    OvString spaceAskedFor;

    // The callbacks capture this, so the FakeMachine must outlive every use of the Machine it
    // returns; by default the one other installation is D:\Apps\Old\.
    DestinationFolder::Machine Make(std::initializer_list<OvString> others = {L"D:\\Apps\\Old\\"})
    {
        DestinationFolder::Machine machine;
        machine.windowsFolder = L"C:\\Windows\\";
        for (const OvString& other : others) machine.otherInstallFolders.Add(other);
        machine.createFolder = [this](const OvString& folder) {
            created.push_back(folder);
            return creationWorks;
        };
        machine.freeSpace = [this](const OvString& folder, int64_t* bytes) {
            // Recorded so that a test can see which folder the space was asked for.
            spaceAskedFor = folder;
            *bytes = freeBytes;
            return spaceReadable;
        };
        return machine;
    }
};

TEST(DestinationFolderTest, ChecksInOrder)
{
    struct Case {
        const wchar_t* folder;
        Verdict verdict;
        bool creates;
    } cases[] = {
        {L"", Verdict::kEmpty, false},
        {L"C:\\", Verdict::kDriveRoot, false},
        {L"D:\\", Verdict::kDriveRoot, false},
        {L"C:\\WINDOWS\\Programs\\", Verdict::kWindowsFolder, false},   // case does not matter
        {L"c:\\windows\\", Verdict::kWindowsFolder, false},
        {L"C:\\WindowsApps\\", Verdict::kAccepted, true},                // not inside C:\Windows\ .
        {L"D:\\Apps\\", Verdict::kOtherInstallation, false},             // a parent of D:\Apps\Old\ .
        {L"d:\\apps\\old\\", Verdict::kOtherInstallation, false},
        {L"D:\\Apps\\New\\", Verdict::kAccepted, true},
        {L"D:\\Apps\\Old\\Sub\\", Verdict::kAccepted, true},
    };
    // A fresh FakeMachine for each case keeps the creation counts apart; only accepted cases
    // create a folder, which shows that every refusal comes before creation. The Windows check
    // ignores case and covers the folder and everything inside it, but not C:\WindowsApps\. A
    // parent of another installation, or that installation itself, is refused, while a folder
    // inside it is not.
    for (const Case& c : cases) {
        FakeMachine fake;
        EXPECT_EQ(DestinationFolder::Check(c.folder, fake.Make()), c.verdict) << OvString(c.folder).c_str();
        EXPECT_EQ(fake.created.size(), c.creates ? 1u : 0u) << OvString(c.folder).c_str();
    }
}

TEST(DestinationFolderTest, CreationAndFreeSpace)
{
    struct Case {
        bool creationWorks;
        bool spaceReadable;
        int64_t freeBytes;
        Verdict verdict;
    } cases[] = {
        {false, true, int64_t(100) << 20, Verdict::kCannotCreate},
        {true, true, int64_t(19) << 20, Verdict::kTooLittleSpace},
        {true, true, (int64_t(20) << 20) - 1, Verdict::kTooLittleSpace},
        {true, true, int64_t(20) << 20, Verdict::kAccepted},
        {true, true, int64_t(25) << 20, Verdict::kAccepted},
        {true, false, 0, Verdict::kAccepted},   // an unreadable figure passes
    };
    // 20 MB is 20 << 20 = 20971520 bytes, which is accepted exactly, while one byte less is
    // refused. A creation failure stops the check before space is asked for, and a figure that
    // cannot be read lets the folder pass.
    for (const Case& c : cases) {
        FakeMachine fake;
        fake.creationWorks = c.creationWorks;
        fake.spaceReadable = c.spaceReadable;
        fake.freeBytes = c.freeBytes;
        EXPECT_EQ(DestinationFolder::Check(L"E:\\Media\\Aurora\\", fake.Make()), c.verdict);
        // After a successful creation, space is asked for the destination folder itself.
        if (c.creationWorks) EXPECT_EQ(fake.spaceAskedFor, OvString(L"E:\\Media\\Aurora\\"));
    }
}

TEST(DestinationFolderTest, ExitCodesOfUnattendedRuns)
{
    // Only low space has its own exit code; every other refusal maps to the fatal error code.
    EXPECT_EQ(DestinationFolder::ExitCodeFor(Verdict::kTooLittleSpace), kExitDiskFull);
    for (Verdict verdict : {Verdict::kEmpty, Verdict::kDriveRoot, Verdict::kWindowsFolder, Verdict::kOtherInstallation,
                            Verdict::kCannotCreate})
        EXPECT_EQ(DestinationFolder::ExitCodeFor(verdict), kExitFatalError);
}

class DestinationRefusalTest : public ToolsLoadedTest {};

TEST_F(DestinationRefusalTest, Texts)
{
    struct Case {
        Verdict verdict;
        const wchar_t* title;
        const wchar_t* text;
    } cases[] = {
        {Verdict::kEmpty, L"Invalid Destination Folder",
         L"Zero can not be installed to an empty folder.\r\n\r\nPlease enter a new destination folder."},
        {Verdict::kDriveRoot, L"Invalid Destination Folder",
         L"Zero can not be installed to the root of a drive.\r\n\r\nPlease enter a new destination folder."},
        {Verdict::kWindowsFolder, L"Invalid Destination Folder",
         L"Zero can not be installed in the Windows folder.\r\n\r\nPlease enter a new destination folder."},
        {Verdict::kOtherInstallation, L"Invalid Destination Folder",
         L"Zero can not be installed where a pre-existing program is installed.\r\n\r\n"
         L"Please enter a new destination folder."},
        {Verdict::kCannotCreate, L"Error", L"Failed to create Two directory."},
        {Verdict::kTooLittleSpace, L"Insufficient Disk Space",
         L"There is not enough free space on this drive to install One.\r\n\r\n"
         L"One installation requires at least 20 MB of free disk space.\r\n\r\n"
         L"Please select a different drive or free more space on the selected drive."},
    };
    for (const Case& c : cases) {
        // Each of the three names lands in a different text: the first in the Invalid Destination
        // Folder messages, the second in the disk-space message and the third in the creation
        // error. Swapped arguments therefore show up as a wrong text.
        const DestinationFolder::Refusal refusal = DestinationFolder::RefusalFor(c.verdict, L"Zero", L"One", L"Two");
        EXPECT_EQ(refusal.title, OvString(c.title));
        EXPECT_EQ(refusal.text, OvString(c.text));
    }
}

}  // namespace
