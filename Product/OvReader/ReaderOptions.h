#pragma once
// The options text of a reader ("name|value|name|value...") and the system's error texts.

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

class ReaderOptions {
public:
    void Parse(const wchar_t* text);
    // The value of the name (ignoring case), or fallback.
    std::wstring Get(const wchar_t* name, const wchar_t* fallback = L"") const;
    int64_t GetNumber(const wchar_t* name, int64_t fallback) const;

private:
    std::map<std::wstring, std::wstring> values_;   // names in upper case
};

// "<code>: <system text>" for a Win32 or WinINet error code.
std::wstring SystemErrorText(DWORD code);
