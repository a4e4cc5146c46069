// The edit control's text model: reading and writing its HTML subset, normalising inserted text,
// editing with undo, and the "HTML Format" clipboard block.

#include "Toolkit/OvEditClipboard.h"
#include "Toolkit/OvEditCtrlData.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Tokens = std::vector<OvEditCtrlTextToken>;

// Reads HTML through the same entry point the fuzz test uses, with the length taken from wcslen so
// the text ends at its first null unit.
Tokens Read(const wchar_t* html)
{
    return OvEditCtrlData::ReadHtml(html, static_cast<int>(wcslen(html)), nullptr);
}

// A readable description of tokens: text in brackets after its tags, "b,font(size=5)[text]".
std::wstring Describe(const Tokens& tokens)
{
    // Builds one entry per token, joined by " | ", each its tag list and then its text in
    // brackets; "a <b>bold</b>" gives "[a ] | b[bold]".
    std::wstring out;
    for (const OvEditCtrlTextToken& token : tokens) {
        if (!out.empty()) out += L" | ";
        // When Tags() is null, only the bracketed text is written.
        if (token.Tags()) {
            bool first = true;
            for (const OvEditCtrlTag& tag : *token.Tags()) {
                if (!first) out += L",";
                first = false;
                out += tag.Name().c_str();
                // Attributes follow their tag in parentheses as name=value pairs split by blanks,
                // in stored order, so the expected strings pin the reader's attribute order too.
                if (!tag.Attributes().empty()) {
                    out += L"(";
                    for (size_t i = 0; i < tag.Attributes().size(); ++i) {
                        if (i) out += L" ";
                        out += std::wstring(tag.Attributes()[i].name.c_str()) + L"=" + tag.Attributes()[i].value.c_str();
                    }
                    out += L")";
                }
            }
        }
        out += L"[" + std::wstring(token.Text().c_str()) + L"]";
    }
    return out;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

struct ReadCase {
    const char* name;
    const wchar_t* html;
    const wchar_t* tokens;   // Describe() of what is read
};

// Each case gives the input and the Describe() form of the tokens the reader must produce. Closing
// tags act by name rather than by nesting: in Overlapping, </b> ends bold while i stays open, so
// "z" carries only i. Adjacent tokens with equal tags merge (SameTagsJoin). A self-closed known
// tag and an unmatched closing tag add nothing. A numeric entity naming a control unit becomes
// '?'.
const ReadCase kReadCases[] = {
    {"Plain", L"just text", L"[just text]"},
    {"Bold", L"a <b>bold</b> word", L"[a ] | b[bold] | [ word]"},
    {"Nested", L"<b>a<i>b</i>c</b>", L"b[a] | b,i[b] | b[c]"},
    {"StrongAndEm", L"<strong>s</strong><em>e</em>", L"strong[s] | em[e]"},
    {"Font", L"<font size=\"5\" color=\"#C00000\">big red</font>", L"font(size=5 color=#C00000)[big red]"},
    {"SingleQuotedAndUnquoted", L"<font size='2' color=red>x</font>", L"font(size=2 color=red)[x]"},
    {"Underline", L"<u>under</u>", L"u[under]"},
    {"Link", L"<a href=\"http://example.invalid/?a=1&amp;b=2\">link</a>", L"a(href=http://example.invalid/?a=1&b=2)[link]"},
    {"Entities", L"&lt;tag&gt; &amp; &quot;q&quot;", L"[<tag> & \"q\"]"},
    {"NumericEntities", L"&#x41;&#66;&#1;", L"[AB?]"},
    {"LineBreakForms", L"one<br>two<br />three<BR/>four", L"[one\ntwo\nthree\nfour]"},
    {"RawLineBreaksDropped", L"a\r\nb", L"[ab]"},
    {"Overlapping", L"<b>x<i>y</b>z</i>", L"b[x] | b,i[y] | i[z]"},
    {"SameTagsJoin", L"<b>a</b><b>b</b>", L"b[ab]"},
    {"NonLatin", L"<b>\u041b\u0438\u0446\u0435\u043d\u0437\u0438\u044f</b> \u8a31\u53ef", L"b[\u041b\u0438\u0446\u0435\u043d\u0437\u0438\u044f] | [ \u8a31\u53ef]"},
    // Unknown tags and markup that cannot be read are shown as text.
    {"UnknownTag", L"<p>para</p>", L"[<p>para</p>]"},
    {"ScriptIsText", L"<script>x</script>", L"[<script>x</script>]"},
    {"LoneLessThan", L"a < b > c", L"[a < b > c]"},
    {"UnclosedTag", L"x<b unclosed", L"[x<b unclosed]"},
    {"UnclosedQuote", L"<font color=\"red>x", L"[<font color=\"red>x]"},
    {"LongerNameThanBr", L"<bright>", L"[<bright>]"},
    {"UnknownEntity", L"&nbsp;&amp", L"[&nbsp;&amp]"},
    {"ClosingWithoutOpening", L"a</i>b", L"[ab]"},
    {"OpenAtEnd", L"<b>bold", L"b[bold]"},
    {"SelfClosedKnownTag", L"a<b/>b", L"[ab]"},
    {"AttributeWithoutValue", L"<a name>x</a>", L"a(name=)[x]"},
    {"BadAttribute", L"<b =\"x\">y</b>", L"[<b =\"x\">y]"},
};

// Runs once per entry of kReadCases, with the case available through GetParam().
class ReadHtmlTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadHtmlTest, ReadsTheSubsetAndShowsTheRestAsText)
{
    const ReadCase& c = GetParam();
    const Tokens tokens = Read(c.html);
    // Comparing narrowed strings first gives a legible failure message; the exact comparison that
    // follows still checks the units above ASCII that Narrow turns into '?'.
    EXPECT_EQ(Narrow(Describe(tokens)), Narrow(c.tokens));
    EXPECT_EQ(Describe(tokens), c.tokens);
    // Whatever was read round-trips: written, then read again, the same tokens.
    const OvString written = OvEditCtrlData::WriteHtml(tokens);
    EXPECT_EQ(Describe(Read(written)), Describe(tokens)) << Narrow(written.c_str());
}

