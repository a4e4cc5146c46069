/*
 * Runs a modal wizard over an ordered list of page pointers, creating each page when it is first
 * reached. GoToPage asks the leaving page, passes over pages whose ShouldShow is false and ends
 * the wizard when it runs past either end. Buttons post Back and Next messages that
 * HandleWindowMessage turns into Back and Next, and RefreshButtons copies the current page's texts
 * and states into the buttons, title and header. Any page hook may end or destroy the wizard, so
 * each call to one is followed by a delete-probe and ended_ check.
 */
#include "Toolkit/OvWizardPopupWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Toolkit/OvLabelCtrl.h"
#include "Toolkit/OvButton.h"
#include "Toolkit/OvToolkitTexts.h"
#include "Toolkit/OvWndDeleteProbe.h"

namespace {

COLORREF ProductColour(int number, COLORREF fallback)
{
    OvProductInfo* product = GetProductInfo();
    return product ? product->GetColour(number) : fallback;
}

// The height of one bold line, or 16 scaled pixels without the drawing service.
int LineHeight()
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    return drawing ? drawing->Measure(nullptr, L"<b>Ag</b>", 0, 0).cy : OvCoreWnd::Scale(16);
}

}  // namespace

OvWizardPopupWnd::~OvWizardPopupWnd() = default;

void OvWizardPopupWnd::AddPage(OvWizardPageWnd* page)
{
    // Null and repeated pages are ignored; the page learns its wizard here, which PageIndex
    // depends on.
    if (!page || IndexOfPage(page) >= 0) return;
    page->SetWizard(this);
    pages_.push_back(page);
}

OvWizardPageWnd* OvWizardPopupWnd::GetPage(int index) const
{
    return index >= 0 && index < PageCount() ? pages_[index] : nullptr;
}

int OvWizardPopupWnd::IndexOfPage(const OvWizardPageWnd* page) const
{
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[i] == page) return i;
    return -1;
}

int OvWizardPopupWnd::RunWizard(HWND owner)
{
    // Returns -1 when the popup cannot be made.
    if (!IsCreated() && !CreatePopup(owner, 0, 0, true, owner == nullptr)) return -1;
    OvWndDeleteProbe probe(this);
    // Entering the first page runs page hooks that may end or destroy the wizard; then the stored
    // result is returned without entering the modal loop.
    GoToPage(0);
    if (probe.Fired()) return GetResult();
    return RunModal();
}

RECT OvWizardPopupWnd::PageArea() const
{
    const RECT client = GetClientRect();
    const int gap = StandardSpacing();
    // Example: spacing 8 and row 24 give a bar of 40, so a 500-high client area ends the page area
    // at 500-40-8 = 452.
    const int barHeight = ControlRowHeight() + 2 * gap;
    // The pages' controls keep one spacing from the area's edges: they line up with the header.
    return RECT{client.left + gap, client.top + HeaderHeight(), client.right - gap, client.bottom - barHeight - gap};
}

int OvWizardPopupWnd::HeaderHeight() const
{
    const int gap = StandardSpacing();
    // Room for two bold lines (subtitle and description) and three spacings.
    return 2 * LineHeight() + 3 * gap;
}

