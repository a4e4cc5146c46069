/*
 * These tests cover the XML document: parsing a text into an element index, with a well-formed
 * flag and a message naming the first problem; the index's shape after faults; element text with
 * reference decoding; attribute lookup; path and cursor navigation; walking node by node; and
 * loading from a UTF-8 file. Navigation works on a cursor of current, parent and child element.
 * FindElement, FindChildElement, EnterElement and LeaveElement move that cursor, and searches run
 * on from it. For that reason several cases build a fresh document instead of reusing one. Most
 * groups are table-driven, with each row named through PrintTo and the instantiation's name
 * generator.
 */
#include "Core/Xml/OvXmlDocument.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each code unit below 128 is cast to char and anything else becomes '?', so comparisons made
// through this hold only for ASCII text such as the parser's messages.
std::string Narrow(const OvString& text)
{
    std::string out;
    for (int i = 0; i < text.Length(); ++i) out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Parsing: well-formed flag, first-problem message, and the elements that are still found.

struct ParseCase {
    const char* name;
    const wchar_t* text;
    bool wellFormed;
    const wchar_t* result;
    // Found by prefixing "//", so each name is looked up as a descendant from the document start.
    std::vector<const wchar_t*> found;   // each must be found by "//name" from the start
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class XmlParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XmlParseTest, ReportsFlagMessageAndKeepsWhatItRecognised)
{
    const ParseCase& c = GetParam();
    OvXmlDocument doc{OvString(c.text)};
    // The flag and the message are checked separately: some rows are well-formed yet carry a
    // message, and one ill-formed row has an empty message.
    EXPECT_EQ(doc.IsWellFormed(), c.wellFormed);
    EXPECT_EQ(Narrow(doc.GetResult()), Narrow(c.result));
    for (const wchar_t* name : c.found) {
        // A new document for each name, because a search continues after the cursor and an earlier
        // find could skip past a later name.
        OvXmlDocument fresh{OvString(c.text)};
        const std::wstring path = std::wstring(L"//") + name;
        ASSERT_TRUE(fresh.FindElement(path.c_str())) << Narrow(OvString(name));
        // Compared ignoring case, because some rows search for "settings" in a document whose tag
        // is <Settings>.
        EXPECT_TRUE(fresh.GetTagName().EqualsNoCase(name)) << Narrow(fresh.GetTagName());
    }
}

// Offsets are 0-based code-unit positions in the text: in "<A><B></A>", <B> starts at 3 and </A>
// at 6. When several faults exist, as in FirstProblemIsKept, only the first is reported. Elements
// before or around a fault are still found, so parsing carries on past errors.
const ParseCase kParseCases[] = {
    {"WellFormedWithEveryNodeKind",
     L"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA \"x>y\">]>\r\n"
     L"<r a=\"1>2\" b='<'><!-- c --><b>t</b><![CDATA[x<y]]><?pi d?><c/>text</r>\r\n",
     true, L"", {L"r", L"b", L"c"}},
    {"EmptyText", L"", false, L"Empty document", {}},
    {"WhiteSpaceOnly", L" \r\n\t", false, L"No root element", {}},
    {"TextOnly", L"plain text", false, L"No root element", {}},
    {"CommentOnly", L"<!-- nothing -->", false, L"No root element", {}},
    {"TwoTopLevelElements", L"<a/>\r\n<b></b>", false, L"Root element has sibling", {L"a", L"b"}},
    {"EndTagClosesOuterElement", L"<A><B></A>", true,
     L"End tag 'A' at offset 6 does not match start tag 'B' at offset 3", {L"A", L"B"}},
    {"EndTagWithoutStartTag", L"<A></B></A>", false, L"No start tag for end tag 'B' at offset 3", {L"A"}},
    {"NamesPairIgnoringCase", L"<Settings></SETTINGS>", true, L"", {L"settings"}},
    {"RootNotEndedWithChildren", L"<a><b>x</b>", false, L"Root element has sibling", {L"a", L"b"}},
    {"RootNotEndedAlone", L"<a>", true, L"Element 'a' at offset 0 not ended", {L"a"}},
    {"AttributeQuoteNeverCloses", L"<r><a b=\"1></a><c/></r>", false, L"Element tag at offset 3 unterminated",
     {L"r"}},
    {"AttributeWithoutQuotesIsAccepted", L"<r><a b=1 c d = 'x'/></r>", true, L"", {L"r", L"a"}},
    {"CommentWithOneDash", L"<r><!-x--><a/></r>", false, L"Incorrect comment tag at offset 3", {L"r", L"a"}},
    {"CommentUnterminated", L"<r><!-- x </r>", false, L"Comment at offset 3 unterminated", {L"r"}},
    {"CDataMarkerWrong", L"<r><![cdata[x]]><a/></r>", false, L"Incorrect tag at offset 3", {L"r", L"a"}},
    {"CDataUnterminated", L"<r><![CDATA[x</r>", false, L"CDATA Section at offset 3 unterminated", {L"r"}},
    {"CDataClosedInsideItsOpeningMarker", L"<r><![C]]></r>", false, L"CDATA Section at offset 3 unterminated", {L"r"}},
    {"CommentClosedInsideItsOpeningMarker", L"<r><!-->x</r>", false, L"Comment at offset 3 unterminated", {L"r"}},
    {"ProcessingInstructionClosedInsideItsOpeningMarker", L"<r><?></r>", false,
     L"Processing instruction at offset 3 unterminated", {L"r"}},
    {"ProcessingInstructionUnterminated", L"<r><?pi x</r>", false,
     L"Processing instruction at offset 3 unterminated", {L"r"}},
    {"DocumentTypeWithCommentInside", L"<!DOCTYPE r [<!-- c -->]><r/>", true, L"Incorrect ! tag at offset 0",
     {L"r"}},
    {"DocumentTypeUnterminated", L"<r/><!DOCTYPE r [<!ELEMENT r", false, L"Doctype at offset 4 unterminated",
     {L"r"}},
    {"DeclarationOutsideDocumentType", L"<r><!ELEMENT x><a/></r>", false, L"", {L"r", L"a"}},
    {"UnknownBangTag", L"<r><!x><a/></r>", false, L"Incorrect ! tag at offset 3", {L"r", L"a"}},
    {"BadNameCharacter", L"<r><1/><a/></r>", false, L"Incorrect tag name character at offset 3", {L"r", L"a"}},
    {"LessThanAtTheEnd", L"<r></r><", false, L"tag at offset 7 unterminated", {L"r"}},
    {"EndTagUnterminated", L"<r></r", false, L"Element end tag at offset 3 unterminated", {L"r"}},
    {"StartTagUnterminated", L"<r><b", false, L"Element tag at offset 3 unterminated", {L"r"}},
    {"FirstProblemIsKept", L"<r></x><!y></r", false, L"No start tag for end tag 'x' at offset 3", {L"r"}},
    {"TextBeforeAndAfterRoot", L"junk<r/>junk", true, L"", {L"r"}},
};

INSTANTIATE_TEST_SUITE_P(Documents, XmlParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The element index after faults.

TEST(XmlIndexTest, ElementNotEndedIsCutBackAndItsChildrenMoveUp)
{
    // <r> <a> <b/> <c><d/></c> </r>: a is not ended; b and c follow it as children of r.
    OvXmlDocument doc{OvString(L"<r><a><b/><c><d/></c></r>")};
    // Six records: index 0 is the document, then r, a, b, c and d in start-tag order.
    ASSERT_EQ(doc.GetElementCount(), 6);
    const OvXmlElement r = doc.GetElementRecord(1), a = doc.GetElementRecord(2), b = doc.GetElementRecord(3),
                       c = doc.GetElementRecord(4), d = doc.GetElementRecord(5);
    // r spans the whole text: <r> at 0, <a> at 3, <b/> at 6, <c> at 10, <d/> at 13, </c> at 17 and
    // </r> at 21, 25 characters in all. Its end tag "</r>" is 4 long.
    EXPECT_EQ(r.length, 25u);
    EXPECT_EQ(r.EndTagLength(), 4u);
    EXPECT_EQ(a.offset, 3u);
    // a is cut back to its own start tag "<a>", so it is 3 long and keeps no children.
    EXPECT_EQ(a.length, 3u);
    EXPECT_TRUE(a.Has(OvXmlElement::kNotEnded));
    EXPECT_EQ(a.firstChild, 0u);
    // Links are record indexes; a's next sibling is record 3, which is b, now a child of r.
    EXPECT_EQ(a.nextSibling, 3u);
    EXPECT_EQ(b.parent, 1u);
    EXPECT_EQ(c.parent, 1u);
    EXPECT_EQ(b.Level(), 2u);
    EXPECT_EQ(c.Level(), 2u);
    EXPECT_EQ(d.Level(), 3u);   // the moved subtree keeps its depth relative to its new place
    // The first-child flag stays on a, which is still r's first child; b, now after a, does not
    // get it.
    EXPECT_FALSE(b.Has(OvXmlElement::kFirstChild));
    EXPECT_TRUE(a.Has(OvXmlElement::kFirstChild));
    EXPECT_EQ(a.previousSibling, 4u);   // a first child points at the last child
    EXPECT_EQ(c.nextSibling, 0u);
    // r's end tag at 21 meets a, still open from 3, and this is the first problem reported.
    EXPECT_EQ(Narrow(doc.GetResult()), "End tag 'r' at offset 21 does not match start tag 'a' at offset 3");
}

TEST(XmlIndexTest, LoneEndTagFlagsTheOpenElementIllFormed)
{
    // </x> has no start tag. a still spans "<a></x></a>", which is 3 + 4 + 4 = 11 characters from
    // offset 3.
    OvXmlDocument doc{OvString(L"<r><a></x></a></r>")};
    EXPECT_FALSE(doc.IsWellFormed());
    // The ill-formed flag goes on the innermost open element, a (record 2), not on r, while the
    // document record carries the document-wide flag.
    EXPECT_TRUE(doc.GetElementRecord(2).Has(OvXmlElement::kIllFormed));
    EXPECT_FALSE(doc.GetElementRecord(1).Has(OvXmlElement::kIllFormed));
    EXPECT_TRUE(doc.GetElementRecord(0).Has(OvXmlElement::kDocumentNotWellFormed));
    EXPECT_EQ(doc.GetElementRecord(2).length, 11u);   // a still closes normally
}

TEST(XmlIndexTest, EmptyConstructionAndDocumentRecord)
{
    // A default-built document reports the same message as an empty text, and nothing can be found
    // in it.
    OvXmlDocument empty;
    EXPECT_EQ(Narrow(empty.GetResult()), "Empty document");
    EXPECT_FALSE(empty.IsWellFormed());
    EXPECT_FALSE(empty.FindElement(L"//a"));

    OvXmlDocument doc{OvString(L" <r/> ")};
    const OvXmlElement document = doc.GetElementRecord(0);
    EXPECT_EQ(document.offset, 0u);
    // The document record covers the whole text, spaces included: " <r/> " is 6 characters long.
    EXPECT_EQ(document.length, 6u);
    EXPECT_EQ(document.firstChild, 1u);
    EXPECT_EQ(doc.GetElementRecord(1).Level(), 1u);
    // Only records 0 and 1 exist here.
    EXPECT_EQ(doc.GetElementRecord(7).length, 0u);   // out of range: all zero
}

// Element text.

struct TextCase {
    const char* name;
    const wchar_t* document;
    const wchar_t* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class XmlElementTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(XmlElementTextTest, TextOfTheFirstElementFound)
{
    OvXmlDocument doc{OvString(GetParam().document)};
    // Every row's document has a t element, and the text is read from the first one found.
    ASSERT_TRUE(doc.FindElement(L"//t"));
    EXPECT_EQ(std::wstring(doc.GetElementText().c_str()), std::wstring(GetParam().text));
}

// "&amp;amp;" is decoded only once. Named references match case exactly. Only a lower-case x marks
// hex, so &#X43; stays, while the leading zero in &#0067; still gives C. A value whose low 16 bits
// are zero stays as written: &#65536; is 0x10000. &#x10041; keeps its low bits 0x41 and becomes A.
// Seven digits decode but eight do not.
const TextCase kTextCases[] = {
    {"AmpersandReferenceDecodedOnce", L"<t>a &amp;amp; b</t>", L"a &amp; b"},
    {"NamedReferencesAreCaseSensitive", L"<t>&lt;&gt;&quot;&apos;&AMP;&Lt;</t>", L"<>\"'&AMP;&Lt;"},
    {"NumericReferences", L"<t>&#65;&#x42;&#X43;&#0067;</t>", L"AB&#X43;C"},
    {"ReferenceOfZeroStays", L"<t>&#0;&#x0;&#65536;</t>", L"&#0;&#x0;&#65536;"},
    {"ReferenceValueKeepsLow16Bits", L"<t>&#x10041;</t>", L"A"},
    {"ReferenceWithoutSemicolonStays", L"<t>&#65 &amp</t>", L"&#65 &amp"},
    {"ReferenceTooLongStays", L"<t>&#00000065;&#0000065;</t>", L"&#00000065;A"},
    {"ReferenceAtTheVeryEnd", L"<t>x&</t>", L"x&"},
    {"CommentBetweenTextPiecesIsSkipped", L"<t>one <!-- two --> three</t>", L"one  three"},
    {"CDataIsTakenAsItIs", L"<t>a<![CDATA[<&amp;>]]>b</t>", L"a<&amp;>b"},
    {"ProcessingInstructionSkipped", L"<t>a<?pi x?>b</t>", L"ab"},
    {"ElementWithChildrenHasNoText", L"<t>a<b/>c</t>", L""},
    {"EmptyElementHasNoText", L"<t/>", L""},
    {"ElementNotEndedHasNoText", L"<r><t>abc</r>", L""},
    {"WhiteSpaceKept", L"<t> \r\n </t>", L" \r\n "},
};

// Rows are named for the test list the same way as the parse cases.
INSTANTIATE_TEST_SUITE_P(Contents, XmlElementTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Attributes.

TEST(XmlAttributeTest, ValuesByNameInEveryForm)
{
    // The attributes come in every form: double-quoted, single-quoted, unquoted, with spaces
    // around '=', with no value, with references, duplicated, with the other quote inside, and
    // with '>' inside a quoted value.
    OvXmlDocument doc{OvString(L"<r x=\"1\" Y='2' z=3 w = \"4\" flag q=\"a&amp;b&#33;\" dup=\"first\" dup=\"second\" "
                               L"s='\"' d=\"'\" gt=\"a>b\"/>")};
    // The element that "/r" makes current is the index that GetAttribute takes.
    ASSERT_TRUE(doc.FindElement(L"/r"));
    const int r = doc.GetCurrentElement();
    // Names match ignoring case both ways (y for Y, Z for z). A duplicate name gives its first
    // value. References in values are decoded. A name with no value, a missing name, and "a",
    // which appears only inside values, all give empty.
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"x", L"1"},     {L"y", L"2"},     {L"Z", L"3"},     {L"w", L"4"},   {L"flag", L""},   {L"q", L"a&b!"},
        {L"dup", L"first"}, {L"s", L"\""},  {L"d", L"'"},     {L"gt", L"a>b"}, {L"missing", L""}, {L"a", L""},
    };
    for (const auto& e : expected)
        EXPECT_EQ(std::wstring(doc.GetAttribute(r, e.first).c_str()), e.second) << Narrow(OvString(e.first));
    // Index 0 is the document record and 99 is past the end; both give an empty value.
    EXPECT_TRUE(doc.GetAttribute(0, L"x").IsEmpty());
    EXPECT_TRUE(doc.GetAttribute(99, L"x").IsEmpty());
}

TEST(XmlAttributeTest, SlashOrQuestionMarkEndsTheAttributes)
{
    // Once '/' or '?' appears inside a start tag, no attributes after it are read, so x and y are
    // not found.
    OvXmlDocument doc{OvString(L"<r><a / x=\"1\"/><b ? y=\"2\"/></r>")};
    ASSERT_TRUE(doc.FindElement(L"/r/a"));
    EXPECT_TRUE(doc.GetAttribute(doc.GetCurrentElement(), L"x").IsEmpty());
    // The relative name is searched after the cursor, which sits on a, so the sibling b is found.
    ASSERT_TRUE(doc.FindElement(L"b"));
    EXPECT_TRUE(doc.GetAttribute(doc.GetCurrentElement(), L"y").IsEmpty());
}

// Paths and navigation.

const wchar_t kPackages[] =
    L"<?xml version=\"1.0\"?>\r\n"
    L"<Root>\r\n"
    L"  <Package name=\"one\">\r\n"
    L"    <Action id=\"1\">first</Action>\r\n"
    L"    <Action id=\"2\">second</Action>\r\n"
    L"    <Note/>\r\n"
    L"  </Package>\r\n"
    L"  <Package name=\"two\" special>\r\n"
    L"    <Action id=\"3\">third</Action>\r\n"
    L"    <Item>i1</Item>\r\n"
    L"  </Package>\r\n"
    L"  <Item>i2</Item>\r\n"
    L"  <PackageList>list</PackageList>\r\n"
    L"</Root>\r\n";

struct PathCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* text;   // null: not found
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class XmlPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(XmlPathTest, TextAtPathFromAFreshDocument)
{
    const PathCase& c = GetParam();
    OvXmlDocument doc{OvString(kPackages)};
    // Finding the path also moves the cursor; on a miss from a fresh document the current element
    // stays 0.
    const OvString text = doc.GetTextAtPath(c.path);
    if (!c.text) {
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(doc.GetCurrentElement(), 0);
        return;
    }
    EXPECT_EQ(std::wstring(text.c_str()), std::wstring(c.text));
    EXPECT_NE(doc.GetCurrentElement(), 0);
}

const PathCase kPathCases[] = {
    {"AnyRoot", L"/*/Package/Action", L"first"},
    {"NamedRoot", L"/Root/Package/Action", L"first"},
    {"OtherLetterCase", L"/ROOT/package/ACTION", L"first"},
    {"OtherRoot", L"/Other/Package/Action", nullptr},
    {"PositionOnLastStep", L"/*/Package/Action[2]", L"second"},
    {"PositionBeyondTheSiblings", L"/*/Package/Action[3]", nullptr},
    {"PositionOnMiddleStep", L"/*/Package[2]/Action", L"third"},
    {"PositionWithManyDigits", L"/*/Package/Action[0002]", nullptr},
    {"PositionZeroIsAName", L"/*/Package[0]", nullptr},
    {"PositionNotClosedDirectly", L"/*/Package[2x]/Action", nullptr},
    {"PredicateNeverClosed", L"/*/Package[2", nullptr},
    {"AttributePredicate", L"/*/Package[@special]/Action", L"third"},
    {"AttributePredicateIgnoresTheValue", L"/*/Package[@name='two']/Action", L"first"},
    {"ChildPredicate", L"/*/Package[Item]/Action", L"third"},
    {"PrefixOfANameDoesNotMatch", L"/*/Pack/Action", nullptr},
    {"LongerNameDoesNotMatch", L"/*/PackageList", L"list"},
    {"NoBacktrackingAfterAMatchedStep", L"/*/Package/Item", nullptr},
    {"DescendantFromTheStart", L"//Item", L"i1"},
    {"DescendantInOtherLetterCase", L"//ITEM", L"i1"},
    {"DescendantWithFurtherStepFails", L"//Package/Action", nullptr},
    {"DescendantPositionCountsSiblings", L"//Action[2]", L"second"},
    {"DescendantAttributePredicate", L"//Action[@id]", L"first"},
    {"RelativeFromTheDocument", L"Root", L""},
    {"RelativePath", L"Root/Item", L"i2"},
    {"RootAlone", L"/", L""},
    {"StepWithTrailingSlashTakesFirstChild", L"/*/Package/", L"first"},
};

INSTANTIATE_TEST_SUITE_P(Paths, XmlPathTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows are named for the test list the same way as the other tables.
TEST(XmlNavigationTest, FindElementMovesAfterTheCursorAndStaysOnFailure)
{
    OvXmlDocument doc{OvString(kPackages)};
    // The first Package becomes current, and Root, the document's first child, becomes its parent.
    ASSERT_TRUE(doc.FindElement(L"/*/Package"));
    const int one = doc.GetCurrentElement();
    EXPECT_EQ(Narrow(doc.GetAttribute(one, L"name")), "one");
    EXPECT_EQ(doc.GetParentElement(), doc.GetElementRecord(0).firstChild);

    // A relative name is searched among the following siblings, so the second Package is found
    // despite the letter case; the next search finds nothing and leaves the cursor where it was.
    ASSERT_TRUE(doc.FindElement(L"package"));
    const int two = doc.GetCurrentElement();
    EXPECT_EQ(Narrow(doc.GetAttribute(two, L"NAME")), "two");
    EXPECT_FALSE(doc.FindElement(L"Package"));
    EXPECT_EQ(doc.GetCurrentElement(), two);

    // "//" runs on from the cursor through the rest of the document.
    ASSERT_TRUE(doc.FindElement(L"//Item"));
    // From the second Package, its own Item (i1) comes first, then Root's Item (i2); a third
    // search fails and the cursor stays on i2.
    EXPECT_EQ(Narrow(doc.GetElementText()), "i1");
    EXPECT_EQ(doc.GetParentElement(), two);
    ASSERT_TRUE(doc.FindElement(L"//Item"));
    EXPECT_EQ(Narrow(doc.GetElementText()), "i2");
    EXPECT_FALSE(doc.FindElement(L"//Item"));
    EXPECT_EQ(Narrow(doc.GetElementText()), "i2");

    // An absolute path repositions the cursor.
    ASSERT_TRUE(doc.FindElement(L"/*/Package/Action[2]"));
    EXPECT_EQ(Narrow(doc.GetElementText()), "second");
    // A null path moves to the next element after the cursor: after the second Action, that is
    // Note.
    ASSERT_TRUE(doc.FindElement(nullptr));
    EXPECT_EQ(Narrow(doc.GetTagName()), "Note");
}

TEST(XmlNavigationTest, ChildSearchWithAndWithoutRestart)
{
    OvXmlDocument doc{OvString(kPackages)};
    ASSERT_TRUE(doc.FindElement(L"/*/Package"));
    const int package = doc.GetCurrentElement();
    // Only the child position moves, within the current element's children. With false the search
    // continues after the previous child; with true it restarts from the first child.
    ASSERT_TRUE(doc.FindChildElement(L"action", false));
    EXPECT_EQ(Narrow(doc.GetAttribute(doc.GetChildElement(), L"id")), "1");
    ASSERT_TRUE(doc.FindChildElement(L"Action", false));
    EXPECT_EQ(Narrow(doc.GetAttribute(doc.GetChildElement(), L"id")), "2");
    EXPECT_FALSE(doc.FindChildElement(L"Action", false));
    EXPECT_EQ(Narrow(doc.GetAttribute(doc.GetChildElement(), L"id")), "2");
    ASSERT_TRUE(doc.FindChildElement(L"Action", true));
    EXPECT_EQ(Narrow(doc.GetAttribute(doc.GetChildElement(), L"id")), "1");
    EXPECT_EQ(doc.GetCurrentElement(), package);

    // Reading a child's text leaves the current element and its tag name as they were.
    EXPECT_EQ(Narrow(doc.GetChildText(L"Action")), "first");
    EXPECT_TRUE(doc.GetChildText(L"Missing").IsEmpty());
    EXPECT_EQ(doc.GetCurrentElement(), package);
    EXPECT_EQ(Narrow(doc.GetTagName()), "Package");
}

TEST(XmlNavigationTest, ChildSearchWithoutCurrentElementTakesTheFirstElement)
{
    // With no current element, the child search first makes the first top-level element, OvIC,
    // current, and then finds Settings among its children.
    OvXmlDocument doc{OvString(L"<OvIC version=\"1\"><Settings><AllowDowngrade>0</AllowDowngrade></Settings></OvIC>")};
    ASSERT_TRUE(doc.FindChildElement(L"settings", true));
    EXPECT_EQ(Narrow(doc.GetTagName()), "OvIC");
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(Narrow(doc.GetTagName()), "Settings");
    EXPECT_EQ(Narrow(doc.GetChildText(L"AllowDowngrade")), "0");
}

TEST(XmlNavigationTest, EnterAndLeave)
{
    OvXmlDocument doc{OvString(kPackages)};
    EXPECT_FALSE(doc.EnterElement());   // no current element
    EXPECT_FALSE(doc.LeaveElement());   // no parent
    ASSERT_TRUE(doc.FindElement(L"/*/Package"));
    const int root = doc.GetParentElement(), package = doc.GetCurrentElement();
    // The child search also accepts a position predicate.
    ASSERT_TRUE(doc.FindChildElement(L"Action[2]", true));
    const int second = doc.GetChildElement();

    // Entering moves down one level: the current element becomes the parent, the child becomes
    // current, and the child position is cleared.
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetParentElement(), package);
    EXPECT_EQ(doc.GetCurrentElement(), second);
    EXPECT_EQ(doc.GetChildElement(), 0);
    ASSERT_TRUE(doc.FindElement(nullptr));
    EXPECT_EQ(Narrow(doc.GetTagName()), "Note");
    const int note = doc.GetCurrentElement();

    // Leaving undoes it: the parent becomes current again, the element just left becomes the child
    // position, and the grandparent becomes the parent.
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetCurrentElement(), package);
    EXPECT_EQ(doc.GetParentElement(), root);
    EXPECT_EQ(doc.GetChildElement(), note);

    // Entering without a child position leaves no current element: a relative search then
    // starts at the first child.
    ASSERT_TRUE(doc.FindElement(L"/*/Package[2]"));
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetCurrentElement(), 0);
    EXPECT_TRUE(doc.GetTagName().IsEmpty());
    // With no current element inside the second Package, the relative "Item" finds its child, i1.
    EXPECT_EQ(Narrow(doc.GetTextAtPath(L"Item")), "i1");
}

