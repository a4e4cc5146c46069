/*
 * Implements OvString as a single pointer to characters whose buffer header (length, capacity,
 * sharing count and owning manager) is found through OvStringData::FromChars. Copies share a
 * buffer by raising its count. Every change goes through PrepareWrite or a private-holder check,
 * which copies the buffer unless this string is its only holder, so shared text does not change
 * under another string. Two count values are special: kOvStaticRefs buffers are shared without
 * counting, and kOvWritingRefs marks a buffer handed out by GetBuffer, which copies do not share
 * until ReleaseBuffer. Default, moved-from and released strings point at the manager's empty
 * buffer.
 */
#include "Core/Text/OvString.h"

#include "Core/Text/OvStringSearch.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {
OvStringGlobals* Manager() { return OvStringGlobals::Get(); }

// Null reads as length 0.
int TextLength(const wchar_t* text) { return text ? static_cast<int>(wcslen(text)) : 0; }
}

int CompareNoCase(const wchar_t* a, const wchar_t* b)
{
    if (!a) a = L"";
    if (!b) b = L"";
    const OvStringGlobals* g = Manager();
    const wchar_t* lower = g->LowerTable();
    for (;; ++a, ++b) {
        const wchar_t x = *a, y = *b;
        // Equal units need no folding, and equal terminators end the compare.
        if (x == y) {
            if (!x) return 0;
            continue;
        }
        // Units below 256 are folded by table lookup and wider ones by Fold; the first nonzero
        // difference of folded units is returned.
        const int d = (x < 256 ? lower[x] : g->Fold(x)) - (y < 256 ? lower[y] : g->Fold(y));
        if (d != 0) return d;
    }
}

OvString::OvString() : chars_(Manager()->Empty()->Chars()) {}

OvString::OvString(const wchar_t* text)
    : chars_(Manager()->FromText(text, -1, -1, false, true, true)->Chars()) {}

OvString::OvString(const wchar_t* text, int length)
    : chars_(Manager()->FromText(text, length < 0 ? 0 : length, -1, false, false, true)->Chars()) {}

// The string starts on the empty buffer so that Attach only has to set chars_.
OvString::OvString(const OvString& other) : chars_(Manager()->Empty()->Chars())
{
    Attach(other.Header());
}

OvString::OvString(OvString&& other) noexcept : chars_(other.chars_)
{
    // The moved-from string is left on the empty buffer, so its destructor stays valid and no
    // count changes.
    other.chars_ = Manager()->Empty()->Chars();
}

OvString::~OvString() { Release(); }

OvString& OvString::operator=(const OvString& other)
{
    // Self-assignment and assignment from a string that already shares this buffer do nothing.
    if (this != &other && chars_ != other.chars_) {
        // The temporary below takes the old header without counting it again, so its destructor
        // drops exactly the hold this string had.
        OvStringData* old = Header();
        chars_ = Manager()->Empty()->Chars();
        Attach(other.Header());
        OvString released(old);   // releases the old buffer after the new one is held
    }
    return *this;
}

OvString& OvString::operator=(OvString&& other) noexcept
{
    if (this != &other) {
        // Swapping hands this string's old buffer to other, which releases it when it is
        // destroyed.
        const wchar_t* taken = other.chars_;
        other.chars_ = chars_;
        chars_ = taken;
    }
    return *this;
}

OvString& OvString::operator=(const wchar_t* text)
{
    AssignText(text, -1);
    return *this;
}

OvString OvString::FromNarrow(const char* bytes, int length)
{
    return OvString(Manager()->FromNarrow(bytes, length));
}

void OvString::Attach(OvStringData* data)
{
    // Share when the buffer is ours to count; copy a buffer being written or from another manager.
    if (data->refs == kOvStaticRefs && data->manager == Manager()) {
        chars_ = data->Chars();
    } else if (data->refs != kOvWritingRefs && data->manager == Manager()) {
        // The increment is interlocked because strings on other threads may count the same buffer.
        InterlockedIncrement(&data->refs);
        chars_ = data->Chars();
    } else {
        chars_ = Manager()->FromText(data->Chars(), data->length, -1, false, true, true)->Chars();
    }
}

void OvString::Release()
{
    OvStringData* data = Header();
    if (data->refs == kOvStaticRefs) return;
    // A buffer under GetBuffer has a single holder and is freed outright; a counted buffer is
    // freed by its own manager when its count reaches zero.
    if (data->refs == kOvWritingRefs || InterlockedDecrement(&data->refs) == 0) data->manager->Free(data);
    // Leaves the string on the empty buffer, so it stays usable after Empty().
    chars_ = Manager()->Empty()->Chars();
}

