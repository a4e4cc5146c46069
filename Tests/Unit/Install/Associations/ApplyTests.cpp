// Applying expanded writes to a private key under HKEY_CURRENT_USER, reading them back, keeping
// what was there before and undoing.

#include "Install/Associations/CProductTemplates.h"
#include "Install/Associations/CRegistryApplier.h"
#include "Tests/Unit/Install/Associations/AssociationTestSupport.h"

namespace {

// The install folder contains spaces, Cyrillic and CJK characters, so the tests check that wide
// text survives expansion and the registry round trip; findArt puts art under C:\Art\, which is
// what gives the DefaultIcon "C:\Art\fileimage.ico".
CTemplateValues Values()
{
    CTemplateValues values;
    values.installDir = L"C:\\Program Files\\Orvane\\Ёлка 音楽 Hall\\";
    values.systemDir = L"C:\\windows\\system32\\";
    values.currentDir = L"D:\\Setup\\";
    values.productName = L"Aurora Hall";
    values.productWithVersion = L"AuroraHall.23";
    values.mainFileName = L"Aurora Hall.exe";
    values.launcherPath = values.installDir + L"Aurora Hall Launcher.exe";
    values.launcherName = L"Aurora Hall Launcher.exe";
    values.findArt = [](const OvString& name) { return OvString(L"C:\\Art\\") + name; };
    return values;
}

class Apply : public PrivateKeyTest {
protected:
    void SetUp() override
    {
        PrivateKeyTest::SetUp();
        target_ = CRegistryTarget::Below(HKEY_CURRENT_USER, key_);
    }
    // The private key's path of a key of a root.
    OvString Under(CRegistryRoot root, const wchar_t* key) { return target_.Path(root, key); }

    // The template is given as lines of key|value|data|type|action, optionally led by a root line;
    // with no root line the writes go to ClassesRoot, as the tests further down show. A refused
    // template fails the test but still returns whatever writes were produced.
    std::vector<CRegistryWrite> Expand(const OvStringArray& lines)
    {
        std::vector<CRegistryWrite> writes;
        EXPECT_TRUE(CRegistryTemplate::Expand(lines, Values(), L"apply test", writes));
        return writes;
    }

    CRegistryTarget target_;
};

TEST_F(Apply, TheProductTemplateIsWrittenAndReadsBack)
{
    std::vector<CRegistryWrite> writes;
    ASSERT_TRUE(CProductTemplates::Expand(Values(), writes));
    std::vector<CRegistryUndo> undo;
    // On an empty private key every write changes something, so Apply counts all of them and
    // records exactly one undo record per write.
    EXPECT_EQ(CRegistryApplier::Apply(writes, target_, undo), static_cast<int>(writes.size()));
    EXPECT_EQ(undo.size(), writes.size());

    // Every write reads back as written.
    for (const CRegistryWrite& w : writes) {
        const OvString key = target_.Path(w.root, w.key);
        // Only REG_SZ is read as text; every other write is read back as a DWORD.
        if (w.type == REG_SZ)
            EXPECT_STREQ(ReadString(HKEY_CURRENT_USER, key, w.valueName).c_str(), w.data.c_str()) << key.c_str();
        else
            EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, key, w.valueName), static_cast<long long>(w.number)) << key.c_str();
    }
    // A few by their literal names.
    const CRegistryRoot cr = CRegistryRoot::ClassesRoot;
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Under(cr, L".kdp"), nullptr), L"AuroraHall.23.Pack");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Under(cr, L"AuroraHall.23.Pack\\shell\\open\\command"), L""),
              L"\"C:\\Program Files\\Orvane\\Ёлка 音楽 Hall\\PackageInstaller.exe\" /Install \"%L\"");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Under(cr, L"AuroraHall.23.Pack\\DefaultIcon"), L""),
              L"\"C:\\Program Files\\Orvane\\Ёлка 音楽 Hall\\PackageInstaller.exe\",1");
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, Under(cr, L"AuroraHall.23.Playlist"), L"EditFlags"), 65536);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Under(cr, L"AuroraHall.23.File\\DefaultIcon"), L""),
              L"\"C:\\Art\\fileimage.ico\"");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER,
                         Under(CRegistryRoot::LocalMachine,
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\Handlers\\"
                               L"OvPlayMediaOnArrival"),
                         L"InvokeProgID"),
              L"AuroraHall.23.PlayMedia");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER,
                         Under(CRegistryRoot::CurrentUser,
                               L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\Aurora Hall"),
                         L"ExePath"),
              L"C:\\Program Files\\Orvane\\Ёлка 音楽 Hall\\Aurora Hall.exe");
    // The machine's own classes are not touched.
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"AuroraHall.23.Pack"));

    // Applying again changes nothing and records nothing.
    std::vector<CRegistryUndo> again;
    // Every value already holds its target, so Apply reports 0 changes and adds no records.
    EXPECT_EQ(CRegistryApplier::Apply(writes, target_, again), 0);
    EXPECT_TRUE(again.empty());

    // Undo leaves no trace of the template: every key it made is gone.
    EXPECT_EQ(CRegistryApplier::Undo(undo, target_), 0);
    // Nothing remains, not even the subkeys Apply created, because each record notes the key it
    // had to create.
    EXPECT_EQ(DumpTree(HKEY_CURRENT_USER, key_), std::vector<std::wstring>{});
}

