// Plug-in modules of every kind recognised and registered by CInstallWAPlugin, read back from the
// settings store: input keys per extension, DSP keys for DSP and VST plug-ins, the uninstall
// list stored backwards, the remote-control key, the messages (only when not quiet), the running
// product told, and modules that fault while probed.

#include "Install/Packages/CInstallWAPlugin.h"
#include "Install/Packages/CVSTHost.h"
#include "Install/Packages/PluginInterfaces.h"

#include "Core/Props/OvPropertyMap.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvPathText.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/InstallConfiguration.h"
#include "Install/TestSeams.h"
#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/ToolsLoaded.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Builds a plug-in fixture path from the fixtures build folder, the base name and a .dll suffix,
// so Fixture(L"FixtureDsp") ends in FixtureDsp.dll.
OvString Fixture(const wchar_t* name)
{
    return BuildFile(OV_PLUGIN_FIXTURES) + name + L".dll";
}

// Returns the REG_SZ value's text, or the marker "<missing>" when the read fails for any reason,
// so a test can check that a value is absent the same way it checks text.
std::wstring ReadString(HKEY root, const OvString& key, const wchar_t* name)
{
    wchar_t buffer[1024] = {};
    // Offers 2046 of the 2048 bytes and leaves one wide character spare, so the zeroed buffer
    // keeps a terminator; a longer value makes the read fail and reads back as "<missing>".
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return L"<missing>";
    return buffer;
}

long ReadNumber(HKEY root, const OvString& key, const wchar_t* name)
{
    DWORD value = 0, size = sizeof value;
    // -1 marks a value that is absent or not a DWORD; every value these tests expect is a small
    // positive number, so -1 cannot be mistaken for one of them.
    if (RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return -1;
    return static_cast<long>(value);
}

// Checks HKEY_CURRENT_USER only, which is the hive all the keys read here live in; the handle is
// opened for reading and closed at once.
bool KeyExists(const OvString& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// Calls the fixture's exported FixtureRecord, which returns a log of calls made into the module as
// ";"-ended entries such as "open;". Returns "<no record>" if PluginEntry finds no such export.
std::string FixtureRecord(HMODULE module)
{
    using RecordProc = const char*(__cdecl*)();
    auto record = PluginEntry<RecordProc>(module, "FixtureRecord");
    return record ? record() : "<no record>";
}

// Tests compare this value before and after an install or open, to catch a current directory that
// was changed and not put back.
std::wstring CurrentDirectory()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    return buffer;
}

// A top-level window of the product's class that counts the plug-in change messages.
class ProductWindow {
public:
    // Registers the product's window class and creates a tiny top-level window of that class for
    // the installer to find. Registering twice in one process fails, but the earlier class with
    // the same procedure stays in use. The shared counter is reset so each test starts at zero.
    ProductWindow()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KDFrame";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, L"KDFrame", L"Test product", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        received_ = 0;
    }
    // Destroys the window so a later test does not find a leftover product window.
    ~ProductWindow() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }
    // Static because the window procedure gets no instance pointer, so one counter serves every
    // instance.
    static int Received() { return received_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM first, LPARAM second)
    {
        // Counts only this message with exactly this wParam and a zero lParam, then passes every
        // message on to default handling as well.
        if (message == 0x83E8 && first == 0x80F3 && second == 0) ++received_;
        return DefWindowProcW(window, message, first, second);
    }
    HWND window_ = nullptr;
    static int received_;
};
int ProductWindow::received_ = 0;

