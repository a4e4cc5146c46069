// The string ring over a block: layout, room, wrap-around, and blocks damaged by another process.

#include "Core/Ipc/OvStringRing.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A block whose last byte sits right before an inaccessible page, with a canary before it: a
// read or write past the end faults, a write before the start changes the canary.
class GuardedBlock {
public:
    static constexpr size_t kPage = 4096;
    // The six accessible pages, 24576 bytes, hold the 16396-byte block and leave room in front of
    // it for the canary.
    static constexpr size_t kPages = 7;
    GuardedBlock()
    {
        // All seven pages are committed read-write; only then is the last one made inaccessible.
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, kPages * kPage, MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + (kPages - 1) * kPage, kPage, PAGE_NOACCESS, &old);
        // The block ends exactly where the inaccessible page begins.
        block_ = base_ + (kPages - 1) * kPage - OvStringRing::kBlockSize;
        // Every byte from the start of the allocation up to the block is canary.
        memset(base_, 0xC5, block_ - base_);
        memset(block_, 0, OvStringRing::kBlockSize);
    }
    // A size of 0 together with MEM_RELEASE frees the whole region.
    ~GuardedBlock() { VirtualFree(base_, 0, MEM_RELEASE); }
    uint8_t* Data() { return block_; }
    bool CanaryIntact() const
    {
        for (const uint8_t* p = base_; p < block_; ++p)
            if (*p != 0xC5) return false;
        return true;
    }
    // memcpy reads and writes a 32-bit field at any byte offset, aligned or not.
    void Set32(uint32_t offset, uint32_t value) { memcpy(block_ + offset, &value, 4); }
    uint32_t Get32(uint32_t offset) const
    {
        uint32_t value;
        memcpy(&value, block_ + offset, 4);
        return value;
    }

private:
    uint8_t* base_;
    uint8_t* block_;
};

// The length counts the UTF-16 text plus its 2-byte terminator; for example, "first" gives 12.
OvStringRecordHeader HeaderFor(const std::wstring& text, uint32_t transport = OvStringRing::kTransportText)
{
    return {transport, OvStringRing::kMessage, 0x00050007, 0x12345678, static_cast<uint32_t>(text.size() * 2 + 2)};
}

}  // namespace

TEST(OvStringRing, InitialisedLayoutIsMagicAndTwoZeroIndices)
{
    GuardedBlock block;
    // The first 12 bytes are set to 0xFF beforehand, so the checks show that Initialize writes the
    // magic and both indices rather than finding zeros already there.
    memset(block.Data(), 0xFF, 12);
    OvStringRing ring(block.Data());
    ring.Initialize();
    // The magic sits at byte 0, the read index at 4, the write index at 8, and the ring data
    // starts at byte 12.
    EXPECT_EQ(0, memcmp(block.Data(), "OvPS", 4));
    EXPECT_EQ(0u, block.Get32(4));
    EXPECT_EQ(0u, block.Get32(8));
    // That is 12 header bytes plus 16384 data bytes.
    EXPECT_EQ(16396u, OvStringRing::kBlockSize);
}

TEST(OvStringRing, FreeSpaceKeepsOneByte)
{
    struct Case {
        uint32_t read, write, free;
    } cases[] = {{0, 0, 16383}, {41, 0, 40}, {0, 16383, 0}, {100, 99, 0}, {99, 100, 16382}, {16383, 0, 16382}};
    for (const Case& c : cases) EXPECT_EQ(c.free, OvStringRing::FreeSpace(c.read, c.write)) << c.read << " " << c.write;
}

