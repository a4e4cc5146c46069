// The association writer against the real registry of the test prefix: extension keys, MIME
// types, protocols and the registered application under the machine's own roots, with names of
// this test process so that nothing of the prefix is touched; the whole close (templates first,
// one shell notification last) below a private key.

#include "Core/Text/OvStringFormat.h"
#include "Install/Associations/CAssociationWriter.h"
#include "Install/Associations/CProductTemplates.h"
#include "Tests/Unit/Install/Associations/AssociationTestSupport.h"

#include <shlwapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises CAssociationWriter through the Writer fixture, which derives per-process names from
// the process id, loads the sample file-type catalogue and deletes every key and value the tests
// may create, both before and after each test. Tests under the real roots touch only those tagged
// names. The disc and close tests instead point a CRegistryTarget below a private
// HKEY_CURRENT_USER key and delete that key themselves. MakeWriter collects the writer's report
// lines so that exact messages can be compared, and ValueNames lists a key's value names so that
// backups can be counted. kFileExts is the per-user Explorer key whose Progid value holds the
// user's choice for an extension.
constexpr wchar_t kFileExts[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

class Writer : public PrivateFolderTest {
protected:
    void SetUp() override
    {
        PrivateFolderTest::SetUp();
        // A fatal failure in the base SetUp ends setup here, so no names are derived and no
        // catalogue is loaded.
        if (HasFatalFailure()) return;
        const int pid = static_cast<int>(GetCurrentProcessId());
        // With process id 4242 the tag is "ovwt4242", the extension ".ovwt4242" and the product
        // key "OvWriterTest4242.23", so concurrent test processes write under distinct names.
        tag_ = OvFormat(L"ovwt%d", static_cast<int64_t>(pid));
        ext_ = L"." + tag_;
        // The product key ends in ".23"; ownership checks compare the text before a ProgID's last
        // dot with this key, as the AssociationRules test shows.
        values_.productKey = OvFormat(L"OvWriterTest%d.23", static_cast<int64_t>(pid));
        values_.launcherPath = L"C:\\Program Files\\Orvane\\Aurora Hall\\Aurora Hall Launcher.exe";
        values_.launcherName = L"Aurora Hall Launcher.exe";
        values_.exePath = L"C:\\Program Files\\Orvane\\Aurora Hall\\Aurora Hall.exe";
        values_.productExtension = L".kda";
        values_.applicationName = OvFormat(L"Ov Writer Test %d", static_cast<int64_t>(pid));
        values_.applicationIcon = L"C:\\Art\\Application.ico";
        // With osCode 1012 WriteCapabilities writes its keys; CapabilitiesOnlyFromWindowsVista
        // shows that 1006 makes it write nothing.
        values_.osCode = 1012;

        MemorySources sources;
        sources.path = BuildFilePath(OV_SAMPLE_CATALOGUE_PATH);
        CCatalogueFault fault;
        catalogue_ = CFileTypeCatalogue::Load(sources, fault);
        // Load reports problems in fault, whose log text is printed; a missing catalogue stops the
        // test before CleanUp runs.
        ASSERT_TRUE(catalogue_) << fault.LogText().c_str();
        // Cleaning before the test removes what an earlier run with the same process id left
        // behind when it ended before TearDown.
        CleanUp();
    }
    void TearDown() override
    {
        CleanUp();
        PrivateFolderTest::TearDown();
    }
    void CleanUp()
    {
        // These are the extension key and the two protocol keys created by
        // AProtocolIsTheTextBeforeItsSchemeSeparator; SHDeleteKeyW removes each with its subkeys,
        // and its result is not checked, so absent keys are simply skipped.
        for (const OvString& key : {ext_, tag_ + L"abc", tag_ + L"p"})
            SHDeleteKeyW(HKEY_CLASSES_ROOT, key);
        SHDeleteKeyW(HKEY_CLASSES_ROOT, L"Mime\\Database\\Content Type\\audio/x-" + tag_);
        SHDeleteKeyW(HKEY_CURRENT_USER, kFileExts + ext_);
        SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Clients\\Media\\" + values_.applicationName);
        // RegisteredApplications is shared by all applications, so only this test's named value is
        // deleted, never the key.
        if (HKEY key; RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", 0, KEY_SET_VALUE, &key) ==
                      ERROR_SUCCESS) {
            RegDeleteValueW(key, values_.applicationName);
            RegCloseKey(key);
        }
    }

    // A writer on the machine's roots; its report lines are kept in lines_.
    std::unique_ptr<CAssociationWriter> MakeWriter(const CAssociationValues& values)
    {
        auto writer = std::make_unique<CAssociationWriter>(values, CTemplateValues(), CRegistryTarget::Machine(),
                                                           catalogue_.get());
        // Each report becomes "operation: text", the form the tests match, for example
        // "RegisterProtocol: "ovwt4242abc" is in place already".
        writer->Keys().SetReport([this](const wchar_t* operation, const OvString& text) {
            lines_.push_back(std::wstring(operation) + L": " + text.c_str());
        });
        return writer;
    }
    std::unique_ptr<CAssociationWriter> MakeWriter() { return MakeWriter(values_); }

    // Own(L".File") with process id 4242 gives "OvWriterTest4242.23.File", the ProgID the writer
    // uses for ordinary media extensions.
    OvString Own(const wchar_t* kind) const { return values_.productKey + kind; }
    // Backup(L"Default") gives "OvWriterTest4242.23.Default.BAK"; names are passed without blanks
    // because GetBackupName drops them, as "Content Type" becomes "ContentType".
    std::wstring Backup(const wchar_t* name) const { return std::wstring((values_.productKey + L"." + name + L".BAK").c_str()); }

    // The names of the key's values, sorted ("" for the default value).
    std::vector<std::wstring> ValueNames(HKEY base, const OvString& key)
    {
        std::vector<std::wstring> names;
        for (const std::wstring& line : DumpTree(base, key))
            if (!line.empty() && line[0] == L'|') names.push_back(line.substr(1, line.find(L'|', 1) - 1));
        std::sort(names.begin(), names.end());
        return names;
    }

    OvString tag_;
    OvString ext_;
    CAssociationValues values_;
    std::unique_ptr<CFileTypeCatalogue> catalogue_;
    std::vector<std::wstring> lines_;
};

TEST(AssociationRules, ProductKeyProgIdsBackupNamesAndOwnership)
{
    EXPECT_STREQ(OvAssociationKeys::MakeProductKey(L"Aurora Hall", L"23").c_str(), L"AuroraHall.23");
    // The extension may be given without its dot; ProductExtension adds it.
    OvAssociationKeys keys(L"X.23", L"kda");
    EXPECT_STREQ(keys.ProductExtension().c_str(), L".kda");
    const struct {
        const wchar_t* extension;
        const wchar_t* progId;
    } progIds[] = {
        {L".mpl", L"X.23.Playlist"}, {L".MPL", L"X.23.Playlist"},  {L".wsz", L"X.23.Pack"},
        {L".rss", L"X.23.Subscribe"}, {L".Podcast", L"X.23.Subscribe"}, {L".xml", L"X.23.Subscribe"},
        {L".kda", L"X.23.Mime"},     {L".mp3", L"X.23.File"},        {L".kdp", L"X.23.File"},
    };
    // GetProgId ignores case (".MPL"), sends ".Podcast" and ".xml" to Subscribe like ".rss", gives
    // the product extension ".kda" the Mime ProgID and the remaining extensions File.
    for (const auto& each : progIds) EXPECT_STREQ(keys.GetProgId(each.extension).c_str(), each.progId) << each.extension;
    EXPECT_STREQ(keys.GetBackupName(L"Content Type").c_str(), L"X.23.ContentType.BAK");
    // A null value name stands for the default value and is backed up as "Default"; blanks vanish
    // from the product key as well, as the next check shows.
    EXPECT_STREQ(keys.GetBackupName(nullptr).c_str(), L"X.23.Default.BAK");
    EXPECT_STREQ(OvAssociationKeys(L"My Player.1", L"").GetBackupName(L"Perceived Type").c_str(),
                 L"MyPlayer.1.PerceivedType.BAK");
    // Ownership compares the text before the last dot with the product key, ignoring case.
    EXPECT_TRUE(keys.BelongsToProduct(L"X.23.File"));
    EXPECT_TRUE(keys.BelongsToProduct(L"x.23.anything"));
    EXPECT_FALSE(keys.BelongsToProduct(L"X.22.File"));
    EXPECT_FALSE(keys.BelongsToProduct(L"X.23"));      // before its last "." stands "X"
    EXPECT_FALSE(keys.BelongsToProduct(L""));
    EXPECT_TRUE(OvAssociationKeys(L"Solo", L"").BelongsToProduct(L"solo"));   // no ".": the whole text
    // WithDot adds a dot only when the extension lacks one.
    EXPECT_STREQ(OvAssociationKeys::WithDot(L"mp3").c_str(), L".mp3");
    EXPECT_STREQ(OvAssociationKeys::WithDot(L".mp3").c_str(), L".mp3");
}

TEST_F(Writer, TheProductsOwnProgIdIsReplacedWithoutBackups)
{
    // The default already names one of the product's own ProgIDs, so replacing it needs no backup.
    SetString(HKEY_CLASSES_ROOT, ext_, nullptr, Own(L".Playlist"));
    SetString(HKEY_CLASSES_ROOT, ext_, L"PerceivedType", L"audio");
    MakeWriter()->AssociateExtension(ext_, OvString());
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, nullptr), Own(L".File").c_str());
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, L"PerceivedType"), L"");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, L"Content Type"), L"");
    // Exactly three values remain: PerceivedType and Content Type are written empty rather than
    // deleted, and no .BAK value appears.
    EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, ext_), (std::vector<std::wstring>{L"", L"Content Type", L"PerceivedType"}));
}

