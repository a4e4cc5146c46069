// A DLL planted beside the installer under a system library's name (version.dll, uxtheme.dll,
// ...): when any process loads it, it appends its own path and the process's path to
// "C:\planted-dll-loads.txt". It exports nothing a caller could use.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t self[MAX_PATH + 1] = {};
    wchar_t process[MAX_PATH + 1] = {};
    GetModuleFileNameW(module, self, MAX_PATH);
    GetModuleFileNameW(nullptr, process, MAX_PATH);
    wchar_t line[2 * MAX_PATH + 8];
    wsprintfW(line, L"%s\t%s\r\n", self, process);
    char utf8[6 * MAX_PATH + 24];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8, nullptr, nullptr) - 1;
    HANDLE file = CreateFileW(L"C:\\planted-dll-loads.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (bytes > 0) WriteFile(file, utf8, static_cast<DWORD>(bytes), &written, nullptr);
        CloseHandle(file);
    }
    return TRUE;
}
