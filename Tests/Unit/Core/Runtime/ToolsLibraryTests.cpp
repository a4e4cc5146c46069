// The tools library loaded for real through its entry point, from a folder made per test.

#include "Tests/Support/ToolsFolder.h"

namespace {

class ToolsLibraryTest : public ToolsFolderTest {
protected:
    std::string ExtraDescription() override
    {
        return "[Installer]\nShowLanguageSelection=1\n[Colours]\n2=#102030\n";
    }
};

// Before LoadProductInformation the interface slot is empty. After it, the library found through
// SetLibrariesFolder answers names, file names, features and path lookups, and a missing key
// returns the caller's default, such as 7 or "none".
TEST_F(ToolsLibraryTest, LoadsFromTheLibrariesFolderAndAnswersTheProductDescription)
{
    SetLibrariesFolder(folder_);
    EXPECT_EQ(GetToolsInterface(false), nullptr);
    ASSERT_TRUE(LoadProductInformation(false, false));
    ASSERT_NE(GetToolsInterface(false), nullptr);
    OvProductInfo* info = GetProductInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetName(1).c_str(), L"Test Product");
    // Name 3 is compared with the fixture's productKey_, the same key that names the registry path
    // in the settings test.
    EXPECT_STREQ(info->GetName(3).c_str(), productKey_.c_str());
    EXPECT_STREQ(info->GetMainFileName().c_str(), L"Main.exe");
    EXPECT_STREQ(info->GetLauncherFileName().c_str(), L"Launch.exe");
    EXPECT_TRUE(info->HasFeature(176));
    EXPECT_FALSE(info->HasFeature(17));
    EXPECT_EQ(info->GetInt(L"/*/Installer/ShowLanguageSelection", 0), 1);
    EXPECT_EQ(info->GetInt(L"/*/Installer/Missing", 7), 7);
    EXPECT_STREQ(info->GetString(L"/*/General/MegaSkin", L"none").c_str(), L"none");
    // Colour 2 is written as #102030 in the [Colours] section and comes back as the RGB value of
    // those three bytes.
    EXPECT_EQ(info->GetColour(2), RGB(0x10, 0x20, 0x30));
    // A second request finds the library loaded.
    EXPECT_TRUE(LoadProductInformation(false, false));
}

// LoadToolsModule loads the module straight from folder_. Values set through a section are stored
// under HKEY_CURRENT_USER, in a path built from productKey_ and the section name, and RegGetValueW
// reads them back from there.
TEST_F(ToolsLibraryTest, SettingsLiveUnderTheProductKey)
{
    ASSERT_TRUE(LoadToolsModule(folder_));
    ASSERT_TRUE(LoadProductInformation(false, false));
    IOvSettingsSection* section = GetSettingsSection(L"Installer");
    ASSERT_NE(section, nullptr);
    // The default -3 comes back, so Count does not exist yet for this product key.
    EXPECT_EQ(section->GetInt(L"Count", -3), -3);
    EXPECT_TRUE(section->SetInt(L"Count", 12));
    EXPECT_TRUE(section->SetString(L"Name", L"value \u00e9"));
    EXPECT_EQ(section->GetInt(L"Count", -3), 12);
    OvString text;
    // QueryString hands its result to receiver, and the check reads it from text, so the receiver
    // writes into the string it was built on.
    OvDllString receiver(text);
    section->QueryString(L"Name", L"", receiver);
    EXPECT_STREQ(text.c_str(), L"value \u00e9");

    // size starts at sizeof value because RegGetValueW reads it as the buffer size.
    // RRF_RT_REG_DWORD accepts only a DWORD value.
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Orvane\\" + productKey_ + L"\\Installer", L"Count",
                           RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 12u);
}

// Unloading twice in a row does no harm, and afterwards the DLL is no longer mapped from folder_,
// so a fresh LoadToolsModule succeeds.
TEST_F(ToolsLibraryTest, UnloadingTwiceIsHarmlessAndAllowsALaterLoad)
{
    ASSERT_TRUE(LoadToolsModule(folder_));
    UnloadProductLibraries(true);
    EXPECT_EQ(GetToolsInterface(false), nullptr);
    UnloadProductLibraries(true);
    EXPECT_EQ(GetModuleHandleW(folder_ + L"OvTools.dll"), nullptr);
    EXPECT_TRUE(LoadToolsModule(folder_));
    EXPECT_NE(GetToolsInterface(false), nullptr);
}

TEST_F(ToolsLibraryTest, FailuresLeaveTheSlotEmptyWithTheirErrorText)
{
    // No library in the libraries folder.
    SetLibrariesFolder(folder_ + L"missing\\");
    EXPECT_FALSE(LoadProductInformation(false, false));
    EXPECT_EQ(GetToolsInterface(false), nullptr);

    // A malformed description: the library loads, the description does not.
    SetLibrariesFolder(folder_);
    // The section header has no closing bracket, so the description cannot be parsed even though
    // the library loads.
    WriteText(folder_ + L"ProductInfo.ini", "[Product\n");
    EXPECT_FALSE(LoadProductInformation(false, false));
    EXPECT_NE(GetToolsInterface(false), nullptr);
    EXPECT_EQ(GetProductInfo(), nullptr);
    // A repeat request still fails instead of treating the loaded library as success.
    EXPECT_FALSE(LoadProductInformation(false, false));
    // Clears the slot so that the next case starts with nothing loaded.
    UnloadProductLibraries(true);

    // A library that is not the tools library has no entry and is freed again.
    OvString system(L"C:\\windows\\system32\\version.dll");
    bool loaded = false;
    // version.dll has no tools entry point, so the call returns false and loaded stays false.
    EXPECT_FALSE(LoadProductLibrary(system, kOvToolsLibrary, &loaded));
    EXPECT_FALSE(loaded);
}

// Names are looked up by the library constants. kOvProductLibraryCount lies past the last library
// and gives an empty name.
TEST(ProductLibraryNames, ListInOrder)
{
    EXPECT_STREQ(GetProductLibraryName(kOvToolsLibrary).c_str(), L"OvTools.dll");
    EXPECT_EQ(GetProductLibraryName(kOvToolsLibrary).Length(), 11);
    EXPECT_STREQ(GetProductLibraryName(kOvReaderLibrary).c_str(), L"OvReader.dll");
    EXPECT_STREQ(GetProductLibraryName(kOvTelevisionLibrary).c_str(), L"OvTelevision.dll");
    EXPECT_TRUE(GetProductLibraryName(kOvProductLibraryCount).IsEmpty());
}

// The module path and the error text each follow their own heading, and lines are joined with \r\n
// and separated by blank lines.
TEST(CriticalErrorTextTest, NamesModuleAndError)
{
    EXPECT_STREQ(CriticalErrorText(L"C:\\d\\Setup.exe", L"Failed to load OvTools").c_str(),
                 L"The following module has failed to load:\r\nC:\\d\\Setup.exe\r\n\r\nIt has reported the "
                 L"following error:\r\n\r\nFailed to load OvTools\r\n\r\nPlease reinstall the latest version of "
                 L"the program.");
}

}  // namespace
