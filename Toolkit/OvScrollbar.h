#pragma once
// The skinned scroll bar: a windowless control with a range, a page and a position, two arrows
// at its ends and a handle on the track between them, drawn from the skin section "Scrollbar".
//
// The owner is told of every move the user makes: through its OnVScroll or OnHScroll event
// (code SB_LINEUP .. SB_ENDSCROLL, the new position, no handle) and through the bar's own
// callbacks (kScrollEvent: first the SB_ code, second the new position; source the bar). The
// release of a press raises SB_ENDSCROLL. Positions set by the owner raise nothing.

#include "Toolkit/OvControlWnd.h"
#include "Toolkit/OvScrollRules.h"

struct IOvSkinElement;
class OvScrollbarStumpWnd;

class OvScrollbar : public OvControlWnd {
public:
    OV_WND_TYPE(OvScrollbar, OvControlWnd)

    // Callback codes raised on the bar.
    static constexpr int kScrollEvent = 0x5C01;        // first: SB_ code, second: position
    // first: 1 shown, 0 hidden. A bar placed by LayoutPair only asks its owner to lay it out
    // again (first: whether it should now be shown); others show or hide themselves.
    static constexpr int kVisibilityEvent = 0x5C02;
    // Visibility modes.
    enum Mode { kShowWhenScrollable = 1, kAlwaysShown = 2, kNeverShown = 3 };
    // Timers of a held press: paging and arrows.
    enum Timer : UINT { kPageTimer = 100, kArrowTimer = 101 };
    // The parts' state frames in the skin pictures.
    enum Frame { kNormalFrame = 0, kHoverFrame = 1, kPressedFrame = 2, kDisabledFrame = 3 };

    explicit OvScrollbar(bool vertical = true, OvWnd* owner = nullptr);

    bool IsVertical() const { return vertical_; }
    void SetOwner(OvWnd* owner) { owner_ = owner; }
    OvWnd* GetOwner() const { return owner_.Get(); }

    // Range (both ends included), page and position; the position is kept inside
    // minimum .. maximum - page + 1. A change redraws the bar and, in mode 1, shows or hides it.
    void SetRange(int minimum, int maximum);
    void SetPage(int page);
    void SetPosition(int position);
    void SetScrollInfo(int minimum, int maximum, int page, int position);
    int GetMinimum() const { return range_.minimum; }
    int GetMaximum() const { return range_.maximum; }
    int GetPage() const { return range_.page; }
    int GetPosition() const { return position_; }
    int GetMaxPosition() const { return OvScrollRules::MaxPosition(range_); }
    void SetLineSize(int size) { lineSize_ = size; }
    int GetLineSize() const { return lineSize_; }
    void SetMode(int mode);
    int GetMode() const { return mode_; }
    // Both switches on double the thickness.
    void SetEnlarge(bool first, bool second);

    // The bar's thickness in screen pixels: the skin background's size across the bar (16
    // unscaled without it), scaled, doubled when both enlarge switches are on.
    int Thickness() const;
    // Whether the bar can scroll at its current length, and whether it would be shown at a length.
    bool CanScroll() const;
    bool ShouldShow(int length) const;
    // The track and handle at the current size and position.
    OvScrollRules::Geometry GetGeometry() const;
    // The part at a point in the bar's coordinates (OvScrollRules::Part).
    int PartFromPoint(int x, int y) const;
    int PressedPart() const { return pressedPart_; }

    // One step of a part as a press or the wheel makes it (track: toward pointer, in the bar's
    // coordinates along its axis); false when ignored or nothing moved.
    bool Step(int part, int pointer = 0);
    // Wheel rotation (WHEEL_DELTA units, positive backward) as the bar's wheel steps; the owner
    // may forward its own wheel events here. True when the bar moved.
    bool Wheel(int delta);
    // Keys an owner may forward: arrows along the axis (line), Page Up and Page Down, Home, End.
    bool HandleKey(UINT key);

    // Places a vertical bar at the right edge and a horizontal bar at the bottom of client, each
    // shown as its mode decides, and the stump in the corner when both are shown; the rest, the
    // content area, is returned. Any of the three may be absent.
    static RECT LayoutPair(const RECT& client, OvScrollbar* vertical, OvScrollbar* horizontal,
                           OvScrollbarStumpWnd* stump);

    // OvWnd.
    bool Move(const RECT& rect, HRGN clip = nullptr) override;
    void Paint(OvPaintContext& context) override;
    bool OnLButtonDown(const OvMouseEvent& event) override;
    bool OnLButtonUp(const OvMouseEvent& event) override;
    bool OnMouseMove(const OvMouseEvent& event) override;
    bool OnMouseWheel(const OvMouseEvent& event) override;
    bool OnMouseHWheel(const OvMouseEvent& event) override;
    bool OnCaptureChanged(HWND newCapture) override;
    void OnMouseLeave() override;
    void OnTimer(UINT id) override;
    long AccRole() const override;
    OvString AccName() const override;
    OvString AccValue() const override;
    long AccState() const override;

    // The skin elements of the bar (none without the skin service or element).
    static IOvSkinElement* SkinElement(const wchar_t* name);

private:
    int Length() const;
    int Along(int x, int y) const { return vertical_ ? y : x; }
    // Sets the position from a user action and tells the owner; false when it did not change.
    bool MoveTo(int position, UINT code);
    void Notify(UINT code);
    void EndPress();
    void UpdateVisibility();
    bool OwnerAllows() const;
    RECT PartRect(int part) const;
    int FrameOf(int part) const;
    void DrawElement(HDC dc, IOvSkinElement* element, const RECT& rect, int frame) const;

    bool vertical_;
    OvWndPtr owner_;
    OvScrollRules::Range range_ = {0, 0, 0};
    int position_ = 0;
    int lineSize_ = 1;
    int mode_ = kShowWhenScrollable;
    bool enlargeFirst_ = false;
    bool enlargeSecond_ = false;
    // The press: its part, the offset of the press inside the handle, the last pointer.
    int pressedPart_ = 0;
    int pressOffset_ = 0;
    int pointer_ = 0;
    bool pointerInPart_ = false;
    int hoverPart_ = 0;
    int wheelRest_ = 0;
    // Placed by LayoutPair: its visibility follows the owner's layout.
    bool managed_ = false;
};
