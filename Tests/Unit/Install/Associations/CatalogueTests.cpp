// The file-type catalogue: the file format read exactly, defaults and overrides, input plug-ins,
// duplicates, the queries, refused files and the lazy build under concurrent first use.

#include "Install/Associations/CCatalogueHolder.h"
#include "Install/Associations/CFileTypeCatalogue.h"
#include "Install/Associations/CProductCatalogueSources.h"
#include "Install/Associations/CResourceFiles.h"
#include "Tests/Unit/Install/Associations/AssociationTestSupport.h"

#include "Core/Text/OvStringFormat.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

using List = CFileTypeCatalogue;

// The sample content covers several edge cases: an empty item (";;"), dat in two letter cases, MPP
// in KDTypes, a description without parentheses, an empty RPTypes, an Entry element instead of
// Type, and MP3 repeated in another MIME group. The expectations in the tests below show what the
// reader does with each.
const wchar_t* const kExample = LR"(<?xml version="1.0" encoding="UTF-8"?>
<KDFA version="1">
  <DescriptionTypes>
    <Audio>MPEG Audio (mp3,mp2;mpa);Wave Audio (wav)</Audio>
    <Image>Windows Bitmap;JPEG Image (jpg,jpeg)</Image>
    <Video>MPEG Video (mpg,mpeg)</Video>
    <Data>Data File (dat)</Data>
    <Playlist>Orvane Playlist (mpl);M3U Playlist (m3u)</Playlist>
    <Unknown></Unknown>
  </DescriptionTypes>
  <DefaultFileTypes>mp3;;dat;DAT;wav</DefaultFileTypes>
  <DefaultAssocFileTypes>mpl</DefaultAssocFileTypes>
  <KDTypes>mp3;mp2;wav;mpl;MPP</KDTypes>
  <IMGTypes>jpg</IMGTypes>
  <DXTypes>mpg</DXTypes>
  <RPTypes></RPTypes>
  <QTTypes>mov</QTTypes>
  <OTTypes>m3u</OTTypes>
  <MimeAssociations>
    <Audio>
      <Type Name="mp3">audio/mpeg;audio/x-mpeg</Type>
      <Type Name="wav">audio/wav</Type>
    </Audio>
    <Lists>
      <Entry Name="m3u">audio/x-mpegurl</Entry>
    </Lists>
    <Other>
      <Type Name="MP3">audio/later</Type>
      <Type Name="xyz">chemical</Type>
    </Other>
  </MimeAssociations>
</KDFA>
)";

// Loads catalogues written below a "Default Resources" folder through in-memory sources. fault_
// persists across loads, and each load refills it.
class Catalogue : public PrivateFolderTest {
protected:
    std::unique_ptr<CFileTypeCatalogue> LoadText(const std::wstring& text)
    {
        sources_.path = WriteFile(L"Default Resources\\FileAssociations.xml", text);
        return CFileTypeCatalogue::Load(sources_, fault_);
    }
    // The output starts with a "stale" item, so every expectation also shows that GetList clears
    // its output before filling it.
    static std::wstring ListOf(const CFileTypeCatalogue& catalogue, int index, bool honour = false)
    {
        OvStringArray out;
        out.Add(L"stale");
        catalogue.GetList(index, out, honour);
        return Joined(out);
    }

    MemorySources sources_;
    CCatalogueFault fault_;
};