void OvString::AssignText(const wchar_t* text, int length)
{
    if (length < 0) length = TextLength(text);
    OvStringData* data = Header();
    // Text that lies inside our own buffer must be copied before that buffer is touched.
    bool inside = text >= chars_ && text <= chars_ + data->length;
    // The buffer is reused in place only when this string alone holds it and its capacity exceeds
    // the length, leaving room for the terminator: capacity 8 holds up to 7 units.
    if (data->refs == 1 && !inside && data->capacity > length) {
        wmemcpy(const_cast<wchar_t*>(chars_), text, length);
        data->length = length;
        const_cast<wchar_t*>(chars_)[length] = 0;
        return;
    }
    // Otherwise a fresh buffer is built and moved in. The old buffer passes to copy and is
    // released when copy dies, after the text has been read.
    OvString copy(Manager()->FromText(text, length, -1, false, true, true));
    *this = static_cast<OvString&&>(copy);
}

wchar_t* OvString::PrepareWrite(int minCapacity)
{
    OvStringData* data = Header();
    // The capacity never shrinks below the current length, since the current text is copied over.
    if (minCapacity < data->length) minCapacity = data->length;
    // Capacity must exceed minCapacity for the terminator, so a sole holder with capacity 10 is
    // written in place for minCapacity up to 9.
    if ((data->refs == 1 || data->refs == kOvWritingRefs) && data->capacity > minCapacity)
        return const_cast<wchar_t*>(chars_);
    OvStringData* fresh = Manager()->Allocate(minCapacity, true);
    wmemcpy(fresh->Chars(), chars_, data->length + 1);
    fresh->length = data->length;
    // A buffer under GetBuffer stays marked after it moves, so ReleaseBuffer still finds it in the
    // writing state.
    LONG writing = data->refs == kOvWritingRefs;
    // The old buffer is let go only after its text has been copied out.
    Release();
    chars_ = fresh->Chars();
    if (writing) fresh->refs = kOvWritingRefs;
    return fresh->Chars();
}

wchar_t* OvString::GetBuffer(int minCapacity)
{
    // A negative capacity reads as 0.
    wchar_t* buffer = PrepareWrite(minCapacity < 0 ? 0 : minCapacity);
    // The writing mark makes Attach copy this buffer instead of sharing it.
    Header()->refs = kOvWritingRefs;
    return buffer;
}

void OvString::ReleaseBuffer(int newLength)
{
    OvStringData* data = Header();
    if (data->refs == kOvStaticRefs) return;
    wchar_t* chars = const_cast<wchar_t*>(chars_);
    // A negative length means counting up to the first NUL, stopping at capacity - 1.
    if (newLength < 0) {
        newLength = 0;
        while (newLength < data->capacity - 1 && chars[newLength]) ++newLength;
    }
    // Lengths past the buffer are cut to capacity - 1, which leaves room for the terminator.
    if (newLength > data->capacity - 1) newLength = data->capacity - 1;
    data->length = newLength;
    chars[newLength] = 0;
    // The buffer returns to one ordinary holder, so copies may share it again.
    if (data->refs == kOvWritingRefs) data->refs = 1;
}

void OvString::Empty() { Release(); }

OvString& OvString::Append(const wchar_t* text, int length)
{
    if (length < 0) length = TextLength(text);
    if (length == 0) return *this;
    const int old = Length();
    // Text inside this buffer could move when PrepareWrite reallocates, so it is copied out first;
    // the terminator's address also counts as inside.
    if (text >= chars_ && text <= chars_ + old) {
        OvString copy(text, length);   // appending a piece of ourselves
        return Append(copy.chars_, copy.Length());
    }
    // The total length is capped at 0x3FFFFFFF units, and longer appends are cut short.
    if (length > 0x3FFFFFFF - old) length = 0x3FFFFFFF - old;
    int want = old + length;
    // A sole holder grows by half: appending 10 units to 20 with capacity 25 (24 usable) asks for
    // 45. A shared buffer is copied at exactly the needed size.
    int capacity = Header()->capacity - 1;
    if (capacity < want && Header()->refs == 1) want += want / 2;   // room for the next append
    wchar_t* out = PrepareWrite(want);
    wmemcpy(out + old, text, length);
    Header()->length = old + length;
    out[old + length] = 0;
    return *this;
}

OvString& OvString::Append(wchar_t c) { return Append(&c, 1); }

bool OvString::Equals(const wchar_t* text) const
{
    // A null text equals only an empty string.
    if (!text) return IsEmpty();
    return wcscmp(chars_, text) == 0;
}

bool OvString::EqualsNoCase(const wchar_t* text) const { return ::CompareNoCase(chars_, text) == 0; }

int OvString::CompareNoCase(const wchar_t* text) const { return ::CompareNoCase(chars_, text); }

int OvString::Find(wchar_t c, int from) const
{
    if (from < 0) from = 0;
    if (from >= Length()) return -1;
    const wchar_t* hit = wmemchr(chars_ + from, c, Length() - from);
    return hit ? static_cast<int>(hit - chars_) : -1;
}

int OvString::Find(const wchar_t* text, int from) const
{
    if (from < 0) from = 0;
    const int n = TextLength(text);
    // An empty pattern matches at from, even when from equals the length; a pattern longer than
    // the rest fails at once.
    if (from > Length() || n > Length() - from) return -1;
    if (n == 0) return from;
    return FindExact(chars_, Length(), text, n, from);
}

