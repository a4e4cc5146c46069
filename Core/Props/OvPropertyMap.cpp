/*
 * A string-keyed property map whose table is made on the first store and freed when its last key
 * goes, so a null table means empty. Numbers and pointers are kept as text and parsed back on each
 * read. Serialize writes tokens of the form "(length:text)", a count and then key and value pairs,
 * which DeserializeAt reads back while moving a caller's position forward. SaveXML and LoadXML
 * keep the pairs as Item elements, each named by its Name attribute, inside a tag that carries a
 * version.
 */
#include "Core/Props/OvPropertyMap.h"

#include "Core/Text/OvStringFormat.h"
#include "Core/Text/OvStringNumbers.h"
#include "Core/Xml/OvXmlDocument.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <new>

namespace {

constexpr int64_t kTokenGrowth = 1024;
constexpr int64_t kMaxOutput = 0x3FFFFFFF;   // longest text the string library makes

// The count of decimal digits of a non-negative value: 0 gives 1 and 1024 gives 4.
int DecimalDigits(int value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

void OvAppendToken(OvString& output, const wchar_t* text, int length)
{
    if (!text) length = 0;
    else if (length < 0) length = static_cast<int>(wcslen(text));
    const int old = output.Length();
    const int digits = DecimalDigits(length);
    // The old text, "(", the length digits, ":", the text and ")": appending "abc" to an empty
    // output gives 0 + 1 + 1 + 1 + 3 + 1 = 7, the token "(3:abc)".
    const int64_t total = int64_t(old) + 1 + digits + 1 + length + 1;
    if (total > kMaxOutput) throw std::bad_alloc();
    // Grows in whole steps of 1024 units, by at least half the current capacity, so that
    // appending many tokens does not copy the text over and over.
    int64_t capacity = output.Data()->capacity - 1;
    if (capacity < total) {
        capacity = std::max(total, capacity + capacity / 2);
        // A total of 3000 against a capacity of 1000 takes max(3000, 1500) = 3000 and rounds it up
        // to 3072.
        capacity = (capacity + kTokenGrowth - 1) / kTokenGrowth * kTokenGrowth;
        // When rounding would pass the limit, only the exact total is asked for, and that total
        // was already checked against it.
        if (capacity > kMaxOutput) capacity = total;
    }
    // The text may be a piece of the output itself: hold it while the buffer is rewritten.
    OvString held;
    if (text >= output.c_str() && text <= output.c_str() + old) {
        held = OvString(text, length);
        text = held.c_str();
    }
    wchar_t* out = output.GetBuffer(static_cast<int>(capacity)) + old;
    *out++ = L'(';
    // The digits are filled right to left: a length of 25 puts '5' in out[1] and then '2' in
    // out[0].
    for (int i = digits - 1, n = length; i >= 0; --i, n /= 10) out[i] = static_cast<wchar_t>(L'0' + n % 10);
    out += digits;
    *out++ = L':';
    if (length) wmemcpy(out, text, length);
    out[length] = L')';
    output.ReleaseBuffer(static_cast<int>(total));
}

bool OvReadToken(const wchar_t* text, int length, int& position, OvString& token)
{
    token.Empty();
    if (!text || position < 0 || position >= length) return false;
    int p = position;
    if (text[p] != L'(') return false;
    ++p;
    // The length digits; anything above what is left of the text cannot fit.
    int64_t size = 0;
    for (; p < length && text[p] != L':'; ++p) {
        if (text[p] < L'0' || text[p] > L'9') {
            // On a failure the position is left at the character where reading stopped.
            position = p;
            return false;
        }
        // Once size passes the remaining length it stops growing, so a long run of digits cannot
        // overflow; any such size fails the fit test below.
        if (size <= length) size = size * 10 + (text[p] - L'0');
    }
    if (p >= length) {
        position = p;
        return false;
    }
    ++p;   // the colon
    // The text and its ")" must fit in what is left. For "(3:abc)" read from 0, p is 3 and 3 + 1
    // is not greater than 7 - 3, text[6] is ")", the token is "abc" and the position becomes 7.
    if (size + 1 > length - p || text[p + size] != L')') {
        position = p;
        return false;
    }
    const int n = static_cast<int>(size);
    token = OvString(text + p, n);
    position = p + n + 1;
    return true;
}

OvPropertyMap& OvPropertyMap::operator=(OvPropertyMap&& other) noexcept
{
    // The moved-from map is left with no table, which means empty.
    if (this != &other) {
        delete table_;
        table_ = other.table_;
        other.table_ = nullptr;
    }
    return *this;
}

OvPropertyMap::~OvPropertyMap() { delete table_; }

bool OvPropertyMap::Exists(const wchar_t* key) const { return table_ && table_->Lookup(key); }

OvString OvPropertyMap::GetString(const wchar_t* key, const wchar_t* defaultValue) const
{
    if (table_) {
        if (const OvString* value = table_->Lookup(key)) return *value;
    }
    return OvString(defaultValue);
}

int OvPropertyMap::GetInt(const wchar_t* key, int defaultValue) const
{
    // The default is turned into text and parsed back, so an absent key and a stored one go
    // through the same parse.
    return ParseInt(GetString(key, IntToText(defaultValue)));
}

double OvPropertyMap::GetDouble(const wchar_t* key, double defaultValue) const
{
    return ParseDouble(GetString(key, DoubleToText(defaultValue)));
}

void* OvPropertyMap::GetPointer(const wchar_t* key, void* defaultValue) const
{
    const uint64_t value = ParseHex(GetString(key, HexToText(reinterpret_cast<uintptr_t>(defaultValue), 8)));
    // Pointers are kept as eight hex digits, and only the low 32 bits are stored and given back.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

void OvPropertyMap::SetString(const wchar_t* key, const wchar_t* value, bool removeIfEmpty)
{
    // With removeIfEmpty set, a null or empty value deletes the key instead of storing it.
    if (removeIfEmpty && (!value || !*value)) {
        Remove(key);
        return;
    }
    if (!table_) table_ = new OvStringMap();
    table_->SetAt(key, OvString(value));
}

void OvPropertyMap::SetInt(const wchar_t* key, int value) { SetString(key, IntToText(value), false); }

void OvPropertyMap::SetPointer(const wchar_t* key, void* value)
{
    SetString(key, HexToText(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value)), 8), false);
}

void OvPropertyMap::SetDouble(const wchar_t* key, double value) { SetString(key, DoubleToText(value), false); }

void OvPropertyMap::Clear()
{
    delete table_;
    table_ = nullptr;
}

void OvPropertyMap::Remove(const wchar_t* key)
{
    if (!table_) return;
    table_->RemoveKey(key);
    // Dropping an empty table keeps the rule that a null table means an empty map.
    if (table_->IsEmpty()) Clear();
}

bool OvPropertyMap::CopyFrom(const OvPropertyMap& other)
{
    if (&other == this) return true;
    Clear();
    if (other.IsEmpty()) return true;
    table_ = new OvStringMap();
    OvString key, value;
    for (auto p = other.table_->GetStartPosition(); p;) {
        other.table_->GetNext(p, key, value);
        table_->SetAt(key, value);
    }
    return true;
}

bool OvPropertyMap::IsEqual(const OvPropertyMap& other) const
{
    if (&other == this) return true;
    // With equal counts, finding each of our keys with the same value in the other map proves the
    // two maps are equal.
    if (GetCount() != other.GetCount()) return false;
    if (!table_) return true;
    OvString key, value;
    for (auto p = table_->GetStartPosition(); p;) {
        table_->GetNext(p, key, value);
        const OvString* theirs = other.table_->Lookup(key);
        if (!theirs || *theirs != value) return false;
    }
    return true;
}

void OvPropertyMap::Serialize(OvString& output, bool includeItems) const
{
    // The count token comes first: with includeItems false only "(1:0)" is written.
    const int count = includeItems ? GetCount() : 0;
    OvAppendToken(output, IntToText(count));
    if (count == 0) return;
    OvString key, value;
    for (auto p = table_->GetStartPosition(); p;) {
        table_->GetNext(p, key, value);
        OvAppendToken(output, key, key.Length());
        OvAppendToken(output, value, value.Length());
    }
}

void OvPropertyMap::DeserializeAt(const wchar_t* text, int& position, int length)
{
    Clear();
    if (!text) length = 0;
    else if (length < 0) length = static_cast<int>(wcslen(text));
    OvString token;
    // A missing or broken count leaves the token empty, and the position is advanced only past a
    // token that was read.
    OvReadToken(text, length, position, token);
    const int count = ParseInt(token);
    OvString key, value;
    for (int i = 0; i < count; ++i) {
        // Once a read has failed every later one fails too and stores the empty key with the
        // empty value, which the first such store already holds: stop after it.
        const bool keyRead = OvReadToken(text, length, position, key);
        const bool valueRead = keyRead && OvReadToken(text, length, position, value);
        if (!valueRead) value.Empty();
        SetString(key, value, false);
        if (!valueRead) {
            if (keyRead && i + 1 < count) SetString(L"", L"", false);
            break;
        }
    }
}

void OvPropertyMap::Deserialize(const wchar_t* text, int length)
{
    int position = 0;
    DeserializeAt(text, position, length);
}

void OvPropertyMap::SaveXML(OvString& output, const wchar_t* tagName, bool emptyWhenNoItems, double version) const
{
    output.Empty();
    if (emptyWhenNoItems && IsEmpty()) return;
    OvXmlDocument document;
    WriteItems(document);
    const OvString tag(tagName);
    // The version is written with DoubleToText at one decimal place, and LoadXML compares it on
    // reading.
    output = OvFormat(L"<%s version=\"%s\">\r\n", tag, DoubleToText(version, 1));
    output += document.GetText();
    output += OvFormat(L"</%s>", tag);
}

bool OvPropertyMap::LoadXML(const wchar_t* text, const wchar_t* tagName, double version)
{
    Clear();
    // Null or empty text loads as an empty map and counts as success.
    if (!text || !*text) return true;
    OvXmlDocument document{OvString(text)};
    // The parser is lenient; stored settings that it had to repair are not taken half-read.
    if (!document.IsWellFormed() || !document.GetResult().IsEmpty()) return false;
    if (!document.FindElement(tagName)) return false;
    // The version must match exactly; on any false return the map has already been cleared and
    // stays empty.
    if (ParseDouble(document.GetAttribute(document.GetCurrentElement(), L"version")) != version) return false;
    document.EnterElement();
    ReadItems(document);
    document.LeaveElement();
    return true;
}

void OvPropertyMap::WriteItems(OvXmlDocument& document) const
{
    if (!table_) return;
    OvString key, value;
    for (auto p = table_->GetStartPosition(); p;) {
        table_->GetNext(p, key, value);
        // The Name attribute is set only on an element that was actually added.
        if (document.AddElement(L"Item", value)) document.SetAttribute(document.GetCurrentElement(), L"Name", key);
    }
}

void OvPropertyMap::ReadItems(OvXmlDocument& document)
{
    Clear();
    // Rewinds to the first Item of the current parent, wherever the cursor stood among its children.
    document.GetTextAtPath(L"Item");
    for (int item = document.GetCurrentElement(); item; item = document.GetCurrentElement()) {
        SetString(document.GetAttribute(item, L"Name"), document.GetElementText(item), false);
        // Reading ends at the first step that finds no further Item after the current one.
        if (!document.FindElement(L"Item")) break;
    }
}

void OvPropertyMap::Dump(OvString& output, const wchar_t* prefix, const wchar_t* suffix) const
{
    output.Empty();
    if (!table_) return;
    OvString key, value;
    for (auto p = table_->GetStartPosition(); p;) {
        table_->GetNext(p, key, value);
        // One line per entry, in the table's iteration order, each wrapped in the given prefix and
        // suffix.
        output += OvFormat(L"%s%s: %s%s", prefix, key, value, suffix);
    }
}
