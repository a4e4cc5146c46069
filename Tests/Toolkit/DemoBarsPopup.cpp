/*
 * Shows a modal demo popup for the toolkit with a heading, a 60-row list, a 3-row list, a cut line
 * of text and OK and Cancel buttons. Each list is a column header over a painted grid, scrolled in
 * pixels by two scroll bars with a corner stump. The cut text ends in an ellipsis, and its tooltip
 * shows it whole. Sorting, middle-button scrolling and the closing result are reported as text
 * lines through the callback handed to RunDemoBarsPopup. The popup places its controls from top to
 * bottom, while each list sizes its own children and reads the bar positions when painting.
 */
#include "Tests/Toolkit/DemoBarsPopup.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvStringFormat.h"
#include "Tests/Support/TestButtonCtrl.h"
#include "Toolkit/CMiddleScrollHelper.h"
#include "Toolkit/OvControlTooltip.h"
#include "Toolkit/OvLabelCtrl.h"
#include "Toolkit/OvReportCtrlHeader.h"
#include "Toolkit/OvScrollbar.h"
#include "Toolkit/OvScrollbarStumpWnd.h"

#include <oleacc.h>

#include <memory>

namespace {

// Set by RunDemoBarsPopup and left set afterwards; while it is null, Say drops every line.
void (*sayLine)(const wchar_t*) = nullptr;

void Say(const OvString& line)
{
    if (sayLine) sayLine(line);
}

// Returns the product's colour of that number when product information is available, and otherwise
// the fallback, so the demo still draws without it.
COLORREF Colour(int number, COLORREF fallback)
{
    OvProductInfo* product = GetProductInfo();
    return product ? product->GetColour(number) : fallback;
}

// A list of rows under a column header, scrolled by two bars in pixels.
class DemoListView : public OvControlWnd, public IMiddleScrollOwner {
public:
    DemoListView(const wchar_t* name, int rows, int verticalMode) : rows_(rows), verticalMode_(verticalMode)
    {
        text_ = name;
    }
    // Releases the middle-scroll helper, which holds this view as its owner, in the destructor
    // body while the view is still whole.
    ~DemoListView() override { middle_.reset(); }

    bool OnCreate() override
    {
        header_ = new OvReportCtrlHeader;
        header_->Create(this, RECT{0, 0, 0, 0});
        AddChild(header_);
        header_->AddColumn(L"Name", Scale(150), OvReportCtrlHeader::kAscending);
        header_->AddColumn(L"Size", Scale(90));
        header_->AddColumn(L"Type", Scale(130));
        header_->AddColumn(L"Modified", Scale(120));
        // e.first carries the clicked column's index; for example, clicking column 2 of "Tracks"
        // sorts by that column and says "sorted Tracks 2".
        header_->OnEvent(OvReportCtrlHeader::kColumnClickEvent, [this](OvCallbackEvent& e) {
            header_->SortBy(static_cast<int>(e.first));
            Say(OvFormat(L"sorted %s %d", text_.c_str(), static_cast<int>(e.first)));
        });
        header_->OnEvent(OvReportCtrlHeader::kColumnResizedEvent, [this](OvCallbackEvent&) { RunLayout(); });
        vertical_ = new OvScrollbar(true, this);
        vertical_->Create(this, RECT{0, 0, 0, 0});
        vertical_->SetText(text_ + L" vertical");
        vertical_->SetMode(verticalMode_);
        AddChild(vertical_);
        horizontal_ = new OvScrollbar(false, this);
        horizontal_->Create(this, RECT{0, 0, 0, 0});
        horizontal_->SetText(text_ + L" horizontal");
        AddChild(horizontal_);
        stump_ = new OvScrollbarStumpWnd;
        stump_->Create(this, RECT{0, 0, 0, 0});
        AddChild(stump_);
        // Showing or hiding a bar changes the content area, so the view is laid out again.
        for (OvScrollbar* bar : {vertical_, horizontal_})
            bar->OnEvent(OvScrollbar::kVisibilityEvent, [this](OvCallbackEvent&) { RunLayout(); });
        return true;
    }

