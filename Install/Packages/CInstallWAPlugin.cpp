/*
 * Registers a plug-in module with the product by loading it, working out which kind of plug-in it
 * is and writing keys under the product's settings key. Install tries the kinds in a fixed order
 * (the product's own input source, the plug-in host class, an input module record, a DSP header, a
 * visualisation header) and stops at the first that succeeds. Each key written is added to the
 * uninstall list with a "K" prefix; that list is then stored under the plug-in's name and a
 * running product is told of the change. RegisterGirderPlugin is a separate route for
 * remote-control modules: they get a record of stub callbacks and stay loaded until the object is
 * destroyed. Calls into module code go through CallPluginGuarded, so a fault inside the module
 * becomes a false result.
 */
#include "Install/Packages/CInstallWAPlugin.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/InstallTexts.h"
#include "Install/MessageBoxes.h"
#include "Install/Packages/CAHCommandLine.h"
#include "Install/Packages/CVSTHost.h"
#include "Install/Packages/OvPluginString.h"
#include "Install/Packages/PluginGuard.h"
#include "Install/Packages/PluginInterfaces.h"

#include <string>

namespace {

constexpr wchar_t kScope[] = L"CInstallWAPlugin::Install";
constexpr wchar_t kGirderScope[] = L"CInstallWAPlugin::RegisterGirderPlugin";
constexpr wchar_t kRemoteControlUrl[] = L"http://www.orvane.com/remote-control/";
// A file-type list longer than this is taken as damaged.
constexpr int kMaximumTypePairs = 4096;
// Caps each text copied out of a module, so a text with no terminating zero cannot make the copy
// run on without end.
constexpr int kMaximumModuleText = 65536;

// A zero-ended text of the module, read at most to the limit.
std::string ModuleText(const char* text)
{
    // A null pointer gives an empty text, and copying stops at the first zero or after
    // kMaximumModuleText characters, whichever comes first.
    std::string copy;
    if (!text) return copy;
    for (int i = 0; i < kMaximumModuleText && text[i]; ++i) copy += text[i];
    return copy;
}

// The section is joined under the product's settings key with a backslash, so "Plugins\DSP\X"
// becomes KeyPath() + "\Plugins\DSP\X". The same path is both created and listed for uninstall.
OvString KeyPathOf(const OvString& section)
{
    return CProductSettings::KeyPath() + L"\\" + section;
}

// ---- The function record handed to a remote-control plug-in ----------------------------------
// The plug-in is never started during installation, so its callbacks do nothing and answer 0,
// except three: a text copy, a zero of floating point, and the event callback.

int __cdecl GirNothing()
{
    return 0;
}

// Returns 1 even when nothing is copied. The copy stops at size - 1 characters and always writes a
// terminator, so a size of 4 and a source of "abcdef" give "abc".
int __cdecl GirCopyText(char* destination, const char* source, int size)
{
    if (!destination || size <= 0) return 1;
    int i = 0;
    for (; source && i < size - 1 && source[i]; ++i) destination[i] = source[i];
    destination[i] = 0;
    return 1;
}

double __cdecl GirZero()
{
    return 0.0;
}

// previous is initialised on the first call, so the first event reports a gap of about 0 ms. Later
// events report the gap since the one before, and the unsigned subtraction stays correct when the
// tick count wraps.
int __cdecl GirEvent(const char* event, int device, void*, int)
{
    // The event would go to the host window with the time since the previous one; there is no
    // host window during installation.
    static DWORD previous = GetTickCount();
    const DWORD now = GetTickCount();
    char text[Girder::kTextBytes + 1] = {};
    GirCopyText(text, event, sizeof text);
    OvLogWrite(kGirderScope, OvFormat(L"Event \"%s\" from device %d (%d ms after the previous one); no host window",
                                      ModuleAnsiText(text), static_cast<int64_t>(device),
                                      static_cast<int64_t>(now - previous)));
    previous = now;
    return 0;
}

// The first word holds the record's size in bytes, and every other slot starts as GirNothing. The
// three offsets are then divided by 4 to give word indexes, and those three slots are overwritten
// with the real callbacks.
struct GirderFunctions {
    uint32_t words[Girder::kRecordBytes / 4];
    GirderFunctions()
    {
        words[0] = Girder::kRecordBytes;
        // Each pointer is stored as a 32-bit word, so the record's layout depends on the program
        // being built with 32-bit function pointers.
        for (int i = 1; i < Girder::kRecordBytes / 4; ++i) words[i] = reinterpret_cast<uint32_t>(&GirNothing);
        words[Girder::kCopyTextOffset / 4] = reinterpret_cast<uint32_t>(&GirCopyText);
        words[Girder::kZeroDoubleOffset / 4] = reinterpret_cast<uint32_t>(&GirZero);
        words[Girder::kEventOffset / 4] = reinterpret_cast<uint32_t>(&GirEvent);
    }
};
static_assert(sizeof(GirderFunctions) == Girder::kRecordBytes, "the function record is 112 bytes");

}  // namespace

