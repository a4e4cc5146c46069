// Test helper run inside a test prefix: holds named mutexes, finds windows, reads their texts,
// presses buttons, posts messages and waits for windows to close. Prints UTF-8 on stdout.
//
//   hold-mutex NAME SECONDS              create and hold the mutex, print "held <error>"
//   hold-file PATH SECONDS [read]        open the file without sharing (with read: sharing reading
//                                        only, so that it can be loaded but not deleted) and hold it, print
//                                        "held" or "failed <error>"
//   logon                                the shell's part of a logon: for each HKEY_CURRENT_USER RunOnce
//                                        value, delete it, run its command line and wait; one line each:
//                                        "ran <name>\t<command>\texit <code>" (or "failed <error>")
//   process-block                        print the install folder in this process's information block
//   watch-windows MILLISECONDS           for that long, every visible top-level window of another
//                                        process, once each: "<pid>\t<class>\t<title>"
//   find-window [--title T] [--class C] [--timeout MS]      print the window handle
//   window-texts [--title T] [--class C] [--timeout MS]     print the window's and its controls' texts
//   press --button CAPTION [--title T] [--class C] [--timeout MS]
//   post --message N [--wparam W] [--lparam L] [--control ID] [--title T] [--class C] [--timeout MS]
//                                        (to the control with that id when --control is given)
//   wait-close [--title T] [--class C] [--timeout MS]
//   run PROGRAM [ARGUMENTS...]           run the program, wait, print "exit <code>" (the whole
//                                        32-bit code, which a Unix exit status would cut to 8 bits)
//   load-library NAME                    LoadLibraryW(NAME), print "loaded <path>" or "failed <error>"
//   load-library-restricted NAME         the same after SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)
//   shell-link PATH                      load the link through IShellLinkW: target=, arguments=, folder=,
//                                        icon=, icon-index=, description= lines
// Accessible objects of a window (windowless controls included), also with --hwnd HEX:
//   acc-tree                             one line per object: depth, role, name, value, states, x,y,w,h
//   acc-get --name N [--role R]          the line of the first object with that name (and role)
//   acc-wait --name N [--role R]         waits (--timeout) until such an object exists; its line
//   acc-do --name N [--role R]           its default action (press, toggle, follow link)
//   acc-focus                            the line of the focused object
//   acc-events --seconds S               focus, state and name changes of the window's objects
//              [--text 1]                also value and text-selection changes and caret moves
// The clipboard:
//   clipboard                            "text<TAB>..." (CF_UNICODETEXT) and "html<TAB>..." (the
//                                        "HTML Format" block as UTF-8), escaped as by window-texts
// Exit code 0 on success, 1 when the window or button was not found in time, 2 on bad arguments.

#include "Tests/Support/ConsoleLine.h"
#include "Core/Runtime/OvProcessInfo.h"
#include "Tests/Helper/AccessibleTree.h"
#include "Tests/Helper/ShellLinkReader.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& text)
{
    WriteConsoleLine(text);
}

// Control characters shown as escapes so that a text stays on one line.
std::wstring Escape(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\r') out += L"\\r";
        else if (c == L'\n') out += L"\\n";
        else if (c == L'\t') out += L"\\t";
        else out += c;
    }
    return out;
}

std::wstring WindowText(HWND window)
{
    // WM_GETTEXT works across processes for the standard controls.
    LRESULT n = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    LRESULT got = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(got));
    return text;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring StripAmpersands(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (c != L'&') out += c;
    return out;
}

struct Options {
    std::map<std::wstring, std::wstring> values;
    std::wstring Get(const wchar_t* name, const wchar_t* fallback = L"") const
    {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
    bool Has(const wchar_t* name) const { return values.count(name) != 0; }
};

HWND FindTopWindow(const Options& options)
{
    std::wstring title = options.Get(L"--title");
    std::wstring windowClass = options.Get(L"--class");
    return FindWindowW(windowClass.empty() ? nullptr : windowClass.c_str(), title.empty() ? nullptr : title.c_str());
}

HWND WaitForWindow(const Options& options)
{
    DWORD timeout = static_cast<DWORD>(_wtoi(options.Get(L"--timeout", L"20000").c_str()));
    DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindTopWindow(options);
        if (window && IsWindowVisible(window)) return window;
        if (GetTickCount() - start >= timeout) return nullptr;
        Sleep(50);
    }
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

int HoldMutex(const std::wstring& name, int seconds)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    Print(L"held " + std::to_wstring(GetLastError()));
    Sleep(static_cast<DWORD>(seconds) * 1000);
    if (mutex) CloseHandle(mutex);
    return 0;
}

