/*
 * Copies a local file or a URL, through a reader of the reader library, into a memory buffer or a
 * file. It can show a wait message, send throttled progress to an owner, honour cancellation and a
 * size limit, decode gzip through the archive service, and resume or make conditional downloads.
 * Load wraps every request: it refuses a second load while one runs, runs the given transfer, then
 * restores the default request options and releases the reader. Transfer opens the source and
 * checks the answer, ReadLoop copies blocks, and Decompress decodes gzip content. lock_ guards
 * reader_ so SetCancelled can close it while a transfer reads.
 */
#include "Core/Net/CFileLoader.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Net/OvHttpDate.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringEncoding.h"
#include "Core/Text/OvStringFormat.h"

#include <climits>
#include <exception>
#include <memory>

namespace {

constexpr int kUrlBlock = 65536;
constexpr int kLocalBlock = 1048576;
constexpr int kDecompressBlock = 16384;
// Passed on as the amount when the length is unknown; both progress methods then treat the amount
// as unknown.
constexpr int64_t kUnknownAmount = 2147483647;

// Frees a reader of the reader library on every path out of a scope.
struct ReaderDeleter {
    void operator()(IOvReader* reader) const
    {
        if (reader) reader->Release();
    }
};
using ReaderPtr = std::unique_ptr<IOvReader, ReaderDeleter>;

bool GetLastWriteTime(const wchar_t* path, FILETIME& time)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WithLongPathPrefix(path), GetFileExInfoStandard, &data)) return false;
    time = data.ftLastWriteTime;
    // A zero time counts as failure, so callers never compare against an empty time.
    return time.dwLowDateTime || time.dwHighDateTime;
}

bool SetLastWriteTime(const wchar_t* path, const FILETIME& time)
{
    HANDLE file = CreateFileW(WithLongPathPrefix(path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = SetFileTime(file, nullptr, nullptr, &time) != 0;
    CloseHandle(file);
    return ok;
}

// Seconds since 1601, for comparing a file time with an HTTP date (whole seconds).
int64_t Seconds(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    // FILETIME counts 100-nanosecond units: 25,000,000 gives 2 seconds, and the fraction is
    // dropped as HTTP dates drop it.
    return static_cast<int64_t>(value.QuadPart / 10000000ull);
}

}  // namespace

// Says where one transfer's data goes: buffer for a load into memory, or output, a reader opened
// on the destination file, for a download. localTime and localSize feed the not-modified check,
// and resumeOffset feeds the resume check.
struct CFileLoader::Target {
    OvByteBuffer* buffer = nullptr;
    IOvReader* output = nullptr;
    OvString outputPath;
    bool prepareAfterOpen = false;   // the output is created only once the source is open
    bool created = false;            // the output file was created by this transfer
    const FILETIME* localTime = nullptr;
    int64_t localSize = -1;
    int64_t resumeOffset = 0;
};

CFileLoader::CFileLoader()
{
    InitializeCriticalSection(&lock_);
    ResetRequest();
}

CFileLoader::~CFileLoader()
{
    ReleaseReader();
    DeleteCriticalSection(&lock_);
}

void CFileLoader::SetOption(const wchar_t* name, const wchar_t* value)
{
    // Names match case-insensitively; an existing option keeps its place and takes the new value.
    for (auto& option : options_)
        if (option.first.EqualsNoCase(name)) {
            option.second = value;
            return;
        }
    options_.emplace_back(name, value);
}

OvString CFileLoader::GetOption(const wchar_t* name) const
{
    for (const auto& option : options_)
        if (option.first.EqualsNoCase(name)) return option.second;
    return OvString();
}

void CFileLoader::AddHeader(const wchar_t* name, const wchar_t* value)
{
    // All extra headers live in one INFO_HEADERS option, one per line: adding If-Modified-Since
    // after the default gives "Accept-Encoding: gzip\nIf-Modified-Since: ...".
    OvString headers = GetOption(L"INFO_HEADERS");
    if (!headers.IsEmpty()) headers += L"\n";
    headers += OvString(name) + L": " + value;
    SetOption(L"INFO_HEADERS", headers);
}

void CFileLoader::ResetRequest()
{
    // Drops every option of the last request, such as RANGE_START, USE_CACHE or added headers.
    options_.clear();
    OvStringArray lines;
    lines.Add(L"Accept-Encoding: gzip");
    OvString joined;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const OvString& line = lines[i];
        if (line.IsEmpty()) continue;
        bool duplicate = false;
        // Empty lines, and lines equal (ignoring case) to an earlier one, are left out; with the
        // single default line the result is "Accept-Encoding: gzip".
        for (int j = 0; j < i && !duplicate; ++j) duplicate = lines[j].EqualsNoCase(line);
        if (duplicate) continue;
        if (!joined.IsEmpty()) joined += L"\n";
        joined += line;
    }
    SetOption(L"INFO_HEADERS", joined);
}