CInstallWAPlugin::CInstallWAPlugin() = default;

// Only the remote-control modules are kept loaded past a call. Install frees both of its handles
// before it returns.
CInstallWAPlugin::~CInstallWAPlugin()
{
    for (HMODULE module : girderModules_) FreeLibrary(module);
}

// The product's own input export is checked first, so a module exporting both entries counts as
// kind 0. A null module, or one with neither export, gives -1.
int CInstallWAPlugin::GetPluginKind(HMODULE module)
{
    if (!module) return -1;
    if (GetProcAddress(module, "GetInputSource")) return 0;
    if (GetProcAddress(module, "winampGetInModule2")) return 1;
    return -1;
}

// The caller's list receives the uninstall entries. uninstallList_ still points at it after the
// call returns.
bool CInstallWAPlugin::InstallPlugin(const OvString& modulePath, const OvString& packageName,
                                     OvStringArray& uninstallList)
{
    name_ = packageName;
    uninstallList_ = &uninstallList;
    return Install(modulePath, false);
}

// extensions is split on ";", so "aa;bb" writes two keys, Plugins\Input\aa and Plugins\Input\bb,
// each with the same values. Empty parts are skipped silently; a part containing a backslash is
// logged and skipped, because it would name a subkey. The result is always true.
bool CInstallWAPlugin::RegisterInputTypes(const OvString& extensions, const OvString& pluginDescription,
                                          const OvString& fileDescription, const OvString& modulePath)
{
    OvStringArray list;
    list.Split(extensions, L";");
    for (OvString extension : list) {
        extension.Trim();
        if (extension.IsEmpty() || extension.Find(L'\\') >= 0) {
            if (!extension.IsEmpty())
                OvLogWrite(kScope, L"The extension \"" + extension + L"\" cannot name a key; passed over");
            continue;
        }
        const OvString section = L"Plugins\\Input\\" + extension;
        CRegistryWriter key(kScope);
        if (!key.Create(CProductSettings::Root(), KeyPathOf(section))) continue;   // skipped; the line says why
        uninstallList_->Add(L"K" + KeyPathOf(section));
        key.SetString(L"Path", modulePath);
        key.SetString(L"Plugin Description", pluginDescription);
        key.SetString(L"File Description", fileDescription);
        key.SetString(L"Name", name_);
        key.SetNumber(L"IVersion", InputSourceInfo::kRequiredVersion);
        // An old "strPath" value left on a reused key is removed, so only "Path" names the module.
        key.DeleteValue(L"strPath");
    }
    return true;
}

// The key is named after name_, so an empty name is refused. When the key cannot be created the
// result is still true, and nothing is added to the uninstall list.
bool CInstallWAPlugin::WriteDspKey(const OvString& path, const OvString& description)
{
    if (name_.IsEmpty()) {
        OvLogWrite(kScope, path + L": the plug-in has no name; no DSP key");
        return false;
    }
    const OvString section = L"Plugins\\DSP\\" + name_;
    CRegistryWriter key(kScope);
    if (!key.Create(CProductSettings::Root(), KeyPathOf(section))) return true;   // skipped; the line says why
    uninstallList_->Add(L"K" + KeyPathOf(section));
    key.SetString(L"Path", path);
    key.SetString(L"Description", description);
    key.SetNumber(L"IVersion", 1);
    return true;
}

