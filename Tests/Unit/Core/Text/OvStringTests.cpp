/*
 * Tests the OvString storage model. A header before the characters holds the owning manager,
 * length, capacity and reference count. Copies share one buffer until one of them writes,
 * GetBuffer marks a buffer as being written so later copies take their own, and each manager keeps
 * short freed buffers in a small cache for reuse. PrivateManager gives a test its own empty cache
 * and counters, apart from the state of the process-wide manager. The tests that use
 * OvStringGlobals::Get() depend on the global cache and expect a just-freed short buffer to be the
 * next one handed out.
 */
#include "Core/Text/OvString.h"

#include <gtest/gtest.h>

namespace {

// A manager of its own, with an empty cache, standing for another module's string manager.
class PrivateManager : public OvStringGlobals {
public:
    PrivateManager() = default;
    ~PrivateManager() override = default;
};

// Default, null and empty construction all point at one static buffer whose count is the
// kOvStaticRefs marker. Copying it leaves the marker as it is.
TEST(OvStringModel, EmptyValuesShareTheStaticBuffer)
{
    OvString a;
    OvString b(static_cast<const wchar_t*>(nullptr));
    OvString c(L"");
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.c_str(), c.c_str());
    EXPECT_EQ(a.RefCount(), kOvStaticRefs);
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.c_str()[0], L'\0');
    OvString d(a);
    EXPECT_EQ(d.RefCount(), kOvStaticRefs);
}

TEST(OvStringModel, HeaderHoldsManagerLengthCapacityAndCount)
{
    OvString s(L"hello");
    const OvStringData* data = s.Data();
    EXPECT_EQ(data->manager, OvStringGlobals::Get());
    EXPECT_EQ(data->length, 5);
    // Capacity counts the terminator, so five characters need at least 6.
    EXPECT_GE(data->capacity, 6);
    EXPECT_EQ(data->refs, 1);
    // The characters begin 16 bytes after the header.
    EXPECT_EQ(reinterpret_cast<const char*>(s.c_str()) - reinterpret_cast<const char*>(data), 16);
    EXPECT_EQ(s.c_str()[5], L'\0');
}

TEST(OvStringModel, CopySharesAndWriteCopies)
{
    OvString a(L"shared text");
    OvString b(a);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.RefCount(), 2);
    // Writing to a shared buffer gives the writer a new one and drops the old count from 2 to 1.
    b += L"!";
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_STREQ(a.c_str(), L"shared text");
    EXPECT_STREQ(b.c_str(), L"shared text!");
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(b.RefCount(), 1);
}

TEST(OvStringModel, SoleOwnerWritesInPlace)
{
    OvString a(L"abc");
    // Room for 40 is reserved first, so the append below fits in place and the pointer can be
    // compared.
    a.GetBuffer(40);
    a.ReleaseBuffer();
    const wchar_t* before = a.c_str();
    a += L"def";
    EXPECT_EQ(a.c_str(), before);
    EXPECT_STREQ(a.c_str(), L"abcdef");
}

TEST(OvStringModel, BufferHandedOutForWritingIsNeverShared)
{
    OvString writer(L"start");
    wchar_t* buffer = writer.GetBuffer(16);
    // While the buffer is out for writing, the count holds the kOvWritingRefs marker instead of a
    // number of owners.
    EXPECT_EQ(writer.RefCount(), kOvWritingRefs);
    // Copying a buffer being written makes a separate copy, because later writes through buffer
    // must not reach the copy.
    OvString copy(writer);
    EXPECT_NE(copy.c_str(), writer.c_str());
    EXPECT_EQ(copy.RefCount(), 1);
    wcscpy(buffer, L"changed");
    EXPECT_STREQ(copy.c_str(), L"start");
    // With no length given, the length runs to the first NUL, 7 for "changed", and the count goes
    // back to one owner.
    writer.ReleaseBuffer();
    EXPECT_EQ(writer.RefCount(), 1);
    EXPECT_STREQ(writer.c_str(), L"changed");
    EXPECT_EQ(writer.Length(), 7);
}

TEST(OvStringModel, GetBufferOnSharedTextMakesAPrivateCopy)
{
    OvString a(L"one");
    OvString b(a);
    // GetBuffer on a shared buffer detaches first, so the write through buffer reaches only b.
    wchar_t* buffer = b.GetBuffer(3);
    buffer[0] = L'X';
    b.ReleaseBuffer(3);
    EXPECT_STREQ(a.c_str(), L"one");
    EXPECT_STREQ(b.c_str(), L"Xne");
}

TEST(OvStringModel, CopySharesUntilTheLastOwnerGoes)
{
    OvString a(L"counted");
    {
        OvString b(a);
        OvString c;
        // Assignment shares as well, bringing the count to 3 with a, b and c.
        c = b;
        EXPECT_EQ(a.RefCount(), 3);
        EXPECT_EQ(c.c_str(), a.c_str());
    }
    EXPECT_EQ(a.RefCount(), 1);
}

