/*
 * Reads an HTTP or HTTPS resource through WinINet. Open sends the request, follows redirections
 * itself and accepts only a 2xx answer, keeping status, headers, length and range for QueryInfo.
 * Reads run on one helper thread per reader, so the caller can wait with a timeout and notice
 * Close. ReadWork is the state both threads share, freed by whichever lets go last. Close may come
 * from any thread: it swaps the handles out under lock_ and then closes them.
 */
#include "Product/OvReader/InternetReader.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Loopback means "localhost" in any case, any "127." address, or ::1 with or without brackets.
bool IsLoopbackHost(const std::wstring& host)
{
    return _wcsicmp(host.c_str(), L"localhost") == 0 || host.rfind(L"127.", 0) == 0 || host == L"::1" ||
           host == L"[::1]";
}

}  // namespace

// The state shared by the reader and its read thread; the last of the two to let go frees it.
struct InternetReader::ReadWork {
    // One reference belongs to the reader and one to the read thread; ReleaseWork frees the object
    // at zero.
    LONG refs = 2;
    HANDLE start = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HINTERNET request = nullptr;
    std::vector<char> buffer;
    DWORD asked = 0, got = 0, error = 0;
    BOOL ok = FALSE;
    bool busy = false;   // a read was started and has not been collected
    // Set only by the destructor and read by the thread after each wake-up.
    volatile bool quit = false;
};

InternetReader::InternetReader(const wchar_t* url) : url_(url ? url : L"")
{
    InitializeCriticalSection(&lock_);
}

InternetReader::~InternetReader()
{
    // Close comes first, then quit and a start signal let the thread leave its loop. The
    // auto-reset start event stays set if the thread is mid-read, so its next wait sees quit.
    Close();
    if (work_) {
        work_->quit = true;
        SetEvent(work_->start);
        ReleaseWork(work_);
    }
    if (session_) InternetCloseHandle(session_);
    DeleteCriticalSection(&lock_);
}

void InternetReader::Fail(DWORD code)
{
    error_ = SystemErrorText(code);
}

std::wstring InternetReader::QueryText(DWORD info)
{
    DWORD size = 0;
    // The first call passes no buffer and only asks for the size in bytes; a missing or empty
    // header gives an empty string.
    HttpQueryInfoW(request_, info, nullptr, &size, nullptr);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return L"";
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
    if (!HttpQueryInfoW(request_, info, buffer.data(), &size, nullptr)) return L"";
    return std::wstring(buffer.data(), size / sizeof(wchar_t));
}