int OvString::FindNoCase(const wchar_t* text, int from) const
{
    return OvTextSearch(false).Find(chars_, Length(), text, TextLength(text), from);
}

int OvString::ReverseFind(wchar_t c) const
{
    for (int i = Length() - 1; i >= 0; --i)
        if (chars_[i] == c) return i;
    return -1;
}

bool OvString::StartsWith(const wchar_t* text) const
{
    const int n = TextLength(text);
    // Only n units are compared, so an empty prefix always matches.
    return n <= Length() && wmemcmp(chars_, text, n) == 0;
}

bool OvString::StartsWithNoCase(const wchar_t* text) const
{
    const int n = TextLength(text);
    if (n > Length()) return false;
    const OvStringGlobals* g = Manager();
    for (int i = 0; i < n; ++i)
        if (g->Fold(chars_[i]) != g->Fold(text[i])) return false;
    return true;
}

bool OvString::EndsWith(const wchar_t* text) const
{
    const int n = TextLength(text);
    return n <= Length() && wmemcmp(chars_ + Length() - n, text, n) == 0;
}

bool OvString::EndsWithNoCase(const wchar_t* text) const
{
    const int n = TextLength(text);
    // The tail that starts n from the end runs to the terminator, so the whole-text compare covers
    // exactly n units.
    return n <= Length() && ::CompareNoCase(chars_ + Length() - n, text) == 0;
}

OvString OvString::Left(int count) const { return Mid(0, count); }

OvString OvString::Mid(int first, int count) const
{
    if (first < 0) first = 0;
    if (first > Length()) first = Length();
    // Out-of-range arguments are clamped: Mid(5, 10) on "abcdefg" gives "fg".
    if (count < 0 || count > Length() - first) count = Length() - first;
    // The whole text comes back sharing the buffer instead of copying it.
    if (first == 0 && count == Length()) return *this;
    return OvString(Manager()->FromText(chars_ + first, count, -1, false, true, true));
}

OvString OvString::Right(int count) const
{
    if (count < 0) count = 0;
    if (count > Length()) count = Length();
    return Mid(Length() - count, count);
}

OvString& OvString::TrimLeft()
{
    const OvStringGlobals* g = Manager();
    int n = 0;
    while (n < Length() && g->IsSpace(chars_[n])) ++n;
    // The result is assigned from a new piece, so a shared buffer is never trimmed in place.
    if (n > 0) *this = Mid(n);
    return *this;
}

OvString& OvString::TrimRight()
{
    const OvStringGlobals* g = Manager();
    int n = Length();
    while (n > 0 && g->IsSpace(chars_[n - 1])) --n;
    if (n < Length()) *this = Left(n);
    return *this;
}

OvString& OvString::Trim()
{
    const OvStringGlobals* g = Manager();
    int last = Length();
    while (last > 0 && g->IsSpace(chars_[last - 1])) --last;
    int first = 0;
    while (first < last && g->IsSpace(chars_[first])) ++first;
    if (first > 0 || last < Length()) *this = Mid(first, last - first);
    return *this;
}

OvString& OvString::MakeLower()
{
    if (IsEmpty()) return *this;
    // PrepareWrite makes the buffer private first, so other holders keep the old text; lowering
    // uses the same Fold as the case-blind compares.
    wchar_t* out = PrepareWrite(Length());
    const OvStringGlobals* g = Manager();
    for (int i = 0; i < Length(); ++i) out[i] = g->Fold(out[i]);
    return *this;
}

OvString& OvString::MakeUpper()
{
    if (IsEmpty()) return *this;
    wchar_t* out = PrepareWrite(Length());
    for (int i = 0; i < Length(); ++i) out[i] = static_cast<wchar_t>(towupper(out[i]));
    return *this;
}

int OvString::ReplaceChar(wchar_t oldChar, wchar_t newChar)
{
    if (oldChar == newChar || IsEmpty()) return 0;
    // The search runs first, so a text without oldChar is never copied.
    int first = Find(oldChar);
    if (first < 0) return 0;
    wchar_t* out = PrepareWrite(Length());
    int count = 0;
    for (int i = first; i < Length(); ++i) {
        if (out[i] == oldChar) {
            out[i] = newChar;
            ++count;
        }
    }
    return count;
}

OvString operator+(const OvString& a, const OvString& b)
{
    // r shares a's buffer, and the append then copies it because it is shared, leaving a
    // untouched.
    OvString r(a);
    r.Append(b.c_str(), b.Length());
    return r;
}

OvString operator+(const OvString& a, const wchar_t* b)
{
    OvString r(a);
    r.Append(b);
    return r;
}

OvString operator+(const wchar_t* a, const OvString& b)
{
    OvString r(a);
    r.Append(b.c_str(), b.Length());
    return r;
}

OvString operator+(const OvString& a, wchar_t b)
{
    OvString r(a);
    r.Append(b);
    return r;
}
