// Package descriptions in both forms and their installation: the content obtained (local, beside
// the description, downloaded from the test server), unzipped or installed as a skin, each file
// command run and logged, the uninstall record stored backwards, and the refusals of commands
// whose folders would leave the install folder.

#include "Install/Packages/CInstallPackage.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Runtime/OvSharedMemory.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Packages/IPluginInstaller.h"
#include "Tests/Support/NetTestSupport.h"
#include "Tests/Support/TestZipWriter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The size is in bytes and leaves one wchar_t spare. Any failure, including a missing value,
// another type or too long a string, gives "<missing>", which the tests compare against. A null
// name reads the key's default value.
std::wstring ReadValue(HKEY root, const OvString& key, const wchar_t* name)
{
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return L"<missing>";
    return buffer;
}

// Returns bare names, not paths. A pattern with no match gives an empty list.
std::vector<std::wstring> FilesNamed(const OvString& folder, const wchar_t* pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder + pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// A plug-in installer that records its calls and adds one settings key per plug-in.
class RecordingPluginInstaller : public IPluginInstaller {
public:
    // Records "modulePath|packageName" and adds one uninstall entry per plug-in. The result is
    // answer, so a test can make every call fail by setting it to false.
    bool InstallPlugin(const OvString& modulePath, const OvString& packageName, OvStringArray& uninstallList) override
    {
        installed.push_back(std::wstring(modulePath.c_str()) + L"|" + packageName.c_str());
        uninstallList.Add(L"KSoftware\\Plugins\\DSP\\" + packageName);
        return answer;
    }
    bool RegisterGirderPlugin(const OvString& modulePath) override
    {
        // Records the module path and returns answer.
        girder.push_back(modulePath.c_str());
        return answer;
    }
    std::vector<std::wstring> installed, girder;
    bool answer = true;
};

class PackageTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LoadProductInformation(false, false));
        // The install folder and the descriptions' folder are siblings under folder_, so paths
        // that climb out of Install can be tested.
        install_ = folder_ + L"Install\\";
        packages_ = folder_ + L"Support\\";
        ASSERT_TRUE(CreateDirectoryPath(install_, false));
        ASSERT_TRUE(CreateDirectoryPath(packages_, false));
        SetInstallFolder(install_, false, false);
        IOvSettingsSection* properties = GetSettingsSection(L"Properties");
        ASSERT_NE(properties, nullptr);
        // The temp location set in the Properties section decides GetTempFolder. The assert pins
        // the "Orvane" subfolder the tests build their temp paths from.
        properties->SetString(L"File Location - Temp Location", folder_ + L"Temp");
        temp_ = GetTempFolder();
        ASSERT_EQ(temp_, folder_ + L"Temp\\Orvane\\");
        settingsKey_ = L"Software\\Orvane\\" + productKey_;
    }
    void TearDown() override
    {
        // Clears the install folder so a later test cannot reach this test's folder.
        SetInstallFolder(L"", false, false);
        NetTest::TearDown();
    }

    OvString Write(const wchar_t* name, const std::string& text)
    {
        const OvString path = packages_ + name;
        WriteWholeFile(path, text);
        return path;
    }
    // An XML description with the package element's children and the file entries.
    OvString WriteXml(const wchar_t* name, const std::string& package, const std::string& entries = "",
                      const std::string& version = "2.0")
    {
        // Builds a KDPF root with the given version attribute, then the Package children, then the
        // file entries inside Actions.
        return Write(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KDPF version=\"" + version + "\">\n<Package>" +
                               package + "</Package>\n<Actions>" + entries + "</Actions>\n</KDPF>\n");
    }
    // Entry("a.dll", {{"REGISTER", ""}}) gives
    // "<FileEntry><File>a.dll</File><Action><Command>REGISTER</Command><Param></Param></Action></FileEntry>".
    // FileType is added only when type is not empty.
    static std::string Entry(const std::string& file, const std::vector<std::pair<std::string, std::string>>& commands,
                             const std::string& type = "")
    {
        std::string text = "<FileEntry><File>" + file + "</File>";
        if (!type.empty()) text += "<FileType>" + type + "</FileType>";
        for (const auto& [command, param] : commands)
            text += "<Action><Command>" + command + "</Command><Param>" + param + "</Param></Action>";
        return text + "</FileEntry>";
    }
    std::wstring Uninstall(const wchar_t* package, const wchar_t* value) const
    {
        // The uninstall record's values are named "0", "1", … under Plugins\Uninstall\<package> in
        // the settings key.
        return ReadValue(HKEY_CURRENT_USER, settingsKey_ + L"\\Plugins\\Uninstall\\" + package, value);
    }
    static DWORD ErrorFlag()
    {
        OvSharedMemory block;
        return block.Open(CInstallPackage::kErrorBlockName, sizeof(DWORD)) ? *static_cast<DWORD*>(block.Data()) : 0;
    }
    // Zeroes the shared error flag when the block can be opened. Otherwise it does nothing.
    static void ClearErrorFlag()
    {
        OvSharedMemory block;
        if (block.Open(CInstallPackage::kErrorBlockName, sizeof(DWORD))) *static_cast<DWORD*>(block.Data()) = 0;
    }

    OvString install_, packages_, temp_, settingsKey_;
};

// ---- The description ------------------------------------------------------------------------