// The fourth argument names each instance after its case, e.g.
// "Table/ReadHtmlTest.ReadsTheSubsetAndShowsTheRestAsText/Bold"; case names must stay unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ReadHtmlTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(EditCtrlHtml, WritesEntitiesLineBreaksAndTagsInTheirForm)
{
    // Reserved characters come back as entities, and a line break is written as "<br />" whichever
    // form it was read in.
    EXPECT_STREQ(OvEditCtrlData::WriteHtml(Read(L"&lt;x&gt; &amp; &quot;<br>")).c_str(), L"&lt;x&gt; &amp; &quot;<br />");
    // Tag names read in capitals are written in lower case.
    EXPECT_STREQ(OvEditCtrlData::WriteHtml(Read(L"<B>x</B>")).c_str(), L"<b>x</b>");
    // Attribute names are lowered too, values always get double quotes, and a double quote inside
    // a value becomes &quot;.
    EXPECT_STREQ(OvEditCtrlData::WriteHtml(Read(L"<font size=5 COLOR='a\"b'>x</font>")).c_str(),
                 L"<font size=\"5\" color=\"a&quot;b\">x</font>");
    // Overlapping tags are written properly nested: i is closed before b ends and reopened for
    // "z".
    EXPECT_STREQ(OvEditCtrlData::WriteHtml(Read(L"<b>x<i>y</b>z</i>")).c_str(), L"<b>x<i>y</i></b><i>z</i>");
}

// Fragments that the fuzzer strings together: markup pieces, entities, text and stray characters.
const wchar_t* const kPieces[] = {L"<",     L">",     L"/",       L"b",      L"br",     L"<br",      L"<br />",
                                  L"</",    L"font",  L" size=",  L"\"",     L"'",      L"=",        L"&",
                                  L"&amp;", L"&#x",   L"&#12345", L";",      L"<b>",    L"</b>",     L"<i>",
                                  L"</i>",  L"<a href=", L"</a>", L" ",      L"\r\n",   L"text",     L"\u4e2d",
                                  L"\xD800", L"\t",   L"<font color=\"#123\">", L"</font>", L"<u", L"x", L"\x01"};