bool InternetReader::Send(const std::wstring& url, bool& redirected, std::wstring& next)
{
    redirected = false;
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {}, path[4096] = {}, extra[4096] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 4096;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 4096;
    if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        error_ = L"Not an HTTP or HTTPS address: " + url;
        return false;
    }
    // The session is made once per reader, so its proxy choice follows the host of the first URL
    // sent, and redirections reuse it.
    if (!session_) {
        // Loopback addresses never go through a proxy.
        const DWORD access = IsLoopbackHost(host) ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PRECONFIG;
        session_ = InternetOpenW(L"Orvane Install Wizard", access, nullptr, nullptr, 0);
        if (!session_) {
            Fail(GetLastError());
            return false;
        }
        DWORD timeout = timeout_ > 0 ? static_cast<DWORD>(timeout_) : 0;
        InternetSetOptionW(session_, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionW(session_, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionW(session_, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    }
    HINTERNET connection = InternetConnectW(session_, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection) {
        Fail(GetLastError());
        return false;
    }
    // Automatic redirection is off so Open can count and resolve each hop itself.
    DWORD flags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES |
                  INTERNET_FLAG_KEEP_CONNECTION;
    if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
    // Unless USE_CACHE is exactly "1", the response is fetched afresh and not written to the
    // cache.
    if (options_.Get(L"USE_CACHE") != L"1")
        flags |= INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
    const std::wstring method = options_.Get(L"METHOD", L"GET");
    const std::wstring object = std::wstring(path) + extra;
    static const wchar_t* accept[] = {L"*/*", nullptr};
    HINTERNET request = HttpOpenRequestW(connection, method.c_str(), object.c_str(), nullptr, nullptr, accept, flags, 0);
    if (!request) {
        Fail(GetLastError());
        InternetCloseHandle(connection);
        return false;
    }
    // The handles are published before sending, so a concurrent Close can close them. If Close
    // came first, Send gives up and Open's CloseHandles frees them.
    EnterCriticalSection(&lock_);
    connection_ = connection;
    request_ = request;
    const bool cancelled = closed_;
    LeaveCriticalSection(&lock_);
    if (cancelled) return false;

    // Header lines: INFO_HEADERS (line feeds) and the range.
    std::wstring headers;
    // Lines may end in LF or CRLF, and each ends in CRLF after this: "A: 1\nB: 2" gives "A:
    // 1\r\nB: 2\r\n".
    for (wchar_t c : options_.Get(L"INFO_HEADERS")) {
        if (c == L'\r') continue;
        if (c == L'\n')
            headers += L"\r\n";
        else
            headers += c;
    }
    const int64_t rangeStart = options_.GetNumber(L"RANGE_START", 0);
    // RANGE_START 500 adds "Range: bytes=500-", asking for the body from byte 500 on.
    if (rangeStart > 0) {
        if (!headers.empty() && headers.back() != L'\n') headers += L"\r\n";
        headers += L"Range: bytes=" + std::to_wstring(rangeStart) + L"-";
    }
    if (!headers.empty() && headers.back() != L'\n') headers += L"\r\n";
    if (!HttpSendRequestW(request, headers.empty() ? nullptr : headers.c_str(), static_cast<DWORD>(headers.size()),
                          nullptr, 0)) {
        Fail(GetLastError());
        return false;
    }
    DWORD status = 0, size = sizeof status;
    HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    location_ = url;
    statusCode_ = std::to_wstring(status);
    statusText_ = QueryText(HTTP_QUERY_STATUS_TEXT);
    headers_ = QueryText(HTTP_QUERY_RAW_HEADERS_CRLF);
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
        const std::wstring target = QueryText(HTTP_QUERY_LOCATION);
        // A redirect status with no Location is treated as a final answer, which Open then rejects
        // as not 2xx.
        if (target.empty()) return true;
        wchar_t combined[INTERNET_MAX_URL_LENGTH];
        DWORD combinedSize = INTERNET_MAX_URL_LENGTH;
        // Relative targets are resolved against the current URL.
        if (!InternetCombineUrlW(url.c_str(), target.c_str(), combined, &combinedSize, ICU_NO_ENCODE)) {
            error_ = L"Bad redirection target: " + target;
            return false;
        }
        next = combined;
        redirected = true;
    }
    return true;
}

bool InternetReader::Open()
{
    CloseHandles();
    // CloseHandles marks the reader closed, so closed_ is cleared after it here and after each
    // hop; Send reads a set closed_ as a cancellation.
    closed_ = false;
    length_ = -1;
    position_ = 0;
    error_.clear();
    std::wstring url = url_;
    for (int redirections = 0;; ++redirections) {
        bool redirected = false;
        std::wstring next;
        if (!Send(url, redirected, next)) {
            CloseHandles();
            return false;
        }
        if (!redirected) break;
        // kMaxRedirections hops are followed, and the redirection after them fails.
        if (redirections == kMaxRedirections) {
            error_ = L"Too many redirections";
            CloseHandles();
            return false;
        }
        CloseHandles();
        closed_ = false;
        url = next;
    }
    encoding_ = QueryText(HTTP_QUERY_CONTENT_ENCODING);
    contentRange_ = QueryText(HTTP_QUERY_CONTENT_RANGE);
    const std::wstring length = QueryText(HTTP_QUERY_CONTENT_LENGTH);
    // Only an all-digit Content-Length is used: "1234" gives 1234, while "12a" leaves length_ at
    // -1.
    if (!length.empty()) {
        int64_t value = 0;
        bool valid = true;
        for (wchar_t c : length) {
            if (c < L'0' || c > L'9') valid = false;
            else value = value * 10 + (c - L'0');
        }
        if (valid) length_ = value;
    }
    const int status = _wtoi(statusCode_.c_str());
    if (status < 200 || status > 299) {
        error_ = L"The server answered " + statusCode_ + L" " + statusText_;
        CloseHandles();
        return false;
    }
    return true;
}

void InternetReader::ReleaseWork(ReadWork* work)
{
    // The decrement is atomic because the reader and the thread can let go at the same time.
    if (InterlockedDecrement(&work->refs) == 0) {
        CloseHandle(work->start);
        CloseHandle(work->done);
        delete work;
    }
}

DWORD WINAPI InternetReader::ReadThread(void* parameter)
{
    auto* work = static_cast<ReadWork*>(parameter);
    // Each start signal runs one InternetReadFile into the shared buffer; the results are stored
    // before done is set.
    while (WaitForSingleObject(work->start, INFINITE) == WAIT_OBJECT_0 && !work->quit) {
        DWORD got = 0;
        work->ok = InternetReadFile(work->request, work->buffer.data(), work->asked, &got);
        work->error = work->ok ? 0 : GetLastError();
        work->got = got;
        SetEvent(work->done);
    }
    ReleaseWork(work);
    // The thread holds the library (taken when it was made) until its last instruction.
    FreeLibraryAndExitThread(GetModuleHandleW(L"OvReader.dll"), 0);
}

int InternetReader::ReadOnce(char* block, int size)
{
    EnterCriticalSection(&lock_);
    HINTERNET request = closed_ ? nullptr : request_;
    LeaveCriticalSection(&lock_);
    if (!request) return -1;
    if (!work_) {
        HMODULE self = nullptr;
        auto* work = new ReadWork;
        // GetModuleHandleExW with FROM_ADDRESS takes a reference on this module, which keeps it
        // loaded while the thread runs; ReadThread drops it on exit.
        if (!work->start || !work->done ||
            !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ReadThread), &self)) {
            Fail(GetLastError());
            // No thread holds a reference yet, so refs is set to 1 and ReleaseWork frees
            // everything.
            work->refs = 1;
            ReleaseWork(work);
            return -1;
        }
        HANDLE thread = CreateThread(nullptr, 0, ReadThread, work, 0, nullptr);
        if (!thread) {
            Fail(GetLastError());
            FreeLibrary(self);
            work->refs = 1;
            ReleaseWork(work);
            return -1;
        }
        CloseHandle(thread);
        work_ = work;
    }
    if (work_->busy) return -1;   // an abandoned read is still running: the reader is done
    work_->request = request;
    // The buffer only grows. Block is written only after done is signalled.
    if (work_->buffer.size() < static_cast<size_t>(size)) work_->buffer.resize(size);
    work_->asked = static_cast<DWORD>(size);
    work_->busy = true;
    SetEvent(work_->start);

    const DWORD started = GetTickCount();
    const DWORD limit = timeout_ > 0 ? static_cast<DWORD>(timeout_) : INFINITE;
    for (;;) {
        // Waiting in 50 ms steps lets a Close from another thread end the wait. Busy stays true
        // afterwards, so later reads fail at once.
        if (WaitForSingleObject(work_->done, 50) == WAIT_OBJECT_0) break;
        if (closed_) {
            error_ = L"Closed while reading";
            return -1;
        }
        // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
        if (limit != INFINITE && GetTickCount() - started >= limit) {
            error_ = L"No data from the server for " + std::to_wstring(limit) + L" ms";
            CloseHandles();
            return -1;
        }
    }
    work_->busy = false;
    if (!work_->ok) {
        Fail(work_->error);
        return -1;
    }
    memcpy(block, work_->buffer.data(), work_->got);
    return static_cast<int>(work_->got);
}

