/*
 * Reads and writes the product's numbered settings in the Properties section. Each setting number
 * indexes kSettings, which gives the property name and the key under which the product info may
 * hold a default. A value missing from Properties falls back to the product default, then to a
 * built-in one. Writing the shell integration setting also registers or unregisters the shell
 * extension. That goes through a route set with SetShellExtensionRegistrar and held in one
 * file-level pointer shared by every instance.
 */
#include "Install/Engine/CSettingsHelper.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/EngineTargets.h"

namespace {

struct Setting {
    const wchar_t* propertyName;
    const wchar_t* key;
};

// The entry at index n belongs to setting n, so entries must keep their order. An empty key leaves
// the default lookup path ending at DefaultSettings/.
const Setting kSettings[CSettingsHelper::kSettingCount] = {
    {L"General - Music Location", L"MEDIALOCATION"},   // 0
    {L"General - Make Default Music Player", L"MAKEDEFAULTPLAYER"},   // 1
    {L"General - Minimize To System Tray", L"MINIMIZETOSYSTRAY"},   // 2
    {L"Minime - Always On Top", L"MINIME_ALWAYSONTOP"},   // 3
    {L"General - Inactive Mini View Transparent", L"MINIME_INACTIVETRANSPARENT"},   // 4
    {L"General - Enable Shell Integration", L"ENABLESHELLINTEGRATION"},   // 5
    {L"General - Online Metadata Automatic Disc Lookup and Submit", L""},   // 6
    {L"General - Online Metadata Automatic Cover Art Submit", L""},   // 7
    {L"General - Online Metadata Automatic Ratings Submit", L""},   // 8
    {L"Startup - Mode", L"START_MODE"},   // 9
    {L"Startup - Page", L"START_LOCATION"},   // 10
    {L"Startup - Show Splash Screen", L"START_SHOWSPLASHSCREEN"},   // 11
    {L"Startup - Show Tree", L""},   // 12
    {L"Startup - Show Action Window", L""},   // 13
    {L"Startup - Start Playback", L"START_PLAYBACKCURRENT"},   // 14
    {L"Startup - Optimize Volume", L"START_OPTIMIZEVOLUME"},   // 15
    {L"Library Server Conversion - Encoder", L"LIBCONVERSION_ENCODER"},   // 16
    {L"Library Server Conversion - Quality", L"LIBCONVERSION_ENCODERQUALITY"},   // 17
    {L"General - Automatically Import Files", L"AUTOIMPORT_FILES"},   // 18
    {L"Tagging - Update Tags", L"UPDATETAGS"},   // 19
    {L"Tagging - Use Sidecar", L""},   // 20
    {L"General - Windows Startup Run Mode", L"WINDOWS_STARTUP_RUN_MODE"},   // 21
    {L"General - Jump On Play Mode Audio", L""},   // 22
    {L"General - Jump On Play Mode Video", L"JUMP_ON_PLAY_MODE_VIDEO"},   // 23
    {L"General - Force Windowed Playback From External", L""},   // 24
    {L"General - List Double Click Mode", L"DOUBLECLICKMOD"},   // 25
    {L"General - Play Button Mode", L"PLAYBUTTONMODE"},   // 26
    {L"General - Previous Button Mode", L"PREVIOUSBUTTONMODE"},   // 27
    {L"General - Show Stop Button", L"SHOWSTOPBUTTON"},   // 28
    {L"General - Start Playback On Add", L"STARTPLAYBACKONADD"},   // 29
    {L"General - Clear Recently Imported On Exit", L"CLEARRECENTLYIMPORTEDONEXIT"},   // 30
    {L"General - Clear Playing Now On Exit", L"CLEARPLAYINGNOWONEXIT"},   // 31
    {L"General - Bookmark Mode", L""},   // 32
    {L"General - Hot Key Mode", L"HOTKEY_MODE"},   // 33
    {L"View - Show List Grid Lines", L"LIST_SHOWGRIDLINES"},   // 34
    {L"View - List Tool Tips", L"LIST_SHOWTOOLTIPS"},   // 35
    {L"View - List Check For Missing Files", L"LIST_CHECKFORMISSING"},   // 36
    {L"View - List Autosize Columns", L"LIST_AUTOSIZECOLUMNS"},   // 37
    {L"View - Left Mouse Lasso", L"LIST_LEFTMOUSELASSO"},   // 38
    {L"View - Auto Expand Tree", L"AUTOEXPANDTREE"},   // 39
    {L"View - Auto Size Tree", L"AUTOSIZETREE"},   // 40
    {L"Sorting - Auto Save List Sorting", L"SORTING_AUTOSAVELISTSORT"},   // 41
    {L"View - Auto Size Truncate Long Values", L"AUTOSIZETRUNCATELONG"},   // 42
    {L"View - Right Click MRU Count", L"MENUMRUCOUNT_RIGHTCLICK"},   // 43
    {L"Ripping - Auto Rip Mode", L"RIP_AUTORIPMODE"},   // 44
    {L"Ripping - Analyze Audio During Ripping", L"RIP_ANALYZEAUDIO"},   // 45
    {L"Ripping - Get Cover Art After Ripping", L"RIP_RETRIEVECOVERART"},   // 46
    {L"Ripping - Show Recently Ripped Playlist After Ripping", L"RIP_SHOWRECENTLYRIPPEDPLAYLIST"},   // 47
    {L"Ripping - Eject After Ripping", L"RIP_EJECT"},   // 48
    {L"Ripping - Play Sound After Ripping", L"RIP_PLAYSOUNDWHENCOMPLETE"},   // 49
    {L"Ripping - Complete Sound File", L"RIP_SOUNDFILE"},   // 50
    {L"Burning - Complete Sound File", L"BURN_SOUNDFILE"},   // 51
    {L"Burning - Play Sound After Burn", L"BURN_PLAYSOUND_AFTER_BURN"},   // 52
    {L"Burning - ISO Version", L"BURN_ISO_VERSION"},   // 53
    {L"Burning - Use Playback Settings", L"BURN_USE_PLAYBACK_SETTINGS"},   // 54
    {L"Burning - Writer Name", L"BURN_WRITER_NAME"},   // 55
    {L"Burning - Eject After Burn", L"BURN_EJECT"},   // 56
    {L"Burning - Test Mode", L"BURN_TEST_MODE"},   // 57
    {L"Burning - Write CD Text", L"BURN_WRITE_CD_TEXT"},   // 58
    {L"Burning - Close Disc", L"BURN_CLOSE_DISK"},   // 59
    {L"Burning - Data File System", L"BURN_DATA_FILE_SYSTEM"},   // 60
    {L"File Associations - Play Audio CDs", L"ASSOC_AUDIO_CD"},   // 61
    {L"Library Server Conversion - Convert audio files", L"LIBCONVERSION_ENABLE"},   // 62
    {L"Ripping - Show Discdex Multi Match", L""},   // 63
    {L"Ripping - Show Discdex Submission", L""},   // 64
    {L"Ripping - Show Discdex Failure", L""},   // 65
    {L"Ripping - Overwrite Existing", L""},   // 66
    {L"Ripping - Cue File Support", L""},   // 67
    {L"Ripping - Cue File Template", L""},   // 68
    {L"Ripping - Auto Create Secure Mode Log File", L""},   // 69
    {L"Ripping - Max Ripping Processes", L""},   // 70
    {L"Ripping - Max Encoding Processes", L""},   // 71
    {L"Ripping - Max Combined Processes", L""},   // 72
    {L"Ripping - Encode and Rip Concurrently", L""},   // 73
    {L"Startup - Always load default library", L"START_ALWAYS_LOAD_DEFAULT_LIBRARY"},   // 74
};

// Shared by all instances. While it is null, SetInt only logs that no registration route exists.
CSettingsHelper::ShellExtensionRegistrar registrar = nullptr;

bool InTable(int setting)
{
    // Guards every table access. Out-of-range numbers get empty names and keys, so reads fall back
    // to defaults and writes fail.
    return setting >= 0 && setting < CSettingsHelper::kSettingCount;
}

int BuiltInInt(int setting)
{
    // Built-in numeric defaults used when the product info has none. The listed settings give 1, 3
    // or 4; for example, setting 72 gives 4 and setting 2 falls to 0. The shell integration
    // default mirrors whether the extension is registered right now.
    switch (setting) {
    case 1: case 4: case 6: case 7: case 11: case 12: case 13: case 15: case 19: case 25: case 27: case 28:
    case 29: case 34: case 35: case 36: case 39: case 41: case 42: case 43: case 44: case 45: case 46: case 47:
    case 48: case 53: case 56: case 58: case 61: case 63: case 64: case 65: case 70: case 73:
        return 1;
    case 16: case 23: case 71:
        return 3;
    case 72:
        return 4;
    case CSettingsHelper::kEnableShellIntegration:
        return CSettingsHelper::IsShellExtensionRegistered() ? 1 : 0;
    default:
        return 0;
    }
}

}  // namespace

