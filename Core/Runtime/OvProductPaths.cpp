/*
 * Finds the running program's folders, the product's folders and the Windows folders, and hands
 * each back through FolderResult, which converts it to long-path form and ends it with a
 * backslash. The product's install, data root, libraries and application-data folders are read
 * from the process information block, which the Set* calls fill. The data, skins and fonts folders
 * are built on those, while the generic and temp folders first ask the tools library's product
 * description and settings. ResolveInstallPath decides the install folder from a portable marker
 * or from the installations recorded in the registry. At start-up an initialiser hands the temp
 * and install getters to the service slots.
 */
#include "Core/Runtime/OvProductPaths.h"

#include "Core/Base/OvServiceSlots.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProcessInfo.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringFormat.h"
#include "Core/Text/OvStringNumbers.h"
#include "Core/Text/OvStringSearch.h"
#include "Core/Xml/OvXmlDocument.h"

#include <cmath>

#include <windows.h>
#include <shlobj.h>

namespace {

OvString ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH + 1] = {};
    // Any failure gives an empty text, so callers such as GetMyMusicFolder can fall back to
    // another folder.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return OvString();
    return FolderResult(path);
}

OvString ReadRegistryText(HKEY root, const wchar_t* keyPath, const wchar_t* name)
{
    HKEY key;
    if (RegOpenKeyExW(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return OvString();
    OvString text;
    DWORD type = 0, size = 0;
    // The first query only asks for the type and the size in bytes; only string values with a
    // non-empty size are read.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
        // size is in bytes, so 12 bytes give 6 units; one more unit is reserved and zeroed so that
        // a value stored without its terminating zero still ends.
        int units = static_cast<int>(size / sizeof(wchar_t));
        wchar_t* buffer = text.GetBuffer(units + 1);
        buffer[units] = 0;
        bool ok = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
                  ERROR_SUCCESS;
        // -1 takes the length up to the first zero; a failed second read leaves the text empty.
        text.ReleaseBuffer(ok ? -1 : 0);
    }
    RegCloseKey(key);
    return text;
}

// Path is a prefix of folder, ignoring case, over the length of path.
bool IsPrefixOf(const OvString& path, const OvString& folder)
{
    // An empty path would be a prefix of every folder, so it never matches.
    return !path.IsEmpty() && folder.StartsWithNoCase(path);
}

std::wstring Text(const OvString& text) { return std::wstring(text.c_str(), text.Length()); }

// The file helpers take the temp and install folders through their slots; they are filled as
// soon as this file is part of the program (the loader uses it, so whenever it is).
[[maybe_unused]] const bool foldersFilled = [] {
    // The slots call these getters each time, so their users see the block's current contents.
    OvServices().tempFolder = [] { return Text(GetTempFolder()); };
    OvServices().installFolder = [] { return Text(GetInstallFolder()); };
    return true;
}();

}  // namespace

OvString FolderResult(const wchar_t* pathText)
{
    OvString path(pathText);
    if (path.IsEmpty()) return path;
    // With a null buffer the call answers the size needed, including the zero; 0 means the path
    // could not be converted, and the given form is kept.
    DWORD n = GetLongPathNameW(path, nullptr, 0);
    if (n > 0) {
        OvString longPath;
        DWORD got = GetLongPathNameW(path, longPath.GetBuffer(static_cast<int>(n)), n);
        // A result of 0, or one not below n, counts as a failure, so the buffer is emptied and the
        // original path stays.
        longPath.ReleaseBuffer(got > 0 && got < n ? static_cast<int>(got) : 0);
        if (!longPath.IsEmpty()) path = longPath;
    }
    return EnsureTrailingBackslash(path);
}

OvString GetProgramFile()
{
    OvString path;
    // The buffer doubles from MAX_PATH while the name fills it completely: 260, 520 and so on up
    // to 33280. Once size reaches 32768 a name that still fills it gives an empty result.
    for (int size = MAX_PATH;; size *= 2) {
        wchar_t* buffer = path.GetBuffer(size);
        DWORD n = GetModuleFileNameW(nullptr, buffer, size);
        if (n < static_cast<DWORD>(size) || size >= 32768) {
            path.ReleaseBuffer(static_cast<int>(n < static_cast<DWORD>(size) ? n : 0));
            return path;
        }
    }
}

OvString GetProgramFolder()
{
    return FolderResult(GetFolderOfPath(GetProgramFile()));
}

OvString ResolveInstallPath(const wchar_t* wanted, bool* portable)
{
    // The program recorded in the process information block and the running program may differ, so
    // both of their folders take part in the search.
    return ResolveInstallPath(wanted, GetFolderOfPath(OvProcessInfo::GetProgramFile()),
                              GetFolderOfPath(GetProgramFile()), portable);
}