TEST_F(Apply, PreviousValuesAreKeptWithEachWriteAndRestored)
{
    // What another program left: strings, a number, a value of another type, unrelated values.
    const CRegistryRoot cr = CRegistryRoot::ClassesRoot;
    SetString(HKEY_CURRENT_USER, Under(cr, L".kdp"), L"", L"OtherPlayer.kdp");
    SetString(HKEY_CURRENT_USER, Under(cr, L".kdp"), L"Unrelated", L"stays");
    SetDword(HKEY_CURRENT_USER, Under(cr, L"AuroraHall.23.Pack"), L"EditFlags", 5);
    // This value is a DWORD where the template writes a string, so its record must keep the
    // previous type as well as the data.
    SetDword(HKEY_CURRENT_USER, Under(cr, L"AuroraHall.23.Pack"), L"Content Type", 7);   // a number, not text
    SetString(HKEY_CURRENT_USER, Under(cr, L"AuroraHall.23.Pack\\shell\\open\\command"), L"", L"old \"%1\"");
    SetString(HKEY_CURRENT_USER, Under(CRegistryRoot::CurrentUser, L"Software\\Other"), L"Keep", L"me");
    const std::vector<std::wstring> before = DumpTree(HKEY_CURRENT_USER, key_);

    std::vector<CRegistryWrite> writes;
    ASSERT_TRUE(CProductTemplates::Expand(Values(), writes));
    std::vector<CRegistryUndo> undo;
    CRegistryApplier::Apply(writes, target_, undo);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Under(cr, L".kdp"), L""), L"AuroraHall.23.Pack");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Under(cr, L".kdp"), L"Unrelated"), L"stays");
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, Under(cr, L"AuroraHall.23.Pack"), L"EditFlags"), 65536);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Under(cr, L"AuroraHall.23.Pack"), L"Content Type"),
              L"application/x-kestreldeck-kdp");

    // The records hold what was there.
    const struct {
        const wchar_t* key;
        const wchar_t* value;
        DWORD type;
        // sizeof on a wide literal counts the terminating null: "OtherPlayer.kdp" has 15
        // characters plus the null, 16 wchar_t, which is 32 bytes on Windows.
        size_t bytes;
    } kept[] = {{L".kdp", L"", REG_SZ, sizeof L"OtherPlayer.kdp"},
                {L"AuroraHall.23.Pack", L"EditFlags", REG_DWORD, 4},
                {L"AuroraHall.23.Pack", L"Content Type", REG_DWORD, 4},
                {L"AuroraHall.23.Pack\\shell\\open\\command", L"", REG_SZ, sizeof L"old \"%1\""}};
    for (const auto& k : kept) {
        int found = 0;
        for (const CRegistryUndo& record : undo) {
            // Records are matched on root, key and value name; each kept value must have exactly
            // one record.
            if (record.root != cr || record.key != k.key || record.valueName != k.value) continue;
            ++found;
            EXPECT_TRUE(record.valueExisted) << k.key;
            EXPECT_EQ(record.previousType, k.type) << k.key;
            EXPECT_EQ(record.previousData.size(), k.bytes) << k.key;
            // These keys already existed, so no created key needs removing on undo.
            EXPECT_TRUE(record.createdKey.IsEmpty()) << k.key;
        }
        EXPECT_EQ(found, 1) << k.key << " " << k.value;
    }

    EXPECT_EQ(CRegistryApplier::Undo(undo, target_), 0);
    // The unrelated values and Software\Other are back exactly as they were, with nothing extra
    // left behind.
    EXPECT_EQ(DumpTree(HKEY_CURRENT_USER, key_), before);
}

