/*
 * Gives the report control its window side. It creates the scroll bars and the corner stump, lays
 * out the rows area, and turns mouse and keyboard input into calls on the item logic of its base
 * classes. It also reports changes through accessibility events and callbacks, and exposes every
 * row as an accessible item. Layout is lazy: data changes and newly seen wider rows set
 * layoutPending_ and invalidate, and Paint then runs UpdateLayout. rows_ is the rows area in
 * client coordinates. The base classes' row rectangles are relative to it, and ItemRect and
 * ItemFromPoint convert between the two.
 */
#include "Toolkit/OvReportCtrl.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvStringFormat.h"
#include "Toolkit/OvScrollbar.h"
#include "Toolkit/OvScrollbarStumpWnd.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <algorithm>

OvReportCtrl::OvReportCtrl()
{
    tabStop_ = true;
}

OvReportCtrl::~OvReportCtrl()
{
    // Any middle-button scroll helper still alive is destroyed with the control.
    middle_.reset();
}

bool OvReportCtrl::OnCreate()
{
    // The bars exist only from creation on. Until then UpdateLayout and UpdateBars return early.
    vertical_ = new OvScrollbar(true, this);
    vertical_->Create(this, RECT{0, 0, 0, 0});
    AddChild(vertical_);
    horizontal_ = new OvScrollbar(false, this);
    horizontal_->Create(this, RECT{0, 0, 0, 0});
    AddChild(horizontal_);
    stump_ = new OvScrollbarStumpWnd;
    stump_->Create(this, RECT{0, 0, 0, 0});
    AddChild(stump_);
    // The user's choice of larger scroll bars in lists.
    IOvSettingsSection* properties = GetSettingsSection(L"Properties");
    const bool enlarge = properties && properties->GetInt(L"List Enlarge Scrollbars", 0) != 0;
    for (OvScrollbar* bar : {vertical_, horizontal_}) {
        bar->SetEnlarge(enlarge, enlarge);
        // A bar that appears or disappears triggers a new layout. The layingOut_ guard ignores the
        // events raised by the layout's own bar changes.
        bar->OnEvent(OvScrollbar::kVisibilityEvent, [this](OvCallbackEvent&) { UpdateLayout(); });
    }
    vertical_->SetText(L"Vertical");
    horizontal_->SetText(L"Horizontal");
    UpdateLayout();
    return true;
}

void OvReportCtrl::OnDestroy()
{
    // A running middle scroll is ended before its helper is released.
    if (middle_) middle_->End();
    middle_.reset();
    OvReportCtrlDraw::OnDestroy();
    // The pointers are cleared after the base teardown, so later layout or scroll-bar updates
    // return early.
    vertical_ = horizontal_ = nullptr;
    stump_ = nullptr;
}

// Layout

void OvReportCtrl::UpdateMetrics()
{
    OvReportCtrlRules::RowMetrics metrics;
    metrics.indent = Scale(16);
    metrics.button = Scale(16);
    metrics.check = CheckSize();
    metrics.checkGap = Scale(4);
    metrics.image = {Scale(16), Scale(16)};
    metrics.imageGap = Scale(4);
    SetRowMetrics(metrics);
    IOvFontService* fonts = GetImageFonts();
    // The row height is the font line plus 6, the check box plus 4 when boxes are shown, and at
    // least 18, all scaled. For example, at 1:1 scale a 15-pixel line gives 21 and a 16-pixel box
    // gives 20, so the rows are 21 high.
    const int text = (fonts ? fonts->GetLineHeight() : Scale(14)) + Scale(6);
    const int check = HasOption(kCheckBoxes) ? metrics.check.cy + Scale(4) : 0;
    SetRowHeight(std::max({text, check, Scale(18)}));
}

RECT OvReportCtrl::RowsRect() const
{
    return rows_;
}

