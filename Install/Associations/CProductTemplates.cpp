/*
 * Builds the product's registry template as text lines and expands it into concrete writes. Build
 * collects lines through the Lines helper. A bare hive name switches the root for the records
 * after it, and each record is "key|value|data|type|MODIFY". Bracketed placeholders such as
 * [PRODUCTWITHVERSION] and [LAUNCHERPATH] stay in the text. ProductValues gathers the values from
 * the machine, and Expand hands Build's lines with those values to CRegistryTemplate::Expand.
 */
#include "Install/Associations/CProductTemplates.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Install/Associations/CResourceFiles.h"
#include "Install/InstallTexts.h"

namespace {

// A quoted icon path. [CUSTOMART] is one of the placeholders, and the values resolve art through
// findArt.
constexpr const wchar_t* kFileIcon = L"\"[CUSTOMART]fileimage.ico\"";
// "%L" is passed through as written, for the shell to fill with the file's path when the verb
// runs.
constexpr const wchar_t* kPlayCommand = L"\"[LAUNCHERPATH]\" /Play \"%L\"";

// Collects template lines in the order added. Root lines carry only the hive name, and every
// record after one belongs to that hive until the next.
class Lines {
public:
    void Root(const wchar_t* root) { lines_.Add(root); }
    // A STRING record written always.
    void Text(const OvString& key, const OvString& value, const OvString& data)
    {
        lines_.Add(key + L"|" + value + L"|" + data + L"|STRING|MODIFY");
    }
    void Dword(const OvString& key, const OvString& value, unsigned number)
    {
        // The number goes into the record as decimal text, e.g. 65536 becomes "65536".
        lines_.Add(key + L"|" + value + L"|" + IntText(number) + L"|DWORD|MODIFY");
    }
    // The collected lines are returned by value.
    OvStringArray Take() { return lines_; }

private:
    static OvString IntText(unsigned number)
    {
        // Digits are written backwards from the end of a 16-unit buffer, which fits the ten digits
        // of the largest unsigned value. The do/while makes 0 give "0".
        wchar_t text[16];
        int i = 15;
        text[i] = 0;
        do {
            text[--i] = static_cast<wchar_t>(L'0' + number % 10);
            number /= 10;
        } while (number);
        return OvString(text + i);
    }
    OvStringArray lines_;
};

// A translated text made safe for a record: a "|" would split its field.
OvString RecordText(const wchar_t* text)
{
    // The translation is taken first and the "|" replaced afterwards, so translated texts are
    // covered as well, e.g. "A|B" becomes "A/B".
    OvString translated = TranslateText(text);
    translated.ReplaceChar(L'|', L'/');
    return translated;
}

// One document class: the ProgID suffix after the product key, an optional content type, the open
// command and the icon.
struct DocumentClass {
    const wchar_t* suffix;
    const wchar_t* contentType;   // null: none
    const wchar_t* command;
    const wchar_t* icon;
};

// events holds up to three event names. Slots left out of an initialiser are null and are skipped
// when writing.
struct AutoplayHandler {
    const wchar_t* name;
    const wchar_t* events[3];
    const wchar_t* action;
    const wchar_t* invokeProgId;   // null: the shell's ProgID with InvokeVerb Start and InitCmdLine
    const wchar_t* invokeVerb;
};

struct VerbClass {
    const wchar_t* suffix;
    const wchar_t* commandKey;
    const wchar_t* command;
};

}  // namespace