TEST_F(Catalogue, ReadsEveryListOfTheFileExactly)
{
    auto catalogue = LoadText(kExample);
    ASSERT_TRUE(catalogue) << fault_.LogText().c_str();
    // Expected results traced from the sample content. The default types drop the empty item and
    // both spellings of dat, leaving mp3 and wav. KDTypes loses MPP. The description without
    // parentheses is kept unchanged.
    const struct {
        int index;
        const wchar_t* expected;
    } lists[] = {
        {List::kAllDescriptions,
         L"MPEG Audio (mp3,mp2;mpa),Wave Audio (wav),Windows Bitmap,JPEG Image (jpg,jpeg),MPEG Video (mpg,mpeg),"
         L"Data File (dat),Orvane Playlist (mpl),M3U Playlist (m3u)"},
        {List::kAudioDescriptions, L"MPEG Audio (mp3,mp2;mpa),Wave Audio (wav)"},
        {List::kImageDescriptions, L"Windows Bitmap,JPEG Image (jpg,jpeg)"},
        {List::kVideoDescriptions, L"MPEG Video (mpg,mpeg)"},
        {List::kDataDescriptions, L"Data File (dat)"},
        {List::kPlaylistDescriptions, L"Orvane Playlist (mpl),M3U Playlist (m3u)"},
        {List::kUnknownDescriptions, L""},
        {List::kDefaultTypes, L"mp3,wav"},
        {List::kDefaultAssociatedTypes, L"mp3,wav"},   // the file's DefaultAssocFileTypes has no effect
        {List::kKDTypes, L"mp3,mp2,wav,mpl"},
        {List::kIMGTypes, L"jpg"},
        {List::kDXTypes, L"mpg"},
        {List::kRPTypes, L""},
        {List::kQTTypes, L"mov"},
        {List::kOTTypes, L"m3u"},
        {15, L""},
        {-1, L""},
    };
    // Indices 15 and -1 lie outside the lists and give empty output rather than a failure.
    for (const auto& list : lists) EXPECT_EQ(ListOf(*catalogue, list.index), list.expected) << "list " << list.index;
    EXPECT_STREQ(catalogue->Version().c_str(), L"1");

    // MIME records are kept in file order with their group element's name. Both Type and Entry
    // elements are read, and MP3 in the Other group stays a separate record next to mp3.
    ASSERT_EQ(catalogue->MimeRecords().size(), 5u);
    const struct {
        const wchar_t* extension;
        const wchar_t* types;
        const wchar_t* group;
    } mime[] = {{L"mp3", L"audio/mpeg;audio/x-mpeg", L"Audio"},
                {L"wav", L"audio/wav", L"Audio"},
                {L"m3u", L"audio/x-mpegurl", L"Lists"},
                {L"MP3", L"audio/later", L"Other"},
                {L"xyz", L"chemical", L"Other"}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(catalogue->MimeRecords()[i].extension.c_str(), mime[i].extension);
        EXPECT_STREQ(catalogue->MimeRecords()[i].mimeTypes.c_str(), mime[i].types);
        EXPECT_STREQ(catalogue->MimeRecords()[i].group.c_str(), mime[i].group);
    }
}

TEST_F(Catalogue, NamesMatchWithoutRegardToCaseAndMissingElementsGiveEmptyLists)
{
    // Element and attribute names are matched regardless of case, a version of 2.5 counts as at
    // least 1, and the MIME group and record elements may have any name.
    auto catalogue = LoadText(L"<kdfa VERSION=\"2.5\"><descriptiontypes><AUDIO>Ogg (ogg)</AUDIO></descriptiontypes>"
                              L"<kdtypes>ogg</kdtypes><mimeassociations><a><b name=\"ogg\">audio/ogg</b></a>"
                              L"</mimeassociations></kdfa>");
    ASSERT_TRUE(catalogue) << fault_.LogText().c_str();
    EXPECT_EQ(ListOf(*catalogue, List::kAllDescriptions), L"Ogg (ogg)");
    EXPECT_EQ(ListOf(*catalogue, List::kKDTypes), L"ogg");
    EXPECT_EQ(ListOf(*catalogue, List::kDefaultTypes), L"");
    EXPECT_EQ(ListOf(*catalogue, List::kVideoDescriptions), L"");
    OvStringArray types;
    EXPECT_TRUE(catalogue->GetMimeTypes(L"ogg", types, false));
    EXPECT_EQ(Joined(types), L"audio/ogg");
}

TEST_F(Catalogue, ProductDescriptionReplacesTheDefaults)
{
    // Traced cases: with neither product string set, both lists fall back to the file's mp3 and
    // wav. "ogg;MPP;flac" gives ogg and flac, and the associated list follows it when no
    // associated string is set. An associated string "mp3;dat;m4a" loses dat.
    const struct {
        const wchar_t* defaults;
        const wchar_t* associated;
        const wchar_t* expectedDefaults;
        const wchar_t* expectedAssociated;
    } cases[] = {
        {L"", L"", L"mp3,wav", L"mp3,wav"},
        {L"ogg;MPP;flac", L"", L"ogg,flac", L"ogg,flac"},
        {L"", L"wav", L"mp3,wav", L"wav"},
        {L"ogg", L"mp3;dat;m4a", L"ogg", L"mp3,m4a"},
    };
    for (const auto& c : cases) {
        // sources_ persists across the cases, so strings left from the previous case have to be
        // cleared.
        sources_.productStrings.clear();
        if (*c.defaults) sources_.productStrings[L"/*/Product/DefaultFileTypes"] = c.defaults;
        if (*c.associated) sources_.productStrings[L"/*/Product/DefaultAssocFileTypes"] = c.associated;
        auto catalogue = LoadText(kExample);
        ASSERT_TRUE(catalogue);
        EXPECT_EQ(ListOf(*catalogue, List::kDefaultTypes), c.expectedDefaults) << c.defaults << "/" << c.associated;
        OvStringArray associated;
        catalogue->GetDefaultAssociatedTypes(associated);
        EXPECT_EQ(Joined(associated), c.expectedAssociated) << c.defaults << "/" << c.associated;
    }
}