// Base for the plug-in tests: loads the product information and roots every key it reads at key_
// under HKEY_CURRENT_USER.
class PluginTest : public ToolsLoadedTest {
protected:
    void SetUp() override
    {
        ToolsLoadedTest::SetUp();
        // If the base set-up failed, stop here, because the product information and folder_ come
        // from it.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LoadProductInformation(false, false));
        // productKey_ is filled by LoadProductInformation above, so this line must come after that
        // call.
        key_ = L"Software\\Orvane\\" + productKey_;
    }
    void TearDown() override
    {
        // Undoes AnswerMessagesAtOnce, so a later test does not run quiet or pick up the short
        // message timeout.
        InstallConfig().silent = false;
        SetEnvironmentVariableW(kTestSeamsVariable, nullptr);
        ToolsLoadedTest::TearDown();
    }
    // Messages close themselves at once, as in a silent run.
    void AnswerMessagesAtOnce()
    {
        // Writes a seams file with a 50 ms message box timeout into the test folder and points the
        // test seams variable at it. Message boxes then close without a user, and their texts can
        // still be read from the log.
        InstallConfig().silent = true;
        const OvString seams = folder_ + L"seams.ini";
        WritePrivateProfileStringW(L"Seams", L"MessageBoxTimeoutMs", L"50", seams);
        SetEnvironmentVariableW(kTestSeamsVariable, seams);
    }
    static std::vector<OvString> Messages(const LogReader& log)
    {
        std::vector<OvString> shown;
        // Keeps only the MessageBox log texts that carry the "Information" prefix.
        for (const OvString& line : log.Texts(L"MessageBox"))
            if (line.StartsWith(L"\"Information\": ")) shown.push_back(line.Mid(15));
        return shown;
    }
    // Key(L"Plugins\\DSP") gives key_ followed by \Plugins\DSP.
    OvString Key(const wchar_t* section) const { return key_ + L"\\" + section; }
    // Reads the value called "0", "1" and so on under the uninstall key of the named package.
    std::wstring Uninstall(const wchar_t* name, const wchar_t* value) const
    {
        return ReadString(HKEY_CURRENT_USER, Key(L"Plugins\\Uninstall\\") + name, value);
    }

    OvString key_;
};

// ---- Outside input plug-ins --------------------------------------------------------------------

TEST_F(PluginTest, AnInputPluginRegistersEachExtensionOfAGroupAndStoresTheListBackwards)
{
    // An older key with the value the installer no longer writes.
    HKEY old = nullptr;
    // Creates an mp3 key holding strPath beforehand; the install must leave the key without that
    // value.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key(L"Plugins\\Input\\mp3"), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &old, nullptr),
              ERROR_SUCCESS);
    // 4 bytes are L"x" and its wide terminator.
    RegSetValueExW(old, L"strPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    RegCloseKey(old);

    const OvString module = Fixture(L"in_fixture_mpeg");
    OvStringArray list;
    // The list already holds an earlier entry, so the test shows that new entries are added after
    // it.
    list.Add(L"FC:\\Earlier\\file.txt");
    CInstallWAPlugin plugin;
    EXPECT_TRUE(plugin.InstallPlugin(module, L"Mpeg Pack", list));

    for (const wchar_t* extension : {L"mp3", L"mp2"}) {
        const OvString key = Key(L"Plugins\\Input\\") + extension;
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, L"Path"), module.c_str()) << extension;
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, L"Plugin Description"), L"Fixture MPEG Decoder");
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, L"File Description"), L"MPEG Audio");
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, L"Name"), L"Mpeg Pack");
        EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, key, L"IVersion"), 4);
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, L"strPath"), L"<missing>");
    }
    // 3 entries: the earlier file entry, then one "K" key entry for mp3 and one for mp2.
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[1], L"K" + Key(L"Plugins\\Input\\mp3"));
    EXPECT_EQ(list[2], L"K" + Key(L"Plugins\\Input\\mp2"));
    // The stored list runs backwards: value 0 is the last list entry (mp2), 1 is mp3, 2 is the
    // earlier file entry, and there is no value 3.
    EXPECT_EQ(Uninstall(L"Mpeg Pack", L"0"), (L"K" + Key(L"Plugins\\Input\\mp2")).c_str());
    EXPECT_EQ(Uninstall(L"Mpeg Pack", L"1"), (L"K" + Key(L"Plugins\\Input\\mp3")).c_str());
    EXPECT_EQ(Uninstall(L"Mpeg Pack", L"2"), L"FC:\\Earlier\\file.txt");
    EXPECT_EQ(Uninstall(L"Mpeg Pack", L"3"), L"<missing>");
}

TEST_F(PluginTest, TheQuietCallWithoutANameRegistersUnderTheModulesOwnDescription)
{
    AnswerMessagesAtOnce();
    LogReader log;
    CInstallWAPlugin plugin;
    // No package name is given and the call is quiet, so the module's own description becomes both
    // the name and the uninstall key.
    EXPECT_TRUE(plugin.Install(Fixture(L"in_fixture_mpeg"), true));
    EXPECT_EQ(plugin.GetName(), OvString(L"Fixture MPEG Decoder"));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Key(L"Plugins\\Input\\mp2"), L"Name"), L"Fixture MPEG Decoder");
    EXPECT_EQ(Uninstall(L"Fixture MPEG Decoder", L"0"), (L"K" + Key(L"Plugins\\Input\\mp2")).c_str());
    // A quiet install that succeeds shows no message at all.
    EXPECT_TRUE(Messages(log).empty());
}

