#include "Product/OvTools/LogFile.h"

#include "Core/Text/OvErrorText.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvPathText.h"
#include "Core/Text/OvStringFormat.h"

#include <shlobj.h>

#include <string>

namespace {

OvString& RequestedFile()
{
    static auto* path = new OvString();
    return *path;
}

}  // namespace

void LogFile::SetRequestedFile(const wchar_t* path)
{
    RequestedFile() = path ? path : L"";
}

LogFile::LogFile() : lock_(CreateMutexW(nullptr, FALSE, nullptr)) {}

void LogFile::Open()
{
    WaitForSingleObject(lock_, INFINITE);
    if (path_.IsEmpty()) OpenLocked();
    const OvString refusal = refusal_;
    refusal_ = OvString();
    ReleaseMutex(lock_);
    if (!refusal.IsEmpty()) Log(L"OvTools::Log", refusal);
}

void LogFile::OpenLocked()
{
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, temp);
    const OvString defaultPath = OvString(temp, static_cast<int>(n)) + kFileName;
    OvString refusal;
    const OvString requested = RequestedFile();
    if (!requested.IsEmpty()) {
        // The file asked for, with its folder; a relative name is taken from the current folder.
        wchar_t full[MAX_PATH + 1] = {};
        const DWORD length = GetFullPathNameW(requested, MAX_PATH, full, nullptr);
        const OvString path = length > 0 && length <= MAX_PATH ? OvString(full) : requested;
        const OvString folder = GetFolderOfPath(path);
        if (!folder.IsEmpty()) SHCreateDirectoryExW(nullptr, folder, nullptr);   // with its parents
        file_ = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ != INVALID_HANDLE_VALUE)
            path_ = path;
        else
            refusal = OvFormat(L"The log file \"%s\" cannot be written (%s): the log is written here instead", path,
                               OvErrorText(GetLastError()));
    }
    if (path_.IsEmpty()) path_ = defaultPath;
    WriteLocked(OvFormat(L"==== %s, process %d ====", GetProgramFile(), static_cast<int64_t>(GetCurrentProcessId())));
    // Said when the library opens the log, after the lines the program kept until then.
    refusal_ = refusal;
}

void LogFile::Log(const wchar_t* scope, const wchar_t* text)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    LogAt(now, scope, text);
}

void LogFile::LogAt(const SYSTEMTIME& t, const wchar_t* scope, const wchar_t* text)
{
    const OvString line = OvFormat(L"%04d-%02d-%02d %02d:%02d:%02d.%03d [%d] %s: %s", t.wYear, t.wMonth, t.wDay,
                                   t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
                                   static_cast<int64_t>(GetCurrentProcessId()), scope, text);
    WaitForSingleObject(lock_, INFINITE);   // an abandoned mutex is owned all the same
    if (path_.IsEmpty()) OpenLocked();
    WriteLocked(line);
    ReleaseMutex(lock_);
}

void LogFile::WriteLocked(const OvString& line)
{
    OvString full = line + L"\r\n";
    int bytes = WideCharToMultiByte(CP_UTF8, 0, full, full.Length(), nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, full, full.Length(), &utf8[0], bytes, nullptr, nullptr);
    // The file stays open for appending: opening it for every line cost more than the write (the
    // file copy logs a line per file). Appends of several processes still land at the end, and
    // what was written is in the file at once. A failed write reopens the file and tries again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (file_ == INVALID_HANDLE_VALUE)
            file_ = CreateFileW(path_, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) break;
        DWORD written = 0;
        if (WriteFile(file_, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr)) break;
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
}

LogFile::~LogFile()
{
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    if (lock_) CloseHandle(lock_);
}
