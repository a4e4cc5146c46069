// CPostString and its receiver within one process: inline and file transport, the room rules,
// invalid channels, failed posts, and damaged rings at the receiver.

#include "Core/Ipc/CPostString.h"
#include "Core/Ipc/OvPostStringReceiver.h"
#include "Core/Ipc/OvStringRing.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvStringFormat.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace {

class PostStringTest : public ::testing::Test {
protected:
    // Each test gets its own channel, named from the process id and a counter, so no two tests
    // share a ring. It also gets a hidden STATIC window to post to.
    void SetUp() override
    {
        static int counter = 0;
        channel_ = OvFormat(L"Ipc Test %d-%d", static_cast<int64_t>(GetCurrentProcessId()), ++counter);
        window_ = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window_);
    }
    void TearDown() override
    {
        if (window_) DestroyWindow(window_);
    }
    // The posted messages waiting for the window: their parameters.
    int TakeMessages(WPARAM* first = nullptr, LPARAM* second = nullptr)
    {
        MSG msg;
        int count = 0;
        // Only kMessage is removed. The parameters of the last one are kept, and the count lets a
        // test check that exactly one post, or none, happened.
        while (PeekMessageW(&msg, window_, OvStringRing::kMessage, OvStringRing::kMessage, PM_REMOVE)) {
            if (first) *first = msg.wParam;
            if (second) *second = msg.lParam;
            ++count;
        }
        return count;
    }
    // Posted-text files of this thread waiting in the temporary folder (the system's: this
    // process has no tools library to make the product's).
    static int CountPostedFiles()
    {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        WIN32_FIND_DATAW found;
        // Files are matched by this thread's id in the name, so files of other threads are not
        // counted.
        HANDLE search = FindFirstFileW(OvString(temp) + OvFormat(L"PostMessage - %d*.pmd",
                                                                  static_cast<int64_t>(GetCurrentThreadId())),
                                       &found);
        if (search == INVALID_HANDLE_VALUE) return 0;
        int count = 0;
        do ++count;
        while (FindNextFileW(search, &found));
        FindClose(search);
        return count;
    }
    // Reads a 32-bit ring field at a byte offset through memcpy, so the load needs no alignment.
    // Offset 4 is the read index and offset 8 the one the sender advances; with read 271 and the
    // other at 0, 271 - 0 - 1 = 270 bytes are free.
    static uint32_t Index(void* block, int offset)
    {
        uint32_t value;
        memcpy(&value, static_cast<uint8_t*>(block) + offset, 4);
        return value;
    }

    OvString channel_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(PostStringTest, InlineUpTo128CharactersThroughAFileAbove)
{
    OvPostStringReceiver receiver(channel_);
    CPostString sender(channel_, false);
    ASSERT_TRUE(sender.IsValid());
    // 128 characters is the longest inline text and 129 forces the file transport. The non-ASCII
    // characters check that the text comes back unchanged either way.
    const OvString inlineText(std::wstring(128, L'\x00E9').c_str());
    const OvString fileText(std::wstring(129, L'\x4E2D').c_str());
    ASSERT_TRUE(sender.Post(window_, inlineText));
    WPARAM first = 0;
    LPARAM second = 0;
    ASSERT_EQ(1, TakeMessages(&first, &second));
    // wParam packs the low byte of the thread id into bits 16 to 23 and the low byte of the
    // process id into bits 0 to 7.
    EXPECT_EQ((GetCurrentThreadId() % 256) * 65536 + GetCurrentProcessId() % 256, first);
    ASSERT_TRUE(sender.Post(window_, fileText));
    EXPECT_EQ(1, TakeMessages());

    const std::vector<OvPostedString> received = receiver.Receive();
    ASSERT_EQ(2u, received.size());
    EXPECT_FALSE(received[0].viaFile);
    EXPECT_TRUE(received[0].text.Equals(inlineText));
    EXPECT_EQ(static_cast<uint32_t>(first), received[0].firstParameter);
    EXPECT_EQ(static_cast<uint32_t>(second), received[0].secondParameter);
    EXPECT_TRUE(received[1].viaFile);
    EXPECT_TRUE(received[1].text.Equals(fileText));
    EXPECT_EQ(0, receiver.Refused());
}

TEST_F(PostStringTest, TextThatDoesNotFitGoesThroughAFileAndFailsWhenThePathDoesNotFitEither)
{
    OvPostStringReceiver receiver(channel_);
    CPostString sender(channel_, false);
    void* block = sender.Block();
    // 270 bytes free: 128 characters (278 bytes) go through a file, whose path fits.
    uint32_t read = 271;
    memcpy(static_cast<uint8_t*>(block) + 4, &read, 4);
    const OvString text(std::wstring(128, L'b').c_str());
    ASSERT_TRUE(sender.Post(window_, text));
    // The index moved past 0 but stayed below 271: the short file record was written, not the
    // 278-byte inline one.
    EXPECT_GT(Index(block, 8), 0u);
    EXPECT_LT(Index(block, 8), 271u);
    // The bytes before the record were never written: the receiver starts at the record.
    const uint32_t recordStart = 0;
    memcpy(static_cast<uint8_t*>(block) + 4, &recordStart, 4);
    std::vector<OvPostedString> received = receiver.Receive();
    ASSERT_EQ(1u, received.size());
    EXPECT_TRUE(received[0].viaFile);
    EXPECT_TRUE(received[0].text.Equals(text));

    // 40 bytes free: a 20-character text (60 bytes) neither fits nor does a file path.
    read = 41;
    const uint32_t zero = 0;
    memcpy(static_cast<uint8_t*>(block) + 4, &read, 4);
    memcpy(static_cast<uint8_t*>(block) + 8, &zero, 4);
    // The failed post must leave the index at 0, post no message and leave no posted-text file
    // behind.
    const int filesBefore = CountPostedFiles();
    TakeMessages();
    EXPECT_FALSE(sender.Post(window_, std::wstring(20, L'c').c_str()));
    EXPECT_EQ(0u, Index(block, 8));
    EXPECT_EQ(0, TakeMessages());
    EXPECT_EQ(filesBefore, CountPostedFiles());
}

