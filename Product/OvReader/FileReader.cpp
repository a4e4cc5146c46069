/*
 * Wraps one Win32 file handle for reading or writing a local file. Every open goes through
 * OpenHandle, which first closes any handle already held. Close may come from another thread:
 * file_ and closed_ are swapped under lock_, and the handle is closed after the lock is left.
 * Failures keep the Windows error code in error_, which QueryInfo turns into text.
 */
#include "Product/OvReader/FileReader.h"

#include "Core/Files/OvFileSystem.h"

FileReader::FileReader(const wchar_t* path) : path_(path ? path : L"")
{
    InitializeCriticalSection(&lock_);
}

FileReader::~FileReader()
{
    Close();
    DeleteCriticalSection(&lock_);
}

bool FileReader::OpenHandle(DWORD access, DWORD share, DWORD creation)
{
    Close();
    if (path_.empty()) {
        error_ = ERROR_INVALID_NAME;
        return false;
    }
    HANDLE file = CreateFileW(WithLongPathPrefix(path_.c_str()), access, share, nullptr, creation,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = GetLastError();
        return false;
    }
    EnterCriticalSection(&lock_);
    file_ = file;
    closed_ = false;
    LeaveCriticalSection(&lock_);
    return true;
}

bool FileReader::Open()
{
    // ACCESS=write, in any case, opens for reading and writing and lets others only read.
    // Otherwise the file is read-only, and others may read, write or delete it meanwhile.
    if (_wcsicmp(options_.Get(L"ACCESS").c_str(), L"write") == 0)
        return OpenHandle(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    return OpenHandle(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
}

bool FileReader::PrepareOutput()
{
    // Creates the file, or truncates an existing one.
    return OpenHandle(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
}

int64_t FileReader::GetTotalLength()
{
    LARGE_INTEGER size;
    if (file_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(file_, &size)) return -1;
    return size.QuadPart;
}

int FileReader::Read(void* block, int size)
{
    int done = 0;
    while (done < size) {
        // A close from another thread ends the loop: bytes already read are returned, or -1 if
        // there are none.
        if (closed_) return done ? done : -1;
        DWORD read = 0;
        // A failed ReadFile returns -1 even after earlier bytes of this call were read.
        if (!ReadFile(file_, static_cast<char*>(block) + done, static_cast<DWORD>(size - done), &read, nullptr)) {
            error_ = GetLastError();
            return -1;
        }
        // Zero bytes means end of file, so a short count is returned (0 at the end), not an error.
        if (read == 0) break;
        done += static_cast<int>(read);
    }
    return done;
}

int FileReader::Write(const void* block, int size)
{
    int done = 0;
    while (done < size && !closed_) {
        DWORD written = 0;
        if (!WriteFile(file_, static_cast<const char*>(block) + done, static_cast<DWORD>(size - done), &written,
                       nullptr) ||
            written == 0) {
            error_ = GetLastError();
            // The count written before the failure is returned; the caller sees the shortfall
            // against size.
            break;
        }
        done += static_cast<int>(written);
    }
    return done;
}

int64_t FileReader::GetPosition()
{
    LARGE_INTEGER zero{}, position{};
    // Moving by zero from the current position reports the position without changing it.
    if (file_ == INVALID_HANDLE_VALUE || !SetFilePointerEx(file_, zero, &position, FILE_CURRENT)) return -1;
    return position.QuadPart;
}

bool FileReader::Seek(int64_t position)
{
    LARGE_INTEGER target;
    target.QuadPart = position;
    return file_ != INVALID_HANDLE_VALUE && SetFilePointerEx(file_, target, nullptr, FILE_BEGIN);
}

void FileReader::Close()
{
    EnterCriticalSection(&lock_);
    closed_ = true;
    HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    LeaveCriticalSection(&lock_);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

bool FileReader::IsClosed()
{
    return closed_;
}

void FileReader::QueryInfo(const wchar_t* name, OvDllString& value)
{
    if (_wcsicmp(name, L"Location") == 0)
        value.Set(path_.c_str());
    else if (_wcsicmp(name, L"Error") == 0 && error_)
        value.Set(SystemErrorText(error_).c_str());
    else
        value.Set(L"");
}
