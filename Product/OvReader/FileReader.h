/*
 * Declares the reader over one local file. Open reads the file, or opens it read-write when the
 * ACCESS option is "write". PrepareOutput creates the file afresh. Close can come from any thread
 * because the handle and the closed flag change under a critical section.
 */
#pragma once
// The generic reader of a local file: read as a source, or written as an output.

#include "Core/Net/IOvReader.h"
#include "Product/OvReader/ReaderOptions.h"

#include <string>

class FileReader final : public IOvReader {
public:
    explicit FileReader(const wchar_t* path);
    ~FileReader();

    void Release() override { delete this; }
    // Timeouts are ignored for local files.
    void SetTimeout(int) override {}
    void SetOptions(const wchar_t* options) override { options_.Parse(options); }
    bool Open() override;
    int64_t GetTotalLength() override;
    int Read(void* block, int size) override;
    int Write(const void* block, int size) override;
    bool PrepareOutput() override;
    int64_t GetPosition() override;
    bool Seek(int64_t position) override;
    void Close() override;
    bool IsClosed() override;
    void QueryInfo(const wchar_t* name, OvDllString& value) override;

private:
    bool OpenHandle(DWORD access, DWORD share, DWORD creation);

    std::wstring path_;
    ReaderOptions options_;
    CRITICAL_SECTION lock_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    // Starts true, so reads before a successful open return -1.
    bool closed_ = true;
    DWORD error_ = 0;
};
