/*
 * Keeps one slot per product library, holding the loaded module and, for the tools and image
 * libraries, the interface their entry returned. Every load in this file goes through
 * LoadProductLibrary, which resolves the path, loads the module and runs AfterLoad's entry
 * protocol; Unload runs the matching uninitialise step and frees the module. A single
 * never-destroyed lock guards the slots; the public loaders and getters take it themselves, so
 * AfterLoad and Unload may only be called with it held. While the tools library is loaded, its
 * services are published into the lower layers' service slots, and they are cleared before it is
 * freed.
 */
#include "Core/Runtime/OvProductLibraries.h"

#include "Core/Base/OvLock.h"
#include "Core/Base/OvServiceSlots.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvLog.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Runtime/OvToolsLogFile.h"
#include "Core/Text/OvStringSearch.h"
#include "Core/Text/OvStringFormat.h"

namespace {

// Indexed by OvProductLibrary; a null module means the slot is empty.
struct LoaderState {
    HMODULE modules[kOvProductLibraryCount] = {};
    bool flags[kOvProductLibraryCount] = {};   // passed to initialise and uninitialise
    // Set only while the tools library is loaded and its entry returned an interface; the other
    // pointers follow the same rule for their libraries.
    IOvTools* tools = nullptr;
    IOvImageApp* image = nullptr;
    IOvLibraryApp* player = nullptr;
    IOvLibraryApp* television = nullptr;
};

LoaderState& State()
{
    // Holds only handles, pointers and flags, so there is nothing to tear down; ExitUnloader can
    // still read it at exit.
    static LoaderState state;
    return state;
}

// Every load, unload and entry look-up of every library; never destroyed.
OvLock& Lock()
{
    // Allocated and never deleted, so ExitUnloader's destructor can still lock it during static
    // destruction.
    static auto* lock = new OvLock();
    return *lock;
}

HINSTANCE ApplicationInstance() { return GetModuleHandleW(nullptr); }

// The lower layers' slots for the tools library's services: filled while the library is loaded.
void FillToolsSlots(IOvTools* tools)
{
    OvServiceSlots& slots = OvServices();
    // With null, all four slots are cleared, so the lower layers stop reaching into a library that
    // is about to be freed.
    slots.text = tools ? tools->GetTextService(0) : nullptr;
    slots.log = tools ? tools->GetDiagnostics() : nullptr;
    slots.fileSystem = tools ? tools->GetFileSystem() : nullptr;
    slots.threads = tools ? tools->GetThreads() : nullptr;
}

template <class Proc>
Proc Entry(HMODULE module, const char* name)
{
    // A null module gives a null entry without calling GetProcAddress.
    return module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

bool IsFullPath(const OvString& path)
{
    // Examples: "C:\App\OvTools.dll" and "\\server\share\a.dll" are full; "OvTools.dll" and
    // "sub\a.dll" are not, and are taken relative to the libraries folder.
    if (path.Find(L'\\') < 0) return false;
    return (path.Length() >= 3 && path[1] == L':' && path[2] == L'\\') || path.StartsWith(L"\\\\");
}

// The entry protocol after a library was loaded into its slot; the caller holds the lock.
void AfterLoad(int index)
{
    LoaderState& s = State();
    HMODULE module = s.modules[index];
    if (index == kOvToolsLibrary) {
        // The log file the program asked for, before the library writes its first line.
        const OvString logFile = GetToolsLogFile();
        auto setLogFile = Entry<SetOvToolsLogFileProc>(module, "SetOvToolsLogFile");
        // Set before GetOvToolsDLL, so the library's first line already goes to the requested
        // file.
        if (!logFile.IsEmpty() && setLogFile) setLogFile(logFile);
        auto entry = Entry<GetOvToolsDLLProc>(module, "GetOvToolsDLL");
        // The interface version lets the library refuse a caller it was not built for.
        IOvTools* tools = entry ? entry(kOvToolsInterfaceVersion) : nullptr;
        if (tools) {
            // The log first: the lines kept until now are older than anything the library
            // writes while it initialises, so they come first.
            if (IOvDiagnostics* log = tools->GetDiagnostics()) {
                OvServices().log = log;
                OvLogFlushPending();
            }
            // Runs only once the log slot is published, so lines written during initialisation
            // follow the flushed ones.
            tools->Initialize(s.flags[index], ApplicationInstance());
            s.tools = tools;
            FillToolsSlots(tools);
        } else {
            // A module without a usable interface is freed and its slot cleared, so
            // LoadProductLibrary reports failure.
            FreeLibrary(module);
            s.modules[index] = nullptr;
        }
    } else if (index == kOvImageLibrary) {
        auto entry = Entry<GetOvImageAppDLLProc>(module, "GetOvImageAppDLL");
        IOvImageApp* image = entry ? entry() : nullptr;
        if (image) {
            image->Initialize(s.flags[index]);
            s.image = image;
        } else {
            FreeLibrary(module);
            s.modules[index] = nullptr;
        }
    } else {
        // Any other library gets whichever of the two initialise entries it exports; a library
        // exporting neither is only loaded.
        if (auto initialize = Entry<OvLibraryInitializeProc>(module, "OvReaderInitialize")) initialize(s.flags[index]);
        if (auto initialize = Entry<OvLibraryInitializeProc>(module, "OvDiscInitialize")) initialize(s.flags[index]);
    }
}

// The uninitialise step of one library, then its module is freed; the caller holds the lock.
void Unload(int index)
{
    LoaderState& s = State();
    HMODULE module = s.modules[index];
    // An empty slot needs no work, so unloading twice is harmless.
    if (!module) return;
    const bool flag = s.flags[index];
    switch (index) {
    case kOvToolsLibrary:
        // The slots are cleared even when no interface was held, so nothing points into the freed
        // module.
        if (s.tools) s.tools->Uninitialize(flag, ApplicationInstance());
        s.tools = nullptr;
        FillToolsSlots(nullptr);
        break;
    case kOvImageLibrary:
        if (s.image) s.image->Uninitialize(flag);
        s.image = nullptr;
        break;
    case kOvPlayerLibrary:
    case kOvTelevisionLibrary: {
        // A reference to the state's pointer, so both libraries share one uninitialise path and
        // the right member is cleared.
        IOvLibraryApp*& app = index == kOvPlayerLibrary ? s.player : s.television;
        if (app) app->Uninitialize(flag);
        app = nullptr;
        break;
    }
    case kOvReaderLibrary:
        if (auto uninitialize = Entry<OvLibraryUninitializeProc>(module, "OvReaderUninitialize")) uninitialize(flag);
        break;
    case kOvDiscLibrary:
        if (auto uninitialize = Entry<OvLibraryUninitializeProc>(module, "OvDiscUninitialize")) uninitialize(flag);
        break;
    default:
        // The WM factory library has no uninitialise step; it is only freed.
        break;
    }
    // The slot is cleared before FreeLibrary, so no lookup under the lock sees a module that is
    // being freed.
    s.modules[index] = nullptr;
    FreeLibrary(module);
}

// Unloads whatever is still loaded when the process ends.
struct ExitUnloader {
    // Without releaseTools, the tools library's Release is not called at exit; each library is
    // still uninitialised and freed in the usual order.
    ~ExitUnloader() { UnloadProductLibraries(false); }
} exitUnloader;

bool LoadFromFolder(const wchar_t* folder, int index)
{
    bool loaded = false;
    // The path is the folder with a trailing backslash followed by the library's name from
    // GetProductLibraryName.
    return LoadProductLibrary(EnsureTrailingBackslash(folder) + GetProductLibraryName(index), index, &loaded);
}

IOvImageApp* ImageInterface()
{
    // Loads the image library on demand; the interface is then read under the lock.
    if (!LoadImageLibrary(L"")) return nullptr;
    OvLockGuard guard(Lock());
    return State().image;
}

IOvReader* CreateReader(const char* entryName, const wchar_t* argument)
{
    if (!LoadReaderLibrary(L"")) return nullptr;
    // Looked up and called under the lock, so the library cannot be freed in between.
    OvLockGuard guard(Lock());
    auto entry = Entry<CreateReaderDLLProc>(State().modules[kOvReaderLibrary], entryName);
    return entry ? entry(argument) : nullptr;
}

// SetDefaultDllDirectories, from the system's kernel32 (absent before Windows 7 without update).
typedef BOOL(WINAPI* SetDefaultDllDirectoriesProc)(DWORD);

SetDefaultDllDirectoriesProc DefaultDirectoriesEntry()
{
    // Looked up at run time, so the program still starts on systems whose kernel32 lacks the
    // entry.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<SetDefaultDllDirectoriesProc>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                  : nullptr;
}

}  // namespace

DWORD FullPathLoadFlags()
{
    // The search flags came with SetDefaultDllDirectories; older systems reject them. The
    // application folder (part of the default directories) is left out on purpose: it is the
    // folder the installer was started from, where anything may lie.
    return DefaultDirectoriesEntry() ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32
                                     : LOAD_WITH_ALTERED_SEARCH_PATH;
}

OvString GetProductLibraryName(int index)
{
    // The order of the cases follows OvProductLibrary.
    switch (index) {
    case kOvToolsLibrary: {
        // The tools library's name is put together here rather than stored whole.
        OvString name(L"Ov");
        name += L"Tools";
        name += L'.';
        name += L"dll";
        return name;
    }
    case kOvImageLibrary: return L"OvImage.dll";
    case kOvReaderLibrary: return L"OvReader.dll";
    case kOvDiscLibrary: return L"OvDisc.dll";
    case kOvPlayerLibrary: return L"OvPlayer.dll";
    case kOvWMFactoryLibrary: return L"OvWMFactory.dll";
    case kOvTelevisionLibrary: return L"OvTelevision.dll";
    // An index outside the enum gives an empty name.
    default: return OvString();
    }
}

bool LoadProductLibrary(const wchar_t* pathText, int index, bool* loaded)
{
    // An index outside the slots fails without taking the lock or touching loaded.
    if (index < 0 || index >= kOvProductLibraryCount) return false;
    OvLockGuard guard(Lock());
    LoaderState& s = State();
    // An already loaded library is neither reloaded nor reinitialised; loaded is only ever set to
    // true, so callers must start it at false.
    if (s.modules[index]) {
        if (loaded) *loaded = true;
        return true;
    }
    OvString path(pathText);
    HMODULE module = nullptr;
    if (IsFullPath(path)) {
        module = LoadLibraryExW(path, nullptr, FullPathLoadFlags());
    } else {
        OvString folder = GetLibrariesFolder();
        // Without a libraries folder, the bare name goes to the system's normal search.
        if (folder.IsEmpty())
            module = LoadLibraryW(path);
        else
            module = LoadLibraryExW(EnsureTrailingBackslash(folder) + path, nullptr, FullPathLoadFlags());
    }
    // A failed load leaves the slot empty and runs no entry.
    if (module) {
        s.modules[index] = module;
        AfterLoad(index);
    }
    // The answer comes from the slot, not the module, because AfterLoad may have freed the module
    // and cleared the slot.
    if (s.modules[index] && loaded) *loaded = true;
    return s.modules[index] != nullptr;
}

bool LoadToolsModule(const wchar_t* folder)
{
    return LoadFromFolder(folder, kOvToolsLibrary);
}

bool LoadImageLibrary(const wchar_t* folder)
{
    return LoadFromFolder(folder, kOvImageLibrary);
}

bool LoadReaderLibrary(const wchar_t* folder)
{
    return LoadFromFolder(folder, kOvReaderLibrary);
}

IOvTools* GetToolsInterface(bool load)
{
    {
        OvLockGuard guard(Lock());
        // The lock is released before loading because LoadToolsModule takes it itself; afterwards
        // the slot is read again, and it may still be empty.
        if (State().tools || !load) return State().tools;
    }
    LoadToolsModule(L"");
    OvLockGuard guard(Lock());
    return State().tools;
}

OvString CriticalErrorText(const wchar_t* modulePath, const wchar_t* error)
{
    return OvFormat(L"The following module has failed to load:\r\n%s\r\n\r\nIt has reported the following error:"
                    L"\r\n\r\n%s\r\n\r\nPlease reinstall the latest version of the program.",
                    modulePath, error);
}

bool LoadProductInformation(bool showErrors, bool reload)
{
    IOvTools* tools = GetToolsInterface(false);
    // The fast path needs the tools library already loaded and its description present; reload
    // always goes on to a new load.
    if (tools && tools->GetProductInfo(false) && !reload) return true;

    OvString error;
    tools = GetToolsInterface(true);
    if (tools) {
        OvProductInfo* info = tools->GetProductInfo(true);
        // The library writes its error text into error through the receiver.
        OvDllString receiver(error);
        if (info && info->Load(L"", receiver, reload)) {
            // Once the description is loaded, the text service is fetched again and any kept log
            // lines are written.
            OvServices().text = tools->GetTextService(0);
            OvLogFlushPending();
            return true;
        }
        // A failure that left no text still gets a log line and a message.
        if (error.IsEmpty()) error = L"Unknown error loading product information";
    } else {
        error = L"Failed to load OvTools";
    }
    OvLogWrite(L"LoadProductInformation", error);
    if (showErrors) {
        // The zeroed buffer is one unit longer than the size passed in, so the path stays
        // terminated even when cut short.
        wchar_t modulePath[MAX_PATH + 1] = {};
        GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
        MessageBoxW(nullptr, CriticalErrorText(modulePath, error), L"Critical Error", MB_OK);
    }
    return false;
}

void UnloadProductLibraries(bool releaseTools)
{
    if (releaseTools) {
        IOvTools* tools = GetToolsInterface(false);
        if (tools) tools->Release(ApplicationInstance());
    }
    // Every library comes before the tools library, which is freed last.
    static const int order[] = {kOvDiscLibrary,  kOvPlayerLibrary, kOvTelevisionLibrary, kOvWMFactoryLibrary,
                                kOvImageLibrary, kOvReaderLibrary, kOvToolsLibrary};
    for (int index : order) {
        // The lock is taken for each library separately, so other threads can get in between two
        // unloads.
        OvLockGuard guard(Lock());
        Unload(index);
    }
}

bool IsProductLibrary(const wchar_t* pathText)
{
    const OvString path(pathText);
    // An empty path never matches.
    if (path.IsEmpty()) return false;
    const OvTextSearch search(false);
    for (int index = 0; index < kOvProductLibraryCount; ++index) {
        const OvString name = GetProductLibraryName(index);
        // A substring match: "C:\App\OvReader.dll.bak" also counts, because it contains
        // "OvReader.dll".
        if (search.Find(path, path.Length(), name, name.Length(), 0) >= 0) return true;
    }
    return false;
}

IOvPicture* CreateImagePicture()
{
    // ImageInterface loads the image library when it is missing; the three image getters give null
    // when it cannot be loaded.
    IOvImageApp* image = ImageInterface();
    return image ? image->CreatePicture() : nullptr;
}

IOvFontService* GetImageFonts()
{
    IOvImageApp* image = ImageInterface();
    return image ? image->GetFonts() : nullptr;
}

IOvTextDrawing* GetImageTextDrawing()
{
    IOvImageApp* image = ImageInterface();
    return image ? image->GetTextDrawing() : nullptr;
}

IOvReader* CreateInternetReader(const wchar_t* argument)
{
    // The entry's name selects the kind of reader; CreateReader looks it up in the reader library,
    // loading it when needed.
    return CreateReader("CreateInternetReaderDLL", argument);
}

IOvReader* CreateGenericReader(const wchar_t* argument)
{
    return CreateReader("CreateGenericReaderDLL", argument);
}

bool ImportSettings(const wchar_t* folderText)
{
    const OvString folder = EnsureTrailingBackslash(folderText);
    IOvTools* tools = GetToolsInterface(true);
    // The tools library is loaded when needed; without it the import counts as failed, but the
    // copy below still runs.
    const bool imported = tools && tools->ImportSettings(0, folder);
    // Without a generic folder the target would be relative to the current directory.
    const OvString generic = GetGenericFolder();
    if (!generic.IsEmpty() && !folder.IsEmpty()) {
        const OvString settings = generic + L"Settings\\";
        CreateDirectoryPath(settings, false);
        // FALSE lets the copy replace a settings file already there; a missing source file simply
        // leaves nothing copied.
        CopyFileW(folder + L"TV Shared Settings.ini", settings + L"TV Shared Settings.ini", FALSE);
    }
    return imported;
}

OvProductInfo* GetProductInfo()
{
    // Does not load the tools library, unlike GetSettingsSection and GetRegistryKey.
    IOvTools* tools = GetToolsInterface(false);
    return tools ? tools->GetProductInfo(false) : nullptr;
}

OvString GetProductString(const wchar_t* path, const wchar_t* fallback)
{
    OvProductInfo* info = GetProductInfo();
    return info ? info->GetString(path, fallback) : OvString(fallback);
}

IOvWindowServices* GetWindowServices()
{
    IOvTools* tools = GetToolsInterface(false);
    return tools ? tools->GetWindowServices() : nullptr;
}

IOvSettingsSection* GetSettingsSection(const wchar_t* name)
{
    // Loads the tools library when needed; null when it still cannot be had.
    IOvTools* tools = GetToolsInterface(true);
    return tools ? tools->GetSettingsSection(name) : nullptr;
}

IOvRegistryKey* GetRegistryKey(HKEY root, const wchar_t* path)
{
    IOvTools* tools = GetToolsInterface(true);
    return tools ? tools->GetRegistryKey(root, path) : nullptr;
}

OvString TranslateText(const wchar_t* text)
{
    OvString result(text);
    // An empty text is returned at once, without loading the tools library.
    if (result.IsEmpty()) return result;
    IOvTools* tools = GetToolsInterface(true);
    IOvLanguageService* language = tools ? tools->GetLanguage() : nullptr;
    if (language) {
        // result starts as the original text, so it keeps that text when the service writes
        // nothing.
        OvDllString receiver(result);
        language->Translate(text, receiver);
    }
    return result;
}