TEST(OvStringRing, RecordLayoutAndWrapAroundTheEnd)
{
    GuardedBlock block;
    OvStringRing ring(block.Data());
    ring.Initialize();
    // Both indices sit 4 bytes before the end, so only the header's first field fits before the
    // record wraps.
    block.Set32(4, 16380);
    block.Set32(8, 16380);
    // The two non-ASCII characters check that UTF-16 units pass through unchanged.
    const std::wstring text = L"wraps around the end of the ring \x00E9\x4E2D";
    uint32_t start = 0, end = 0;
    ASSERT_TRUE(ring.Append(HeaderFor(text), text.c_str(), &start, &end));
    EXPECT_EQ(16380u, start);
    // 35 characters plus the terminator make 72 bytes, so the 20-byte header and the text end at
    // (16380 + 92) % 16384 = 88.
    EXPECT_EQ((16380u + 20 + text.size() * 2 + 2) % 16384, end);
    EXPECT_EQ(end, block.Get32(8));
    // The header's first field straddles nothing; the message number starts at byte 0 of the data.
    EXPECT_EQ(0u, block.Get32(12 + 16380));
    EXPECT_EQ(OvStringRing::kMessage, block.Get32(12 + 0));
    EXPECT_EQ(0x00050007u, block.Get32(12 + 4));

    OvStringRecordHeader header;
    std::wstring received;
    ASSERT_EQ(OvStringRing::Take::kRecord, ring.TakeRecord(header, received));
    EXPECT_EQ(text, received);
    EXPECT_EQ(0x12345678u, header.secondParameter);
    // Taking the record moves the read index to the record's end, which leaves the ring empty.
    EXPECT_EQ(end, block.Get32(4));
    EXPECT_EQ(OvStringRing::Take::kEmpty, ring.TakeRecord(header, received));
    EXPECT_TRUE(block.CanaryIntact());
}

TEST(OvStringRing, AppendRefusesWhatDoesNotFitAndWritesNothing)
{
    GuardedBlock block;
    OvStringRing ring(block.Data());
    ring.Initialize();
    block.Set32(4, 41);   // 40 bytes free
    const std::wstring twenty(20, L'x');   // a record of 62 bytes
    // 20 header bytes + 40 text bytes + 2 terminator bytes make 62, more than the 40 free, so the
    // write index stays at 0.
    EXPECT_FALSE(ring.Append(HeaderFor(twenty), twenty.c_str()));
    EXPECT_EQ(0u, block.Get32(8));
    const std::wstring nine(9, L'y');      // 20 + 20 bytes: exactly the room left
    // A record may use every free byte, because the kept byte is not counted as free space.
    EXPECT_TRUE(ring.Append(HeaderFor(nine), nine.c_str()));
    EXPECT_EQ(40u, block.Get32(8));
    EXPECT_EQ(0u, OvStringRing::FreeSpace(41, 40));
}

TEST(OvStringRing, WithdrawTakesBackOnlyTheLastUnreadRecord)
{
    GuardedBlock block;
    OvStringRing ring(block.Data());
    ring.Initialize();
    const std::wstring a = L"first", b = L"second";
    uint32_t aStart, aEnd, bStart, bEnd;
    ASSERT_TRUE(ring.Append(HeaderFor(a), a.c_str(), &aStart, &aEnd));
    ASSERT_TRUE(ring.Append(HeaderFor(b), b.c_str(), &bStart, &bEnd));
    EXPECT_FALSE(ring.Withdraw(aStart, aEnd));   // another record follows it
    EXPECT_TRUE(ring.Withdraw(bStart, bEnd));
    // Withdrawing b moves the write index back to the end of a.
    EXPECT_EQ(aEnd, block.Get32(8));
    OvStringRecordHeader header;
    std::wstring text;
    ASSERT_EQ(OvStringRing::Take::kRecord, ring.TakeRecord(header, text));
    EXPECT_FALSE(ring.Withdraw(aStart, aEnd));   // already read
}

// Each damage is applied to a ring holding one good record; the record is then refused, the
// ring recovers through DropUnread, and nothing outside the block is touched.
struct Damage {
    const char* name;
    void (*apply)(GuardedBlock&);
};

// The header offsets used here are 12 + 0 for the transport, 12 + 4 for the message number and 12
// + 16 for the length. LengthPastWritten claims 2 bytes more than were written, and
// TextNotTerminated changes one byte of the terminator.
const Damage kDamages[] = {
    {"MagicWrong", [](GuardedBlock& b) { b.Data()[0] = 'X'; }},
    {"ReadIndexPastRing", [](GuardedBlock& b) { b.Set32(4, 16384); }},
    {"ReadIndexHuge", [](GuardedBlock& b) { b.Set32(4, 0xFFFFFFFF); }},
    {"WriteIndexPastRing", [](GuardedBlock& b) { b.Set32(8, 20000); }},
    {"FewerBytesThanAHeader", [](GuardedBlock& b) { b.Set32(8, 5); }},
    {"LengthOdd", [](GuardedBlock& b) { b.Set32(12 + 16, 13); }},
    {"LengthZero", [](GuardedBlock& b) { b.Set32(12 + 16, 0); }},
    {"LengthPastWritten", [](GuardedBlock& b) { b.Set32(12 + 16, b.Get32(8) - 20 + 2); }},
    {"LengthHuge", [](GuardedBlock& b) { b.Set32(12 + 16, 0xFFFFFFFE); }},
    {"TransportUnknown", [](GuardedBlock& b) { b.Set32(12 + 0, 7); }},
    {"MessageNumberWrong", [](GuardedBlock& b) { b.Set32(12 + 4, 1); }},
    {"TextNotTerminated", [](GuardedBlock& b) { b.Data()[12 + b.Get32(8) - 2] = 'z'; }},
};

class OvStringRingDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(OvStringRingDamage, RefusedAndRecovered)
{
    GuardedBlock block;
    OvStringRing ring(block.Data());
    ring.Initialize();
    const std::wstring text = L"a good record";
    ASSERT_TRUE(ring.Append(HeaderFor(text), text.c_str()));
    // The damage comes after a good record is appended, so the write index holds that record's end
    // when the damage is applied.
    GetParam().apply(block);

    OvStringRecordHeader header;
    std::wstring received;
    const wchar_t* reason = nullptr;
    EXPECT_EQ(OvStringRing::Take::kDamaged, ring.TakeRecord(header, received, &reason));
    EXPECT_NE(nullptr, reason);
    // DropUnread discards whatever is unread; a wrong magic also needs Initialize before the ring
    // can be used again.
    ring.DropUnread();
    if (!ring.HasMagic()) ring.Initialize();
    EXPECT_EQ(OvStringRing::Take::kEmpty, ring.TakeRecord(header, received));
    ASSERT_TRUE(ring.Append(HeaderFor(text), text.c_str()));
    ASSERT_EQ(OvStringRing::Take::kRecord, ring.TakeRecord(header, received));
    EXPECT_EQ(text, received);
    EXPECT_TRUE(block.CanaryIntact());
}

INSTANTIATE_TEST_SUITE_P(Blocks, OvStringRingDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Random bytes in the indices and the ring, then every operation: never a fault, never a write
// outside the block, and every text taken lies within what the ring can hold.
TEST(OvStringRing, RandomDamageNeverReachesOutsideTheBlock)
{
    GuardedBlock block;
    OvStringRing ring(block.Data());
    // A fixed seed makes every run apply the same damage.
    std::mt19937 random(20261212);
    int records = 0, damaged = 0;
    for (int round = 0; round < 3000; ++round) {
        ring.Initialize();
        // Each round makes 0 to 3 appends of 0 to 299 characters, and appends that don't fit are
        // simply refused.
        const int appends = static_cast<int>(random() % 4);
        for (int i = 0; i < appends; ++i) {
            const std::wstring text(random() % 300, L'q');
            ring.Append(HeaderFor(text), text.c_str());
        }
        // Each round overwrites 1 to 6 single bytes.
        const int pokes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < pokes; ++i) {
            // One poke in three hits the 12-byte header; the rest hit the first 64 data bytes,
            // where the first record's header and text begin.
            const uint32_t where = random() % 3 == 0 ? random() % 12 : 12 + random() % 64;
            block.Data()[where] = static_cast<uint8_t>(random());
        }
        // In a quarter of the rounds, either the read index or the write index becomes any 32-bit
        // value.
        if (random() % 4 == 0) block.Set32(4 + 4 * (random() % 2), random());
        for (int step = 0; step < 8; ++step) {
            OvStringRecordHeader header;
            std::wstring text;
            const OvStringRing::Take take = ring.TakeRecord(header, text);
            if (take == OvStringRing::Take::kRecord) {
                ++records;
                // Even text taken from damaged bytes must fit in the ring's data together with its
                // terminator.
                ASSERT_LT(text.size() * 2 + 2, OvStringRing::kDataSize);
            } else if (take == OvStringRing::Take::kDamaged) {
                ++damaged;
                // A damaged ring is dropped and the round ends.
                ring.DropUnread();
                break;
            } else {
                break;
            }
            // Appending between takes keeps the write index moving across the damaged data.
            const std::wstring more(random() % 200, L'r');
            ring.Append(HeaderFor(more), more.c_str());
        }
    }
    EXPECT_TRUE(block.CanaryIntact());
    // Both outcomes must have occurred, which shows the checks really ran on both records and
    // damage.
    EXPECT_GT(records, 0);
    EXPECT_GT(damaged, 0);
}
