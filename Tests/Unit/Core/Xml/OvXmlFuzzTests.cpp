// Seeded random documents: generated well-formed ones must be read exactly; mutated and random
// ones must be parsed and queried without a crash, with an index and messages that stay inside
// the text.

#include "Core/Xml/OvXmlDocument.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Text with exactly these units, NUL included.
OvString Text(const std::wstring& text)
{
    OvString s;
    wchar_t* buffer = s.GetBuffer(static_cast<int>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
    s.ReleaseBuffer(static_cast<int>(text.size()));
    return s;
}

// Building from c_str together with Length keeps any NUL inside the OvString, so the comparison
// sees every unit and the copy is not cut short at the first NUL.
std::wstring Wide(const OvString& s) { return std::wstring(s.c_str(), static_cast<size_t>(s.Length())); }

std::string Printable(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c >= 32 && c < 127) out += static_cast<char>(c);
        else out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

// What reading must report for one element; entries are kept in start-tag order, the root has
// level 1, and attributes are listed in the order written, each with its decoded value.
struct ExpectedElement {
    std::wstring name;
    uint32_t level;
    std::wstring text;   // meaningful for elements without children
    bool hasChildren = false;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
};

// Builds a random well-formed document and what reading it must give.
class DocumentGenerator {
public:
    // Holds a reference to the caller's engine, so generator and test draw from one seeded
    // sequence; the engine must outlive the generator.
    explicit DocumentGenerator(std::mt19937& random) : random_(random) {}

    // Clears the output and the caller's vector, then writes an optional declaration, comment and
    // doctype, whitespace, exactly one root element with a depth budget of 1 to 6, and an optional
    // trailing processing instruction.
    std::wstring Make(std::vector<ExpectedElement>& elements)
    {
        out_.clear();
        elements_ = &elements;
        elements.clear();
        if (Chance(2)) out_ += L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        Space();
        if (Chance(3)) out_ += L"<!-- prolog -->";
        // The quoted attribute default holds a '>', so a reader that ends the internal subset at
        // the first '>' it meets would misplace the root.
        if (Chance(4)) out_ += L"<!DOCTYPE root [<!ELEMENT root ANY><!ATTLIST a x CDATA \"v>w\">]>";
        Space();
        Element(1, 1 + Pick(6));
        Space();
        if (Chance(3)) out_ += L"<?after it?>";
        return out_;
    }

private:
    // Reduces the engine's 32-bit output modulo n, giving a value in [0, n); n must be positive.
    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    bool Chance(int oneIn) { return Pick(oneIn) == 0; }

    void Space()
    {
        // The empty choice means Space may add nothing at all between items.
        static const wchar_t* const spaces[] = {L"", L" ", L"\r\n", L"\t ", L"\n\n  "};
        out_ += spaces[Pick(5)];
    }

    std::wstring Name()
    {
        static const wchar_t* const names[] = {L"a", L"b", L"c", L"Item", L"Package", L"x1", L"_n", L"ns:q",
                                               L"z-z.z", L"\u00e9t\u00e9", L"\u4e2d"};
        // The eleven names include a prefixed name, '-' and '.', non-ASCII letters and a CJK unit,
        // all valid name characters.
        return names[Pick(11)];
    }

    // The same name in other letter case, as an end tag may write it.
    std::wstring OtherCase(std::wstring name)
    {
        // Only ASCII units are flipped, each with probability one half, so "Item" may end as
        // "iTEm" while the non-ASCII names stay as they are; the expected name is the start-tag
        // spelling, so end tags must match regardless of ASCII case.
        for (wchar_t& c : name)
            if (c < 128 && Chance(2)) c = static_cast<wchar_t>(iswupper(c) ? towlower(c) : towupper(c));
        return name;
    }

    // A piece of character data and its reading.
    void Data(std::wstring& source, std::wstring& reading, wchar_t quote)
    {
        // Appends 0 to 4 pieces, each either one of the nine references with its decoded form or 1
        // to 8 plain units; "&amp;lt;" must decode only once, to "&lt;", and "& " with a space is
        // kept literally.
        static const std::pair<const wchar_t*, const wchar_t*> references[] = {
            {L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&amp;", L"&"}, {L"&quot;", L"\""}, {L"&apos;", L"'"},
            {L"&#65;", L"A"}, {L"&#x263A;", L"\u263a"}, {L"&amp;lt;", L"&lt;"}, {L"& ", L"& "}};
        // The divisor minus one leaves out the terminating NUL, so plain units are never NUL; the
        // set includes '>' and both quote characters.
        static const wchar_t plain[] = L"abc XYZ 019 >=/?!-[]\u00e9\u4e2d\"'";
        const int pieces = Pick(5);
        for (int i = 0; i < pieces; ++i) {
            if (Chance(4)) {
                const auto& r = references[Pick(9)];
                source += r.first;
                reading += r.second;
            } else {
                const int n = 1 + Pick(8);
                for (int k = 0; k < n; ++k) {
                    wchar_t c = plain[Pick(static_cast<int>(sizeof(plain) / sizeof(wchar_t) - 1))];
                    // A plain unit equal to the enclosing quote becomes 'q' so it cannot end the
                    // attribute value; element content passes 0, which never matches.
                    if (c == quote) c = L'q';
                    source += c;
                    reading += c;
                }
            }
        }
    }

    // Writes one element and its subtree, recording the entry before any child so the expected
    // list follows start tags in document order.
    void Element(uint32_t level, int depthLeft)
    {
        const std::wstring name = Name();
        const size_t index = elements_->size();
        // The position is kept rather than a reference, because the recursive calls push more
        // entries and may reallocate the vector.
        elements_->push_back({name, level, L"", false, {}});
        out_ += L"<" + name;
        static const wchar_t* const attributeNames[] = {L"x", L"Name", L"version", L"id"};
        // 0 to 3 attributes, with names taken in order from the table, so no element repeats an
        // attribute name.
        const int attributes = Pick(4);
        for (int i = 0; i < attributes; ++i) {
            const std::wstring attribute = attributeNames[i];
            const wchar_t quote = Chance(2) ? L'"' : L'\'';
            std::wstring source, reading;
            Data(source, reading, quote);
            // One time in four the '=' is surrounded by spaces, which the reader must accept.
            out_ += L" " + attribute + (Chance(4) ? L" = " : L"=") + quote + source + quote;
            (*elements_)[index].attributes.push_back({attribute, reading});
        }
        // Only non-root elements may self-close, so the root always has a start and end tag.
        if (level > 1 && Chance(4)) {
            out_ += Chance(2) ? L"/>" : L" />";
            return;
        }
        out_ += L">";
        std::wstring text;
        bool children = false;
        // Up to 8 items: cases 0 and 1 give a child while depth remains, 2 and 3 character data, 4
        // a comment, 5 a CDATA section and 6 a processing instruction.
        const int items = Pick(9);
        for (int i = 0; i < items; ++i) {
            switch (Pick(7)) {
            case 0:
            case 1:
                if (depthLeft > 0) {
                    Element(level + 1, depthLeft - 1);
                    children = true;
                    break;
                }
                // With no depth left a child choice becomes character data instead, so the deepest
                // elements hold only text, comments, CDATA and instructions.
                [[fallthrough]];
            case 2:
            case 3: {
                std::wstring source;
                Data(source, text, 0);
                out_ += source;
                break;
            }
            case 4:
                // The comment holds '<' and '-' so the reader must skip to "-->" rather than to
                // the next tag.
                out_ += L"<!-- a comment with <tags> and - dashes -->";
                break;
            case 5:
                out_ += L"<![CDATA[raw <b>&amp; ]]>";
                // CDATA content is read raw, so "&amp;" stays undecoded in the expected text;
                // comments and instructions add nothing to it.
                text += L"raw <b>&amp; ";
                break;
            default:
                out_ += L"<?pi some data?>";
                break;
            }
        }
        (*elements_)[index].hasChildren = children;
        (*elements_)[index].text = children ? L"" : text;
        // The end tag may carry a space before '>' and differs in letter case from the start tag.
        out_ += L"</" + OtherCase(name) + (Chance(4) ? L" >" : L">");
    }

    std::mt19937& random_;
    std::wstring out_;
    std::vector<ExpectedElement>* elements_ = nullptr;
};

// Checks the index and the message against the text; returns what is wrong, empty when sound.
std::string CheckIndex(const OvXmlDocument& doc)
{
    // Record 0 must exist and span the whole text, offset 0 and the full length.
    const std::wstring text = Wide(doc.GetText());
    const uint32_t length = static_cast<uint32_t>(text.size());
    const uint32_t count = static_cast<uint32_t>(doc.GetElementCount());
    if (count < 1) return "no document record";
    const OvXmlElement document = doc.GetElementRecord(0);
    if (document.offset != 0 || document.length != length) return "document record does not cover the text";

    // Every offset named in the message lies inside the text.
    const std::wstring message = Wide(doc.GetResult());
    // Each "offset " in the message is followed by a number; for example "offset 12" in a 10-unit
    // text fails.
    for (size_t at = message.find(L"offset "); at != std::wstring::npos; at = message.find(L"offset ", at + 1)) {
        const unsigned long offset = std::stoul(message.substr(at + 7));
        if (offset >= length) return "message offset outside the text: " + Printable(message);
    }

    // Depth-first walk over the child lists with an explicit stack; reached counts visited
    // records, and stopping once it reaches count catches links that revisit a record, such as a
    // cycle.
    uint32_t reached = 0;
    std::vector<uint32_t> pending{0};
    while (!pending.empty()) {
        const uint32_t parentIndex = pending.back();
        pending.pop_back();
        const OvXmlElement parent = doc.GetElementRecord(static_cast<int>(parentIndex));
        // The document record's content is the whole text; for other records it lies between the
        // start tag and the end tag.
        const uint32_t contentStart = parentIndex ? parent.ContentStart() : 0;
        const uint32_t contentEnd = parentIndex ? parent.ContentEnd() : length;
        // position is the end of the previous sibling, so children must appear in order without
        // overlapping.
        uint32_t previous = 0, last = 0, position = contentStart;
        // A nextSibling of 0 ends the list; record 0 is the document and never a child.
        for (uint32_t child = parent.firstChild; child; child = doc.GetElementRecord(static_cast<int>(child)).nextSibling) {
            const std::string where = "element " + std::to_string(child) + ": ";
            if (child >= count || ++reached >= count) return where + "link outside the index or a cycle";
            const OvXmlElement e = doc.GetElementRecord(static_cast<int>(child));
            if (e.parent != parentIndex) return where + "wrong parent";
            if (e.Level() != parent.Level() + 1) return where + "wrong level";
            if (e.Has(OvXmlElement::kFirstChild) != (previous == 0)) return where + "wrong first-child flag";
            if (previous && e.previousSibling != previous) return where + "wrong previous sibling";
            if (e.offset < position || e.End() > contentEnd) return where + "outside its parent or overlapping";
            // The shortest possible start tag, such as "<a>", has three units.
            if (text[e.offset] != L'<' || e.StartTagLength() < 3 || e.StartTagLength() > e.length)
                return where + "start tag does not fit";
            if (text[e.offset + e.StartTagLength() - 1] != L'>') return where + "start tag does not end in '>'";
            // With an end tag the record must end in "</...>"; without one the element is only its
            // start tag, either self-closed or not ended.
            if (e.EndTagLength()) {
                if (e.StartTagLength() + e.EndTagLength() > e.length) return where + "end tag does not fit";
                if (text[e.End() - e.EndTagLength()] != L'<' || text[e.End() - e.EndTagLength() + 1] != L'/' ||
                    text[e.End() - 1] != L'>')
                    return where + "end tag is not one";
            } else if (e.length != e.StartTagLength()) {
                return where + "content without an end tag";
            }
            // An element marked as not ended may hold neither content nor children.
            if (e.Has(OvXmlElement::kNotEnded) && (e.length != e.StartTagLength() || e.firstChild))
                return where + "not ended but holds content";
            position = e.End();
            previous = last = child;
            pending.push_back(child);
        }
        // The first child's previousSibling must point at the last child, giving each list a back
        // link to its tail.
        if (parent.firstChild && doc.GetElementRecord(static_cast<int>(parent.firstChild)).previousSibling != last)
            return "first child of " + std::to_string(parentIndex) + " does not point at the last";
    }
    // Every record but the document must have been reached exactly once.
    if (reached != count - 1) return "elements not reachable from the document";
    return "";
}

// Random queries and cursor moves; every result stays inside the document.
std::string Exercise(OvXmlDocument& doc, std::mt19937& random)
{
    static const wchar_t* const prefixes[] = {L"", L"/", L"//", L"/*/"};
    static const wchar_t* const steps[] = {L"a", L"B", L"*", L"Item", L"x1", L"", L"\u4e2d", L"zz"};
    // Predicates include malformed ones, a zero position and a number beyond 32 bits.
    static const wchar_t* const predicates[] = {L"", L"", L"[1]", L"[2]", L"[@x]", L"[@NAME='v']", L"[b]",
                                                L"[0]", L"[", L"[@", L"[99999999999]"};
    static const wchar_t* const attributes[] = {L"x", L"Name", L"version", L"id", L""};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto path = [&] {
        std::wstring p = prefixes[pick(4)];
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) {
            if (i) p += L"/";
            p += steps[pick(8)];
            p += predicates[pick(11)];
        }
        return p;
    };
    const uint32_t length = static_cast<uint32_t>(doc.GetText().Length());
    const int count = doc.GetElementCount();
    // 24 random operations; after each, any returned text must be no longer than the document and
    // all three cursor indices must be valid records.
    for (int op = 0; op < 24; ++op) {
        OvString text;
        switch (pick(11)) {
        case 0: doc.FindElement(path().c_str()); break;
        case 1: doc.FindChildElement(path().c_str(), pick(2) == 0); break;
        case 2: doc.EnterElement(); break;
        case 3: doc.LeaveElement(); break;
        case 4: doc.FindNode(1 + pick(255)); break;
        case 5: text = doc.GetElementText(); break;
        // Picks indices from -1 to count, one below and one past the valid records.
        case 6: text = doc.GetElementText(pick(count + 2) - 1); break;
        // Picks indices from 0 to count, including one past the last record.
        case 7: text = doc.GetAttribute(pick(count + 1), attributes[pick(5)]); break;
        case 8: text = doc.GetChildText(steps[pick(8)]); break;
        case 9: text = doc.GetTextAtPath(path().c_str()); break;
        default:
            // Names of node kinds are not taken from the text.
            text = doc.GetTagName();
            // Names of node kinds start with '#' and are cleared so they are not measured against
            // the text.
            if (text.StartsWith(L"#")) text.Empty();
            break;
        }
        if (static_cast<uint32_t>(text.Length()) > length) return "a text longer than the document";
        // Each cursor index must lie in [0, count), index 0 included.
        for (int index : {doc.GetParentElement(), doc.GetCurrentElement(), doc.GetChildElement()})
            if (index < 0 || index >= count) return "cursor outside the index";
    }
    return "";
}