TEST_F(Writer, AnotherProgramsValuesAreBackedUpOnceAndTheFirstBackupStays)
{
    SetString(HKEY_CLASSES_ROOT, ext_, nullptr, L"OtherPlayer.File");
    SetString(HKEY_CLASSES_ROOT, ext_, L"PerceivedType", L"audio");
    SetString(HKEY_CLASSES_ROOT, ext_, L"Content Type", L"audio/x-other");
    SetString(HKEY_CURRENT_USER, kFileExts + ext_, L"Progid", L"OtherPlayer.File");

    MakeWriter()->AssociateExtension(tag_, OvString());   // without its dot
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, nullptr), Own(L".File").c_str());
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, L"PerceivedType"), L"");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, L"Content Type"), L"");
    // Each value that held another program's text gets its own backup, named by the backup rule:
    // Default, PerceivedType and ContentType.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, Backup(L"Default").c_str()), L"OtherPlayer.File");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, Backup(L"PerceivedType").c_str()), L"audio");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, Backup(L"ContentType").c_str()), L"audio/x-other");
    // The user's per-user choice is taken over too, with its backup kept in the same FileExts key.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kFileExts + ext_, L"Progid"), Own(L".File").c_str());
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kFileExts + ext_, Backup(L"Progid").c_str()), L"OtherPlayer.File");

    // A second run finds its own ProgID: nothing more is backed up.
    MakeWriter()->AssociateExtension(ext_, OvString());
    // The six are the default, PerceivedType, Content Type and their three backups.
    EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, ext_).size(), 6u);

    // A third program takes the type; the next run keeps the first backup.
    SetString(HKEY_CLASSES_ROOT, ext_, nullptr, L"ThirdPlayer.File");
    SetString(HKEY_CLASSES_ROOT, ext_, L"PerceivedType", L"video");
    MakeWriter()->AssociateExtension(ext_, OvString());
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, nullptr), Own(L".File").c_str());
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, Backup(L"Default").c_str()), L"OtherPlayer.File");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, Backup(L"PerceivedType").c_str()), L"audio");

    // Taken back: the first program's values return and the backups go.
    auto writer = MakeWriter();
    // UnassociateExtension is reached through Keys(); each backup is written back under its
    // original name and then deleted.
    writer->Keys().UnassociateExtension(ext_);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, nullptr), L"OtherPlayer.File");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, L"PerceivedType"), L"audio");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, L"Content Type"), L"audio/x-other");
    EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, ext_), (std::vector<std::wstring>{L"", L"Content Type", L"PerceivedType"}));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kFileExts + ext_, L"Progid"), L"OtherPlayer.File");
    // IsAssociated now finds OtherPlayer.File, which fails the ownership rule.
    EXPECT_FALSE(writer->IsAssociated(ext_));
}

