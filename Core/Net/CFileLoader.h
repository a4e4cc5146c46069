#pragma once
// Reads one resource, a local path or a URL, into a byte buffer, a file or a text, through a
// reader of the product's reader library. Around the reader: request options and headers, a
// client-side not-modified test and resumed downloads to a file, gzip-encoded answers, a size
// limit, the tools library's wait message with progress text and Cancel, and a progress owner.

#include "Core/Files/OvFileLocation.h"
#include "Core/Net/IOvReader.h"
#include "Core/Net/OvByteBuffer.h"
#include "Core/Runtime/OvToolsInterface.h"
#include "Core/Text/OvString.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The owner of a load: told the fraction done, asked after each report whether to cancel.
struct IFileLoaderProgressCallback {
    virtual void OnLoadProgress(double fraction) = 0;
    virtual bool ShouldCancelLoad() = 0;
};

class CFileLoader : public IOvWaitMessageCallback {
public:
    // DownloadToFile modes.
    enum Mode {
        kPlain = 0,         // a new file; a failed download deletes it
        kReplace = 1,       // the destination is deleted first
        kResume = 2,        // a partial file is continued; a resumed file is kept on failure
        kConditional = 3,   // asks only for a newer copy; "not modified" succeeds and keeps the file
        kResumeKeep = 4,    // like kResume, and the file is always kept
    };
    static constexpr int kDefaultWaitDelay = 4000;
    static constexpr int kDefaultReaderTimeout = 20000;

    CFileLoader();
    virtual ~CFileLoader();
    CFileLoader(const CFileLoader&) = delete;
    CFileLoader& operator=(const CFileLoader&) = delete;

    // The wait message's Cancel.
    void OnCancel() override { SetCancelled(true); }

    // Settings.
    void SetCancelFlag(std::atomic<bool>* flag) { cancel_ = flag ? flag : &ownCancel_; }
    void SetProgressOwner(IFileLoaderProgressCallback* owner) { owner_ = owner; }
    void SetSizeLimit(int64_t limit) { sizeLimit_ = limit; }
    void SetShowWaitMessage(bool show) { showWait_ = show; }
    void SetWaitDelay(int milliseconds) { waitDelay_ = milliseconds; }
    void SetWaitCancellable(bool cancellable) { waitCancellable_ = cancellable; }
    void SetWaitTitle(const wchar_t* title) { waitTitle_ = title; }
    void SetWaitText(const wchar_t* text) { waitText_ = text; }
    void SetReaderTimeout(int milliseconds) { readerTimeout_ = milliseconds; }

    // Request options, handed to the reader as "name|value|name|value...".
    void SetOption(const wchar_t* name, const wchar_t* value);
    OvString GetOption(const wchar_t* name) const;
    // Appends "name: value" to the option "INFO_HEADERS".
    void AddHeader(const wchar_t* name, const wchar_t* value);
    // Back to the single header line "Accept-Encoding: gzip" (done after every load).
    void ResetRequest();

    bool LoadToBuffer(const OvFileLocation& location, OvByteBuffer& buffer);
    bool LoadText(const OvFileLocation& location, OvString& text, int encoding);
    // The resource into a file (see Mode). On failure the destination's path is emptied.
    bool DownloadToFile(const OvFileLocation& source, OvFileLocation& destination, int mode);

    // Results of the last load.
    const OvString& GetLocation() const { return location_; }
    const OvString& GetAllHeaders() const { return allHeaders_; }
    const OvString& GetStatusCode() const { return statusCode_; }
    int GetStatus() const { return _wtoi(statusCode_); }
    OvString GetHeader(const wchar_t* name) const;
    bool IsBusy() const { return busy_; }

    // Sets or clears the cancel flag; setting it closes the active reader so that a blocked read
    // returns. Safe from any thread.
    void SetCancelled(bool cancelled);
    bool IsCancelled() const { return *cancel_; }

private:
    struct Target;
    bool Load(const OvFileLocation& location, const std::function<bool()>& transfer);
    bool Transfer(const OvFileLocation& source, Target& target);
    bool ReadLoop(Target& target, int64_t amount, bool isUrl);
    bool Decompress(Target& target);
    bool DownloadBody(const OvFileLocation& source, const OvString& destination, int mode);
    bool TransferToNewFile(const OvFileLocation& source, const OvString& destination, const FILETIME* localTime,
                           bool& created);
    int64_t QuerySourceSize(const OvFileLocation& source);
    OvString JoinOptions() const;
    void ReleaseReader();
    void ShowProgress(int64_t done, int64_t amount, bool isUrl);
    bool ReportProgress(int64_t done, int64_t amount);

    std::atomic<bool> ownCancel_{false};
    std::atomic<bool>* cancel_ = &ownCancel_;
    IFileLoaderProgressCallback* owner_ = nullptr;
    int64_t sizeLimit_ = -1;
    bool showWait_ = false;
    int waitDelay_ = kDefaultWaitDelay;
    bool waitCancellable_ = true;
    OvString waitTitle_;
    OvString waitText_ = L"Working...";
    int readerTimeout_ = kDefaultReaderTimeout;
    std::vector<std::pair<OvString, OvString>> options_;

    OvString location_, allHeaders_, statusCode_;
    std::atomic<bool> busy_{false};
    CRITICAL_SECTION lock_;
    IOvReader* reader_ = nullptr;
    IOvWaitMessage* wait_ = nullptr;
    OvString activeTitle_;
    // Progress filter of the running transfer.
    bool reported_ = false;
    double lastFraction_ = 0;
    DWORD lastReportTime_ = 0;
};
