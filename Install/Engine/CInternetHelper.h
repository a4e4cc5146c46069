#pragma once
// Downloads one URL into a file (a named one or a temporary "Ov Download (<thread>).dat") with
// the file loader and reports the outcome as a small result code. Where a SHA-256 is given for
// the URL (DownloadHashes.h), the file is checked after the download and refused on a mismatch.

#include "Core/Net/CFileLoader.h"
#include "Core/Text/OvString.h"

#include <windows.h>

class CInternetHelper : public IFileLoaderProgressCallback {
public:
    enum Result {
        kDownloaded = 0,
        kFailed = -1,        // failed while the network is alive, a cancelled success, or a refused hash
        kCancelled = -2,     // failed with the cancel flag set
        kNetworkDown = -3,   // failed and the network is reported not alive
    };
    static constexpr const wchar_t* kDefaultTitle = L"Orvane Download";

    CInternetHelper();

    // Modes: 1 deletes the destination first, 2 resumes a partial file, others download anew.
    // An empty destination becomes a temporary file; destination holds the path only on success.
    int Download(const wchar_t* url, OvString& destination, int mode);

    void SetShowWaitMessage(bool show) { showWait_ = show; }
    void SetDelayedWaitMessage(bool delayed) { delayedWait_ = delayed; }
    void SetTitle(const wchar_t* title) { title_ = title; }
    // An event that, once signalled (from any thread), makes the download stop.
    void SetCancelEvent(HANDLE event) { cancelEvent_ = event; }
    // The SHA-256 the next downloads must have; by default the one given for the URL.
    void SetExpectedHash(const wchar_t* hash) { expectedHash_ = hash; hashSet_ = true; }
    bool IsBusy() const { return busy_; }
    CFileLoader& Loader() { return loader_; }

    void OnLoadProgress(double) override {}
    bool ShouldCancelLoad() override;

    // The system's network test ("IsNetworkAlive" of the network-sense library, looked up at
    // run time; absent counts as not alive).
    static bool IsNetworkAlive();
    // The temporary file of the calling thread.
    static OvString TemporaryDownloadPath();

private:
    CFileLoader loader_;
    bool showWait_ = false;
    bool delayedWait_ = true;
    OvString title_ = kDefaultTitle;
    HANDLE cancelEvent_ = nullptr;
    OvString expectedHash_;
    bool hashSet_ = false;
    bool busy_ = false;
};