TEST_F(Catalogue, InputPluginsOfInterfaceFourAddTheirTypes)
{
    // Among these plug-ins, only APE and Tak change the lists. Each adds a description of the form
    // "Name (lowercase name)" and a lowercase type after the file's own entries. OFR is at version
    // 3, and WAV, MPP and AudioTest add nothing.
    sources_.plugins = {{L"APE", 4}, {L"OFR", 3}, {L"WAV", 4}, {L"MPP", 4}, {L"AudioTest", 4}, {L"Tak", 4}};
    auto catalogue = LoadText(kExample);
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(ListOf(*catalogue, List::kAudioDescriptions),
              L"MPEG Audio (mp3,mp2;mpa),Wave Audio (wav),APE (ape),Tak (tak)");
    EXPECT_EQ(ListOf(*catalogue, List::kKDTypes), L"mp3,mp2,wav,mpl,ape,tak");
    OvStringArray handled;
    catalogue->GetHandledTypes(handled);
    EXPECT_GE(handled.FindInArray(L"ape", true), 0);
}

TEST_F(Catalogue, PluginRecordsAreReadFromTheSettingsAndTheMachine)
{
    // Settings and machine records under a private key of this process.
    const OvString root = OvFormat(L"Software\\Orvane Association Tests %d", static_cast<int>(GetCurrentProcessId()));
    // The key is removed before the test and again right after Load, ahead of the ASSERT that
    // could return early. The records therefore do not outlive the test even when it fails.
    RegDeleteTreeW(HKEY_CURRENT_USER, root);
    SetDword(HKEY_CURRENT_USER, root + L"\\Settings\\Plugins\\Input\\APE", L"IVersion", 4);
    SetDword(HKEY_CURRENT_USER, root + L"\\Settings\\Plugins\\Input\\OFR", L"IVersion", 3);
    // Where both places hold a version, the larger one is returned: OFR has 3 and 4 and yields 4,
    // while SPX has 3 and 2 and yields 3.
    SetDword(HKEY_CURRENT_USER, root + L"\\Machine\\Plugins\\Input\\OFR", L"IVersion", 4);
    SetDword(HKEY_CURRENT_USER, root + L"\\Settings\\Plugins\\Input\\SPX", L"IVersion", 3);
    SetDword(HKEY_CURRENT_USER, root + L"\\Machine\\Plugins\\Input\\SPX", L"IVersion", 2);
    SetString(HKEY_CURRENT_USER, root + L"\\Settings\\Plugins\\Input\\NoVersion", L"Other", L"x");
    SetDword(HKEY_CURRENT_USER, root + L"\\Settings\\Plugins\\Input\\MP3", L"IVersion", 4);

    const OvString path = WriteFile(L"Data\\Default Resources\\FileAssociations.xml", kExample);
    // The data folder is passed with a trailing backslash, and FindCatalogueFile resolves the file
    // under its Default Resources folder.
    CProductCatalogueSources sources(HKEY_CURRENT_USER, root + L"\\Settings", HKEY_CURRENT_USER, root + L"\\Machine",
                                     folder_ + L"Data\\");
    EXPECT_STREQ(sources.FindCatalogueFile().c_str(), path.c_str());
    EXPECT_EQ(sources.GetInputPluginVersion(L"APE"), 4);
    EXPECT_EQ(sources.GetInputPluginVersion(L"OFR"), 4);
    EXPECT_EQ(sources.GetInputPluginVersion(L"SPX"), 3);
    EXPECT_EQ(sources.GetInputPluginVersion(L"NoVersion"), -1);
    auto catalogue = CFileTypeCatalogue::Load(sources, fault_);
    RegDeleteTreeW(HKEY_CURRENT_USER, root);
    ASSERT_TRUE(catalogue) << fault_.LogText().c_str();
    OvStringArray kd;
    catalogue->GetList(List::kKDTypes, kd, false);
    // Enumeration order of the registry is alphabetical here; MP3 is already listed.
    EXPECT_EQ(Joined(kd), L"mp3,mp2,wav,mpl,ape,ofr");
}