struct VersionCase {
    const char* version;
    bool usable;
};

// Googletest calls this overload to print the parameter in failure messages.
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << '"' << c.version << '"';
}

class PackageVersionTest : public PackageTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(PackageVersionTest, OnlyVersionTwoIsRead)
{
    const OvString path = WriteXml(L"v.kdp", "<Action>NONE</Action><Name>V</Name><URL>v.zip</URL>", "",
                                   GetParam().version);
    CInstallPackage package;
    // "2.0", "20" and "2" are read, while "2.1", "1.0", "" and "2.0b" are refused.
    EXPECT_EQ(package.LoadInfo(path), GetParam().usable);
    // The XML form is recognised even when the version is refused.
    EXPECT_TRUE(package.IsXmlForm());
}

INSTANTIATE_TEST_SUITE_P(Versions, PackageVersionTest,
                         ::testing::Values(VersionCase{"2.0", true}, VersionCase{"20", true}, VersionCase{"2", true},
                                           VersionCase{"2.1", false}, VersionCase{"1.0", false},
                                           VersionCase{"", false}, VersionCase{"2.0b", false}),
                         [](const auto& info) {
                             // Characters that are not alphanumeric become '_', so "2.0" gives
                             // "v2_0", "2.0b" gives "v2_0b" and "" gives "v". Googletest needs
                             // these names to be valid and unique.
                             std::string name = std::string("v") + info.param.version;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(PackageTest, TheXmlFormGivesActionsFilesAndCommands)
{
    const OvString path = WriteXml(
        L"x.kdp",
        "<Action> UNZIPDIR | DONT_CLEANUP </Action><Name>Extra</Name><URL>extra.zip</URL><Version>1.5</Version>",
        Entry("a.dll", {{"COPY_PLUGINDIR", ""}, {"REGISTER", ""}}) + Entry("C:\\x\\b.txt", {{"DELETE", "x"}}, "url"));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    // The Action text " UNZIPDIR | DONT_CLEANUP " is split at '|' and each part trimmed.
    EXPECT_EQ(package.GetPackageActions().Join(L";"), OvString(L"UNZIPDIR;DONT_CLEANUP"));
    EXPECT_EQ(package.GetPackageName(), OvString(L"Extra"));
    EXPECT_EQ(package.GetUrl(), OvString(L"extra.zip"));
    EXPECT_EQ(package.GetVersion(), OvString(L"1.5"));
    const auto& files = package.GetFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, OvString(L"a.dll"));
    EXPECT_FALSE(files[0].isUrl);
    ASSERT_EQ(files[0].commands.size(), 2u);
    EXPECT_EQ(files[0].commands[1].command, OvString(L"REGISTER"));
    EXPECT_TRUE(files[0].commands[1].parameter.IsEmpty());
    // A FileType of "url" marks the entry as a URL.
    EXPECT_TRUE(files[1].isUrl);
    EXPECT_EQ(files[1].commands[0].parameter, OvString(L"x"));
}

TEST_F(PackageTest, AnotherXmlRootIsRefusedAndNotReadAsIni)
{
    // The text would make a usable INI description.
    const OvString path = Write(L"other.kdp", "<Other>\r\n[Package]\r\nAction=NONE\r\nName=N\r\nUrl=n.zip\r\n</Other>\r\n");
    CInstallPackage package;
    // A root other than KDPF is refused, and the text is not read again as INI even though its
    // lines would make a usable description.
    EXPECT_FALSE(package.LoadInfo(path));
    // A refused description leaves the name empty.
    EXPECT_TRUE(package.GetPackageName().IsEmpty());
}

TEST_F(PackageTest, TheIniFormGivesTrimmedActionsAndStopsAtTheFirstMissingFile)
{
    const OvString path = Write(L"ini.kdp",
                                "[Package]\r\nAction= UNZIPDIR | DONT_CLEANUP \r\nActionOpt= SAVE_DIR_STRUCT\r\n"
                                "Name=Old Style\r\nUrl=old.zip\r\nVersion=3\r\n"
                                "[Action]\r\nFile1=a.dll\r\nFile1Action1=COPY_DIRECTORY Skins\\Lounge View\\x y\r\n"
                                "File1Action2=REGISTER\r\nFile1Action4=DELETE\r\n"
                                "File2=URL C:\\media\\b.mp3\r\nFile2Action1=RUN DONTWAIT\r\n"
                                "File4=d.dll\r\nFile4Action1=DELETE\r\n");
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    EXPECT_FALSE(package.IsXmlForm());
    // ActionOpt is added as it stands: the profile functions drop the blanks around a value only.
    EXPECT_EQ(package.GetPackageActions().Join(L";"), OvString(L"UNZIPDIR;DONT_CLEANUP;SAVE_DIR_STRUCT"));
    EXPECT_EQ(package.GetPackageName(), OvString(L"Old Style"));
    EXPECT_EQ(package.GetVersion(), OvString(L"3"));
    const auto& files = package.GetFiles();
    // File3 is missing, so File4 is never read, giving two files.
    ASSERT_EQ(files.size(), 2u);
    // File1Action3 is missing, so File1Action4 is never read, giving two commands.
    ASSERT_EQ(files[0].commands.size(), 2u);
    EXPECT_EQ(files[0].commands[0].command, OvString(L"COPY_DIRECTORY"));
    // A command splits at its first blank, and the parameter keeps the rest, blanks included.
    EXPECT_EQ(files[0].commands[0].parameter, OvString(L"Skins\\Lounge View\\x y"));
    EXPECT_TRUE(files[0].commands[1].parameter.IsEmpty());
    EXPECT_TRUE(files[1].isUrl);
    // A leading "URL " marks the entry as a URL, and the rest becomes its name.
    EXPECT_EQ(files[1].name, OvString(L"C:\\media\\b.mp3"));
    EXPECT_EQ(files[1].commands[0].parameter, OvString(L"DONTWAIT"));
}

TEST_F(PackageTest, ActionOptAloneMakesAPackageUsable)
{
    CInstallPackage alone;
    // An empty Action with an ActionOpt still gives an action, so the package is usable.
    EXPECT_TRUE(alone.LoadInfo(Write(L"opt.kdp", "[Package]\r\nAction=\r\nActionOpt=INSTALLMEDIA\r\nName=M\r\nUrl=m.mp3\r\n")));
    EXPECT_EQ(alone.GetPackageActions().Join(L";"), OvString(L"INSTALLMEDIA"));
    CInstallPackage nameless;
    // A description without a Name, or without a Url, is refused.
    EXPECT_FALSE(nameless.LoadInfo(Write(L"noname.kdp", "[Package]\r\nAction=NONE\r\nUrl=m.mp3\r\n")));
    CInstallPackage noUrl;
    EXPECT_FALSE(noUrl.LoadInfo(Write(L"nourl.kdp", "[Package]\r\nAction=NONE\r\nName=M\r\n")));
}

// ---- Installation -----------------------------------------------------------------------------

TEST_F(PackageTest, CopiedComponentIsRegisteredWhereItWasCopiedAndTheOriginalDeleted)
{
    const std::string dll = ReadWholeFile(BuildFile(OV_TEST_COM_SERVER_PATH));
    // The zip is built from the built test COM server and a readme, so registering the copied DLL
    // writes a real registry value.
    WriteWholeFile(packages_ + L"component.zip", MakeStoredZip({{"OvTestComServer.dll", dll}, {"readme.txt", "r"}}));
    const OvString path = WriteXml(L"component.kdp",
                                   "<Action>UNZIPDIR</Action><Name>Component</Name><URL>component.zip</URL>",
                                   Entry("OvTestComServer.dll", {{"COPY_PLUGINDIR", ""}, {"REGISTER", ""},
                                                                 {"DELETE_ORIGINAL", ""}}));
    // The key is removed first so the value checked below comes from this install.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvane Tests\\Test COM Server");
    LogReader log;
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();

    // The unpack folder is the temp folder plus the package name.
    const OvString unpacked = temp_ + L"Component\\";
    EXPECT_EQ(package.GetUnpackFolder(), unpacked);
    EXPECT_EQ(ReadWholeFile(install_ + L"Plugins\\OvTestComServer.dll"), dll);
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, L"Software\\Orvane Tests\\Test COM Server", L"Registered"),
              std::wstring((install_ + L"Plugins\\OvTestComServer.dll").c_str()));
    EXPECT_FALSE(FileExists(unpacked + L"OvTestComServer.dll"));
    EXPECT_TRUE(FileExists(unpacked + L"readme.txt"));
    // The zip in the description's folder stays after the install.
    EXPECT_TRUE(FileExists(packages_ + L"component.zip"));   // local content is never deleted
    // A file entry is "F" followed by the file's path.
    EXPECT_EQ(Uninstall(L"Component", L"0"), std::wstring((L"F" + install_ + L"Plugins\\OvTestComServer.dll").c_str()));
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvane Tests\\Test COM Server");

    // One line per command, with its outcome.
    const auto lines = log.Texts(L"CInstallPackage::ExecuteFileCommand");
    ASSERT_EQ(lines.size(), 3u);
    // Find == 0 means the line starts with this text. COPY_PLUGINDIR acts on the unpacked file,
    // while the later REGISTER acts on the copied one, so a copy moves the entry's file path along
    // with it.
    EXPECT_EQ(lines[0].Find(L"COPY_PLUGINDIR \"\" on " + unpacked + L"OvTestComServer.dll: done"), 0) << lines[0].c_str();
    EXPECT_EQ(lines[1].Find(L"REGISTER \"\" on " + install_ + L"Plugins\\OvTestComServer.dll: done"), 0)
        << lines[1].c_str();

    package.CleanupUnpackFolder();
    // Cleanup removes the unpack folder but leaves the copied plug-in.
    EXPECT_FALSE(DirectoryExists(unpacked));
    EXPECT_TRUE(FileExists(install_ + L"Plugins\\OvTestComServer.dll"));
}

