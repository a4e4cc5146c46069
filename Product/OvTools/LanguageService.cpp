/*
 * Lists the installation languages, finds the current one, and supplies translated text.
 * AvailableLanguages puts the built-in English first and then adds each .lng file in the library
 * folder's Languages subfolder. CurrentLanguage reads the stored General setting, using the
 * product description's value as the default. LoadTranslations reloads the .lng document only when
 * the current language changes, so Translate can call it before every text. ShowLanguageSelection
 * writes the user's choice back to that same setting, and the next Translate then loads the new
 * language.
 */
#include "Product/OvTools/LanguageService.h"

#include "Product/OvTools/ButtonDialog.h"
#include "Core/Files/OvFileSystem.h"
#include "Product/StandInRecord/StandInRecord.h"
#include "Product/OvTools/ToolsLibrary.h"

namespace {
const wchar_t* const kBuiltIn = L"English";
}

OvStringArray LanguageService::AvailableLanguages() const
{
    OvStringArray languages{kBuiltIn};
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(library_.Folder() + L"Languages\\*.lng", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            OvString name(found.cFileName);
            // Drops the four characters of ".lng", so "French.lng" is listed as "French". A file
            // named for English in any case is skipped because English is already first.
            name = name.Left(name.Length() - 4);
            if (!name.EqualsNoCase(kBuiltIn)) languages.Add(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return languages;
}

OvString LanguageService::CurrentLanguage() const
{
    OvString fallback = library_.Product().IsLoaded() ? library_.Product().GetString(L"/*/General/Language", kBuiltIn)
                                                      : OvString(kBuiltIn);
    OvString language = fallback;
    OvDllString receiver(language);
    if (SettingsSection* settings = library_.Settings(L"General"))
        settings->QueryString(L"Language", fallback, receiver);
    // An empty stored value falls back to English rather than leaving the language unnamed.
    return language.IsEmpty() ? OvString(kBuiltIn) : language;
}

void LanguageService::LoadTranslations()
{
    OvString language = CurrentLanguage();
    // Loading happens once per language: later calls for the same language return at once, even if
    // that earlier load failed.
    if (loaded_ && language.EqualsNoCase(loadedLanguage_)) return;
    loaded_ = true;
    loadedLanguage_ = language;
    // Clears the previous language's entries first, so English or a failed load leaves every text
    // untranslated.
    translations_ = IniDocument();
    if (language.EqualsNoCase(kBuiltIn)) return;
    OvString file = library_.Folder() + L"Languages\\" + language + L".lng";
    OvString error;
    if (!translations_.Load(file, true, error)) library_.Diagnostics().Log(L"LanguageService::Load", error);
}

void LanguageService::Translate(const wchar_t* text, OvDllString& result)
{
    StandInRecord(L"Translate");
    LoadTranslations();
    // Text with no entry leaves result as the caller passed it in.
    if (translations_.Has(L"Translations", text)) result.Set(translations_.Get(L"Translations", text));
}

bool LanguageService::ShowLanguageSelection(HWND owner)
{
    OvStringArray languages = AvailableLanguages();
    OvString current = CurrentLanguage();
    int selected = 0;
    for (int i = 0; i < languages.GetCount(); ++i)
        if (languages[i].EqualsNoCase(current)) selected = i;
    int chosen = ButtonDialog::Choose(owner, L"Language", L"Choose the language of the installation:", languages,
                                      selected);
    library_.Diagnostics().Log(L"LanguageService::ShowLanguageSelection",
                               chosen >= 0 ? (L"Chosen: " + languages[chosen]).c_str() : L"Closed without a choice");
    if (chosen < 0) return false;
    SettingsSection* settings = library_.Settings(L"General");
    return settings && settings->SetString(L"Language", languages[chosen]);
}