OvString CFileLoader::JoinOptions() const
{
    OvString text;
    for (const auto& option : options_) {
        if (!text.IsEmpty()) text += L"|";
        // Gives name|value pairs joined by "|", e.g. "INFO_HEADERS|Accept-Encoding:
        // gzip|RANGE_START|4000".
        text += option.first + L"|" + option.second;
    }
    return text;
}

OvString CFileLoader::GetHeader(const wchar_t* name) const
{
    const OvString key = OvString(L"\n") + name + L": ";
    // A newline before both the key and the header text makes a name match only at a line start,
    // so "Modified" does not match inside "Last-Modified". The first match wins, and the value
    // runs to the end of its line, trimmed.
    const OvString all = OvString(L"\n") + allHeaders_;
    const int at = all.FindNoCase(key);
    if (at < 0) return OvString();
    const int start = at + key.Length();
    int end = all.Find(L'\n', start);
    if (end < 0) end = all.Length();
    OvString value = all.Mid(start, end - start);
    return value.Trim();
}

void CFileLoader::SetCancelled(bool cancelled)
{
    EnterCriticalSection(&lock_);
    *cancel_ = cancelled;
    // Closing under lock_ means ReleaseReader cannot release this reader between the test and
    // Close.
    if (cancelled && reader_ && !reader_->IsClosed()) reader_->Close();
    LeaveCriticalSection(&lock_);
}

void CFileLoader::ReleaseReader()
{
    EnterCriticalSection(&lock_);
    IOvReader* reader = reader_;
    reader_ = nullptr;
    LeaveCriticalSection(&lock_);
    // reader_ is cleared under the lock, and the reader is released outside it.
    if (reader) reader->Release();
}

bool CFileLoader::Load(const OvFileLocation& location, const std::function<bool()>& transfer)
{
    const wchar_t* scope = L"CFileLoader::Load";
    // exchange returns the old value, so a load started while another runs, including one from
    // inside a transfer, is refused without touching the running load's state.
    if (busy_.exchange(true)) {
        OvLogReport(scope, L"Refused %s: the loader is busy", location.GetPath());
        return false;
    }
    // A cancellation asked before Load refuses this load and leaves the flag set.
    if (*cancel_) {
        OvLogReport(scope, L"Refused %s: the load was cancelled before it started", location.GetPath());
        busy_ = false;
        return false;
    }
    ReleaseReader();
    *cancel_ = false;

    const bool isUrl = location.IsUrl();
    activeTitle_ = waitTitle_;
    if (showWait_) {
        if (activeTitle_.IsEmpty()) activeTitle_ = TranslateText(isUrl ? L"Internet resource" : L"Local resource");
        IOvTools* tools = GetToolsInterface(false);
        IOvMessageBoxService* boxes = tools ? tools->GetMessageBoxes() : nullptr;
        wait_ = boxes ? boxes->CreateWaitMessage(activeTitle_, waitText_, waitDelay_, waitCancellable_, this) : nullptr;
        if (!wait_) OvLogReport(scope, L"No wait message: the tools library's message service is missing");
    }

    bool ok = false;
    // Exceptions from the transfer become a false result, so the wait message, options and reader
    // are always cleaned up below.
    try {
        ok = transfer();
    } catch (const std::exception& error) {
        OvLogReport(scope, L"%s: failed with an exception: %s", location.GetPath(), error.what());
        ok = false;
    } catch (...) {
        OvLogReport(scope, L"%s: failed with an exception", location.GetPath());
        ok = false;
    }

    if (wait_) {
        wait_->Destroy();
        wait_ = nullptr;
    }
    // Options set for one load (range, cache, extra headers) thus never carry over into the next.
    ResetRequest();
    ReleaseReader();
    busy_ = false;
    return ok;
}