TEST_F(Writer, TakingBackATypeNobodyHadRemovesTheProductsValues)
{
    auto writer = MakeWriter();
    writer->AssociateExtension(ext_, OvString());
    // IsAssociated accepts the extension without its dot.
    EXPECT_TRUE(writer->IsAssociated(tag_));
    writer->Keys().UnassociateExtension(ext_);
    // With no backups to restore, the values the writer made are deleted rather than left empty.
    EXPECT_TRUE(ValueNames(HKEY_CLASSES_ROOT, ext_).empty());
    EXPECT_FALSE(writer->IsAssociated(tag_));
    // Another program's type is left alone.
    SetString(HKEY_CLASSES_ROOT, ext_, nullptr, L"OtherPlayer.File");
    // The default names a foreign ProgID, so unassociating changes nothing.
    writer->Keys().UnassociateExtension(ext_);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, nullptr), L"OtherPlayer.File");
}

TEST_F(Writer, AnEqualValueIsNeitherBackedUpNorRewritten)
{
    // An expandable string of the same text: a rewrite would make it a plain one.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, ext_, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const OvString text = L"OtherPlayer.File";
    // The size counts the terminating null: "OtherPlayer.File" has 16 characters, so (16 + 1) * 2
    // = 34 bytes.
    RegSetValueExW(key, L"Tag", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.Length() + 1) * sizeof(wchar_t)));
    auto writer = MakeWriter();
    // The new text equals the stored one, so the call succeeds without writing: the type stays
    // REG_EXPAND_SZ and no backup value appears.
    EXPECT_TRUE(writer->SetValueWithBackup(key, ext_, L"Tag", &text, true));
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Tag", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, ext_), (std::vector<std::wstring>{L"Tag"}));

    // A different text is backed up, then written as a plain string; no text deletes the value.
    const OvString other = L"Mine";
    EXPECT_TRUE(writer->SetValueWithBackup(key, ext_, L"Tag", &other, true));
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, L"Tag"), L"Mine");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, ext_, Backup(L"Tag").c_str()), L"OtherPlayer.File");
    // A null text deletes Tag but leaves its backup in place.
    EXPECT_TRUE(writer->SetValueWithBackup(key, ext_, L"Tag", nullptr, true));
    EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, ext_), (std::vector<std::wstring>{Backup(L"Tag")}));
    RegCloseKey(key);

    // A key opened read-only: the failure is reported with the system's text.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, ext_, 0, KEY_READ, &key), ERROR_SUCCESS);
    lines_.clear();
    // The second argument names the key in the report line.
    EXPECT_FALSE(writer->SetValueWithBackup(key, L"the read-only key", L"Tag", &other, false));
    RegCloseKey(key);
    // One failed write gives exactly one report line.
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find(L"SetValueWithBackup: the read-only key, \"Tag\" = \"Mine\" not written: "),
              std::wstring::npos)
        << lines_[0];
    EXPECT_NE(lines_[0].find(L"(5)"), std::wstring::npos) << lines_[0];   // access denied
}

