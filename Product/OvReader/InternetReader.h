#pragma once
// The internet reader: one HTTP or HTTPS GET (or HEAD) through the system's WinINet, with the
// request options, redirections followed by the reader itself, and a time-out. Reads run on a
// thread of the reader and are waited for here, so that a close from another thread and the
// time-out take effect even where the system's blocked read does not return (seen under Wine,
// which neither ends a blocked read when its handle is closed nor applies the receive time-out).

#include "Core/Net/IOvReader.h"
#include "Product/OvReader/ReaderOptions.h"

#include <windows.h>
#include <wininet.h>

#include <string>

class InternetReader final : public IOvReader {
public:
    explicit InternetReader(const wchar_t* url);
    ~InternetReader();

    void Release() override { delete this; }
    void SetTimeout(int milliseconds) override { timeout_ = milliseconds; }
    void SetOptions(const wchar_t* options) override { options_.Parse(options); }
    bool Open() override;
    int64_t GetTotalLength() override { return length_; }
    int Read(void* block, int size) override;
    int Write(const void*, int) override { return 0; }
    bool PrepareOutput() override { return false; }
    int64_t GetPosition() override { return position_; }
    bool Seek(int64_t position) override { return position == position_; }
    void Close() override;
    bool IsClosed() override { return closed_; }
    void QueryInfo(const wchar_t* name, OvDllString& value) override;

    static constexpr int kMaxRedirections = 10;

private:
    struct ReadWork;
    static DWORD WINAPI ReadThread(void* work);
    static void ReleaseWork(ReadWork* work);
    // One InternetReadFile on the read thread; 0 at the end, -1 on an error, a close or when no
    // byte came within the time-out.
    int ReadOnce(char* block, int size);

    bool Send(const std::wstring& url, bool& redirected, std::wstring& next);
    std::wstring QueryText(DWORD info);
    void Fail(DWORD code);
    void CloseHandles();

    std::wstring url_;
    ReaderOptions options_;
    int timeout_ = 20000;
    CRITICAL_SECTION lock_;
    HINTERNET session_ = nullptr;
    HINTERNET connection_ = nullptr;
    HINTERNET request_ = nullptr;
    volatile bool closed_ = true;
    ReadWork* work_ = nullptr;
    int64_t length_ = -1;
    int64_t position_ = 0;
    std::wstring location_, headers_, statusCode_, statusText_, encoding_, contentRange_, error_;
};
