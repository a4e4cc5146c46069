/*
 * Downloads one URL to a file through the owned CFileLoader, which reports progress and asks about
 * cancellation through this object. Download prepares the target path and configures the loader's
 * wait message. It then runs the transfer, checks the file against an expected hash, and maps the
 * outcome to a Result code. busy_ is true only while Download runs.
 */
#include "Install/Engine/CInternetHelper.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/DownloadHashes.h"

namespace {

const wchar_t* const kScope = L"CInternetHelper::Download";

}  // namespace

CInternetHelper::CInternetHelper()
{
    loader_.SetProgressOwner(this);
}

bool CInternetHelper::ShouldCancelLoad()
{
    // Polls the cancel event with a zero timeout. Without an event, downloads are never cancelled
    // this way.
    return cancelEvent_ && WaitForSingleObject(cancelEvent_, 0) == WAIT_OBJECT_0;
}

bool CInternetHelper::IsNetworkAlive()
{
    // The library is loaded for this single call and freed again. A missing library or export
    // counts as no network.
    HMODULE sense = LoadLibraryW(L"sensapi.dll");
    if (!sense) return false;
    using Proc = BOOL(WINAPI*)(LPDWORD);
    auto test = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(sense, "IsNetworkAlive")));
    DWORD flags = 0;
    const bool alive = test && test(&flags);
    FreeLibrary(sense);
    return alive;
}

OvString CInternetHelper::TemporaryDownloadPath()
{
    // The thread id in the name keeps simultaneous downloads on different threads apart, while
    // repeated downloads on one thread reuse the same file.
    return OvFormat(L"%sOv Download (%d).dat", GetTempFolder(), static_cast<int64_t>(GetCurrentThreadId()));
}

int CInternetHelper::Download(const wchar_t* url, OvString& destination, int mode)
{
    OvLogScope scope(kScope);
    OvString path = destination.IsEmpty() ? TemporaryDownloadPath() : destination;
    if (mode == 1) OvDeleteFile(path);
    // Only mode 2 maps to the loader's resume mode. Mode 1 becomes a plain download after the
    // delete above.
    const int loaderMode = mode == 2 ? CFileLoader::kResume : CFileLoader::kPlain;
    CreateDirectoryPath(GetFolderOfPath(path), false);
    // Emptied before the transfer and filled again only once the hash check passes, so callers can
    // test it for success.
    destination.Empty();
    busy_ = true;

    loader_.SetProgressOwner(this);
    loader_.SetShowWaitMessage(showWait_);
    loader_.SetWaitDelay(delayedWait_ ? CFileLoader::kDefaultWaitDelay : 0);
    loader_.SetWaitCancellable(true);
    loader_.SetWaitTitle(title_);
    loader_.SetWaitText(L"Working...");
    // A cancel of an earlier download does not stop this one unless the event still says so.
    if (!ShouldCancelLoad()) loader_.SetCancelled(false);

    OvFileLocation target;
    target.SetPlainPath(path);
    const bool ok = loader_.DownloadToFile(OvFileLocation(url), target, loaderMode);
    const bool cancelled = loader_.IsCancelled();
    int result;
    if (ok && !cancelled) {
        // A hash set through SetExpectedHash takes priority over the per-URL table for every later
        // download on this object.
        const OvString expected = hashSet_ ? expectedHash_ : FindDownloadHash(url);
        if (VerifyDownload(url, path, expected)) {
            destination = path;
            result = kDownloaded;
        } else {
            result = kFailed;
        }
    } else if (ok) {
        // A transfer that completed but was cancelled is not kept: it counts as a failure and its
        // path is not returned.
        result = kFailed;
    } else if (cancelled) {
        result = kCancelled;
    } else {
        result = IsNetworkAlive() ? kFailed : kNetworkDown;
    }
    OvLogReport(kScope, L"%s -> %s: result %d (status %s)", url, path, static_cast<int64_t>(result),
                loader_.GetStatusCode());
    scope.SetResult(result);
    busy_ = false;
    return result;
}