TEST(XmlNavigationTest, TopLevelSiblingsAreFoundByRelativeSearch)
{
    // Two top-level elements make the document ill-formed, yet relative paths still reach each of
    // them, in either order of calls.
    OvXmlDocument doc{OvString(L"<a>1</a><b>2</b>")};
    EXPECT_FALSE(doc.IsWellFormed());
    EXPECT_EQ(Narrow(doc.GetTextAtPath(L"b")), "2");
    EXPECT_EQ(Narrow(doc.GetTextAtPath(L"a")), "1");
    EXPECT_TRUE(doc.GetTextAtPath(L"/b").IsEmpty());   // an absolute path looks at the root only
}

TEST(XmlNodeTest, CursorOnNodesNamesAndReadsThem)
{
    // The children of top include each node kind: text with a reference, a comment, an element,
    // CDATA, a processing instruction, a stray end tag and trailing text.
    OvXmlDocument doc{OvString(L"<!DOCTYPE top><top>x &amp; y<!-- note --><e/><![CDATA[<raw>]]><?target data?>"
                               L"</stray>z</top>")};
    ASSERT_TRUE(doc.FindElement(L"/top"));
    ASSERT_TRUE(doc.EnterElement());
    struct Expected {
        int kind;
        const char* name;
        const char* text;
    };
    // Kinds without a name read as "#text", "#comment" and "#cdata-section". A processing
    // instruction is named by its target, and its text includes that target. The lone end tag is
    // named after its tag, and its text is the raw tag.
    const Expected expected[] = {
        {kOvXmlText, "#text", "x & y"},
        {kOvXmlComment, "#comment", " note "},
        {kOvXmlElement, "e", ""},
        {kOvXmlCData, "#cdata-section", "<raw>"},
        {kOvXmlProcessingInstruction, "target", "target data"},
        {kOvXmlLoneEndTag, "stray", "</stray>"},
        {kOvXmlText, "#text", "z"},
    };
    for (const Expected& e : expected) {
        // The mask 0xFF takes every kind used here, and each call moves to the next node after the
        // cursor.
        ASSERT_TRUE(doc.FindNode(0xFF)) << e.name;
        EXPECT_EQ(doc.GetNodeKind(), e.kind);
        EXPECT_EQ(Narrow(doc.GetTagName()), e.name);
        EXPECT_EQ(Narrow(doc.GetElementText()), e.text);
    }
    EXPECT_FALSE(doc.FindNode(0xFF));

    // Only the kinds asked for; an element search goes on after the node.
    ASSERT_TRUE(doc.FindElement(L"/top"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindNode(kOvXmlComment));
    // A comment cannot be entered. A null-path element search then goes on from the comment to e.
    EXPECT_FALSE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(nullptr));
    EXPECT_EQ(Narrow(doc.GetTagName()), "e");

    OvXmlDocument top{OvString(L"<!DOCTYPE top><top/>")};
    // The document type is found at the document level, and its name is the declared root.
    ASSERT_TRUE(top.FindNode(kOvXmlDocumentType));
    EXPECT_EQ(Narrow(top.GetTagName()), "top");
}

