// Loading and unloading the product's run-time libraries, observed through the stand-in
// libraries' own record of the calls they receive.

#include "Tests/Support/BuildPaths.h"
#include "Core/Net/IOvReader.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Product/StandInRecord/StandInRecord.h"
#include "Tests/Support/ToolsFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Record = std::vector<std::wstring>;

// Paths of the image and reader libraries produced by the build; the tests copy them into their
// own folders.
OvString BuiltImage() { return BuildFile(OV_IMAGE_DLL_PATH); }
OvString BuiltReader() { return BuildFile(OV_READER_DLL_PATH); }

// The test's folder holds the tools library; the image and reader libraries are copied in as
// needed.
class ProductLibraries : public ToolsFolderTest {
protected:
    void SetUp() override
    {
        ToolsFolderTest::SetUp();
        // Saves the working directory, because LibraryPaths switches it to its "current"
        // subfolder.
        GetCurrentDirectoryW(MAX_PATH, directory_);
        // Clears the call record so each test sees only the calls it causes.
        StandInRecordStart();
    }
    void TearDown() override
    {
        // Restores the working directory saved in SetUp before the base class tidies up.
        SetCurrentDirectoryW(directory_);
        ToolsFolderTest::TearDown();
        StandInRecordStop();
    }
    // Copies source into the test's folder, or into a subfolder of it (made when missing).
    bool Copy(const OvString& source, const wchar_t* fileName, const wchar_t* subfolder = L"")
    {
        // folder_ ends in a backslash, so appending the subfolder and a backslash gives a full
        // folder path.
        OvString folder = folder_;
        if (*subfolder) {
            folder = folder + subfolder + L"\\";
            // Each backslash after the base folder marks one level to create. For folder_ "T\" and
            // "libs\sub" it makes "T\libs" and then "T\libs\sub"; failures for levels that already
            // exist are ignored.
            for (int slash = folder_.Length() - 1; (slash = folder.Find(L'\\', slash + 1)) >= 0;)
                CreateDirectoryW(folder.Left(slash), nullptr);
        }
        // FALSE lets a later copy overwrite an earlier one of the same name.
        return CopyFileW(source, folder + fileName, FALSE) != FALSE;
    }
    // The record since the last StartRecord (or the start of the test).
    static Record Calls()
    {
        // The record is text in which each call is followed by '|'. Only segments closed by a bar
        // become entries and empty segments are skipped, so "a||b|" gives {a, b}.
        Record calls;
        const std::wstring text = StandInRecordRead();
        size_t start = 0;
        for (size_t bar = text.find(L'|'); bar != std::wstring::npos; bar = text.find(L'|', start)) {
            if (bar > start) calls.push_back(text.substr(start, bar - start));
            start = bar + 1;
        }
        return calls;
    }
    static void StartRecord() { StandInRecordStart(); }
    static bool Contains(const Record& calls, const wchar_t* call)
    {
        for (const std::wstring& c : calls)
            if (c == call) return true;
        return false;
    }
    wchar_t directory_[MAX_PATH + 1] = {};
};

// A first load of each library calls its entry function and then Initialize(0), in the order the
// loads are made. The reader library's sequence has no Get call before its initialisation.
TEST_F(ProductLibraries, EachLibraryIsLoadedOnceThroughItsEntryProtocol)
{
    ASSERT_TRUE(Copy(BuiltImage(), L"OvImage.dll"));
    ASSERT_TRUE(Copy(BuiltReader(), L"OvReader.dll"));
    SetLibrariesFolder(folder_);

    EXPECT_TRUE(LoadToolsModule(L""));
    EXPECT_TRUE(LoadImageLibrary(L""));
    EXPECT_TRUE(LoadReaderLibrary(L""));
    const Record loaded = {L"OvTools.dll:attach",      L"OvTools.dll:GetOvToolsDLL",
                           L"OvTools.dll:Initialize(0)", L"OvImage.dll:attach",
                           L"OvImage.dll:GetOvImageAppDLL", L"OvImage.dll:Initialize(0)",
                           L"OvReader.dll:attach",     L"OvReader.dll:OvReaderInitialize(0)"};
    EXPECT_EQ(Calls(), loaded);

    // Loaded already: no second load, no second initialisation.
    EXPECT_TRUE(LoadToolsModule(L""));
    // Once a slot is filled, a second request succeeds without touching the library, even when it
    // names another folder or path.
    EXPECT_TRUE(LoadImageLibrary(folder_));
    bool flag = false;
    EXPECT_TRUE(LoadProductLibrary(L"elsewhere\\OvReader.dll", kOvReaderLibrary, &flag));
    // The flag still reports the library as loaded when the slot was already filled.
    EXPECT_TRUE(flag);
    // The image library hands out its drawing services; the reader library makes readers (none is
    // opened here).
    IOvPicture* picture = CreateImagePicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsEmpty());
    picture->Release();
    EXPECT_NE(GetImageFonts(), nullptr);
    EXPECT_NE(GetImageTextDrawing(), nullptr);
    IOvReader* internet = CreateInternetReader(L"http://example.invalid/");
    ASSERT_NE(internet, nullptr);
    internet->Release();
    IOvReader* file = CreateGenericReader(L"C:\\file.txt");
    ASSERT_NE(file, nullptr);
    file->Release();
    // An empty URL yields no reader.
    EXPECT_EQ(CreateInternetReader(L""), nullptr);
    // None of these service calls adds to the record, so they run on the libraries already loaded.
    EXPECT_EQ(Calls(), loaded);
}

