// Posting between processes: this process receives, PostStringPeer processes send thousands of
// texts each (inline, wrapping the ring, and over the inline limit through files). Every text
// must arrive once, unchanged, in order per sender. Also the named lock across processes.

#include "Core/Ipc/OvNamedLock.h"
#include "Core/Ipc/OvPostStringReceiver.h"
#include "Core/Ipc/OvStringRing.h"
#include "Core/Text/OvStringFormat.h"
#include "Tests/Support/BuildPaths.h"
#include "Tests/Unit/Core/Ipc/PostedTestTexts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <vector>

namespace {

// Starts the peer program at OV_POST_STRING_PEER_PATH with the given arguments and returns its
// process handle, or nullptr when CreateProcessW fails. The caller owns the handle and closes it
// through WaitExit.
HANDLE StartPeer(const OvString& arguments)
{
    const OvString program = BuildFile(OV_POST_STRING_PEER_PATH);
    // The program path is quoted so that a path with spaces stays one argument ahead of the peer's
    // own arguments.
    OvString commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command-line buffer, so it gets the string's writable
    // buffer rather than a const pointer.
    if (!CreateProcessW(program, commandLine.GetBuffer(0), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    // Only the process handle is needed for waiting, so the thread handle is closed at once.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Waits for the process and returns its exit code. The handle is closed in every case, so it must
// not be used afterwards. If the wait does not end with WAIT_OBJECT_0, the code stays 0xFFFF, so
// EXPECT_EQ(0u, WaitExit(...)) fails for a peer that hangs.
DWORD WaitExit(HANDLE process, DWORD timeoutMs = 60000)
{
    DWORD code = 0xFFFF;
    if (WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

// Receives on a window of this thread; checks each text against what its sender must send next.
class Receiving {
public:
    explicit Receiving(const OvString& channel) : receiver_(channel)
    {
        // A zero-sized, parentless, never-shown STATIC window serves only as the target of the
        // peers' wake-up messages. PeekMessageW with a window handle returns only messages for
        // windows of the calling thread, so Run must run on the thread that constructed this
        // object.
        window_ = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    ~Receiving() { DestroyWindow(window_); }
    HWND Window() const { return window_; }

    // Handles wake-ups until total texts arrived or the senders are all gone and nothing is left.
    void Run(int total, const std::vector<HANDLE>& senders)
    {
        // The unsigned subtraction GetTickCount() - start stays correct across a tick-count wrap.
        // The loop gives up after 120 s even if texts are missing, and leaves the shortfall to the
        // checks in SendAndCheck.
        const DWORD start = GetTickCount();
        while (received_ < total && GetTickCount() - start < 120000) {
            // The return value is ignored, so the loop also wakes every 50 ms without a message.
            // Those idle turns are where sender liveness gets checked.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
            MSG msg;
            bool woken = false;
            // Drains every queued wake-up before taking. Several posts therefore collapse into one
            // Take, which collects everything the receiver holds.
            while (PeekMessageW(&msg, window_, OvStringRing::kMessage, OvStringRing::kMessage, PM_REMOVE)) {
                woken = true;
                ++wakeUps_;
            }
            if (woken) Take();
            bool anyAlive = false;
            // A zero-timeout wait returns WAIT_TIMEOUT only while the process is still running.
            for (HANDLE sender : senders) anyAlive |= WaitForSingleObject(sender, 0) == WAIT_TIMEOUT;
            if (!anyAlive) {
                // Once all senders have exited, one last Take collects texts whose wake-up was
                // already drained or never seen. The loop then stops even if fewer than total
                // texts arrived.
                Take();
                break;
            }
        }
    }
    // Counts each text handed out by the receiver. viaFile adds 1 for each text that came through
    // a file. A text whose prefix does not parse counts as wrong.
    void Take()
    {
        for (const OvPostedString& posted : receiver_.Receive()) {
            ++received_;
            viaFile_ += posted.viaFile;
            int sender = -1, sequence = -1;
            if (!ParsePostedTestText(posted.text, sender, sequence)) {
                ++wrong_;
                continue;
            }
            // operator[] starts an unseen sender at 0, so each sender must begin with sequence 0
            // and rise by one. For example, if sender 2 sends 0, 1, 3, the text 3 meets expected 2
            // and counts as wrong. Expected then stays at 2, so every later text of that sender
            // counts as wrong too.
            int& expected = next_[sender];
            // Both the order and the whole content are checked. The text must equal what
            // PostedTestText rebuilds from the same sender and sequence, so a truncated filling
            // fails even with an intact prefix.
            if (sequence != expected || !posted.text.Equals(PostedTestText(sender, sequence)))
                ++wrong_;
            else
                ++expected;
        }
    }

    OvPostStringReceiver receiver_;
    HWND window_;
    // All counters are read directly by SendAndCheck after Run.
    int received_ = 0, wrong_ = 0, viaFile_ = 0, wakeUps_ = 0;
    // Maps a sender index to its next expected sequence. After a complete run, it equals the
    // number of that sender's texts that arrived in order.
    std::map<int, int> next_;
};

// The process id makes the channel name differ between test processes running at the same time.
OvString ChannelName(const wchar_t* what)
{
    return OvFormat(L"Ipc Peers %s %d", what, static_cast<int64_t>(GetCurrentProcessId()));
}

void SendAndCheck(int senders, int perSender)
{
    // The sender count is part of the name, so the two posting tests never share a channel.
    const OvString channel = ChannelName(OvFormat(L"%d", senders));
    Receiving receiving(channel);
    ASSERT_TRUE(receiving.receiver_.IsOpen());
    std::vector<HANDLE> processes;
    for (int s = 0; s < senders; ++s) {
        // The peer gets "send", the quoted channel, the window handle in hex cut to 32 bits, its
        // sender index and its text count.
        HANDLE process = StartPeer(OvFormat(L"send \"%s\" %x %d %d", channel,
                                            static_cast<unsigned>(reinterpret_cast<uintptr_t>(receiving.Window())), s,
                                            perSender));
        ASSERT_NE(nullptr, process);
        processes.push_back(process);
    }
    // The total is senders × perSender, for example 4 × 1000 = 4000.
    receiving.Run(senders * perSender, processes);
    for (HANDLE process : processes) EXPECT_EQ(0u, WaitExit(process));
    EXPECT_EQ(senders * perSender, receiving.received_);
    EXPECT_EQ(0, receiving.wrong_);
    // Each sender's counter must reach perSender, which proves that all of its texts came in
    // order.
    for (int s = 0; s < senders; ++s) EXPECT_EQ(perSender, receiving.next_[s]) << "sender " << s;
    EXPECT_EQ(0, receiving.receiver_.Refused());
    // Every ninth text is over the inline limit; more go through files when the ring is full.
    EXPECT_GE(receiving.viaFile_, senders * perSender / 9);
    // A further Receive must find nothing left over after the run.
    EXPECT_TRUE(receiving.receiver_.Receive().empty());
}

}  // namespace

TEST(PostStringProcesses, OneSenderThousandsOfTextsArriveOnceInOrder)
{
    SendAndCheck(1, 3000);
}

TEST(PostStringProcesses, SeveralSendersAtOnceUnderTheNamedLock)
{
    // The four peers run at the same time, so texts from different senders may interleave. Order
    // is only checked per sender through next_.
    SendAndCheck(4, 1000);
}

TEST(OvNamedLockProcesses, HeldByAnotherProcessTimesOutThenIsFree)
{
    const OvString name = ChannelName(L"Lock");
    const OvString ready = ChannelName(L"Ready");
    // A manual-reset event, created unsignalled, that the peer sets once it is ready. Its name is
    // passed to the peer on the command line.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, ready);
    HANDLE peer = StartPeer(OvFormat(L"lock \"%s\" 1500 \"%s\"", name, ready));
    ASSERT_NE(nullptr, peer);
    // Only after the peer's signal is the lock known to be taken by the other process.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 30000));
    OvNamedLock lock(name);
    // A 200 ms attempt must fail while the peer still holds the lock.
    EXPECT_FALSE(lock.Lock(200));
    // A long wait must succeed once the peer lets go.
    EXPECT_TRUE(lock.Lock(20000));
    EXPECT_TRUE(lock.IsHeld());
    // Released before waiting for the peer, so the peer's exit does not depend on this process.
    lock.Unlock();
    EXPECT_EQ(0u, WaitExit(peer));
    CloseHandle(event);
}

TEST(OvNamedLockProcesses, LockOfAProcessThatEndedIsTaken)
{
    const OvString name = ChannelName(L"Abandoned");
    const OvString ready = ChannelName(L"AbandonReady");
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, ready);
    HANDLE peer = StartPeer(OvFormat(L"abandon \"%s\" \"%s\"", name, ready));
    ASSERT_NE(nullptr, peer);
    // The peer has fully exited before this process asks for the lock, so the lock's last holder
    // is a process that no longer exists.
    EXPECT_EQ(0u, WaitExit(peer));
    OvNamedLock lock(name);
    EXPECT_TRUE(lock.Lock(5000));
    CloseHandle(event);
}