OvString ResolveInstallPath(const wchar_t* wantedText, const OvString& blockProgramFolder,
                            const OvString& runningProgramFolder, bool* portable)
{
    if (portable) *portable = false;
    // The marker beside the block's program wins over every registry entry.
    if (!blockProgramFolder.IsEmpty() && FileExists(EnsureTrailingBackslash(blockProgramFolder) + kPortableMarkerName)) {
        if (portable) *portable = true;
        return blockProgramFolder;
    }
    const OvString wanted(wantedText);
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstallationsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return OvString();
    OvString first;
    OvString chosen;
    wchar_t name[256];
    // Each subkey of the installations key is visited until enumeration reports anything other
    // than success.
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        OvString path = ReadRegistryText(HKEY_LOCAL_MACHINE, OvString(kInstallationsKey) + L"\\" + name, L"Path");
        if (path.IsEmpty()) continue;
        // With a wanted path, only a recorded path equal to it (ignoring case) is accepted; if
        // none is found the result is empty.
        if (!wanted.IsEmpty()) {
            if (path.EqualsNoCase(wanted)) {
                chosen = path;
                break;
            }
            continue;
        }
        if (IsPrefixOf(path, blockProgramFolder) || IsPrefixOf(path, runningProgramFolder)) {
            chosen = path;
            break;
        }
        if (first.IsEmpty()) first = path;
    }
    RegCloseKey(key);
    // With no prefix match, the first recorded installation in enumeration order is the fallback;
    // this never applies when a wanted path was given.
    if (chosen.IsEmpty() && wanted.IsEmpty()) chosen = first;
    return chosen;
}

OvString GetInstallFolder()
{
    OvProcessInfoBlock* block = OvProcessInfo::Block();
    return block ? FolderResult(OvProcessInfo::ReadPath(block->installFolder)) : OvString();
}

void SetInstallFolder(const wchar_t* path, bool alsoData, bool log)
{
    OvProcessInfoBlock* block = OvProcessInfo::Block();
    if (!block) return;
    // With alsoData the data root and libraries folders become the install folder as well, so
    // GetDataFolder then gives the install folder + "Data\".
    const OvString folder = EnsureTrailingBackslash(path);
    OvProcessInfo::StorePath(block->installFolder, folder);
    if (alsoData) {
        OvProcessInfo::StorePath(block->dataRootFolder, folder);
        OvProcessInfo::StorePath(block->librariesFolder, folder);
    }
    if (log && GetToolsInterface(false))
        OutputDebugStringW(OvFormat(L"Orvane install path (process: %d): %s\r\n",
                                    static_cast<int64_t>(GetCurrentProcessId()), folder));
}

void SetDataRootFolder(const wchar_t* path)
{
    if (OvProcessInfoBlock* block = OvProcessInfo::Block())
        OvProcessInfo::StorePath(block->dataRootFolder, EnsureTrailingBackslash(path));
}

void SetLibrariesFolder(const wchar_t* path)
{
    if (OvProcessInfoBlock* block = OvProcessInfo::Block())
        OvProcessInfo::StorePath(block->librariesFolder, EnsureTrailingBackslash(path));
}

OvString GetLibrariesFolder()
{
    OvProcessInfoBlock* block = OvProcessInfo::Block();
    return block ? FolderResult(OvProcessInfo::ReadPath(block->librariesFolder)) : OvString();
}

OvString GetDataFolder()
{
    OvProcessInfoBlock* block = OvProcessInfo::Block();
    OvString root = block ? OvProcessInfo::ReadPath(block->dataRootFolder) : OvString();
    if (root.IsEmpty() && block) root = OvProcessInfo::ReadPath(block->installFolder);
    return FolderResult(EnsureTrailingBackslash(root) + L"Data");
}

OvString GetApplicationDataFolder()
{
    OvProcessInfoBlock* block = OvProcessInfo::Block();
    return block ? FolderResult(OvProcessInfo::ReadPath(block->applicationDataFolder)) : OvString();
}

bool IsPortableInstallation()
{
    OvProcessInfoBlock* block = OvProcessInfo::Block();
    return block && block->portable;
}

OvString GetGenericFolder()
{
    OvString folder;
    if (OvProductInfo* product = GetProductInfo()) {
        // The receiver fills folder through its setter in this module, not in the library.
        OvDllString receiver(folder);
        product->QueryProductFolder(receiver);
    }
    if (!folder.IsEmpty()) return FolderResult(folder);
    OvString appData = GetApplicationDataFolder();
    // With no answer from the product and no application-data folder, the result is empty.
    return appData.IsEmpty() ? appData : FolderResult(appData + L"Orvane\\Generic");
}

OvString GetTempFolder()
{
    OvString folder;
    if (IOvSettingsSection* properties = GetSettingsSection(L"Properties")) {
        OvDllString receiver(folder);
        properties->QueryString(L"File Location - Temp Location", L"", receiver);
    }
    if (!folder.IsEmpty()) {
        folder = EnsureTrailingBackslash(folder) + L"Orvane\\";
        // A folder that cannot be created is dropped so that the next choice is tried; if no
        // choice works, FolderResult of an empty text stays empty.
        if (!CreateDirectoryPath(folder, false)) folder.Empty();
    }
    if (folder.IsEmpty()) {
        OvString generic = GetGenericFolder();
        if (!generic.IsEmpty()) {
            folder = generic + L"Temp\\";
            if (!CreateDirectoryPath(folder, false)) folder.Empty();
        }
    }
    return FolderResult(folder);
}