TEST_F(Writer, MimeTypesNeedASlashAndKeepTheirClassInABackup)
{
    auto writer = MakeWriter();
    // A type without a '/' is refused and no key is created for it.
    EXPECT_FALSE(writer->RegisterMimeType(L"audio-x-" + tag_, ext_));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"Mime\\Database\\Content Type\\audio-x-" + tag_));

    const OvString key = L"Mime\\Database\\Content Type\\audio/x-" + tag_;
    // A CLSID under the type belongs to another handler; registering moves it into a backup value.
    SetString(HKEY_CLASSES_ROOT, key, L"CLSID", L"{00000000-0000-0000-0000-000000000001}");
    EXPECT_TRUE(writer->RegisterMimeType(L"audio/x-" + tag_, L".OVWT"));
    // The extension is stored in lower case: ".OVWT" becomes ".ovwt".
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key, L"Extension"), L".ovwt");
    // ReadString gives "<missing>" for an absent value, unlike "" for an empty one.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key, L"CLSID"), L"<missing>");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key, Backup(L"CLSID").c_str()), L"{00000000-0000-0000-0000-000000000001}");
    // No extension: the product's own.
    EXPECT_TRUE(writer->RegisterMimeType(L"audio/x-" + tag_, OvString()));
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key, L"Extension"), L".kda");
}