// answered is set to true only once the module hands over a source. It goes back to false if any
// GetInfo call faults, and Install's caller then moves on to the other kinds.
bool CInstallWAPlugin::InstallProductInput(HMODULE module, const OvString& path, bool quiet, bool& answered)
{
    answered = false;
    auto entry = PluginEntry<GetInputSourceProc>(module, "GetInputSource");
    IOvTools* tools = GetToolsInterface(false);
    IOvPluginContext* context = tools ? tools->GetPluginContext() : nullptr;
    IOvInputSource* source = nullptr;
    if (!CallPluginGuarded(kScope, path, L"GetInputSource", [&] { source = entry(context); }) || !source) {
        if (!source) OvLogWrite(kScope, path + L": GetInputSource gave no source");
        return false;
    }
    answered = true;
    // The result is true only when the call ran without a fault and the source reported the
    // identifier as known.
    auto info = [&](int identifier, OvString& answer) {
        OvPluginString receiver(answer);
        bool known = false;
        const bool ran = CallPluginGuarded(kScope, path, L"GetInfo",
                                           [&] { known = source->GetInfo(identifier, &receiver); });
        if (!ran) answered = false;
        return ran && known;
    };
    bool result = false;
    OvString pluginName;
    if (!info(InputSourceInfo::kName, pluginName)) pluginName = kTextUnknownInputPlugin;
    if (name_.IsEmpty()) name_ = pluginName;
    OvString versionText;
    // An interface version that is not reported counts as 1.
    const int version = info(InputSourceInfo::kInterfaceVersion, versionText) ? _wtoi(versionText) : 1;
    if (!answered) {
        // A fault inside GetInfo: not taken as this kind.
    } else if (version != InputSourceInfo::kRequiredVersion) {
        OvLogWrite(kScope, OvFormat(L"%s: input plug-in \"%s\" has interface version %d, not %d", path, name_,
                                    static_cast<int64_t>(version),
                                    static_cast<int64_t>(InputSourceInfo::kRequiredVersion)));
        if (!quiet)
            ShowMessage(OvFormat(kTextInputPluginWrongVersion, name_, static_cast<int64_t>(version),
                                 static_cast<int64_t>(InputSourceInfo::kRequiredVersion)),
                        TranslateText(kTitleInformation));
    } else {
        OvString types;
        if (!info(InputSourceInfo::kFileTypes, types)) types.Empty();
        if (answered) {
            OvLogWrite(kScope, OvFormat(L"%s: the product's input plug-in \"%s\", types \"%s\"", path, pluginName, types));
            // The types text alternates extension and description. "aa;Alpha;bb;Beta" is traced
            // as: first = 2 gives "aa", rest "Alpha;bb;Beta"; second = 5 gives "Alpha", rest
            // "bb;Beta"; then "bb", and with no further ";" the rest, "Beta", becomes the last
            // description.
            OvString rest = types;
            while (!rest.IsEmpty()) {
                OvString extension, description;
                const int first = rest.Find(L';');
                if (first < 0) {
                    extension = rest;
                    rest.Empty();
                } else {
                    extension = rest.Left(first);
                    rest = rest.Mid(first + 1);
                }
                const int second = rest.Find(L';');
                if (second <= 0) {
                    description = rest;
                    rest.Empty();
                } else {
                    description = rest.Left(second);
                    rest = rest.Mid(second + 1);
                }
                RegisterInputTypes(extension, pluginName, description, path);
            }
            result = true;
        }
    }
    // The source is destroyed on every path after it was obtained, including a version mismatch
    // and a GetInfo fault.
    CallPluginGuarded(kScope, path, L"the source's destruction", [&] { source->Destroy(1); });
    return result;
}

bool CInstallWAPlugin::InstallVst(const OvString& path)
{
    CVSTHost host;
    bool result = false;
    // Close is called whether or not Open succeeded. The name comes from the host only when the
    // package gave none.
    if (host.Open(path)) {
        if (name_.IsEmpty()) name_ = host.GetPluginName();
        result = WriteDspKey(path, OvFormat(kTextVstDescription, name_));
    }
    host.Close();
    return result;
}