// Loading from a file.

class XmlLoadFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id in the file name keeps concurrent test processes from using the same
        // file.
        path_ = std::wstring(temp) + L"OvXmlLoadFile " + std::to_wstring(GetCurrentProcessId()) + L".xml";
    }
    void TearDown() override { DeleteFileW(path_.c_str()); }

    // CREATE_ALWAYS truncates the file, so each call replaces whatever the previous one wrote.
    void Write(const std::string& bytes)
    {
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }

    std::wstring path_;
};

TEST_F(XmlLoadFileTest, ReadsUtf8AndReportsTheWellFormedFlag)
{
    Write("<r a=\"\xC3\xA9\">\xE4\xB8\xAD &amp; x</r>");
    OvXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path_.c_str()));
    // The raw bytes come back as the wide characters shown. GetText keeps "&amp;" as written; it
    // is decoded only in the element text read below.
    EXPECT_EQ(std::wstring(doc.GetText().c_str()), L"<r a=\"\u00e9\">\u4e2d &amp; x</r>");
    EXPECT_TRUE(doc.GetResult().IsEmpty());
    EXPECT_EQ(std::wstring(doc.GetTextAtPath(L"/r").c_str()), L"\u4e2d & x");
    EXPECT_EQ(std::wstring(doc.GetAttribute(doc.GetCurrentElement(), L"a").c_str()), L"\u00e9");

    Write("<r><a></r>");
    // LoadFile returns the well-formed flag. This text passes because a is not ended and r stands
    // alone; the next one fails on the unmatched </x>, and an empty file gives "Empty document".
    EXPECT_TRUE(doc.LoadFile(path_.c_str()));   // a is not ended, the root stands alone
    Write("<r></x></r>");
    EXPECT_FALSE(doc.LoadFile(path_.c_str()));
    EXPECT_EQ(Narrow(doc.GetResult()), "No start tag for end tag 'x' at offset 3");
    Write("");
    EXPECT_FALSE(doc.LoadFile(path_.c_str()));
    EXPECT_EQ(Narrow(doc.GetResult()), "Empty document");
}

TEST_F(XmlLoadFileTest, FileThatCannotBeReadLeavesTheDocument)
{
    OvXmlDocument doc{OvString(L"<kept/>")};
    ASSERT_TRUE(doc.FindElement(L"/kept"));
    // A missing file, an empty path and a null path all fail, and the earlier text and cursor stay
    // as they were.
    EXPECT_FALSE(doc.LoadFile(path_.c_str()));   // no such file
    EXPECT_FALSE(doc.LoadFile(L""));
    EXPECT_FALSE(doc.LoadFile(nullptr));
    EXPECT_EQ(Narrow(doc.GetText()), "<kept/>");
    EXPECT_EQ(Narrow(doc.GetTagName()), "kept");
}

}  // namespace