// ---- The product's own input plug-ins ---------------------------------------------------------

TEST_F(PluginTest, AProductInputPluginOfVersionFourRegistersItsTypePairs)
{
    const OvString module = Fixture(L"in_fixture_vorbis");
    HMODULE held = LoadLibraryW(module);   // keeps the fixture's record across the installer's loads
    ASSERT_NE(held, nullptr);
    CInstallWAPlugin plugin;
    EXPECT_TRUE(plugin.Install(module, true));
    const OvString ogg = Key(L"Plugins\\Input\\ogg"), oga = Key(L"Plugins\\Input\\oga");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, ogg, L"File Description"), L"Ogg Vorbis");
    // The ogg type carries a description and oga an empty one, yet oga is still registered with
    // the full set of values.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, oga, L"File Description"), L"");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, oga, L"Plugin Description"), L"Fixture Vorbis Input");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, oga, L"Name"), L"Fixture Vorbis Input");
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, oga, L"IVersion"), 4);
    // The module's type list includes an "ignored" entry, and no key may be made for it.
    EXPECT_FALSE(KeyExists(Key(L"Plugins\\Input\\ignored")));
    EXPECT_EQ(Uninstall(L"Fixture Vorbis Input", L"0"), (L"K" + oga).c_str());
    EXPECT_EQ(Uninstall(L"Fixture Vorbis Input", L"1"), (L"K" + ogg).c_str());
    // Exactly one destroy call is seen across all of the installer's loads of the module.
    EXPECT_EQ(FixtureRecord(held), "destroy1;");
    FreeLibrary(held);
}

TEST_F(PluginTest, AWrongVersionGivesTwoMessagesOnlyWhenNotQuiet)
{
    AnswerMessagesAtOnce();
    const OvString module = Fixture(L"in_fixture_old");
    {
        LogReader log;
        CInstallWAPlugin plugin;
        // The quiet call fails as well, but it must show no messages.
        EXPECT_FALSE(plugin.Install(module, true));
        EXPECT_TRUE(Messages(log).empty());
    }
    LogReader log;
    CInstallWAPlugin plugin;
    EXPECT_FALSE(plugin.Install(module, false));
    const std::vector<OvString> shown = Messages(log);
    // When not quiet there are two messages: the version message with both version numbers, then
    // the unsupported-type message.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GE(shown[0].Find(L"The input plugin 'Fixture Vorbis Input' is not the correct version."), 0);
    EXPECT_GE(shown[0].Find(L"Plugin version: 3"), 0);
    EXPECT_GE(shown[0].Find(L"Required version: 4"), 0);
    EXPECT_GE(shown[1].Find(L"Unsupported plugin type.  The plugin can not be installed."), 0);
    EXPECT_FALSE(KeyExists(Key(L"Plugins\\Input\\ogg")));
    // A refused module leaves neither an input key nor an uninstall list.
    EXPECT_FALSE(KeyExists(Key(L"Plugins\\Uninstall")));
}

// ---- VST effects -------------------------------------------------------------------------------

TEST_F(PluginTest, AVstOfVersion2400IsAcceptedUnderThePackageNameAnd2401IsRefused)
{
    OvStringArray list;
    CInstallWAPlugin accepted;
    EXPECT_TRUE(accepted.InstallPlugin(Fixture(L"FixtureVst2400"), L"Reverb Pack", list));
    const OvString dsp = Key(L"Plugins\\DSP\\Reverb Pack");
    // The DSP key is named after the package, and its description is the package name followed by
    // " (VST Plugin)".
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, dsp, L"Description"), L"Reverb Pack (VST Plugin)");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, dsp, L"Path"), Fixture(L"FixtureVst2400").c_str());
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, dsp, L"IVersion"), 1);
    EXPECT_EQ(Uninstall(L"Reverb Pack", L"0"), (L"K" + dsp).c_str());

    CInstallWAPlugin refused;
    // The 2401 fixture is refused, and no DSP key is made under its title.
    EXPECT_FALSE(refused.Install(Fixture(L"FixtureVst2401"), true));
    EXPECT_FALSE(KeyExists(Key(L"Plugins\\DSP\\FixtureVst2401")));

    // Without a package name the module's title names it.
    CInstallWAPlugin unnamed;
    // Without a package name both the key and the description take the module title,
    // FixtureVst2400.
    EXPECT_TRUE(unnamed.Install(Fixture(L"FixtureVst2400"), true));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Key(L"Plugins\\DSP\\FixtureVst2400"), L"Description"),
              L"FixtureVst2400 (VST Plugin)");
}