void CFileLoader::ShowProgress(int64_t done, int64_t amount, bool isUrl)
{
    if (!wait_) return;
    const bool known = amount > 0 && amount != kUnknownAmount;
    OvString text = OvFormat(L"%s '%s'  (%s", TranslateText(isUrl ? L"Downloading" : L"Reading"), activeTitle_,
                             FormatSize(done));
    if (known) text += L" " + TranslateText(L"of") + L" " + FormatSize(amount);
    text += L")";
    // For example 512 of 2048 bytes gives 25; an unknown amount shows only the bytes done.
    const int percent = known ? static_cast<int>(done * 100 / amount) : 0;
    wait_->SetProgress(text, percent);
}

bool CFileLoader::ReportProgress(int64_t done, int64_t amount)
{
    if (!owner_) return false;
    const double fraction = amount > 0 && amount != kUnknownAmount ? static_cast<double>(done) / amount : 0.0;
    const DWORD now = GetTickCount();
    bool pass;
    // The first report always passes, and 0 and 1 pass whenever they differ from the last. Any
    // other fraction must move by at least 0.005 and come more than 500 ms after the last report,
    // so 0.400 to 0.403 is skipped while 0.406 after 600 ms passes. The owner is asked about
    // cancelling only when a report went out.
    if (!reported_) pass = true;
    else if (fraction == 0.0 || fraction == 1.0) pass = fraction != lastFraction_;
    else pass = (fraction - lastFraction_ >= 0.005 || lastFraction_ - fraction >= 0.005) && now - lastReportTime_ > 500;
    if (!pass) return false;
    reported_ = true;
    lastFraction_ = fraction;
    lastReportTime_ = now;
    owner_->OnLoadProgress(fraction);
    return owner_->ShouldCancelLoad();
}

