/*
 * Downloads an outside setup program to a destination path and checks it before it may be run.
 * DownloadSetupFile opens an internet reader for the URL and a file reader for the destination. It
 * then copies 4096-byte blocks from one to the other, pumping the thread's messages and passing
 * each new percentage to the progress bar and the optional callback, and checks the stop flag
 * before each block. A failed call leaves a translated reason in failure_, and a canceled, short
 * or partly written download deletes the destination file. Only a file whose byte count matches
 * the announced length goes on to the hash check.
 */
#include "Install/Engine/CSetupFileDownload.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Net/IOvReader.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/DownloadHashes.h"
#include "Install/InstallTexts.h"

#include <commctrl.h>

#include <memory>

namespace {

const wchar_t* const kScope = L"CSetupFileDownload::DownloadSetupFile";

// Dispatches the calling thread's queued messages so its windows keep painting and answering
// during the blocking download; it returns once the queue is empty.
void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Lets unique_ptr hand readers back with Release instead of delete, so each early return of
// DownloadSetupFile releases the readers it created.
struct ReaderDeleter {
    void operator()(IOvReader* reader) const
    {
        if (reader) reader->Release();
    }
};

}  // namespace

bool CSetupFileDownload::DownloadSetupFile(const wchar_t* url, const wchar_t* destination)
{
    OvLogScope scope(kScope);
    OvLogReport(kScope, L"%s -> %s", url, destination);
    // Cleared first, so a failure text from an earlier call is never reported for this one, and a
    // successful call leaves it empty.
    failure_.Empty();
    if (progressBar_) {
        SendMessageW(progressBar_, PBM_SETRANGE32, 0, 100);
        SendMessageW(progressBar_, PBM_SETPOS, 0, 0);
    }
    if (progress_) progress_(0);
    // Lets the reset bar paint before the connection, which may take a while, is opened.
    PumpMessages();

    std::unique_ptr<IOvReader, ReaderDeleter> reader(CreateInternetReader(url));
    if (!reader) {
        failure_ = OvFormat(TranslateText(kTextDownloadNoReader), url);
        OvLogWrite(kScope, failure_);
        return false;
    }
    if (!reader->Open()) {
        failure_ = OvFormat(L"%s \n%s\n%s: %s %s", TranslateText(kTextFailedToDownloadFrom), url,
                            TranslateText(kTextServerReturned), reader->GetInfo(L"StatusCode"),
                            reader->GetInfo(L"StatusText"));
        OvLogReport(kScope, L"%s (%s)", failure_, reader->GetInfo(L"Error"));
        return false;
    }
    // The folder's creation is not checked on its own; if it fails, preparing the output file
    // fails and is reported there.
    CreateDirectoryPath(GetFolderOfPath(destination), false);
    std::unique_ptr<IOvReader, ReaderDeleter> file(CreateGenericReader(destination));
    if (!file || !file->PrepareOutput()) {
        reader->Close();
        failure_ = OvFormat(L"%s \n%s\n%s\n%s.", TranslateText(kTextFailedToDownloadFrom), url,
                            TranslateText(kTextCanNotCreateFile), destination);
        OvLogReport(kScope, L"%s (%s)", failure_, file ? file->GetInfo(L"Error") : OvString(L"no reader library"));
        return false;
    }
    // The percentage divides by total and the completeness check compares against it, so an
    // unknown or zero length is treated as an internet error.
    const int64_t total = reader->GetTotalLength();
    if (total <= 0) {
        reader->Close();
        file->Close();
        OvDeleteFile(destination);
        failure_ = OvFormat(TranslateText(kTextDownloadInternetError), url);
        OvLogReport(kScope, L"%s (length %d)", failure_, total);
        return false;
    }

    char block[4096];
    int64_t count = 0;
    int position = 0;
    bool writeFailed = false;
    while (!stop_) {
        PumpMessages();
        const int got = reader->Read(block, sizeof block);
        if (got <= 0) break;
        if (file->Write(block, got) < got) {
            writeFailed = true;
            break;
        }
        count += got;
        // Example: total 1000000, after 60 blocks count is 245760, so percent is 24576000 /
        // 1000000 = 24; the bar is only updated when this changes.
        const int percent = static_cast<int>(count * 100 / total);
        if (percent != position) {
            position = percent;
            if (progressBar_) SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
            if (progress_) progress_(percent);
        }
        PumpMessages();
    }
    file->Close();
    reader->Close();
    // Checked before the length comparison, so a stopped download is reported as canceled rather
    // than as short.
    if (stop_) {
        OvDeleteFile(destination);
        failure_ = TranslateText(kTextDownloadCanceled);
        OvLogReport(kScope, L"%s after %d bytes; %s deleted", failure_, count, destination);
        return false;
    }
    // A file that is shorter than announced, or not fully written, is not the setup program.
    if (writeFailed || count != total) {
        OvDeleteFile(destination);
        failure_ = OvFormat(TranslateText(kTextDownloadInternetError), url);
        OvLogReport(kScope, L"%s (%d of %d bytes%s; %s deleted)", failure_, count, total,
                    writeFailed ? L", write failed" : L"", destination);
        return false;
    }
    // Even a complete file must match the hash found for this URL before true is returned.
    if (!VerifyDownload(url, destination, FindDownloadHash(url))) {
        failure_ = OvFormat(TranslateText(kTextDownloadHashMismatch), url);
        return false;
    }
    OvLogReport(kScope, L"%s: %d bytes written", destination, count);
    return true;
}