TEST_F(Writer, AProtocolIsTheTextBeforeItsSchemeSeparator)
{
    auto writer = MakeWriter();
    writer->RegisterProtocol(tag_ + L"abc://x", L"/Protocol");
    const OvString key = tag_ + L"abc";
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key, nullptr), (L"URL: " + key + L" Protocol").c_str());
    // The URL Protocol value is present with empty text; the shell treats a class as a URL scheme
    // by the presence of that value.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key, L"URL Protocol"), L"");
    // The command quotes the launcher path, then adds the given switch and the URL as "%L".
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, key + L"\\shell\\open\\command", nullptr),
              L"\"C:\\Program Files\\Orvane\\Aurora Hall\\Aurora Hall Launcher.exe\" /Protocol \"%L\"");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, tag_ + L"abc://x"));
    lines_.clear();
    // Registering the same name again writes nothing and leaves a report line instead.
    writer->RegisterProtocol(key, L"/Protocol");
    EXPECT_EQ(lines_, (std::vector<std::wstring>{L"RegisterProtocol: \"" + std::wstring(key.c_str()) +
                                                 L"\" is in place already"}));

    // Without a launcher the main program opens it; another program's command is kept.
    CAssociationValues values = values_;
    values.launcherPath.Empty();
    SetString(HKEY_CLASSES_ROOT, tag_ + L"p\\shell\\open\\command", nullptr, L"other.exe %1");
    // The other program's command is moved to the command key's Default backup before the main
    // program's command replaces it.
    MakeWriter(values)->RegisterProtocol(tag_ + L"p", L"/Protocol");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, tag_ + L"p\\shell\\open\\command", nullptr),
              L"\"C:\\Program Files\\Orvane\\Aurora Hall\\Aurora Hall.exe\" /Protocol \"%L\"");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, tag_ + L"p\\shell\\open\\command", Backup(L"Default").c_str()),
              L"other.exe %1");
}

TEST_F(Writer, CapabilitiesOnlyFromWindowsVista)
{
    const OvString client = L"Software\\Clients\\Media\\" + values_.applicationName;
    CAssociationValues xp = values_;
    // With osCode 1006 neither the client key nor the RegisteredApplications value is written.
    xp.osCode = 1006;
    MakeWriter(xp)->WriteCapabilities();
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, client));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", values_.applicationName),
              L"<missing>");

    // A stale list of types goes; the handled types are listed with their ProgIDs.
    SetString(HKEY_LOCAL_MACHINE, client + L"\\Capabilities\\FileAssociations", L".stale", L"X.File");
    MakeWriter()->WriteCapabilities();
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, client, nullptr), values_.applicationName.c_str());
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, client + L"\\shell\\open\\command", nullptr), values_.exePath.c_str());
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, client + L"\\DefaultIcon", nullptr), L"C:\\Art\\Application.ico");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, client + L"\\Capabilities", L"ApplicationName"),
              values_.applicationName.c_str());
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, client + L"\\Capabilities", L"ApplicationDescription"),
              values_.applicationName.c_str());
    OvStringArray handled;
    catalogue_->GetHandledTypes(handled);
    ASSERT_GT(handled.GetCount(), 3);
    const std::vector<std::wstring> names = ValueNames(HKEY_LOCAL_MACHINE, client + L"\\Capabilities\\FileAssociations");
    // FileAssociations holds exactly one value per type that the catalogue handles, and nothing
    // besides.
    EXPECT_EQ(names.size(), static_cast<size_t>(handled.GetCount()));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, client + L"\\Capabilities\\FileAssociations", L".stale"), L"<missing>");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, client + L"\\Capabilities\\FileAssociations", L".mp3"), Own(L".File").c_str());
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, client + L"\\Capabilities\\FileAssociations", L".mpl"),
              Own(L".Playlist").c_str());
    // The URL and MIME lists are only checked for existence.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, client + L"\\Capabilities\\URLAssociations"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, client + L"\\Capabilities\\MimeAssociations"));
    // RegisteredApplications points at the Capabilities key, as a path relative to
    // HKEY_LOCAL_MACHINE.
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", values_.applicationName),
              (client + L"\\Capabilities").c_str());
}