    void Layout(CLayoutHelper&) override
    {
        // Stops re-entry: a bar's visibility event fired during the passes below calls RunLayout,
        // which would otherwise recurse.
        if (layingOut_) return;
        layingOut_ = true;
        const RECT client = GetClientRect();
        const int headerHeight = header_->PreferredHeight();
        const int rowHeight = RowHeight();
        int totalWidth = 0;
        for (int i = 0; i < header_->ColumnCount(); ++i) totalWidth += header_->GetColumn(i).width;
        vertical_->SetLineSize(rowHeight);
        horizontal_->SetLineSize(Scale(16));
        RECT area = {client.left, client.top + headerHeight, client.right, client.bottom};
        RECT content = area;
        // The pages follow the content area: two passes settle which bars are needed.
        for (int pass = 0; pass < 3; ++pass) {
            // Ranges are in pixels: with 60 rows of 22 pixels, for example, the range is 0 to
            // 1319, and the page is the content area's current height; the position is kept.
            vertical_->SetScrollInfo(0, rows_ * rowHeight - 1, content.bottom - content.top, vertical_->GetPosition());
            horizontal_->SetScrollInfo(0, totalWidth - 1, content.right - content.left, horizontal_->GetPosition());
            // The area left after placing the bars becomes the next pass's page, since showing one
            // bar narrows the other direction and can make that bar needed too.
            content = OvScrollbar::LayoutPair(area, vertical_, horizontal_, stump_);
        }
        // The header spans the whole width; right of its columns it shows an empty face.
        header_->Move(RECT{client.left, client.top, client.right, client.top + headerHeight});
        // Keeps the header's columns lined up with the horizontally scrolled cells.
        header_->SetScrollOffset(horizontal_->GetPosition());
        // Stored for Paint, which clips rows to this area so they never cover the header or the
        // bars.
        content_ = content;
        layingOut_ = false;
        Invalidate();
    }

    // Paint reads the vertical position from the bar itself, so a repaint is all this needs.
    bool OnVScroll(UINT, int, HWND) override
    {
        Invalidate();
        return true;
    }
    bool OnHScroll(UINT, int position, HWND) override
    {
        header_->SetScrollOffset(position);
        Invalidate();
        return true;
    }
    bool OnMouseWheel(const OvMouseEvent& event) override
    {
        vertical_->Wheel(event.wheelDelta);
        return true;
    }
    bool OnMButtonDown(const OvMouseEvent& event) override
    {
        POINT at = {event.x, event.y};
        ClientToScreen(at);
        // The helper is made on the first middle click and reused after that; Start takes the
        // click's screen position.
        if (!middle_) middle_ = std::make_unique<CMiddleScrollHelper>(this, true, true);
        if (middle_->Start(at, 20)) Say(L"middle scrolling " + text_);
        return true;
    }
    // The deltas are added to both bars' positions, and the header follows the horizontal one.
    void MiddleScroll(int horizontal, int vertical) override
    {
        vertical_->SetPosition(vertical_->GetPosition() + vertical);
        horizontal_->SetPosition(horizontal_->GetPosition() + horizontal);
        header_->SetScrollOffset(horizontal_->GetPosition());
        Invalidate();
    }
    void MiddleScrollEnded() override { Say(OvFormat(L"middle scrolling ended at %d", vertical_->GetPosition())); }