TEST_F(PackageTest, ThreeEntriesAreStoredBackwardsWithTheVersionLast)
{
    WriteWholeFile(packages_ + L"first.txt", "1");
    WriteWholeFile(packages_ + L"second.txt", "2");
    WriteWholeFile(packages_ + L"third.txt", "3");
    const OvString path = WriteXml(L"three.kdp", "<Action>NONE</Action><Name>Three</Name><URL>unused</URL>",
                                   Entry("first.txt", {{"COPY_PLUGINDIR", ""}}) + Entry("second.txt", {{"COPY_PLUGINDIR", ""}}) +
                                       Entry("third.txt", {{"COPY_PLUGINDIR", ""}}));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
    const OvString plugins = install_ + L"Plugins\\";
    // The record is reversed: the last file copied is value "0".
    EXPECT_EQ(Uninstall(L"Three", L"0"), std::wstring((L"F" + plugins + L"third.txt").c_str()));
    EXPECT_EQ(Uninstall(L"Three", L"1"), std::wstring((L"F" + plugins + L"second.txt").c_str()));
    EXPECT_EQ(Uninstall(L"Three", L"2"), std::wstring((L"F" + plugins + L"first.txt").c_str()));
    // Three files give exactly three values, "0" to "2".
    EXPECT_EQ(Uninstall(L"Three", L"3"), L"<missing>");
    // NONE: the files come from the description's folder and nothing is cleaned up.
    package.CleanupUnpackFolder();
    EXPECT_TRUE(FileExists(packages_ + L"first.txt"));

    // With a version: its value under "Plugins" comes last in the list (so first in the record),
    // and the values of the longer earlier record are gone.
    const OvString versioned = WriteXml(L"three.kdp", "<Action>NONE</Action><Name>Three</Name><URL>unused</URL><Version>1.5</Version>",
                                        Entry("first.txt", {{"COPY_PLUGINDIR", ""}}));
    CInstallPackage again;
    ASSERT_TRUE(again.LoadInfo(versioned));
    ASSERT_TRUE(again.Install());
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, settingsKey_ + L"\\Plugins", L"Three"), L"1.5");
    // The "V" entry names the version value's key and stands first in the record, ahead of the one
    // file entry.
    EXPECT_EQ(Uninstall(L"Three", L"0"), std::wstring((L"V" + settingsKey_ + L"\\Plugins\\Three").c_str()));
    EXPECT_EQ(Uninstall(L"Three", L"1"), std::wstring((L"F" + plugins + L"first.txt").c_str()));
    // Reinstalling with a shorter list removes the extra values of the earlier, longer record.
    EXPECT_EQ(Uninstall(L"Three", L"2"), L"<missing>");
}

