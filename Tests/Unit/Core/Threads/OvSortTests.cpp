// The parallel sorter and the string array's sort, which runs on it.

#include "Core/Base/OvServiceSlots.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringSearch.h"
#include "Core/Threads/OvQSort.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Copies each entry into a std::wstring, taking exactly Length() characters, in the array's
// iteration order, so whole arrays can be compared with EXPECT_EQ.
std::vector<std::wstring> Items(const OvStringArray& array)
{
    std::vector<std::wstring> items;
    for (const OvString& item : array) items.emplace_back(item.c_str(), item.Length());
    return items;
}

// A text service that orders by length first and records the modes it was asked with.
struct LengthFirstTextService : IOvTextService {
    // Each call appends mode * 10 + flag, so a call with mode 3 and flag 1 is recorded as 31.
    std::vector<int> modes;
    int Find(const wchar_t*, const wchar_t*, int, int) override { return -1; }
    // Shorter strings come first, and wcscmp breaks ties. With "a" and "B" both of length 1, 'B'
    // sorts before 'a' by code unit, which gives the expected B, a, bb, ccc, dddd.
    int Compare(const wchar_t* a, const wchar_t* b, int mode, int flag) override
    {
        modes.push_back(mode * 10 + flag);
        const size_t la = wcslen(a), lb = wcslen(b);
        if (la != lb) return la < lb ? -1 : 1;
        return wcscmp(a, b);
    }
};

TEST(OvStringArraySortTest, OrdersThroughTheTextServiceInItsSlot)
{
    LengthFirstTextService service;
    // For the life of the slot the array's sort finds this service through OvServices().text, so
    // the order below comes from the length-first rule rather than from letters.
    OvScopedSlot<IOvTextService*> slot(OvServices().text, &service);
    OvStringArray array{L"ccc", L"a", L"bb", L"dddd", L"B"};
    array.Sort(3);
    EXPECT_EQ(Items(array), (std::vector<std::wstring>{L"B", L"a", L"bb", L"ccc", L"dddd"}));
    // Without this guard the loop below would pass even if Sort never consulted the service.
    ASSERT_FALSE(service.modes.empty());
    for (int asked : service.modes) EXPECT_EQ(asked, 31) << "mode 3, flag 1";
}

TEST(OvStringArraySortTest, OrdersIgnoringCase)
{
    // The two spellings of alpha differ only in case, so their order relative to each other is not
    // fixed; only their places, the first two, are checked.
    OvStringArray array{L"delta", L"Alpha", L"charlie", L"Bravo", L"alpha"};
    array.Sort(1);
    const std::vector<std::wstring> items = Items(array);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(CompareNoCase(items[0].c_str(), L"alpha"), 0);
    EXPECT_EQ(CompareNoCase(items[1].c_str(), L"alpha"), 0);
    EXPECT_EQ(items[2], L"Bravo");
    EXPECT_EQ(items[3], L"charlie");
    EXPECT_EQ(items[4], L"delta");

    // Mode 0 orders by exact code unit, so upper-case letters all come before lower-case ones: A,
    // B, a, b.
    OvStringArray exact{L"b", L"B", L"a", L"A"};
    exact.Sort(0);
    EXPECT_EQ(Items(exact), (std::vector<std::wstring>{L"A", L"B", L"a", L"b"}));

    OvStringArray one{L"x"};
    // The default argument with one item must leave the array unchanged.
    one.Sort();
    EXPECT_EQ(Items(one), (std::vector<std::wstring>{L"x"}));
}

