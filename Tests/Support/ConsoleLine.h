// One line of UTF-8 on standard output, for the test programs whose output a test reads. A flush
// waits, on a pipe, until the reader has taken the line.
#pragma once

#include <windows.h>

#include <string>

inline void WriteConsoleLine(const std::wstring& text, bool flush = false)
{
    const std::wstring line = text + L"\n";
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &utf8[0], bytes, nullptr, nullptr);
    DWORD written = 0;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    if (flush) FlushFileBuffers(out);
}