TEST_F(PackageTest, UnknownActionsFailWithoutRunningACommand)
{
    WriteWholeFile(packages_ + L"a.txt", "a");
    // SAVE_DIR_STRUCT and DONT_CLEANUP alone give no main action.
    const OvString path = WriteXml(L"unknown.kdp", "<Action>SAVE_DIR_STRUCT|DONT_CLEANUP</Action><Name>U</Name><URL>a.txt</URL>",
                                   Entry("a.txt", {{"COPY_PLUGINDIR", ""}}));
    ClearErrorFlag();
    OvSharedMemory watcher;
    // This handle keeps the named block open, so the flag that Install sets can still be read
    // afterwards.
    ASSERT_TRUE(watcher.Open(CInstallPackage::kErrorBlockName, sizeof(DWORD)));
    LogReader log;
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    // The install fails before any file command runs: no Plugins folder is made, no command is
    // logged, the flag becomes 1 and no record is stored.
    EXPECT_FALSE(package.Install());
    EXPECT_FALSE(DirectoryExists(install_ + L"Plugins\\"));
    EXPECT_TRUE(log.Texts(L"CInstallPackage::ExecuteFileCommand").empty());
    EXPECT_EQ(*static_cast<DWORD*>(watcher.Data()), 1u);
    EXPECT_EQ(Uninstall(L"U", L"0"), L"<missing>");
}

TEST_F(PackageTest, LowerCaseCopyIsNoCopy)
{
    WriteWholeFile(packages_ + L"a.txt", "a");
    const OvString path = WriteXml(L"lower.kdp", "<Action>NONE</Action><Name>L</Name><URL>a.txt</URL>",
                                   Entry("a.txt", {{"copy_plugindir", ""}, {"CLOSE_AH", ""}, {"NO_SUCH_COMMAND", "x"}}));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    EXPECT_TRUE(package.Install());
    EXPECT_FALSE(DirectoryExists(install_ + L"Plugins\\"));
    // The commands recorded nothing to uninstall.
    EXPECT_TRUE(package.GetUninstallList().IsEmpty());
    EXPECT_EQ(Uninstall(L"L", L"0"), L"<missing>");
}

TEST_F(PackageTest, RegistryCommandWritesTheProgramPath)
{
    const OvString key = OvFormat(L"Software\\Orvane Package Test %d\\X", static_cast<int64_t>(GetCurrentProcessId()));
    // The parameter is root|key|name|value. [PROGRAMPATH] and the escaped <PROGRAMPATH> both
    // become the install folder without its trailing backslash. A parameter with only three fields
    // writes nothing.
    const OvString path = WriteXml(L"registry.kdp", "<Action>NONE</Action><Name>R</Name><URL>a.txt</URL>",
                                   Entry("a.txt", {{"REGISTRY", "HKEY_LOCAL_MACHINE|" + Narrow(key) + "|Path|[PROGRAMPATH]\\x.dll"},
                                                   {"REGISTRY", "hkey_local_machine|" + Narrow(key) + "|Lower|&lt;PROGRAMPATH&gt;"},
                                                   {"REGISTRY", "HKEY_LOCAL_MACHINE|" + Narrow(key) + "|Short"}}));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
    // Left(Length() - 1) drops the install folder's trailing backslash.
    const OvString folder = install_.Left(install_.Length() - 1);
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, L"Path"), std::wstring((folder + L"\\x.dll").c_str()));
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, L"Short"), L"<missing>");
    // A root named in another letter case is the current user's.
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key, L"Lower"), std::wstring(folder.c_str()));
    // Registry commands add nothing to the uninstall record.
    EXPECT_TRUE(package.GetUninstallList().IsEmpty());
    // GetFolderOfPath gives the parent key with a trailing backslash. Dropping that backslash
    // deletes the per-process key and the "X" key with it.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, GetFolderOfPath(key).Left(GetFolderOfPath(key).Length() - 1));
    RegDeleteTreeW(HKEY_CURRENT_USER, GetFolderOfPath(key).Left(GetFolderOfPath(key).Length() - 1));
}