void OvReportCtrl::UpdateLayout()
{
    // The re-entry guard also covers the bar-visibility callbacks fired from inside this layout.
    if (layingOut_ || !vertical_ || !horizontal_) return;
    layingOut_ = true;
    layoutPending_ = false;
    UpdateMetrics();
    RECT inner = GetClientRect();
    // A one-pixel frame is kept free. Too small a client area collapses to an empty rectangle
    // instead of an inverted one.
    InflateRect(&inner, -1, -1);
    if (inner.right < inner.left) inner.right = inner.left;
    if (inner.bottom < inner.top) inner.bottom = inner.top;
    // A bar is left out where the space across it is too small.
    vertical_->SetMode(OvReportCtrlRules::BarFits(inner.right - inner.left, Scale(40)) ? OvScrollbar::kShowWhenScrollable
                                                                                      : OvScrollbar::kNeverShown);
    horizontal_->SetMode(OvReportCtrlRules::BarFits(inner.bottom - inner.top, Scale(40))
                             ? OvScrollbar::kShowWhenScrollable
                             : OvScrollbar::kNeverShown);
    vertical_->SetLineSize(GetRowHeight());
    horizontal_->SetLineSize(Scale(16));
    RECT content = inner;
    // The pages follow the content area: a few passes settle which bars are needed.
    for (int pass = 0; pass < 3; ++pass) {
        SetViewSize(content.right - content.left, content.bottom - content.top);
        // The range runs to content size - 1, the page is the view size, and an empty content
        // gives the range 0..0.
        vertical_->SetScrollInfo(0, std::max(0, ContentHeight() - 1), ViewHeight(), ScrollY());
        horizontal_->SetScrollInfo(0, std::max(0, ContentWidth() - 1), ViewWidth(), ScrollX());
        content = OvScrollbar::LayoutPair(inner, vertical_, horizontal_, stump_);
    }
    // rows_ and the view size follow the content area of the last pass.
    rows_ = content;
    SetViewSize(content.right - content.left, content.bottom - content.top);
    layingOut_ = false;
    Invalidate();
}

void OvReportCtrl::UpdateBars()
{
    if (!vertical_ || !horizontal_) return;
    vertical_->SetScrollInfo(0, std::max(0, ContentHeight() - 1), ViewHeight(), ScrollY());
    horizontal_->SetScrollInfo(0, std::max(0, ContentWidth() - 1), ViewWidth(), ScrollX());
}

void OvReportCtrl::Paint(OvPaintContext& context)
{
    // Cleared before painting, so the next data change invalidates again.
    redrawPending_ = false;
    // A layout deferred by data changes or wider rows is done here, just before drawing.
    if (layoutPending_) UpdateLayout();
    OvReportCtrlDraw::Paint(context);
}

void OvReportCtrl::OnContentWidthSeen()
{
    // Wider rows came into view: the horizontal bar follows on the next layout.
    if (!layoutPending_) {
        layoutPending_ = true;
        Invalidate();
    }
}

RECT OvReportCtrl::ItemRect(const OvReportCtrlItem* item)
{
    const int index = IndexOfRow(item);
    // A row that is not shown has an empty rectangle.
    if (index < 0) return {0, 0, 0, 0};
    RECT rect = RowRect(index);
    // The base gives rows-area coordinates, and the offset turns them into client coordinates.
    OffsetRect(&rect, rows_.left, rows_.top);
    return rect;
}

OvReportCtrlItem* OvReportCtrl::ItemFromPoint(POINT point)
{
    // Points outside the rows area, such as over the bars, hit no row.
    if (!PtInRect(&rows_, point)) return nullptr;
    return RowFromPoint(POINT{point.x - rows_.left, point.y - rows_.top});
}

// Data hooks

void OvReportCtrl::OnDataChanged(int change)
{
    OvReportCtrlLayout::OnDataChanged(change);
    if (!IsCreated()) return;
    // Only a change of rows needs a new layout. The redraw is requested once per run of changes.
    if (change & kRowsChanged) layoutPending_ = true;
    if (!redrawPending_) {
        redrawPending_ = true;
        Invalidate();
    }
}

void OvReportCtrl::OnScrollChanged()
{
    // The bars are moved only when they disagree, so a position the bar itself just reported is
    // not set back on it.
    if (vertical_ && vertical_->GetPosition() != ScrollY()) vertical_->SetPosition(ScrollY());
    if (horizontal_ && horizontal_->GetPosition() != ScrollX()) horizontal_->SetPosition(ScrollX());
    Invalidate();
}

