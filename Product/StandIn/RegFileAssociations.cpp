/*
 * RegFileAssociations reads the product description beside the program and builds
 * OvAssociationKeys from it. It then compares the stored selection of media types with the list
 * applied last time. Extensions that are no longer chosen are given back, and each chosen one is
 * associated. The chosen list is then stored as the new applied list, and the shell is notified.
 */
#include "Product/StandIn/RegFileAssociations.h"

#include "Core/Runtime/OvAssociationKeys.h"
#include "Core/Text/OvStringArray.h"
#include "Product/StandIn/FinishInstall.h"

#include <windows.h>
#include <shlobj.h>

namespace {

constexpr wchar_t kSelectionValue[] = L"File Associations - Selected Media Types";
constexpr wchar_t kAppliedValue[] = L"File Associations - Applied Media Types";

OvString IniValue(const OvString& ini, const wchar_t* name)
{
    wchar_t value[512] = {};
    GetPrivateProfileStringW(L"Product", name, L"", value, 512, ini);
    return value;
}

// The extensions of a stored list, without dots, each once (ignoring case).
OvStringArray Extensions(const OvString& list)
{
    OvStringArray parts;
    parts.Split(list, L";", true);
    OvStringArray extensions;
    for (OvString part : parts) {
        while (part.StartsWith(L".")) part = part.Mid(1);
        if (!part.IsEmpty() && extensions.FindInArray(part, false) < 0) extensions.Add(part);
    }
    return extensions;
}

void Note(const OvString& text)
{
    RecordCall(std::wstring(L"file associations: ") + text.c_str());
}

}  // namespace

int RegFileAssociations()
{
    wchar_t program[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const OvString path(program);
    const OvString ini = path.Left(path.ReverseFind(L'\\') + 1) + L"ProductInfo.ini";
    const OvString name3 = IniValue(ini, L"Name3");
    if (name3.IsEmpty()) {
        Note(L"no product description beside the program");
        return 1;
    }
    OvAssociationKeys keys(OvAssociationKeys::MakeProductKey(IniValue(ini, L"Name0"), IniValue(ini, L"Version")),
                           IniValue(ini, L"DocumentExtension"));
    keys.SetReport([](const wchar_t* operation, const OvString& text) { Note(OvString(operation) + L": " + text); });

    const OvRegistryRoot settings{HKEY_CURRENT_USER, OvString(), L"HKEY_CURRENT_USER"};
    const OvString properties = L"Software\\Orvane\\" + name3 + L"\\Properties";
    HKEY key = keys.CreateKey(settings, properties);
    // Without the settings key the program exits with 0, treating it as nothing to do.
    if (!key) return 0;
    OvString stored;
    // A missing selection means nothing to compare, so no association is touched.
    if (!OvAssociationKeys::ReadString(key, kSelectionValue, stored)) {
        Note(L"no stored selection: nothing to do");
        RegCloseKey(key);
        return 0;
    }
    OvString appliedText;
    // A missing applied value leaves the text empty, so nothing is given back.
    OvAssociationKeys::ReadString(key, kAppliedValue, appliedText);
    const OvStringArray chosen = Extensions(stored);
    const OvStringArray applied = Extensions(appliedText);
    Note(L"product key \"" + keys.ProductKey() + L"\", chosen \"" + chosen.Join(L";") + L"\", associated before \"" +
         applied.Join(L";") + L"\"");

    int givenBack = 0;
    // Only extensions applied before and not chosen now are given back. With "png;gif" applied and
    // "png;jpg" chosen, gif is given back, and png and jpg are associated.
    for (const OvString& extension : applied) {
        if (chosen.FindInArray(extension, false) >= 0) continue;
        keys.UnassociateExtension(L"." + extension);
        ++givenBack;
    }
    int associated = 0;
    for (const OvString& extension : chosen) {
        const OvString dotted = L"." + extension;
        // ".dat" is never associated, but it stays in chosen, so it is still written to the
        // applied record.
        if (dotted.EqualsNoCase(L".dat")) continue;
        keys.AssociateExtension(dotted, keys.GetProgId(dotted));
        ++associated;
    }
    const OvString record = chosen.Join(L";");
    // The applied record holds the whole chosen list, so the next run compares against exactly
    // this selection.
    keys.SetValueWithBackup(key, settings.Shown(properties), kAppliedValue, &record, false);
    RegCloseKey(key);

    // SHCNE_ASSOCCHANGED makes the shell reload associations and icons without a logoff.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    Note(OvString(L"done: ") + std::to_wstring(associated).c_str() + L" associated, " +
         std::to_wstring(givenBack).c_str() + L" given back; the shell was told");
    return 0;
}