TEST_F(PackageTest, StandardViewSkinIsMovedOutOfMiniView)
{
    struct Case {
        const char* root;
        const wchar_t* folder;
    };
    // The root element of main.xml picks the skin's folder: KDMS gives Standard View and KDFS
    // gives Lounge View. KDS, or no main.xml at all, gives Mini View.
    const Case cases[] = {{"KDMS", L"Standard View"}, {"KDFS", L"Lounge View"}, {"KDS", L"Mini View"}, {"", L"Mini View"}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Skin" + std::to_string(++n);
        // "art/" is a folder entry, so the zip holds a subfolder before its file.
        std::vector<std::pair<std::string, std::string>> content = {{"art/", ""}, {"art/button.png", "png"}};
        if (*c.root) content.push_back({"main.xml", std::string("<") + c.root + " version=\"3\"><MAINFRAME/></" + c.root + ">"});
        const OvString zip = packages_ + OvString::FromNarrow(name.c_str()) + L".zip";
        WriteWholeFile(zip, MakeStoredZip(content));
        const OvString path = WriteXml(L"skin.kdp", "<Action>INSTALLSKIN|SAVE_DIR_STRUCT</Action><Name>" + name +
                                                        "</Name><URL>" + name + ".zip</URL>");
        CInstallPackage package;
        ASSERT_TRUE(package.LoadInfo(path));
        ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
        const OvString expected = install_ + L"Skins\\" + c.folder + L"\\" + OvString::FromNarrow(name.c_str()) + L"\\";
        // For a skin, the unpack folder is the installed skin folder itself.
        EXPECT_EQ(package.GetUnpackFolder(), expected) << c.root;
        EXPECT_EQ(ReadWholeFile(expected + L"art\\button.png"), "png") << c.root;
        if (!OvString(c.folder).Equals(L"Mini View")) {
            // A skin placed outside Mini View must leave no copy in Mini View.
            EXPECT_FALSE(DirectoryExists(install_ + L"Skins\\Mini View\\" + OvString::FromNarrow(name.c_str()))) << c.root;
        }
        // The installed skin is not an unpack folder to clean up.
        package.CleanupUnpackFolder();
        EXPECT_TRUE(DirectoryExists(expected)) << c.root;
    }
}

TEST_F(PackageTest, HelpFolderCopiedWithStarDotStarRecordsFoldersBeforeTheirFiles)
{
    WriteWholeFile(packages_ + L"help.zip", MakeStoredZip({{"index.htm", "i"}, {"pages/", ""}, {"pages/one.htm", "1"}}));
    // With SAVE_DIR_STRUCT and the name "*.*", COPY_HELPDIR copies the whole unpacked tree into
    // Help.
    const OvString path = WriteXml(L"help.kdp", "<Action>UNZIPDIR|SAVE_DIR_STRUCT</Action><Name>Help</Name><URL>help.zip</URL>",
                                   Entry("*.*", {{"COPY_HELPDIR", ""}}));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
    const OvString help = install_ + L"Help\\";
    EXPECT_EQ(ReadWholeFile(help + L"pages\\one.htm"), "1");
    // After COPY_HELPDIR the reported unpack folder is the Help folder, yet cleanup below removes
    // the temp copy, not the installed Help.
    EXPECT_EQ(package.GetUnpackFolder(), help);
    const OvStringArray& list = package.GetUninstallList();
    const int index = list.FindInArray(L"F" + help + L"index.htm", true);
    const int folder = list.FindInArray(L"D" + help + L"pages\\", true);
    const int page = list.FindInArray(L"F" + help + L"pages\\one.htm", true);
    // Three entries: "F" for index.htm, "D" for the pages folder and "F" for pages\one.htm.
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_GE(index, 0);
    EXPECT_GE(folder, 0);
    // The folder's entry must come right before its file's entry.
    EXPECT_EQ(page, folder + 1);
    // Only the folder unpacked into the temporary folder goes; the copied help stays.
    package.CleanupUnpackFolder();
    EXPECT_FALSE(DirectoryExists(temp_ + L"Help\\"));
    EXPECT_TRUE(FileExists(help + L"pages\\one.htm"));
}