// Unloading follows a fixed order whatever the load order was. It releases the tools interface,
// detaches the extra slots, uninitialises and frees image and then reader, and frees tools last. A
// second unload finds every slot empty and records nothing.
TEST_F(ProductLibraries, UnloadingFollowsTheFixedOrderAndTwiceIsHarmless)
{
    ASSERT_TRUE(Copy(BuiltImage(), L"OvImage.dll"));
    ASSERT_TRUE(Copy(BuiltReader(), L"OvReader.dll"));
    SetLibrariesFolder(folder_);
    ASSERT_TRUE(LoadReaderLibrary(L""));
    ASSERT_TRUE(LoadToolsModule(L""));
    ASSERT_TRUE(LoadImageLibrary(L""));
    // The other slots hold copies of the reader library under their names.
    for (int index : {kOvTelevisionLibrary, kOvDiscLibrary, kOvWMFactoryLibrary, kOvPlayerLibrary}) {
        const OvString name = GetProductLibraryName(index);
        ASSERT_TRUE(Copy(BuiltReader(), name));
        bool loaded = false;
        ASSERT_TRUE(LoadProductLibrary(folder_ + name, index, &loaded)) << name.c_str();
    }
    // Starting the record here leaves only the unload calls in it.
    StartRecord();

    UnloadProductLibraries(true);
    const Record unloaded = {L"OvTools.dll:Release",
                             L"OvDisc.dll:detach",
                             L"OvPlayer.dll:detach",
                             L"OvTelevision.dll:detach",
                             L"OvWMFactory.dll:detach",
                             L"OvImage.dll:Uninitialize(0)",
                             L"OvImage.dll:detach",
                             L"OvReader.dll:OvReaderUninitialize(0)",
                             L"OvReader.dll:detach",
                             L"OvTools.dll:Uninitialize(0)",
                             L"OvTools.dll:detach"};
    EXPECT_EQ(Calls(), unloaded);
    EXPECT_EQ(GetToolsInterface(false), nullptr);

    UnloadProductLibraries(true);
    EXPECT_EQ(Calls(), unloaded);
}

struct PathCase {
    const char* name;
    const wchar_t* libraries;   // subfolder of the test folder, null for no libraries folder
    const wchar_t* prefix;      // put before the test folder in the path, null for no test folder
    const wchar_t* path;
    const wchar_t* loadedFrom;  // subfolder of the copy that must be loaded
};

// Shown by name in the test list.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class LibraryPaths : public ProductLibraries, public ::testing::WithParamInterface<PathCase> {};