SIZE OvWizardPopupWnd::PreferredSize()
{
    const int gap = StandardSpacing();
    const int width = Scale(kPageWidth) + 2 * gap;
    const int height = HeaderHeight() + Scale(kPageHeight) + gap + ControlRowHeight() + 2 * gap;
    RECT rect = {0, 0, width, height};
    // The frame is computed from the popup style without WS_THICKFRAME.
    AdjustWindowRectEx(&rect, PopupStyle(ResizingMode(), HasSystemMenu(), ThinBorder(), true) & ~WS_THICKFRAME, FALSE, 0);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

bool OvWizardPopupWnd::OnCreate()
{
    OvPopupWnd::OnCreate();
    header_ = new OvLabelCtrl(L"", 0);
    header_->Create(this, RECT{0, 0, 0, 0});
    AddChild(header_);
    auto makeButton = [this](const wchar_t* caption, void (OvWizardPopupWnd::*action)()) -> OvWnd* {
        // The Next caption set here is replaced by the page's own text in RefreshButtons.
        OvButton* button = CreateButton(TranslateText(caption)).Get();
        if (button) button->OnEvent(OvButton::kClicked, [this, action](OvCallbackEvent&) { (this->*action)(); });
        return button;
    };
    // Back and Next move after the key's character has gone to the button, not to the next
    // page's first control.
    back_ = makeButton(kToolkitCaptionBack, &OvWizardPopupWnd::PostBack);
    next_ = makeButton(kToolkitCaptionNext, &OvWizardPopupWnd::PostNext);
    cancel_ = makeButton(kToolkitCaptionCancel, &OvWizardPopupWnd::CancelWizard);
    return true;
}

void OvWizardPopupWnd::Layout(CLayoutHelper& layout)
{
    const RECT client = layout.Client();
    const int gap = layout.Spacing();
    if (header_) {
        header_->Move(RECT{client.left + 2 * gap, client.top + gap + gap / 2, client.right - 2 * gap,
                           client.top + HeaderHeight() - gap});
    }
    const int row = ControlRowHeight();
    const int buttonWidth = Scale(88);
    const int top = client.bottom - gap - row;
    // Buttons are laid right to left: Cancel two spacings from the edge, Next two spacings left of
    // Cancel, Back half a spacing left of Next.
    int x = client.right - 2 * gap - buttonWidth;
    if (cancel_) cancel_->Move(RECT{x, top, x + buttonWidth, top + row});
    x -= buttonWidth + 2 * gap;
    if (next_) next_->Move(RECT{x, top, x + buttonWidth, top + row});
    x -= buttonWidth + gap / 2;
    if (back_) back_->Move(RECT{x, top, x + buttonWidth, top + row});
    const RECT area = PageArea();
    // Pages not yet created are skipped; they get the page area when created.
    for (OvWizardPageWnd* page : pages_)
        if (page->IsCreated()) page->Move(area);
}

void OvWizardPopupWnd::PaintBackground(OvPaintContext& context)
{
    OvPopupWnd::PaintBackground(context);
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing) return;
    const RECT bounds = context.Bounds();
    const int headerHeight = HeaderHeight();
    // The header band is filled, then two two-pixel etched lines mark its bottom edge and the top
    // of the button bar.
    drawing->Fill(context.Dc(), RECT{bounds.left, bounds.top, bounds.right, bounds.top + headerHeight},
                  ProductColour(1, RGB(255, 255, 255)), 255);
    const COLORREF line = ProductColour(3, RGB(160, 168, 184));
    const COLORREF light = ProductColour(1, RGB(255, 255, 255));
    drawing->DrawFrame(context.Dc(), RECT{bounds.left - 1, bounds.top + headerHeight - 1, bounds.right + 1,
                                          bounds.top + headerHeight + 1},
                       line, light);
    const int barTop = bounds.bottom - ControlRowHeight() - 2 * StandardSpacing();
    drawing->DrawFrame(context.Dc(), RECT{bounds.left + StandardSpacing(), barTop - 1,
                                          bounds.right - StandardSpacing(), barTop + 1},
                       line, light);
}

bool OvWizardPopupWnd::GoToPage(int target, bool refresh)
{
    // Returns false when the move is refused (bad target, same page, wizard ended, or the page
    // declined); true otherwise, even when the wizard ended or was destroyed on the way.
    if (target < 0 || target == current_ || ended_) return false;
    OvWndDeleteProbe probe(this);
    const int old = current_;
    if (OvWizardPageWnd* page = CurrentPage()) {
        // The direction is judged from the old index, so a jump of several pages still calls
        // OnNext once; starting from -1 counts as forward.
        const bool leave = old < target ? page->OnNext() : page->OnBack();
        if (probe.Fired() || ended_) return true;
        if (!leave) return false;
        page->Show(false);
        pageShown_ = false;
        page->OnLeave();
        if (probe.Fired() || ended_) return true;
    }
    const int direction = old < target ? 1 : -1;
    for (int i = target;; i += direction) {
        // Running past either end, also backwards past page 0, ends the wizard as finished.
        if (i < 0 || i >= PageCount()) {
            OvLogWrite(L"OvWizardPopupWnd::GoToPage", OvFormat(L"Past the last page (%d): the wizard ends", static_cast<int64_t>(i)));
            EndWizard(kFinished);
            return true;
        }
        current_ = i;
        OvWizardPageWnd* page = pages_[i];
        if (!page->IsCreated()) {
            page->Create(this, PageArea(), WS_CHILD);
            if (probe.Fired() || ended_) return true;
            // Added only after a successful creation check, so a destroyed wizard never touches
            // the page again.
            AddChild(page, 0);
        }
        const bool show = page->ShouldShow();
        if (probe.Fired() || ended_) return true;
        OvLogWrite(L"OvWizardPopupWnd::GoToPage",
                   OvFormat(L"Page %d (%s): %s", static_cast<int64_t>(i), page->PageName(), show ? L"shown" : L"passed over"));
        if (show) {
            ShowPage(page);
            break;
        }
    }
    if (refresh) RefreshButtons();
    // After the buttons took the page's states: a button the page disables keeps no focus.
    if (OvWizardPageWnd* page = CurrentPage()) FocusPage(page);
    OnPageShown(current_);
    return true;
}

void OvWizardPopupWnd::ShowPage(OvWizardPageWnd* page)
{
    for (OvWizardPageWnd* other : pages_)
        if (other != page && other->IsCreated()) other->Show(false);
    page->Move(PageArea());
    page->Show(true);
    pageShown_ = true;
    // Created at its size before it was shown: its controls are placed now.
    page->RunLayout();
    Invalidate();
}