TEST_F(PackageTest, FolderCommandsStayInsideTheInstallFolder)
{
    struct Case {
        const char* command;
        const char* parameter;
        bool ok;
    };
    // Every parameter that is empty, absolute, rooted or climbs out with "..", even through
    // "Sub\..\..", or as ".. " with a trailing blank, must fail. Only "Sub" may succeed.
    const Case cases[] = {
        {"DELETE_DIRECTORY", "", false},           {"DELETE_DIRECTORY", "C:\\Keep", false},
        {"DELETE_DIRECTORY", "\\Keep", false},     {"DELETE_DIRECTORY", "..", false},
        {"DELETE_DIRECTORY", "..\\Keep", false},   {"DELETE_DIRECTORY", "Sub\\..\\..\\Keep", false},
        {"DELETE_DIRECTORY", ".. \\Keep", false},  {"COPY_DIRECTORY", "..\\Keep", false},
        {"COPY_DIRECTORY", "C:\\Keep", false},     {"DELETE_DIRECTORY", "Sub", true},
    };
    const OvString keep = folder_ + L"Keep\\";
    ASSERT_TRUE(CreateDirectoryPath(keep, false));
    WriteWholeFile(keep + L"keep.txt", "k");
    WriteWholeFile(install_ + L"main.txt", "m");
    ASSERT_TRUE(CreateDirectoryPath(install_ + L"Sub\\", false));
    WriteWholeFile(install_ + L"Sub\\gone.txt", "g");
    WriteWholeFile(packages_ + L"a.txt", "a");
    for (const Case& c : cases) {
        const OvString path = WriteXml(L"folders.kdp", "<Action>NONE</Action><Name>F</Name><URL>a.txt</URL>",
                                       Entry("a.txt", {{c.command, c.parameter}}));
        CInstallPackage package;
        ASSERT_TRUE(package.LoadInfo(path));
        EXPECT_EQ(package.Install(), c.ok) << c.command << " " << c.parameter;
        // After every case the files outside and at the top of the install folder must remain, and
        // a.txt must not have been copied into either Keep folder.
        EXPECT_TRUE(FileExists(keep + L"keep.txt")) << c.parameter;
        EXPECT_TRUE(FileExists(install_ + L"main.txt")) << c.parameter;
        EXPECT_FALSE(FileExists(keep + L"a.txt")) << c.parameter;
        EXPECT_FALSE(FileExists(L"C:\\Keep\\a.txt")) << c.parameter;
    }
    // The single allowed case, "Sub", deleted the subfolder along with its file.
    EXPECT_FALSE(FileExists(install_ + L"Sub\\gone.txt"));

    // The lounge skins folder of COPY_DIRECTORY is "FullSkins".
    const OvString path = WriteXml(L"folders.kdp", "<Action>NONE</Action><Name>F</Name><URL>a.txt</URL>",
                                   Entry("a.txt", {{"COPY_DIRECTORY", "skins\\lounge view\\Pack"}}));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install());
    EXPECT_TRUE(FileExists(install_ + L"FullSkins\\Pack\\a.txt"));
}

TEST_F(PackageTest, PluginCommandsGoThroughThePluginInstaller)
{
    WriteWholeFile(packages_ + L"in.dll", "not a module");
    const OvString path = WriteXml(L"plugin.kdp", "<Action>NONE</Action><Name>Plug</Name><URL>in.dll</URL>",
                                   Entry("in.dll", {{"REG_WA_DSP", ""}, {"REGISTER", ""}}));
    {
        LogReader log;
        CInstallPackage package;
        ASSERT_TRUE(package.LoadInfo(path));
        // Without an installer, REG_WA_DSP fails and the package fails with it.
        EXPECT_FALSE(package.Install());
        const auto lines = log.Texts(L"CInstallPackage::ExecuteFileCommand");
        // Only one command line was logged, so REGISTER never ran after the failure.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].Find(L"failed: no plug-in installer is available"), -1) << lines[0].c_str();
        const auto summary = log.Texts(L"CInstallPackage::Install");
        bool named = false;
        // The summary numbers commands and files from 1.
        for (const OvString& line : summary) named = named || line.Find(L"Command 1 of file 1 (REG_WA_DSP") == 0;
        EXPECT_TRUE(named);
    }
    RecordingPluginInstaller installer;
    CInstallPackage package;
    package.SetPluginInstaller(&installer);
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
    ASSERT_EQ(installer.installed.size(), 1u);
    // With NONE, the module path is in the description's folder. The package name follows the '|'.
    EXPECT_EQ(installer.installed[0], std::wstring((packages_ + L"in.dll|Plug").c_str()));
    // REGISTER of a file that is no module falls back to the remote-control registration.
    ASSERT_EQ(installer.girder.size(), 1u);
    // The installer's uninstall entry is stored exactly as given.
    EXPECT_EQ(Uninstall(L"Plug", L"0"), L"KSoftware\\Plugins\\DSP\\Plug");

    // When the installer refuses, the install fails.
    installer.answer = false;
    CInstallPackage refused;
    refused.SetPluginInstaller(&installer);
    ASSERT_TRUE(refused.LoadInfo(path));
    EXPECT_FALSE(refused.Install());
}

TEST_F(PackageTest, ArchiveNamedLikeTheUrlBesideTheDescriptionIsUsed)
{
    WriteWholeFile(packages_ + L"near.zip", MakeStoredZip({{"n.txt", "near"}}));
    // The URL is absolute, yet a zip of the same file name beside the description is used, so
    // nothing is downloaded.
    const OvString path = WriteXml(L"near.kdp", "<Action>UNZIPDIR</Action><Name>Near</Name><URL>http://example.invalid/p/near.zip</URL>",
                                   Entry("n.txt", {{"COPY_PLUGINDIR", ""}}));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
    EXPECT_TRUE(package.IsLocalContent());
    EXPECT_EQ(ReadWholeFile(install_ + L"Plugins\\n.txt"), "near");
}