bool CInstallWAPlugin::InstallWinampInput(HMODULE module, const OvString& path)
{
    auto entry = PluginEntry<WinampGetInModule2Proc>(module, "winampGetInModule2");
    WinampInputModule* record = nullptr;
    if (!CallPluginGuarded(kScope, path, L"winampGetInModule2", [&] { record = entry(); })) return false;
    if (!record) {
        OvLogWrite(kScope, path + L": winampGetInModule2 gave no module record");
        return false;
    }
    // The record's texts are copied under the guard before anything is written.
    std::string description;
    std::vector<std::pair<std::string, std::string>> pairs;
    const bool read = CallPluginGuarded(kScope, path, L"the module record", [&] {
        description = ModuleText(record->description);
        const char* p = record->fileExtensions;
        // The list is a run of zero-ended text pairs, extensions then description. Reading stops
        // at an empty extensions text, after a pair with an empty description, or after
        // kMaximumTypePairs pairs.
        for (int n = 0; p && *p && n < kMaximumTypePairs; ++n) {
            std::string extensions = ModuleText(p);
            p += extensions.size() + 1;
            std::string text = ModuleText(p);
            p += text.size() + 1;
            pairs.emplace_back(extensions, text);
            if (text.empty()) break;
        }
    });
    if (!read) return false;
    const OvString pluginDescription = ModuleAnsiText(description.c_str());
    if (name_.IsEmpty()) name_ = pluginDescription;
    OvLogWrite(kScope, OvFormat(L"%s: input plug-in \"%s\" with %d file-type groups", path, pluginDescription,
                                static_cast<int64_t>(pairs.size())));
    for (const auto& [extensions, text] : pairs)
        RegisterInputTypes(ModuleAnsiText(extensions.c_str()), pluginDescription, ModuleAnsiText(text.c_str()), path);
    return true;
}

bool CInstallWAPlugin::InstallWinampDsp(HMODULE module, const OvString& path)
{
    auto entry = PluginEntry<WinampDspGetHeader2Proc>(module, "winampDSPGetHeader2");
    std::string description;
    bool hasHeader = false;
    if (!CallPluginGuarded(kScope, path, L"winampDSPGetHeader2", [&] {
            WinampDspHeader* header = entry();
            hasHeader = header != nullptr;
            if (header) description = ModuleText(header->description);
        }))
        return false;
    if (!hasHeader) {
        OvLogWrite(kScope, path + L": winampDSPGetHeader2 gave no header");
        return false;
    }
    const OvString text = ModuleAnsiText(description.c_str());
    if (name_.IsEmpty()) name_ = text;
    OvLogWrite(kScope, OvFormat(L"%s: DSP plug-in \"%s\"", path, text));
    return WriteDspKey(path, text);
}