int InternetReader::Read(void* block, int size)
{
    int done = 0;
    while (done < size) {
        const int got = ReadOnce(static_cast<char*>(block) + done, size - done);
        if (got < 0) return -1;   // bytes of a failed read are not data
        if (got == 0) break;
        done += got;
    }
    // Only data actually returned advances position_; a failed read leaves it unchanged.
    position_ += done;
    return done;
}

void InternetReader::CloseHandles()
{
    EnterCriticalSection(&lock_);
    HINTERNET request = request_, connection = connection_;
    request_ = connection_ = nullptr;
    closed_ = true;
    LeaveCriticalSection(&lock_);
    if (request) InternetCloseHandle(request);
    if (connection) InternetCloseHandle(connection);
}

void InternetReader::Close()
{
    CloseHandles();
}

void InternetReader::QueryInfo(const wchar_t* name, OvDllString& value)
{
    const std::wstring* text = nullptr;
    // Unknown names give an empty string.
    if (_wcsicmp(name, L"Location") == 0) text = &location_;
    else if (_wcsicmp(name, L"AllHeaders") == 0) text = &headers_;
    else if (_wcsicmp(name, L"StatusCode") == 0) text = &statusCode_;
    else if (_wcsicmp(name, L"StatusText") == 0) text = &statusText_;
    else if (_wcsicmp(name, L"ContentEncoding") == 0) text = &encoding_;
    else if (_wcsicmp(name, L"ContentRange") == 0) text = &contentRange_;
    else if (_wcsicmp(name, L"Error") == 0) text = &error_;
    value.Set(text ? text->c_str() : L"");
}
