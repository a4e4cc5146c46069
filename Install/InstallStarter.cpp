// "Install <product>.exe": the program a user double-clicks. It runs with the user's own rights;
// it starts Setup.exe beside it (which asks for administrator rights) with its own command line,
// waits for it, and when the installer left the finish note "Finish.txt" (the user asked to run
// the product), deletes the note and starts the product's main program, so that the product runs
// as the user and not with the installer's rights. It ends with the installer's exit code.
//
// Like Setup.exe it imports only the kernel and the C run-time, and restricts the DLL search
// before anything else is loaded: it lies in the same downloads folder. Its decisions go to the
// installation log (the installer's /Log= file, else the default one).

#include <windows.h>

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

namespace {

constexpr wchar_t kSetupName[] = L"Setup.exe";
constexpr wchar_t kFinishNoteName[] = L"Finish.txt";
constexpr wchar_t kFinishNoteTag[] = L"OvFI0001\r\n";
constexpr wchar_t kLogName[] = L"Orvane Install Wizard.log";
constexpr wchar_t kScope[] = L"InstallStarter";
constexpr int kExitFatalError = 1603;
constexpr int kExitCancelled = 1602;
constexpr DWORD kMaxNoteBytes = 2 * (MAX_PATH + 32);

typedef BOOL(WINAPI* SetDefaultDllDirectoriesProc)(DWORD);
typedef BOOL(WINAPI* ShellExecuteExProc)(SHELLEXECUTEINFOW*);

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The command line after the program's own name, as it was given.
const wchar_t* ArgumentsOf(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

std::wstring Trimmed(std::wstring text)
{
    const wchar_t* const outer = L" \t\"";
    const size_t first = text.find_first_not_of(outer);
    if (first == std::wstring::npos) return L"";
    return text.substr(first, text.find_last_not_of(outer) - first + 1);
}

// The log file the installer writes to: the last /Log= option (split at slashes as the installer
// splits them), else the default one in the temporary folder.
std::wstring LogPath(const wchar_t* arguments)
{
    std::wstring chosen;
    for (const wchar_t* p = wcschr(arguments, L'/'); p; p = wcschr(p + 1, L'/')) {
        if (_wcsnicmp(p + 1, L"Log=", 4) != 0) continue;
        const wchar_t* end = wcschr(p + 1, L'/');
        chosen = Trimmed(std::wstring(p + 5, end ? end - (p + 5) : wcslen(p + 5)));
    }
    if (!chosen.empty()) {
        wchar_t full[MAX_PATH + 1] = {};
        const DWORD length = GetFullPathNameW(chosen.c_str(), MAX_PATH, full, nullptr);
        return length > 0 && length <= MAX_PATH ? std::wstring(full) : chosen;
    }
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp, length) + kLogName;
}

class StarterLog {
public:
    explicit StarterLog(std::wstring path) : path_(std::move(path)) {}

    void Write(const wchar_t* format, ...)
    {
        wchar_t text[4 * MAX_PATH + 512];
        va_list args;
        va_start(args, format);
        vswprintf(text, sizeof text / sizeof text[0], format, args);
        va_end(args);
        SYSTEMTIME t;
        GetLocalTime(&t);
        wchar_t line[sizeof text / sizeof text[0] + 128];
        swprintf(line, sizeof line / sizeof line[0], L"%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] %ls: %ls\r\n",
                 t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
                 static_cast<unsigned long>(GetCurrentProcessId()), kScope, text);
        Append(line);
    }

    void Header(const wchar_t* program)
    {
        wchar_t line[MAX_PATH + 64];
        swprintf(line, sizeof line / sizeof line[0], L"==== %ls, process %lu ====\r\n", program,
                 static_cast<unsigned long>(GetCurrentProcessId()));
        Append(line);
    }

private:
    // Opened for each line: the installer appends to the same file while it runs.
    void Append(const wchar_t* line)
    {
        const int length = static_cast<int>(wcslen(line));
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, line, length, nullptr, 0, nullptr, nullptr);
        std::string utf8(bytes > 0 ? bytes : 0, '\0');
        if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, line, length, &utf8[0], bytes, nullptr, nullptr);
        HANDLE file = CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
        CloseHandle(file);
    }

    std::wstring path_;
};

