// The product's crash-handling program stand-in, "OvCrashHandler.exe <block name>".
//
// Reads the crash information block "OvCrashInfo<process id>" of a crashed process, reads the
// exception record from that process, finds the module that holds the exception address and
// writes a report to "%TEMP%\Orvane Crash Report (<process id>).txt" (UTF-8) with the last lines
// the crashed process wrote to the installer's log. Everything read from the block or the other
// process is checked: a wrong name, a block whose process id is not the named one, or addresses
// that cannot be read end in a report that says so (exit code 2), never in a read outside them.

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cwchar>
#include <deque>
#include <string>

namespace {

constexpr wchar_t kPrefix[] = L"OvCrashInfo";
// The report keeps at most this many of the crashed process's log lines, the latest ones.
constexpr size_t kLogTailLines = 25;

// GetTempPathW's result ends with a backslash, so file names are appended directly.
std::wstring TempFolder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

std::wstring Hex(uint32_t value)
{
    wchar_t text[16];
    // Always eight hex digits after 0x; for example, 255 becomes 0x000000FF.
    swprintf(text, 16, L"0x%08X", value);
    return text;
}

// "OvCrashInfo" and decimal digits only; the process id they name.
bool ParseBlockName(const std::wstring& name, DWORD& processId)
{
    const size_t prefix = wcslen(kPrefix);
    // The suffix must be 1 to 10 characters, so the digit loop below cannot overflow uint64_t.
    if (name.size() <= prefix || name.size() > prefix + 10 || name.compare(0, prefix, kPrefix) != 0) return false;
    uint64_t value = 0;
    for (size_t i = prefix; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return false;
        value = value * 10 + (name[i] - L'0');
    }
    // Zero and values above the DWORD range are refused: OvCrashInfo4294967296 fails,
    // OvCrashInfo4294967295 passes.
    if (value == 0 || value > 0xFFFFFFFFull) return false;
    processId = static_cast<DWORD>(value);
    return true;
}

// Copies the block's first three 32-bit fields. main uses them as the owning process id, the
// thread id and the address of the crashed process's exception pointers. On failure, problem says
// why and fields are left as they were.
bool ReadBlock(const std::wstring& name, uint32_t (&fields)[3], std::wstring& problem)
{
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (!mapping) {
        problem = L"the crash information block does not exist";
        return false;
    }
    // Only the 12 bytes needed are mapped, and they are copied out before the view and the mapping
    // are released.
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof fields);
    bool ok = view != nullptr;
    if (ok) {
        memcpy(fields, view, sizeof fields);
        UnmapViewOfFile(view);
    } else {
        problem = L"the crash information block cannot be read";
    }
    CloseHandle(mapping);
    return ok;
}

bool ReadRemote(HANDLE process, uint32_t address, void* to, size_t size)
{
    SIZE_T read = 0;
    // A zero address is refused before ReadProcessMemory, and a short read counts as a failure, so
    // the caller never uses a partly filled buffer.
    return address && ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), to,
                                        size, &read) &&
           read == size;
}

// Gives the path of the module whose range holds the address, plus the offset into it; it gives a
// placeholder when the snapshot fails or no module matches.
std::wstring ModuleOf(DWORD processId, uint32_t address)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return L"(modules not readable)";
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    std::wstring found = L"(no module)";
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module)) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(module.modBaseAddr);
        // Subtracting first and comparing with modBaseSize keeps the test half-open: an address
        // equal to base plus size belongs to no module.
        if (address >= base && address - base < module.modBaseSize) {
            found = std::wstring(module.szExePath) + L" +" + Hex(static_cast<uint32_t>(address - base));
            break;
        }
    }
    CloseHandle(snapshot);
    return found;
}

std::wstring Widen(const std::string& bytes)
{
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(units, L'\0');
    // Empty input, or bytes that convert to zero units, give an empty string without the second
    // conversion.
    if (units) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], units);
    return text;
}

// The last lines of the installer's log written by the process.
std::deque<std::wstring> LogTail(DWORD processId)
{
    std::deque<std::wstring> lines;
    HANDLE file = CreateFileW((TempFolder() + L"Orvane Install Wizard.log").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string bytes;
    char block[65536];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) bytes.append(block, read);
    CloseHandle(file);
    const std::wstring text = Widen(bytes);
    // A line counts as the crashed process's when it contains "[<process id>] " anywhere; the
    // brackets keep id 12 from matching lines tagged [123] or [112].
    const std::wstring marker = L"[" + std::to_wstring(processId) + L"] ";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(start, end - start);
        if (line.find(marker) != std::wstring::npos) {
            lines.push_back(line);
            // Dropping the oldest line whenever the deque grows past kLogTailLines leaves the last
            // 25 matching lines, in file order.
            if (lines.size() > kLogTailLines) lines.pop_front();
        }
        // Steps past the CRLF; after the last line, end equals the size, so start goes past it and
        // the loop ends. A lone LF does not split lines.
        start = end + 2;
    }
    return lines;
}

void WriteReport(const std::wstring& path, const std::wstring& text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr, nullptr);
    // CREATE_ALWAYS replaces an earlier report for the same process id; a failure to create or
    // write the file is not reported.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    // Exactly one argument is accepted; any other count gives an empty name, which ParseBlockName
    // refuses.
    const std::wstring name = arguments && count == 2 ? arguments[1] : L"";
    if (arguments) LocalFree(arguments);
    DWORD processId = 0;
    // Exit code 3 for a malformed name, before any report is written.
    if (!ParseBlockName(name, processId)) return 3;

    std::wstring report = L"Orvane crash report\r\nBlock: " + name + L"\r\nProcess: " + std::to_wstring(processId) +
                          L"\r\n";
    const std::wstring reportPath = TempFolder() + L"Orvane Crash Report (" + std::to_wstring(processId) + L").txt";
    std::wstring problem;
    uint32_t fields[3] = {};
    // The block's process id must equal the one in its name; when ReadBlock fails, problem already
    // holds its reason.
    if (ReadBlock(name, fields, problem) && fields[0] != processId) problem = L"the block names another process";
    HANDLE process = nullptr;
    if (problem.empty()) {
        process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
        if (!process) problem = L"the process cannot be opened";
    }
    // EXCEPTION_POINTERS of a 32-bit process: the record and context addresses.
    uint32_t pointers[2] = {};
    EXCEPTION_RECORD32 record{};
    // Two remote reads: fields[2] points at two 32-bit addresses in the crashed process, the first
    // of which is the exception record; both must be read in full.
    if (problem.empty() && !(ReadRemote(process, fields[2], pointers, sizeof pointers) &&
                             ReadRemote(process, pointers[0], &record, sizeof record)))
        problem = L"the exception information cannot be read";
    // The handle is needed only for the reads; the module lookup below takes a snapshot by process
    // id.
    if (process) CloseHandle(process);

    if (problem.empty()) {
        report += L"Thread: " + std::to_wstring(fields[1]) + L"\r\n";
        report += L"Exception code: " + Hex(record.ExceptionCode) + L"\r\n";
        report += L"Exception address: " + Hex(record.ExceptionAddress) + L"\r\n";
        report += L"Module: " + ModuleOf(processId, record.ExceptionAddress) + L"\r\n";
    } else {
        report += L"Not examined: " + problem + L"\r\n";
    }
    report += L"Log tail:\r\n";
    // The log tail is added whether or not the exception was examined.
    for (const std::wstring& line : LogTail(processId)) report += line + L"\r\n";
    WriteReport(reportPath, report);
    // 0 when the exception was examined, 2 when the report says why it was not.
    return problem.empty() ? 0 : 2;
}