TEST_F(Catalogue, CustomResourcesComeBeforeDefaultResources)
{
    // Find counts only the files that exist. With only the default file present, index 0 is that
    // file. After the custom file is added, index 0 is the custom file, index 1 the default one,
    // and index 3 is past the end and empty.
    WriteFile(L"Data\\Default Resources\\FileAssociations.xml", L"<KDFA version='1'/>");
    EXPECT_STREQ(CResourceFiles::Find(0, L"FileAssociations.xml", folder_ + L"Data\\").c_str(),
                 (folder_ + L"Data\\Default Resources\\FileAssociations.xml").c_str());
    WriteFile(L"Data\\Custom Resources\\FileAssociations.xml", L"<KDFA version='1'/>");
    EXPECT_STREQ(CResourceFiles::Find(0, L"FileAssociations.xml", folder_ + L"Data\\").c_str(),
                 (folder_ + L"Data\\Custom Resources\\FileAssociations.xml").c_str());
    EXPECT_STREQ(CResourceFiles::Find(1, L"FileAssociations.xml", folder_ + L"Data\\").c_str(),
                 (folder_ + L"Data\\Default Resources\\FileAssociations.xml").c_str());
    EXPECT_TRUE(CResourceFiles::Find(3, L"FileAssociations.xml", folder_ + L"Data\\").IsEmpty());
}

TEST_F(Catalogue, DuplicateTypesStayInTheListsAndAreHandledOnce)
{
    auto catalogue = LoadText(
        L"<KDFA version='1'><DescriptionTypes><Audio>Mixed (mp3,MP3;wav);Wave (WAV)</Audio>"
        L"<Playlist>Mixed (mp3,MP3;wav)</Playlist></DescriptionTypes>"
        L"<KDTypes>mp3;MP3;wav;mp3</KDTypes><DXTypes>wav</DXTypes><DefaultFileTypes>wav;wav</DefaultFileTypes>"
        L"<MimeAssociations><G><T Name='wav'>audio/wav</T><T Name='WAV'>audio/second</T></G></MimeAssociations>"
        L"</KDFA>");
    ASSERT_TRUE(catalogue) << fault_.LogText().c_str();
    EXPECT_EQ(ListOf(*catalogue, List::kKDTypes), L"mp3,MP3,wav,mp3");
    EXPECT_EQ(ListOf(*catalogue, List::kDefaultTypes), L"wav,wav");
    EXPECT_EQ(ListOf(*catalogue, List::kAllDescriptions), L"Mixed (mp3,MP3;wav),Wave (WAV),Mixed (mp3,MP3;wav)");
    OvStringArray out;
    catalogue->GetHandledDescriptions(out);
    EXPECT_EQ(Joined(out), L"Mixed (mp3,MP3;wav),Wave (WAV),Mixed (mp3,MP3;wav)");
    catalogue->GetHandledTypes(out);
    // The plain lists keep every entry, repeats included. Handled types keep the first spelling
    // and drop later repeats that differ only in case, so mp3, MP3 and WAV collapse to mp3 and
    // wav.
    EXPECT_EQ(Joined(out), L"mp3,wav");
    // A leading dot and letter case are ignored in the extension.
    catalogue->GetMimeTypes(L".Wav", out, false);
    EXPECT_EQ(Joined(out), L"audio/wav");   // the first record of an extension answers
}