// Applies 1 to 4 edits at positions from 0 to the text's size: erase up to 12 units, insert a
// snippet, overwrite one unit, truncate, copy in a slice of up to 40 units from elsewhere, or
// insert 1 to 6 noise units.
std::wstring Mutate(std::wstring text, std::mt19937& random)
{
    static const std::wstring snippets[] = {
        L"<", L">", L"/", L"</", L"/>", L"<!--", L"-->", L"<![CDATA[", L"]]>", L"<?", L"?>", L"<!DOCTYPE d [", L"<!E",
        L"<!", L"\"", L"'", L"&#", L"&#x0;", L"<a>", L"</a>", L"<b x='1'>", L"]", std::wstring(1, L'\0'),
        std::wstring(1, static_cast<wchar_t>(0xD800)), L"\uffff", L"<\u4e2d>", L"<![C", L"<!-->", L"<?>", L"]]"};
    // pick(0) returns 0 rather than taking a remainder by zero.
    auto pick = [&](size_t n) { return n ? static_cast<size_t>(random() % n) : 0; };
    const int mutations = 1 + static_cast<int>(pick(4));
    for (int m = 0; m < mutations; ++m) {
        // at may equal the size, which makes erase a no-op and insert an append.
        const size_t at = pick(text.size() + 1);
        switch (pick(6)) {
        case 0: text.erase(at, 1 + pick(12)); break;
        case 1: text.insert(at, snippets[pick(sizeof(snippets) / sizeof(snippets[0]))]); break;
        case 2:
            // Any 16-bit value may result, including NUL and surrogates.
            if (at < text.size()) text[at] = static_cast<wchar_t>(random() & 0xFFFF);
            break;
        case 3: text.resize(at); break;
        case 4: text.insert(at, text.substr(pick(text.size() + 1), 1 + pick(40))); break;
        default: {
            std::wstring noise;
            const size_t n = 1 + pick(6);
            // The literal has 23 units before its terminator, so every one of them can be picked
            // and the NUL never is.
            for (size_t i = 0; i < n; ++i) noise += L"<>/!?-[]\"'&#;=CDEAN x\r\n"[pick(23)];
            text.insert(at, noise);
            break;
        }
        }
    }
    return text;
}