TEST_F(Writer, DiscTypesAskThePlayCommandAndOtherTypesTheirExtension)
{
    // An extension of another program's class, or the user's choice of this product.
    auto writer = MakeWriter();
    SetString(HKEY_CLASSES_ROOT, ext_, nullptr, L"Other.File");
    // Another program's ProgID in the class key counts against the product.
    EXPECT_FALSE(writer->IsAssociated(tag_));
    SetString(HKEY_CURRENT_USER, kFileExts + ext_, L"Progid", Own(L".File"));
    // The per-user Progid is consulted too: naming the product's ProgID makes the extension
    // associated although the class key names another program.
    EXPECT_TRUE(writer->IsAssociated(tag_));

    // Below a private key, the disc types: their play command must name the launcher; and
    // "bluraydisc" is no disc type of the writer, its extension ".bluraydisc" decides.
    const OvString base = OvFormat(L"Software\\Orvane Writer Disc Test %d", static_cast<int64_t>(GetCurrentProcessId()));
    SHDeleteKeyW(HKEY_CURRENT_USER, base);
    // Below maps each root into subkeys of base; target.Path gives the HKEY_CURRENT_USER path that
    // stands for a key of a given root.
    const CRegistryTarget target = CRegistryTarget::Below(HKEY_CURRENT_USER, base);
    // Disc types are checked here with a null catalogue.
    CAssociationWriter discs(values_, CTemplateValues(), target, nullptr);
    EXPECT_FALSE(discs.IsAssociated(L"CDAudioDisc"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, target.Path(CRegistryRoot::ClassesRoot, L"AudioCD")));   // not created
    // The AudioCD play command names the quoted launcher path, so CDAudioDisc counts as
    // associated; the DVD command names another program.
    SetString(HKEY_CURRENT_USER, target.Path(CRegistryRoot::ClassesRoot, L"AudioCD\\shell\\play\\command"), nullptr,
              L"\"" + values_.launcherPath + L"\" /AudioCD \"%L\"");
    SetString(HKEY_CURRENT_USER, target.Path(CRegistryRoot::ClassesRoot, L"DVD\\shell\\play\\command"), nullptr,
              L"other.exe /play");
    SetString(HKEY_CURRENT_USER, target.Path(CRegistryRoot::ClassesRoot, L".bluraydisc"), nullptr, Own(L".File"));
    EXPECT_TRUE(discs.IsAssociated(L"CDAudioDisc"));
    EXPECT_FALSE(discs.IsAssociated(L"dvdvideodisc"));
    // Disc type names match regardless of case, as "CDAudioDisc" and "dvdvideodisc" show.
    EXPECT_TRUE(discs.IsAssociated(L"bluraydisc"));
    CAssociationValues noLauncher = values_;
    noLauncher.launcherPath.Empty();
    // Without a launcher path the AudioCD command cannot match, so the disc type is not
    // associated.
    EXPECT_FALSE(CAssociationWriter(noLauncher, CTemplateValues(), target, nullptr).IsAssociated(L"cdaudiodisc"));
    SHDeleteKeyW(HKEY_CURRENT_USER, base);
}

