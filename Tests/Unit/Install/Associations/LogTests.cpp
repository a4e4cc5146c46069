// The refusals reach the tools library's log: the stand-in library is loaded from a folder of this
// process and the lines this process wrote are read back from its log file.

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Associations/CFileTypeCatalogue.h"
#include "Install/Associations/CProductTemplates.h"
#include "Install/Associations/CResourceFiles.h"
#include "Install/Associations/CRegistryApplier.h"
#include "Tests/Support/ToolsLoaded.h"
#include "Tests/Unit/Install/Associations/AssociationTestSupport.h"

#include <memory>
#include <string>

namespace {

// Fixture whose tests run with the tools library loaded from folder_, so that log lines made by
// the association code can be read back through log_; every registry write goes below key_ under
// HKEY_CURRENT_USER.
class AssociationLog : public PrivateKeyTest {
protected:
    // The order matters: the library copy and ProductInfo.ini must be in folder_ before
    // SetLibrariesFolder and LoadToolsModule look there, and product information is loaded only
    // once the module is in.
    void SetUp() override
    {
        PrivateKeyTest::SetUp();
        // If the base set-up failed fatally, folder_ and key_ cannot be relied on, so nothing is
        // copied or loaded.
        if (HasFatalFailure()) return;
        // The process id keeps the key name apart for processes run side by side; a process with
        // id 4812 gets "Association Log Test 4812".
        productKey_ = OvFormat(L"Association Log Test %d", static_cast<int>(GetCurrentProcessId()));
        // FALSE lets CopyFileW overwrite a copy left in the folder by an earlier run.
        ASSERT_TRUE(CopyFileW(BuildFilePath(OV_TOOLS_DLL_PATH), folder_ + L"OvTools.dll", FALSE));
        // Name3 carries productKey_, the same name TearDown deletes under the Software branch of
        // HKEY_CURRENT_USER.
        WriteFile(L"ProductInfo.ini", L"[Product]\nName0=Aurora Hall\nName1=Aurora Hall\nName2=Aurora Hall\nName3=" +
                                          std::wstring(productKey_.c_str()) +
                                          L"\nMainFile=Aurora Hall.exe\nLauncherFile=Launcher.exe\n");
        SetLibrariesFolder(folder_);
        ASSERT_TRUE(LoadToolsModule(L""));
        ASSERT_TRUE(LoadProductInformation(false, false));
        log_ = std::make_unique<LogReader>();
    }
    // Undoes SetUp in reverse: the libraries are unloaded before the folder setting is cleared,
    // then the product key goes, and the base class cleans up last.
    void TearDown() override
    {
        UnloadProductLibraries(true);
        SetLibrariesFolder(L"");
        // The result is ignored, so a missing key does not fail the test.
        RegDeleteTreeW(HKEY_CURRENT_USER, OvString(L"Software\\Orvane\\") + productKey_);
        PrivateKeyTest::TearDown();
    }

    // The texts this process logged under scope since the test began.
    std::vector<std::wstring> Texts(const wchar_t* scope) const
    {
        // LogReader hands back OvString; copying into std::wstring lets EXPECT_EQ compare whole
        // vectors and print them on failure.
        std::vector<std::wstring> texts;
        for (const OvString& text : log_->Texts(scope)) texts.emplace_back(text.c_str());
        return texts;
    }