bool CFileLoader::Transfer(const OvFileLocation& source, Target& target)
{
    const wchar_t* scope = L"CFileLoader::Transfer";
    const bool isUrl = source.IsUrl();
    const OvString name = isUrl ? source.GetPath() : source.Normalized();
    EnterCriticalSection(&lock_);
    // Stored under lock_ so SetCancelled can close it; the local copy is used from here on.
    reader_ = CreateGenericReader(name);
    IOvReader* reader = reader_;
    LeaveCriticalSection(&lock_);
    if (!reader) {
        OvLogReport(scope, L"No reader for %s: the reader library \"OvReader.dll\" is missing", name);
        return false;
    }
    if (isUrl) {
        reader->SetTimeout(readerTimeout_);
        reader->SetOptions(JoinOptions());
    }
    // A load already cancelled never opens the source. The information below is read even after a
    // failed open, so the status and headers of a refused request are still available.
    const bool opened = !*cancel_ && reader->Open();
    location_ = reader->GetInfo(L"Location");
    allHeaders_ = reader->GetInfo(L"AllHeaders");
    statusCode_ = reader->GetInfo(L"StatusCode");
    if (isUrl) OvLogReport(scope, L"%s: status %s, final location %s", name, statusCode_, location_);
    if (!opened) {
        OvLogReport(scope, L"Cannot open %s: %s", name, *cancel_ ? OvString(L"cancelled") : reader->GetInfo(L"Error"));
        return false;
    }

    const int64_t total = reader->GetTotalLength();
    // The client-side not-modified test: a local copy as new as the server's and of its size.
    if (target.localTime) {
        FILETIME modified;
        // Times are compared in whole seconds: a local copy written at 12:00:05.7 and of the same
        // size matches a Last-Modified of 12:00:05. Status 304 then lets DownloadBody keep the
        // local file.
        if (ParseHttpDate(GetHeader(L"Last-Modified"), modified) && Seconds(*target.localTime) >= Seconds(modified) &&
            total == target.localSize) {
            OvLogReport(scope, L"%s: the local copy is as new as the source and of its size; not downloaded", name);
            statusCode_ = L"304";
            return false;
        }
    }
    if (target.output && target.resumeOffset > 0) {
        // A resumed download appends only when the server answered with the asked range.
        const OvString range = reader->GetInfo(L"ContentRange");
        const OvString expected = OvFormat(L"bytes %d-", target.resumeOffset);
        // A 206 answer whose Content-Range starts "bytes 4000-" for a resume at 4000 appends. A
        // 200 answer recreates the output and writes the file whole. Any other answer fails and
        // leaves the file as it is.
        if (GetStatus() == 206 && range.StartsWithNoCase(expected)) {
            OvLogReport(scope, L"Resuming %s at byte %d (%s)", name, target.resumeOffset, range);
        } else if (GetStatus() == 200) {
            OvLogReport(scope, L"%s: the server sent the whole file instead of the range from byte %d; starting over",
                        name, target.resumeOffset);
            if (!target.output->PrepareOutput()) {
                OvLogReport(scope, L"Cannot recreate %s: %s", target.outputPath, target.output->GetInfo(L"Error"));
                return false;
            }
        } else {
            OvLogReport(scope, L"%s: unexpected answer %s (range \"%s\") to a resumed request", name, statusCode_, range);
            return false;
        }
    }
    // The output is created only after the source opened and passed the checks above, so nothing
    // is made when the source cannot be opened; created then lets the caller delete an incomplete
    // file.
    if (target.output && target.prepareAfterOpen) {
        if (!target.output->PrepareOutput()) {
            OvLogReport(scope, L"Cannot create %s: %s", target.outputPath, target.output->GetInfo(L"Error"));
            return false;
        }
        target.created = true;
    }
    if (sizeLimit_ > 0 && total > sizeLimit_) {
        OvLogReport(scope, L"%s: %d bytes are more than the limit of %d bytes", name, total, sizeLimit_);
        return false;
    }
    int64_t amount = total;
    // An unknown total is capped by the size limit: total -1 with a limit of 1000 reads at most
    // 1000 bytes, and without a limit it reads to the end (-1).
    if (total < 0 || (sizeLimit_ > 0 && sizeLimit_ < total)) amount = sizeLimit_ > 0 ? sizeLimit_ : -1;

    bool ok = ReadLoop(target, amount, isUrl);
    // The output is closed before Decompress, which reads and replaces that file by its path.
    if (target.output) target.output->Close();
    if (ok && !*cancel_) ok = Decompress(target);
    return ok && !*cancel_;
}