    void Paint(OvPaintContext& context) override
    {
        HDC dc = context.Dc();
        IOvTextDrawing* drawing = GetImageTextDrawing();
        const COLORREF back = Colour(1, RGB(255, 255, 255));
        const COLORREF stripe = RGB(0xF5, 0xF7, 0xFA);
        const COLORREF text = Colour(34, RGB(32, 32, 32));
        const RECT bounds = context.Bounds();
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(dc, &bounds, brush);
        DeleteObject(brush);
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, content_.left, content_.top, content_.right, content_.bottom);
        const int rowHeight = RowHeight();
        // With position 50 and 22-pixel rows, the first row drawn is row 2; its top is
        // content_.top + 44 - 50, six pixels above the area, and the clip hides that part.
        const int first = vertical_->GetPosition() / rowHeight;
        for (int row = first; row < rows_; ++row) {
            const int top = content_.top + row * rowHeight - vertical_->GetPosition();
            if (top >= content_.bottom) break;
            const RECT line = {content_.left, top, content_.right, top + rowHeight};
            if (row % 2 == 1 && drawing) drawing->Fill(dc, line, stripe, 255);
            int left = content_.left - horizontal_->GetPosition();
            // The cell texts are generated from the row number: row 0 reads "Track 01.mp3", "2048
            // KB" and "Playlist", because 0 % 3 is 0.
            const OvString cells[4] = {OvFormat(L"Track %02d.mp3", row + 1), OvFormat(L"%d KB", 2048 + row * 317),
                                       row % 3 ? L"Audio file" : L"Playlist", OvFormat(L"2026-12-%02d", 1 + row % 28)};
            // At most four columns are drawn, one for each generated text, even if the header has
            // more.
            for (int column = 0; column < header_->ColumnCount() && column < 4; ++column) {
                const int width = header_->GetColumn(column).width;
                // Each cell is inset by Scale(6) on both sides; a column narrower than twice that
                // leaves an empty rectangle and is skipped.
                const RECT cell = {left + Scale(6), top, left + width - Scale(6), top + rowHeight};
                if (drawing && cell.right > cell.left) {
                    const int cellSaved = SaveDC(dc);
                    // A clip for each cell keeps long text from running into the next column.
                    IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
                    drawing->Draw(dc, cells[column], cell, text,
                                  IOvTextDrawing::kSingleLine | IOvTextDrawing::kVCentre | IOvTextDrawing::kNoMarkup);
                    RestoreDC(dc, cellSaved);
                }
                left += width;
            }
        }
        // The row clip is dropped before the children paint, and the frame is drawn last, over
        // everything.
        RestoreDC(dc, saved);
        PaintChildren(context);
        if (drawing) drawing->DrawFrame(dc, bounds, Colour(3, RGB(160, 168, 184)), Colour(3, RGB(160, 168, 184)));
    }

    long AccRole() const override { return ROLE_SYSTEM_LIST; }

private:
    int RowHeight() const
    {
        IOvFontService* fonts = GetImageFonts();
        // Uses the font's line height plus Scale(6), or 16 plus Scale(6) when no font service is
        // loaded.
        return (fonts ? fonts->GetLineHeight() : 16) + Scale(6);
    }

    int rows_;
    int verticalMode_;
    OvReportCtrlHeader* header_ = nullptr;
    OvScrollbar* vertical_ = nullptr;
    OvScrollbar* horizontal_ = nullptr;
    OvScrollbarStumpWnd* stump_ = nullptr;
    RECT content_ = {0, 0, 0, 0};
    bool layingOut_ = false;
    std::unique_ptr<CMiddleScrollHelper> middle_;
};

// One line of text cut with "..." at its width; its tooltip shows the whole text.
class DemoCutText : public OvControlWnd {
public:
    explicit DemoCutText(const wchar_t* text) : tooltip_(this)
    {
        text_ = text;
        const OvString whole = text_;
        // The whole text is fetched on the tooltip's worker thread (a copy: nothing shared).
        tooltip_.SetFetch([whole] { return whole; });
    }
    bool OnMouseMove(const OvMouseEvent&) override
    {
        // The tooltip is active only while the text does not fit, so a text that fits never shows
        // it.
        tooltip_.SetActive(IsCut());
        tooltip_.OnMouseMove();
        return true;
    }
    bool OnLButtonDown(const OvMouseEvent&) override
    {
        tooltip_.Cancel();
        return true;
    }
    void Paint(OvPaintContext& context) override
    {
        IOvTextDrawing* drawing = GetImageTextDrawing();
        if (!drawing) return;
        const RECT box = context.Bounds();
        OvString shown = text_;
        if (IsCut()) {
            // As many characters as fit before the ellipsis.
            int keep = text_.Length();
            // Characters are dropped from the end until the kept part plus "..." fits within
            // box.right; if nothing fits, only "..." is shown.
            while (keep > 0 &&
                   drawing->Measure(nullptr, text_.Left(keep) + L"...", 0, IOvTextDrawing::kSingleLine).cx > box.right)
                --keep;
            shown = text_.Left(keep) + L"...";
        }
        drawing->Draw(context.Dc(), shown, box, Colour(34, RGB(32, 32, 32)),
                      IOvTextDrawing::kSingleLine | IOvTextDrawing::kVCentre | IOvTextDrawing::kNoMarkup);
    }
    long AccRole() const override { return ROLE_SYSTEM_STATICTEXT; }

private:
    bool IsCut() const
    {
        IOvTextDrawing* drawing = GetImageTextDrawing();
        // Without a text drawing service the text is never treated as cut.
        return drawing && drawing->Measure(nullptr, text_, 0, IOvTextDrawing::kSingleLine).cx > rect_.right - rect_.left;
    }
    OvControlTooltip tooltip_;
};