// Copies exist in four folders, and the folder of the module actually loaded shows which way the
// path was resolved.
TEST_P(LibraryPaths, ChooseTheFolder)
{
    const PathCase& c = GetParam();
    for (const wchar_t* subfolder : {L"full", L"libs", L"libs\\sub", L"current"})
        ASSERT_TRUE(Copy(BuiltReader(), L"OvReader.dll", subfolder)) << subfolder;
    // With no libraries folder an empty one is set, which leaves the bare name to the system's
    // default search of the current directory.
    SetLibrariesFolder(c.libraries ? folder_ + c.libraries : OvString());
    ASSERT_TRUE(SetCurrentDirectoryW(folder_ + L"current"));

    // An empty prefix gives the full path to the test folder, and "\\?\" gives the same path in
    // extended form. A null prefix passes the path as written.
    OvString path = c.prefix ? OvString(c.prefix) + folder_ + c.path : OvString(c.path);
    bool loaded = false;
    ASSERT_TRUE(LoadProductLibrary(path, kOvReaderLibrary, &loaded)) << path.c_str();
    EXPECT_TRUE(loaded);
    wchar_t modulePath[MAX_PATH + 1] = {};
    GetModuleFileNameW(GetModuleHandleW(L"OvReader.dll"), modulePath, MAX_PATH);
    OvString actual(modulePath);
    // The system can report the module with an extended-path prefix; stripping it lets the
    // comparison with folder_ work.
    if (actual.StartsWith(L"\\\\?\\")) actual = actual.Mid(4);
    EXPECT_TRUE(actual.EqualsNoCase(folder_ + c.loadedFrom + L"\\OvReader.dll")) << actual.c_str();
    EXPECT_TRUE(Contains(Calls(), L"OvReader.dll:OvReaderInitialize(0)"));
}

