#include "Install/TestSeams.h"

#include "Core/Text/OvLog.h"

#include <windows.h>

bool GetTestSeam(const wchar_t* name, OvString& value)
{
    wchar_t file[MAX_PATH + 1] = {};
    const DWORD length = GetEnvironmentVariableW(kTestSeamsVariable, file, MAX_PATH);
    if (length == 0 || length > MAX_PATH) return false;
    wchar_t text[512] = {};
    // A default no value can have tells an absent value from an empty one.
    GetPrivateProfileStringW(L"Seams", name, L"\x01", text, 512, file);
    if (text[0] == L'\x01' && text[1] == 0) return false;
    value = text;
    OvLogReport(L"TestSeams", L"%s = %s (from %s)", name, value, file);
    return true;
}

OvString GetTestSeam(const wchar_t* name)
{
    OvString value;
    GetTestSeam(name, value);
    return value;
}
