// The file loader against the test server on 127.0.0.1 and on local files.

#include "Core/Net/CFileLoader.h"
#include "Core/Net/OvHttpDate.h"
#include "Core/Net/OvTextReaderHook.h"
#include "Core/Text/OvStringEncoding.h"
#include "Core/Text/OvTextFileLoader.h"
#include "Tests/Support/NetTestSupport.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Copies the buffer's bytes into a std::string so they can be compared with ServerBody.
std::string Bytes(const OvByteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), static_cast<size_t>(buffer.Length()));
}

// FILETIME counts 100 ns intervals, so dividing by 10,000,000 gives whole seconds. For example,
// 15,000,000 ticks give 1, which lets times that differ below a second compare equal.
int64_t SecondsOf(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<int64_t>(value.QuadPart / 10000000ull);
}

FILETIME LastWrite(const OvString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // On failure, data stays zero-initialised and the returned time is zero.
    GetFileAttributesExW(path, GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The temporary files a gzip answer into a buffer goes through.
int DecompressLeftovers()
{
    WIN32_FIND_DATAW found;
    // Counts the files in the temp folder whose names start with "File Loader Decompress". Callers
    // compare the counts before and after a load, so files left by earlier runs do not matter.
    HANDLE search = FindFirstFileW(GetTempFolder() + L"File Loader Decompress*", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    // The do-while counts the first match before FindNextFileW looks for more.
    do ++count;
    while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// A progress owner that runs a step on every report and may ask to cancel.
class Owner : public IFileLoaderProgressCallback {
public:
    // An optional step. When it is empty, ShouldCancelLoad returns false and the load is never
    // cancelled from here.
    std::function<bool(double)> onReport;
    int reports = 0;
    // Stays -1 until the first report, so a step can tell whether any progress arrived yet.
    double last = -1;
    void OnLoadProgress(double fraction) override
    {
        ++reports;
        last = fraction;
    }
    // The step runs whenever the loader asks whether to cancel, and gets the last reported
    // fraction, not a fresh one.
    bool ShouldCancelLoad() override { return onReport && onReport(last); }
};

// work_, Url, ServerBody and the file helpers come from NetTest.
class FileLoaderTest : public NetTest {};

TEST_F(FileLoaderTest, DownloadsAWholeFileAndKeepsTheResults)
{
    CFileLoader loader;
    Owner owner;
    loader.SetProgressOwner(&owner);
    OvFileLocation target(work_ + L"whole.bin");
    ASSERT_TRUE(loader.DownloadToFile(OvFileLocation(Url(L"/files/300000.bin")), target, CFileLoader::kPlain));
    EXPECT_EQ(target.GetPath(), work_ + L"whole.bin");
    EXPECT_TRUE(ReadWholeFile(work_ + L"whole.bin") == ServerBody(300000));
    EXPECT_EQ(loader.GetStatus(), 200);
    EXPECT_EQ(loader.GetLocation(), Url(L"/files/300000.bin"));
    EXPECT_EQ(loader.GetHeader(L"etag"), L"\"files-300000\"");
    EXPECT_EQ(loader.GetHeader(L"Content-Length"), L"300000");
    // The last report must be exactly 1.0, and at least two reports must come before it.
    EXPECT_EQ(owner.last, 1.0);
    EXPECT_GE(owner.reports, 2);
    // The request carried the default header only.
    EXPECT_EQ(loader.GetHeader(L"X-Request-Range"), L"");
    EXPECT_EQ(loader.GetOption(L"INFO_HEADERS"), L"Accept-Encoding: gzip");
}

TEST_F(FileLoaderTest, ResumesABrokenDownloadFromThePartialFile)
{
    const OvString path = work_ + L"resumed.bin";
    const OvString url = Url(L"/broken/1000000.bin?after=400000");
    CFileLoader loader;
    OvFileLocation first(path);
    // Mode 4 keeps what arrived before the connection was dropped.
    EXPECT_FALSE(loader.DownloadToFile(OvFileLocation(url), first, CFileLoader::kResumeKeep));
    // A failed download clears the location's path, and callers test that to see the failure.
    EXPECT_TRUE(first.GetPath().IsEmpty());
    const int64_t partial = GetLocalFileSize(path);
    ASSERT_GT(partial, 0);
    ASSERT_LE(partial, 400000);
    // What was kept is an exact prefix of the served body.
    EXPECT_TRUE(ReadWholeFile(path) == ServerBody(1000000).substr(0, static_cast<size_t>(partial)));

    OvFileLocation second(path);
    ASSERT_TRUE(loader.DownloadToFile(OvFileLocation(url), second, CFileLoader::kResume));
    EXPECT_EQ(loader.GetStatus(), 206);
    // The second request asks for the rest from where the file ends. For example, a partial size
    // of 400000 gives "bytes=400000-" and a Content-Length of 600000.
    EXPECT_EQ(loader.GetHeader(L"X-Request-Range"), OvFormat(L"bytes=%d-", partial));
    EXPECT_EQ(loader.GetHeader(L"Content-Length"), OvFormat(L"%d", 1000000 - partial));
    EXPECT_TRUE(ReadWholeFile(path) == ServerBody(1000000));
    // The next request carries no range.
    EXPECT_EQ(loader.GetOption(L"RANGE_START"), L"");

    // A complete copy is not downloaded again.
    LogReader log;
    OvFileLocation third(path);
    ASSERT_TRUE(loader.DownloadToFile(OvFileLocation(url), third, CFileLoader::kResume));
    bool complete = false;
    for (const OvString& line : log.Texts(L"CFileLoader::DownloadToFile")) complete |= line.Find(L"is complete") >= 0;
    EXPECT_TRUE(complete);
    EXPECT_TRUE(ReadWholeFile(path) == ServerBody(1000000));
}

TEST_F(FileLoaderTest, ResumeAgainstAServerThatIgnoresRangesStartsOver)
{
    const OvString path = work_ + L"norange.bin";
    // The local file holds the first 1000 bytes. The server ignores the range and answers 200, so
    // the file must be rewritten from the start; appending would give 201000 bytes.
    WriteWholeFile(path, ServerBody(200000).substr(0, 1000));
    CFileLoader loader;
    OvFileLocation target(path);
    ASSERT_TRUE(loader.DownloadToFile(OvFileLocation(Url(L"/norange/200000.bin")), target, CFileLoader::kResume));
    EXPECT_EQ(loader.GetStatus(), 200);
    EXPECT_TRUE(ReadWholeFile(path) == ServerBody(200000));
}

TEST_F(FileLoaderTest, NotModifiedKeepsTheLocalFile)
{
    const OvString path = work_ + L"conditional.bin";
    const std::string body = ServerBody(50000);
    CFileLoader loader;
    OvFileLocation target(path);
    ASSERT_TRUE(loader.DownloadToFile(OvFileLocation(Url(L"/files/50000.bin")), target, CFileLoader::kConditional));
    EXPECT_TRUE(ReadWholeFile(path) == body);
    FILETIME served;
    ASSERT_TRUE(ParseHttpDate(L"Wed, 21 Oct 2015 07:28:00 GMT", served));
    // Compared in whole seconds, since the date parsed from the HTTP text has no sub-second part.
    EXPECT_EQ(SecondsOf(LastWrite(path)), SecondsOf(served));

    // The server answers 304 to the date of the local copy; the local bytes stay as they are.
    std::string changed = body;
    // One changed byte keeps the size the same, so only the content can show whether the file was
    // downloaded again.
    changed[10] = 'X';
    WriteWholeFile(path, changed);
    // WriteWholeFile moved the last-write time to now. The time is set back to the served date,
    // which the conditional request then sends.
    HANDLE file = CreateFileW(path, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(file, nullptr, nullptr, &served);
    CloseHandle(file);
    OvFileLocation again(path);
    ASSERT_TRUE(loader.DownloadToFile(OvFileLocation(Url(L"/files/50000.bin")), again, CFileLoader::kConditional));
    EXPECT_EQ(loader.GetStatus(), 304);
    EXPECT_EQ(loader.GetHeader(L"X-Request-If-Modified-Since"), L"Wed, 21 Oct 2015 07:28:00 GMT");
    EXPECT_TRUE(ReadWholeFile(path) == changed);
    // On 304 the location keeps its path, unlike a failed download, which clears it.
    EXPECT_EQ(again.GetPath(), path);
    // The If-Modified-Since date added for this request is not left in the loader's headers.
    EXPECT_EQ(loader.GetOption(L"INFO_HEADERS"), L"Accept-Encoding: gzip");
}

TEST_F(FileLoaderTest, ClientSideNotModifiedTestWhenTheServerIgnoresTheDate)
{
    const OvString path = work_ + L"nocond.bin";
    CFileLoader loader;
    OvFileLocation target(path);
    ASSERT_TRUE(loader.DownloadToFile(OvFileLocation(Url(L"/nocond/40000.bin")), target, CFileLoader::kConditional));
    std::string changed = ServerBody(40000);
    changed[0] = 'Y';
    // The time of the downloaded copy is kept, the content is changed, and the time is restored.
    // The local date then matches while the bytes differ.
    const FILETIME time = LastWrite(path);
    WriteWholeFile(path, changed);
    HANDLE file = CreateFileW(path, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);

    OvFileLocation again(path);
    ASSERT_TRUE(loader.DownloadToFile(OvFileLocation(Url(L"/nocond/40000.bin")), again, CFileLoader::kConditional));
    // The status reads as 304 even though the server ignored the date. The loader decided itself
    // that the local copy is current.
    EXPECT_EQ(loader.GetStatusCode(), L"304");
    EXPECT_TRUE(ReadWholeFile(path) == changed);
    // An unchanged last-write time shows the file was not rewritten.
    EXPECT_EQ(SecondsOf(LastWrite(path)), SecondsOf(time));
}

TEST_F(FileLoaderTest, GzipAnswersAreDecoded)
{
    // Leftovers from earlier runs are counted first, so only files left by this test would change
    // the count.
    const int before = DecompressLeftovers();
    CFileLoader loader;
    OvByteBuffer buffer;
    ASSERT_TRUE(loader.LoadToBuffer(OvFileLocation(Url(L"/gzip/200000.bin")), buffer));
    EXPECT_EQ(loader.GetHeader(L"Content-Encoding"), L"gzip");
    EXPECT_TRUE(Bytes(buffer) == ServerBody(200000));
    EXPECT_EQ(DecompressLeftovers(), before);

    OvFileLocation target(work_ + L"gzip.bin");
    ASSERT_TRUE(loader.DownloadToFile(OvFileLocation(Url(L"/gzip/150000.bin")), target, CFileLoader::kPlain));
    EXPECT_TRUE(ReadWholeFile(work_ + L"gzip.bin") == ServerBody(150000));
    // No ".tmp" file is left beside a target that was written successfully.
    EXPECT_FALSE(FileExists(work_ + L"gzip.bin.tmp"));

    // A cut gzip stream fails and leaves nothing.
    EXPECT_FALSE(loader.LoadToBuffer(OvFileLocation(Url(L"/badgzip/200000.bin")), buffer));
    // The buffer is emptied on failure, even though it still held the previous 200000-byte body.
    EXPECT_EQ(buffer.Length(), 0);
    OvFileLocation bad(work_ + L"badgzip.bin");
    EXPECT_FALSE(loader.DownloadToFile(OvFileLocation(Url(L"/badgzip/200000.bin")), bad, CFileLoader::kPlain));
    EXPECT_FALSE(FileExists(work_ + L"badgzip.bin"));
    EXPECT_FALSE(FileExists(work_ + L"badgzip.bin.tmp"));
    EXPECT_EQ(DecompressLeftovers(), before);
}

TEST_F(FileLoaderTest, SizeLimit)
{
    struct Case {
        const wchar_t* path;
        int64_t limit;
        bool loads;
    } cases[] = {
        {L"/files/5000.bin", 4999, false},   {L"/files/5000.bin", 5000, true},
        {L"/nolength/5000.bin", 4999, false}, {L"/nolength/5000.bin", 5000, true},
        {L"/gzip/200000.bin", 100000, false},  // the decoded size counts
        {L"/files/5000.bin", 0, true},        // 0: no limit
    };
    // Each case is run into a buffer and into a file, and both must agree. The 5000-byte body
    // fails at 4999 and loads at 5000, so the limit is inclusive. The /nolength rows check the
    // limit without a Content-Length. The gzip row fails at 100000 because its 200000 decoded
    // bytes count.
    for (const Case& c : cases) {
        CFileLoader loader;
        loader.SetSizeLimit(c.limit);
        OvByteBuffer buffer;
        EXPECT_EQ(loader.LoadToBuffer(OvFileLocation(Url(c.path)), buffer), c.loads) << c.path << " " << c.limit;
        EXPECT_EQ(buffer.Length() > 0, c.loads) << c.path;
        OvFileLocation target(work_ + L"limited.bin");
        EXPECT_EQ(loader.DownloadToFile(OvFileLocation(Url(c.path)), target, CFileLoader::kPlain), c.loads) << c.path;
        EXPECT_EQ(FileExists(work_ + L"limited.bin"), c.loads) << c.path;
        // Deleted between cases, so each FileExists check sees only its own case.
        OvDeleteFile(work_ + L"limited.bin");
    }
}

TEST_F(FileLoaderTest, RedirectionsAreFollowedUpToALimit)
{
    CFileLoader loader;
    OvByteBuffer buffer;
    ASSERT_TRUE(loader.LoadToBuffer(OvFileLocation(Url(L"/redirect/3/files/1000.bin")), buffer));
    EXPECT_TRUE(Bytes(buffer) == ServerBody(1000));
    // After three redirects, GetLocation reports the final URL, not the one requested.
    EXPECT_EQ(loader.GetLocation(), Url(L"/files/1000.bin"));
    EXPECT_EQ(loader.GetStatus(), 200);
    EXPECT_FALSE(loader.LoadToBuffer(OvFileLocation(Url(L"/redirect/11/files/1000.bin")), buffer));
    // Eleven redirects fail, and the status is that of the last redirect answer. The limit
    // therefore lies between 3 and 10.
    EXPECT_EQ(loader.GetStatus(), 302);
}

TEST_F(FileLoaderTest, WrongLengthsAndDroppedConnectionsFail)
{
    const wchar_t* paths[] = {L"/short/100000.bin", L"/broken/300000.bin?after=100000"};
    for (const wchar_t* path : paths) {
        CFileLoader loader;
        OvByteBuffer buffer;
        EXPECT_FALSE(loader.LoadToBuffer(OvFileLocation(Url(path)), buffer)) << path;
        EXPECT_EQ(buffer.Length(), 0) << path;
        // Every mode must fail, clear the path and leave no file. kResumeKeep is left out because
        // it keeps what arrived before the failure.
        for (int mode : {CFileLoader::kPlain, CFileLoader::kReplace, CFileLoader::kResume, CFileLoader::kConditional}) {
            OvFileLocation target(work_ + L"wrong.bin");
            EXPECT_FALSE(loader.DownloadToFile(OvFileLocation(Url(path)), target, mode)) << path << " mode " << mode;
            EXPECT_TRUE(target.GetPath().IsEmpty());
            EXPECT_FALSE(FileExists(work_ + L"wrong.bin")) << path << " mode " << mode;
        }
    }
}

TEST_F(FileLoaderTest, UnknownLengthEndsWithTheData)
{
    CFileLoader loader;
    OvByteBuffer buffer;
    ASSERT_TRUE(loader.LoadToBuffer(OvFileLocation(Url(L"/nolength/70000.bin")), buffer));
    EXPECT_TRUE(Bytes(buffer) == ServerBody(70000));
    // A body of zero bytes with no length counts as a failure.
    EXPECT_FALSE(loader.LoadToBuffer(OvFileLocation(Url(L"/nolength/0.bin")), buffer));
}

TEST_F(FileLoaderTest, AFailedRequestLeavesAnExistingDestinationUntouched)
{
    const OvString path = work_ + L"existing.bin";
    WriteWholeFile(path, "old content");
    CFileLoader loader;
    OvFileLocation target(path);
    EXPECT_FALSE(loader.DownloadToFile(OvFileLocation(Url(L"/status/404")), target, CFileLoader::kPlain));
    EXPECT_EQ(loader.GetStatus(), 404);
    // The 404 answer must not truncate or replace the file that was already there.
    EXPECT_EQ(ReadWholeFile(path), "old content");
}

TEST_F(FileLoaderTest, CancelFromTheWaitMessage)
{
    const OvString path = work_ + L"slow.bin";
    CFileLoader loader;
    loader.SetShowWaitMessage(true);
    // Delay 0 shows the window at once. The title is what the user thread searches for.
    loader.SetWaitDelay(0);
    loader.SetWaitTitle(L"Slow File");
    std::atomic<bool> clicked{false};
    OvString seen;
    // Plays the user: every 20 ms, for up to 20 s, it looks for the wait window, reads control 101
    // and posts a Cancel click once the text mentions "Downloading". PostMessageW returns at once,
    // so this thread never blocks on the window.
    std::thread user([&] {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 20000) {
            HWND window = FindWindowW(L"OvWaitMessage", L"Slow File");
            wchar_t text[256] = {};
            if (window) GetDlgItemTextW(window, 101, text, 256);
            if (window && wcsstr(text, L"Downloading")) {
                // Written only on this thread and read after join, so the main thread sees the
                // final text.
                seen = text;
                HWND cancel = GetDlgItem(window, IDCANCEL);
                PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
                clicked = true;
                return;
            }
            Sleep(20);
        }
    });
    OvFileLocation target(path);
    const DWORD start = GetTickCount();
    // Chunks of 8192 bytes every 20 ms mean the whole body needs about 367 chunks, at least 7.3 s,
    // so only the cancel can end it sooner.
    const bool ok = loader.DownloadToFile(OvFileLocation(Url(L"/slow/3000000.bin?chunk=8192&delay=20")), target,
                                          CFileLoader::kPlain);
    user.join();
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(loader.IsCancelled());
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(seen.StartsWith(L"Downloading 'Slow File'  (")) << seen.c_str();
    EXPECT_TRUE(seen.EndsWith(L" of " + FormatSize(3000000) + L")")) << seen.c_str();
    // The wait window must be gone once the cancelled load returns.
    EXPECT_EQ(FindWindowW(L"OvWaitMessage", L"Slow File"), nullptr);
    // A cancelled loader refuses the next load until the flag is cleared.
    OvByteBuffer buffer;
    EXPECT_FALSE(loader.LoadToBuffer(OvFileLocation(Url(L"/files/10.bin")), buffer));
    loader.SetCancelled(false);
    EXPECT_TRUE(loader.LoadToBuffer(OvFileLocation(Url(L"/files/10.bin")), buffer));
}

TEST_F(FileLoaderTest, TheWaitMessageWaitsForItsDelay)
{
    // A load shorter than the delay shows no window.
    CFileLoader loader;
    // No SetWaitDelay here, so the loader's own delay applies. Five 8192-byte chunks with 100 ms
    // pauses take about half a second.
    loader.SetShowWaitMessage(true);
    loader.SetWaitTitle(L"Quick File");
    std::atomic<bool> loading{true}, seen{false};
    // Polls every 5 ms until the load returns. Seeing the window even once fails the test.
    std::thread watcher([&] {
        while (loading) {
            if (FindWindowW(L"OvWaitMessage", L"Quick File")) seen = true;
            Sleep(5);
        }
    });
    OvByteBuffer buffer;
    EXPECT_TRUE(loader.LoadToBuffer(OvFileLocation(Url(L"/slow/40000.bin?chunk=8192&delay=100")), buffer));
    loading = false;
    watcher.join();
    EXPECT_FALSE(seen);
    EXPECT_TRUE(Bytes(buffer) == ServerBody(40000));
}

TEST_F(FileLoaderTest, CancelFromTheProgressOwnerDeletesTheNewFile)
{
    // Each of the three modes creates a new file that the cancel must remove.
    for (int mode : {CFileLoader::kPlain, CFileLoader::kReplace, CFileLoader::kConditional}) {
        const OvString path = work_ + L"owner.bin";
        CFileLoader loader;
        Owner owner;
        // The first report with a fraction above 0 makes ShouldCancelLoad true.
        owner.onReport = [](double fraction) { return fraction > 0; };
        loader.SetProgressOwner(&owner);
        OvFileLocation target(path);
        EXPECT_FALSE(loader.DownloadToFile(OvFileLocation(Url(L"/slow/3000000.bin?chunk=8192&delay=20")), target,
                                           mode));
        EXPECT_TRUE(loader.IsCancelled());
        // Exactly one report shows the loader stops reporting once the owner asks to cancel.
        EXPECT_EQ(owner.reports, 1);
        EXPECT_FALSE(FileExists(path)) << "mode " << mode;
    }
}

TEST_F(FileLoaderTest, CancelReachesAReadBlockedOnAStalledServer)
{
    // 4096 bytes, then nothing for 15 seconds: the cancel must not wait for the server.
    CFileLoader loader;
    Owner owner;
    std::thread canceller;
    // On the first question the step starts a thread that sets the cancel flag 300 ms later, while
    // the read waits on the stalled server. Returning false means only SetCancelled can stop the
    // load.
    owner.onReport = [&](double) {
        if (!canceller.joinable())
            canceller = std::thread([&] {
                Sleep(300);
                loader.SetCancelled(true);
            });
        return false;
    };
    loader.SetProgressOwner(&owner);
    OvFileLocation target(work_ + L"stalled.bin");
    const DWORD start = GetTickCount();
    EXPECT_FALSE(loader.DownloadToFile(OvFileLocation(Url(L"/slow/3000000.bin?chunk=65536&delay=15000")), target,
                                       CFileLoader::kPlain));
    const DWORD took = GetTickCount() - start;
    // The canceller exists only if at least one report came, hence the joinable check.
    if (canceller.joinable()) canceller.join();
    // The 5000 ms bound is far below the 15 s stall, so the read must have been interrupted.
    EXPECT_LT(took, 5000u);
    EXPECT_FALSE(FileExists(work_ + L"stalled.bin"));
}

TEST_F(FileLoaderTest, PausesShorterThanTheTimeOutAreWaitedFor)
{
    CFileLoader loader;
    loader.SetReaderTimeout(5000);
    OvByteBuffer buffer;
    // Four 5000-byte chunks with 1200 ms pauses, each pause shorter than the 5000 ms timeout.
    ASSERT_TRUE(loader.LoadToBuffer(OvFileLocation(Url(L"/slow/20000.bin?chunk=5000&delay=1200")), buffer));
    EXPECT_TRUE(Bytes(buffer) == ServerBody(20000));
    // A pause longer than the time-out fails the load.
    loader.SetReaderTimeout(1000);
    // A 3000 ms pause exceeds the 1000 ms timeout, and the buffer from the earlier load is
    // emptied.
    EXPECT_FALSE(loader.LoadToBuffer(OvFileLocation(Url(L"/slow/20000.bin?chunk=5000&delay=3000")), buffer));
    EXPECT_EQ(buffer.Length(), 0);
}

TEST_F(FileLoaderTest, ASecondLoadOnABusyLoaderFailsAtOnce)
{
    CFileLoader loader;
    Owner owner;
    int inner = -1;
    // The inner < 0 guard makes only the first progress question start a nested load on the same
    // loader while it is busy.
    owner.onReport = [&](double) {
        if (inner < 0) {
            OvByteBuffer other;
            inner = loader.LoadToBuffer(OvFileLocation(Url(L"/files/10.bin")), other) ? 1 : 0;
        }
        return false;
    };
    loader.SetProgressOwner(&owner);
    OvByteBuffer buffer;
    ASSERT_TRUE(loader.LoadToBuffer(OvFileLocation(Url(L"/files/200000.bin")), buffer));
    // The nested load must fail at once (inner is 0) and leave the outer load intact.
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(Bytes(buffer) == ServerBody(200000));
}

TEST_F(FileLoaderTest, LocalFilesAndTheTextReader)
{
    const OvString path = work_ + L"text.xml";
    WriteWholeFile(path, "\xEF\xBB\xBF<a>\xC3\xA9t\xC3\xA9</a>");
    CFileLoader loader;
    OvString text;
    ASSERT_TRUE(loader.LoadText(OvFileLocation(path), text, kOvEncodingUtf8NoMark));
    EXPECT_EQ(text, L"<a>\u00e9t\u00e9</a>");
    EXPECT_FALSE(loader.LoadText(OvFileLocation(work_ + L"missing.xml"), text, kOvEncodingUtf8NoMark));
    // A failed LoadText leaves the text empty, not holding the earlier result.
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(loader.LoadText(OvFileLocation(L""), text, kOvEncodingUtf8NoMark));

    // The byte buffer saves itself and loads a file through a loader.
    OvByteBuffer saved;
    saved.Append("0123456789", 10);
    ASSERT_TRUE(saved.SaveToFile(work_ + L"buffer.bin"));
    OvByteBuffer loaded;
    ASSERT_TRUE(loaded.LoadFromFile(work_ + L"buffer.bin"));
    EXPECT_EQ(Bytes(loaded), "0123456789");
    EXPECT_FALSE(loaded.LoadFromFile(work_ + L"missing.bin"));
    // A failed LoadFromFile also empties a buffer that held data.
    EXPECT_EQ(loaded.Length(), 0);

    // With the hook, LoadTextFile reads through the loader: URLs too.
    InstallFileLoaderTextReader();
    ASSERT_TRUE(LoadTextFile(path, text, kOvEncodingUtf8NoMark));
    EXPECT_EQ(text, L"<a>\u00e9t\u00e9</a>");
    EXPECT_TRUE(LoadTextFile(Url(L"/files/300.bin"), text, kOvEncodingAnsi));
    EXPECT_EQ(text.Left(3), OvString(L"\x07\x26\x45"));
    SetTextFileReader(nullptr);
}

TEST(HttpDateTest, ReadsTheThreeFormsAndRejectsOthers)
{
    FILETIME expected;
    ASSERT_TRUE(ParseHttpDate(L"Sun, 06 Nov 1994 08:49:37 GMT", expected));
    // Formatting the parsed time gives back the same text.
    EXPECT_EQ(FormatHttpDate(expected), L"Sun, 06 Nov 1994 08:49:37 GMT");
    // The RFC 850 form with a two-digit year, the asctime form, and a lower-case form must all
    // give the same second.
    const wchar_t* same[] = {L"Sunday, 06-Nov-94 08:49:37 GMT", L"Sun Nov  6 08:49:37 1994",
                             L"sun, 6 nov 1994 08:49:37 gmt"};
    for (const wchar_t* text : same) {
        FILETIME time{};
        EXPECT_TRUE(ParseHttpDate(text, time)) << text;
        EXPECT_EQ(SecondsOf(time), SecondsOf(expected)) << text;
    }
    // Rejected: empty text, words, a missing zone, day 32, an unknown month, hour 25 and trailing
    // text.
    const wchar_t* bad[] = {L"", L"yesterday", L"Sun, 06 Nov 1994 08:49:37", L"Sun, 32 Nov 1994 08:49:37 GMT",
                            L"Sun, 06 Foo 1994 08:49:37 GMT", L"Sun, 06 Nov 1994 25:00:00 GMT",
                            L"Sun, 06 Nov 1994 08:49:37 GMT trailing"};
    for (const wchar_t* text : bad) {
        FILETIME time{};
        EXPECT_FALSE(ParseHttpDate(text, time)) << text;
    }
}

}  // namespace