// Joins the given number of pieces, each chosen uniformly; the distribution's bounds are
// inclusive, hence the count minus one. A count of zero gives the empty string.
std::wstring RandomHtml(std::mt19937& random, int pieces)
{
    std::wstring text;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kPieces / sizeof kPieces[0]) - 1);
    for (int i = 0; i < pieces; ++i) text += kPieces[pick(random)];
    return text;
}

// Text placed so that its first unit follows an unreadable page and its last unit lies just
// before another: a reader that looks outside the text faults.
class GuardedText {
public:
    // Reserves three pages in one allocation and makes the first and third inaccessible, so the
    // middle one is the only readable page.
    GuardedText()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        // The page size is queried rather than assumed, so Units() and Place match the real guard
        // spacing.
        page_ = info.dwPageSize;
        base_ = static_cast<char*>(VirtualAlloc(nullptr, 3 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_) {
            // The protections are set only when the allocation succeeded; the test checks Ok()
            // before placing any text.
            VirtualProtect(base_, page_, PAGE_NOACCESS, &old);
            VirtualProtect(base_ + 2 * page_, page_, PAGE_NOACCESS, &old);
        }
    }
    ~GuardedText()
    {
        // MEM_RELEASE requires a size of zero and frees all three pages together.
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    bool Ok() const { return base_ != nullptr; }
    // Number of wide units that fill the readable page, e.g. 2048 for a 4096-byte page.
    int Units() const { return static_cast<int>(page_ / sizeof(wchar_t)); }
    // The text against the end of the readable page (atStart: against its start).
    const wchar_t* Place(const std::wstring& text, bool atStart)
    {
        auto* page = reinterpret_cast<wchar_t*>(base_ + page_);
        // At the end placement the last unit occupies the page's last slot, so reading one unit
        // further touches the guard page; at the start placement, reading one unit before the text
        // does. The caller keeps the text within Units().
        wchar_t* at = atStart ? page : page + Units() - text.size();
        // No terminating null is written: the reader is given only the length, and at the end
        // placement a terminator would have no room.
        std::copy(text.begin(), text.end(), at);
        return at;
    }

private:
    // Start of the three-page block, or null if VirtualAlloc failed.
    char* base_ = nullptr;
    DWORD page_ = 0;
};

TEST(EditCtrlHtml, SeededFuzzOfTheReaderNeverReadsOutsideItsTextAndRoundTrips)
{
    GuardedText guarded;
    ASSERT_TRUE(guarded.Ok());
    // A fixed seed makes every run produce the same 3000 inputs, so a failing round can be
    // replayed.
    std::mt19937 random(20261212);
    // Zero pieces is allowed, so the empty text is read as well.
    std::uniform_int_distribution<int> length(0, 60);
    for (int round = 0; round < 3000; ++round) {
        std::wstring text = RandomHtml(random, length(random));
        // Clamping keeps Place within the readable page; the cut may split a piece, which only
        // gives more malformed input.
        if (static_cast<int>(text.size()) > guarded.Units()) text.resize(guarded.Units());
        // Each input is read at both placements, so an over-read past either end faults.
        for (bool atStart : {false, true}) {
            const wchar_t* placed = guarded.Place(text, atStart);
            const Tokens tokens = OvEditCtrlData::ReadHtml(placed, static_cast<int>(text.size()), nullptr);
            int characters = 0;
            for (const OvEditCtrlTextToken& token : tokens) {
                // The reader must not emit empty tokens.
                ASSERT_GT(token.Length(), 0);
                characters += token.Length();
            }
            // Tags, entities and dropped line breaks take more units than they yield, and the test
            // holds that reading never yields more units than it was given.
            ASSERT_LE(characters, static_cast<int>(text.size()));
            // Tokens written and read again are the same tokens.
            const OvString written = OvEditCtrlData::WriteHtml(tokens);
            // The round number in the message identifies the failing input, which the fixed seed
            // reproduces.
            ASSERT_EQ(Describe(Read(written)), Describe(tokens)) << "round " << round;
        }
    }
}

// Normalising

struct NormaliseCase {
    const char* name;
    // When false, each line break becomes a blank.
    bool multiLine;
    // When false, a tab in plain input expands to four blanks.
    bool tabs;
    // The data holds HTML, so GetTextAs(kHtml) gives markup and formatting commands apply.
    bool html;
    // How SetTextAs reads the input: 0 as plain text and 1 as HTML, as the cases below show.
    int format;
    const wchar_t* input;
    const wchar_t* plain;   // the text as plain text afterwards
    const wchar_t* asHtml;  // and as HTML (null: not checked)
};

// In multi-line plain text every line-end form becomes "\r\n", so "two\rthree" reads back as
// "two\r\nthree". HTML input treats raw line breaks and tabs as blanks and only <br> as a line
// break: "x\r\ny<br>z" gives "x y\r\nz". ReadHtml on its own drops raw line breaks instead
// (RawLineBreaksDropped). Plain input in HTML mode is escaped when written as HTML.
const NormaliseCase kNormaliseCases[] = {
    {"LicenceLineEnds", true, false, false, 0, L"one\r\ntwo\rthree\nfour", L"one\r\ntwo\r\nthree\r\nfour", L"one<br />two<br />three<br />four"},
    {"SingleLineBreaksBecomeBlanks", false, false, false, 0, L"one\r\ntwo", L"one two", nullptr},
    {"TabsAreFourBlanks", true, false, false, 0, L"a\tb", L"a    b", nullptr},
    {"TabsAllowed", true, true, false, 0, L"a\tb", L"a\tb", nullptr},
    {"ControlCharacterIsQuestionMark", true, false, false, 0, L"a\x01\x1b" L"b", L"a??b", nullptr},
    {"HtmlModePlainInputEscaped", true, false, true, 0, L"a<b & \"c\"\r\nd", L"a<b & \"c\"\r\nd", L"a&lt;b &amp; &quot;c&quot;<br />d"},
    {"HtmlModeHtmlInputLineBreaksAreBlanks", true, false, true, 1, L"x\r\ny<br>z", L"x y\r\nz", L"x y<br />z"},
    {"HtmlInputTabsAreBlanks", true, false, true, 1, L"x\ty", L"x y", nullptr},
    {"BrBetweenWordsIsALineBreak", true, false, true, 1, L"first<br>second", L"first\r\nsecond", L"first<br />second"},
    {"LessThanEntityShownAndWrittenBack", true, false, true, 1, L"a &lt; b", L"a < b", L"a &lt; b"},
    {"SingleLineHtmlBreakIsBlank", false, false, true, 1, L"a<br />b", L"a b", nullptr},
};

class NormaliseTest : public testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseTest, InsertedTextFollowsTheSettings)
{
    const NormaliseCase& c = GetParam();
    // The settings are applied before the text so that SetTextAs normalises under them.
    OvEditCtrlData data;
    data.SetMultiLine(c.multiLine);
    data.SetTabsAllowed(c.tabs);
    data.SetHtml(c.html);
    data.SetTextAs(c.input, c.format);
    EXPECT_STREQ(data.GetTextAs(OvEditCtrlData::kPlain).c_str(), c.plain);
    if (c.asHtml) {
        EXPECT_STREQ(data.GetTextAs(OvEditCtrlData::kHtml).c_str(), c.asHtml);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NormaliseTest, testing::ValuesIn(kNormaliseCases),
                         [](const testing::TestParamInfo<NormaliseCase>& info) { return std::string(info.param.name); });

TEST(EditCtrlData, SettingTheSameTextChangesNothingAndANewTextResetsSelectionAndHistory)
{
    OvEditCtrlData data;
    data.SetMultiLine(true);
    // True means the stored text changed.
    EXPECT_TRUE(data.SetTextAs(L"a\r\nb", OvEditCtrlData::kPlain));
    data.SetSelection(1, 3);
    // Identical text returns false and leaves the selection as it was.
    EXPECT_FALSE(data.SetTextAs(L"a\r\nb", OvEditCtrlData::kPlain));
    EXPECT_EQ(data.SelectionEnd(), 3);
    // Makes an undo step, so the next SetTextAs can be seen to drop it.
    data.ReplaceSelection(L"x", OvEditCtrlData::kPlain);
    EXPECT_TRUE(data.CanUndo());
    EXPECT_TRUE(data.SetTextAs(L"other", OvEditCtrlData::kPlain));
    // A new text clears the history and moves the caret to 0; the length 5 counts the characters
    // of "other".
    EXPECT_FALSE(data.CanUndo());
    EXPECT_EQ(data.Caret(), 0);
    EXPECT_EQ(data.TextLength(), 5);
}

TEST(EditCtrlData, TypingIsOneUndoStepAndRedoBringsItBack)
{
    OvEditCtrlData data;
    data.SetTextAs(L"start", OvEditCtrlData::kPlain);
    data.SetSelection(5, 5);
    // The third argument marks typing: consecutive typed insertions at the caret join into one
    // undo step.
    for (const wchar_t* c : {L" ", L"a", L"b", L"c"}) data.ReplaceSelection(c, OvEditCtrlData::kPlain, true);
    data.SetSelection(0, 0);
    data.ReplaceSelection(L">", OvEditCtrlData::kPlain, true);   // typing elsewhere starts a new step
    EXPECT_STREQ(data.GetTextAs(0).c_str(), L">start abc");
    // The first undo removes only ">", which formed its own step.
    ASSERT_TRUE(data.Undo());
    EXPECT_STREQ(data.GetTextAs(0).c_str(), L"start abc");
    ASSERT_TRUE(data.Undo());
    EXPECT_STREQ(data.GetTextAs(0).c_str(), L"start");
    // Undoing the typing step also puts the caret back where that step began.
    EXPECT_EQ(data.Caret(), 5);
    // Nothing is left to undo after the two steps.
    EXPECT_FALSE(data.Undo());
    ASSERT_TRUE(data.Redo());
    EXPECT_STREQ(data.GetTextAs(0).c_str(), L"start abc");
    // A new edit drops what could be redone.
    data.SetSelection(0, 5);
    // With a selection, DeleteBackward removes the selection rather than one character.
    EXPECT_TRUE(data.DeleteBackward());
    EXPECT_STREQ(data.GetTextAs(0).c_str(), L" abc");
    EXPECT_FALSE(data.CanRedo());
}

TEST(EditCtrlData, DeletingKeepsSurrogatePairsWhole)
{
    OvEditCtrlData data;
    // With a 16-bit wchar_t the character after "a" takes two units, at positions 1 and 2, so "b"
    // is at 3.
    data.SetTextAs(L"a\U0001F600b", OvEditCtrlData::kPlain);
    data.SetSelection(3, 3);
    // From position 3 the backward delete removes both units of the pair, not only its second
    // half.
    EXPECT_TRUE(data.DeleteBackward());
    EXPECT_STREQ(data.GetTextAs(0).c_str(), L"ab");
    data.SetTextAs(L"x\U0001F600", OvEditCtrlData::kPlain);
    data.SetSelection(1, 1);
    // From position 1 the forward delete removes both units; the caret then sits at the end, so
    // the next forward delete returns false.
    EXPECT_TRUE(data.DeleteForward());
    EXPECT_STREQ(data.GetTextAs(0).c_str(), L"x");
    EXPECT_FALSE(data.DeleteForward());
}

TEST(EditCtrlData, MaximumLengthCutsWhatIsInserted)
{
    OvEditCtrlData data;
    data.SetHtml(true);
    // The limit counts characters, not markup.
    data.SetMaxLength(6);
    data.SetTextAs(L"abcd", OvEditCtrlData::kPlain);
    data.SetSelection(4, 4);
    // Four characters leave room for two of "xyz"; ReplaceSelection returns how many it inserted,
    // and the cut keeps the bold tag on "xy".
    EXPECT_EQ(data.ReplaceSelection(L"<b>xyz</b>", OvEditCtrlData::kHtml), 2);
    EXPECT_STREQ(data.GetTextAs(OvEditCtrlData::kHtml).c_str(), L"abcd<b>xy</b>");
    // The text is full at six characters, so nothing is inserted.
    EXPECT_EQ(data.ReplaceSelection(L"q", OvEditCtrlData::kPlain, true), 0);
    data.SetSelection(0, 2);   // replacing makes room
    // The two selected characters are freed first: 6 - 6 + 2 = 2 leaves room for "12" of "123".
    EXPECT_EQ(data.ReplaceSelection(L"123", OvEditCtrlData::kPlain), 2);
    EXPECT_STREQ(data.GetTextAs(OvEditCtrlData::kPlain).c_str(), L"12cdxy");
}

TEST(EditCtrlData, FormattingCommandsToggleStylesAndReplaceSizesAndColours)
{
    OvEditCtrlData data;
    data.SetHtml(true);
    data.SetTextAs(L"one two three", OvEditCtrlData::kPlain);
    data.SetSelection(4, 7);
    // Positions 4 to 7 select "two".
    ASSERT_TRUE(data.ApplyCommand(OvEditCtrlData::kBold));
    EXPECT_STREQ(data.GetTextAs(1).c_str(), L"one <b>two</b> three");
    data.SetSelection(0, 7);   // not all bold: bold is added where missing
    ASSERT_TRUE(data.ApplyCommand(OvEditCtrlData::kBold));
    EXPECT_STREQ(data.GetTextAs(1).c_str(), L"<b>one two</b> three");
    ASSERT_TRUE(data.ApplyCommand(OvEditCtrlData::kBold));   // all bold: removed
    EXPECT_STREQ(data.GetTextAs(1).c_str(), L"one two three");
    data.SetSelection(8, 13);
    // Sizes replace each other rather than nest: after Large and then Small, only size 2 remains.
    ASSERT_TRUE(data.ApplyCommand(OvEditCtrlData::kSizeLarge));
    ASSERT_TRUE(data.ApplyCommand(OvEditCtrlData::kSizeSmall));
    // The colour gets its own font tag inside the size tag.
    ASSERT_TRUE(data.ApplyCommand(OvEditCtrlData::kColourRed));
    EXPECT_STREQ(data.GetTextAs(1).c_str(), L"one two <font size=\"2\"><font color=\"#C00000\">three</font></font>");
    // Each command is one undo step: the two undos remove the colour and Small, leaving Large as
    // size 5.
    ASSERT_TRUE(data.Undo());
    ASSERT_TRUE(data.Undo());
    EXPECT_STREQ(data.GetTextAs(1).c_str(), L"one two <font size=\"5\">three</font>");
    // Plain text has no formatting.
    OvEditCtrlData plain;
    plain.SetTextAs(L"abc", 0);
    plain.SetSelection(0, 3);
    // Without SetHtml(true) the data holds plain text, so formatting commands return false.
    EXPECT_FALSE(plain.ApplyCommand(OvEditCtrlData::kBold));
}

TEST(EditCtrlData, TypingInsideFormattedTextTakesItsTags)
{
    OvEditCtrlData data;
    data.SetHtml(true);
    data.SetTextAs(L"<b>bold</b> plain", OvEditCtrlData::kHtml);
    data.SetSelection(2, 2);
    // The typed character takes the tags at the caret, inside "bold", and as plain input "<" is
    // written back as &lt;.
    data.ReplaceSelection(L"<", OvEditCtrlData::kPlain, true);
    EXPECT_STREQ(data.GetTextAs(1).c_str(), L"<b>bo&lt;ld</b> plain");
}

TEST(EditCtrlData, AnHtmlRangeReopensTheTagsOpenAtItsStart)
{
    OvEditCtrlData data;
    data.SetHtml(true);
    data.SetMultiLine(true);
    data.SetTextAs(L"<b>bold <i>both</i></b> end<br>next", OvEditCtrlData::kHtml);
    // The line break is one position: "bold both end" fills 0 to 12, the break is 13 and "next"
    // starts at 14. Positions 6 and 7 are "ot", inside both b and i, so both tags are opened
    // before the text.
    EXPECT_STREQ(data.GetRange(6, 8, OvEditCtrlData::kHtml).c_str(), L"<b><i>ot</i></b>");
    // From 3 to 16 the range takes "d both end", the break written as "<br />", and "ne".
    EXPECT_STREQ(data.GetRange(3, 16, OvEditCtrlData::kHtml).c_str(), L"<b>d <i>both</i></b> end<br />ne");
    // As plain text the same single-position break is written as the two units "\r\n".
    EXPECT_STREQ(data.GetRange(3, 16, OvEditCtrlData::kPlain).c_str(), L"d both end\r\nne");
}

// The clipboard block

TEST(EditClipboard, HtmlBlockOffsetsAreByteOffsetsAndTheFragmentReadsBack)
{
    // In non-ASCII text the count of UTF-8 bytes differs from the count of UTF-16 units, so
    // offsets counted in units would miss the markers.
    const wchar_t* fragment = L"<b>\u041b\u0438\u0446\u0435\u043d\u0437\u0438\u044f</b> &amp; \u8a31\u53ef";
    const std::string block = OvEditClipboard::MakeHtmlBlock(fragment);
    // rfind from position 0 can only match at the start, so this checks that the block opens with
    // its header.
    ASSERT_EQ(block.rfind("Version:0.9\r\nStartHTML:", 0), 0u);
    // Each offset is written as eight digits after its field name, and stoul reads them as
    // decimal.
    auto field = [&](const char* name) {
        const size_t at = block.find(name);
        EXPECT_NE(at, std::string::npos) << name;
        return std::stoul(block.substr(at + strlen(name), 8));
    };
    const size_t startHtml = field("StartHTML:");
    const size_t endHtml = field("EndHTML:");
    const size_t startFragment = field("StartFragment:");
    const size_t endFragment = field("EndFragment:");
    // StartHTML points just past "<html>" and EndHTML at "</html>"; StartFragment points just past
    // the start comment and EndFragment at the end comment.
    EXPECT_EQ(block.substr(startHtml - 6, 6), "<html>");
    EXPECT_EQ(block.substr(endHtml, 7), "</html>");
    EXPECT_EQ(block.substr(startFragment - 21, 21), "<!--StartFragment -->");
    EXPECT_EQ(block.substr(endFragment, 19), "<!--EndFragment -->");
    // The UTF-8 of the fragment lies between the markers.
    const std::string between = block.substr(startFragment, endFragment - startFragment);
    EXPECT_NE(between.find("\xD0\x9B\xD0\xB8"), std::string::npos);
    OvString read;
    // The size passed here counts the terminating null.
    ASSERT_TRUE(OvEditClipboard::ReadHtmlBlock(block.c_str(), block.size() + 1, read));
    // The fragment comes back with a leading "\r\n" before the original markup.
    EXPECT_STREQ(read.c_str(), (std::wstring(L"\r\n") + fragment).c_str());
}

TEST(EditClipboard, MalformedBlocksGiveNoHtml)
{
    const std::string good = OvEditClipboard::MakeHtmlBlock(L"x");
    OvString fragment;
    // The unchanged block is accepted, this time without its null.
    EXPECT_TRUE(OvEditClipboard::ReadHtmlBlock(good.c_str(), good.size(), fragment));
    std::string version = good;
    // "Version:" is eight bytes, so this replaces "0.9" with "2.0"; that version is refused.
    version.replace(8, 3, "2.0");
    EXPECT_FALSE(OvEditClipboard::ReadHtmlBlock(version.c_str(), version.size(), fragment));
    std::string beyond = good;
    // Puts EndFragment past the end of the data.
    beyond.replace(beyond.find("EndFragment:") + 12, 8, "99999999");
    EXPECT_FALSE(OvEditClipboard::ReadHtmlBlock(beyond.c_str(), beyond.size(), fragment));
    std::string reversed = good;
    // A StartFragment after EndFragment is refused.
    reversed.replace(reversed.find("StartFragment:") + 14, 8, "00000150");
    reversed.replace(reversed.find("EndFragment:") + 12, 8, "00000140");
    EXPECT_FALSE(OvEditClipboard::ReadHtmlBlock(reversed.c_str(), reversed.size(), fragment));
    // Equal offsets mean an empty fragment, which gives no HTML.
    const std::string version10 = "Version:1.0\r\nStartFragment:40\r\nEndFragment:40\r\n";
    EXPECT_FALSE(OvEditClipboard::ReadHtmlBlock(version10.c_str(), version10.size(), fragment));   // empty
    // A header without offset fields is refused.
    const std::string noFields = "Version:1.0\r\n<b>x</b>";
    EXPECT_FALSE(OvEditClipboard::ReadHtmlBlock(noFields.c_str(), noFields.size(), fragment));
    // Data cut short by its size are never read past.
    EXPECT_FALSE(OvEditClipboard::ReadHtmlBlock(good.c_str(), 20, fragment));
}

}  // namespace