OvStringArray CProductTemplates::Build(const CTemplateValues& values)
{
    Lines t;
    const OvString product = L"[PRODUCTWITHVERSION]";

    // The general file class, and the same under Applications for the launcher.
    t.Root(L"HKEY_CLASSES_ROOT");
    // With a launcher there are two passes: the product's ".File" class, then
    // "Applications\[LAUNCHERNAME]". Without a launcher only the first pass runs, and only the
    // first pass writes a DefaultIcon.
    const bool hasLauncher = !values.launcherPath.IsEmpty();
    for (int pass = 0; pass < (hasLauncher ? 2 : 1); ++pass) {
        const OvString cls = pass == 0 ? product + L".File" : OvString(L"Applications\\[LAUNCHERNAME]");
        t.Text(cls, L"Default", L"[PRODUCTNAME] file");
        t.Text(cls + L"\\shell", L"Default", L"Play");
        t.Text(cls + L"\\shell\\open\\command", L"Default", kPlayCommand);
        t.Text(cls + L"\\shell\\Play", L"Default", L"&Play in [PRODUCTNAME]");
        t.Text(cls + L"\\shell\\Play\\command", L"Default", kPlayCommand);
        if (pass == 0) t.Text(cls + L"\\DefaultIcon", L"Default", kFileIcon);
    }

    // Document classes; the package file type opens with the companion program.
    const DocumentClass documents[] = {
        {L".Pack", L"application/x-kestreldeck-kdp", L"\"[INSTALLDIR]PackageInstaller.exe\" /Install \"%L\"",
         L"\"[INSTALLDIR]PackageInstaller.exe\",1"},
        {L".Playlist", L"application/x-kestreldeck-mpl", kPlayCommand, kFileIcon},
        {L".Subscribe", nullptr, L"\"[LAUNCHERPATH]\" /Subscribe \"%L\"", kFileIcon},
        {L".Mime", nullptr, L"\"[LAUNCHERPATH]\" /Mime \"%L\"", kFileIcon},
    };
    for (const DocumentClass& document : documents) {
        // e.g. "[PRODUCTWITHVERSION].Pack". Each class's default value is its own full name.
        const OvString cls = product + document.suffix;
        t.Text(cls, L"Default", cls);
        t.Dword(cls, L"BrowserFlags", 8);
        t.Dword(cls, L"EditFlags", 65536);
        // Only .Pack and .Playlist carry a Content Type value.
        if (document.contentType) t.Text(cls, L"Content Type", document.contentType);
        t.Text(cls + L"\\shell\\open\\command", L"Default", document.command);
        t.Text(cls + L"\\DefaultIcon", L"Default", document.icon);
    }

    // Feed MIME types, the product's own extensions and MIME types.
    t.Text(L"MIME\\Database\\Content Type\\application/podcast+xml", L"Extension", L".podcast");
    t.Text(L"MIME\\Database\\Content Type\\application/rss+xml", L"Extension", L".rss");
    // Both .kdp and .kds map to the .Pack class, which opens with the companion program; .mpl maps
    // to the .Playlist class.
    t.Text(L".kdp", L"Default", product + L".Pack");
    t.Text(L".mpl", L"Default", product + L".Playlist");
    t.Text(L".kds", L"Default", product + L".Pack");
    t.Text(L"Mime\\Database\\Content Type\\application/x-kestreldeck-kdp", L"Extension", L".kdp");
    t.Text(L"Mime\\Database\\Content Type\\application/x-kestreldeck-mpl", L"Extension", L".mpl");
    t.Text(L"Mime\\Database\\Content Type\\application/x-kestreldeck-kda", L"Extension", L".kda");

    // The browser trust entry names the launcher; without one there is nothing to trust.
    if (hasLauncher) {
        // The records after this root line go to the current user's hive, until the AutoPlay root
        // line below.
        t.Root(L"HKEY_CURRENT_USER");
        t.Text(L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications", L"[LAUNCHERPATH]",
               L"Yes");
    }

    // AutoPlay.
    t.Root(L"HKEY_LOCAL_MACHINE");
    t.Text(L"[AUTOPLAYKEY]CancelAutoplay\\CLSID", L"21369263-6C67-4a4d-9202-B34D2A5CBC85", L"");
    const AutoplayHandler handlers[] = {
        {L"OvMTPHandler", {L"MTPMediaPlayerArrival"}, kTextAutoplaySynchronize, nullptr, L"Start"},
        {L"OvBurnCDOnArrival", {L"HandleCDBurningOnArrival"}, kTextAutoplayBurn, L".BurnCD", L"Burn"},
        {L"OvCDAudioOnArrival", {L"PlayCDAudioOnArrival"}, kTextAutoplayPlayAudioCD, L".PlayAudioCD", L"Play"},
        {L"OvRipCDOnArrival", {L"PlayCDAudioOnArrival"}, kTextAutoplayRip, L".Rip", L"Start"},
        {L"OvPlayDVDOnArrival", {L"PlayDVDMovieOnArrival"}, kTextAutoplayPlayDVD, L".PlayDVDVideo", L"Play"},
        {L"OvPlayBlurayOnArrival", {L"PlayBluRayOnArrival"}, kTextAutoplayPlayBluray, L".PlayBluray", L"Play"},
        {L"OvPlayMediaOnArrival",
         {L"PlayMusicFilesOnArrival", L"ShowPicturesOnArrival", L"PlayVideoFilesOnArrival"},
         kTextAutoplayPlayMedia,
         L".PlayMedia",
         L"Play"},
    };
    // Each event key gets a value named after the handler, with empty data. OvPlayMediaOnArrival
    // registers under three events, and OvCDAudioOnArrival and OvRipCDOnArrival share
    // PlayCDAudioOnArrival.
    for (const AutoplayHandler& handler : handlers) {
        for (const wchar_t* event : handler.events)
            if (event) t.Text(OvString(L"[AUTOPLAYKEY]EventHandlers\\") + event, handler.name, L"");
        const OvString key = OvString(L"[AUTOPLAYKEY]Handlers\\") + handler.name;
        // Action is translated and stripped of "|", so the record keeps its five fields.
        t.Text(key, L"Action", RecordText(handler.action));
        t.Text(key, L"DefaultIcon", kFileIcon);
        // A handler with an invoke ProgID points at one of the verb classes below, named product +
        // suffix. OvMTPHandler, the only one without, uses the shell's generic handler, with
        // InitCmdLine naming the program.
        if (handler.invokeProgId) {
            t.Text(key, L"InvokeProgID", product + handler.invokeProgId);
            t.Text(key, L"InvokeVerb", handler.invokeVerb);
            t.Text(key, L"Provider", L"[PRODUCTNAME]");
        } else {
            t.Text(key, L"ProgID", L"Shell.HWEventHandlerShellExecute");
            t.Text(key, L"InvokeVerb", handler.invokeVerb);
            t.Text(key, L"Provider", L"[PRODUCTNAME]");
            t.Text(key, L"InitCmdLine", L"\"[EXEPATH]\"");
        }
    }

    // The verb classes the handlers invoke.
    t.Root(L"HKEY_CLASSES_ROOT");
    // The classes the handlers' invokeProgId names, plus .Start. Each gets the program's icon and
    // one command under its commandKey.
    const VerbClass verbs[] = {
        {L".BurnCD", L"shell\\Burn\\command", L"\"[LAUNCHERPATH]\" /Burn \"%L\""},
        {L".Rip", L"shell\\Start\\command", L"\"[LAUNCHERPATH]\" /Rip \"%L\""},
        {L".PlayAudioCD", L"shell\\Play\\command", L"\"[LAUNCHERPATH]\" /AudioCD \"%L\""},
        {L".PlayDVDVideo", L"shell\\Play\\command", L"\"[LAUNCHERPATH]\" /DVDVideo \"%L\""},
        {L".PlayBluray", L"shell\\Play\\command", L"\"[LAUNCHERPATH]\" /Bluray \"%L\""},
        {L".Start", L"shell\\Start\\command", L"\"[LAUNCHERPATH]\" /Start"},
        {L".PlayMedia", L"shell\\Start\\command", kPlayCommand},
    };
    for (const VerbClass& verb : verbs) {
        const OvString cls = product + verb.suffix;
        t.Text(cls + L"\\DefaultIcon", L"Default", L"\"[EXEPATH]\",1");
        t.Text(cls + L"\\" + verb.commandKey, L"Default", verb.command);
    }

    // The keyboard's media-player entry.
    t.Root(L"HKEY_CURRENT_USER");
    // The entry's key ends in the product name, so each product gets its own entry.
    const OvString players = L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\[PRODUCTNAME]";
    t.Text(players, L"AppName", L"[PRODUCTNAME]");
    t.Text(players, L"ExePath", L"[EXEPATH]");
    return t.Take();
}

