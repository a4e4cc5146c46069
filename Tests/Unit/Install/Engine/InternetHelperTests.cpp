// The download helper and the setup-file download against the test server on 127.0.0.1.

#include "Install/Engine/CInternetHelper.h"
#include "Install/Engine/CSetupFileDownload.h"
#include "Install/Engine/DownloadHashes.h"
#include "Install/InstallConfiguration.h"
#include "Tests/Support/NetTestSupport.h"

#include <commctrl.h>

namespace {

// SHA-256 of the server's /files/100000.bin and of /tampered/100000.bin.
const wchar_t kBodyHash[] = L"08d042cceab8034d08c870e707f331cac9f42321044406bcccd156c7258229ab";
const wchar_t kTamperedHash[] = L"3c0b3b4aa91703414e853796b99ded0f61d1d2ca0e8d0bb312853abdbad36ce2";

// Adds to the network test base a product description whose hash section covers any download named
// "100000.bin".
class InternetHelperTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        if (HasFatalFailure()) return;
        // Product information must be loaded before downloads look up hashes in it.
        ASSERT_TRUE(LoadProductInformation(false, false));
    }
    // The product description names the hash of every "100000.bin".
    std::string ExtraDescription() override
    {
        return "[DownloadHashes]\n100000.bin=" + Narrow(kBodyHash) + "\n";
    }
};

// With an empty destination the helper names a file in the temporary folder after the calling
// thread's id and returns that path.
TEST_F(InternetHelperTest, AnEmptyDestinationIsTheThreadsTemporaryFile)
{
    LogReader log;
    CInternetHelper helper;
    OvString destination;
    ASSERT_EQ(helper.Download(Url(L"/files/20000.bin"), destination, 0), CInternetHelper::kDownloaded);
    EXPECT_EQ(destination,
              OvFormat(L"%sOv Download (%d).dat", GetTempFolder(), static_cast<int64_t>(GetCurrentThreadId())));
    EXPECT_TRUE(ReadWholeFile(destination) == ServerBody(20000));
    // No hash is known for 20000.bin, so the download is kept unchecked and the log says so.
    EXPECT_TRUE(LogHas(log, L"DownloadHashes", L"no SHA-256 given; the download is unchecked"));
    OvDeleteFile(destination);
}

TEST_F(InternetHelperTest, TheHashCheckRefusesATamperedFile)
{
    // Each body is checked once with the hash from the product description and once with a hash
    // set on the helper.
    struct Case {
        const wchar_t* path;
        bool setHash;   // else the product description's
        int result;
    } cases[] = {
        {L"/files/100000.bin", false, CInternetHelper::kDownloaded},
        {L"/tampered/100000.bin", false, CInternetHelper::kFailed},
        {L"/files/100000.bin", true, CInternetHelper::kDownloaded},
        {L"/tampered/100000.bin", true, CInternetHelper::kFailed},
    };
    for (const Case& c : cases) {
        LogReader log;
        CInternetHelper helper;
        // The set hash is upper case and still accepts the good body, so the comparison ignores
        // letter case.
        if (c.setHash) helper.SetExpectedHash(OvString(kBodyHash).MakeUpper());
        OvString destination = work_ + L"Sub\\setup.exe";
        EXPECT_EQ(helper.Download(Url(c.path), destination, 1), c.result) << c.path;
        if (c.result == CInternetHelper::kDownloaded) {
            EXPECT_EQ(destination, work_ + L"Sub\\setup.exe");
            EXPECT_TRUE(ReadWholeFile(destination) == ServerBody(100000));
            EXPECT_TRUE(LogHas(log, L"DownloadHashes", kBodyHash));
        } else {
            // A failed check clears the destination and leaves no file behind.
            EXPECT_TRUE(destination.IsEmpty());
            EXPECT_FALSE(FileExists(work_ + L"Sub\\setup.exe")) << c.path;
            EXPECT_TRUE(LogHas(log, L"DownloadHashes", OvFormat(L"expected %s, downloaded %s", kBodyHash, kTamperedHash)))
                << c.path;
        }
        OvDeleteFile(work_ + L"Sub\\setup.exe");
    }
}

TEST_F(InternetHelperTest, InstallXmlGivesHashesByWholeUrlAndWinsOverTheProductDescription)
{
    // Install.xml gives a hash for each whole URL: sixty-four zeros, which the real body cannot
    // match, for one, and an invalid text for the other.
    const OvString xml = work_ + L"Install.xml";
    const std::string text = "<OvIC version=\"1\"><Settings><Downloads>"
                             "<Download url=\"" + Narrow(Url(L"/files/100000.bin")) + "\" sha256=\"" +
                             std::string(64, '0') + "\"/>"
                             "<Download url=\"" + Narrow(Url(L"/files/20000.bin")) + "\" sha256=\"not a hash\"/>"
                             "</Downloads></Settings></OvIC>";
    WriteWholeFile(xml, text);
    InstallConfig().installXmlPath = xml;
    // An exact URL match in Install.xml wins; another URL with the same file name falls back to
    // the product description; an invalid hash counts as none.
    EXPECT_EQ(FindDownloadHash(Url(L"/files/100000.bin")), OvString(std::wstring(64, L'0').c_str()));
    EXPECT_EQ(FindDownloadHash(Url(L"/other/100000.bin")), kBodyHash);   // the product description's
    EXPECT_EQ(FindDownloadHash(Url(L"/files/20000.bin")), L"");          // not a hash: ignored

    CInternetHelper helper;
    OvString destination = work_ + L"checked.bin";
    // The zero hash from Install.xml overrides the correct one in the description, so this
    // download fails.
    EXPECT_EQ(helper.Download(Url(L"/files/100000.bin"), destination, 0), CInternetHelper::kFailed);
    EXPECT_FALSE(FileExists(work_ + L"checked.bin"));
    destination = work_ + L"unchecked.bin";
    EXPECT_EQ(helper.Download(Url(L"/files/20000.bin"), destination, 0), CInternetHelper::kDownloaded);
    // Clearing the path returns later lookups to the product description.
    InstallConfig().installXmlPath.Empty();
}