TEST_F(PostStringTest, ChannelWithoutMagicIsNotValidAndNothingIsWritten)
{
    OvSharedMemory foreign;
    ASSERT_TRUE(foreign.Open(channel_, OvStringRing::kBlockSize));
    // A block under the channel name that carries a different 4-byte tag must not be taken for a
    // ring. Once an owner opens the channel with true, the same sender becomes valid, so IsValid
    // is not fixed when the sender is built.
    memcpy(foreign.Data(), "OvPX", 4);
    CPostString sender(channel_, false);
    EXPECT_FALSE(sender.IsValid());
    EXPECT_FALSE(sender.Post(window_, L"/ServiceUpdate"));
    EXPECT_EQ(0u, Index(foreign.Data(), 8));
    EXPECT_EQ(0, TakeMessages());
    // The owner makes it a ring.
    CPostString owner(channel_, true);
    EXPECT_TRUE(sender.IsValid());
}

TEST_F(PostStringTest, NoWindowOrDamagedIndicesFail)
{
    OvPostStringReceiver receiver(channel_);
    CPostString sender(channel_, false);
    EXPECT_FALSE(sender.Post(nullptr, L"text"));
    // A null window fails. So does a write index of 0x7FFFFFFF, far beyond the block, which makes
    // Post fail without posting anything.
    const uint32_t huge = 0x7FFFFFFF;
    memcpy(static_cast<uint8_t*>(sender.Block()) + 8, &huge, 4);
    EXPECT_FALSE(sender.Post(window_, L"text"));
    EXPECT_EQ(0, TakeMessages());
}

TEST_F(PostStringTest, FailedPostWithdrawsTheRecordSoARetryIsNotDeliveredTwice)
{
    OvPostStringReceiver receiver(channel_);
    CPostString sender(channel_, false);
    // A window destroyed right after creation leaves a handle that posting rejects. The record
    // already in the ring is withdrawn, with the index back to 0, so after the retry the receiver
    // gets one text, not two.
    HWND gone = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_FALSE(sender.Post(gone, L"/Play \"a.mp3\""));
    EXPECT_EQ(0u, Index(sender.Block(), 8));
    ASSERT_TRUE(sender.Post(window_, L"/Play \"a.mp3\""));
    const std::vector<OvPostedString> received = receiver.Receive();
    ASSERT_EQ(1u, received.size());
    EXPECT_TRUE(received[0].text.Equals(L"/Play \"a.mp3\""));
}

TEST_F(PostStringTest, ReceiverDropsADamagedRingAndGoesOn)
{
    OvPostStringReceiver receiver(channel_);
    CPostString sender(channel_, false);
    ASSERT_TRUE(sender.Post(window_, L"before"));
    // The value written into the first record is odd and far too large. The receiver drops the
    // whole ring, counts one refusal, and still accepts the next post.
    const uint32_t odd = 0xFFFFFFF1;
    memcpy(static_cast<uint8_t*>(sender.Block()) + 12 + 16, &odd, 4);
    EXPECT_TRUE(receiver.Receive().empty());
    EXPECT_EQ(1, receiver.Refused());
    ASSERT_TRUE(sender.Post(window_, L"after"));
    const std::vector<OvPostedString> received = receiver.Receive();
    ASSERT_EQ(1u, received.size());
    EXPECT_TRUE(received[0].text.Equals(L"after"));
}

TEST_F(PostStringTest, FileRecordsAreFollowedOnlyToPostedTextFiles)
{
    OvPostStringReceiver receiver(channel_);
    // A record naming some other file: refused, and the file is left alone.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const OvString victim = OvString(temp) + L"Ipc victim.txt";
    HANDLE file = CreateFileW(victim, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    CPostString sender(channel_, false);
    OvStringRing ring(sender.Block());
    // A file record built by hand. Its size is the path's characters * 2 + 2 bytes, the UTF-16
    // text plus its terminator.
    OvStringRecordHeader header{OvStringRing::kTransportFile, OvStringRing::kMessage, 0, 0,
                                static_cast<uint32_t>(victim.Length()) * 2 + 2};
    ASSERT_TRUE(ring.Append(header, victim.c_str()));
    EXPECT_TRUE(receiver.Receive().empty());
    EXPECT_EQ(1, receiver.Refused());
    EXPECT_TRUE(FileExists(victim));
    DeleteFileW(victim);

    struct Case {
        const wchar_t* path;
        bool accepted;
    } cases[] = {{L"C:\\temp\\PostMessage - 12.pmd", true},
                 {L"C:\\temp\\postmessage (2).PMD", true},
                 {L"PostMessage.pmd", false},
                 {L"C:\\temp\\..\\PostMessage.pmd", false},
                 {L"C:\\temp\\PostMessage.pmd\\other.txt", false},
                 {L"C:\\temp\\Message.pmd", false},
                 {L"C:\\temp\\PostMessage.pmd.exe", false}};
    // Accepted paths are absolute, name a file starting 'PostMessage' and ending '.pmd' in any
    // case. A relative name, a '..' step, a path continuing below the .pmd, another base name and
    // a further extension are refused.
    for (const Case& c : cases) EXPECT_EQ(c.accepted, OvPostStringReceiver::IsPostedTextFile(c.path)) << c.path;
}