TEST_F(Apply, CreateWritesOnlyWhatIsNotThere)
{
    const CRegistryRoot cu = CRegistryRoot::CurrentUser;
    const OvString k = Under(cu, L"K");
    SetString(HKEY_CURRENT_USER, k, L"EmptyText", L"");
    SetString(HKEY_CURRENT_USER, k, L"Text", L"mine");
    SetDword(HKEY_CURRENT_USER, k, L"Number", 3);
    SetString(HKEY_CURRENT_USER, k, L"NumberAsText", L"3");
    const std::vector<std::wstring> before = DumpTree(HKEY_CURRENT_USER, key_);

    // The expected results show how CREATE works: it overwrites an empty string and a value of
    // another type, and leaves "mine" and the DWORD 3 alone. That makes 4 changes: EmptyText,
    // Missing, NumberAsText and MissingNumber.
    const auto writes = Expand({L"HKEY_CURRENT_USER", L"K|EmptyText|new|STRING|CREATE", L"K|Text|new|STRING|CREATE",
                                L"K|Missing|new|STRING|CREATE", L"K|Number|9|DWORD|CREATE",
                                L"K|NumberAsText|9|DWORD|CREATE", L"K|MissingNumber|9|DWORD|CREATE"});
    std::vector<CRegistryUndo> undo;
    EXPECT_EQ(CRegistryApplier::Apply(writes, target_, undo), 4);
    const struct {
        const wchar_t* value;
        const wchar_t* text;   // null: a number
        long long number;
    } after[] = {{L"EmptyText", L"new", 0},     {L"Text", L"mine", 0},        {L"Missing", L"new", 0},
                 {L"Number", nullptr, 3},       {L"NumberAsText", nullptr, 9}, {L"MissingNumber", nullptr, 9}};
    for (const auto& a : after) {
        if (a.text)
            EXPECT_EQ(ReadString(HKEY_CURRENT_USER, k, a.value), a.text) << a.value;
        else
            EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, k, a.value), a.number) << a.value;
    }
    EXPECT_EQ(CRegistryApplier::Undo(undo, target_), 0);
    EXPECT_EQ(DumpTree(HKEY_CURRENT_USER, key_), before);
}

TEST_F(Apply, DeleteKeepsTheDeletedValue)
{
    const OvString k = Under(CRegistryRoot::LocalMachine, L"K");
    SetString(HKEY_CURRENT_USER, k, L"Gone", L"was here");
    SetDword(HKEY_CURRENT_USER, k, L"GoneNumber", 17);
    const std::vector<std::wstring> before = DumpTree(HKEY_CURRENT_USER, key_);
    // Only the two existing values are deleted and recorded; a missing value or a missing key
    // produces no record, and the missing key is not created.
    const auto writes = Expand({L"HKEY_LOCAL_MACHINE", L"K|Gone||STRING|DELETE", L"K|GoneNumber||DWORD|DELETE",
                                L"K|NeverThere||STRING|DELETE", L"Absent\\Key|X||STRING|DELETE"});
    std::vector<CRegistryUndo> undo;
    EXPECT_EQ(CRegistryApplier::Apply(writes, target_, undo), 2);
    ASSERT_EQ(undo.size(), 2u);
    // "<missing>" and -1 are the helpers' answers for an absent value, as these tests use them.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, k, L"Gone"), L"<missing>");
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, k, L"GoneNumber"), -1);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Under(CRegistryRoot::LocalMachine, L"Absent")));
    EXPECT_EQ(CRegistryApplier::Undo(undo, target_), 0);
    EXPECT_EQ(DumpTree(HKEY_CURRENT_USER, key_), before);
}

TEST_F(Apply, UndoKeepsKeysThatGotOtherContentMeanwhile)
{
    // No root line, so the key goes under ClassesRoot; since nothing existed yet, the single
    // record names the topmost key Apply created.
    const auto writes = Expand({L"New\\Deep\\Key|V|x|STRING|MODIFY"});
    std::vector<CRegistryUndo> undo;
    CRegistryApplier::Apply(writes, target_, undo);
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_STREQ(undo[0].createdKey.c_str(), key_.c_str());   // the private key itself was new
    // A value added after Apply that no undo record knows about.
    SetString(HKEY_CURRENT_USER, Under(CRegistryRoot::ClassesRoot, L"New"), L"Later", L"someone else's");
    EXPECT_EQ(CRegistryApplier::Undo(undo, target_), 0);
    // Deep, which holds nothing else, is removed; New keeps the later value, and because New
    // stays, the private key stays too.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Under(CRegistryRoot::ClassesRoot, L"New\\Deep")));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Under(CRegistryRoot::ClassesRoot, L"New"), L"Later"), L"someone else's");
}