TEST_F(InternetHelperTest, ResultCodesOfFailures)
{
    CInternetHelper helper;
    OvString destination = work_ + L"missing.bin";
    // A 404 counts as a failure only while the network is up; otherwise the helper reports the
    // network as down.
    EXPECT_EQ(helper.Download(Url(L"/status/404"), destination, 0),
              CInternetHelper::IsNetworkAlive() ? CInternetHelper::kFailed : CInternetHelper::kNetworkDown);
    EXPECT_TRUE(destination.IsEmpty());

    // A manual-reset event created signalled, so the next download is cancelled and stays
    // cancelled until the event is reset.
    HANDLE cancel = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    helper.SetCancelEvent(cancel);
    destination = work_ + L"cancelled.bin";
    EXPECT_EQ(helper.Download(Url(L"/slow/1000000.bin?chunk=8192&delay=20"), destination, 0),
              CInternetHelper::kCancelled);
    EXPECT_FALSE(FileExists(work_ + L"cancelled.bin"));
    // Once the event is reset the helper downloads again.
    ResetEvent(cancel);
    destination = work_ + L"after.bin";
    EXPECT_EQ(helper.Download(Url(L"/files/1000.bin"), destination, 0), CInternetHelper::kDownloaded);
    CloseHandle(cancel);
}

// Gives the setup-file download a real progress bar, a hidden popup window, whose position the
// tests read back.
class SetupFileDownloadTest : public InternetHelperTest {
protected:
    void SetUp() override
    {
        InternetHelperTest::SetUp();
        if (HasFatalFailure()) return;
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(bar_);
        InternetHelperTest::TearDown();
    }
    // Reads the bar's current position straight from the control.
    int Position() const { return static_cast<int>(SendMessageW(bar_, PBM_GETPOS, 0, 0)); }
    HWND bar_ = nullptr;
};

TEST_F(SetupFileDownloadTest, DownloadsWithProgressAndChecksTheHash)
{
    CSetupFileDownload download(bar_);
    const OvString path = work_ + L"Setup\\dx.exe";
    ASSERT_TRUE(download.DownloadSetupFile(Url(L"/files/100000.bin"), path)) << download.GetFailureText().c_str();
    // A finished download leaves the bar at 100.
    EXPECT_EQ(Position(), 100);
    EXPECT_TRUE(ReadWholeFile(path) == ServerBody(100000));

    EXPECT_FALSE(download.DownloadSetupFile(Url(L"/tampered/100000.bin"), path));
    EXPECT_FALSE(FileExists(path));
    // Failure texts put the URL between two line breaks, then the reason.
    EXPECT_EQ(download.GetFailureText(),
              L"Failed to download from \n" + Url(L"/tampered/100000.bin") + L"\nThe downloaded file is not the expected one.");
}

TEST_F(SetupFileDownloadTest, FailuresKeepAReadableReasonAndLeaveNoFile)
{
    const OvString path = work_ + L"setup.exe";
    CSetupFileDownload download(bar_);
    // A response without a length fails as an internet error and leaves no file.
    EXPECT_FALSE(download.DownloadSetupFile(Url(L"/nolength/5000.bin"), path));
    EXPECT_EQ(download.GetFailureText(), L"Failed to download from \n" + Url(L"/nolength/5000.bin") + L"\nInternet error.");
    EXPECT_FALSE(FileExists(path));

    EXPECT_FALSE(download.DownloadSetupFile(Url(L"/status/404"), path));
    EXPECT_EQ(download.GetFailureText(),
              L"Failed to download from \n" + Url(L"/status/404") + L"\nServer returned: 404 Not Found");
    EXPECT_FALSE(FileExists(path));

    // A server that stops early gives no setup file.
    EXPECT_FALSE(download.DownloadSetupFile(Url(L"/short/100000.bin"), path));
    EXPECT_FALSE(FileExists(path));

    // Stop stays in effect: the next download is refused as cancelled and writes nothing.
    download.Stop();
    EXPECT_FALSE(download.DownloadSetupFile(Url(L"/files/30000.bin"), path));
    EXPECT_EQ(download.GetFailureText(), L"Downloading of setup file was canceled.");
    EXPECT_FALSE(FileExists(path));
}

}  // namespace
