/*
 * Creates the product's shell links and the starting state of the shortcuts page. CreateShortcuts
 * is the entry point: unless the install is portable, it runs the Start Menu, Quick Launch and
 * desktop steps in that order, and each step goes through CreateShortcut. Paths come from the
 * product information and the install configuration. The Start Menu step stores the product's
 * Start Menu version in the product settings, and DefaultShortcutChoice reads it back on a later
 * run.
 */
#include "Install/Engine/Shortcuts.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Core/Text/OvStringNumbers.h"
#include "Install/Engine/EngineTargets.h"
#include "Install/Engine/InstallationRecords.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/Engine/ResourceFiles.h"
#include "Install/InstallConfiguration.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cwctype>
#include <string>

namespace {

constexpr wchar_t kScope[] = L"CreateShortcuts";

// Product information can be absent, so each helper below checks for null and falls back to an
// empty string or false.
OvProductInfo* Product()
{
    return GetProductInfo();
}

OvString ProductName(int form)
{
    OvProductInfo* info = Product();
    return info ? info->GetName(form) : OvString();
}

OvString InstallFolder()
{
    return EnsureTrailingBackslash(InstallConfig().installDirectory);
}

OvString MainProgram()
{
    OvProductInfo* info = Product();
    return InstallFolder() + (info ? info->GetMainFileName() : OvString());
}

OvString LauncherPath()
{
    OvProductInfo* info = Product();
    if (!info) return OvString();
    // A launcher path given in the product description is used as it stands; only an empty one
    // falls back to the launcher file in the install folder.
    const OvString path = info->GetString(L"/*/Product/LauncherPath", L"");
    return path.IsEmpty() ? InstallFolder() + info->GetLauncherFileName() : path;
}

bool HasFeature(int number)
{
    OvProductInfo* info = Product();
    return info && info->HasFeature(number);
}

// The link through the ANSI interface, for systems without the wide one.
HRESULT FillAnsiLink(IUnknown* object, const wchar_t* target, const wchar_t* arguments, const wchar_t* folder,
                     const wchar_t* icon)
{
    IShellLinkA* link = nullptr;
    HRESULT hr = object->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&link));
    if (FAILED(hr)) return hr;
    // Converts to the active code page. With length -1 the size counts the terminator, and a
    // failed conversion leaves a one-character buffer holding only the terminator, so an empty
    // string is passed.
    auto ansi = [](const wchar_t* text) {
        const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        std::string out(bytes > 0 ? bytes : 1, '\0');
        if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], bytes, nullptr, nullptr);
        return out;
    };
    // Same order as the wide branch of CreateShortcut: the steps stop at the first failure, and
    // its code is returned after the interface is released.
    hr = link->SetPath(ansi(target).c_str());
    if (SUCCEEDED(hr)) hr = link->SetDescription("");
    if (SUCCEEDED(hr)) hr = link->SetArguments(ansi(arguments).c_str());
    if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(ansi(folder).c_str());
    if (SUCCEEDED(hr) && *icon) hr = link->SetIconLocation(ansi(icon).c_str(), 0);
    link->Release();
    return hr;
}

}  // namespace

