#pragma once
// The toolkit's text box: a windowless control holding its text as tokens (OvEditCtrlData),
// shown as plain text or its HTML subset, editable, read-only or static, on one line or on many
// with a vertical scroll bar. Selection with the mouse and the keyboard, copying as plain text
// and "HTML Format", and in editable mode typing, the formatting commands, undo and redo, and a
// list of suggestions under it while the user types.
//
// A multi-line read-only box (the licence):
//     auto* box = OvEditCtrl::Add(page, RECT{...});
//     box->SetMultiLine(true);
//     box->SetMode(OvEditCtrl::kReadOnly);
//     box->SetText(licence, OvEditCtrl::kPlain);   // or kHtml

#include "Core/Text/OvStringArray.h"
#include "Toolkit/OvControlWnd.h"
#include "Toolkit/OvEditCtrlData.h"
#include "Toolkit/OvEditCtrlTextDrawFormat.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class OvEditSuggestion;
class OvScrollbar;

class OvEditCtrl : public OvControlWnd, public OvEditCtrlData {
public:
    OV_WND_TYPE(OvEditCtrl, OvControlWnd)

    // Callback codes fired on the control: the text changed (first: 1 when typed), a link was
    // clicked (a query: a handled query keeps the control from opening it; second: the target as
    // const wchar_t*), a suggestion was taken (first: its index among the entries), the view
    // scrolled (first: the new position).
    enum Event { kTextChanged = 1101, kLinkClicked = 1102, kSuggestionTaken = 1103, kScrolled = 1104 };
    // Context menu entries.
    enum MenuCommand {
        kMenuBold = 1, kMenuItalic, kMenuUnderline, kMenuSmall, kMenuMedium, kMenuLarge,
        kMenuBlack, kMenuRed, kMenuGreen, kMenuBlue, kMenuView,
        kMenuCut = 20, kMenuCopy, kMenuPaste, kMenuDelete, kMenuUndo, kMenuRedo, kMenuSelectAll,
    };
    // Timers of the control.
    enum Timer : UINT { kCaretTimer = 1, kDragTimer = 2 };

    OvEditCtrl();
    ~OvEditCtrl() override;

    // Creates an edit control in parent at rect (in the parent's client coordinates), adds it as
    // an owned child and sets its initial plain text.
    static OvEditCtrl* Add(OvCompositeWnd* parent, const RECT& rect, const wchar_t* text = L"");

    // The text in a format (kPlain, kHtml); setting it clears the undo history and puts the caret
    // at the end of an editable text, at the start of any other.
    void SetText(const wchar_t* text, int format);
    OvString GetText(int format) const { return GetTextAs(format); }
    void SetText(const wchar_t* text) override { SetText(text, kPlain); }
    OvString GetText() const override { return GetTextAs(kPlain); }
    // The name screen readers are told (the value is the text).
    void SetAccessibleName(const wchar_t* name) { accName_ = name; }

    // Clipboard and editing commands (editing only in editable mode).
    bool Copy();
    bool Cut();
    bool Paste();
    void SelectAll();
    // Runs a context menu command; false when it is not available in this mode.
    bool RunMenuCommand(int command);
    // The context menu entries (command, text) in their order for the present mode and text.
    std::vector<std::pair<int, OvString>> ContextMenuEntries() const;

    // Scrolling: the first visible pixel row, its largest value and the visible height.
    int ScrollPos() const { return scrollY_; }
    int ScrollMax();
    int PageHeight() const;
    void SetScrollPos(int y);
    void ScrollBy(int dy) { SetScrollPos(scrollY_ + dy); }
    int LineHeight();
    // The inner rectangle where the text is drawn (without the margin and the scroll bar).
    RECT TextRect();
    // Whether the vertical scroll bar is shown and its rectangle (client coordinates).
    bool ScrollBarShown();
    RECT ScrollBarRect();
    OvScrollbar* ScrollBar() const { return bar_; }
    // The caret's rectangle in client coordinates.
    RECT CaretRect();
    // The layout (made when needed).
    OvEditCtrlTextDrawFormat& Format();

    // Suggestions: the entries offered while the user types (asked each time a search starts, on
    // the user-interface thread) and the category title. Without a provider there is no list.
    void SetSuggestionEntries(std::function<OvStringArray()> provider, const wchar_t* title = L"Entries");
    // Extra categories searched with the control's own (owned by the control).
    OvEditSuggestion* Suggestions() const { return suggestion_.get(); }

    // Opens a link target; the installer replaces it so that links go through its program runner.
    static void SetLinkOpener(std::function<bool(const wchar_t*)> opener);
    static bool OpenLink(const wchar_t* target);
    // The caret blink interval from the user's "CursorBlinkRate" (100..1000 ms, else 530).
    static UINT CaretBlinkInterval();

    // OvWnd.
    void Paint(OvPaintContext& context) override;
    bool OnCreate() override;
    void OnDestroy() override;
    bool WantsKey(UINT key, UINT message) override;
    bool OnKeyDown(UINT key, UINT flags) override;
    bool OnChar(UINT character, UINT flags) override;
    bool OnLButtonDown(const OvMouseEvent& event) override;
    bool OnLButtonUp(const OvMouseEvent& event) override;
    bool OnMouseMove(const OvMouseEvent& event) override;
    bool OnMouseWheel(const OvMouseEvent& event) override;
    bool OnVScroll(UINT code, int position, HWND bar) override;
    bool OnCaptureChanged(HWND newCapture) override;
    void OnLeftDoubleClick(int x, int y) override;
    void OnLeftTripleClick(int x, int y) override;
    void OnRightClick(int x, int y) override;
    void OnTimer(UINT id) override;
    void OnFocusChanged(bool gained) override;
    void OnSizeChanged(int width, int height) override;
    void Layout(CLayoutHelper&) override { layoutValid_ = false; }
    long AccRole() const override;
    OvString AccName() const override { return accName_; }
    OvString AccValue() const override { return GetTextAs(kPlain); }
    long AccState() const override;

protected:
    void OnTextChanged() override;
    void OnSelectionChanged() override;
    void OnSettingsChanged() override;

private:
    void EnsureLayout();
    int PositionAt(int x, int y);
    // Moves the caret (extending the selection with extend) and keeps it in view.
    void MoveCaret(int position, bool extend);
    void EnsureCaretVisible();
    int WordStart(int position) const;
    int WordEnd(int position) const;
    int NextWordPosition(int position, int direction) const;
    void VerticalMove(int lines, bool extend);
    // The link target at a point, empty when none.
    OvString LinkAt(int x, int y);
    void RestartCaretBlink();
    int ScrollBarWidth() const;
    // Gives the bar the layout's range, page and position (only when they changed).
    void SyncScrollBar();
    bool OverScrollBar(int x, int y);
    void UpdateSuggestions();
    bool Editable() const { return GetMode() == kEditable; }

    OvEditCtrlTextDrawFormat format_;
    bool layoutValid_ = false;
    int layoutWidth_ = -1;
    bool barShown_ = false;
    int scrollY_ = 0;
    int scrollX_ = 0;
    int desiredX_ = -1;
    bool caretOn_ = true;
    bool dragging_ = false;
    bool dragMoved_ = false;
    int pressPosition_ = 0;
    POINT lastMouse_ = {0, 0};
    OvScrollbar* bar_ = nullptr;
    struct BarState {
        bool shown;
        RECT rect;
        int maximum;
        int page;
        int position;
        int line;
    };
    BarState barState_ = {};
    bool barSynced_ = false;
    bool typing_ = false;
    OvString accName_;
    std::unique_ptr<OvEditSuggestion> suggestion_;
};