void OvWizardPopupWnd::FocusPage(OvWizardPageWnd* page)
{
    if (OvWnd* first = page->InitialFocus()) {
        first->SetFocus();
        return;
    }
    // A disabled Next cannot take the focus, so the page's first tab stop comes first, then Next.
    if (next_ && next_->IsEnabled(true)) {
        next_->SetFocus();
        return;
    }
    // Nothing to press (the copy page): no button keeps a focus it cannot use.
    OvWnd* focus = FocusedWindow();
    if (focus && IsAncestorOf(focus) && !focus->IsEnabled(true)) SetFocus();
}

void OvWizardPopupWnd::Back()
{
    OvWizardPageWnd* page = CurrentPage();
    // The page's own permission is checked again, because the posted message or OK can arrive
    // whatever state the buttons are in.
    if (!page || ended_ || !page->CanGoBack()) return;
    GoToPage(current_ - 1);
}

void OvWizardPopupWnd::Next()
{
    OvWizardPageWnd* page = CurrentPage();
    if (!page || ended_ || !page->CanGoNext()) return;
    GoToPage(current_ + 1);
}

void OvWizardPopupWnd::PostBack()
{
    // Posting defers the move until the button's key handling has finished.
    if (HWND handle = GetHandle()) ::PostMessageW(handle, kBackMessage, 0, 0);
}

void OvWizardPopupWnd::PostNext()
{
    if (HWND handle = GetHandle()) ::PostMessageW(handle, kNextMessage, 0, 0);
}

void OvWizardPopupWnd::EndWizard(int result)
{
    // Runs once; later calls and messages are ignored.
    if (ended_) return;
    ended_ = true;
    OvLogWrite(L"OvWizardPopupWnd::EndWizard",
               OvFormat(L"Result %d on page %d", static_cast<int64_t>(result), static_cast<int64_t>(current_)));
    OvWndDeleteProbe probe(this);
    // A page that was passed over (the last ones, when the wizard ran past its end) was never entered.
    OvWizardPageWnd* page = pageShown_ ? CurrentPage() : nullptr;
    if (page) {
        // OnCancel runs only for a cancel, OnLeave for any result, and both only for a page that
        // was actually shown.
        if (result == kCancelled) page->OnCancel();
        if (probe.Fired()) return;
        page->OnLeave();
        if (probe.Fired()) return;
    }
    End(result);
}

void OvWizardPopupWnd::RefreshButtons()
{
    OvWizardPageWnd* page = CurrentPage();
    if (!page) return;
    if (back_) {
        back_->SetText(page->GetBackText());
        back_->Enable(page->CanGoBack());
    }
    if (next_) {
        next_->SetText(page->GetNextText());
        next_->Enable(page->CanGoNext());
    }
    if (cancel_) cancel_->Enable(page->CanCancel());
    title_ = page->GetTitle();
    SetText(title_);
    // Builds a bold subtitle, then the description on a second line after a tab; headerText_ keeps
    // the tab, the label gets four spaces instead.
    headerText_ = L"<b>" + page->GetSubtitle() + L"</b>";
    const OvString description = page->GetDescription();
    if (!description.IsEmpty()) headerText_ += L"\r\n\t" + description;
    if (header_) {
        // The description is drawn indented on the second line.
        OvString shown = headerText_;
        shown.Replace(L"\t", L"    ");
        header_->SetText(shown);
    }
    RunLayout();
    Invalidate();
}

void OvWizardPopupWnd::OK()
{
    // Enter acts as Next, so on the last page it finishes by running past the end.
    Next();
}

void OvWizardPopupWnd::Cancel()
{
    OvWizardPageWnd* page = CurrentPage();
    // A page that forbids cancelling keeps the wizard open.
    if (page && !page->CanCancel()) return;
    CancelWizard();
}

bool OvWizardPopupWnd::OnClose()
{
    // Closing cancels without asking the page's CanCancel.
    CancelWizard();
    return true;
}

LRESULT OvWizardPopupWnd::HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second)
{
    switch (message) {
    case kEndModalMessage:
        // Routed through EndWizard so the page's hooks run before the modal loop ends.
        EndWizard(static_cast<int>(first));
        return 0;
    case kBackMessage:
        Back();
        return 0;
    case kNextMessage:
        Next();
        return 0;
    default:
        return OvPopupWnd::HandleWindowMessage(window, message, first, second);
    }
}

void OvWizardPopupWnd::OnDestroy()
{
    // Only created pages are detached and destroyed; the list, the current index and the control
    // pointers are then cleared so no later call reaches them.
    for (OvWizardPageWnd* page : pages_) {
        if (!page->IsCreated()) continue;
        RemoveChild(page);
        page->Destroy();
    }
    pages_.clear();
    current_ = -1;
    header_ = nullptr;
    back_ = next_ = cancel_ = nullptr;
    OvPopupWnd::OnDestroy();
}