TEST_F(Catalogue, Queries)
{
    // Features absent from the map count as present, so only 18 and 2 are switched off.
    sources_.features = {{18, false}, {2, false}};
    auto catalogue = LoadText(kExample);
    ASSERT_TRUE(catalogue);
    OvStringArray out;
    // Descriptions without parenthesised types and the Data group are left out of the handled
    // descriptions. The switched-off features do not filter them, so JPEG Image still appears.
    catalogue->GetHandledDescriptions(out);
    EXPECT_EQ(Joined(out), L"MPEG Audio (mp3,mp2;mpa),Wave Audio (wav),JPEG Image (jpg,jpeg),MPEG Video (mpg,mpeg),"
                           L"Orvane Playlist (mpl),M3U Playlist (m3u)");
    catalogue->GetHandledTypes(out);
    EXPECT_EQ(Joined(out), L"mp3,mp2,mpa,wav,jpg,jpeg,mpg,mpeg,mpl,m3u");

    // Lists under features 18 (images) and 2 (OTTypes) are withheld when asked to honour them.
    const struct {
        int index;
        const wchar_t* honoured;
    } features[] = {{List::kImageDescriptions, L""},
                    {List::kIMGTypes, L""},
                    {List::kOTTypes, L""},
                    {List::kVideoDescriptions, L"MPEG Video (mpg,mpeg)"},
                    {List::kDataDescriptions, L"Data File (dat)"},
                    {List::kKDTypes, L"mp3,mp2,wav,mpl"}};
    for (const auto& f : features) {
        EXPECT_EQ(ListOf(*catalogue, f.index, true), f.honoured) << f.index;
        // Without honouring the features, each of these lists is non-empty. The empty honoured
        // results above therefore come from the features alone.
        EXPECT_NE(ListOf(*catalogue, f.index, false), L"") << f.index;
    }

    // Only the first complete parenthesised group, preceded by a space, is split on ',' and ';'.
    // Otherwise the whole description comes back as its single item: "Open (x,y" and "Tight(x)"
    // are returned unchanged, and "Two (a) (b)" gives only a.
    const struct {
        const wchar_t* description;
        const wchar_t* types;
    } descriptions[] = {{L"MPEG Audio (mp3,mp2;mpa)", L"mp3,mp2,mpa"},
                        {L"Windows Bitmap", L"Windows Bitmap"},
                        {L"Two (a) (b)", L"a"},
                        {L"Open (x,y", L"Open (x,y"},
                        {L"Tight(x)", L"Tight(x)"}};
    for (const auto& d : descriptions) {
        CFileTypeCatalogue::GetTypesOfDescription(d.description, out);
        EXPECT_EQ(Joined(out), d.types) << d.description;
    }

    // -1 results when no candidate is in the list or when the list index is out of range.
    EXPECT_EQ(catalogue->FindInList(List::kKDTypes, OvStringArray{L"ogg", L"WAV", L"mp3"}), 2);
    EXPECT_EQ(catalogue->FindInList(List::kKDTypes, OvStringArray{L"ogg"}), -1);
    EXPECT_EQ(catalogue->FindInList(20, OvStringArray{L"mp3"}), -1);

    const struct {
        const wchar_t* extension;
        bool wildcards;
        const wchar_t* types;
    } mime[] = {{L".MP3", true, L"audio/*,audio/*"},
                {L"mp3", false, L"audio/mpeg,audio/x-mpeg"},
                {L"xyz", true, L"chemical/*"},
                {L"m3u", false, L"audio/x-mpegurl"},
                {L"flac", false, L""},
                {L".", false, L""}};
    for (const auto& m : mime) {
        out.Add(L"stale");
        EXPECT_EQ(catalogue->GetMimeTypes(m.extension, out, m.wildcards), *m.types != 0) << m.extension;
        EXPECT_EQ(Joined(out), m.types) << m.extension;
    }
}