void CSettingsHelper::SetShellExtensionRegistrar(ShellExtensionRegistrar route)
{
    registrar = route;
}

CSettingsHelper::CSettingsHelper() : properties_(GetSettingsSection(L"Properties")) {}

CSettingsHelper::~CSettingsHelper() = default;

bool CSettingsHelper::IsShellExtensionRegistered()
{
    OvProductInfo* info = GetProductInfo();
    const OvString name = info ? info->GetName(2) : OvString();
    // Without a product name there is no handler key to look for, so the extension counts as
    // unregistered.
    if (name.IsEmpty()) return false;
    HKEY key = nullptr;
    // Registered means the context-menu handler key for all file types (*) can be opened for
    // reading under the engine's classes root.
    const LONG result = RegOpenKeyExW(GetEngineTargets().classesRoot, L"*\\shellex\\ContextMenuHandlers\\" + name, 0,
                                      KEY_READ, &key);
    if (key) RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

OvString CSettingsHelper::GetPropertyName(int setting)
{
    return InTable(setting) ? OvString(kSettings[setting].propertyName) : OvString();
}

OvString CSettingsHelper::GetDefaultKey(int setting)
{
    return InTable(setting) ? OvString(kSettings[setting].key) : OvString();
}

OvString CSettingsHelper::GetProductDefaultString(int setting, const wchar_t* fallback)
{
    OvProductInfo* info = GetProductInfo();
    return info ? info->GetString(L"/*/DefaultSettings/" + GetDefaultKey(setting), fallback) : OvString(fallback);
}

int CSettingsHelper::GetProductDefaultInt(int setting, int fallback)
{
    OvProductInfo* info = GetProductInfo();
    return info ? info->GetInt(L"/*/DefaultSettings/" + GetDefaultKey(setting), fallback) : fallback;
}

int CSettingsHelper::GetDefaultInt(int setting)
{
    return GetProductDefaultInt(setting, BuiltInInt(setting));
}

OvString CSettingsHelper::GetDefaultString(int setting)
{
    OvString builtIn;
    // Built-in texts exist only for setting 0 (the user's music folder), setting 20, and settings
    // 50 and 51. Every other setting defaults to empty text.
    if (setting == 0)
        builtIn = GetMyMusicFolder();
    else if (setting == 20)
        builtIn = L"Video";
    else if (setting == 50 || setting == 51)
        builtIn = L"chord.wav";
    return GetProductDefaultString(setting, builtIn);
}

OvString CSettingsHelper::GetString(int setting)
{
    const OvString name = GetPropertyName(setting);
    // A setting without a property name, or a helper without a Properties section, never reads
    // storage.
    if (name.IsEmpty() || !properties_) return GetDefaultString(setting);
    // A marker that no stored text equals tells an absent value from an empty one.
    static const wchar_t kAbsent[] = L"\x01" L"absent" L"\x01";
    OvString value;
    OvDllString receiver(value);
    properties_->QueryString(name, kAbsent, receiver);
    // Example: a stored empty text comes back empty, while a missing value comes back as the
    // marker and is replaced by the default.
    return value.Equals(kAbsent) ? GetDefaultString(setting) : value;
}

int CSettingsHelper::GetInt(int setting)
{
    const OvString name = GetPropertyName(setting);
    // The default is computed even when a stored value exists, because it is the fallback passed
    // to GetInt. For the shell integration setting this means a registry lookup on each read.
    const int fallback = GetDefaultInt(setting);
    return name.IsEmpty() || !properties_ ? fallback : properties_->GetInt(name, fallback);
}

bool CSettingsHelper::SetInt(int setting, int value)
{
    const OvString name = GetPropertyName(setting);
    if (setting == kEnableShellIntegration) {
        OvLogReport(L"CSettingsHelper::Set", L"SETTINGS_ENABLESHELLINTEGRATION (%i)", value);
        const bool registered = IsShellExtensionRegistered();
        OvLogReport(L"CSettingsHelper::Set", L"bShellIntegration == %i", registered ? 1 : 0);
        // The route is called only when the registry state differs from the requested value, so
        // enabling an extension that is already registered calls nothing. The value is stored
        // afterwards whatever the route returned.
        if (registered != (value != 0)) {
            const bool ran = registrar && registrar(L"Shell Extensions", value != 0);
            if (!registrar) OvLogWrite(L"CSettingsHelper::Set", L"No registration route for the shell extensions");
            OvLogReport(L"CSettingsHelper::Set", L"RunPackageInstaller == %i", ran ? 1 : 0);
        }
    }
    // The write needs a property name and a Properties section. The return value is the store
    // result, not the registration result.
    const bool stored = !name.IsEmpty() && properties_ && properties_->SetInt(name, value);
    OvLogReport(L"CSettingsHelper::Set", L"Properties\\%s = %d: %s", name, value, stored ? L"done" : L"failed");
    return stored;
}

bool CSettingsHelper::SetString(int setting, const wchar_t* value)
{
    const OvString name = GetPropertyName(setting);
    const bool stored = !name.IsEmpty() && properties_ && properties_->SetString(name, value);
    OvLogReport(L"CSettingsHelper::Set", L"Properties\\%s = \"%s\": %s", name, value, stored ? L"done" : L"failed");
    return stored;
}