TEST_F(PackageTest, DownloadedArchiveIsInstalledAndItsTemporaryFileRemoved)
{
    // Url builds an address on the test server. ServerBody(3000) is the body expected from that
    // resource.
    const std::string url = Narrow(Url(L"/files/3000.zip"));
    const OvString path = WriteXml(L"net.kdp", "<Action>UNZIPDIR</Action><Name>Net</Name><URL>" + url + "</URL>",
                                   Entry("data.bin", {{"COPY_PLUGINDIR", ""}}));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
    EXPECT_FALSE(package.IsLocalContent());
    EXPECT_EQ(ReadWholeFile(install_ + L"Plugins\\data.bin"), ServerBody(3000));
    // The temporary download, named InstallPackage*, is gone once Install returns.
    EXPECT_TRUE(FilesNamed(temp_, L"InstallPackage*").empty());
    package.CleanupUnpackFolder();
    EXPECT_FALSE(DirectoryExists(temp_ + L"Net\\"));
}

TEST_F(PackageTest, DescriptionGivenByAddressIsDownloadedFirst)
{
    CInstallPackage package;
    // The description is downloaded to a local file first, and its name comes from the served
    // text.
    ASSERT_TRUE(package.LoadInfo(Url(L"/package/700.kdp")));
    EXPECT_EQ(package.GetPackageName(), OvString(L"Served 700"));
    EXPECT_TRUE(FileExists(package.GetDescriptionPath()));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
    EXPECT_EQ(ReadWholeFile(install_ + L"Plugins\\data.bin"), ServerBody(700));

    CInstallPackage missing;
    // A 404 for the description refuses the package.
    EXPECT_FALSE(missing.LoadInfo(Url(L"/status/404")));
}

TEST_F(PackageTest, DontCleanupKeepsTheDownloadAndTheUnpackFolder)
{
    const std::string url = Narrow(Url(L"/files/500.zip"));
    const OvString path = WriteXml(L"keep.kdp", "<Action>UNZIPDIR|DONT_CLEANUP</Action><Name>Kept</Name><URL>" + url + "</URL>",
                                   Entry("data.bin", {{"COPY_PLUGINDIR", ""}}));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
    package.CleanupUnpackFolder();
    // With DONT_CLEANUP, both the download (a .zip in the temp folder) and the unpack folder
    // survive cleanup.
    EXPECT_TRUE(FileExists(package.GetContentPath()));
    EXPECT_EQ(GetFolderOfPath(package.GetContentPath()), temp_);
    EXPECT_EQ(package.GetContentPath().Right(4), OvString(L".zip"));
    EXPECT_EQ(ReadWholeFile(temp_ + L"Kept\\data.bin"), ServerBody(500));
}

TEST_F(PackageTest, FailedDownloadLeavesNoPartialFileAndSetsTheErrorBlock)
{
    ClearErrorFlag();
    OvSharedMemory watcher;
    ASSERT_TRUE(watcher.Open(CInstallPackage::kErrorBlockName, sizeof(DWORD)));
    // One download breaks off partway and one is a 404. Both must fail with no partial file left,
    // no Plugins folder made and the error flag set to 1.
    for (const wchar_t* resource : {L"/broken/400000.zip?after=100", L"/status/404"}) {
        *static_cast<DWORD*>(watcher.Data()) = 0;
        const std::string url = Narrow(Url(resource));
        const OvString path = WriteXml(L"broken.kdp", "<Action>UNZIPDIR</Action><Name>Broken</Name><URL>" + url + "</URL>",
                                       Entry("data.bin", {{"COPY_PLUGINDIR", ""}}));
        CInstallPackage package;
        ASSERT_TRUE(package.LoadInfo(path));
        EXPECT_FALSE(package.Install()) << resource;
        EXPECT_TRUE(FilesNamed(temp_, L"InstallPackage*").empty()) << resource;
        EXPECT_FALSE(DirectoryExists(install_ + L"Plugins\\")) << resource;
        EXPECT_EQ(*static_cast<DWORD*>(watcher.Data()), 1u) << resource;
    }
}

TEST_F(PackageTest, HostileNamesAreRefused)
{
    WriteWholeFile(packages_ + L"a.txt", "a");
    // A package name that is a path, and a file name that climbs out of the unpack folder.
    CInstallPackage named;
    // LoadInfo accepts a package name containing "..\", but Install refuses it.
    ASSERT_TRUE(named.LoadInfo(WriteXml(L"n.kdp", "<Action>UNZIPDIR</Action><Name>..\\..\\Keep</Name><URL>a.zip</URL>")));
    EXPECT_FALSE(named.Install());
    const OvString path = WriteXml(L"f.kdp", "<Action>NONE</Action><Name>F</Name><URL>a.txt</URL>",
                                   Entry("..\\Install\\main.txt", {{"DELETE", ""}}));
    WriteWholeFile(install_ + L"main.txt", "m");
    CInstallPackage climbing;
    ASSERT_TRUE(climbing.LoadInfo(path));
    EXPECT_FALSE(climbing.Install());
    // A file name that climbs back into the install folder is refused, so DELETE leaves main.txt
    // in place.
    EXPECT_TRUE(FileExists(install_ + L"main.txt"));
}

