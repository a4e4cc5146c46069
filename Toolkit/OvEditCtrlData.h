#pragma once
// The text model of the edit control: the tokens, the selection, the undo and redo states and
// the settings. Positions count characters of the text ("\n" is one character).

#include "Toolkit/OvEditCtrlToken.h"

#include <vector>

// One undo or redo step: the tokens and the selection as they were.
struct OvEditCtrlState {
    std::vector<OvEditCtrlTextToken> tokens;
    int anchor = 0;
    int caret = 0;
};

class OvEditCtrlData {
public:
    enum Mode { kEditable = 0, kStatic = 1, kReadOnly = 2 };
    enum Format { kPlain = 0, kHtml = 1 };
    // The formatting commands of HTML text.
    enum Command {
        kBold, kItalic, kUnderline, kSizeSmall, kSizeMedium, kSizeLarge,
        kColourBlack, kColourRed, kColourGreen, kColourBlue,
    };
    static constexpr int kUndoLimit = 200;

    OvEditCtrlData() = default;
    virtual ~OvEditCtrlData() = default;

    // Settings.
    void SetMultiLine(bool on) { multiLine_ = on; OnSettingsChanged(); }
    bool IsMultiLine() const { return multiLine_; }
    void SetTabsAllowed(bool on) { tabsAllowed_ = on; OnSettingsChanged(); }
    bool TabsAllowed() const { return tabsAllowed_; }
    void SetMode(int mode) { mode_ = mode; OnSettingsChanged(); }
    int GetMode() const { return mode_; }
    void SetHtml(bool on) { html_ = on; OnSettingsChanged(); }
    bool IsHtml() const { return html_; }
    void SetMaxLength(int length) { maxLength_ = length; }
    int MaxLength() const { return maxLength_; }
    void SetDisplayFlag(bool on) { displayFlag_ = on; OnSettingsChanged(); }
    bool DisplayFlag() const { return displayFlag_; }

    // The whole text: nothing happens when the present text in that format equals it; otherwise
    // the tokens are replaced, the selection goes to the start and the undo history is cleared.
    // False when nothing changed.
    bool SetTextAs(const wchar_t* text, int format);
    // The text as plain text ("\r\n" line breaks) or as HTML.
    OvString GetTextAs(int format) const;
    // A range as plain text ("\r\n" line breaks) or as HTML that first opens the tags open at its
    // start.
    OvString GetRange(int from, int to, int format) const;
    // The characters with "\n" line breaks (cached).
    const OvString& Characters() const;
    int TextLength() const;
    const std::vector<OvEditCtrlTextToken>& Tokens() const { return tokens_; }
    // The tags open at a position (those of the character before it, or after it at the start).
    OvEditCtrlTagStack TagsAt(int position) const;

    // Selection: the anchor stays, the caret moves. Positions are clamped to the text.
    void SetSelection(int anchor, int caret);
    int Anchor() const { return anchor_; }
    int Caret() const { return caret_; }
    int SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    int SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    bool HasSelection() const { return anchor_ != caret_; }

    // Editing (recorded for undo; typing continues one undo step). Replaces the selection with
    // the text, normalised for the settings; the number of characters inserted.
    int ReplaceSelection(const wchar_t* text, int format, bool typing = false);
    // Deletes the selection, or else the character before (backward) or after the caret.
    bool DeleteBackward();
    bool DeleteForward();
    // Applies a formatting command to the selection (HTML text only); toggles bold, italic and
    // underline when the whole selection has them.
    bool ApplyCommand(int command);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    bool Undo();
    bool Redo();

    // Text normalised for insertion under the settings (see the source for the steps). The
    // maximum length is applied to the characters read from it (ReplaceSelection).
    OvString Normalise(const wchar_t* text, int format) const;

    // Reads HTML into tokens (text and line-break characters under their tags, opened on top of
    // base). Tags of unknown names and markup that cannot be read are text. Reads exactly length
    // units of text.
    static std::vector<OvEditCtrlTextToken> ReadHtml(const wchar_t* text, int length, const OvEditCtrlTagStack& base);
    // Writes tokens as HTML: entities, "<br />" for "\n", tags opened and closed around runs.
    static OvString WriteHtml(const std::vector<OvEditCtrlTextToken>& tokens);
    // Merges neighbours with the same tags and drops empty tokens.
    static void Compact(std::vector<OvEditCtrlTextToken>& tokens);

protected:
    // Called after every change of the text or the selection.
    virtual void OnTextChanged() {}
    virtual void OnSelectionChanged() {}
    virtual void OnSettingsChanged() {}

private:
    // The tokens of inserted text at a position (normalised, under the tags open there).
    std::vector<OvEditCtrlTextToken> TokensFor(const wchar_t* text, int format, int position) const;
    void PushUndo(bool typing);
    void Restore(const OvEditCtrlState& state);
    // Splits the token holding position so that a token begins there; the index of that token.
    size_t SplitAt(int position);
    void DeleteRange(int from, int to);
    int InsertTokens(int position, std::vector<OvEditCtrlTextToken> tokens);
    void Changed();

    std::vector<OvEditCtrlTextToken> tokens_;
    mutable OvString characters_;
    mutable bool charactersValid_ = true;
    int anchor_ = 0;
    int caret_ = 0;
    std::vector<OvEditCtrlState> undo_;
    std::vector<OvEditCtrlState> redo_;
    bool typingOpen_ = false;   // the last step was typing that ended at the caret
    int typingEnd_ = -1;

    bool multiLine_ = false;
    bool tabsAllowed_ = false;
    int mode_ = kEditable;
    bool html_ = false;
    int maxLength_ = -1;
    bool displayFlag_ = true;
};
