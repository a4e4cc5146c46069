/*
 * Provides the library object and its exported entry points. DllMain records the module handle,
 * GetOvToolsDLL creates the single ToolsLibrary on the first request with a matching interface
 * version, and an unload by FreeLibrary deletes it. Initialize and Uninitialize are counted: only
 * the first opens the log and the thread service, and only the last closes the thread service.
 * Settings sections are created on demand, keyed by lower-cased name, once a product description
 * has loaded.
 */
#include "Product/OvTools/ToolsLibrary.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvStringFormat.h"
#include "Product/StandInRecord/StandInRecord.h"

namespace {

OvString ModuleFolder(HMODULE module)
{
    // The zeroed buffer has one slot more than GetModuleFileNameW may fill, so a truncated path
    // still ends in a terminator.
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return GetFolderOfPath(path);
}

HMODULE thisModule = nullptr;
ToolsLibrary* library = nullptr;

}  // namespace

ToolsLibrary::ToolsLibrary(HMODULE module)
    : folder_(ModuleFolder(module)), product_(folder_), boxes_(log_), skin_(log_, windows_), language_(*this), windows_(log_)
{
    // This makes windows_ reachable through WindowServices until the destructor clears it.
    WindowServices::SetInstance(&windows_);
}

ToolsLibrary::~ToolsLibrary()
{
    WindowServices::SetInstance(nullptr);
}

bool ToolsLibrary::Initialize(bool flag, HINSTANCE)
{
    StandInRecord(flag ? L"Initialize(1)" : L"Initialize(0)");
    // Only the first of nested calls opens anything. The calling thread becomes the one that
    // receives main-thread messages, and the thread service gets this module's handle, not the
    // application's.
    if (initializations_++ == 0) {
        log_.Open();
        log_.Log(L"OvTools::Initialize", L"Tools library loaded from " + folder_);
        threads_.Open(thisModule);
    }
    return true;
}

void ToolsLibrary::Uninitialize(bool flag, HINSTANCE)
{
    StandInRecord(flag ? L"Uninitialize(1)" : L"Uninitialize(0)");
    // Calls beyond the count are ignored. The last one closes the thread service, after which
    // posting fails.
    if (initializations_ > 0 && --initializations_ == 0) {
        threads_.Close();
        log_.Log(L"OvTools::Uninitialize", L"Tools library unloaded");
    }
}

void ToolsLibrary::Release(HINSTANCE)
{
    StandInRecord(L"Release");
    log_.Log(L"OvTools::Release", L"Services released");
    // Every settings section is dropped, and the next request makes a new one.
    sections_.clear();
}

IOvTextService* ToolsLibrary::GetTextService(int)
{
    return &text_;
}

OvProductInfo* ToolsLibrary::GetProductInfo(bool create)
{
    // Without creating, only a description that loaded counts as existing.
    return create || product_.IsLoaded() ? &product_ : nullptr;
}

bool ToolsLibrary::ImportSettings(int, const wchar_t* folderText)
{
    // Settings needs the product name, so without a description nothing could be stored.
    if (!product_.IsLoaded()) return false;
    const OvString folder = EnsureTrailingBackslash(folderText);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder + L"*.ini", &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    int files = 0;
    do {
        const OvString name(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.EqualsNoCase(L"TV Shared Settings.ini"))
            continue;
        ++files;
        IniDocument document;
        OvString error;
        if (!document.Load(folder + name, false, error)) {
            log_.Log(L"OvTools::ImportSettings", error);
            ok = false;
            continue;
        }
        for (const OvString& section : document.Sections()) {
            SettingsSection* settings = Settings(section);
            // SetString runs before ok is tested, so every value is still attempted after a
            // failure, and ok stays true only if all succeed.
            for (const OvString& value : document.Names(section))
                ok = settings && settings->SetString(value, document.Get(section, value)) && ok;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    log_.Log(L"OvTools::ImportSettings", OvFormat(L"%d settings files from %s", files, folder));
    // The result is true only when at least one file was counted and every file and value
    // succeeded; two files with one unreadable give false.
    return ok && files > 0;
}

SettingsSection* ToolsLibrary::Settings(const wchar_t* name)
{
    // Without a product name there is no settings key yet: a section under "Orvane" alone
    // would mix products, so the answer is none.
    if (!product_.IsLoaded()) return nullptr;
    OvString key(name);
    key.MakeLower();
    // Lower-casing makes "Video" and "video" one section, which keeps the spelling of the first
    // request.
    auto& section = sections_[std::wstring(key.c_str(), key.Length())];
    if (!section) section = std::make_unique<SettingsSection>(product_.Name(3), OvString(name));
    return section.get();
}

extern "C" __declspec(dllexport) IOvTools* GetOvToolsDLL(int version)
{
    StandInRecord(L"GetOvToolsDLL");
    // A different interface version gets null; otherwise every call returns the same object.
    if (version != kOvToolsInterfaceVersion) return nullptr;
    if (!library) library = new ToolsLibrary(thisModule);
    return library;
}

// The log file the program asked for; called by the loader before the library's first line.
extern "C" __declspec(dllexport) void SetOvToolsLogFile(const wchar_t* path)
{
    LogFile::SetRequestedFile(path);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        thisModule = instance;
        // Thread attach and detach notifications are turned off, so DllMain handles only process
        // attach and detach.
        DisableThreadLibraryCalls(instance);
        StandInRecord(L"attach");
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        StandInRecord(L"detach");
        // Unloaded by FreeLibrary (not at process end): the library object goes with the module.
        delete library;
        library = nullptr;
    }
    return TRUE;
}
