// The sample distribution's registrable component: an in-process server whose registration
// writes its class under HKEY_CLASSES_ROOT\CLSID (InprocServer32 = the module's path, threading
// model "Apartment") and whose unregistration removes it. It serves no objects.

#include <windows.h>
#include <olectl.h>

namespace {

#if OV_SAMPLE_PLUGIN
// Built a second time as the sample plug-in that a package of the distribution registers.
constexpr wchar_t kClassKey[] = L"CLSID\\{0B7E4D21-5C3A-4F8B-8D6E-2A9C1E5F7B34}";
// The server key lies below the class key, so DllUnregisterServer deletes it first: RegDeleteKeyW
// does not remove a key that still has subkeys.
constexpr wchar_t kServerKey[] = L"CLSID\\{0B7E4D21-5C3A-4F8B-8D6E-2A9C1E5F7B34}\\InprocServer32";
constexpr wchar_t kClassName[] = L"Aurora Hall Sample Plug-in";
#else
constexpr wchar_t kClassKey[] = L"CLSID\\{6F1D2A3C-8B4E-4C55-9A0E-3D7B2C1F4E60}";
constexpr wchar_t kServerKey[] = L"CLSID\\{6F1D2A3C-8B4E-4C55-9A0E-3D7B2C1F4E60}\\InprocServer32";
constexpr wchar_t kClassName[] = L"Aurora Hall Media Component";
#endif

// Looks up the module that contains this function's own address, so it finds the DLL rather than
// the host program. Because the reference count is unchanged, no FreeLibrary is needed.
HMODULE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// The byte count includes the terminating null: "Apartment" has 9 characters, so 10 wide
// characters or 20 bytes are written.
bool SetText(HKEY key, const wchar_t* name, const wchar_t* text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer()
{
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleFileNameW(ThisModule(), path, MAX_PATH)) return SELFREG_E_CLASS;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    bool ok = SetText(key, nullptr, kClassName);
    RegCloseKey(key);
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    // The path is written first, and the threading model only if that succeeded. The earlier
    // result is added last, so a failed class name still fails the whole call after both keys are
    // written.
    ok = SetText(key, nullptr, path) && SetText(key, L"ThreadingModel", L"Apartment") && ok;
    RegCloseKey(key);
    return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    // Results are ignored, so unregistering a class that was never registered still succeeds.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, kServerKey);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, kClassKey);
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllGetClassObject(REFCLSID, REFIID, void** object)
{
    // The out pointer is cleared, since no class object is ever handed out.
    if (object) *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllCanUnloadNow()
{
    // No objects are ever created, so nothing holds the module and it may always unload.
    return S_OK;
}