bool CFileLoader::ReadLoop(Target& target, int64_t amount, bool isUrl)
{
    const wchar_t* scope = L"CFileLoader::Transfer";
    IOvReader* reader = reader_;
    // False for an unknown total even when amount is capped by the limit, so a short read then
    // means the end and not lost data.
    const bool known = amount >= 0 && !(reader->GetTotalLength() < 0);
    // Uses 64 KiB blocks for URLs or unknown lengths, and 1 MiB for local files of known length.
    const int block = isUrl || reader->GetTotalLength() < 0 ? kUrlBlock : kLocalBlock;
    std::unique_ptr<char[]> temporary;
    if (target.output) temporary.reset(new char[block]);
    // One allocation up front when the whole length is known and fits an int.
    if (target.buffer && known && amount > 0 && amount < INT_MAX) target.buffer->EnsureCapacity(amount);
    reported_ = false;
    lastFraction_ = 0;
    lastReportTime_ = 0;

    int64_t done = 0;
    for (;;) {
        if (amount >= 0 && done >= amount) {
            // An unknown length capped by the size limit: more data means the limit was passed.
            if (!known && amount > 0) {
                char probe;
                // With a limit of 1000 and a source of 1500 bytes, the loop stops at 1000 and this
                // one-byte probe finds more, so the load fails.
                if (reader->Read(&probe, 1) > 0) {
                    OvLogReport(scope, L"%s: more than the limit of %d bytes", location_, sizeLimit_);
                    return false;
                }
            }
            return true;
        }
        // Asks for the smaller of a block and what remains: with amount 100000, after 65536 bytes
        // it asks for 34464.
        const int asked = amount < 0 ? block : static_cast<int>(amount - done < block ? amount - done : block);
        int got;
        if (target.buffer) {
            unsigned char* room = target.buffer->Reserve(asked);
            if (!room) {
                OvLogReport(scope, L"%s: no memory for %d more bytes", location_, static_cast<int64_t>(asked));
                return false;
            }
            got = reader->Read(room, asked);
            // Reserve lengthens the buffer by asked, and Shrink trims it back to the bytes
            // actually read, or to none of them on a failed read. Starting from 0 with 65536 asked
            // and 1000 got, the length ends at 1000.
            target.buffer->Shrink(target.buffer->Length() - asked + (got > 0 ? got : 0));
        } else {
            got = reader->Read(temporary.get(), asked);
            if (got > 0 && target.output->Write(temporary.get(), got) < got) {
                OvLogReport(scope, L"Cannot write %s: %s", target.outputPath, target.output->GetInfo(L"Error"));
                return false;
            }
        }
        if (got > 0) done += got;
        ShowProgress(done, amount < 0 ? kUnknownAmount : amount, isUrl);
        if (ReportProgress(done, amount < 0 ? kUnknownAmount : amount)) {
            OvLogReport(scope, L"%s: cancelled by the progress owner", location_);
            // SetCancelled also closes the reader, and the cancel test just below then ends the
            // loop.
            SetCancelled(true);
        }
        if (*cancel_) {
            OvLogReport(scope, L"%s: cancelled after %d bytes", location_, done);
            return false;
        }
        if (got < 0) {
            OvLogReport(scope, L"%s: read failed after %d bytes: %s", location_, done, reader->GetInfo(L"Error"));
            return false;
        }
        if (got < asked) {
            // A short read ends the data: with a known length it means truncation; otherwise it is
            // success, provided at least one byte came.
            if (known) {
                OvLogReport(scope, L"%s: the data ended after %d of %d bytes", location_, done, amount);
                return false;
            }
            if (done == 0) OvLogReport(scope, L"%s: no data", location_);
            return done > 0;
        }
    }
}

bool CFileLoader::Decompress(Target& target)
{
    const wchar_t* scope = L"CFileLoader::Decompress";
    const OvString encoding = reader_->GetInfo(L"ContentEncoding").Trim();
    if (encoding.IsEmpty() || encoding.EqualsNoCase(L"identity")) return true;
    if (!encoding.EqualsNoCase(L"gzip") && !encoding.EqualsNoCase(L"x-gzip")) {
        OvLogReport(scope, L"%s: content encoding \"%s\" cannot be decoded", location_, encoding);
        return false;
    }
    IOvTools* tools = GetToolsInterface(false);
    IOvArchiveService* archives = tools ? tools->GetArchives() : nullptr;
    if (!archives) {
        OvLogReport(scope, L"%s: gzip data and no archive service to decode them", location_);
        return false;
    }
    if (target.buffer) {
        const OvString packed = MakeTemporaryFileName(L"", true, L"File Loader Decompress.dat");
        // The archive service decodes files, so the buffer goes through a temporary file and is
        // decoded into the same name with ".out".
        if (!target.buffer->SaveToFile(packed)) {
            OvLogReport(scope, L"Cannot save the gzip data to %s", packed);
            return false;
        }
        const OvString unpacked = packed + L".out";
        bool ok = archives->DecompressGzip(packed, unpacked, kDecompressBlock);
        OvDeleteFile(packed);
        if (ok) {
            const int64_t size = GetLocalFileSize(unpacked);
            if (sizeLimit_ > 0 && size > sizeLimit_) {
                OvLogReport(scope, L"%s: %d decoded bytes are more than the limit of %d", location_, size, sizeLimit_);
                ok = false;
            }
        }
        // Cleared on success and failure alike; on failure the buffer stays empty.
        target.buffer->Clear();
        if (ok) {
            // A second loader is used because this one is still inside Load and would refuse a
            // nested call as busy.
            CFileLoader local;
            OvFileLocation file;
            file.SetPlainPath(unpacked);
            ok = local.LoadToBuffer(file, *target.buffer);
        }
        OvDeleteFile(unpacked);
        OvLogReport(scope, L"%s: gzip data decoded into %d bytes%s", location_, target.buffer->Length(),
                    ok ? L"" : L" (failed)");
        return ok;
    }
    // A file download is decoded beside the output and put in its place only after the size check;
    // the decoded copy is deleted on every failure.
    const OvString unpacked = target.outputPath + L".tmp";
    if (!archives->DecompressGzip(target.outputPath, unpacked, kDecompressBlock)) {
        OvDeleteFile(unpacked);
        OvLogReport(scope, L"%s: the gzip data cannot be decoded", location_);
        return false;
    }
    const int64_t size = GetLocalFileSize(unpacked);
    if (sizeLimit_ > 0 && size > sizeLimit_) {
        OvDeleteFile(unpacked);
        OvLogReport(scope, L"%s: %d decoded bytes are more than the limit of %d", location_, size, sizeLimit_);
        return false;
    }
    if (!SafeReplaceFile(target.outputPath, unpacked)) {
        OvDeleteFile(unpacked);
        OvLogReport(scope, L"Cannot put the decoded data in place of %s", target.outputPath);
        return false;
    }
    OvLogReport(scope, L"%s: gzip data decoded into %d bytes", target.outputPath, size);
    return true;
}