TEST(OvStringModel, WritesThroughEveryFamilyLeaveSharedCopiesAlone)
{
    OvString original(L"Alpha beta");
    OvString copy(original);
    // MakeUpper, ReplaceChar and Replace each detach before writing. Between them copy is
    // reassigned so it shares original's buffer again.
    copy.MakeUpper();
    EXPECT_STREQ(original.c_str(), L"Alpha beta");
    copy = original;
    copy.ReplaceChar(L'a', L'o');
    EXPECT_STREQ(original.c_str(), L"Alpha beta");
    copy = original;
    copy.Replace(L"beta", L"gamma");
    EXPECT_STREQ(original.c_str(), L"Alpha beta");
    EXPECT_STREQ(copy.c_str(), L"Alpha gamma");
    // Replace's detach dropped the last extra owner, leaving original alone.
    EXPECT_EQ(original.RefCount(), 1);
}

TEST(OvStringModel, CopyOfABufferBeingWrittenDoesNotFollowLaterWrites)
{
    OvString writer(L"first");
    wchar_t* buffer = writer.GetBuffer(32);
    OvString assigned;
    assigned = writer;   // assignment copies as well
    OvString constructed(writer);
    EXPECT_NE(assigned.c_str(), writer.c_str());
    EXPECT_NE(constructed.c_str(), writer.c_str());
    EXPECT_EQ(writer.RefCount(), kOvWritingRefs);
    wcscpy(buffer, L"second");
    writer.ReleaseBuffer();
    EXPECT_STREQ(assigned.c_str(), L"first");
    EXPECT_STREQ(constructed.c_str(), L"first");
    EXPECT_STREQ(writer.c_str(), L"second");
    // Once released the buffer is shared again.
    OvString shared(writer);
    EXPECT_EQ(shared.c_str(), writer.c_str());
    EXPECT_EQ(writer.RefCount(), 2);
}

TEST(OvStringModel, ReleaseBufferKeepsTheLengthInsideTheBuffer)
{
    OvString s;
    wchar_t* buffer = s.GetBuffer(4);
    wmemcpy(buffer, L"abcd", 4);
    // A length past the buffer is clamped to capacity - 1, keeping room for the terminator.
    s.ReleaseBuffer(100);
    EXPECT_EQ(s.Length(), s.Data()->capacity - 1);
    EXPECT_EQ(s.c_str()[s.Length()], L'\0');
}

TEST(OvStringModel, TextOfAnotherManagerIsCopiedNotShared)
{
    auto* other = new PrivateManager();   // never destroyed, like every manager
    // The header records the manager that made the data. Adopt wraps it without raising the count,
    // which stays at 1.
    OvString foreign = OvString::Adopt(other->FromText(L"from elsewhere", -1, -1, false, true, true));
    ASSERT_EQ(foreign.Data()->manager, other);
    // Copying text whose header names another manager makes a new buffer from the global manager
    // instead of sharing.
    OvString mine(foreign);
    EXPECT_NE(mine.c_str(), foreign.c_str());
    EXPECT_EQ(mine.Data()->manager, OvStringGlobals::Get());
    EXPECT_EQ(foreign.RefCount(), 1);
    EXPECT_STREQ(mine.c_str(), L"from elsewhere");
}

TEST(OvStringManager, CacheHandsOutTheBufferWithTheLeastSpareRoom)
{
    PrivateManager m;
    OvStringData* big = m.Allocate(400, false);      // capacity 401
    OvStringData* middle = m.Allocate(60, false);    // capacity 61
    OvStringData* small = m.Allocate(20, false);     // capacity 21
    // All three go into this manager's cache.
    m.Free(big);
    m.Free(middle);
    m.Free(small);
    ASSERT_EQ(m.CachedCount(), 3);
    // Length 30 needs capacity 31: 'small' is too small, 'middle' has the least spare room.
    OvStringData* got = m.Allocate(30, true);
    EXPECT_EQ(got, middle);
    EXPECT_EQ(got->length, 30);
    EXPECT_EQ(got->refs, 1);
    // Reuse sets the requested length and writes the terminator at index 30.
    EXPECT_EQ(got->Chars()[30], L'\0');
    // Nothing cached fits 500: a new buffer of exactly that size.
    const LONG made = m.AllocatedCount();
    OvStringData* fresh = m.Allocate(500, true);
    EXPECT_EQ(m.AllocatedCount(), made + 1);
    EXPECT_EQ(fresh->capacity, 501);
    // Without the cache a new buffer is made even when one would fit.
    OvStringData* uncached = m.Allocate(10, false);
    EXPECT_NE(uncached, small);
    // The search stops at the first buffer with 15 or fewer spare units, even if a closer one follows.
    OvStringData* closeFit = m.Allocate(40, false);     // spare 10 for length 30
    OvStringData* closerFit = m.Allocate(32, false);   // spare 2 for length 30
    m.Free(closeFit);
    m.Free(closerFit);
    // big and small are still cached at this point. small cannot hold 30, and big's 370 spare
    // units make it a worse fit.
    EXPECT_EQ(m.Allocate(30, true), closeFit);
    for (OvStringData* d : {got, fresh, uncached, closeFit}) m.Free(d);
}

