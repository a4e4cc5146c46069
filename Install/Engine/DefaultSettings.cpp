/*
 * Prepares the product's settings for its first run and keeps the install counters.
 * LoadDefaultLibraryAndSettings copies the distribution's library into the product's
 * application-data folder, drops the copied "Settings\" subfolder and marks the copy with an empty
 * "Clone.flg". It then imports the distribution's "Settings\" through ImportSettings and strips
 * the values tied to the machine it was made on. The counter functions write "Properties" and
 * "Installer" values through their own CProductSettings objects.
 */
#include "Install/Engine/DefaultSettings.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Files/OvMoveCopyDirectory.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/EngineTargets.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/InstallConfiguration.h"

namespace {

constexpr wchar_t kLoadScope[] = L"LoadDefaultLibraryAndSettings";

// True only for an existing folder that IsDirectoryEmpty does not report as empty.
bool HoldsFiles(const OvString& folder)
{
    return DirectoryExists(folder) && !IsDirectoryEmpty(folder, true, false);
}

void WriteEmptyFile(const OvString& path)
{
    // CREATE_ALWAYS creates the file or truncates an existing one to zero length; a failure is
    // only logged, never returned.
    HANDLE file = CreateFileW(WithLongPathPrefix(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        OvLogWrite(kLoadScope, OvFormat(L"%s not written (%d: %s)", path, static_cast<int64_t>(error),
                                        SystemErrorText(error)));
        return;
    }
    CloseHandle(file);
    OvLogWrite(kLoadScope, path + L" written");
}

}  // namespace

// Removed values of a loaded configuration: they describe the machine it was made on.
void RemoveMachineSpecificSettings()
{
    // Must run after the import, since the imported settings are what carry these values.
    CProductSettings settings(L"RemoveMachineSpecificSettings");
    for (const wchar_t* key : {L"CD Writer", L"Installer", L"Library Specific", L"Portable Devices"})
        settings.DeleteSubKey(L"", key);
    settings.DeleteSubKey(L"DLNA", L"Servers");
    for (const wchar_t* value : {L"UUID", L"Registered Access Key"}) settings.DeleteValue(L"Library Server", value);
    for (const wchar_t* value :
         {L"Library", L"Library Directory", L"Library Name", L"Import - Last Import Single Folder",
          L"Install - Number Runs Total", L"Install - Number Runs After Last Install", L"Install - First Install Date",
          L"Install - First Install"})
        settings.DeleteValue(L"Properties", value);
}

bool LoadDefaultLibraryAndSettings()
{
    OvLogScope scope(kLoadScope);
    const InstallConfiguration& config = InstallConfig();
    // A portable install always loads the defaults, even over a previous installation; false tells
    // the caller nothing was loaded.
    if (config.previousInstallFound && !config.portable) {
        scope.Log(L"Previous installation found: the user's library and settings stay");
        return false;
    }
    const OvString library = config.libraryFolder.IsEmpty() ? OvString() : EnsureTrailingBackslash(config.libraryFolder);
    if (library.IsEmpty() || !HoldsFiles(library)) {
        scope.Log(OvFormat(L"No default library in %s", library.IsEmpty() ? OvString(L"(none)") : library));
    } else {
        const OvString target = TargetProductApplicationDataFolder() + L"Library\\";
        OvMoveCopyDirectory copy;
        copy.Add(library, target, true);
        // The result only goes to the log, and the settings step below runs whether the copy
        // worked or not.
        const bool copied = copy.Run(false);
        scope.Log(OvFormat(L"Default library %s copied to %s: %s (%d files)", library, target,
                           copied ? L"done" : L"failed", copy.FileCount()));
        // The copied "Settings\" is emptied and then removed, so settings reach the product only
        // through the import, not as files in its library.
        DeleteDirectory(target + L"Settings\\", nullptr, nullptr);
        RemoveDirectoryW(WithLongPathPrefix(target + L"Settings\\"));
        WriteEmptyFile(target + L"Clone.flg");
    }
    const OvString settingsFolder = library + L"Settings\\";
    // Reads the distribution's own "Settings\" folder, not the removed copy; an empty library path
    // skips it, which also keeps "Settings\" from being used as a relative path.
    if (!library.IsEmpty() && HoldsFiles(settingsFolder)) {
        const bool imported = ImportSettings(settingsFolder);
        scope.Log(OvFormat(L"Default settings imported from %s: %s", settingsFolder, imported ? L"done" : L"failed"));
        RemoveMachineSpecificSettings();
    } else {
        scope.Log(L"No default settings");
    }
    return true;
}

OvString FormatInstallDate(const SYSTEMTIME& utc)
{
    static const wchar_t* const days[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    static const wchar_t* const months[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                            L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    // Out-of-range fields give an empty name instead of reading past the tables: wDayOfWeek 7 or
    // wMonth 0 leave that part blank.
    const wchar_t* day = utc.wDayOfWeek < 7 ? days[utc.wDayOfWeek] : L"";
    const wchar_t* month = utc.wMonth >= 1 && utc.wMonth <= 12 ? months[utc.wMonth - 1] : L"";
    // Only the time fields are zero-padded: wHour 9 and wMinute 5 print "09:05", while wDay 2
    // prints "2".
    return OvFormat(L"%s, %d %s %d %02d:%02d:%02d GMT", day, utc.wDay, month, utc.wYear, utc.wHour, utc.wMinute,
                    utc.wSecond);
}

void UpdateFirstInstallCounters(bool previousInstall)
{
    OvLogScope scope(L"UpdateFirstInstallCounters");
    const bool first = !previousInstall;
    scope.Log(first ? L"First install" : L"Install over a previous installation");
    CProductSettings settings(L"UpdateFirstInstallCounters");
    // Replaces the previous flag with 1 or 0; the date and total run count are set only on a first
    // install, and "File Associations - Set" only over a previous one.
    settings.SetInt(L"Properties", L"Install - First Install", first ? 1 : 0);
    if (first) {
        SYSTEMTIME now;
        GetSystemTime(&now);
        settings.SetString(L"Properties", L"Install - First Install Date", FormatInstallDate(now));
        settings.SetInt(L"Properties", L"Install - Number Runs Total", 0);
    } else {
        settings.SetInt(L"Properties", L"File Associations - Set", 1);
    }
    // Written in both cases, so runs since this install count from 0.
    settings.SetInt(L"Properties", L"Install - Number Runs After Last Install", 0);
}

void UpdateRunCounters(bool upgrade)
{
    OvLogScope scope(L"UpdateRunCounters");
    CProductSettings settings(L"UpdateRunCounters");
    // A missing value reads as 0, so the first install records 1.
    const int count = settings.GetInt(L"Installer", L"Install - Install Count", 0);
    settings.SetInt(L"Installer", L"Install - Install Count", count + 1);
    // An upgrade keeps the pending release-channel entries; any other install blanks the two texts
    // and deletes the two counts.
    if (!upgrade) {
        settings.SetString(L"Installer", L"Release Channel - Pending Install", L"");
        settings.SetString(L"Installer", L"Release Channel - Pending Install Version", L"");
        settings.DeleteValue(L"Installer", L"Release Channel - Pending Install Run Count");
        settings.DeleteValue(L"Installer", L"Release Channel - Pending Install Install Count");
    }
}
