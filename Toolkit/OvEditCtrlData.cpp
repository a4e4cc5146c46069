/*
 * Converts between the control's HTML subset and a list of tokens, each a run of text with a
 * shared stack of open tags, and keeps that list with a cached flat string, a selection (anchor,
 * caret) and undo and redo snapshots. Incoming text goes through Normalise, then TokensFor
 * (ReadHtml, or a single plain token), then InsertTokens at the token boundary that SplitAt makes,
 * and Compact then merges neighbours. Every edit takes a PushUndo snapshot before changing
 * tokens_, then calls Changed (cache invalidated, OnTextChanged) and OnSelectionChanged. Positions
 * are UTF-16 unit offsets into Characters().
 */
#include "Toolkit/OvEditCtrlData.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

// Tag names accept ASCII letters and digits only, so a name such as "my-tag" stops reading at the
// '-'.
bool IsNameChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// Attribute names also allow '-', '_' and ':', as in "data-x" or "xml:lang".
bool IsAttributeNameChar(wchar_t c)
{
    return IsNameChar(c) || c == L'-' || c == L'_' || c == L':';
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Whether text[at, length) begins with the literal.
bool At(const wchar_t* text, int length, int at, const wchar_t* literal)
{
    for (int i = 0; literal[i]; ++i)
        if (at + i >= length || text[at + i] != literal[i]) return false;
    return true;
}

// A character reference at text[at] ("&amp;", "&#x41;", "&#65;"): the character and the units
// it takes, or 0 when there is none.
int ReadEntity(const wchar_t* text, int length, int at, wchar_t& character)
{
    static const struct {
        const wchar_t* name;
        wchar_t character;
    } kNamed[] = {{L"&quot;", L'"'}, {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}};
    for (const auto& entity : kNamed) {
        if (At(text, length, at, entity.name)) {
            character = entity.character;
            return static_cast<int>(std::wcslen(entity.name));
        }
    }
    // The numeric form is "&#", an optional 'x' or 'X', digits, then ';' directly after the
    // digits.
    if (!At(text, length, at, L"&#")) return 0;
    int i = at + 2;
    const bool hex = i < length && (text[i] == L'x' || text[i] == L'X');
    if (hex) ++i;
    unsigned value = 0;
    int digits = 0;
    // Eight digits at most keeps value within unsigned (99,999,999 or 0xFFFFFFFF); a ninth digit
    // leaves i on a digit instead of ';', so the reference is rejected.
    for (; i < length && digits < 8; ++i, ++digits) {
        const wchar_t c = text[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (hex && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else if (hex && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else break;
        value = value * (hex ? 16 : 10) + digit;
    }
    // Zero, a missing ';' and anything beyond 0xFFFF (which one wchar_t cannot hold) give 0, so
    // the caller keeps the '&' as text.
    if (digits == 0 || i >= length || text[i] != L';' || value == 0 || value > 0xFFFF) return 0;
    // Surrogate code points on their own are rejected.
    if (value >= 0xD800 && value <= 0xDFFF) return 0;
    // Control characters become '?', as Normalise does for raw input.
    character = value < 0x20 ? L'?' : static_cast<wchar_t>(value);
    // For "&#x41;" at 0, i stops on ';' at 5, so 6 units are used and character is 'A'.
    return i + 1 - at;
}

// An opening tag at text[at] ('<' already seen); the units it takes, or 0 when it cannot be read.
int ReadOpeningTag(const wchar_t* text, int length, int at, OvEditCtrlTag& tag, bool& selfClosed)
{
    // The name must follow '<' directly, so "< b>" returns 0 and stays text.
    int i = at + 1;
    const int nameStart = i;
    while (i < length && IsNameChar(text[i])) ++i;
    if (i == nameStart) return 0;
    tag = OvEditCtrlTag(OvString(text + nameStart, i - nameStart));
    selfClosed = false;
    // Reads attributes until '>' or "/>"; any malformed part or running out of text returns 0, and
    // the whole tag is then kept as text.
    for (;;) {
        while (i < length && IsBlank(text[i])) ++i;
        if (i >= length) return 0;
        if (text[i] == L'>') return i + 1 - at;
        if (text[i] == L'/') {
            if (i + 1 < length && text[i + 1] == L'>') {
                selfClosed = true;
                return i + 2 - at;
            }
            // A '/' not followed by '>' makes the tag unreadable.
            return 0;
        }
        const int attributeStart = i;
        while (i < length && IsAttributeNameChar(text[i])) ++i;
        // A character that cannot start an attribute name, such as a stray quote, makes the tag
        // unreadable.
        if (i == attributeStart) return 0;
        const OvString name(text + attributeStart, i - attributeStart);
        while (i < length && IsBlank(text[i])) ++i;
        // An attribute without '=' gets an empty value, as in "<font bold>".
        OvString value;
        if (i < length && text[i] == L'=') {
            ++i;
            while (i < length && IsBlank(text[i])) ++i;
            if (i >= length) return 0;
            int valueStart;
            int valueEnd;
            // A quoted value runs to the matching quote and may hold blanks and '>'; an unclosed
            // quote makes the tag unreadable.
            if (text[i] == L'"' || text[i] == L'\'') {
                const wchar_t quote = text[i];
                valueStart = ++i;
                while (i < length && text[i] != quote) ++i;
                if (i >= length) return 0;
                valueEnd = i++;
            } else {
                valueStart = i;
                // An unquoted value ends at a blank, '>', '<' or a quote.
                while (i < length && !IsBlank(text[i]) && text[i] != L'>' && text[i] != L'"' && text[i] != L'\'' &&
                       text[i] != L'<')
                    ++i;
                valueEnd = i;
            }
            // Character references are decoded inside the value; ReadEntity is bounded by
            // valueEnd, so a reference cannot reach past the value, and an unreadable '&' is kept
            // as written.
            for (int v = valueStart; v < valueEnd;) {
                wchar_t character;
                const int used = text[v] == L'&' ? ReadEntity(text, valueEnd, v, character) : 0;
                if (used) {
                    value.Append(character);
                    v += used;
                } else {
                    value.Append(text[v++]);
                }
            }
        }
        tag.AddAttribute(name, value);
    }
}

// A closing tag "</name>" at text[at]: the units it takes and its name, or 0.
int ReadClosingTag(const wchar_t* text, int length, int at, OvString& name)
{
    // Skips "</"; the name is lowercased before it is compared with the names of the open tags.
    int i = at + 2;
    const int nameStart = i;
    while (i < length && IsNameChar(text[i])) ++i;
    if (i == nameStart) return 0;
    name = OvString(text + nameStart, i - nameStart);
    name.MakeLower();
    while (i < length && IsBlank(text[i])) ++i;
    // Only blanks may come between the name and '>', so a closing tag with attributes is
    // unreadable.
    if (i >= length || text[i] != L'>') return 0;
    return i + 1 - at;
}

// "<br>", "<br/>", "<br />" (any case, blanks allowed): the units it takes, or 0.
int ReadLineBreak(const wchar_t* text, int length, int at)
{
    // Needs "<br" followed by at least one more unit, with "br" in any case; "<brx>" returns 0
    // here and is then tried as an opening tag.
    if (at + 2 >= length || (text[at + 1] != L'b' && text[at + 1] != L'B') || (text[at + 2] != L'r' && text[at + 2] != L'R'))
        return 0;
    int i = at + 3;
    while (i < length && IsBlank(text[i])) ++i;
    if (i < length && text[i] == L'/') ++i;
    while (i < length && IsBlank(text[i])) ++i;
    if (i >= length || text[i] != L'>') return 0;
    return i + 1 - at;
}

// No tags is stored as a null stack, not an empty vector; each other stack is a new immutable
// vector shared by every token read under it.
OvEditCtrlTagStack MakeStack(const std::vector<OvEditCtrlTag>& tags)
{
    if (tags.empty()) return nullptr;
    return std::make_shared<const std::vector<OvEditCtrlTag>>(tags);
}

}  // namespace

// Reading HTML

std::vector<OvEditCtrlTextToken> OvEditCtrlData::ReadHtml(const wchar_t* text, int length, const OvEditCtrlTagStack& base)
{
    // The base is the stack at the insertion point, so inserted HTML nests inside the formatting
    // around it.
    std::vector<OvEditCtrlTextToken> tokens;
    if (!text || length <= 0) return tokens;
    // baseCount marks the inherited entries, which no closing tag in this text can remove; a
    // "</b>" in pasted text does not end a bold around the caret.
    std::vector<OvEditCtrlTag> open = base ? *base : std::vector<OvEditCtrlTag>();
    const size_t baseCount = open.size();
    OvEditCtrlTagStack current = base;
    OvString run;
    // Called before every stack change, so each run carries the stack that was in effect while it
    // was read.
    auto flush = [&]() {
        if (!run.IsEmpty()) tokens.emplace_back(run, current);
        run.Empty();
    };
    int i = 0;
    while (i < length) {
        const wchar_t c = text[i];
        if (c == L'<') {
            if (i + 1 < length && text[i + 1] == L'/') {
                OvString name;
                if (const int used = ReadClosingTag(text, length, i, name); used && OvEditCtrlTag::IsKnownName(name)) {
                    // Closes the most recent tag of that name opened here; other closings are ignored.
                    for (size_t k = open.size(); k > baseCount; --k) {
                        if (open[k - 1].Name().Equals(name)) {
                            flush();
                            open.erase(open.begin() + static_cast<long>(k - 1));
                            current = MakeStack(open);
                            break;
                        }
                    }
                    i += used;
                    continue;
                }
            } else if (const int used = ReadLineBreak(text, length, i)) {
                // A line break only adds "\n" to the run; TokensFor turns it into a blank for
                // single-line controls.
                run.Append(L'\n');
                i += used;
                continue;
            } else {
                OvEditCtrlTag tag;
                bool selfClosed = false;
                if (const int used = ReadOpeningTag(text, length, i, tag, selfClosed);
                    used && OvEditCtrlTag::IsKnownName(tag.Name())) {
                    // A known self-closed tag such as "<b/>" is used up with no effect.
                    if (!selfClosed) {
                        flush();
                        open.push_back(tag);
                        current = MakeStack(open);
                    }
                    i += used;
                    continue;
                }
            }
            run.Append(c);   // markup that cannot be read is text
            ++i;
        } else if (c == L'&') {
            wchar_t character;
            if (const int used = ReadEntity(text, length, i, character)) {
                run.Append(character);
                i += used;
            } else {
                run.Append(c);
                ++i;
            }
        } else if (c == L'\r' || c == L'\n') {
            // Raw line breaks are dropped, so only "<br>" makes new lines in HTML.
            ++i;
        } else {
            // A NUL unit becomes '?'.
            run.Append(c == 0 ? L'?' : c);
            ++i;
        }
    }
    flush();
    // Compact merges neighbouring runs whose stacks SameTags accepts and drops empty ones.
    Compact(tokens);
    return tokens;
}

// Writes only the tag changes between tokens: the common prefix of the open stack is kept, the
// rest is closed innermost first and the new tags are opened. From open [b, i] to a token with [b,
// u], it writes i's closing text and then u's opening text.
OvString OvEditCtrlData::WriteHtml(const std::vector<OvEditCtrlTextToken>& tokens)
{
    OvString out;
    std::vector<const OvEditCtrlTag*> open;
    for (const OvEditCtrlTextToken& token : tokens) {
        // Empty tokens are skipped so they cause no closing or reopening.
        if (token.Text().IsEmpty()) continue;
        const size_t count = TagCount(token.Tags());
        size_t common = 0;
        while (common < open.size() && common < count && *open[common] == (*token.Tags())[common]) ++common;
        while (open.size() > common) {
            out += open.back()->ClosingText();
            open.pop_back();
        }
        for (size_t k = common; k < count; ++k) {
            open.push_back(&(*token.Tags())[k]);
            out += open.back()->OpeningText();
        }
        out += OvEditCtrlTextToken::EscapeHtml(token.Text(), true, token.Length());
    }
    // Closes whatever is still open so the output ends balanced.
    while (!open.empty()) {
        out += open.back()->ClosingText();
        open.pop_back();
    }
    return out;
}

// Keeps the token order; tokens moved out of the input are discarded by the swap.
void OvEditCtrlData::Compact(std::vector<OvEditCtrlTextToken>& tokens)
{
    std::vector<OvEditCtrlTextToken> merged;
    merged.reserve(tokens.size());
    for (OvEditCtrlTextToken& token : tokens) {
        if (token.Text().IsEmpty()) continue;
        if (!merged.empty() && SameTags(merged.back().Tags(), token.Tags()))
            merged.back().SetText(merged.back().Text() + token.Text());
        else
            merged.push_back(std::move(token));
    }
    tokens.swap(merged);
}

// Normalising


// 1. In HTML mode, HTML input has its line-break tags read as such (the reader takes "<br>",
//    "<br/>" and "<br />") and tabs become blanks; plain input is kept as characters (the
//    equivalent of escaping it).
// 2. Line breaks ("\r\n", "\r", "\n") become a blank without multi-line and in HTML input,
//    otherwise "\n".
// 3. Without tabs allowed each tab becomes four blanks.
// 4. Every other control character becomes '?'.
OvString OvEditCtrlData::Normalise(const wchar_t* text, int format) const
{
    OvString out;
    if (!text) return out;
    const bool htmlInput = format == kHtml;
    const int length = static_cast<int>(std::wcslen(text));
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            // "\r\n" counts as one break, while "\r\r" gives two.
            if (c == L'\r' && i + 1 < length && text[i + 1] == L'\n') ++i;
            // In HTML input a raw break is a blank, because "<br>" carries the breaks there.
            out.Append(!multiLine_ || htmlInput ? L' ' : L'\n');
        } else if (c == L'\t') {
            if (htmlInput)
                out.Append(L' ');
            else if (tabsAllowed_)
                out.Append(c);
            else
                out.Append(L"    ");
        } else if (c < 0x20 || c == 0x7F) {
            out.Append(L'?');
        } else {
            out.Append(c);
        }
    }
    return out;
}

// Text

const OvString& OvEditCtrlData::Characters() const
{
    // The cache is rebuilt lazily after charactersValid_ is cleared, by copying every token into
    // one buffer of the exact total length.
    if (!charactersValid_) {
        int total = 0;
        for (const OvEditCtrlTextToken& token : tokens_) total += token.Length();
        OvString all;
        wchar_t* buffer = all.GetBuffer(total);
        int at = 0;
        for (const OvEditCtrlTextToken& token : tokens_) {
            std::wmemcpy(buffer + at, token.Text().c_str(), static_cast<size_t>(token.Length()));
            at += token.Length();
        }
        all.ReleaseBuffer(total);
        characters_ = all;
        charactersValid_ = true;
    }
    return characters_;
}

int OvEditCtrlData::TextLength() const
{
    return Characters().Length();
}

OvString OvEditCtrlData::GetTextAs(int format) const
{
    return GetRange(0, TextLength(), format);
}

OvString OvEditCtrlData::GetRange(int from, int to, int format) const
{
    // from is clamped to [0, length] and to to [from, length], so a reversed range gives empty
    // text.
    const int length = TextLength();
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    // HTML keeps each overlapping slice with its token's stack and writes it through WriteHtml.
    if (format == kHtml) {
        std::vector<OvEditCtrlTextToken> range;
        int start = 0;
        for (const OvEditCtrlTextToken& token : tokens_) {
            const int end = start + token.Length();
            const int a = std::max(from, start);
            const int b = std::min(to, end);
            if (a < b) range.emplace_back(token.Text().Mid(a - start, b - a), token.Tags());
            start = end;
            // Stops at the first token reaching past to.
            if (start >= to) break;
        }
        return WriteHtml(range);
    }
    const OvString& all = Characters();
    OvString out;
    int plain = from;
    // Plain text turns each "\n" into "\r\n"; "ab\ncd" over 0..5 gives "ab", "\r\n", "cd".
    for (int i = from; i < to; ++i) {
        if (all[i] != L'\n') continue;
        out.Append(all.c_str() + plain, i - plain);
        out.Append(L"\r\n");
        plain = i + 1;
    }
    out.Append(all.c_str() + plain, to - plain);
    return out;
}

OvEditCtrlTagStack OvEditCtrlData::TagsAt(int position) const
{
    int start = 0;
    // Uses the character before the position, so typing at the end of a bold word stays bold;
    // position 0 uses the first character. Past the end it is the last token's stack, and with no
    // tokens it is null.
    const int wanted = position > 0 ? position - 1 : 0;
    for (const OvEditCtrlTextToken& token : tokens_) {
        if (wanted < start + token.Length()) return token.Tags();
        start += token.Length();
    }
    return tokens_.empty() ? nullptr : tokens_.back().Tags();
}

bool OvEditCtrlData::SetTextAs(const wchar_t* text, int format)
{
    // Text equal to the current text in that format changes nothing, keeping undo and the
    // selection; null counts as empty.
    if (GetTextAs(format).Equals(text ? text : L"")) return false;
    tokens_.clear();
    undo_.clear();
    redo_.clear();
    typingOpen_ = false;
    anchor_ = caret_ = 0;
    charactersValid_ = false;
    // With tokens_ cleared, TagsAt(0) is null, so new text inherits no formatting.
    InsertTokens(0, TokensFor(text, format, 0));
    Changed();
    OnSelectionChanged();
    return true;
}

// Selection

void OvEditCtrlData::SetSelection(int anchor, int caret)
{
    // Both ends are clamped, the anchor may lie after the caret, and nothing is signalled when
    // both ends are unchanged.
    const int length = TextLength();
    anchor = std::clamp(anchor, 0, length);
    caret = std::clamp(caret, 0, length);
    if (anchor == anchor_ && caret == caret_) return;
    anchor_ = anchor;
    caret_ = caret;
    OnSelectionChanged();
}

// Editing

void OvEditCtrlData::PushUndo(bool typing)
{
    // Typing is merged into one undo step: with "abc" typed, the 'a' pushes a snapshot and sets
    // typingEnd_ to 1, then 'b' at caret 1 with no selection pushes none, so one Undo removes all
    // three.
    if (typing && typingOpen_ && typingEnd_ == caret_ && !HasSelection()) return;
    OvEditCtrlState state;
    state.tokens = tokens_;
    state.anchor = anchor_;
    state.caret = caret_;
    undo_.push_back(std::move(state));
    // The history holds at most kUndoLimit snapshots, dropping the oldest.
    if (undo_.size() > static_cast<size_t>(kUndoLimit)) undo_.erase(undo_.begin());
    // Any new edit makes redo impossible.
    redo_.clear();
}

void OvEditCtrlData::Restore(const OvEditCtrlState& state)
{
    tokens_ = state.tokens;
    charactersValid_ = false;
    anchor_ = state.anchor;
    caret_ = state.caret;
    // The next typed character starts a new undo step.
    typingOpen_ = false;
    Changed();
    OnSelectionChanged();
}

bool OvEditCtrlData::Undo()
{
    if (undo_.empty()) return false;
    // The present state moves to the other stack first, so Undo and Redo can alternate.
    OvEditCtrlState now{tokens_, anchor_, caret_};
    redo_.push_back(std::move(now));
    const OvEditCtrlState state = std::move(undo_.back());
    undo_.pop_back();
    Restore(state);
    return true;
}

bool OvEditCtrlData::Redo()
{
    if (redo_.empty()) return false;
    OvEditCtrlState now{tokens_, anchor_, caret_};
    undo_.push_back(std::move(now));
    const OvEditCtrlState state = std::move(redo_.back());
    redo_.pop_back();
    Restore(state);
    return true;
}

// Returns the index of the first token starting at position, splitting the token that spans it.
// With "abc","de", SplitAt(1) gives "a","bc","de" and returns 1; SplitAt(3) returns 1 with no
// split, and a position past the end returns the size.
size_t OvEditCtrlData::SplitAt(int position)
{
    int start = 0;
    for (size_t i = 0; i < tokens_.size(); ++i) {
        const int length = tokens_[i].Length();
        if (position <= start) return i;
        if (position < start + length) {
            OvEditCtrlTextToken tail(tokens_[i].Text().Mid(position - start), tokens_[i].Tags());
            tokens_[i].SetText(tokens_[i].Text().Left(position - start));
            tokens_.insert(tokens_.begin() + static_cast<long>(i) + 1, std::move(tail));
            return i + 1;
        }
        start += length;
    }
    return tokens_.size();
}

void OvEditCtrlData::DeleteRange(int from, int to)
{
    if (from >= to) return;
    // Splitting at from does not move later positions, so the index from SplitAt(to) still holds
    // and first is never after last.
    const size_t first = SplitAt(from);
    const size_t last = SplitAt(to);
    tokens_.erase(tokens_.begin() + static_cast<long>(first), tokens_.begin() + static_cast<long>(last));
    // The tokens on either side of the gap may now merge.
    Compact(tokens_);
    charactersValid_ = false;
}

int OvEditCtrlData::InsertTokens(int position, std::vector<OvEditCtrlTextToken> tokens)
{
    int count = 0;
    for (const OvEditCtrlTextToken& token : tokens) count += token.Length();
    // Returns the number of units inserted; when all tokens are empty nothing is inserted.
    if (count == 0) return 0;
    const size_t at = SplitAt(position);
    tokens_.insert(tokens_.begin() + static_cast<long>(at), std::make_move_iterator(tokens.begin()),
                   std::make_move_iterator(tokens.end()));
    Compact(tokens_);
    charactersValid_ = false;
    return count;
}

void OvEditCtrlData::Changed()
{
    charactersValid_ = false;
    OnTextChanged();
}

std::vector<OvEditCtrlTextToken> OvEditCtrlData::TokensFor(const wchar_t* text, int format, int position) const
{
    const OvString normal = Normalise(text, format);
    std::vector<OvEditCtrlTextToken> tokens;
    if (format == kHtml) {
        // HTML starts from the stack at the position, and plain text takes that stack only in HTML
        // mode.
        tokens = ReadHtml(normal, normal.Length(), TagsAt(position));
        // In a single-line control the "\n" from "<br>" becomes a blank.
        if (!multiLine_)
            for (OvEditCtrlTextToken& token : tokens) {
                OvString line = token.Text();
                if (line.ReplaceChar(L'\n', L' ')) token.SetText(line);
            }
    } else if (!normal.IsEmpty()) {
        tokens.emplace_back(normal, html_ ? TagsAt(position) : nullptr);
    }
    return tokens;
}

int OvEditCtrlData::ReplaceSelection(const wchar_t* text, int format, bool typing)
{
    const int from = SelectionStart();
    const int to = SelectionEnd();
    std::vector<OvEditCtrlTextToken> tokens = TokensFor(text, format, from);
    // The maximum length cuts what is inserted.
    if (maxLength_ >= 0) {
        // room counts the units left after the selection is removed: with maxLength_ 10, 8 units
        // and 2 selected, room is 4, so "abc","def" become "abc","d".
        int room = std::max(0, maxLength_ - (TextLength() - (to - from)));
        for (OvEditCtrlTextToken& token : tokens) {
            if (token.Length() > room) token.SetText(token.Text().Left(room));
            room -= token.Length();
        }
        Compact(tokens);
    }
    // With nothing to insert and nothing selected, no undo step is taken; an empty insert over a
    // selection still deletes it.
    if (tokens.empty() && from == to) return 0;
    PushUndo(typing);
    DeleteRange(from, to);
    const int count = InsertTokens(from, std::move(tokens));
    anchor_ = caret_ = from + count;
    typingOpen_ = typing;
    typingEnd_ = caret_;
    Changed();
    OnSelectionChanged();
    return count;
}

bool OvEditCtrlData::DeleteBackward()
{
    int from = SelectionStart();
    const int to = SelectionEnd();
    if (from == to) {
        if (from == 0) return false;
        const OvString& all = Characters();
        // A surrogate pair is deleted as one character.
        from -= (from >= 2 && IS_LOW_SURROGATE(all[from - 1]) && IS_HIGH_SURROGATE(all[from - 2])) ? 2 : 1;
    }
    PushUndo(false);
    DeleteRange(from, to);
    anchor_ = caret_ = from;
    typingOpen_ = false;
    Changed();
    OnSelectionChanged();
    return true;
}

bool OvEditCtrlData::DeleteForward()
{
    const int from = SelectionStart();
    int to = SelectionEnd();
    if (from == to) {
        const OvString& all = Characters();
        if (to >= all.Length()) return false;
        // A surrogate pair is deleted as one character.
        to += (to + 1 < all.Length() && IS_HIGH_SURROGATE(all[to]) && IS_LOW_SURROGATE(all[to + 1])) ? 2 : 1;
    }
    PushUndo(false);
    DeleteRange(from, to);
    anchor_ = caret_ = from;
    typingOpen_ = false;
    Changed();
    OnSelectionChanged();
    return true;
}

bool OvEditCtrlData::ApplyCommand(int command)
{
    // Formatting needs HTML mode and a selection.
    if (!html_ || !HasSelection()) return false;
    OvEditCtrlTag tag;
    const wchar_t* fontAttribute = nullptr;
    switch (command) {
    case kBold: tag = OvEditCtrlTag(L"b"); break;
    case kItalic: tag = OvEditCtrlTag(L"i"); break;
    case kUnderline: tag = OvEditCtrlTag(L"u"); break;
    case kSizeSmall: tag = OvEditCtrlTag(L"font", L"size", L"2"); fontAttribute = L"size"; break;
    case kSizeMedium: tag = OvEditCtrlTag(L"font", L"size", L"3"); fontAttribute = L"size"; break;
    case kSizeLarge: tag = OvEditCtrlTag(L"font", L"size", L"5"); fontAttribute = L"size"; break;
    case kColourBlack: tag = OvEditCtrlTag(L"font", L"color", L"#000000"); fontAttribute = L"color"; break;
    case kColourRed: tag = OvEditCtrlTag(L"font", L"color", L"#C00000"); fontAttribute = L"color"; break;
    case kColourGreen: tag = OvEditCtrlTag(L"font", L"color", L"#008000"); fontAttribute = L"color"; break;
    case kColourBlue: tag = OvEditCtrlTag(L"font", L"color", L"#0000C0"); fontAttribute = L"color"; break;
    default: return false;
    }
    PushUndo(false);
    typingOpen_ = false;
    // After both splits, tokens [first, last) cover exactly the selection.
    const size_t first = SplitAt(SelectionStart());
    const size_t last = SplitAt(SelectionEnd());
    // A style tag is removed when the whole selection has it, else added where missing.
    auto has = [&](const OvEditCtrlTextToken& token) {
        if (!token.Tags()) return false;
        for (const OvEditCtrlTag& open : *token.Tags())
            if (open.Name().Equals(tag.Name())) return true;
        return false;
    };
    // Font commands never toggle off; for b, i and u, all stays true only when every selected
    // token carries the tag.
    bool all = !fontAttribute;
    for (size_t i = first; i < last && all; ++i) all = has(tokens_[i]);
    for (size_t i = first; i < last; ++i) {
        std::vector<OvEditCtrlTag> tags = tokens_[i].Tags() ? *tokens_[i].Tags() : std::vector<OvEditCtrlTag>();
        if (fontAttribute) {
            // A font tag holding only this attribute is replaced; one that also holds other
            // attributes stays, and the new tag goes on top.
            tags.erase(std::remove_if(tags.begin(), tags.end(),
                                      [&](const OvEditCtrlTag& t) {
                                          return t.Name().Equals(L"font") && t.HasAttribute(fontAttribute) &&
                                                 t.Attributes().size() == 1;
                                      }),
                       tags.end());
            tags.push_back(tag);
        } else if (all) {
            // Every tag of that name is removed, with or without attributes.
            tags.erase(std::remove_if(tags.begin(), tags.end(), [&](const OvEditCtrlTag& t) { return t.Name().Equals(tag.Name()); }),
                       tags.end());
        } else if (!has(tokens_[i])) {
            tags.push_back(tag);
        }
        tokens_[i].SetTags(MakeStack(tags));
    }
    // Merges selected tokens with neighbours that now share a stack; the selection positions are
    // unchanged, so only Changed is signalled.
    Compact(tokens_);
    Changed();
    return true;
}
