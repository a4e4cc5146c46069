/*
 * Supplies the catalogue's inputs from this machine. The catalogue file is looked up in a data
 * folder, and product strings and features come from the product description. Input plug-ins are
 * the subkeys of the settings key's "Plugins\Input". A plug-in's version is the DWORD "IVersion",
 * read from the settings key first and the machine key second; the value 4 wins over any other.
 */
#include "Install/Associations/CProductCatalogueSources.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Install/Associations/CResourceFiles.h"

namespace {

// The DWORD value "IVersion" of the key. It is -1 when the key cannot be opened, the value is
// missing or the value is not a DWORD.
int ReadIVersion(HKEY base, const OvString& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(base, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG result = RegQueryValueExW(key, L"IVersion", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD ? static_cast<int>(value) : -1;
}

}  // namespace

CProductCatalogueSources::CProductCatalogueSources()
    : CProductCatalogueSources(HKEY_CURRENT_USER, nullptr, HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvane\\Kestrel Deck",
                               nullptr)
{
    // The default settings key comes from the product description's name form 3; without a
    // description the key keeps what the delegated constructor gave it.
    OvProductInfo* info = GetProductInfo();
    if (info) settingsKey_ = OvString(L"Software\\Orvane\\") + info->GetName(3);
}

CProductCatalogueSources::CProductCatalogueSources(HKEY settingsBase, const wchar_t* settingsKey, HKEY machineBase,
                                                   const wchar_t* machineKey, const wchar_t* dataFolder)
    : settingsBase_(settingsBase),
      settingsKey_(settingsKey),
      machineBase_(machineBase),
      machineKey_(machineKey),
      dataFolder_(dataFolder)
{
}

OvString CProductCatalogueSources::FindCatalogueFile()
{
    // An empty dataFolder falls back to the shared data folder, and that folder is also used to
    // build the reported path below.
    const OvString folder = dataFolder_.IsEmpty() ? CResourceFiles::DataFolder() : dataFolder_;
    const OvString found = CResourceFiles::Find(0, L"FileAssociations.xml", folder);
    // The path tried, for the report, when there is none.
    return found.IsEmpty() ? folder + L"Default Resources\\FileAssociations.xml" : found;
}

OvString CProductCatalogueSources::GetProductString(const wchar_t* path)
{
    return ::GetProductString(path);
}

bool CProductCatalogueSources::HasFeature(int number)
{
    OvProductInfo* info = GetProductInfo();
    // With no product description, every feature counts as present.
    return !info || info->HasFeature(number);
}

OvStringArray CProductCatalogueSources::ListInputPlugins()
{
    OvStringArray names;
    // Without a settings key there are no plug-ins to list.
    if (settingsKey_.IsEmpty()) return names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(settingsBase_, settingsKey_ + L"\\Plugins\\Input", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // Reset on every round, because the call overwrites length with the number of characters
        // copied.
        DWORD length = 256;
        const LONG result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // A name longer than the buffer (ERROR_MORE_DATA) is skipped and enumeration goes on with
        // the next index. Any other failure, ERROR_NO_MORE_ITEMS included, ends the loop.
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) break;
        names.Add(OvString(name, static_cast<int>(length)));
    }
    RegCloseKey(key);
    return names;
}

int CProductCatalogueSources::GetInputPluginVersion(const OvString& name)
{
    const int stored = settingsKey_.IsEmpty() ? -1 : ReadIVersion(settingsBase_, settingsKey_ + L"\\Plugins\\Input\\" + name);
    // Only 4 is preferred. For example, settings 3 and machine 4 give 4; settings 3 and machine 2
    // give 3; neither present gives -1.
    if (stored == 4) return stored;
    const int machine = ReadIVersion(machineBase_, machineKey_ + L"\\Plugins\\Input\\" + name);
    return machine == 4 ? machine : stored;
}