bool CreateShortcut(const wchar_t* linkPath, const wchar_t* target, const wchar_t* argumentsText,
                    const wchar_t* iconText)
{
    const wchar_t* arguments = argumentsText ? argumentsText : L"";
    const wchar_t* icon = iconText ? iconText : L"";
    // A missing target is logged and skipped before COM is touched.
    if (!FileExists(target)) {
        OvLogWrite(L"CreateShortcut", OvFormat(L"%s: left out, no target %s", linkPath, target));
        return false;
    }
    // COM may not be initialised on this thread yet; a balanced initialisation is harmless.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IUnknown* object = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&object));
    // The target's folder, without the backslash but for a drive root ("C:\").
    OvString folder = GetFolderOfPath(target);
    // Example: "C:\Tools\" becomes "C:\Tools", while "C:\" (three characters) keeps its backslash,
    // because "C:" alone would mean the drive's current folder.
    if (folder.Length() > 3 && folder.EndsWith(L"\\")) folder = folder.Left(folder.Length() - 1);
    if (SUCCEEDED(hr)) {
        IShellLinkW* link = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(&link)))) {
            hr = link->SetPath(target);
            if (SUCCEEDED(hr)) hr = link->SetDescription(L"");
            if (SUCCEEDED(hr)) hr = link->SetArguments(arguments);
            if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(folder);
            if (SUCCEEDED(hr) && *icon) hr = link->SetIconLocation(icon, 0);
            link->Release();
        } else {
            hr = FillAnsiLink(object, target, arguments, folder, icon);
        }
    }
    if (SUCCEEDED(hr)) {
        IPersistFile* file = nullptr;
        // The link is written only when every property was set; TRUE makes linkPath the object's
        // current file.
        hr = object->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(hr)) {
            hr = file->Save(linkPath, TRUE);
            file->Release();
        }
    }
    if (object) object->Release();
    // Only a successful CoInitializeEx is matched here, S_FALSE for an already initialised thread
    // included; a failed one, such as on a thread in another apartment model, gets no
    // CoUninitialize.
    if (SUCCEEDED(com)) CoUninitialize();
    if (SUCCEEDED(hr))
        OvLogWrite(L"CreateShortcut", OvFormat(L"%s -> %s%s%s (icon: %s): done", linkPath, target, *arguments ? L" " : L"",
                                               arguments, *icon ? icon : L"none"));
    else
        OvLogWrite(L"CreateShortcut", OvFormat(L"%s: failed (0x%X: %s)", linkPath, static_cast<unsigned>(hr),
                                               SystemErrorText(static_cast<DWORD>(hr))));
    return SUCCEEDED(hr);
}

int ProductStartMenuVersion()
{
    OvProductInfo* info = Product();
    OvString text = info ? info->GetString(L"/*/Installer/StartMenuVersion", L"") : OvString();
    text.Trim();
    // Decimal digits with an optional sign, nothing else; anything else counts as 0.
    int at = (text.Length() > 0 && (text[0] == L'-' || text[0] == L'+')) ? 1 : 0;
    if (at >= text.Length()) return 0;
    for (int i = at; i < text.Length(); ++i)
        if (!iswdigit(text[i])) return 0;
    return static_cast<int>(wcstol(text, nullptr, 10));
}

OvString StartMenuFolder()
{
    OvProductInfo* info = Product();
    // Without a configured name the product's name form 1 is used; without product information the
    // name is empty and is refused below.
    OvString name = info ? info->GetString(L"/*/Installer/StartMenuFolder", info->GetName(1)) : OvString();
    name.Trim();
    // The folder is deleted before it is made again: a name that would lead to the programs
    // folder itself or out of it is refused.
    if (name.IsEmpty() || name.Find(L'\\') >= 0 || name.Find(L'/') >= 0 || name.Find(L':') >= 0 || name.Equals(L".") ||
        name.Equals(L".."))
        return OvString();
    return TargetCommonProgramsFolder() + name + L"\\";
}

OvString QuickLaunchShortcutPath()
{
    return TargetUserApplicationDataFolder() + L"Microsoft\\Internet Explorer\\Quick Launch\\" + ProductName(1) +
           L".lnk";
}

OvString DesktopShortcutPath()
{
    return TargetCommonDesktopFolder() + ProductName(1) + L".lnk";
}

void CreateStartMenuShortcuts()
{
    OvLogScope scope(L"CreateStartMenuShortcuts");
    // The version is written before the folder name is checked, so it is stored even when no Start
    // Menu links are made.
    CProductSettings(L"CreateStartMenuShortcuts").SetInt(L"Installer", L"Start Menu Version", ProductStartMenuVersion());
    const OvString folder = StartMenuFolder();
    if (folder.IsEmpty() || ProductName(1).IsEmpty()) {
        scope.Log(L"No usable Start Menu folder name: no Start Menu shortcuts");
        return;
    }
    // Rebuilt from scratch: links that are no longer wanted go.
    DeleteDirectory(folder, nullptr, nullptr);
    // RemoveDirectoryW only removes an empty folder and its result is ignored; CreateDirectoryPath
    // below decides whether the step goes on.
    RemoveDirectoryW(WithLongPathPrefix(folder));
    if (!CreateDirectoryPath(folder, false)) {
        const DWORD error = GetLastError();
        scope.Log(OvFormat(L"%s could not be created (%d: %s)", folder, static_cast<int64_t>(error),
                           SystemErrorText(error)));
        return;
    }
    const OvString name = ProductName(1);
    const OvString install = InstallFolder();
    // A failed link is only logged by CreateShortcut, so the links after it are still tried.
    CreateShortcut(folder + name + L".lnk", MainProgram(), L"",
                   FindResourceFile(kArtCustomThenDefault, L"Application.ico"));
    if (HasFeature(104))
        CreateShortcut(folder + TranslateText(L"Aurora Server") + L".lnk", LauncherPath(), L"/AuroraServer",
                       FindResourceFile(kArtCustomThenDefault, L"Server.ico"));
    CreateShortcut(folder + L"Uninstall " + name + L".lnk", install + kUninstallProgramName, L"", L"");
    if (HasFeature(24))
        CreateShortcut(folder + TranslateText(L"Disc Painter") + L".lnk", install + L"DiscPainter.exe", L"", L"");
    if (HasFeature(22))
        CreateShortcut(folder + TranslateText(L"Clip Workshop") + L".lnk", install + L"Clip Workshop.exe", L"", L"");
}