CTemplateValues CProductTemplates::ProductValues(const OvString& productWithVersion, const OvString& launcherPath)
{
    CTemplateValues values;
    values.installDir = GetInstallFolder();
    values.systemDir = GetSystemFolder();
    values.currentDir = GetProgramFolder();
    if (OvProductInfo* info = GetProductInfo()) {
        values.productName = info->GetName(0);
        values.mainFileName = info->GetMainFileName();
        values.launcherName = info->GetLauncherFileName();
    }
    values.productWithVersion = productWithVersion;
    values.launcherPath = launcherPath;
    // The lambda defers the art lookup until the template's expansion asks for a name.
    values.findArt = [](const OvString& name) { return CResourceFiles::Find(3, name); };
    using IsWow64ProcessProc = BOOL(WINAPI*)(HANDLE, BOOL*);
    // IsWow64Process is looked up at run time, so a kernel32 without it counts as not 64-bit.
    const auto isWow64 = reinterpret_cast<IsWow64ProcessProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    // True only when the call succeeds and reports that this process runs under WOW64.
    values.windows64 = isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
    return values;
}

bool CProductTemplates::Expand(const CTemplateValues& values, std::vector<CRegistryWrite>& writes)
{
    // The built lines go straight to CRegistryTemplate::Expand with the same values, and its
    // result is returned as is.
    return CRegistryTemplate::Expand(Build(values), values, L"product registry templates", writes);
}