void OvReportCtrl::NotifyRow(DWORD event, const OvReportCtrlItem* item) const
{
    if (!item || !IsCreated()) return;
    // Each row is reported as a child of the client object through its accessible id.
    if (HWND host = GetHostHandle()) NotifyWinEvent(event, host, OBJID_CLIENT, item->AccId());
}

void OvReportCtrl::OnCheckChanged(OvReportCtrlItem* item)
{
    NotifyRow(EVENT_OBJECT_STATECHANGE, item);
    if (IsCreated()) FireCallbacks(kCheckChangedEvent, reinterpret_cast<WPARAM>(item));
}

void OvReportCtrl::OnSelectionChanged(OvReportCtrlItem* item)
{
    NotifyRow(EVENT_OBJECT_STATECHANGE, item);
    if (IsCreated()) FireCallbacks(kSelectionChangedEvent, reinterpret_cast<WPARAM>(item));
}

void OvReportCtrl::OnFocusItemChanged(OvReportCtrlItem* item)
{
    // A row-focus event is raised only while the control itself has the focus.
    if (item && HasFocus()) NotifyRow(EVENT_OBJECT_FOCUS, item);
}

void OvReportCtrl::OnExpansionChanged(OvReportCtrlItem* item)
{
    NotifyRow(EVENT_OBJECT_STATECHANGE, item);
    if (IsCreated()) FireCallbacks(kExpandedEvent, reinterpret_cast<WPARAM>(item));
}

void OvReportCtrl::OnItemRemoving(OvReportCtrlItem* item)
{
    // Every stored pointer to the removed row is dropped, so later mouse and click handling never
    // sees it.
    if (hoverRow_ == item) hoverRow_ = nullptr;
    if (pressedRow_ == item) pressedRow_ = nullptr;
    if (pressToggled_ == item) pressToggled_ = nullptr;
    if (swallowToggle_ == item) swallowToggle_ = nullptr;
}

bool OvReportCtrl::AllowToggle(OvReportCtrlItem* item)
{
    // The press of this click already toggled the row: the click's own toggle is the same one.
    if (swallowToggle_ && item == swallowToggle_) {
        swallowToggle_ = nullptr;
        return false;
    }
    return true;
}

// Keyboard

bool OvReportCtrl::WantsKey(UINT key, UINT)
{
    switch (key) {
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
    case VK_SPACE:
        return true;
    case VK_RETURN:
        // Enter is taken only when it activates and some row is selected. Otherwise it goes on to
        // the window, for example to a popup's OK.
        return enterActivates_ && FirstSelected() != nullptr;
    default:
        return false;
    }
}

bool OvReportCtrl::OnKeyDown(UINT key, UINT)
{
    if (key == VK_RETURN && !enterActivates_) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    OvWndDeleteProbe probe(this);
    const int result = ProcessKey(key, shift, ctrl);
    // An activation from the keyboard passes the row's centre as the point. For example, a row {0,
    // 40, 200, 60} gives (100, 50).
    if (result == kKeyActivate && ActivatedItem()) {
        const RECT rect = ItemRect(ActivatedItem());
        FireCallbacks(kItemActivatedEvent, reinterpret_cast<WPARAM>(ActivatedItem()),
                      MAKELPARAM(rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2));
    }
    return result != kKeyIgnored;
}

bool OvReportCtrl::OnChar(UINT character, UINT)
{
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (!TypeAheadCharacter(static_cast<wchar_t>(character), ctrl)) return false;
    // Each typed character restarts the type-ahead timer. The timer is killed once TypeAheadTick
    // answers false.
    SetTimer(kTypeAheadTimer, OvReportCtrlRules::kTypeAheadPeriod);
    return true;
}

void OvReportCtrl::OnTimer(UINT id)
{
    if (id == kTypeAheadTimer) {
        if (!TypeAheadTick()) KillTimer(kTypeAheadTimer);
        return;
    }
    OvReportCtrlDraw::OnTimer(id);
}

