/*
 * Implements the text operations of OvStringArray over its items_ vector: splitting a text on a
 * separator, joining items, searching, removing items and duplicates, and mapping a character
 * offset across the items. Split builds the new items in a separate vector and swaps them in at
 * the end. Duplicates are compared pairwise and case-blind for up to 16 items, and found through
 * OvStringCRCUniqueList for more.
 */
#include "Core/Text/OvStringArray.h"

#include "Core/Text/OvStringCRCUniqueList.h"
#include "Core/Text/OvStringSearch.h"

#include <cwchar>
#include <new>
#include <vector>

namespace {

int TextLength(const wchar_t* text) { return text ? static_cast<int>(wcslen(text)) : 0; }

// The maker reads a negative length as "up to the end": never hand it one.
OvString Piece(const wchar_t* text, int length)
{
    // A zero length gives the default empty string; Adopt takes the new buffer without counting it
    // again.
    return length > 0 ? OvString::Adopt(OvStringGlobals::Get()->FromText(text, length, -1, false, true, true))
                      : OvString();
}

// Arrays up to this size use the pairwise compare; larger ones use the unique list.
constexpr int kPairwiseLimit = 16;

}  // namespace

int OvStringArray::Split(const wchar_t* text, const wchar_t* separator, bool trim)
{
    // The new items are gathered apart, so the text may be one of the items.
    std::vector<OvString> pieces;
    const int length = TextLength(text);
    const int separatorLength = TextLength(separator);
    if (length > 0) {
        std::vector<int> hits;
        // Each search starts at the end of the previous hit, so hits never overlap: "aaa" split on
        // "aa" has one hit, at 0.
        for (int at = FindExact(text, length, separator, separatorLength, 0); at >= 0;
             at = FindExact(text, length, separator, separatorLength, at + separatorLength))
            hits.push_back(at);
        // With no separator, the whole text becomes the single item, untrimmed.
        if (hits.empty()) {
            pieces.push_back(Piece(text, length));
        } else {
            const OvStringGlobals* g = OvStringGlobals::Get();
            pieces.reserve(hits.size() + 1);
            int start = 0;
            for (int at : hits) {
                // Trimming after a separator that begins with white space may have run past this
                // one: the piece between them is empty.
                int end = at;
                if (trim)
                    while (end > start && g->IsSpace(text[end - 1])) --end;
                // Adjacent separators give an empty item between them: "a,,b" on "," gives "a",
                // "", "b".
                pieces.push_back(Piece(text + start, end - start));
                start = at + separatorLength;
                if (trim)
                    while (start < length && g->IsSpace(text[start])) ++start;
            }
            // Nothing after the last separator (but white space, with trim) adds no item.
            if (start < length) pieces.push_back(Piece(text + start, length - start));
        }
    }
    // A null or empty text leaves the array empty.
    items_.swap(pieces);
    return GetCount();
}

OvString OvStringArray::Join(const wchar_t* separator, bool reverse) const
{
    const int count = GetCount();
    if (count == 0) return OvString();
    // A single item is returned sharing its buffer, without any separator.
    if (count == 1) return items_[0];
    const int separatorLength = TextLength(separator);
    int64_t total = static_cast<int64_t>(separatorLength) * (count - 1);
    for (const OvString& item : items_) total += item.Length();
    // A total above 0x3FFFFFFF units throws std::bad_alloc, the same bound Append uses for string
    // length.
    if (total > 0x3FFFFFFF) throw std::bad_alloc();
    // Zero comes only from empty items joined by an empty separator.
    if (total == 0) return OvString();

    OvString result;
    // One buffer of the exact total is filled directly: "ab" and "c" with ", " give total 5 and
    // "ab, c", or "c, ab" with reverse.
    wchar_t* out = result.GetBuffer(static_cast<int>(total));
    for (int k = 0; k < count; ++k) {
        if (k > 0 && separatorLength) {
            wmemcpy(out, separator, separatorLength);
            out += separatorLength;
        }
        const OvString& item = items_[reverse ? count - 1 - k : k];
        wmemcpy(out, item.c_str(), item.Length());
        out += item.Length();
    }
    result.ReleaseBuffer(static_cast<int>(total));
    return result;
}

int OvStringArray::FindInArray(const wchar_t* text, bool exactCase, bool wholeItem) const
{
    const int count = GetCount();
    // Whole-item search treats a null text as empty, so it finds the first empty item.
    if (wholeItem) {
        for (int i = 0; i < count; ++i)
            if (exactCase ? items_[i].Equals(text) : ::CompareNoCase(items_[i], text) == 0) return i;
        return -1;
    }
    const int length = TextLength(text);
    // A substring search with an empty text finds nothing.
    if (length == 0) return -1;
    const OvTextSearch search(exactCase);
    for (int i = 0; i < count; ++i) {
        const OvString& item = items_[i];
        if (!item.IsEmpty() && search.Find(item, item.Length(), text, length, 0) >= 0) return i;
    }
    return -1;
}

int OvStringArray::RemoveAll(const wchar_t* text, bool exact)
{
    int removed = 0;
    // The walk runs from the end, so every index not yet visited lies before any removal made so
    // far.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (exact ? items_[i].Equals(text) : ::CompareNoCase(items_[i], text) == 0) {
            RemoveAt(i);
            ++removed;
        }
    }
    return removed;
}

int OvStringArray::RemoveDuplicates()
{
    const int count = GetCount();
    std::vector<bool> duplicate(count, false);
    if (count <= kPairwiseLimit) {
        for (int i = 1; i < count; ++i)
            for (int k = 0; k < i && !duplicate[i]; ++k)
                if (!duplicate[k] && ::CompareNoCase(items_[k], items_[i]) == 0) duplicate[i] = true;
    } else {
        OvStringCRCUniqueList seen(count);
        // Items for which Add returns false count as duplicates.
        for (int i = 0; i < count; ++i) duplicate[i] = !seen.Add(items_[i]);
    }
    // Keep the first of each group, in order.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (!duplicate[i]) {
            // Kept items move down in order: with duplicates at 1 and 3 of 5 items, item 2 moves
            // to 1 and item 4 to 2, and kept ends at 3.
            if (kept != i) items_[kept] = static_cast<OvString&&>(items_[i]);
            ++kept;
        }
    SetCount(kept);
    return count - kept;
}

bool OvStringArray::FindOffset(int offset, int& item, int& position) const
{
    item = position = -1;
    if (offset < 0) return false;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const int length = items_[i].Length();
        // offset drops by each item's length until it falls inside one: items "ab" and "cde" with
        // offset 3 give item 1, position 1. Empty items are passed over.
        if (offset < length) {
            item = i;
            position = offset;
            return true;
        }
        offset -= length;
    }
    // An offset equal to the total length maps to the end of the last item. A larger offset, or
    // any offset on an empty array, returns false with both outputs set to -1.
    if (offset == 0 && count > 0) {
        item = count - 1;
        position = items_[count - 1].Length();
        return true;
    }
    return false;
}