// A full path loads that exact file. A relative path and a bare name resolve against the libraries
// folder, and without one the bare name is found in the working directory.
INSTANTIATE_TEST_SUITE_P(
    Paths, LibraryPaths,
    ::testing::Values(PathCase{"FullPath", L"libs", L"", L"full\\OvReader.dll", L"full"},
                      PathCase{"TwoBackslashes", L"libs", L"\\\\?\\", L"full\\OvReader.dll", L"full"},
                      PathCase{"RelativeToTheLibrariesFolder", L"libs", nullptr, L"sub\\OvReader.dll", L"libs\\sub"},
                      PathCase{"NameInTheLibrariesFolder", L"libs", nullptr, L"OvReader.dll", L"libs"},
                      PathCase{"NameByTheDefaultSearch", nullptr, nullptr, L"OvReader.dll", L"current"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

// A failed load leaves the slot empty and records nothing. Later requests try the load again
// instead of remembering the failure.
TEST_F(ProductLibraries, FailedLoadsLeaveTheSlotEmptyAndAreTriedAgain)
{
    // No library in the libraries folder.
    SetLibrariesFolder(folder_ + L"libs");
    bool loaded = false;
    EXPECT_FALSE(LoadProductLibrary(L"OvReader.dll", kOvReaderLibrary, &loaded));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(CreateGenericReader(L"C:\\file.txt"), nullptr);
    EXPECT_TRUE(Calls().empty());

    // A library without the image library's entry: loaded, found wanting, freed again.
    ASSERT_TRUE(Copy(BuiltReader(), L"OvImage.dll", L"libs"));
    EXPECT_FALSE(LoadImageLibrary(L""));
    EXPECT_EQ(GetImageFonts(), nullptr);
    EXPECT_EQ(Calls(), (Record{L"OvImage.dll:attach", L"OvImage.dll:detach", L"OvImage.dll:attach",
                               L"OvImage.dll:detach"}));
    // The rejected module is not left loaded in the process.
    EXPECT_EQ(GetModuleHandleW(L"OvImage.dll"), nullptr);

    // Once the library is there, the next request loads it.
    ASSERT_TRUE(Copy(BuiltReader(), L"OvReader.dll", L"libs"));
    // Creating a reader loads the reader library on demand once the file is present.
    IOvReader* reader = CreateInternetReader(L"http://example.invalid/");
    ASSERT_NE(reader, nullptr);
    reader->Release();
    EXPECT_TRUE(Contains(Calls(), L"OvReader.dll:OvReaderInitialize(0)"));
    EXPECT_TRUE(LoadReaderLibrary(L""));
}

struct ProductLibraryPathCase {
    const char* name;
    const wchar_t* path;
    bool expected;
};

// Shown by name in the test list.
void PrintTo(const ProductLibraryPathCase& c, std::ostream* out) { *out << c.name; }

class ProductLibraryPaths : public ProductLibraries, public ::testing::WithParamInterface<ProductLibraryPathCase> {};

// The name test gives the same answers before and after the tools library is loaded. A name
// matches anywhere in the path, so "OvTelevision.dll.bak" counts while "OvReaderX.dll" does not.
TEST_P(ProductLibraryPaths, AreRecognisedIgnoringCase)
{
    // Without the tools library, and with its text search.
    EXPECT_EQ(IsProductLibrary(GetParam().path), GetParam().expected);
    ASSERT_EQ(GetToolsInterface(false), nullptr);
    SetLibrariesFolder(folder_);
    ASSERT_TRUE(LoadToolsModule(L""));
    EXPECT_EQ(IsProductLibrary(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ProductLibraryPaths,
    ::testing::Values(ProductLibraryPathCase{"ReaderInOtherCase", L"C:\\Kestrel Deck\\ovREADER.DLL", true},
                      ProductLibraryPathCase{"ToolsLibrary", L"D:\\x\\OvTools.dll", true},
                      ProductLibraryPathCase{"NameInsideALongerName", L"C:\\old\\OvTelevision.dll.bak", true},
                      ProductLibraryPathCase{"OtherLibrary", L"C:\\Kestrel Deck\\OvReaderX.dll", false},
                      ProductLibraryPathCase{"Empty", L"", false}),
    [](const ::testing::TestParamInfo<ProductLibraryPathCase>& info) { return info.param.name; });

TEST_F(ProductLibraries, TranslateTextLeavesTheEmptyTextAlone)
{
    // Empty text is returned at once; the tools library is not loaded for it.
    EXPECT_TRUE(TranslateText(L"").IsEmpty());
    EXPECT_EQ(GetToolsInterface(false), nullptr);   // not even loaded for it

    SetLibrariesFolder(folder_);
    ASSERT_TRUE(LoadToolsModule(L""));
    StartRecord();
    // Empty and null text reach no Translate call even with the tools library loaded.
    EXPECT_TRUE(TranslateText(L"").IsEmpty());
    EXPECT_TRUE(TranslateText(nullptr).IsEmpty());
    EXPECT_TRUE(Calls().empty());
    EXPECT_STREQ(TranslateText(L"Next").c_str(), L"Next");
    // Non-empty text goes through the tools library's Translate, which here returns "Next"
    // unchanged.
    EXPECT_EQ(Calls(), Record{L"OvTools.dll:Translate"});
}

// The product description names a generic folder inside the test's folder.
class SettingsImport : public ToolsFolderTest {
protected:
    // Appends a ProductFolder line to the product description, which points the generic folder at
    // "Generic" inside the test folder.
    std::string ExtraDescription() override { return "ProductFolder=" + Narrow(folder_) + "Generic\n"; }
    void SetUp() override
    {
        ToolsFolderTest::SetUp();
        // A failed base SetUp leaves no test folder, so the rest of the setup is skipped.
        if (HasFatalFailure()) return;
        SetLibrariesFolder(folder_);
        source_ = folder_ + L"Library Settings\\";
        ASSERT_TRUE(CreateDirectoryW(source_, nullptr));
        WriteText(source_ + L"TV Shared Settings.ini", "[Shared]\nValue=1\n");
    }
    // Returns -2 when the section is missing and -1 when the value is missing, so a test can tell
    // the two cases apart.
    static int Setting(const wchar_t* section, const wchar_t* name)
    {
        IOvSettingsSection* settings = GetSettingsSection(section);
        return settings ? settings->GetInt(name, -1) : -2;
    }
    OvString source_;
};

// Settings.ini is imported through the tools library into readable sections. The shared settings
// file is copied to the generic Settings folder but not merged into the sections.
TEST_F(SettingsImport, GoesThroughTheToolsLibraryAndCopiesTheSharedSettings)
{
    WriteText(source_ + L"Settings.ini", "[Installer]\nCount=5\n[Properties]\nRuns=12\n");
    ASSERT_TRUE(LoadProductInformation(false, false));
    EXPECT_TRUE(ImportSettings(source_));
    EXPECT_EQ(Setting(L"Installer", L"Count"), 5);
    EXPECT_EQ(Setting(L"Properties", L"Runs"), 12);
    EXPECT_EQ(Setting(L"Shared", L"Value"), -1);   // the shared file is only copied
    EXPECT_EQ(ReadText(folder_ + L"Generic\\Settings\\TV Shared Settings.ini"), "[Shared]\nValue=1\n");
}

TEST_F(SettingsImport, SharedSettingsAreCopiedWhenTheImportFails)
{
    // A section header with no closing bracket makes the import fail.
    WriteText(source_ + L"Settings.ini", "[Installer\n");
    ASSERT_TRUE(LoadProductInformation(false, false));
    EXPECT_FALSE(ImportSettings(source_));
    // The shared settings file is still copied after the failed import.
    EXPECT_EQ(ReadText(folder_ + L"Generic\\Settings\\TV Shared Settings.ini"), "[Shared]\nValue=1\n");
}

}  // namespace