TEST_F(PackageTest, ProgramsRunWithTheirParametersAndTheCompanionInstalls)
{
    ASSERT_TRUE(CopyFileW(BuildFile(OV_CHILD_PROGRAM_PATH), packages_ + L"child.exe", FALSE));
    // The INSTALL command runs this program from the install folder.
    ASSERT_TRUE(CopyFileW(BuildFile(OV_PACKAGE_INSTALLER_PATH), install_ + L"PackageInstaller.exe", FALSE));
    const OvString record = folder_ + L"run record.txt";
    const OvString path = WriteXml(L"run.kdp", "<Action>NONE</Action><Name>Run</Name><URL>child.exe</URL>",
                                   Entry("child.exe", {{"RUN", "record \"" + Narrow(record) + "\" exit 3"},
                                                       {"EXECUTE", "DONTWAIT"},
                                                       {"INSTALL", ""}}));
    CInstallPackage package;
    ASSERT_TRUE(package.LoadInfo(path));
    ASSERT_TRUE(package.Install()) << package.GetLastError().c_str();
    // The program was waited for: its record is there once Install returns.
    const std::string line = ReadWholeFile(record);
    EXPECT_NE(line.find("record"), std::string::npos) << line;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::string calls = ReadWholeFile(OvString(temp) + L"Orvane Product Calls.log");
    // INSTALL passes "/Q /Install" and the file's path to the program in the install folder, as
    // the shared calls log shows.
    EXPECT_NE(calls.find("/Q /Install " + Narrow(packages_) + "child.exe"), std::string::npos);

    // A program that cannot be started fails its command, and the package with it.
    const OvString missing = WriteXml(L"missing.kdp", "<Action>NONE</Action><Name>Missing</Name><URL>x</URL>",
                                      Entry("no such program.exe", {{"RUN", ""}}));
    CInstallPackage failing;
    ASSERT_TRUE(failing.LoadInfo(missing));
    // A program that cannot be started fails RUN, and the last error says it did not start.
    EXPECT_FALSE(failing.Install());
    EXPECT_NE(failing.GetLastError().Find(L"did not start"), -1) << failing.GetLastError().c_str();
}

// The packages that the sample distribution ships in its support folder, each installed as the
// plug-ins step will: a skin, a help folder, a registered component, an INI-form package and media.
TEST_F(PackageTest, TheSampleDistributionsPackagesInstall)
{
    const OvString support = BuildFile(OV_SAMPLE_DIST_PATH) + L"\\Support\\";
    const std::vector<std::wstring> descriptions = FilesNamed(support, L"*.kdp");
    // Exactly five descriptions ship in the support folder.
    ASSERT_EQ(descriptions.size(), 5u);
    // The class key the sample component registers. It is deleted at the end.
    const wchar_t* const pluginClass = L"CLSID\\{0B7E4D21-5C3A-4F8B-8D6E-2A9C1E5F7B34}";
    for (const std::wstring& name : descriptions) {
        CInstallPackage package;
        ASSERT_TRUE(package.LoadInfo(support + name.c_str())) << name;
        ASSERT_TRUE(package.Install()) << name << ": " << package.GetLastError().c_str();
        package.CleanupUnpackFolder();
        // Every sample package leaves at least value "0" in its uninstall record.
        EXPECT_FALSE(Uninstall(package.GetPackageName(), L"0") == L"<missing>") << name;
    }
    const OvString skins = install_ + L"Skins\\";
    EXPECT_TRUE(FileExists(skins + L"Standard View\\Aurora Night\\main.xml"));
    // The sample skin lands in Standard View, not Mini View.
    EXPECT_FALSE(DirectoryExists(skins + L"Mini View\\Aurora Night\\"));
    EXPECT_TRUE(FileExists(install_ + L"Help\\Getting Started.txt"));
    EXPECT_TRUE(FileExists(install_ + L"Help\\Plug-ins\\Installing Plug-ins.txt"));
    const OvString plugin = install_ + L"Plugins\\OvSamplePlugin.dll";
    EXPECT_TRUE(FileExists(plugin));
    // A null name reads the InprocServer32 key's default value, which must be the copied plug-in's
    // path.
    EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, OvString(pluginClass) + L"\\InprocServer32", nullptr),
              std::wstring(plugin.c_str()));
    // The plug-in package's temp unpack folder is gone after cleanup.
    EXPECT_FALSE(DirectoryExists(temp_ + L"Aurora Sample Plug-in\\"));
    const OvString presets = install_ + L"Visualizations\\Aurora Visual Presets\\";
    EXPECT_TRUE(FileExists(presets + L"Aurora Stars.avp"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, L"Software\\Orvane\\Test Product\\Visualizations", L"Default Preset"),
              std::wstring((presets + L"Aurora Waves.avp").c_str()));
    // The media file is local content in the support folder and stays there. Its version is
    // recorded under Plugins.
    EXPECT_TRUE(FileExists(support + L"Welcome.wav"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, settingsKey_ + L"\\Plugins", L"Aurora Welcome Sound"), L"1.0");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, pluginClass);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvane\\Test Product\\Visualizations");
}

}  // namespace