TEST_F(PluginTest, TheVstHostReadsProgramsRestoresTheStoredOneAndPutsTheDirectoryBack)
{
    const OvString module = Fixture(L"FixtureVst2400");
    HMODULE held = LoadLibraryW(module);
    ASSERT_NE(held, nullptr);
    OvPropertyMap program;
    program.SetString(L"Chunk", L"414243");
    OvString data;
    // Serialises the one-entry map to XML, to be stored as the last program data of the module's
    // global zone.
    program.SaveXML(data, L"XMLPH", false, 1.0);
    IOvSettingsSection* zone = GetSettingsSection(L"Zones\\Global\\FixtureVst2400");
    ASSERT_NE(zone, nullptr);
    // Stores program index 1 and the chunk, which the host is expected to restore when it opens
    // the module.
    zone->SetInt(L"Last Program Index", 1);
    zone->SetString(L"Last Program Data", data);

    const std::wstring before = CurrentDirectory();
    CVSTHost host;
    ASSERT_TRUE(host.Open(module));
    // Open must leave the current directory as it found it.
    EXPECT_EQ(CurrentDirectory(), before);
    EXPECT_EQ(host.GetPluginName(), OvString(L"FixtureVst2400"));
    ASSERT_EQ(host.GetProgramNames().GetCount(), 2);
    EXPECT_EQ(host.GetProgramNames()[0], OvString(L"Small Hall"));
    EXPECT_EQ(host.GetProgramNames()[1], OvString(L"Unnamed Slot (1)"));
    host.Close();
    std::string folder = FixtureRecord(held);
    // The record shows the stored chunk 414243 given back for program 1.
    EXPECT_NE(folder.find("chunk 1 program 1:414243;"), std::string::npos) << folder;
    EXPECT_NE(folder.find("close;"), std::string::npos) << folder;
    // The module was opened with its own folder as the current directory.
    const std::wstring expected = GetFolderOfPath(module).c_str();
    const size_t open = folder.find("open in ");
    ASSERT_NE(open, std::string::npos);
    // Cuts out the text between "open in " (8 characters) and the next ';'; for "open in C:\F;"
    // that is "C:\F".
    std::string seen = folder.substr(open + 8, folder.find(';', open) - open - 8);
    // Widened byte by byte, which holds for an ASCII fixture path; the backslash is added because
    // the expected folder ends with one.
    EXPECT_EQ(std::wstring(seen.begin(), seen.end()) + L"\\", expected);
    FreeLibrary(held);
}

// ---- DSP and visualisation plug-ins ------------------------------------------------------------

TEST_F(PluginTest, DspModulesAreRegisteredAsDspEvenWithAVisualisation)
{
    for (const wchar_t* fixture : {L"FixtureDsp", L"FixtureDspVis"}) {
        // Deletes the Plugins tree each round, so keys left by the first fixture cannot satisfy
        // the checks for the second.
        RegDeleteTreeW(HKEY_CURRENT_USER, Key(L"Plugins"));
        CInstallWAPlugin plugin;
        EXPECT_TRUE(plugin.Install(Fixture(fixture), true)) << fixture;
        // Both modules are registered under their description "Fixture Echo", not under the file
        // name.
        const OvString dsp = Key(L"Plugins\\DSP\\Fixture Echo");
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, dsp, L"Description"), L"Fixture Echo") << fixture;
        EXPECT_EQ(ReadString(HKEY_CURRENT_USER, dsp, L"Path"), Fixture(fixture).c_str());
        EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, dsp, L"IVersion"), 1);
        EXPECT_EQ(Uninstall(L"Fixture Echo", L"0"), (L"K" + dsp).c_str());
    }
}

TEST_F(PluginTest, AVisualisationOnlyModuleSucceedsWithoutAKeyAndTheProductIsToldAnyway)
{
    AnswerMessagesAtOnce();
    // The window must exist before the install, so that the installer can find and notify it.
    ProductWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    LogReader log;
    CInstallWAPlugin plugin;
    OvStringArray list;
    EXPECT_TRUE(plugin.InstallPlugin(Fixture(L"FixtureVis"), L"Vis Pack", list));
    // PumpUntil keeps processing messages until the window has counted exactly one notification.
    EXPECT_TRUE(PumpUntil([] { return ProductWindow::Received() == 1; }));
    // A visualisation-only module adds nothing to the list and writes no DSP or uninstall key, yet
    // the call still succeeds.
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(KeyExists(Key(L"Plugins\\DSP")));
    EXPECT_FALSE(KeyExists(Key(L"Plugins\\Uninstall\\Vis Pack")));
    const std::vector<OvString> shown = Messages(log);
    // One message is expected even though the run is quiet and uses the named package call.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GE(shown[0].Find(L"Winamp 2.x visualization plug-ins are not supported."), 0);
}