bool CFileLoader::LoadToBuffer(const OvFileLocation& location, OvByteBuffer& buffer)
{
    OvLogScope log(L"CFileLoader::LoadToBuffer", location.IsUrl());
    const bool ok = Load(location, [&] {
        // Cleared before the load and, on failure, after it, so a caller never sees part of the
        // data.
        buffer.Clear();
        Target target;
        target.buffer = &buffer;
        return Transfer(location, target);
    });
    if (!ok) buffer.Clear();
    log.SetResult(ok ? 1 : 0);
    return ok;
}

bool CFileLoader::LoadText(const OvFileLocation& location, OvString& text, int encoding)
{
    text.Empty();
    if (location.GetPath().IsEmpty()) return false;
    OvByteBuffer buffer;
    if (!LoadToBuffer(location, buffer)) return false;
    // DecodeText takes an int length, so larger buffers are refused.
    if (buffer.Length() > INT_MAX) return false;
    text = DecodeText(buffer.Data(), static_cast<int>(buffer.Length()), encoding);
    return true;
}

int64_t CFileLoader::QuerySourceSize(const OvFileLocation& source)
{
    // A URL's size comes from a HEAD request on a reader of its own, not reader_, so SetCancelled
    // cannot close it; the result is -1 when unknown or when the request fails.
    if (!source.IsUrl()) return GetLocalFileSize(source.Normalized());
    ReaderPtr head(CreateGenericReader(source.GetPath()));
    if (!head) return -1;
    head->SetTimeout(readerTimeout_);
    head->SetOptions(L"METHOD|HEAD");
    const int64_t size = head->Open() ? head->GetTotalLength() : -1;
    head->Close();
    return size;
}

bool CFileLoader::TransferToNewFile(const OvFileLocation& source, const OvString& destination,
                                    const FILETIME* localTime, bool& created)
{
    ReaderPtr output(CreateGenericReader(destination));
    if (!output) {
        OvLogReport(L"CFileLoader::DownloadToFile", L"No reader for the output %s", destination);
        return false;
    }
    Target target;
    target.output = output.get();
    target.outputPath = destination;
    target.prepareAfterOpen = true;
    target.localTime = localTime;
    // The local size is only needed for the not-modified check, which also needs localTime.
    target.localSize = localTime ? GetLocalFileSize(destination) : -1;
    const bool ok = Transfer(source, target);
    output->Close();
    // Reported even on failure, so the caller can delete a file this transfer created.
    created = target.created;
    return ok;
}