void OvReportCtrl::OnFocusChanged(bool gained)
{
    Invalidate();
    if (gained) {
        if (FocusItem()) NotifyRow(EVENT_OBJECT_FOCUS, FocusItem());
        return;
    }
    // Where did the focus go? Not away when it went to a part of this control.
    IOvWindowServices* services = GetWindowServices();
    OvWnd* now = services ? dynamic_cast<OvWnd*>(services->GetFocusWindow()) : nullptr;
    // Focus moving to this control or to one of its children is not a loss.
    if (now && (now == this || IsAncestorOf(now))) return;
    HWND window = ::GetFocus();
    if (now) {
        if (HWND own = now->GetHandle()) window = own;
    }
    // The class name of the window that took the focus, left empty when there is none, decides
    // through FocusLossRaisesEvent whether kFocusLeftEvent is raised.
    wchar_t className[128] = {};
    if (window) GetClassNameW(window, className, 128);
    if (OvReportCtrlRules::FocusLossRaisesEvent(className)) FireCallbacks(kFocusLeftEvent);
}

// Mouse

UINT OvReportCtrl::KeysNow()
{
    UINT keys = 0;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    return keys;
}

bool OvReportCtrl::OnLButtonDown(const OvMouseEvent& event)
{
    // Press state from an earlier press is cleared first, so a press outside the rows leaves none
    // behind.
    pressedRow_ = nullptr;
    pressedButton_ = false;
    pressToggled_ = nullptr;
    const POINT point = {event.x, event.y};
    if (!PtInRect(&rows_, point)) return false;   // the scroll bars take their own presses
    if (!HasFocus()) SetFocus();
    OvReportCtrlItem* item = ItemFromPoint(point);
    if (!item) return true;
    const OvReportCtrlRules::RowParts parts = item->ComputeParts(ItemRect(item));
    pressedRow_ = item;
    if (item->CanExpand() && PtInRect(&parts.button, point)) {
        pressedButton_ = true;
        // The expand button acts on the press. The click that follows is then ignored through
        // pressedButton_.
        SetExpanded(item, -1, true);
        return true;
    }
    if (HasOption(kCheckBoxes) && PtInRect(&parts.check, point) && !item->Has(OvReportCtrlItem::kIgnoresClicks)) {
        const int before = item->GetCheck();
        ToggleCheck(item);
        // The row is remembered when the press changed its check, or when the box's state is
        // derived, so the click that follows does not toggle it a second time.
        if (item->GetCheck() != before || DerivesCheckState(item)) pressToggled_ = item;
        Invalidate();
        return true;
    }
    return true;
}

void OvReportCtrl::OnItemClicked(OvReportCtrlItem* item, UINT keys)
{
    // Shift selects a range (adding to the selection with Ctrl), Ctrl alone toggles one row and
    // moves the anchor and focus, and a plain click starts an in-place edit or, failing that,
    // selects only this row.
    if (keys & MK_SHIFT) {
        SelectRange(item, (keys & MK_CONTROL) != 0);
    } else if (keys & MK_CONTROL) {
        Select(item, !item->IsSelected(), false);
        SetAnchorItem(item);
        SetFocusItem(item);
    } else if (!StartInPlaceEdit(item)) {
        Select(item, true, true);
    }
}

void OvReportCtrl::OnLeftClick(int x, int y)
{
    OvReportCtrlItem* item = ItemFromPoint(POINT{x, y});
    OvReportCtrlItem* pressed = pressedRow_;
    const bool inButton = pressedButton_;
    OvReportCtrlItem* toggled = pressToggled_;
    // The press state is taken and cleared before any early return, so it never carries over to
    // another click.
    pressedRow_ = pressToggled_ = nullptr;
    pressedButton_ = false;
    // A click counts only when it is released over the same visible row it was pressed on, and not
    // on the expand button.
    if (!item || item != pressed || item->IsHidden() || item->Has(OvReportCtrlItem::kIgnoresClicks) || inButton)
        return;
    OvWndDeleteProbe probe(this);
    // The swallow is armed only for the row this click's press toggled. AllowToggle uses it up.
    swallowToggle_ = toggled == item ? item : nullptr;
    OnItemClicked(item, KeysNow());
    // When the click destroyed the control its members must not be touched, so the swallow is
    // cleared only if the probe did not fire.
    if (!probe.Fired()) swallowToggle_ = nullptr;
}