// first is used for the kind test and the input entries; second is used for the DSP and
// visualisation headers. Loading the same path twice gives the same module with its count raised,
// so both handles are freed at the end.
bool CInstallWAPlugin::Install(const wchar_t* modulePathText, bool quiet)
{
    OvLogScope scope(kScope);
    const OvString path(modulePathText);
    ownList_.RemoveAll();
    // Without a list from InstallPlugin, entries go to ownList_. That list is cleared at the start
    // of each call, and the pointer is reset at the end.
    if (!uninstallList_) uninstallList_ = &ownList_;
    const int listedBefore = uninstallList_->GetCount();

    HMODULE first = nullptr, second = nullptr;
    CallPluginGuarded(kScope, path, L"the first load", [&] { first = LoadLibraryExW(path, nullptr, 0); });
    // The error is taken straight after the first load, because the second load would overwrite
    // it.
    const DWORD loadError = first ? 0 : GetLastError();
    CallPluginGuarded(kScope, path, L"the second load", [&] { second = LoadLibraryExW(path, nullptr, 0); });
    FARPROC visHeader = second ? GetProcAddress(second, "winampVisGetHeader") : nullptr;
    FARPROC dspHeader = second ? GetProcAddress(second, "winampDSPGetHeader2") : nullptr;
    const int kind = GetPluginKind(first);
    scope.Log(OvFormat(L"%s (name \"%s\", %s): %s, kind %d", path, name_, quiet ? L"quiet" : L"messages allowed",
                       first ? OvString(L"loaded") : L"not loaded: " + SystemErrorText(loadError),
                       static_cast<int64_t>(kind)));

    bool result = false;
    bool answered = false;   // the source answered without a fault
    if (kind == 0) result = InstallProductInput(first, path, quiet, answered);
    // The plug-in host class is tried for every module, whatever its kind, once the product input
    // route has not succeeded.
    if (!result) result = InstallVst(path);
    if (!result && kind == 1) result = InstallWinampInput(first, path);
    if (!result && dspHeader) result = InstallWinampDsp(second, path);
    // A visualisation module counts as success although nothing is registered. Its list stays
    // empty and is not stored, but the product is still notified.
    if (!result && visHeader) {
        scope.Log(path + L": a visualisation plug-in; not supported, nothing registered");
        if (!quiet) ShowMessage(kTextVisualisationUnsupported, TranslateText(kTitleInformation));
        result = true;
    }
    if (!result) {
        scope.Log(OvFormat(L"%s: not recognised as a plug-in%s", path, second ? L"" : L" (it cannot be loaded)"));
        if (!quiet) {
            if (second)
                ShowMessage(TranslateText(kTextUnsupportedPlugin), TranslateText(kTitleInformation));
            else
                ShowMessage(OvFormat(TranslateText(kTextCannotLoadPlugin), path), TranslateText(kTitleInformation));
        }
    }

    if (result) {
        scope.Log(OvFormat(L"%s registered as \"%s\" (%d uninstall entries, %d new)", path, name_,
                           static_cast<int64_t>(uninstallList_->GetCount()),
                           static_cast<int64_t>(uninstallList_->GetCount() - listedBefore)));
        // An empty list is not stored, so an earlier record under the same name is left in place.
        if (!uninstallList_->IsEmpty()) StoreUninstallList();
        NotifyProduct();
    }
    if (first) FreeLibrary(first);
    if (second) FreeLibrary(second);
    if (uninstallList_ == &ownList_) uninstallList_ = nullptr;
    return result;
}

void CInstallWAPlugin::StoreUninstallList()
{
    if (name_.IsEmpty()) {
        OvLogWrite(kScope, L"The plug-in has no name: its uninstall list is not stored");
        return;
    }
    CProductSettings settings(kScope);
    // The record is this list alone: the values of an earlier, longer one go first.
    settings.DeleteSubKey(L"Plugins\\Uninstall", name_);
    const OvString section = L"Plugins\\Uninstall\\" + name_;
    const int count = uninstallList_->GetCount();
    // Entries are stored in reverse, so the list [A, B, C] is written as "0" = C, "1" = B and "2"
    // = A.
    for (int i = 0; i < count; ++i)
        settings.SetString(section, OvFormat(L"%d", static_cast<int64_t>(i)), (*uninstallList_)[count - 1 - i]);
}

void CInstallWAPlugin::NotifyProduct()
{
    HWND window = FindWindowW(CAHCommandLine::kWindowClass, nullptr);
    if (!window) {
        OvLogWrite(kScope, L"The product is not running: nobody to tell");
        return;
    }
    // The message is only posted, so a true result means it was queued, not that the product acted
    // on it.
    const bool posted = PostMessageW(window, kChangedMessage, kChangedParameter, 0) != 0;
    OvLogWrite(kScope, OvFormat(L"The running product was %s the plug-in change", posted ? L"told" : L"not told of"));
}