OvString GetMyMusicFolder()
{
    OvString folder = ShellFolder(CSIDL_MYMUSIC);
    if (!folder.IsEmpty()) return folder;
    folder = ShellFolder(CSIDL_PERSONAL);
    if (folder.IsEmpty()) {
        OvString install = GetInstallFolder();
        // The trailing backslash is cut first so that GetFolderOfPath gives the install folder's
        // parent rather than the install folder itself.
        if (!install.IsEmpty()) folder = GetFolderOfPath(install.Left(install.Length() - 1));
    }
    // A fallback path that already contains "My Music" is used as it is; otherwise "My Music" is
    // appended to it.
    const bool hasMyMusic = OvTextSearch(false).Find(folder, folder.Length(), L"My Music", 8, 0) >= 0;
    return hasMyMusic ? FolderResult(folder) : FolderResult(EnsureTrailingBackslash(folder) + L"My Music");
}

OvString GetStoredSkinPath()
{
    OvProductInfo* product = GetProductInfo();
    // The product description may name another settings entry for the chosen skin; without a
    // description, "Standard View Skin" is used.
    const OvString key =
        product ? product->GetString(L"/*/General/MegaSkinKey", L"Standard View Skin") : OvString(L"Standard View Skin");
    OvString folder;
    if (IOvSettingsSection* properties = GetSettingsSection(L"Properties")) {
        OvDllString receiver(folder);
        properties->QueryString(key, L"", receiver);
    }
    folder = EnsureTrailingBackslash(folder);
    // A stored folder that fails the skin check gives an empty result.
    return IsStandardViewSkin(folder) ? folder : OvString();
}

bool IsStandardViewSkin(const wchar_t* folderText)
{
    const OvString folder(folderText);
    if (folder.IsEmpty()) return false;
    OvXmlDocument document;
    // A failed load is tolerated when the document still holds text; only a failed load with no
    // text refuses.
    if (!document.LoadFile(EnsureTrailingBackslash(folder) + L"main.xml") && document.GetText().IsEmpty()) return false;
    if (!document.FindElement(L"/KDMS")) return false;
    const int root = document.GetCurrentElement();

    OvProductInfo* product = GetProductInfo();
    OvStringArray styles;
    styles.Split(product ? product->GetString(L"/*/General/MegaSkinStyles", L"") : OvString(), L";");
    // With no allowed styles configured, one empty style is added, so only a skin whose style
    // attribute reads empty passes.
    if (styles.IsEmpty()) styles.Add(OvString());

    const float version = static_cast<float>(ParseDouble(document.GetAttribute(root, L"version")));
    // The check is written negated so that a NaN is also refused, since every comparison with NaN
    // is false; e.g. 3.005 passes and 3.02 fails.
    if (!(fabsf(version - 3.0f) < 0.01f)) return false;
    if (styles.FindInArray(document.GetAttribute(root, L"style"), false) < 0) return false;
    return document.FindChildElement(L"MAINFRAME", true);
}

OvString GetSkinsFolder()
{
    OvString install = GetInstallFolder();
    return install.IsEmpty() ? install : FolderResult(install + L"Skins");
}

OvString GetMiniViewSkinsFolder()
{
    return FolderResult(GetSkinsFolder() + L"Mini View");
}

OvString GetStandardViewSkinsFolder()
{
    return FolderResult(GetSkinsFolder() + L"Standard View");
}

OvString GetLoungeViewSkinsFolder()
{
    return FolderResult(GetSkinsFolder() + L"Lounge View");
}

OvString GetProgramFilesFolder()
{
    OvString folder =
        ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir");
    // When the registry value is missing, the usual default folder is assumed.
    return FolderResult(folder.IsEmpty() ? OvString(L"C:\\Program Files\\") : folder);
}

OvString GetSystemFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    // n is 0 on failure and MAX_PATH or more when the buffer is too small; both cases give an
    // empty result.
    return n > 0 && n < MAX_PATH ? FolderResult(path) : OvString();
}

OvString GetWindowsFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    UINT n = GetWindowsDirectoryW(path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? FolderResult(path) : OvString();
}

OvString GetFontsFolder()
{
    OvString windows = GetWindowsFolder();
    return windows.IsEmpty() ? windows : FolderResult(windows + L"Fonts");
}

OvString GetCommonProgramsFolder() { return ShellFolder(CSIDL_COMMON_PROGRAMS); }
OvString GetCommonDesktopFolder() { return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY); }
OvString GetUserApplicationDataFolder() { return ShellFolder(CSIDL_APPDATA); }