int HoldFile(const std::wstring& path, int seconds, bool shareRead)
{
    HANDLE file = shareRead ? CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                            : CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                          nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Print(L"failed " + std::to_wstring(GetLastError()));
        return 1;
    }
    Print(L"held");
    Sleep(static_cast<DWORD>(seconds) * 1000);
    CloseHandle(file);
    return 0;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Every visible top-level window seen during the given time (polled every 50 ms), once each:
// "<process id>\t<class>\t<title>". The helper's own windows are left out.
int WatchWindows(int milliseconds)
{
    std::map<std::wstring, bool> seen;
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    do {
        std::vector<HWND> windows;
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows) {
            if (!IsWindowVisible(window)) continue;
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId()) continue;
            wchar_t className[256] = {}, title[512] = {};
            GetClassNameW(window, className, 256);
            GetWindowTextW(window, title, 512);
            const std::wstring line = std::to_wstring(process) + L"\t" + className + L"\t" + Escape(title);
            if (!seen[line]) {
                seen[line] = true;
                Print(line);
            }
        }
        Sleep(50);
    } while (static_cast<int>(end - GetTickCount()) > 0);
    return 0;
}

// Every RunOnce value is read before any is run: a program it starts may write new ones, which
// belong to the next logon.
int Logon()
{
    constexpr wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunOnce, 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        Print(L"no RunOnce key");
        return 0;
    }
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        DWORD nameLength = 512;
        wchar_t data[4096] = {};
        DWORD bytes = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) !=
            ERROR_SUCCESS)
            break;
        if (type == REG_SZ || type == REG_EXPAND_SZ) entries.emplace_back(name, data);
    }
    int failures = 0;
    for (const auto& [name, command] : entries) {
        RegDeleteValueW(key, name.c_str());
        std::wstring line = command;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            Print(L"failed " + name + L"\t" + command + L"\t" + std::to_wstring(GetLastError()));
            ++failures;
            continue;
        }
        WaitForSingleObject(process.hProcess, 120000);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        Print(L"ran " + name + L"\t" + command + L"\texit " + std::to_wstring(code));
    }
    RegCloseKey(key);
    return failures ? 1 : 0;
}

int PrintProcessBlock()
{
    OvProcessInfoBlock* block = OvProcessInfo::Block();
    if (!block) return 1;
    Print(std::wstring(L"install\t") + block->installFolder);
    return 0;
}

int PrintTexts(HWND window)
{
    Print(L"window\t" + ClassName(window) + L"\t" + Escape(WindowText(window)));
    for (HWND child : Children(window)) {
        if (!IsWindowVisible(child)) continue;
        Print(L"control\t" + ClassName(child) + L"\t" + std::to_wstring(GetDlgCtrlID(child)) + L"\t" +
              Escape(WindowText(child)));
    }
    return 0;
}

int Press(HWND window, const std::wstring& caption)
{
    for (HWND child : Children(window)) {
        if (StripAmpersands(WindowText(child)) == StripAmpersands(caption) && IsWindowEnabled(child)) {
            PostMessageW(child, BM_CLICK, 0, 0);
            return 0;
        }
    }
    Print(L"no button " + caption);
    return 1;
}

int PrintClipboard()
{
    for (int attempt = 0; !OpenClipboard(nullptr); ++attempt) {
        if (attempt == 50) {
            Print(L"clipboard busy");
            return 1;
        }
        Sleep(20);
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            Print(L"text\t" + Escape(std::wstring(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)))));
            GlobalUnlock(data);
        }
    }
    if (HANDLE data = GetClipboardData(RegisterClipboardFormatW(L"HTML Format"))) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            const int size = static_cast<int>(strnlen(bytes, GlobalSize(data)));
            const int units = MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
            std::wstring text(static_cast<size_t>(units), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, bytes, size, &text[0], units);
            Print(L"html\t" + Escape(text));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return 0;
}