// The whole close below a private key: every step written, the shell told once, after the last write.
TEST_F(Writer, CloseAppliesEverythingThenNotifiesTheShellOnce)
{
    const OvString base = OvFormat(L"Software\\Orvane Writer Close Test %d", static_cast<int64_t>(GetCurrentProcessId()));
    SHDeleteKeyW(HKEY_CURRENT_USER, base);
    const CRegistryTarget target = CRegistryTarget::Below(HKEY_CURRENT_USER, base);
    auto at = [&](CRegistryRoot root, const wchar_t* key) { return target.Path(root, key); };
    CTemplateValues templates;
    templates.installDir = L"C:\\Program Files\\Orvane\\Aurora Hall\\";
    templates.productName = L"Aurora Hall";
    templates.productWithVersion = values_.productKey;
    templates.mainFileName = L"Aurora Hall.exe";
    templates.launcherPath = values_.launcherPath;
    templates.launcherName = values_.launcherName;
    // findArt turns an art name into a path under C:\Art\.
    templates.findArt = [](const OvString& name) { return L"C:\\Art\\" + name; };
    CAssociationValues values = values_;
    // The list is split at ';'; "nonsense" has no '/', so no key is made for it, as checked below.
    values.mimeTypes = L"application/x-kestreldeck-kda;nonsense;;application/x-aurora-link";
    values.protocols = L"aurorahall://;kdp";

    int notified = 0;
    std::wstring lastWriteSeen;
    {
        CAssociationWriter writer(values, templates, target, catalogue_.get());
        writer.applyOnClose = true;
        // With both flags set, leaving the block applies every write and then calls the notifier.
        writer.notifyOnClose = true;
        // The notifier reads the RegisteredApplications value, so finding it filled in proves that
        // notification came after the capabilities were written.
        writer.SetNotifier([&] {
            ++notified;
            lastWriteSeen = ReadString(HKEY_CURRENT_USER, at(CRegistryRoot::LocalMachine, L"Software\\RegisteredApplications"),
                                       values.applicationName);
        });
        EXPECT_EQ(DumpTree(HKEY_CURRENT_USER, base).size(), 0u);   // nothing before the close
    }
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(lastWriteSeen, (L"Software\\Clients\\Media\\" + values.applicationName + L"\\Capabilities").c_str());

    const CRegistryRoot cr = CRegistryRoot::ClassesRoot;
    // Templates, then the document extension, MIME types and protocols.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, at(cr, L".kdp"), nullptr), Own(L".Pack").c_str());
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, at(cr, (Own(L".File") + L"\\shell\\open\\command").c_str()), nullptr),
              L"\"" + std::wstring(values.launcherPath.c_str()) + L"\" /Play \"%L\"");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, at(cr, L".kda"), nullptr), Own(L".Mime").c_str());
    // A MIME type listed without an extension of its own gets the product extension ".kda".
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, at(cr, L"Mime\\Database\\Content Type\\application/x-aurora-link"),
                         L"Extension"),
              L".kda");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, at(cr, L"Mime\\Database\\Content Type\\nonsense")));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, at(cr, L"aurorahall"), nullptr), L"URL: aurorahall Protocol");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, at(cr, L"kdp\\shell\\open\\command"), nullptr),
              L"\"" + std::wstring(values.launcherPath.c_str()) + L"\" /Protocol \"%L\"");
    // The capabilities land under the LocalMachine part of the private key.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER,
                          at(CRegistryRoot::LocalMachine, (L"Software\\Clients\\Media\\" + values.applicationName).c_str())));

    // Closed with neither flag: nothing is written, nobody is told.
    SHDeleteKeyW(HKEY_CURRENT_USER, base);
    {
        CAssociationWriter writer(values, templates, target, catalogue_.get());
        writer.SetNotifier([&] { ++notified; });
        // Close with neither flag writes nothing, and destroying the writer afterwards adds
        // nothing either, so the count stays at one.
        writer.Close();
    }
    EXPECT_EQ(notified, 1);
    // Not even the base key is created.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, base));
    SHDeleteKeyW(HKEY_CURRENT_USER, base);
}

}  // namespace