void CreateQuickLaunchShortcut()
{
    const OvString link = QuickLaunchShortcutPath();
    const OvString folder = GetFolderOfPath(link);
    // An existing folder is used as it is; only a missing one is created, and a failure skips the
    // link.
    if (!DirectoryExists(folder) && !CreateDirectoryPath(folder, false)) {
        const DWORD error = GetLastError();
        OvLogWrite(L"CreateQuickLaunchShortcut", OvFormat(L"%s could not be created (%d: %s)", folder,
                                                          static_cast<int64_t>(error), SystemErrorText(error)));
        return;
    }
    CreateShortcut(link, MainProgram(), L"", FindResourceFile(kArtCustomThenDefault, L"application.ico"));
}

void CreateDesktopShortcut()
{
    CreateShortcut(DesktopShortcutPath(), MainProgram(), L"", FindResourceFile(kArtCustomThenDefault, L"application.ico"));
}

void CreateShortcuts(bool startMenu, bool desktop, bool quickLaunch)
{
    OvLogScope scope(kScope);
    scope.Log(OvFormat(L"Start Menu: %d, desktop: %d, Quick Launch: %d, portable: %d", startMenu ? 1 : 0,
                       desktop ? 1 : 0, quickLaunch ? 1 : 0, InstallConfig().portable ? 1 : 0));
    if (InstallConfig().portable) return;
    if (startMenu) CreateStartMenuShortcuts();
    if (quickLaunch) CreateQuickLaunchShortcut();
    if (desktop) CreateDesktopShortcut();
}

bool ShortcutsPageSkips()
{
    const InstallConfiguration& config = InstallConfig();
    return config.silent || config.express || config.portable;
}

ShortcutChoice DefaultShortcutChoice()
{
    const InstallConfiguration& config = InstallConfig();
    // First install: update is false, so all three boxes start checked, except the Start Menu when
    // the stored version equals the product's. Express update: the same Start Menu rule, with
    // desktop and Quick Launch unchecked. Custom update: everything unchecked, and stored is
    // logged as -1.
    const bool update = config.previousInstallFound && !config.portable;
    const bool customUpdate = update && !config.express;
    ShortcutChoice choice;
    choice.startMenu = !customUpdate;
    int stored = -1;
    if (!customUpdate) {
        // A missing stored value reads as -1, which matches only a product version of -1, so an
        // unrecorded layout keeps the box checked.
        stored = CProductSettings(L"CShortcutsPpg::InitializeDefaults").GetInt(L"Installer", L"Start Menu Version", -1);
        if (stored == ProductStartMenuVersion()) choice.startMenu = false;
    }
    choice.desktop = choice.quickLaunch = !update;
    OvLogWrite(L"CShortcutsPpg::InitializeDefaults",
               OvFormat(L"Update: %d, Express: %d, stored Start Menu Version: %d, product's: %d -> Start Menu: %d, "
                        L"desktop: %d, Quick Launch: %d",
                        update ? 1 : 0, config.express ? 1 : 0, stored, ProductStartMenuVersion(),
                        choice.startMenu ? 1 : 0, choice.desktop ? 1 : 0, choice.quickLaunch ? 1 : 0));
    return choice;
}

void StoreCreateStartMenu(bool startMenu)
{
    CProductSettings(L"CShortcutsPpg::OnNext").SetInt(L"Installer", L"Create Start Menu", startMenu ? 1 : 0);
}

bool ApplyShortcutChoice(const ShortcutChoice& choice)
{
    CreateShortcuts(choice.startMenu, choice.desktop, choice.quickLaunch);
    // Failures inside CreateShortcuts are only logged.
    return true;
}