int WaitClose(const Options& options)
{
    DWORD timeout = static_cast<DWORD>(_wtoi(options.Get(L"--timeout", L"20000").c_str()));
    DWORD start = GetTickCount();
    while (FindTopWindow(options)) {
        if (GetTickCount() - start >= timeout) return 1;
        Sleep(50);
    }
    return 0;
}

// An argument quoted for a command line (blanks and quotes kept).
std::wstring Quote(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

int RunAndWait(int argc, wchar_t** argv)
{
    std::wstring line = Quote(argv[2]);
    for (int i = 3; i < argc; ++i) line += L" " + Quote(argv[i]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        Print(L"failed " + std::to_wstring(GetLastError()));
        return 1;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    Print(L"exit " + std::to_wstring(code));
    return 0;
}

int LoadNamedLibrary(const wchar_t* name, bool restricted)
{
    if (restricted) {
        typedef BOOL(WINAPI * SetDefaultProc)(DWORD);
        auto entry = reinterpret_cast<SetDefaultProc>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
        if (!entry || !entry(LOAD_LIBRARY_SEARCH_SYSTEM32)) Print(L"not restricted");
    }
    HMODULE module = LoadLibraryW(name);
    if (!module) {
        Print(L"failed " + std::to_wstring(GetLastError()));
        return 1;
    }
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    Print(std::wstring(L"loaded ") + path);
    return 0;
}

// A window given by handle (hexadecimal) with --hwnd.
HWND GivenWindow(const Options& options)
{
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(wcstoul(options.Get(L"--hwnd").c_str(), nullptr, 16)));
}

HWND eventWindow = nullptr;

void CALLBACK OnAccessibilityEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (window != eventWindow || (object != OBJID_CLIENT && object != OBJID_CARET)) return;
    if (object == OBJID_CARET && window == eventWindow) {
        Print(L"caret");
        return;
    }
    const wchar_t* kind = event == EVENT_OBJECT_FOCUS ? L"focus"
                          : event == EVENT_OBJECT_STATECHANGE ? L"state"
                          : event == EVENT_OBJECT_NAMECHANGE ? L"name"
                          : event == EVENT_OBJECT_VALUECHANGE ? L"value"
                          : event == EVENT_OBJECT_TEXTSELECTIONCHANGED ? L"selection"
                                                             : L"other";
    IAccessible* object_ = nullptr;
    VARIANT id;
    VariantInit(&id);
    std::wstring name;
    if (SUCCEEDED(AccessibleObjectFromEvent(window, object, child, &object_, &id)) && object_) {
        BSTR text = nullptr;
        if (SUCCEEDED(object_->get_accName(id, &text)) && text) {
            name.assign(text, SysStringLen(text));
            SysFreeString(text);
        }
        object_->Release();
    }
    Print(std::wstring(kind) + L"\t" + name);
}