TEST_F(Catalogue, MalformedFilesAreRefusedNamingTheFileThePlaceAndTheFault)
{
    // The reported version is "Unknown" when no version attribute was read. Otherwise it is the
    // attribute's raw text, even when the root element's name is wrong or the text is not a
    // number.
    const struct {
        const wchar_t* text;   // null: no file
        const wchar_t* place;
        const wchar_t* fault;  // start of the fault
        const wchar_t* version;
    } cases[] = {
        {nullptr, L"file", L"cannot be read", L"Unknown"},
        {L"", L"XML", L"Empty document", L"Unknown"},
        {L"<KDFA version='1'><KDTypes>mp3</KDFA>", L"XML", L"End tag 'KDFA'", L"1"},
        {L"<KDFA version='1'/><KDFA version='1'/>", L"XML", L"Root element has sibling", L"1"},
        {L"<KDFX version='1'/>", L"root element", L"is \"KDFX\", \"KDFA\" expected", L"1"},
        {L"<KDFA/>", L"root element KDFA", L"no version attribute", L"Unknown"},
        {L"<KDFA version='0.9'/>", L"attribute version of KDFA", L"\"0.9\" is not a number of at least 1", L"0.9"},
        {L"<KDFA version='abc'/>", L"attribute version of KDFA", L"\"abc\"", L"abc"},
        {L"<KDFA version='1'><MimeAssociations><Audio><Type Name='mp3'>audio/mpeg</Type><Type>audio/x</Type>"
         L"</Audio></MimeAssociations></KDFA>",
         L"MimeAssociations, group 1 (Audio), type 2", L"no Name attribute", L"1"},
    };
    // A case without text points at a path inside a folder that was never created, so the file
    // cannot be read.
    for (const auto& c : cases) {
        if (c.text)
            sources_.path = WriteFile(L"Default Resources\\FileAssociations.xml", c.text);
        else
            sources_.path = folder_ + L"Missing\\FileAssociations.xml";
        auto catalogue = CFileTypeCatalogue::Load(sources_, fault_);
        EXPECT_FALSE(catalogue) << (c.text ? c.text : L"(none)");
        EXPECT_STREQ(fault_.path.c_str(), sources_.path.c_str());
        EXPECT_STREQ(fault_.place.c_str(), c.place) << (c.text ? c.text : L"(none)");
        EXPECT_TRUE(fault_.fault.StartsWith(c.fault)) << fault_.fault.c_str();
        EXPECT_STREQ(fault_.version.c_str(), c.version);
        // The log text is always the path, then ", ", the place, ": " and the fault.
        EXPECT_STREQ(fault_.LogText().c_str(), (sources_.path + L", " + c.place + L": " + fault_.fault).c_str());
    }
}

TEST_F(Catalogue, FatalMessageEndsWithThePathAndTheVersion)
{
    sources_.path = WriteFile(L"FileAssociations.xml", L"<KDFA version=\"0.9\"/>");
    EXPECT_FALSE(CFileTypeCatalogue::Load(sources_, fault_));
    // The fixed message is followed by the path and the version, each on its own line after CRLF.
    EXPECT_STREQ(fault_.MessageText().c_str(),
                 (L"Failed to load file associations file.  This is a fatal error, so the program must close.\r\n\r\n"
                  L"Please reinstall the latest version of the program to fix this problem.\r\n\r\nPath: " +
                  sources_.path + L"\r\nVersion: 0.9")
                     .c_str());
}

TEST_F(Catalogue, TheSampleDistributionsFileIsReadWithEveryGroup)
{
    // The build gives the sample file as a Unix path, which BuildFilePath turns into a Z: path.
    sources_.path = BuildFilePath(OV_SAMPLE_CATALOGUE_PATH);
    auto catalogue = CFileTypeCatalogue::Load(sources_, fault_);
    ASSERT_TRUE(catalogue) << fault_.LogText().c_str();
    OvStringArray out;
    for (int index : {List::kAudioDescriptions, List::kImageDescriptions, List::kVideoDescriptions,
                      List::kPlaylistDescriptions, List::kDefaultTypes, List::kKDTypes}) {
        catalogue->GetList(index, out, false);
        EXPECT_FALSE(out.IsEmpty()) << index;
    }
    catalogue->GetHandledTypes(out);
    EXPECT_GE(out.GetCount(), 30);
    // Every default type is handled, and every handled type has a MIME type.
    OvStringArray defaults;
    catalogue->GetList(List::kDefaultTypes, defaults, false);
    // The sample file must be consistent: every default type is handled, and every handled type
    // has at least one MIME type.
    for (const OvString& type : defaults) EXPECT_GE(out.FindInArray(type, false), 0) << type.c_str();
    OvStringArray mime;
    for (const OvString& type : out)
        EXPECT_TRUE(catalogue->GetMimeTypes(type, mime, false)) << type.c_str();
}

// Sources that take their time, so that every thread arrives during the first build.
class SlowSources : public MemorySources {
public:
    // The 200 ms delay keeps the first build running while the other threads call Get. They must
    // then wait for that build instead of finding a catalogue that is already finished.
    OvString FindCatalogueFile() override
    {
        Sleep(200);
        return MemorySources::FindCatalogueFile();
    }
};

