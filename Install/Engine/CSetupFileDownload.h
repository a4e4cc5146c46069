#pragma once
// The setup-file download of the dependency step: an outside setup program fetched with an
// internet reader of its own, its progress on a progress bar, a readable reason when it fails,
// and the SHA-256 check of DownloadHashes.h before the file may be run.

#include "Core/Text/OvString.h"

#include <windows.h>

#include <atomic>
#include <functional>

class CSetupFileDownload {
public:
    // progressBar: the copy-and-install page's bar (may be null).
    explicit CSetupFileDownload(HWND progressBar = nullptr) : progressBar_(progressBar) {}

    // Told the percentage done (0 to 100) as the download goes, besides the progress bar.
    using ProgressProc = std::function<void(int percent)>;
    void SetProgress(ProgressProc progress) { progress_ = std::move(progress); }

    // True when the file was written whole, passed its hash check and was not stopped.
    bool DownloadSetupFile(const wchar_t* url, const wchar_t* destination);

    // Set (from any thread) when the installation is to stop.
    void Stop() { stop_ = true; }
    std::atomic<bool>& StopFlag() { return stop_; }
    const OvString& GetFailureText() const { return failure_; }

private:
    HWND progressBar_;
    ProgressProc progress_;
    std::atomic<bool> stop_{false};
    OvString failure_;
};