void OvReportCtrl::OnLeftDoubleClick(int x, int y)
{
    pressedRow_ = pressToggled_ = nullptr;
    pressedButton_ = false;
    OvReportCtrlItem* item = ItemFromPoint(POINT{x, y});
    if (!item || item->Has(OvReportCtrlItem::kIgnoresClicks)) return;
    // A double click activates the row and passes the mouse point.
    FireCallbacks(kItemActivatedEvent, reinterpret_cast<WPARAM>(item), MAKELPARAM(x, y));
}

bool OvReportCtrl::OnMouseMove(const OvMouseEvent& event)
{
    OvReportCtrlItem* item = ItemFromPoint(POINT{event.x, event.y});
    if (item != hoverRow_) {
        // Both the row left and the row entered are repainted, so the hover highlight moves.
        for (OvReportCtrlItem* row : {hoverRow_, item}) {
            if (!row) continue;
            const RECT rect = ItemRect(row);
            Invalidate(&rect);
        }
        hoverRow_ = item;
    }
    return false;
}

void OvReportCtrl::OnMouseLeave()
{
    if (!hoverRow_) return;
    const RECT rect = ItemRect(hoverRow_);
    hoverRow_ = nullptr;
    Invalidate(&rect);
}

bool OvReportCtrl::OnMouseWheel(const OvMouseEvent& event)
{
    // Over a bar the bar has taken the wheel itself.
    if (ChildFromPoint(event.x, event.y, kHitVisible, false, false)) return true;
    if (vertical_) vertical_->Wheel(event.wheelDelta);
    return true;
}

bool OvReportCtrl::OnMouseHWheel(const OvMouseEvent& event)
{
    if (ChildFromPoint(event.x, event.y, kHitVisible, false, false)) return true;
    // The horizontal wheel scrolls the horizontal bar with the sign of the delta reversed.
    if (horizontal_) horizontal_->Wheel(-event.wheelDelta);
    return true;
}

bool OvReportCtrl::OnMButtonDown(const OvMouseEvent& event)
{
    const POINT point = {event.x, event.y};
    if (!PtInRect(&rows_, point)) return false;
    POINT screen = point;
    ClientToScreen(screen);
    const bool across = MaxScrollX() > 0, down = MaxScrollY() > 0;
    // With nothing to scroll the press is still consumed, but no middle scroll starts.
    if (!across && !down) return true;
    // A running middle scroll is not restarted by a second press.
    if (middle_ && middle_->IsActive()) return true;
    middle_ = std::make_unique<CMiddleScrollHelper>(this, across, down);
    middle_->Start(screen, kMiddleScrollInterval);
    return true;
}

void OvReportCtrl::MiddleScroll(int horizontal, int vertical)
{
    SetScrollPos(ScrollX() + horizontal, ScrollY() + vertical);
}

void OvReportCtrl::MiddleScrollEnded() {}

bool OvReportCtrl::OnVScroll(UINT, int position, HWND)
{
    SetScrollPos(ScrollX(), position);
    return true;
}

bool OvReportCtrl::OnHScroll(UINT, int position, HWND)
{
    SetScrollPos(position, ScrollY());
    return true;
}

// Accessibility

long OvReportCtrl::AccRole() const
{
    return ROLE_SYSTEM_OUTLINE;
}

long OvReportCtrl::AccState() const
{
    return OvReportCtrlDraw::AccState() | STATE_SYSTEM_FOCUSABLE;
}

int OvReportCtrl::AccItemCount()
{
    return RowCount();
}

LONG OvReportCtrl::AccItemId(int index)
{
    OvReportCtrlItem* item = RowAt(index);
    return item ? item->AccId() : 0;
}

int OvReportCtrl::AccItemFromId(LONG id)
{
    const int count = RowCount();
    for (int i = 0; i < count; ++i)
        if (RowAt(i)->AccId() == id) return i;
    return -1;
}

OvString OvReportCtrl::AccItemName(int index)
{
    OvReportCtrlItem* item = RowAt(index);
    return item ? item->GetText() : OvString();
}

OvString OvReportCtrl::AccItemValue(int index)
{
    OvReportCtrlItem* item = RowAt(index);
    // A row's accessible value is its outline level as a number.
    return item ? OvFormat(L"%d", item->Level()) : OvString();
}