TEST(OvStringManager, CacheTakesSixteenShortBuffers)
{
    PrivateManager m;
    OvStringData* buffers[18];
    for (OvStringData*& d : buffers) d = m.Allocate(8, false);
    OvStringData* large = m.Allocate(1031, false);   // capacity 1032: too large for the cache
    for (OvStringData* d : buffers) m.Free(d);
    // The first sixteen capacity-9 buffers fill the cache, and the remaining two go to the heap,
    // counted by FreedCount.
    EXPECT_EQ(m.CachedCount(), OvStringGlobals::kCacheSlots);
    EXPECT_EQ(m.FreedCount(), 2);
    m.Free(large);
    EXPECT_EQ(m.FreedCount(), 3);
    // Every buffer the manager made is now either freed or cached.
    EXPECT_EQ(m.AllocatedCount() - m.FreedCount() - m.CachedCount(), 0);
}

TEST(OvStringManager, FromTextRules)
{
    PrivateManager m;
    // The embedded NUL at index 2 separates the cut-at-NUL rules from the exact-length rules.
    const wchar_t text[] = {L'a', L'b', 0, L'c', L'd', 0};
    struct Case {
        int length, capacity;
        bool own, exact;
        int wantLength;
        bool wantStatic;
    };
    const Case cases[] = {
        {-1, -1, false, false, 2, false},   // up to the terminator
        {5, -1, false, false, 2, false},    // cut at the first NUL
        {5, -1, false, true, 5, false},     // exact length keeps the NUL
        {5, 3, false, true, 3, false},      // the smaller of length and capacity
        {2, 0, false, false, 0, true},      // capacity 0: the shared empty buffer
        {2, 0, true, false, 0, false},      // ... unless an own buffer is asked for
        {0, -1, false, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " capacity " << c.capacity << " own " << c.own);
        OvStringData* d = m.FromText(text, c.length, c.capacity, c.own, c.exact, true);
        EXPECT_EQ(d->length, c.wantLength);
        EXPECT_EQ(d == m.Empty(), c.wantStatic);
        EXPECT_EQ(wmemcmp(d->Chars(), text, c.wantLength), 0);
        EXPECT_EQ(d->Chars()[c.wantLength], L'\0');
        // The shared empty data is never handed to Free.
        if (d != m.Empty()) m.Free(d);
    }
    // A zero length from either constructor path also gives the shared empty data.
    EXPECT_EQ(m.AllocateZeroed(0), m.Empty());
    EXPECT_EQ(m.FromNarrow(""), m.Empty());
    OvStringData* zeroed = m.AllocateZeroed(3);
    EXPECT_EQ(zeroed->length, 3);
    EXPECT_EQ(zeroed->Chars()[0] | zeroed->Chars()[1] | zeroed->Chars()[2], 0);
    m.Free(zeroed);
}

TEST(OvStringModel, FreedShortBuffersAreReused)
{
    OvStringGlobals* g = OvStringGlobals::Get();
    const wchar_t* first;
    {
        // This buffer goes to the global cache at the end of the block. "cached!" is one unit
        // shorter, so it fits that buffer and gets it back without a new allocation.
        OvString s(L"cache me");
        first = s.c_str();
    }
    LONG allocated = g->AllocatedCount();
    OvString t(L"cached!");
    EXPECT_EQ(g->AllocatedCount(), allocated);
    EXPECT_EQ(t.c_str(), first);
}

TEST(OvStringModel, LongBuffersBypassTheCache)
{
    OvStringGlobals* g = OvStringGlobals::Get();
    LONG freed = g->FreedCount();
    {
        OvString big;
        // 5000 units is past what the cache takes, so destroying big frees the buffer to the heap.
        big.GetBuffer(5000);
        big.ReleaseBuffer(0);
    }
    EXPECT_EQ(g->FreedCount(), freed + 1);
}

TEST(OvStringModel, AppendingAPieceOfItself)
{
    OvString s(L"abc");
    // The source lies inside the buffer being grown, so it must be read before any reallocation
    // frees it.
    s.Append(s.c_str() + 1, 2);
    EXPECT_STREQ(s.c_str(), L"abcbc");
    s += s;
    EXPECT_STREQ(s.c_str(), L"abcbcabcbc");
}

TEST(OvStringModel, AssigningFromOwnTextKeepsIt)
{
    OvString s(L"hello world");
    // The pointer is into s's own buffer, so the new text must be taken before the old buffer is
    // released.
    s = s.c_str() + 6;
    EXPECT_STREQ(s.c_str(), L"world");
}

TEST(OvStringModel, NarrowBytesBecomeCodeUnitsOfTheSameValue)
{
    // Each byte is widened to the code unit of the same value, without any code page conversion.
    OvString s = OvString::FromNarrow("A\xE9\xFF");
    ASSERT_EQ(s.Length(), 3);
    EXPECT_EQ(s[1], 0xE9);
    EXPECT_EQ(s[2], 0xFF);
}

TEST(OvStringModel, LengthConstructorStopsAtNul)
{
    const wchar_t text[] = {L'a', L'b', 0, L'c'};
    // The length argument is 4, but the text is cut at the NUL at index 2.
    EXPECT_EQ(OvString(text, 4).Length(), 2);
}

}  // namespace