bool CInstallWAPlugin::RegisterGirderPlugin(const OvString& path)
{
    OvLogScope scope(kGirderScope);
    HMODULE module = nullptr;
    CallPluginGuarded(kGirderScope, path, L"the load", [&] { module = LoadLibraryExW(path, nullptr, 0); });
    if (!module) {
        scope.Log(path + L" cannot be loaded: " + SystemErrorText(GetLastError()));
        return false;
    }
    // The module is kept even when the checks below fail, and is freed only in the destructor.
    girderModules_.push_back(module);   // loaded while this object lives
    static const char* const kExports[] = {"gir_open", "gir_requested_api", "gir_devicenum", "gir_config",
                                           "gir_close", "gir_start", "gir_info", "gir_stop", "gir_name",
                                           "gir_description", "gir_version", "gir_compare"};
    // The required names are a subset of kExports. The full list is only logged.
    static const char* const kRequired[] = {"gir_open", "gir_requested_api", "gir_devicenum",
                                            "gir_close", "gir_start", "gir_stop", "gir_name",
                                            "gir_description", "gir_version"};
    OvStringArray found;
    for (const char* name : kExports)
        if (GetProcAddress(module, name)) found.Add(OvString::FromNarrow(name));
    scope.Log(OvFormat(L"%s exports %s", path, found.IsEmpty() ? OvString(L"none of the entries") : found.Join(L", ")));
    for (const char* name : kRequired) {
        if (!GetProcAddress(module, name)) {
            scope.Log(OvFormat(L"%s: the export %s is missing; not a remote-control plug-in", path,
                               OvString::FromNarrow(name)));
            return false;
        }
    }
    auto requestedApi = PluginEntry<GirRequestedApiProc>(module, "gir_requested_api");
    auto open = PluginEntry<GirOpenProc>(module, "gir_open");
    auto deviceNum = PluginEntry<GirDeviceNumProc>(module, "gir_devicenum");
    auto nameProc = PluginEntry<GirTextProc>(module, "gir_name");
    auto descriptionProc = PluginEntry<GirTextProc>(module, "gir_description");
    auto versionProc = PluginEntry<GirTextProc>(module, "gir_version");

    int api = 0;
    if (!CallPluginGuarded(kGirderScope, path, L"gir_requested_api", [&] { api = requestedApi(1); })) return false;
    if (api != 1) {
        scope.Log(OvFormat(L"%s: gir_requested_api answered %d, not 1", path, static_cast<int64_t>(api)));
        return false;
    }
    // The record is static, so it stays valid for the life of the program if the module keeps the
    // pointer it was given.
    static GirderFunctions functions;
    int opened = 0;
    if (!CallPluginGuarded(kGirderScope, path, L"gir_open", [&] { opened = open(3, 2, 9, &functions); })) return false;
    if (opened != 1) {
        scope.Log(OvFormat(L"%s: gir_open answered %d, not 1", path, static_cast<int64_t>(opened)));
        return false;
    }
    // The buffers are zeroed with one byte more than the size passed, so a module that fills all
    // kTextBytes still leaves a terminated text.
    char name[Girder::kTextBytes + 1] = {}, description[Girder::kTextBytes + 1] = {},
         version[Girder::kTextBytes + 1] = {};
    if (!CallPluginGuarded(kGirderScope, path, L"the plug-in's texts", [&] {
            deviceNum();
            nameProc(name, Girder::kTextBytes);
            descriptionProc(description, Girder::kTextBytes);
            versionProc(version, Girder::kTextBytes);
        }))
        return false;
    const OvString pluginName = ModuleAnsiText(name);
    // The name becomes the last part of the key path, so an empty name or one containing a
    // backslash is refused.
    if (pluginName.IsEmpty() || pluginName.Find(L'\\') >= 0) {
        scope.Log(path + L": the plug-in's name \"" + pluginName + L"\" cannot name a key");
        return false;
    }
    scope.Log(OvFormat(L"%s: remote-control plug-in \"%s\" (%s), version %s", path, pluginName, ModuleAnsiText(description),
                       ModuleAnsiText(version)));
    CRegistryWriter key(kGirderScope);
    // As with the other keys, a failed create still returns true. No entry is added to any
    // uninstall list on this route.
    if (!key.Create(CProductSettings::Root(), KeyPathOf(L"Plugins\\RemoteControl\\" + pluginName))) return true;
    key.SetNumber(L"GirderPlugin", 1);
    key.SetNumber(L"IVersion", 2);
    key.SetString(L"Company", L"Girder");
    key.SetString(L"Version", ModuleAnsiText(version));
    key.SetString(L"URL", kRemoteControlUrl);
    key.SetString(L"Copyright", L"Plugin Author");
    key.SetString(L"Filename", path);
    key.SetNumber(L"Configurable", 1);
    return true;
}
