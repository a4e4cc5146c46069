// The product's programs as stand-ins: the main program, the launcher, the companion program
// "PackageInstaller.exe", the service "OvService.exe" and the server edition's service control
// program "BriskControl.exe" ("/Install", recorded), one source built once for each role
// (OV_STANDIN_ROLE). Every call is appended to "%TEMP%\Orvane Product Calls.log" (UTF-8, one line
// a call: local time, program path, working folder, command line, separated by tabs), so tests can
// read what the installer ran.
//
// Main program: "/Run" (or no arguments) opens the main window (class "KDFrame", title
// "Aurora Hall"; it receives forwarded command lines, CommandReceiver.h) and runs until it is
// closed; "/RefuseClose" after "/Run" makes the window refuse WM_CLOSE (a copy that will not
// close). "/Stop" closes a running copy; "/Register" and anything else are recorded. The window
// gives up after "/Seconds N" (600 by default).
// PackageInstaller: "/RegDLL" and "/UnRegDLL" with an existing component path call its
// DllRegisterServer or DllUnregisterServer (exit code 1 when that fails), and with the name
// "Shell Extensions" are recorded as the shell extensions' registration; "/FinishInstall" carries
// out the installer's finalize record (FinishInstall.h); "/RegFileAssociations" associates the
// stored file types with the product (RegFileAssociations.h); the rest are recorded, exit code 0.
// OvService: "/Stop" and "/Register" are recorded, exit code 0.
// d3dx943: installs the DirectX components' library (DirectXSetup.h).

#include "Product/StandIn/CommandReceiver.h"
#include "Product/StandIn/DirectXSetup.h"
#include "Product/StandIn/FinishInstall.h"
#include "Product/StandIn/RegFileAssociations.h"

#include <windows.h>

#include <string>

#ifndef OV_STANDIN_ROLE
#define OV_STANDIN_ROLE 1
#endif

namespace {

constexpr int kRoleMain = 1;
constexpr int kRolePackageInstaller = 3;
constexpr int kRoleDirectXSetup = 5;

constexpr wchar_t kMainWindowClass[] = L"KDFrame";
constexpr wchar_t kMainWindowTitle[] = L"Aurora Hall";

std::wstring ProgramPath()
{
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

void Record(const std::wstring& note = L"")
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    wchar_t folder[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[64];
    wsprintfW(stamp, L"%04d-%02d-%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond, now.wMilliseconds);
    std::wstring line = std::wstring(stamp) + L"\t" + ProgramPath() + L"\t" + folder + L"\t" + GetCommandLineW();
    if (!note.empty()) line += L"\t" + note;
    line += L"\r\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                          nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &utf8[0], bytes, nullptr, nullptr);
    const std::wstring log = std::wstring(temp) + L"Orvane Product Calls.log";
    // Several programs may write at once: retry while another holds the file.
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
            CloseHandle(file);
            return;
        }
        Sleep(20);
    }
}

// The arguments after the program path, as CommandLineToArgvW splits them.
std::wstring Argument(int index)
{
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring value = args && index + 1 < count ? args[index + 1] : L"";
    LocalFree(args);
    return value;
}

int ArgumentIndex(const wchar_t* name)
{
    for (int i = 0;; ++i) {
        const std::wstring value = Argument(i);
        if (value.empty()) return -1;
        if (lstrcmpiW(value.c_str(), name) == 0) return i;
    }
}

bool refuseClose = false;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HandleCommandMessage(message)) return 0;
    switch (message) {
    case WM_CLOSE:
        if (refuseClose) {
            Record(L"close refused");
            return 0;
        }
        Record(L"closing");
        DestroyWindow(window);
        return 0;
    case WM_TIMER:
        Record(L"time limit reached");
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunMainWindow(HINSTANCE instance)
{
    refuseClose = ArgumentIndex(L"/RefuseClose") >= 0;
    const int secondsIndex = ArgumentIndex(L"/Seconds");
    int seconds = secondsIndex >= 0 ? _wtoi(Argument(secondsIndex + 1).c_str()) : 600;
    if (seconds <= 0) seconds = 600;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassW(&windowClass);
    OpenCommandChannel();
    HWND window = CreateWindowW(kMainWindowClass, kMainWindowTitle, WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr,
                                nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetTimer(window, 1, static_cast<UINT>(seconds) * 1000u, nullptr);
    Record(refuseClose ? L"window open (refuses to close)" : L"window open");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

int CallComponent(const std::wstring& path, bool reg)
{
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;   // a name, not a file
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return 1;
    typedef HRESULT(STDAPICALLTYPE * Entry)();
    auto entry = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, reg ? "DllRegisterServer" : "DllUnregisterServer")));
    const HRESULT result = entry ? entry() : E_FAIL;
    FreeLibrary(module);
    return SUCCEEDED(result) ? 0 : 1;
}

}  // namespace

void RecordCall(const std::wstring& note) { Record(note); }

int CallComponentEntry(const std::wstring& path, bool reg) { return CallComponent(path, reg); }

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    const std::wstring first = Argument(0);
    if (OV_STANDIN_ROLE == kRoleMain) {
        if (first.empty() || lstrcmpiW(first.c_str(), L"/Run") == 0) return RunMainWindow(instance);
        Record();
        if (lstrcmpiW(first.c_str(), L"/Stop") == 0)
            if (HWND running = FindWindowW(kMainWindowClass, nullptr)) PostMessageW(running, WM_CLOSE, 0, 0);
        return 0;
    }
    if (OV_STANDIN_ROLE == kRoleDirectXSetup) return InstallDirectXComponents();
    if (OV_STANDIN_ROLE == kRolePackageInstaller) {
        if (lstrcmpiW(first.c_str(), L"/FinishInstall") == 0) {
            Record(L"finish install: start");
            return FinishInstall();
        }
        if (lstrcmpiW(first.c_str(), L"/RegFileAssociations") == 0) {
            Record(L"file associations: start");
            return RegFileAssociations();
        }
        // "/RegDLL <path>": the path is the rest of the command line after the switch.
        std::wstring line = GetCommandLineW();
        for (const wchar_t* sw : {L"/RegDLL ", L"/UnRegDLL "}) {
            const size_t at = line.find(sw);
            if (at == std::wstring::npos) continue;
            std::wstring path = line.substr(at + lstrlenW(sw));
            if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
            const bool reg = sw[1] == L'R';
            // The product's shell extensions by their name; the stand-in has none to register.
            if (lstrcmpiW(path.c_str(), L"Shell Extensions") == 0) {
                Record(reg ? L"shell extensions registered" : L"shell extensions unregistered");
                return 0;
            }
            const int code = CallComponent(path, reg);
            Record(code == 0 ? L"done" : L"failed");
            return code;
        }
    }
    Record();
    return 0;
}
