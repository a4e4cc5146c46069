#pragma once
// A window holding windowless controls: it keeps their records, draws them in order, routes
// mouse and key input to them, runs their timers, moves the focus between them with Tab and
// the arrow keys, and keeps their attached labels.

#include "Toolkit/OvLayoutWnd.h"
#include "Toolkit/OvPaintContext.h"

#include <map>
#include <memory>
#include <vector>

class OvControlWnd;
class OvButton;
class OvCheckbox;
class OvFilenameWnd;
class OvImageStatic;
class OvProgressCtrl;
class OvRadio;
class OvRadioArray;
class OvStatic;

// A child of a composite.
struct CControl {
    OvWndPtr child;
    int order = 0;          // the number of children when it was added
    int order2 = -1;
    BYTE flags = 0;
    OvWnd* owned = nullptr; // deleted with the record (flag kOwnChild)
};

// A child timer: the composite's own identifier standing in for the child's.
struct CControlTimer {
    OvWndPtr child;
    UINT compositeId = 0;
    UINT childId = 0;
    UINT interval = 0;
};

struct OvControlAttachedLabelInfo {
    OvWndPtr label;
    int placement = 0;   // low four bits of the attach flags
    int groupWidth = 0;
};

class OvCompositeWnd : public OvLayoutWnd {
public:
    OV_WND_TYPE(OvCompositeWnd, OvLayoutWnd)
    ~OvCompositeWnd() override;

    enum ChildFlags : BYTE { kOwnChild = 0x1 };

    // Children.
    bool AddChild(const OvWndPtr& child, BYTE flags = kOwnChild);
    // Typed creators: each makes a control with this window as parent (rectangle empty until
    // the layout places it), adds it as an owned child and answers a handle to it (empty when
    // creation failed).
    OvTypedWndPtr<OvButton> CreateButton(const wchar_t* caption, const wchar_t* group = nullptr,
                                         const wchar_t* element = nullptr);
    OvTypedWndPtr<OvCheckbox> CreateCheckbox(const wchar_t* caption);
    OvTypedWndPtr<OvRadio> CreateRadio(const wchar_t* caption, OvRadioArray* array);
    OvTypedWndPtr<OvStatic> CreateStatic(const wchar_t* text, int kind = 0);
    OvTypedWndPtr<OvImageStatic> CreateImage(const wchar_t* name);
    OvTypedWndPtr<OvProgressCtrl> CreateProgress();
    // A folder chooser (mode 3: a text field and "Browse").
    OvTypedWndPtr<OvFilenameWnd> CreateFilename(const wchar_t* path, const wchar_t* extraText = L"");
    OvWnd* GetChild(int index) const;
    int IndexOfChild(const OvWnd* child) const;
    int ChildCount() const { return static_cast<int>(children_.size()); }
    std::vector<OvWnd*> GetTabOrder() const;
    OvWnd* ChildFromPoint(int x, int y, UINT flags, bool useCapture, bool deep) const;
    void ShowChild(OvWnd* child, bool show);
    bool RemoveChild(OvWnd* child);

    // The child that gets every mouse event while set.
    void SetCaptureChild(OvWnd* child);
    OvWnd* GetCaptureChild() const { return captureChild_.Get(); }

    // Child timers.
    bool SetChildTimer(OvWnd* child, UINT childId, UINT interval);
    bool KillChildTimer(OvWnd* child, UINT childId);
    void KillChildTimers(OvWnd* child);
    int ChildTimerCount() const { return static_cast<int>(timers_.size()); }

    // Attached labels: a static text placed by the control (placement in bits 0..3, label style
    // in bits 8..11 of flags).
    OvWnd* AttachLabel(OvWnd* control, const wchar_t* text, UINT flags);
    std::vector<OvWnd*> GetAttachedLabels(OvWnd* control) const;
    void AlignAttachedLabels();

    // Navigation switches.
    void SetTabNavigation(bool on) { tabNavigation_ = on; }
    void SetArrowNavigation(bool on) { arrowNavigation_ = on; }
    bool TabNavigation() const { return tabNavigation_; }
    // The focusable children, depth first.
    std::vector<OvWnd*> BuildTabList() const;
    // Moves the focus for a navigation key; true when the key was taken.
    bool Navigate(UINT key, bool shiftDown, bool ctrlDown);

    // Routing.
    void DispatchMouse(const OvMouseEvent& event) override;
    void DispatchKey(UINT message, UINT key, UINT flags) override;
    void DispatchTimer(UINT id) override;
    bool OnCaptureChanged(HWND newCapture) override;
    void BeforeLayout(CLayoutHelper&) override { AlignAttachedLabels(); }

    // Draws the visible windowless children in insertion order, each clipped to its rectangle
    // with the origin at its corner.
    void PaintChildren(OvPaintContext& context);
    void Paint(OvPaintContext& context) override { PaintChildren(context); }

    // The focused window as the focus registry tells.
    static OvWnd* FocusedWindow();

protected:
    OvCompositeWnd() = default;
    // Kills the child timers and destroys the children.
    void OnDestroy() override;
    // Makes the static text of an attached label (none without a label control class).
    virtual OvWnd* CreateLabelControl(const wchar_t* text, UINT style);
    // The rectangle of a windowless child in this window's client coordinates.
    static RECT ChildRect(const OvWnd* child);
    void DestroyChildren();

private:
    void CollectTabStops(std::vector<OvWnd*>& list) const;

    std::vector<std::unique_ptr<CControl>> children_;
    std::map<const OvWnd*, std::vector<std::unique_ptr<OvControlAttachedLabelInfo>>> labels_;
    std::vector<CControlTimer> timers_;
    OvWndPtr captureChild_;
    bool tabNavigation_ = true;
    bool arrowNavigation_ = true;
};