std::wstring RandomText(std::mt19937& random)
{
    // '<', '>', '/' and '!' appear more than once, so they are drawn more often, and lengths run
    // from 0 to 299.
    static const wchar_t alphabet[] = L"<<<>>//!!?-?-[]\"'&#;=CDATAENxab \r\n\t\u00e9\u4e2d";
    const size_t length = random() % 300;
    std::wstring text;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % (sizeof(alphabet) / sizeof(wchar_t) - 1)];
    return text;
}

TEST(XmlFuzzTest, GeneratedDocumentsAreReadExactly)
{
    // A fixed seed makes every run produce the same 4000 documents, and the trace prints the
    // failing one.
    std::mt19937 random(20240601);
    DocumentGenerator generator(random);
    std::vector<ExpectedElement> expected;
    for (int n = 0; n < 4000; ++n) {
        const std::wstring text = generator.Make(expected);
        SCOPED_TRACE("document " + std::to_string(n) + ": " + Printable(text));
        OvXmlDocument doc{Text(text)};
        ASSERT_TRUE(doc.IsWellFormed());
        ASSERT_TRUE(doc.GetResult().IsEmpty()) << Printable(Wide(doc.GetResult()));
        ASSERT_EQ(CheckIndex(doc), "");
        // One more record than expected elements, for the document record.
        ASSERT_EQ(static_cast<size_t>(doc.GetElementCount()), expected.size() + 1);
        // Records follow the start tags in document order.
        for (size_t i = 0; i < expected.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            const ExpectedElement& e = expected[i];
            // Record i + 1 corresponds to expected[i].
            ASSERT_EQ(doc.GetElementRecord(index).Level(), e.level) << i;
            ASSERT_EQ(doc.GetElementRecord(index).firstChild != 0, e.hasChildren) << i;
            // Comparing through Printable keeps failure messages readable.
            ASSERT_EQ(Printable(Wide(doc.GetElementText(index))), Printable(e.text)) << i;
            for (const auto& [name, value] : e.attributes)
                ASSERT_EQ(Printable(Wide(doc.GetAttribute(index, name.c_str()))), Printable(value)) << i;
        }
        // A descendant search from each element finds the next one in document order.
        OvXmlDocument walk{Text(text)};
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(walk.FindElement((L"//" + expected[i].name).c_str())) << i;
            ASSERT_EQ(walk.GetCurrentElement(), static_cast<int>(i + 1));
        }
        ASSERT_FALSE(walk.FindElement(L"//*"));
    }
}

TEST(XmlFuzzTest, MutatedAndRandomDocumentsKeepASoundIndex)
{
    std::mt19937 random(7340033);
    DocumentGenerator generator(random);
    std::vector<ExpectedElement> expected;
    for (int n = 0; n < 20000; ++n) {
        // Every fourth document is random text and the rest are mutated generated ones; the
        // expected list is filled but not checked here.
        const std::wstring text = n % 4 == 3 ? RandomText(random) : Mutate(generator.Make(expected), random);
        SCOPED_TRACE("document " + std::to_string(n) + ": " + Printable(text));
        OvXmlDocument doc{Text(text)};
        // The length must match even when the text holds NUL units.
        ASSERT_EQ(static_cast<size_t>(doc.GetText().Length()), text.size());
        ASSERT_EQ(CheckIndex(doc), "");
        if (doc.IsWellFormed()) {
            // A well-formed document has a single root, so record 0's first child has no next
            // sibling.
            const OvXmlElement root = doc.GetElementRecord(doc.GetElementRecord(0).firstChild);
            ASSERT_EQ(root.nextSibling, 0u);
        }
        ASSERT_EQ(Exercise(doc, random), "");
    }
}

}  // namespace