TEST_F(Apply, TwoRunsUndoneLastFirstRestoreTheStart)
{
    const OvString k = Under(CRegistryRoot::ClassesRoot, L".mpl");
    SetString(HKEY_CURRENT_USER, k, L"", L"Original.mpl");
    const std::vector<std::wstring> before = DumpTree(HKEY_CURRENT_USER, key_);
    std::vector<CRegistryUndo> first;
    std::vector<CRegistryUndo> second;
    // The value name "Default" writes the key's unnamed default value, which is the one read back
    // with L"".
    CRegistryApplier::Apply(Expand({L".mpl|Default|Run.One|STRING|MODIFY", L".mpl|N|1|DWORD|MODIFY"}), target_, first);
    CRegistryApplier::Apply(Expand({L".mpl|Default|Run.Two|STRING|MODIFY", L".mpl|N|2|DWORD|MODIFY"}), target_,
                            second);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, k, L""), L"Run.Two");
    // The second run's records hold the first run's values, so undoing in reverse order steps back
    // one run at a time.
    CRegistryApplier::Undo(second, target_);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, k, L""), L"Run.One");
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, k, L"N"), 1);
    CRegistryApplier::Undo(first, target_);
    EXPECT_EQ(DumpTree(HKEY_CURRENT_USER, key_), before);
}

TEST_F(Apply, UndoRecordsSurviveTheirTextForm)
{
    // Names containing '|' and '%', data containing CR LF and a CJK character, and an all-ones
    // DWORD are the cases the text form must carry intact.
    SetString(HKEY_CURRENT_USER, Under(CRegistryRoot::ClassesRoot, L"A|B%C"), L"V|1", L"old\r\ntext 音");
    SetDword(HKEY_CURRENT_USER, Under(CRegistryRoot::ClassesRoot, L"A|B%C"), L"N", 0xFFFFFFFF);
    const std::vector<std::wstring> before = DumpTree(HKEY_CURRENT_USER, key_);
    std::vector<CRegistryWrite> writes(3);
    writes[0].key = L"A|B%C";
    writes[0].valueName = L"V|1";
    writes[0].data = L"new";
    writes[1].key = L"A|B%C";
    writes[1].valueName = L"N";
    writes[1].type = REG_DWORD;
    writes[1].number = 1;
    writes[2].root = CRegistryRoot::LocalMachine;
    // A key that does not exist yet, so this write's record carries a created key instead of a
    // previous value.
    writes[2].key = L"Fresh\\Key";
    writes[2].data = L"";
    std::vector<CRegistryUndo> undo;
    CRegistryApplier::Apply(writes, target_, undo);
    ASSERT_EQ(undo.size(), 3u);

    std::vector<CRegistryUndo> read;
    for (const CRegistryUndo& record : undo) {
        CRegistryUndo back;
        // Each record must parse back from its text and produce the same text again.
        ASSERT_TRUE(CRegistryUndo::FromText(record.ToText(), back)) << record.ToText().c_str();
        EXPECT_EQ(back.ToText(), record.ToText());
        read.push_back(back);
    }
    // Records rebuilt from text undo exactly like the originals.
    EXPECT_EQ(CRegistryApplier::Undo(read, target_), 0);
    EXPECT_EQ(DumpTree(HKEY_CURRENT_USER, key_), before);

    const OvString good = undo[0].ToText();
    // Each differs from a readable form in one point: the leading tag, a number field out of
    // range, hex data of odd length or with a non-hex digit, a cut-off % escape, an empty key, or
    // a missing last field.
    const wchar_t* const bad[] = {L"", L"U2|0|0|K|V||1|1|00", L"U1|3|0|K|V||1|1|00", L"U1|0|2|K|V||1|1|00",
                                  L"U1|0|0|K|V||1|1|0", L"U1|0|0|K|V||1|1|0G", L"U1|0|0|K%7|V||1|1|00",
                                  L"U1|0|0||V||1|1|00", L"U1|0|0|K|V||1|1"};
    for (const wchar_t* text : bad) {
        CRegistryUndo record;
        EXPECT_FALSE(CRegistryUndo::FromText(text, record)) << text;
    }
    CRegistryUndo record;
    EXPECT_TRUE(CRegistryUndo::FromText(good, record));
}

TEST_F(Apply, ARefusedTemplateWritesNothing)
{
    std::vector<CRegistryUndo> undo;
    // The second line has no action field, so the whole template is refused before anything is
    // written; not even the private key gets created.
    EXPECT_FALSE(CRegistryApplier::ApplyTemplate({L"Good|V|1|STRING|MODIFY", L"Bad|V|1|STRING"}, Values(), L"t",
                                                 target_, undo));
    EXPECT_TRUE(undo.empty());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key_));
    EXPECT_TRUE(CRegistryApplier::ApplyTemplate({L"Good|V|1|STRING|MODIFY"}, Values(), L"t", target_, undo));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, Under(CRegistryRoot::ClassesRoot, L"Good"), L"V"), L"1");
}

}  // namespace
