// A small in-process COM server for the registration tests: DllRegisterServer and
// DllUnregisterServer write and remove HKEY_CURRENT_USER\Software\Orvane Tests\Test COM Server
// with the values "Registered" (the module's path), "Process" (the registering program) and
// "Calls" (a count). The environment variable OV_TEST_COM_FAIL makes registration fail.

#include <windows.h>
#include <olectl.h>

namespace {

constexpr wchar_t kKey[] = L"Software\\Orvane Tests\\Test COM Server";

HMODULE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

void SetText(HKEY key, const wchar_t* name, const wchar_t* text)
{
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t)));
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer()
{
    if (GetEnvironmentVariableW(L"OV_TEST_COM_FAIL", nullptr, 0) != 0) return E_ACCESSDENIED;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(ThisModule(), path, MAX_PATH);
    SetText(key, L"Registered", path);
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    SetText(key, L"Process", path);
    DWORD calls = 0, size = sizeof calls;
    RegQueryValueExW(key, L"Calls", nullptr, nullptr, reinterpret_cast<BYTE*>(&calls), &size);
    ++calls;
    RegSetValueExW(key, L"Calls", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&calls), sizeof calls);
    RegCloseKey(key);
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    LONG result = RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