// The note's program path, or empty text with the reason when the note is not sound: UTF-16 with
// a byte order mark, "OvFI0001\r\n", then the full path of an existing program, nothing after it.
std::wstring ReadFinishNote(const std::wstring& notePath, std::wstring& reason)
{
    HANDLE file = CreateFileW(notePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = L"it cannot be read";
        return L"";
    }
    std::string bytes(kMaxNoteBytes + 1, '\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok || read > kMaxNoteBytes || read % 2 != 0 || read < 2) {
        reason = L"its size is wrong";
        return L"";
    }
    std::wstring text(read / 2, L'\0');
    memcpy(&text[0], bytes.data(), read);
    const size_t tagLength = wcslen(kFinishNoteTag);
    if (text[0] != 0xFEFF || text.compare(1, tagLength, kFinishNoteTag) != 0) {
        reason = L"it does not begin with the byte order mark and \"OvFI0001\"";
        return L"";
    }
    const std::wstring program = text.substr(1 + tagLength);
    const bool absolute = (program.size() > 3 && program[1] == L':' && program[2] == L'\\') ||
                          program.compare(0, 2, L"\\\\") == 0;
    const bool exe = program.size() > 4 && _wcsicmp(program.c_str() + program.size() - 4, L".exe") == 0;
    if (!absolute || !exe || program.find_first_of(L"\r\n\"") != std::wstring::npos) {
        reason = L"it does not name a program by its full path";
        return L"";
    }
    const DWORD attributes = GetFileAttributesW(program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = L"the program it names does not exist: " + program;
        return L"";
    }
    return program;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show)
{
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    const bool restricted = setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);

    const std::wstring folder = OwnFolder();
    const std::wstring setup = folder + kSetupName;
    const std::wstring note = folder + kFinishNoteName;
    const wchar_t* arguments = ArgumentsOf(GetCommandLineW());
    StarterLog log(LogPath(arguments));
    wchar_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    log.Header(self);

    // A note left by an earlier run must not start anything now.
    if (GetFileAttributesW(note.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const BOOL deleted = DeleteFileW(note.c_str());
        log.Write(L"An earlier finish note %ls: %ls (error %lu)", note.c_str(), deleted ? L"deleted" : L"not deleted",
                  static_cast<unsigned long>(deleted ? 0 : GetLastError()));
    }

    // The shell starts the installer, so that the system asks for the rights its manifest requires.
    HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, restricted ? LOAD_LIBRARY_SEARCH_SYSTEM32 : 0);
    auto execute = shell ? reinterpret_cast<ShellExecuteExProc>(
                               reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteExW")))
                         : nullptr;
    if (!execute) {
        log.Write(L"The system's shell cannot be loaded (error %lu)", static_cast<unsigned long>(GetLastError()));
        return kExitFatalError;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.lpFile = setup.c_str();
    info.lpParameters = *arguments ? arguments : nullptr;
    // The installer keeps this program's current folder, so that relative /Dir= and /Log= values
    // mean the same to both.
    info.lpDirectory = nullptr;
    info.nShow = show;
    log.Write(L"Starting %ls with \"%ls\"", setup.c_str(), arguments);
    if (!execute(&info) || !info.hProcess) {
        const DWORD error = GetLastError();
        log.Write(L"The installer could not be started (error %lu)", static_cast<unsigned long>(error));
        return error == ERROR_CANCELLED ? kExitCancelled : kExitFatalError;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD exitCode = kExitFatalError;
    GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    log.Write(L"The installer ended with exit code %lu", static_cast<unsigned long>(exitCode));

    if (GetFileAttributesW(note.c_str()) == INVALID_FILE_ATTRIBUTES) {
        log.Write(L"No finish note: the product is not started");
        return static_cast<int>(exitCode);
    }
    std::wstring reason;
    const std::wstring program = ReadFinishNote(note, reason);
    const BOOL deleted = DeleteFileW(note.c_str());
    log.Write(L"Finish note %ls read and %ls", note.c_str(), deleted ? L"deleted" : L"not deleted");
    if (program.empty()) {
        log.Write(L"Finish note refused, the product is not started: %ls", reason.c_str());
        return static_cast<int>(exitCode);
    }

    // Started from here, the product runs with this program's rights: the user's.
    std::wstring commandLine = L"\"" + program + L"\"";
    const std::wstring programFolder = program.substr(0, program.find_last_of(L'\\') + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, programFolder.c_str(),
                       &startup, &process)) {
        log.Write(L"Started %ls (process %lu)", program.c_str(), static_cast<unsigned long>(process.dwProcessId));
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        log.Write(L"Starting %ls failed (error %lu)", program.c_str(), static_cast<unsigned long>(GetLastError()));
    }
    return static_cast<int>(exitCode);
}