// ---- Nothing recognised, faults -------------------------------------------------------------------

TEST_F(PluginTest, AModuleOfNoKindOrNoModuleAtAllGetsItsMessage)
{
    AnswerMessagesAtOnce();
    {
        LogReader log;
        CInstallWAPlugin plugin;
        // Not quiet, so a module of no known kind produces exactly one message.
        EXPECT_FALSE(plugin.Install(Fixture(L"FixtureNone"), false));
        const std::vector<OvString> shown = Messages(log);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_GE(shown[0].Find(L"Unsupported plugin type."), 0);
    }
    LogReader log;
    CInstallWAPlugin plugin;
    const OvString missing = folder_ + L"missing.dll";
    // A path that does not exist gives the load-failure message, and that message contains the
    // path.
    EXPECT_FALSE(plugin.Install(missing, false));
    const std::vector<OvString> shown = Messages(log);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GE(shown[0].Find(L"Cannot load plug-in."), 0);
    EXPECT_GE(shown[0].Find(missing), 0);
    // Neither failure leaves any Plugins key behind.
    EXPECT_FALSE(KeyExists(Key(L"Plugins")));
}

TEST_F(PluginTest, AModuleThatFaultsWhileProbedIsNotOfThatKindAndTheNextKindIsTried)
{
    LogReader log;
    const std::wstring before = CurrentDirectory();
    CInstallWAPlugin plugin;
    // The quiet install still succeeds: the kinds whose probes fault are skipped, and the module
    // is registered as DSP under "Fixture Survivor".
    EXPECT_TRUE(plugin.Install(Fixture(L"FixtureFaulting"), true));
    // The directory must be put back even when the open call faults.
    EXPECT_EQ(CurrentDirectory(), before);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Key(L"Plugins\\DSP\\Fixture Survivor"), L"Description"), L"Fixture Survivor");
    int faults = 0;
    // Counts access-violation log lines, one from the input probe and one from the VST open call;
    // exactly two must be logged.
    for (const OvString& line : log.Texts(L"CInstallWAPlugin::Install"))
        if (line.StartsWith(L"Exception 0xC0000005") && line.Find(L"GetInputSource") >= 0) ++faults;
    for (const OvString& line : log.Texts(L"CVSTHost::Open"))
        if (line.StartsWith(L"Exception 0xC0000005") && line.Find(L"the open call") >= 0) ++faults;
    EXPECT_EQ(faults, 2);
}

// ---- Remote-control plug-ins -------------------------------------------------------------------

TEST_F(PluginTest, ARemoteControlPluginGetsItsKeyAndNoUninstallEntry)
{
    const OvString module = Fixture(L"FixtureRemote");
    // Loaded here so the module and its record stay in memory across the installer's own loads.
    HMODULE held = LoadLibraryW(module);
    ASSERT_NE(held, nullptr);
    {
        CInstallWAPlugin plugin;
        EXPECT_TRUE(plugin.RegisterGirderPlugin(module));
        // A DSP module is refused by this call and gets no key.
        EXPECT_FALSE(plugin.RegisterGirderPlugin(Fixture(L"FixtureDsp")));
    }
    const OvString key = Key(L"Plugins\\RemoteControl\\Fixture Remote");
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, key, L"GirderPlugin"), 1);
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, key, L"IVersion"), 2);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, L"Company"), L"Girder");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, L"Version"), L"1.4.2");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, L"Copyright"), L"Plugin Author");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key, L"Filename"), module.c_str());
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, key, L"Configurable"), 1);
    EXPECT_NE(ReadString(HKEY_CURRENT_USER, key, L"URL"), L"<missing>");
    // No uninstall list is written for this kind of plug-in.
    EXPECT_FALSE(KeyExists(Key(L"Plugins\\Uninstall")));
    // Opened, never started, stopped or closed.
    EXPECT_EQ(FixtureRecord(held), "open;");
    FreeLibrary(held);
}

}  // namespace