bool CFileLoader::DownloadBody(const OvFileLocation& source, const OvString& destination, int mode)
{
    const wchar_t* scope = L"CFileLoader::DownloadToFile";
    if (mode == kReplace && FileExists(destination.c_str())) {
        OvLogReport(scope, L"Deleting %s first", destination);
        OvDeleteFile(destination);
    }
    // When resuming, an existing non-empty destination is complete if the source has its size. It
    // is continued from its end if the source is larger or of unknown size: 4000 of 10000 bytes
    // asks for RANGE_START 4000. It is downloaded anew if the source is smaller.
    if (mode == kResume || mode == kResumeKeep) {
        ReaderPtr output(CreateGenericReader(destination));
        if (output) {
            output->SetOptions(L"ACCESS|write");
            const int64_t present = output->Open() ? output->GetTotalLength() : -1;
            if (present > 0) {
                const int64_t whole = QuerySourceSize(source);
                if (whole == present) {
                    OvLogReport(scope, L"%s is complete (%d bytes); nothing to download", destination, present);
                    return true;
                }
                if (whole < 0 || whole > present) {
                    SetOption(L"RANGE_START", OvFormat(L"%d", present));
                    Target target;
                    target.output = output.get();
                    target.outputPath = destination;
                    target.resumeOffset = present;
                    if (!output->Seek(present)) return false;
                    OvLogReport(scope, L"%s holds %d of %s bytes; asking for the rest", destination, present,
                                whole < 0 ? OvString(L"an unknown number of") : OvFormat(L"%d", whole));
                    const bool ok = Transfer(source, target);
                    output->Close();
                    if (!ok) OvLogReport(scope, L"The resumed download failed; %s is kept", destination);
                    return ok;
                }
                OvLogReport(scope, L"%s holds %d bytes, more than the source's %d; downloading it anew", destination,
                            present, whole);
            }
            output->Close();
        }
        bool created = false;
        const bool ok = TransferToNewFile(source, destination, nullptr, created);
        // Only kResume deletes a failed file that it created; kResumeKeep keeps it.
        if (!ok && created && mode == kResume) OvDeleteFile(destination);
        return ok;
    }

    FILETIME localTime{};
    bool haveTime = false;
    if (mode == kConditional) {
        // Only a non-empty local file with a known write time sends If-Modified-Since and takes
        // part in the client-side check; USE_CACHE is set in conditional mode either way.
        if (GetLocalFileSize(destination) > 0 && GetLastWriteTime(destination, localTime)) {
            haveTime = true;
            AddHeader(L"If-Modified-Since", FormatHttpDate(localTime));
        }
        SetOption(L"USE_CACHE", L"1");
    }
    bool created = false;
    bool ok = TransferToNewFile(source, destination, haveTime ? &localTime : nullptr, created);
    if (ok && mode == kConditional) {
        FILETIME modified;
        // Giving the file the server's Last-Modified time makes the next conditional request and
        // check compare against the server's own date.
        if (ParseHttpDate(GetHeader(L"Last-Modified"), modified)) SetLastWriteTime(destination, modified);
    }
    // A 304, from the server or from Transfer's own check, means the local file is current, so it
    // counts as success.
    if (!ok && mode == kConditional && GetStatus() == 304) {
        OvLogReport(scope, L"%s: not modified; the local file is kept", source.GetPath());
        return true;
    }
    if (!ok && created) {
        OvLogReport(scope, L"Deleting the incomplete %s", destination);
        OvDeleteFile(destination);
    }
    return ok;
}

bool CFileLoader::DownloadToFile(const OvFileLocation& source, OvFileLocation& destination, int mode)
{
    OvLogScope log(L"CFileLoader::DownloadToFile");
    const OvString path = destination.Normalized();
    OvLogReport(L"CFileLoader::DownloadToFile", L"%s -> %s (mode %d)", source.GetPath(), path, mode);
    const bool ok = Load(source, [&] { return DownloadBody(source, path, mode); });
    // A failed download leaves the caller's destination path empty.
    if (!ok) destination.SetPlainPath(L"");
    log.SetResult(ok ? 1 : 0);
    return ok;
}