int Accessibility(const std::wstring& command, HWND window, const Options& options)
{
    CoInitialize(nullptr);
    int rc = 0;
    const std::wstring name = options.Get(L"--name");
    const std::wstring role = options.Get(L"--role");
    if (command == L"acc-events") {
        eventWindow = window;
        const bool text = options.Has(L"--text");
        HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, text ? EVENT_OBJECT_TEXTSELECTIONCHANGED : EVENT_OBJECT_NAMECHANGE,
                                             nullptr, OnAccessibilityEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
        Print(hook ? L"listening" : L"no hook");
        const DWORD end = GetTickCount() + static_cast<DWORD>(_wtoi(options.Get(L"--seconds", L"5").c_str())) * 1000;
        while (GetTickCount() < end) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        if (hook) UnhookWinEvent(hook);
    } else if (command == L"acc-wait") {
        const DWORD timeout = static_cast<DWORD>(_wtoi(options.Get(L"--timeout", L"20000").c_str()));
        const DWORD start = GetTickCount();
        rc = 1;
        for (;;) {
            AccessibleTree tree(window);
            if (const AccessibleTree::Node* node = tree.Find(name, role)) {
                Print(node->Line());
                rc = 0;
                break;
            }
            if (GetTickCount() - start >= timeout) {
                Print(L"no object " + name);
                break;
            }
            Sleep(50);
        }
    } else {
        AccessibleTree tree(window);
        if (!tree.Ok()) {
            Print(L"no accessible object");
            rc = 1;
        } else if (command == L"acc-tree") {
            for (const AccessibleTree::Node& node : tree.Nodes()) Print(node.Line());
        } else if (command == L"acc-focus") {
            const AccessibleTree::Node* node = tree.Focused();
            Print(node ? node->Line() : L"no focus");
            rc = node ? 0 : 1;
        } else if (command == L"acc-get" || command == L"acc-do") {
            const AccessibleTree::Node* node = tree.Find(name, role);
            if (!node) {
                Print(L"no object " + name);
                rc = 1;
            } else if (command == L"acc-get") {
                Print(node->Line());
            } else {
                VARIANT id;
                VariantInit(&id);
                id.vt = VT_I4;
                id.lVal = node->child;
                const HRESULT result = node->object->accDoDefaultAction(id);
                Print(SUCCEEDED(result) ? L"done" : L"failed");
                rc = SUCCEEDED(result) ? 0 : 1;
            }
        } else {
            rc = 2;
        }
    }
    CoUninitialize();
    return rc;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    std::wstring command = argv[1];
    if (command == L"run") return argc >= 3 ? RunAndWait(argc, argv) : 2;
    if (command == L"load-library") return argc >= 3 ? LoadNamedLibrary(argv[2], false) : 2;
    if (command == L"load-library-restricted") return argc >= 3 ? LoadNamedLibrary(argv[2], true) : 2;
    if (command == L"shell-link") return argc >= 3 ? PrintShellLink(argv[2]) : 2;
    if (command == L"hold-mutex") return argc >= 4 ? HoldMutex(argv[2], _wtoi(argv[3])) : 2;
    if (command == L"process-block") return PrintProcessBlock();
    if (command == L"hold-file")
        return argc >= 4 ? HoldFile(argv[2], _wtoi(argv[3]), argc >= 5 && std::wstring(argv[4]) == L"read") : 2;
    if (command == L"logon") return Logon();
    if (command == L"watch-windows") return argc >= 3 ? WatchWindows(_wtoi(argv[2])) : 2;
    if (command == L"clipboard") return PrintClipboard();

    Options options;
    for (int i = 2; i + 1 < argc; i += 2) options.values[argv[i]] = argv[i + 1];
    if (!options.Has(L"--title") && !options.Has(L"--class") && !options.Has(L"--hwnd")) return 2;
    if (command == L"wait-close") return WaitClose(options);

    HWND window = options.Has(L"--hwnd") ? GivenWindow(options) : WaitForWindow(options);
    if (!window) {
        Print(L"no window");
        return 1;
    }
    if (command == L"find-window") {
        wchar_t handle[32];
        swprintf(handle, 32, L"%08lX", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
        Print(handle);
        return 0;
    }
    if (command == L"window-texts") return PrintTexts(window);
    if (command.rfind(L"acc-", 0) == 0) return Accessibility(command, window, options);
    if (command == L"press") return options.Has(L"--button") ? Press(window, options.Get(L"--button")) : 2;
    if (command == L"post") {
        UINT message = static_cast<UINT>(wcstoul(options.Get(L"--message").c_str(), nullptr, 0));
        WPARAM wParam = static_cast<WPARAM>(wcstoul(options.Get(L"--wparam", L"0").c_str(), nullptr, 0));
        LPARAM lParam = static_cast<LPARAM>(wcstol(options.Get(L"--lparam", L"0").c_str(), nullptr, 0));
        HWND target = options.Has(L"--control") ? GetDlgItem(window, _wtoi(options.Get(L"--control").c_str())) : window;
        return target && PostMessageW(target, message, wParam, lParam) ? 0 : 1;
    }
    return 2;
}