long OvReportCtrl::AccItemRole(int)
{
    return ROLE_SYSTEM_OUTLINEITEM;
}

long OvReportCtrl::AccItemState(int index)
{
    OvReportCtrlItem* item = RowAt(index);
    if (!item) return STATE_SYSTEM_UNAVAILABLE;
    long state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    if (HasOption(kCheckBoxes)) {
        if (item->GetCheck() == OvReportCtrlRules::kChecked) state |= STATE_SYSTEM_CHECKED;
        if (item->GetCheck() == OvReportCtrlRules::kGrayed) state |= STATE_SYSTEM_MIXED;
    }
    if (item->CanExpand()) state |= item->IsExpanded() ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
    if (item->IsSelected()) state |= STATE_SYSTEM_SELECTED;
    if (item == FocusItem() && HasFocus()) state |= STATE_SYSTEM_FOCUSED;
    if (item->Has(OvReportCtrlItem::kDimmed)) state |= STATE_SYSTEM_UNAVAILABLE;
    RECT rect = ItemRect(item), visible;
    // A row that does not overlap the rows area is reported offscreen.
    if (!IntersectRect(&visible, &rect, &rows_)) state |= STATE_SYSTEM_OFFSCREEN;
    return state;
}

RECT OvReportCtrl::AccItemScreenRect(int index)
{
    OvReportCtrlItem* item = RowAt(index);
    if (!item) return {0, 0, 0, 0};
    RECT rect = ItemRect(item);
    RECT visible;
    // The rectangle is clipped to the visible rows area before it is moved to screen coordinates.
    if (IntersectRect(&visible, &rect, &rows_)) rect = visible;
    POINT corner = {rect.left, rect.top};
    ClientToScreen(corner);
    OffsetRect(&rect, corner.x - rect.left, corner.y - rect.top);
    return rect;
}

OvString OvReportCtrl::AccItemDefaultAction(int index)
{
    OvReportCtrlItem* item = RowAt(index);
    if (!item) return OvString();
    // When check boxes are shown, a row with a box offers checking, which comes before expanding.
    if (HasOption(kCheckBoxes) && item->GetCheck() != OvReportCtrlRules::kNoCheck)
        return item->GetCheck() == OvReportCtrlRules::kChecked ? OvString(L"Uncheck") : OvString(L"Check");
    if (item->CanExpand()) return item->IsExpanded() ? OvString(L"Collapse") : OvString(L"Expand");
    return OvString();
}

bool OvReportCtrl::AccItemDoDefaultAction(int index)
{
    OvReportCtrlItem* item = RowAt(index);
    if (!item) return false;
    if (HasOption(kCheckBoxes) && item->GetCheck() != OvReportCtrlRules::kNoCheck) {
        ToggleCheck(item);
        return true;
    }
    if (item->CanExpand()) return SetExpanded(item, -1, true);
    return false;
}

bool OvReportCtrl::AccItemSelect(int index, long flags)
{
    OvReportCtrlItem* item = RowAt(index);
    if (!item) return false;
    bool done = false;
    // Taking the focus combines with one selection change. Only the first of take, add and remove
    // in that order is applied.
    if (flags & SELFLAG_TAKEFOCUS) {
        SetFocus();
        SetFocusItem(item);
        done = true;
    }
    if (flags & SELFLAG_TAKESELECTION) {
        Select(item, true, true);
        done = true;
    } else if (flags & SELFLAG_ADDSELECTION) {
        Select(item, true, false);
        done = true;
    } else if (flags & SELFLAG_REMOVESELECTION) {
        Select(item, false, false);
        done = true;
    }
    // A row that was acted on is scrolled into view.
    if (done) EnsureRowVisible(item, false);
    return done;
}

int OvReportCtrl::AccItemFocus()
{
    // No row has the accessible focus while the control itself lacks it.
    return HasFocus() ? IndexOfRow(FocusItem()) : -1;
}

int OvReportCtrl::AccItemAtScreen(POINT point)
{
    ScreenToClient(point);
    return IndexOfRow(ItemFromPoint(point));
}
