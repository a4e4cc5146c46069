/*
 * Resolves a resource name to the full path of an existing file below the product's data folder.
 * FindResourceFile picks the folder list of the requested kind, custom folders before default
 * ones, and FindIn probes each folder in order. Image names also try every known extension, with a
 * skin-specific variant first. Webpage folders add a language subfolder and fall back to English.
 */
#include "Install/Engine/ResourceFiles.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvStringArray.h"
#include "Install/InstallConfiguration.h"

namespace {

OvString LanguageFolderName()
{
    IOvTools* tools = GetToolsInterface(false);
    IOvLanguageService* language = tools ? tools->GetLanguage() : nullptr;
    OvString name;
    if (language) {
        OvDllString receiver(name);
        language->QueryLanguageName(receiver);
    }
    // English when the tools library or its language service is unavailable or names no language.
    return name.IsEmpty() ? OvString(L"English") : name;
}

OvString SkinName()
{
    IOvTools* tools = GetToolsInterface(false);
    IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
    OvString folder;
    if (skin) {
        OvDllString receiver(folder);
        skin->QuerySkinFolder(receiver);
    }
    while (folder.EndsWith(L"\\")) folder = folder.Left(folder.Length() - 1);
    const int slash = folder.ReverseFind(L'\\');
    return slash >= 0 ? folder.Mid(slash + 1) : folder;
}

// "<base><name>\<language>\", or with "English" when the language's folder does not exist.
OvString WebpagesFolder(const OvString& base, const wchar_t* name)
{
    const OvString folder = base + name + L"\\" + LanguageFolderName() + L"\\";
    return DirectoryExists(folder) ? folder : base + name + L"\\English\\";
}

OvStringArray FoldersOf(int kind, const OvString& base)
{
    switch (kind) {
    case kResourcesCustomThenDefault: return {base + L"Custom Resources\\", base + L"Default Resources\\"};
    case kResourcesDefault: return {base + L"Default Resources\\"};
    case kResourcesCustom: return {base + L"Custom Resources\\"};
    case kArtCustomThenDefault: return {base + L"Custom Art\\", base + L"Default Art\\"};
    case kArtDefault: return {base + L"Default Art\\"};
    case kArtCustom: return {base + L"Custom Art\\"};
    case kWebpagesDefault: return {WebpagesFolder(base, L"Default Webpages")};
    case kWebpagesCustom: return {WebpagesFolder(base, L"Custom Webpages")};
    // kWebpagesCustomThenDefault and unknown kinds give no folders; FindResourceFile handles the
    // combined webpages kind itself.
    default: return {};
    }
}

OvString FindIn(const OvStringArray& folders, const OvString& name)
{
    static const wchar_t* const kImagePrefix = L"image:";
    const bool image = name.Left(6).EqualsNoCase(kImagePrefix);
    const OvString title = image ? name.Mid(6) : name;
    const OvString skin = image ? SkinName() : OvString();
    static const wchar_t* const extensions[] = {L".png", L".jpg", L".gif", L".bmp", L".tif"};
    for (const OvString& folder : folders) {
        if (!image) {
            if (FileExists(folder + title)) return folder + title;
            continue;
        }
        // Extensions are tried in order, each with the skinned name before the plain one. So
        // image:Logo with skin Dark tries Logo - Dark.png, Logo.png, Logo - Dark.jpg and so on,
        // and a plain .png wins over a skinned .jpg. The next folder is tried only when all of
        // these fail.
        for (const wchar_t* extension : extensions) {
            if (!skin.IsEmpty() && FileExists(folder + title + L" - " + skin + extension))
                return folder + title + L" - " + skin + extension;
            if (FileExists(folder + title + extension)) return folder + title + extension;
        }
    }
    return OvString();
}

}  // namespace

OvString ResourceBaseFolder()
{
    const OvString install = InstallConfig().installDirectory;
    return install.IsEmpty() ? GetDataFolder() : EnsureTrailingBackslash(install) + L"Data\\";
}

OvString FindResourceFile(int kind, const wchar_t* nameText)
{
    const OvString name(nameText);
    if (name.IsEmpty()) return OvString();
    const OvString base = ResourceBaseFolder();
    // The combined webpages kind runs two separate look-ups, so each folder makes its own check
    // for the language subfolder.
    if (kind == kWebpagesCustomThenDefault) {
        const OvString found = FindIn(FoldersOf(kWebpagesCustom, base), name);
        return found.IsEmpty() ? FindIn(FoldersOf(kWebpagesDefault, base), name) : found;
    }
    return FindIn(FoldersOf(kind, base), name);
}