class DemoBarsPopup : public OvPopupWnd {
public:
    explicit DemoBarsPopup(const wchar_t* title) : title_(title) {}
    OvString GetTitle() const override { return title_; }
    SIZE PreferredSize() override { return {Scale(560), Scale(400)}; }

    bool OnCreate() override
    {
        OvPopupWnd::OnCreate();
        heading_ = Add(new OvLabelCtrl(L"<b>Scroll bars, header and tooltips</b>", 0));
        // The long list shows its vertical bar only when it can scroll, and the short list always
        // shows it, so both modes can be seen.
        list_ = Add(new DemoListView(L"Tracks", 60, OvScrollbar::kShowWhenScrollable));
        shortList_ = Add(new DemoListView(L"Short list", 3, OvScrollbar::kAlwaysShown));
        cut_ = Add(new DemoCutText(L"A text too long for its place: the tooltip shows it whole, from the "
                                   L"first word to the very last one."));
        ok_ = Add(new TestButtonCtrl(L"OK"));
        cancel_ = Add(new TestButtonCtrl(L"Cancel"));
        // Both buttons share one handler: OK ends the modal loop with 1 and Cancel with 2, the
        // same results as OK() and Cancel().
        for (TestButtonCtrl* button : {ok_, cancel_})
            button->OnEvent(TestButtonCtrl::kClicked, [this, button](OvCallbackEvent&) {
                const int result = button == ok_ ? 1 : 2;
                Say(OvFormat(L"result %d", result));
                EndModal(result);
            });
        return true;
    }

    void Layout(CLayoutHelper& layout) override
    {
        const RECT client = layout.Client();
        const int gap = layout.Spacing();
        const int width = client.right - client.left - 2 * gap;
        IOvFontService* fonts = GetImageFonts();
        const int line = fonts ? fonts->GetLineHeight() : 16;
        const int row = ControlRowHeight();
        heading_->Move(RECT{gap, gap, gap + width, gap + line});
        int top = gap + line + gap;
        // bottom is where the gap above the button row begins.
        const int bottom = client.bottom - gap - row - gap;
        const int shortHeight = Scale(96);
        // The long list takes what is left after the short list, the cut-text line and their gaps;
        // no lower limit is applied, so a small popup gives it a negative height.
        const int listHeight = bottom - top - shortHeight - gap - line - gap;
        list_->Move(RECT{gap, top, gap + width, top + listHeight});
        top += listHeight + gap;
        shortList_->Move(RECT{gap, top, gap + width * 3 / 4, top + shortHeight});
        top += shortHeight + gap;
        cut_->Move(RECT{gap, top, gap + Scale(240), top + line});
        const int buttonWidth = Scale(80);
        // The two buttons end at the right margin, OK first, with one gap between them.
        int x = client.right - gap - 2 * buttonWidth - gap;
        for (TestButtonCtrl* button : {ok_, cancel_}) {
            button->Move(RECT{x, client.bottom - gap - row, x + buttonWidth, client.bottom - gap});
            x += buttonWidth + gap;
        }
    }

    void OK() override
    {
        Say(L"result 1");
        EndModal(1);
    }
    void Cancel() override
    {
        Say(L"result 2");
        EndModal(2);
    }
    void FocusFirst() { ok_->SetFocus(); }

private:
    // Creates the control with an empty rectangle, adds it as a child and returns it with its own
    // type for OnCreate to keep; Layout later moves it into place.
    template <class T>
    T* Add(T* control)
    {
        control->Create(this, RECT{0, 0, 0, 0});
        AddChild(control);
        return control;
    }

    OvString title_;
    OvLabelCtrl* heading_ = nullptr;
    DemoListView* list_ = nullptr;
    DemoListView* shortList_ = nullptr;
    DemoCutText* cut_ = nullptr;
    TestButtonCtrl* ok_ = nullptr;
    TestButtonCtrl* cancel_ = nullptr;
};

}  // namespace

// Returns the value passed to EndModal, or -2 when the popup cannot be created; the say callback
// stays installed after the call returns.
int RunDemoBarsPopup(const wchar_t* title, void (*say)(const wchar_t* line))
{
    sayLine = say;
    DemoBarsPopup popup(title);
    if (!popup.CreatePopup(nullptr, 0, 0, true, true)) return -2;
    // Focus goes to OK before "shown" is reported.
    popup.FocusFirst();
    Say(L"shown");
    return popup.RunModal();
}
