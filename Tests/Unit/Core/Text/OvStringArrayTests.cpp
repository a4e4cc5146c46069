/*
 * Tests OvStringArray's splitting, joining, copying, searching, duplicate removal and offset
 * lookup. Split and FindInArray are driven by tables of named cases through parameterized tests,
 * and PrintTo makes gtest show each case's name. The other behaviours have single tests. Items
 * copies an array into std::wstring values using each item's length, so results compare with
 * vector equality and empty items stay visible.
 */
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringSearch.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Items(const OvStringArray& array)
{
    std::vector<std::wstring> items;
    for (const OvString& item : array) items.emplace_back(item.c_str(), item.Length());
    return items;
}

struct SplitCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* separator;
    bool trim;
    std::vector<std::wstring> items;
};

// Test names and failure messages show the case name, not the bytes of the case.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// Rules shown by the table: a separator at the very end adds no item, but a second one adds an
// empty item. Empty or null text gives no items. An empty or null separator keeps the whole text
// as one item. Matches are taken left to right without overlap. Trimming removes blanks only next
// to separators, never at the outer ends, and drops a blank-only tail after the last separator.
const SplitCase kSplitCases[] = {
    {"Plain", L"a/b/c", L"/", false, {L"a", L"b", L"c"}},
    {"EmptyItemInside", L"a//b", L"/", false, {L"a", L"", L"b"}},
    {"EmptyItemAtTheStart", L"/a", L"/", false, {L"", L"a"}},
    {"SeparatorAtTheEndAddsNoItem", L"a/b/", L"/", false, {L"a", L"b"}},
    {"SeparatorOnly", L"/", L"/", false, {L""}},
    {"TwoSeparatorsAtTheEnd", L"a//", L"/", false, {L"a", L""}},
    {"EmptyTextNoItems", L"", L",", false, {}},
    {"NullTextNoItems", nullptr, L",", false, {}},
    {"SeparatorNotFound", L"abc", L",", false, {L"abc"}},
    {"EmptySeparatorWholeText", L"a,b", L"", false, {L"a,b"}},
    {"NullSeparatorWholeText", L"a,b", nullptr, false, {L"a,b"}},
    {"LongerSeparator", L"one::two:three", L"::", false, {L"one", L"two:three"}},
    {"SeparatorsDoNotOverlap", L"a:::b", L"::", false, {L"a", L":b"}},
    {"TrimAroundSeparators", L"a, b ,c", L",", true, {L"a", L"b", L"c"}},
    {"NoTrimKeepsBlanks", L"a, b ,c", L",", false, {L"a", L" b ", L"c"}},
    {"TrimKeepsOuterBlanks", L" a , b ", L",", true, {L" a", L"b "}},
    {"TrimLeavesEmptyItems", L"a , ,b", L",", true, {L"a", L"", L"b"}},
    {"TrimTabsAndBreaks", L"a\t;\r\nb", L";", true, {L"a", L"b"}},
    {"TrimBlanksAfterTheLastSeparator", L"a, b,  ", L",", true, {L"a", L"b"}},
    {"NotFoundWithTrimKeepsText", L" abc ", L",", true, {L" abc "}},
    // Trimming after one separator must not run into the next one's text.
    {"TrimSeparatorBeginningWithBlanks", L"a\r\n\r\nb", L"\r\n", true, {L"a", L"", L"b"}},
    {"TrimBlankSeparatorRun", L"a b  c", L" ", true, {L"a", L"b", L"", L"c"}},
    {"TrimBlankSeparatorRunAtTheEnd", L"a\r\n\r\n", L"\r\n", true, {L"a", L""}},
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, Items)
{
    const SplitCase& c = GetParam();
    // The array starts with two items to show that Split replaces the contents instead of
    // appending. It returns the new count.
    OvStringArray array{L"old", L"items"};
    EXPECT_EQ(array.Split(c.text, c.separator, c.trim), static_cast<int>(c.items.size()));
    EXPECT_EQ(Items(array), c.items);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// Split gives the right items even though its text is the array's own first item, which Split
// itself replaces.
TEST(OvStringArraySplit, TextMayBeAnItemOfTheArray)
{
    OvStringArray array{L"x;y;z"};
    EXPECT_EQ(array.Split(array[0], L";"), 3);
    EXPECT_EQ(Items(array), (std::vector<std::wstring>{L"x", L"y", L"z"}));
}

// Passing true joins the items in reverse order. A null separator concatenates the items, and an
// empty array gives an empty string whose RefCount is kOvStaticRefs.
TEST(OvStringArrayJoin, SeparatorBetweenItemsInEitherOrder)
{
    const OvStringArray array{L"a", L"", L"c"};
    EXPECT_STREQ(array.Join(L", ").c_str(), L"a, , c");
    EXPECT_STREQ(array.Join(L", ", true).c_str(), L"c, , a");
    EXPECT_STREQ(array.Join(nullptr).c_str(), L"ac");
    const OvStringArray path{L"C:", L"Program Files", L"Orvane"};
    EXPECT_STREQ(path.JoinWithBackslash().c_str(), L"C:\\Program Files\\Orvane");
    EXPECT_STREQ(path.JoinWithBackslash(true).c_str(), L"Orvane\\Program Files\\C:");
    EXPECT_STREQ(OvStringArray().Join(L",").c_str(), L"");
    EXPECT_EQ(OvStringArray().Join(L",").RefCount(), kOvStaticRefs);
    // One item gives that item, sharing its buffer.
    const OvStringArray one{L"only"};
    const OvString joined = one.Join(L",");
    // Pointer equality, not text equality, shows that the single item's buffer is reused.
    EXPECT_EQ(joined.c_str(), one[0].c_str());
    // Split and Join undo each other.
    OvStringArray parts;
    parts.Split(L"x|y||z", L"|");
    // "x|y||z" splits into x, y, an empty item and z, and joining restores it. The round trip
    // holds because there is no trailing separator, which Split would drop.
    EXPECT_STREQ(parts.Join(L"|").c_str(), L"x|y||z");
}

// A copied array shares each item's buffer, so the count is 2. Appending to b's item gives b its
// own buffer and leaves a's text unchanged.
TEST(OvStringArrayCopy, CopiesShareTheItemsBuffers)
{
    OvStringArray a{L"first", L"second"};
    OvStringArray b(a);
    EXPECT_EQ(a[0].c_str(), b[0].c_str());
    EXPECT_EQ(a[0].RefCount(), 2);
    b[0] += L"!";
    EXPECT_STREQ(a[0].c_str(), L"first");
    EXPECT_STREQ(b[0].c_str(), L"first!");
}

struct FindCase {
    const char* name;
    const wchar_t* text;
    bool exact;
    bool whole;
    int index;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

// The array is alpha, an empty item, Beta, beta, gamma. Exact whole matching of "beta" skips Beta
// and finds index 3, while ignoring case finds Beta at 2 first. Empty text as a whole matches the
// empty item at 1, but as part of an item it matches nothing.
const FindCase kFindCases[] = {
    {"WholeExact", L"Beta", true, true, 2},
    {"WholeExactCaseMatters", L"beta", true, true, 3},
    {"WholeIgnoringCase", L"BETA", false, true, 2},
    {"WholeMissing", L"bet", false, true, -1},
    {"PartExact", L"et", true, false, 2},
    {"PartExactCaseMatters", L"ET", true, false, -1},
    {"PartIgnoringCase", L"ALP", false, false, 0},
    {"PartInLaterItem", L"gam", false, false, 4},
    {"EmptyTextWholeFindsEmptyItem", L"", true, true, 1},
    {"EmptyTextNeverPartOfAnItem", L"", false, false, -1},
};

class FindInArrayTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindInArrayTest, Index)
{
    const OvStringArray array{L"alpha", L"", L"Beta", L"beta", L"gamma"};
    const FindCase& c = GetParam();
    EXPECT_EQ(array.FindInArray(c.text, c.exact, c.whole), c.index);
}

INSTANTIATE_TEST_SUITE_P(Table, FindInArrayTest, testing::ValuesIn(kFindCases),
                         [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// With true, RemoveAll removes exact matches only, so "A" survives while both "a" go. With false
// it ignores case, and with no argument it empties the array. It returns the number of items
// removed.
TEST(OvStringArrayRemove, RemoveAllExactlyOrIgnoringCase)
{
    OvStringArray array{L"a", L"A", L"b", L"a", L"c"};
    EXPECT_EQ(array.RemoveAll(L"a", true), 2);
    EXPECT_EQ(Items(array), (std::vector<std::wstring>{L"A", L"b", L"c"}));
    EXPECT_EQ(array.RemoveAll(L"B", false), 1);
    EXPECT_EQ(Items(array), (std::vector<std::wstring>{L"A", L"c"}));
    EXPECT_EQ(array.RemoveAll(L"x", false), 0);
    array.RemoveAll();
    EXPECT_TRUE(array.IsEmpty());
}

TEST(OvStringArrayRemove, RemoveDuplicatesKeepsTheFirstOfEachGroup)
{
    // The comparison ignores case, and the first spelling, "A", is the one kept.
    OvStringArray small{L"A", L"b", L"a"};
    EXPECT_EQ(small.RemoveDuplicates(), 1);
    EXPECT_EQ(Items(small), (std::vector<std::wstring>{L"A", L"b"}));

    // The same list below and above 16 items: pairwise comparison and the hash set agree.
    for (int extra : {0, 20}) {
        SCOPED_TRACE(extra);
        OvStringArray array{L"Path", L"x", L"PATH", L"y", L"path", L"X", L""};
        std::vector<std::wstring> expected{L"Path", L"x", L"y", L""};
        for (int i = 0; i < extra; ++i) {
            array.Add(OvString(std::to_wstring(i % 10).c_str()));
            // Only the first ten numbers are new. The second run of 0 to 9 repeats them. With
            // extra = 20 the array holds 28 items and 14 remain, so 14 are removed.
            if (i < 10) expected.push_back(std::to_wstring(i));
        }
        array.Add(L"");
        const int before = array.GetCount();
        EXPECT_EQ(array.RemoveDuplicates(), before - static_cast<int>(expected.size()));
        EXPECT_EQ(Items(array), expected);
    }
}

TEST(OvStringArrayRemove, AboveSixteenItemsEqualHashesCountAsDuplicates)
{
    // Two different 256-character texts (a Thue-Morse word and its complement) with the same hash.
    std::wstring first, second;
    for (int i = 0; i < 256; ++i) {
        const bool odd = __builtin_popcount(i) & 1;
        first += odd ? L'b' : L'a';
        second += odd ? L'a' : L'b';
    }
    ASSERT_NE(first, second);
    ASSERT_EQ(HashNoCase(first.c_str()), HashNoCase(second.c_str()));

    OvStringArray few{first.c_str(), second.c_str()};
    EXPECT_EQ(few.RemoveDuplicates(), 0);   // compared as texts

    // Adding 15 numbers makes 17 items, more than 16, so the equal hashes make the second text a
    // duplicate. The first text is kept and 16 items remain.
    OvStringArray many{first.c_str(), second.c_str()};
    for (int i = 0; i < 15; ++i) many.Add(OvString(std::to_wstring(i).c_str()));
    EXPECT_EQ(many.RemoveDuplicates(), 1);   // compared by hash
    EXPECT_EQ(many.GetCount(), 16);
    EXPECT_STREQ(many[0].c_str(), first.c_str());
}

// FindOffset maps an offset in the joined text "abcde" to an item and a position. Offset 3 lands
// at the start of item 2, never in the empty item 1. Offset 5, the total length, maps to the end
// of the last item. Offsets 6 and -1 fail and set both outputs to -1.
TEST(OvStringArrayOffset, OffsetIntoTheConcatenatedItems)
{
    const OvStringArray array{L"abc", L"", L"de"};
    struct Case {
        int offset;
        bool found;
        int item, position;
    };
    const Case cases[] = {{0, true, 0, 0}, {2, true, 0, 2}, {3, true, 2, 0}, {4, true, 2, 1},
                          {5, true, 2, 2}, {6, false, -1, -1}, {-1, false, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The outputs start at 9 so the test shows that they are overwritten on failure as well.
        int item = 9, position = 9;
        EXPECT_EQ(array.FindOffset(c.offset, item, position), c.found);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(position, c.position);
    }
}

}  // namespace