    OvString productKey_;
    std::unique_ptr<LogReader> log_;
};

// A template with one malformed line is refused whole: two lines reach the log and no key is made.
TEST_F(AssociationLog, ARefusedTemplateIsLoggedWithItsNameLineAndFault)
{
    CTemplateValues values;
    std::vector<CRegistryUndo> undo;
    EXPECT_FALSE(CRegistryApplier::ApplyTemplate({L"HKEY_CURRENT_USER", L"K|V|x|STRING|MODIFY", L"K|V|x|STRING"},
                                                 values, L"Custom Templates.txt",
                                                 CRegistryTarget::Below(HKEY_CURRENT_USER, key_), undo));
    // The expansion logs one line per malformed record, then one summary line with the count.
    EXPECT_EQ(Texts(L"CRegistryTemplate::Expand"),
              (std::vector<std::wstring>{
                  L"Custom Templates.txt, line 3: fields: 4, expected 5 (\"K|V|x|STRING\")",
                  L"Custom Templates.txt refused, nothing is written from it; malformed lines: 1"}));
    // Even the valid second line left nothing below key_.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key_));
}

// A version attribute that is not a whole number of at least 1 refuses the catalogue.
TEST_F(AssociationLog, ARefusedCatalogueIsLoggedWithItsPathPlaceAndFault)
{
    MemorySources sources;
    sources.path = WriteFile(L"FileAssociations.xml", L"<KDFA version=\"0.5\"><KDTypes>mp3</KDTypes></KDFA>");
    CCatalogueFault fault;
    EXPECT_FALSE(CFileTypeCatalogue::Load(sources, fault));
    const std::vector<std::wstring> lines = Texts(L"CFileTypeCatalogue::Load");
    // Exactly three lines: a start line, the refusal with path and place, and a finish line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"Start");
    EXPECT_EQ(lines[1], (L"Refused: " + sources.path +
                         L", attribute version of KDFA: \"0.5\" is not a number of at least 1 (version 0.5)")
                            .c_str());
    // The finish line has a variable tail, so only its start is checked; rfind from position 0 is
    // a starts-with test.
    EXPECT_EQ(lines[2].rfind(L"Finish (", 0), 0u);
}

// Plug-ins and product strings feed the catalogue, and each source it used shows as its own log
// line.
TEST_F(AssociationLog, AnAcceptedCatalogueLogsWhatItRead)
{
    MemorySources sources;
    sources.path = BuildFilePath(OV_SAMPLE_CATALOGUE_PATH);
    // Product strings are keyed by a path pattern; this one supplies the default types the log
    // reports.
    sources.productStrings[L"/*/Product/DefaultFileTypes"] = L"mp3;ogg";
    // Each plug-in has a name and an interface version: APE at 4 adds a type, OFR at 2 is not
    // taken.
    sources.plugins = {{L"APE", 4}, {L"OFR", 2}};
    CCatalogueFault fault;
    ASSERT_TRUE(CFileTypeCatalogue::Load(sources, fault));
    const std::vector<std::wstring> lines = Texts(L"CFileTypeCatalogue::Load");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], L"Input plug-in APE adds the type ape");
    EXPECT_EQ(lines[2], L"Input plug-in OFR: interface version 2, not taken");
    EXPECT_EQ(lines[3], L"Default types from the product description: mp3;ogg");
    // Only the prefix of the summary line is fixed; the rest describes the sample catalogue's
    // content.
    EXPECT_EQ(lines[4].find(sources.path.c_str() + std::wstring(L", version 3: ")), 0u) << lines[4];
}

// With the tools library loaded the machine's values come from the product description and the
// process's folders.
TEST_F(AssociationLog, ProductValuesOfThisMachine)
{
    // The install folder is saved and put back before any assertion, so a failing check here
    // cannot leave it changed for later tests.
    const OvString installed = GetInstallFolder();
    // A non-ASCII folder name checks that the path passes through without loss.
    SetInstallFolder(folder_ + L"Ёлка Hall", false, false);
    const CTemplateValues values = CProductTemplates::ProductValues(L"AuroraHall.23", L"C:\\L\\Launcher.exe");
    SetInstallFolder(installed, false, false);
    // installDir ends in a backslash, one more than the folder that was set.
    EXPECT_STREQ(values.installDir.c_str(), (folder_ + L"Ёлка Hall\\").c_str());
    EXPECT_STREQ(values.systemDir.c_str(), GetSystemFolder().c_str());
    EXPECT_TRUE(values.systemDir.EndsWith(L"\\"));
    EXPECT_STREQ(values.currentDir.c_str(), GetProgramFolder().c_str());
    EXPECT_STREQ(values.productName.c_str(), L"Aurora Hall");
    // ExePath joins installDir with MainFile from ProductInfo.ini.
    EXPECT_STREQ(values.ExePath().c_str(), (folder_ + L"Ёлка Hall\\Aurora Hall.exe").c_str());
    EXPECT_STREQ(values.launcherName.c_str(), L"Launcher.exe");
    EXPECT_STREQ(values.launcherPath.c_str(), L"C:\\L\\Launcher.exe");
    EXPECT_FALSE(values.windows64);   // a 32-bit prefix
    ASSERT_TRUE(values.findArt);
    // Art that is not found gives an empty path.
    EXPECT_TRUE(values.findArt(L"no such art.ico").IsEmpty());
}

}  // namespace