void RunTogether(int threads, const std::function<void(int)>& body)
{
    // A manual-reset event (TRUE) stays signalled, so the single SetEvent releases every waiting
    // thread at once, including threads that reach the wait late.
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i)
        running.emplace_back([&, i] {
            // The threads capture start and body by reference. Both outlive the threads because
            // every thread is joined before the function returns.
            WaitForSingleObject(start, INFINITE);
            body(i);
        });
    SetEvent(start);
    for (std::thread& t : running) t.join();
    CloseHandle(start);
}

TEST_F(Catalogue, ConcurrentFirstUseBuildsOnce)
{
    const OvString path = WriteFile(L"FileAssociations.xml", kExample);
    std::atomic<int> factories{0};
    // The atomic counter shows how many times the factory ran across all threads. Exactly one run
    // proves that the sources were created once.
    CCatalogueHolder holder([&] {
        ++factories;
        auto sources = std::make_unique<SlowSources>();
        sources->path = path;
        return std::unique_ptr<ICatalogueSources>(std::move(sources));
    });
    constexpr int kThreads = 8;
    const CFileTypeCatalogue* seen[kThreads] = {};
    // Each thread stores into its own slot, so the array needs no locking.
    RunTogether(kThreads, [&](int i) { seen[i] = holder.Get(); });
    EXPECT_EQ(factories.load(), 1);
    EXPECT_EQ(holder.Builds(), 1);
    ASSERT_NE(seen[0], nullptr);
    for (const CFileTypeCatalogue* each : seen) EXPECT_EQ(each, seen[0]);
    // Every thread sees the finished catalogue.
    OvStringArray handled;
    seen[kThreads - 1]->GetHandledTypes(handled);
    // The sample content without plug-ins has 10 handled types, the same list as in the Queries
    // test.
    EXPECT_EQ(handled.GetCount(), 10);
    EXPECT_EQ(holder.Get(), seen[0]);
    EXPECT_EQ(holder.Builds(), 1);
}

TEST_F(Catalogue, AFailedBuildIsReportedOnceAndGivesNoCatalogue)
{
    const OvString path = WriteFile(L"FileAssociations.xml", L"<KDFA version='0'/>");
    std::atomic<int> failures{0};
    OvString reported;
    CCatalogueHolder holder(
        [&] {
            auto sources = std::make_unique<SlowSources>();
            sources->path = path;
            return std::unique_ptr<ICatalogueSources>(std::move(sources));
        },
        [&](const CCatalogueFault& fault) {
            ++failures;
            reported = fault.LogText();
        });
    std::atomic<int> nonNull{0};
    // Six threads race into the failed build. None of them may receive a catalogue, and the
    // handler must still run only once.
    RunTogether(6, [&](int) {
        if (holder.Get()) ++nonNull;
    });
    EXPECT_EQ(nonNull.load(), 0);
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(holder.Builds(), 1);
    // The reported text is the exact log line, with the path first.
    EXPECT_STREQ(reported.c_str(), (path + L", attribute version of KDFA: \"0\" is not a number of at least 1").c_str());
}

}  // namespace

namespace {

// The process-wide catalogue, built on first use by several threads at once from the product's
// resource folder beside this program (the sample catalogue is copied there by the build).
TEST(ProcessCatalogue, IsBuiltOnceFromTheResourceFolder)
{
    int failures = 0;
    // The handler captures the local failures by reference, so it is cleared once the threads are
    // done. A later use of the process-wide catalogue then cannot reach this function's stack.
    CCatalogueHolder::SetProcessFailureHandler([&](const CCatalogueFault&) { ++failures; });
    constexpr int kThreads = 6;
    const CFileTypeCatalogue* seen[kThreads] = {};
    RunTogether(kThreads, [&](int i) { seen[i] = CFileTypeCatalogue::Get(); });
    CCatalogueHolder::SetProcessFailureHandler(nullptr);
    ASSERT_NE(seen[0], nullptr);
    for (const CFileTypeCatalogue* each : seen) EXPECT_EQ(each, seen[0]);
    EXPECT_EQ(CCatalogueHolder::Process().Builds(), 1);
    EXPECT_EQ(failures, 0);
    // The process-wide catalogue reads the default resource file in the data folder, and its
    // version is the one in the copied sample file.
    EXPECT_STREQ(seen[0]->Path().c_str(), (CResourceFiles::DataFolder() + L"Default Resources\\FileAssociations.xml").c_str());
    EXPECT_STREQ(seen[0]->Version().c_str(), L"3");
}

}  // namespace