TEST(OvStringArraySortTest, LargeArraysComeOutOrderedWithEveryItemKept)
{
    // The fixed seed keeps the generated strings the same on every run.
    std::mt19937 random(7);
    for (int count : {17, 100, 2000}) {
        SCOPED_TRACE(count);
        OvStringArray array;
        std::vector<std::wstring> expected;
        for (int i = 0; i < count; ++i) {
            std::wstring item;
            const int length = 1 + static_cast<int>(random() % 6);
            // Each character is one of four letters in either case, so many items are equal
            // ignoring case and the sort must handle ties.
            for (int k = 0; k < length; ++k) item += static_cast<wchar_t>((random() % 2 ? L'a' : L'A') + random() % 4);
            array.Add(OvString(item.c_str()));
            expected.push_back(item);
        }
        array.Sort(1);
        const std::vector<std::wstring> items = Items(array);
        // Neighbours are checked with the same case-blind comparison that mode 1 sorts by; equal
        // neighbours give 0 and pass.
        for (int i = 1; i < count; ++i) ASSERT_LE(CompareNoCase(items[i - 1].c_str(), items[i].c_str()), 0) << i;
        // Both copies are sorted exactly and then compared, which shows that every original item
        // comes out once, none lost or duplicated.
        std::vector<std::wstring> sortedItems(items), sortedExpected(expected);
        std::sort(sortedItems.begin(), sortedItems.end());
        std::sort(sortedExpected.begin(), sortedExpected.end());
        EXPECT_EQ(sortedItems, sortedExpected);
    }
}

// Integers behind item pointers, counting comparisons.
struct IntCompare : IOvQSortCompare {
    // Counts every comparison, for the cost bound in the size test.
    int calls = 0;
    int Compare(void* a, void* b) override
    {
        ++calls;
        const int x = *static_cast<int*>(a), y = *static_cast<int*>(b);
        // Gives -1, 0 or 1 without subtracting, so no overflow is possible.
        return (x > y) - (x < y);
    }
};

struct SortShape {
    const char* name;
    std::vector<int> (*make)(int n);
};

void PrintTo(const SortShape& c, std::ostream* os) { *os << c.name; }

// The shapes are: random values below 1000, seeded by n; ascending; descending from n; all 5;
// rising then falling (n = 6 gives 0,1,2,3,2,1); and the repeating 0,1,2 from (i * 7) % 3.
const SortShape kShapes[] = {
    {"Random", [](int n) { std::vector<int> v(n); std::mt19937 r(n); for (int& x : v) x = static_cast<int>(r() % 1000); return v; }},
    {"Sorted", [](int n) { std::vector<int> v(n); for (int i = 0; i < n; ++i) v[i] = i; return v; }},
    {"Reversed", [](int n) { std::vector<int> v(n); for (int i = 0; i < n; ++i) v[i] = n - i; return v; }},
    {"AllEqual", [](int n) { return std::vector<int>(n, 5); }},
    {"OrganPipe", [](int n) { std::vector<int> v(n); for (int i = 0; i < n; ++i) v[i] = std::min(i, n - i); return v; }},
    {"FewValues", [](int n) { std::vector<int> v(n); for (int i = 0; i < n; ++i) v[i] = (i * 7) % 3; return v; }},
};

class QSortTest : public testing::TestWithParam<SortShape> {};

TEST_P(QSortTest, SortsEverySizeAndStaysNearNLogN)
{
    // The sizes include empty and single-item input as well as sizes on both sides of 16, 17 and
    // 33.
    for (int n : {0, 1, 2, 3, 15, 16, 17, 18, 33, 100, 1000, 20000}) {
        SCOPED_TRACE(n);
        std::vector<int> values = GetParam().make(n);
        std::vector<void*> items;
        // The sorter moves pointers, not values. The values stay where they are, and the order is
        // read back through the pointers.
        for (int& v : values) items.push_back(&v);
        IntCompare compare;
        OvQSort(items.data(), n, &compare).Sort();
        std::vector<int> sorted;
        for (void* p : items) sorted.push_back(*static_cast<int*>(p));
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
        // Quadratic behaviour on any of these shapes would take far more comparisons.
        if (n >= 1000) {
            // The bound is 3·n·⌊log2 n + 1⌋. For n = 1000 that is 3·1000·10 = 30000, and for n =
            // 20000 it is 3·20000·15 = 900000.
            EXPECT_LT(compare.calls, 3 * n * static_cast<int>(std::log2(n) + 1));
        }
    }
}

// Each instance is named after its shape, for example
// Shapes/QSortTest.SortsEverySizeAndStaysNearNLogN/Random.
INSTANTIATE_TEST_SUITE_P(Shapes, QSortTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<SortShape>& info) { return std::string(info.param.name); });


}  // namespace
