// The registry template engine: each placeholder, each kind of entry, refused templates and the
// product's template expanded exactly.

#include "Install/Associations/CProductTemplates.h"
#include "Install/Associations/CRegistryTemplate.h"
#include "Tests/Unit/Install/Associations/AssociationTestSupport.h"

namespace {

// The non-ASCII install folder checks that every placeholder passes wide characters through
// unchanged.
constexpr wchar_t kInstallDir[] = L"C:\\Program Files\\Orvane\\Ёлка 音楽 Hall\\";
// The only path findArt resolves; it lies inside kInstallDir.
constexpr wchar_t kArtPath[] = L"C:\\Program Files\\Orvane\\Ёлка 音楽 Hall\\Data\\Default Art\\fileimage.ico";

// Returns a fresh set of values with every placeholder filled; findArt gives kArtPath for
// "fileimage.ico" and an empty string for any other name, which the missing.ico case relies on.
CTemplateValues Values()
{
    CTemplateValues values;
    values.installDir = kInstallDir;
    values.systemDir = L"C:\\windows\\system32\\";
    values.currentDir = L"D:\\Setup Files\\";
    values.productName = L"Aurora Hall";
    values.productWithVersion = L"AuroraHall.23";
    values.mainFileName = L"Aurora Hall.exe";
    values.launcherPath = L"C:\\Program Files\\Orvane\\Ёлка 音楽 Hall\\Aurora Hall Launcher.exe";
    values.launcherName = L"Aurora Hall Launcher.exe";
    values.findArt = [](const OvString& name) {
        return name == L"fileimage.ico" ? OvString(kArtPath) : OvString();
    };
    return values;
}

// Turns one write into "root|key|value name|type|data|action", with "|64" added for the 64-bit
// view; a default string value under K reads "HKEY_CLASSES_ROOT|K||SZ|d|M".
std::wstring Describe(const CRegistryWrite& w)
{
    std::wstring text = RegistryRootName(w.root);
    text += L"|" + std::wstring(w.key.c_str()) + L"|" + w.valueName.c_str() + L"|";
    // Anything that is not REG_SZ is printed as a DWORD with its number, so a deleted DWORD shows
    // its number 0.
    text += w.type == REG_SZ ? L"SZ|" + std::wstring(w.data.c_str()) : L"DWORD|" + std::to_wstring(w.number);
    // Any action other than Modify and Create prints as D.
    text += w.action == CRegistryAction::Modify ? L"|M" : w.action == CRegistryAction::Create ? L"|C" : L"|D";
    if (w.view64) text += L"|64";
    return text;
}

// Expands lines under the name "test template" and returns the described writes; a result other
// than expectOk fails the calling test.
std::vector<std::wstring> Expanded(const OvStringArray& lines, const CTemplateValues& values, bool expectOk = true)
{
    std::vector<CRegistryWrite> writes;
    OvStringArray faults;
    const bool ok = CRegistryTemplate::Expand(lines, values, L"test template", writes, &faults);
    // The first fault is printed so a failure points at the offending line.
    EXPECT_EQ(ok, expectOk) << (faults.IsEmpty() ? "" : "first fault: ") << (faults.IsEmpty() ? L"" : faults[0].c_str());
    std::vector<std::wstring> out;
    for (const CRegistryWrite& w : writes) out.push_back(Describe(w));
    return out;
}

// Each placeholder is checked alone through ExpandField and then inside a whole record. Bracketed
// text that is not one of these names, in any case, passes through unchanged with no fault here.
TEST(RegistryTemplate, EachPlaceholderIsFilledIn)
{
    const std::wstring install = kInstallDir;
    const struct {
        const wchar_t* field;
        std::wstring expected;
    } cases[] = {
        {L"[AUTOPLAYKEY]Handlers", L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\Handlers"},
        {L"[INSTALLDIR]PackageInstaller.exe", install + L"PackageInstaller.exe"},
        {L"[SYSTEMDIR]x.dll", L"C:\\windows\\system32\\x.dll"},
        {L"[CURRENTDIR]", L"D:\\Setup Files\\"},
        {L"&Play in [PRODUCTNAME]", L"&Play in Aurora Hall"},
        {L"[PRODUCTWITHVERSION].File", L"AuroraHall.23.File"},
        {L"\"[EXEPATH]\",1", L"\"" + install + L"Aurora Hall.exe\",1"},
        {L"\"[LAUNCHERPATH]\" /Play \"%L\"", L"\"" + install + L"Aurora Hall Launcher.exe\" /Play \"%L\""},
        {L"Applications\\[LAUNCHERNAME]", L"Applications\\Aurora Hall Launcher.exe"},
        {L"\"[CUSTOMART]fileimage.ico\"", L"\"" + std::wstring(kArtPath) + L"\""},
        {L"\"[CUSTOMART]missing.ico\"", L"\"\""},
        {L"[PRODUCTNAME] and [PRODUCTNAME]", L"Aurora Hall and Aurora Hall"},
        {L"[installdir] [X] [] a[b", L"[installdir] [X] [] a[b"},
        {L"no placeholder %L", L"no placeholder %L"},
    };
    // Values() is called anew for each check, so no case can see values changed by another.
    for (const auto& c : cases) {
        OvString fault;
        EXPECT_EQ(CRegistryTemplate::ExpandField(c.field, Values(), fault).c_str(), c.expected) << c.field;
        EXPECT_TRUE(fault.IsEmpty()) << c.field;
        // The same in a key, a value name and the data of a record ([CUSTOMART] once a line).
        const bool art = wcsstr(c.field, L"[CUSTOMART]") != nullptr;
        const OvString in = art ? OvString(L"x") : OvString(c.field);
        const std::wstring out = art ? L"x" : c.expected;
        // Key "K\" plus the field, value name the field, data the field; for "[SYSTEMDIR]x.dll"
        // the key becomes "K\C:\windows\system32\x.dll".
        const OvStringArray lines{L"K\\" + in + L"|" + in + L"|" + c.field + L"|STRING|MODIFY"};
        const std::vector<std::wstring> writes = Expanded(lines, Values());
        ASSERT_EQ(writes.size(), 1u);
        // There is no root line, so the write goes to HKEY_CLASSES_ROOT, the root in force at the
        // start of a template.
        EXPECT_EQ(writes[0], L"HKEY_CLASSES_ROOT|K\\" + out + L"|" + out + L"|SZ|" + c.expected + L"|M");
    }
}

// Text put in for a placeholder is final: placeholders, quotes and "|" inside it are neither
// expanded nor parsed again.
TEST(RegistryTemplate, FilledInTextsAreNotScannedAgain)
{
    CTemplateValues values = Values();
    // A product name that holds two placeholders, a quote and the field separator.
    values.productName = L"[INSTALLDIR] [CUSTOMART]x\" |";
    OvString fault;
    EXPECT_STREQ(CRegistryTemplate::ExpandField(L"[PRODUCTNAME]", values, fault).c_str(), L"[INSTALLDIR] [CUSTOMART]x\" |");
    // A "|" in a filled-in text does not split the record.
    EXPECT_EQ(Expanded({L"K|Default|[PRODUCTNAME]|STRING|MODIFY"}, values),
              std::vector<std::wstring>{L"HKEY_CLASSES_ROOT|K||SZ|[INSTALLDIR] [CUSTOMART]x\" ||M"});
}

TEST(RegistryTemplate, EachKindOfEntry)
{
    // Each case is a name, template lines, the 64-bit flag and the writes expected. "Default" as
    // value name means the unnamed value while "default" stays a named one; DWORD data may carry
    // blanks and a sign, and -1 wraps to 4294967295; DELETE of a DWORD takes any data and records
    // 0.
    const struct {
        const char* name;
        OvStringArray lines;
        bool windows64;
        std::vector<std::wstring> writes;
    } cases[] = {
        {"default value", {L"K|Default|d|STRING|MODIFY"}, false, {L"HKEY_CLASSES_ROOT|K||SZ|d|M"}},
        {"value named default", {L"K|default|d|STRING|MODIFY"}, false, {L"HKEY_CLASSES_ROOT|K|default|SZ|d|M"}},
        {"empty data", {L"K|V||STRING|MODIFY"}, false, {L"HKEY_CLASSES_ROOT|K|V|SZ||M"}},
        {"dword", {L"K|EditFlags|65536|DWORD|MODIFY"}, false, {L"HKEY_CLASSES_ROOT|K|EditFlags|DWORD|65536|M"}},
        {"dword with blanks and signs",
         {L"K|A|  -1|DWORD|MODIFY", L"K|B|+8 |DWORD|MODIFY", L"K|C|4294967295|DWORD|MODIFY"},
         false,
         {L"HKEY_CLASSES_ROOT|K|A|DWORD|4294967295|M", L"HKEY_CLASSES_ROOT|K|B|DWORD|8|M",
          L"HKEY_CLASSES_ROOT|K|C|DWORD|4294967295|M"}},
        {"create and delete",
         {L"K|A|x|STRING|CREATE", L"K|B|1|DWORD|CREATE", L"K|C||STRING|DELETE", L"K|D|any|DWORD|DELETE"},
         false,
         {L"HKEY_CLASSES_ROOT|K|A|SZ|x|C", L"HKEY_CLASSES_ROOT|K|B|DWORD|1|C", L"HKEY_CLASSES_ROOT|K|C|SZ||D",
          L"HKEY_CLASSES_ROOT|K|D|DWORD|0|D"}},
        {"root lines and empty lines",
         {L"", L"K|V|1|STRING|MODIFY", L"HKEY_CURRENT_USER", L"", L"K|V|2|STRING|MODIFY", L"HKEY_LOCAL_MACHINE",
          L"K|V|3|STRING|MODIFY", L"HKEY_CLASSES_ROOT", L"K|V|4|STRING|MODIFY"},
         false,
         {L"HKEY_CLASSES_ROOT|K|V|SZ|1|M", L"HKEY_CURRENT_USER|K|V|SZ|2|M", L"HKEY_LOCAL_MACHINE|K|V|SZ|3|M",
          L"HKEY_CLASSES_ROOT|K|V|SZ|4|M"}},
        {"autoplay records on 32-bit Windows",
         {L"HKEY_LOCAL_MACHINE", L"[AUTOPLAYKEY]X|V|d|STRING|MODIFY", L"Other|V|d|STRING|MODIFY"},
         false,
         {L"HKEY_LOCAL_MACHINE|Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\X|V|SZ|d|M",
          L"HKEY_LOCAL_MACHINE|Other|V|SZ|d|M"}},
        {"autoplay records twice on 64-bit Windows",
         {L"HKEY_LOCAL_MACHINE", L"[AUTOPLAYKEY]X|V|d|STRING|MODIFY", L"Other|V|d|STRING|MODIFY"},
         true,
         {L"HKEY_LOCAL_MACHINE|Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\X|V|SZ|d|M",
          L"HKEY_LOCAL_MACHINE|Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\X|V|SZ|d|M|64",
          L"HKEY_LOCAL_MACHINE|Other|V|SZ|d|M"}},
    };
    // A root line switches the root for the lines after it and empty lines are skipped; with
    // windows64 each record under [AUTOPLAYKEY] is written once more in the 64-bit view, right
    // after the first write, while other records stay single.
    for (const auto& c : cases) {
        CTemplateValues values = Values();
        values.windows64 = c.windows64;
        EXPECT_EQ(Expanded(c.lines, values), c.writes) << c.name;
    }
}

// One bad line makes Expand return false, leave no writes and report the line with its number, its
// fault and its text.
TEST(RegistryTemplate, AMalformedLineRefusesTheWholeTemplate)
{
    const struct {
        const wchar_t* line;
        const wchar_t* fault;
    } cases[] = {
        {L"a|b|c|d", L"fields: 4, expected 5"},
        {L"a|b|c|d|e|f", L"fields: 6, expected 5"},
        {L"hkey_local_machine", L"fields: 1, expected 5"},
        {L"K|V|x|QWORD|MODIFY", L"unknown type \"QWORD\""},
        {L"K|V|x|string|MODIFY", L"unknown type \"string\""},
        {L"K|V|x|STRING|UPDATE", L"unknown action \"UPDATE\""},
        {L"K|V|12a|DWORD|MODIFY", L"DWORD data \"12a\" is not a number"},
        {L"K|V||DWORD|MODIFY", L"DWORD data \"\" is not a number"},
        {L"K|V|4294967296|DWORD|MODIFY", L"DWORD data \"4294967296\" is not a number"},
        {L"K|V|-2147483649|DWORD|MODIFY", L"DWORD data \"-2147483649\" is not a number"},
        {L"|V|x|STRING|MODIFY", L"empty key path"},
        {L"K|V|[INSTALLDIRR]x|STRING|MODIFY", L"unknown placeholder [INSTALLDIRR]"},
        {L"[PRODUCT]|V|x|STRING|MODIFY", L"unknown placeholder [PRODUCT]"},
        {L"K|V|\"[CUSTOMART]a.ico|STRING|MODIFY", L"[CUSTOMART] without a closing double quote"},
        {L"K|V|\"[CUSTOMART]\"|STRING|MODIFY", L"[CUSTOMART] without a file name"},
        {L"K|V|\"[CUSTOMART]a.ico\" \"[CUSTOMART]b.ico\"|STRING|MODIFY", L"more than one [CUSTOMART]"},
    };
    for (const auto& c : cases) {
        const OvStringArray lines{L"HKEY_CURRENT_USER", L"Good|V|1|STRING|MODIFY", c.line, L"Good|W|2|STRING|MODIFY"};
        // Three writes are put in first, to show that a refused template empties the output rather
        // than leaving it alone.
        std::vector<CRegistryWrite> writes(3);
        OvStringArray faults;
        EXPECT_FALSE(CRegistryTemplate::Expand(lines, Values(), L"Sample Template.txt", writes, &faults)) << c.line;
        EXPECT_TRUE(writes.empty()) << c.line;
        // Only the bad line is reported; its good neighbours add nothing.
        ASSERT_EQ(faults.GetCount(), 1) << c.line;
        EXPECT_STREQ(faults[0].c_str(),
                     (OvString(L"Sample Template.txt, line 3: ") + c.fault + L" (\"" + c.line + L"\")").c_str());
    }
    // Every malformed line is reported.
    OvStringArray faults;
    std::vector<CRegistryWrite> writes;
    EXPECT_FALSE(CRegistryTemplate::Expand({L"a", L"K|V|x|STRING|MODIFY", L"b|c"}, Values(), L"t", writes, &faults));
    EXPECT_EQ(Joined(faults), L"t, line 1: fields: 1, expected 5 (\"a\"),t, line 3: fields: 2, expected 5 (\"b|c\")");
}

// The product's template with the launcher: every write, in order.
TEST(ProductTemplates, ExpandExactly)
{
    // Short names for parts that recur in the expected writes, which are compared one by one and
    // in order.
    const std::wstring i = kInstallDir;
    const std::wstring launch = L"\"" + i + L"Aurora Hall Launcher.exe\"";
    const std::wstring icon = L"\"" + std::wstring(kArtPath) + L"\"";
    const std::wstring exe = i + L"Aurora Hall.exe";
    const std::wstring ap = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\";
    const std::wstring cr = L"HKEY_CLASSES_ROOT|";
    const std::wstring lm = L"HKEY_LOCAL_MACHINE|";
    const std::wstring cu = L"HKEY_CURRENT_USER|";
    const std::vector<std::wstring> expected = {
        cr + L"AuroraHall.23.File||SZ|Aurora Hall file|M",
        cr + L"AuroraHall.23.File\\shell||SZ|Play|M",
        cr + L"AuroraHall.23.File\\shell\\open\\command||SZ|" + launch + L" /Play \"%L\"|M",
        cr + L"AuroraHall.23.File\\shell\\Play||SZ|&Play in Aurora Hall|M",
        cr + L"AuroraHall.23.File\\shell\\Play\\command||SZ|" + launch + L" /Play \"%L\"|M",
        cr + L"AuroraHall.23.File\\DefaultIcon||SZ|" + icon + L"|M",
        cr + L"Applications\\Aurora Hall Launcher.exe||SZ|Aurora Hall file|M",
        cr + L"Applications\\Aurora Hall Launcher.exe\\shell||SZ|Play|M",
        cr + L"Applications\\Aurora Hall Launcher.exe\\shell\\open\\command||SZ|" + launch + L" /Play \"%L\"|M",
        cr + L"Applications\\Aurora Hall Launcher.exe\\shell\\Play||SZ|&Play in Aurora Hall|M",
        cr + L"Applications\\Aurora Hall Launcher.exe\\shell\\Play\\command||SZ|" + launch + L" /Play \"%L\"|M",
        cr + L"AuroraHall.23.Pack||SZ|AuroraHall.23.Pack|M",
        cr + L"AuroraHall.23.Pack|BrowserFlags|DWORD|8|M",
        cr + L"AuroraHall.23.Pack|EditFlags|DWORD|65536|M",
        cr + L"AuroraHall.23.Pack|Content Type|SZ|application/x-kestreldeck-kdp|M",
        cr + L"AuroraHall.23.Pack\\shell\\open\\command||SZ|\"" + i + L"PackageInstaller.exe\" /Install \"%L\"|M",
        cr + L"AuroraHall.23.Pack\\DefaultIcon||SZ|\"" + i + L"PackageInstaller.exe\",1|M",
        cr + L"AuroraHall.23.Playlist||SZ|AuroraHall.23.Playlist|M",
        cr + L"AuroraHall.23.Playlist|BrowserFlags|DWORD|8|M",
        cr + L"AuroraHall.23.Playlist|EditFlags|DWORD|65536|M",
        cr + L"AuroraHall.23.Playlist|Content Type|SZ|application/x-kestreldeck-mpl|M",
        cr + L"AuroraHall.23.Playlist\\shell\\open\\command||SZ|" + launch + L" /Play \"%L\"|M",
        cr + L"AuroraHall.23.Playlist\\DefaultIcon||SZ|" + icon + L"|M",
        cr + L"AuroraHall.23.Subscribe||SZ|AuroraHall.23.Subscribe|M",
        cr + L"AuroraHall.23.Subscribe|BrowserFlags|DWORD|8|M",
        cr + L"AuroraHall.23.Subscribe|EditFlags|DWORD|65536|M",
        cr + L"AuroraHall.23.Subscribe\\shell\\open\\command||SZ|" + launch + L" /Subscribe \"%L\"|M",
        cr + L"AuroraHall.23.Subscribe\\DefaultIcon||SZ|" + icon + L"|M",
        cr + L"AuroraHall.23.Mime||SZ|AuroraHall.23.Mime|M",
        cr + L"AuroraHall.23.Mime|BrowserFlags|DWORD|8|M",
        cr + L"AuroraHall.23.Mime|EditFlags|DWORD|65536|M",
        cr + L"AuroraHall.23.Mime\\shell\\open\\command||SZ|" + launch + L" /Mime \"%L\"|M",
        cr + L"AuroraHall.23.Mime\\DefaultIcon||SZ|" + icon + L"|M",
        cr + L"MIME\\Database\\Content Type\\application/podcast+xml|Extension|SZ|.podcast|M",
        cr + L"MIME\\Database\\Content Type\\application/rss+xml|Extension|SZ|.rss|M",
        cr + L".kdp||SZ|AuroraHall.23.Pack|M",
        cr + L".mpl||SZ|AuroraHall.23.Playlist|M",
        cr + L".kds||SZ|AuroraHall.23.Pack|M",
        cr + L"Mime\\Database\\Content Type\\application/x-kestreldeck-kdp|Extension|SZ|.kdp|M",
        cr + L"Mime\\Database\\Content Type\\application/x-kestreldeck-mpl|Extension|SZ|.mpl|M",
        cr + L"Mime\\Database\\Content Type\\application/x-kestreldeck-kda|Extension|SZ|.kda|M",
        cu + L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications|" + i +
            L"Aurora Hall Launcher.exe|SZ|Yes|M",
        lm + ap + L"CancelAutoplay\\CLSID|21369263-6C67-4a4d-9202-B34D2A5CBC85|SZ||M",
        lm + ap + L"EventHandlers\\MTPMediaPlayerArrival|OvMTPHandler|SZ||M",
        lm + ap + L"Handlers\\OvMTPHandler|Action|SZ|Synchronize media files to this device|M",
        lm + ap + L"Handlers\\OvMTPHandler|DefaultIcon|SZ|" + icon + L"|M",
        lm + ap + L"Handlers\\OvMTPHandler|ProgID|SZ|Shell.HWEventHandlerShellExecute|M",
        lm + ap + L"Handlers\\OvMTPHandler|InvokeVerb|SZ|Start|M",
        lm + ap + L"Handlers\\OvMTPHandler|Provider|SZ|Aurora Hall|M",
        lm + ap + L"Handlers\\OvMTPHandler|InitCmdLine|SZ|\"" + exe + L"\"|M",
        lm + ap + L"EventHandlers\\HandleCDBurningOnArrival|OvBurnCDOnArrival|SZ||M",
        lm + ap + L"Handlers\\OvBurnCDOnArrival|Action|SZ|Burn a CD or DVD|M",
        lm + ap + L"Handlers\\OvBurnCDOnArrival|DefaultIcon|SZ|" + icon + L"|M",
        lm + ap + L"Handlers\\OvBurnCDOnArrival|InvokeProgID|SZ|AuroraHall.23.BurnCD|M",
        lm + ap + L"Handlers\\OvBurnCDOnArrival|InvokeVerb|SZ|Burn|M",
        lm + ap + L"Handlers\\OvBurnCDOnArrival|Provider|SZ|Aurora Hall|M",
        lm + ap + L"EventHandlers\\PlayCDAudioOnArrival|OvCDAudioOnArrival|SZ||M",
        lm + ap + L"Handlers\\OvCDAudioOnArrival|Action|SZ|Play an audio CD|M",
        lm + ap + L"Handlers\\OvCDAudioOnArrival|DefaultIcon|SZ|" + icon + L"|M",
        lm + ap + L"Handlers\\OvCDAudioOnArrival|InvokeProgID|SZ|AuroraHall.23.PlayAudioCD|M",
        lm + ap + L"Handlers\\OvCDAudioOnArrival|InvokeVerb|SZ|Play|M",
        lm + ap + L"Handlers\\OvCDAudioOnArrival|Provider|SZ|Aurora Hall|M",
        lm + ap + L"EventHandlers\\PlayCDAudioOnArrival|OvRipCDOnArrival|SZ||M",
        lm + ap + L"Handlers\\OvRipCDOnArrival|Action|SZ|Rip an audio CD|M",
        lm + ap + L"Handlers\\OvRipCDOnArrival|DefaultIcon|SZ|" + icon + L"|M",
        lm + ap + L"Handlers\\OvRipCDOnArrival|InvokeProgID|SZ|AuroraHall.23.Rip|M",
        lm + ap + L"Handlers\\OvRipCDOnArrival|InvokeVerb|SZ|Start|M",
        lm + ap + L"Handlers\\OvRipCDOnArrival|Provider|SZ|Aurora Hall|M",
        lm + ap + L"EventHandlers\\PlayDVDMovieOnArrival|OvPlayDVDOnArrival|SZ||M",
        lm + ap + L"Handlers\\OvPlayDVDOnArrival|Action|SZ|Play DVD Video|M",
        lm + ap + L"Handlers\\OvPlayDVDOnArrival|DefaultIcon|SZ|" + icon + L"|M",
        lm + ap + L"Handlers\\OvPlayDVDOnArrival|InvokeProgID|SZ|AuroraHall.23.PlayDVDVideo|M",
        lm + ap + L"Handlers\\OvPlayDVDOnArrival|InvokeVerb|SZ|Play|M",
        lm + ap + L"Handlers\\OvPlayDVDOnArrival|Provider|SZ|Aurora Hall|M",
        lm + ap + L"EventHandlers\\PlayBluRayOnArrival|OvPlayBlurayOnArrival|SZ||M",
        lm + ap + L"Handlers\\OvPlayBlurayOnArrival|Action|SZ|Play Blu-ray|M",
        lm + ap + L"Handlers\\OvPlayBlurayOnArrival|DefaultIcon|SZ|" + icon + L"|M",
        lm + ap + L"Handlers\\OvPlayBlurayOnArrival|InvokeProgID|SZ|AuroraHall.23.PlayBluray|M",
        lm + ap + L"Handlers\\OvPlayBlurayOnArrival|InvokeVerb|SZ|Play|M",
        lm + ap + L"Handlers\\OvPlayBlurayOnArrival|Provider|SZ|Aurora Hall|M",
        lm + ap + L"EventHandlers\\PlayMusicFilesOnArrival|OvPlayMediaOnArrival|SZ||M",
        lm + ap + L"EventHandlers\\ShowPicturesOnArrival|OvPlayMediaOnArrival|SZ||M",
        lm + ap + L"EventHandlers\\PlayVideoFilesOnArrival|OvPlayMediaOnArrival|SZ||M",
        lm + ap + L"Handlers\\OvPlayMediaOnArrival|Action|SZ|Play Media|M",
        lm + ap + L"Handlers\\OvPlayMediaOnArrival|DefaultIcon|SZ|" + icon + L"|M",
        lm + ap + L"Handlers\\OvPlayMediaOnArrival|InvokeProgID|SZ|AuroraHall.23.PlayMedia|M",
        lm + ap + L"Handlers\\OvPlayMediaOnArrival|InvokeVerb|SZ|Play|M",
        lm + ap + L"Handlers\\OvPlayMediaOnArrival|Provider|SZ|Aurora Hall|M",
        cr + L"AuroraHall.23.BurnCD\\DefaultIcon||SZ|\"" + exe + L"\",1|M",
        cr + L"AuroraHall.23.BurnCD\\shell\\Burn\\command||SZ|" + launch + L" /Burn \"%L\"|M",
        cr + L"AuroraHall.23.Rip\\DefaultIcon||SZ|\"" + exe + L"\",1|M",
        cr + L"AuroraHall.23.Rip\\shell\\Start\\command||SZ|" + launch + L" /Rip \"%L\"|M",
        cr + L"AuroraHall.23.PlayAudioCD\\DefaultIcon||SZ|\"" + exe + L"\",1|M",
        cr + L"AuroraHall.23.PlayAudioCD\\shell\\Play\\command||SZ|" + launch + L" /AudioCD \"%L\"|M",
        cr + L"AuroraHall.23.PlayDVDVideo\\DefaultIcon||SZ|\"" + exe + L"\",1|M",
        cr + L"AuroraHall.23.PlayDVDVideo\\shell\\Play\\command||SZ|" + launch + L" /DVDVideo \"%L\"|M",
        cr + L"AuroraHall.23.PlayBluray\\DefaultIcon||SZ|\"" + exe + L"\",1|M",
        cr + L"AuroraHall.23.PlayBluray\\shell\\Play\\command||SZ|" + launch + L" /Bluray \"%L\"|M",
        cr + L"AuroraHall.23.Start\\DefaultIcon||SZ|\"" + exe + L"\",1|M",
        cr + L"AuroraHall.23.Start\\shell\\Start\\command||SZ|" + launch + L" /Start|M",
        cr + L"AuroraHall.23.PlayMedia\\DefaultIcon||SZ|\"" + exe + L"\",1|M",
        cr + L"AuroraHall.23.PlayMedia\\shell\\Start\\command||SZ|" + launch + L" /Play \"%L\"|M",
        cu + L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\Aurora Hall|AppName|SZ|Aurora Hall|M",
        cu + L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\Aurora Hall|ExePath|SZ|" + exe + L"|M",
    };
    // Build gives the template lines with the launcher present and windows64 left unset, so each
    // autoplay record appears once.
    const std::vector<std::wstring> actual = Expanded(CProductTemplates::Build(Values()), Values());
    // The sizes are asserted first, so the loop that follows cannot index past either vector.
    ASSERT_EQ(actual.size(), expected.size());
    // The index in the message points at the first write that differs.
    for (size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(actual[n], expected[n]) << "write " << n;

    // Expand builds and expands in one call and must give the same number of writes.
    std::vector<CRegistryWrite> writes;
    EXPECT_TRUE(CProductTemplates::Expand(Values(), writes));
    EXPECT_EQ(writes.size(), expected.size());
}

// With windows64 set, the writes match the 32-bit list except that each autoplay record is
// followed directly by its 64-bit copy.
TEST(ProductTemplates, OnSixtyFourBitWindowsEveryAutoplayRecordIsWrittenInBothViews)
{
    CTemplateValues values = Values();
    const std::vector<std::wstring> once = Expanded(CProductTemplates::Build(values), values);
    values.windows64 = true;
    const std::vector<std::wstring> twice = Expanded(CProductTemplates::Build(values), values);
    // at walks through twice in step with once; doubled counts the writes that gained a copy.
    size_t at = 0;
    int doubled = 0;
    for (const std::wstring& write : once) {
        ASSERT_LT(at, twice.size());
        EXPECT_EQ(twice[at++], write);
        // A write under AutoplayHandlers must be followed at once by the same write with "|64".
        if (write.find(L"AutoplayHandlers") != std::wstring::npos) {
            ASSERT_LT(at, twice.size());
            EXPECT_EQ(twice[at++], write + L"|64");
            ++doubled;
        }
    }
    // Nothing may follow the last matched write.
    EXPECT_EQ(at, twice.size());
    EXPECT_EQ(doubled, 46);   // CancelAutoplay and the 45 records of the handlers
}

// An empty launcher path drops the Applications records and the trust entry, but other commands
// are still written.
TEST(ProductTemplates, WithoutALauncherTheApplicationsRecordsAndTheTrustEntryAreLeftOut)
{
    CTemplateValues values = Values();
    values.launcherPath.Empty();
    // with uses fresh values, so the launcher path emptied in values does not reach it.
    const std::vector<std::wstring> with = Expanded(CProductTemplates::Build(Values()), Values());
    const std::vector<std::wstring> without = Expanded(CProductTemplates::Build(values), values);
    // Six writes are gone: the five Applications records and the one trust entry.
    EXPECT_EQ(without.size(), with.size() - 6);
    for (const std::wstring& write : without) {
        EXPECT_EQ(write.find(L"Applications\\"), std::wstring::npos) << write;
        EXPECT_EQ(write.find(L"Netscape"), std::wstring::npos) << write;
    }
    // Write 2 is the open command: [LAUNCHERPATH] expands to nothing, leaving an empty pair of
    // quotes before " /Play".
    EXPECT_EQ(without[2], L"HKEY_CLASSES_ROOT|AuroraHall.23.File\\shell\\open\\command||SZ|\"\" /Play \"%L\"|M");
}

}  // namespace
