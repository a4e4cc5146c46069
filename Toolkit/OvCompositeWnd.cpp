/*
 * Holds the child windows of a window and routes input, timers, focus movement and painting to
 * them. Each child sits in a CControl record in children_, with an order used for the tab order
 * and an owned pointer for children the composite deletes on removal or destruction. Mouse events
 * go to the capture child or the topmost child under the point, in that child's coordinates, and
 * keys go to the focused descendant before this window. Child timers are mapped onto composite
 * timer identifiers and routed back in DispatchTimer. labels_ keeps the labels attached to each
 * control, and Navigate moves focus through tab stops collected recursively from visible children.
 */
#include "Toolkit/OvCompositeWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvControlWnd.h"
#include "Toolkit/OvLabelCtrl.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <algorithm>

OvCompositeWnd::~OvCompositeWnd()
{
    DestroyChildren();
}

OvWnd* OvCompositeWnd::FocusedWindow()
{
    IOvWindowServices* services = GetWindowServices();
    // Null without window services, or when the focus window is not an OvWnd.
    return services ? dynamic_cast<OvWnd*>(services->GetFocusWindow()) : nullptr;
}

RECT OvCompositeWnd::ChildRect(const OvWnd* child)
{
    const OvControlWnd* control = dynamic_cast<const OvControlWnd*>(child);
    // Only OvControlWnd children have a rectangle; others get an empty one at the origin, so
    // coordinates passed to them are not shifted.
    return control ? control->GetRect() : RECT{0, 0, 0, 0};
}

bool OvCompositeWnd::AddChild(const OvWndPtr& child, BYTE flags)
{
    if (!child) return false;
    auto record = std::make_unique<CControl>();
    record->child = child;
    // order is the count before the push, so a new child goes last in the tab order: the third
    // child added gets order 2.
    record->order = ChildCount();
    record->flags = flags;
    // Only a child added with kOwnChild through a weak pointer is remembered as owned; with any
    // other mode the record never deletes it.
    if ((flags & kOwnChild) && child.GetMode() == OvWndPtr::kWeak) record->owned = child.Get();
    children_.push_back(std::move(record));
    return true;
}

OvWnd* OvCompositeWnd::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[index]->child.Get();
}

int OvCompositeWnd::IndexOfChild(const OvWnd* child) const
{
    if (!child) return -1;
    // Wrapper windows are also matched by handle, so a different wrapper object for the same
    // window handle finds its record.
    const HWND handle = child->GetState() == kWrapper ? child->GetHandle() : nullptr;
    for (int i = 0; i < ChildCount(); ++i) {
        const OvWnd* mine = children_[i]->child.Get();
        if (mine == child) return i;
        if (handle && mine && mine->GetState() == kWrapper && mine->GetHandle() == handle) return i;
    }
    return -1;
}

std::vector<OvWnd*> OvCompositeWnd::GetTabOrder() const
{
    std::vector<const CControl*> records;
    for (const auto& record : children_) records.push_back(record.get());
    // The stable sort keeps the order of addition among children with equal order values.
    std::stable_sort(records.begin(), records.end(),
                     [](const CControl* a, const CControl* b) { return a->order < b->order; });
    std::vector<OvWnd*> order;
    for (const CControl* record : records)
        if (record->child) order.push_back(record->child.Get());
    return order;
}

OvWnd* OvCompositeWnd::ChildFromPoint(int x, int y, UINT flags, bool useCapture, bool deep) const
{
    if (useCapture && captureChild_) return captureChild_.Get();
    // Children are searched from the last added, which PaintChildren draws on top, so the topmost
    // one wins.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        OvWnd* child = (*it)->child.Get();
        if (!child || !child->IsKindOf(L"OvControlWnd") || !child->HitTest(x, y, flags)) continue;
        if (deep) {
            if (const OvCompositeWnd* inner = dynamic_cast<const OvCompositeWnd*>(child)) {
                const RECT rect = ChildRect(child);
                // The point is shifted into the child's coordinates; when no grandchild is hit the
                // child itself is returned.
                if (OvWnd* deeper = inner->ChildFromPoint(x - rect.left, y - rect.top, flags, false, true))
                    return deeper;
            }
        }
        return child;
    }
    return nullptr;
}

void OvCompositeWnd::ShowChild(OvWnd* child, bool show)
{
    if (IndexOfChild(child) >= 0) child->Show(show);
}

bool OvCompositeWnd::RemoveChild(OvWnd* child)
{
    const int index = IndexOfChild(child);
    if (index < 0) return false;
    // Timers, capture and label entries are dropped before the record goes, so no timer or
    // captured input reaches a removed child.
    KillChildTimers(child);
    if (captureChild_ == child) SetCaptureChild(nullptr);
    labels_.erase(child);
    std::unique_ptr<CControl> record = std::move(children_[index]);
    children_.erase(children_.begin() + index);
    if (record->owned) {
        // The record's pointer is emptied before the child is destroyed and deleted.
        record->child.Reset();
        record->owned->Destroy();
        delete record->owned;
    }
    Invalidate();
    return true;
}

void OvCompositeWnd::DestroyChildren()
{
    // The list is swapped out first, so code run while children are destroyed sees an empty list
    // rather than records being freed.
    std::vector<std::unique_ptr<CControl>> children;
    children.swap(children_);
    labels_.clear();
    captureChild_.Reset();
    for (auto& record : children) {
        OvWnd* owned = record->owned;
        record->child.Reset();
        if (owned) {
            owned->Destroy();
            delete owned;
        }
    }
}

void OvCompositeWnd::OnDestroy()
{
    // Composite timers are killed before the children go, so none fires into a destroyed child.
    for (const CControlTimer& timer : timers_) KillTimer(timer.compositeId);
    timers_.clear();
    DestroyChildren();
}

void OvCompositeWnd::SetCaptureChild(OvWnd* child)
{
    captureChild_ = child;
    // Capture is taken for this window; OnCaptureChanged later passes its loss on to the child.
    if (child)
        SetCapture();
    else
        ReleaseCapture();
}

bool OvCompositeWnd::OnCaptureChanged(HWND newCapture)
{
    // The loss is passed on only when capture moves to another window or this one has no handle;
    // the pointer is reset first, so a re-entrant call does not forward it twice.
    if (captureChild_ && (!GetHandle() || newCapture != GetHandle())) {
        OvWnd* child = captureChild_.Get();
        captureChild_.Reset();
        child->OnCaptureChanged(newCapture);
    }
    return false;
}

bool OvCompositeWnd::SetChildTimer(OvWnd* child, UINT childId, UINT interval)
{
    if (!child) return false;
    for (CControlTimer& timer : timers_) {
        // A timer already set for this child and identifier keeps its composite identifier and
        // only changes its interval.
        if (timer.child == child && timer.childId == childId) {
            timer.interval = interval;
            return SetTimer(timer.compositeId, interval);
        }
    }
    std::vector<UINT> used;
    for (const CControlTimer& timer : timers_) used.push_back(timer.compositeId);
    const UINT id = OvWndRules::LowestFreeChildTimer(used);
    if (id == 0) return false;   // all 1000 in use: dropped
    CControlTimer timer;
    timer.child = child;
    timer.compositeId = id;
    timer.childId = childId;
    timer.interval = interval;
    timers_.push_back(timer);
    return SetTimer(id, interval);
}

bool OvCompositeWnd::KillChildTimer(OvWnd* child, UINT childId)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->child == child && it->childId == childId) {
            const UINT id = it->compositeId;
            // The identifier is copied because erase invalidates the iterator.
            timers_.erase(it);
            KillTimer(id);
            return true;
        }
    }
    return false;
}

void OvCompositeWnd::KillChildTimers(OvWnd* child)
{
    for (auto it = timers_.begin(); it != timers_.end();) {
        // Records whose child pointer is empty are removed as well.
        if (it->child == child || !it->child) {
            KillTimer(it->compositeId);
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

void OvCompositeWnd::DispatchTimer(UINT id)
{
    // Identifiers outside the child-timer range belong to this window itself.
    if (!OvWndRules::IsChildTimer(id)) {
        OvLayoutWnd::DispatchTimer(id);
        return;
    }
    for (const CControlTimer& timer : timers_) {
        if (timer.compositeId != id) continue;
        OvWnd* child = timer.child.Get();
        // A record whose child is gone breaks out, so the code below kills the timer.
        if (!child) break;
        const UINT childId = timer.childId;
        OvWndDeleteProbe probe(this);
        // kHandlingTimer is set while the child handles its timer and cleared only if this window
        // survives, since after deletion its members cannot be touched.
        eventFlags_ |= kHandlingTimer;
        child->DispatchTimer(childId);
        if (!probe.Fired()) eventFlags_ &= ~kHandlingTimer;
        return;
    }
    // No record holds the identifier (or its child is gone): the timer stops.
    KillTimer(id);
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->compositeId == id) {
            timers_.erase(it);
            break;
        }
    }
}

void OvCompositeWnd::DispatchMouse(const OvMouseEvent& event)
{
    // Only visible, enabled children are hit, and a capture child takes the event first.
    OvWnd* child = ChildFromPoint(event.x, event.y, kHitVisible | kHitEnabled, true, false);
    if (!child) {
        ProcessMouse(event, true);
        return;
    }
    OvWndDeleteProbe probe(this);
    const RECT rect = ChildRect(child);
    OvMouseEvent inner = event;
    inner.x -= rect.left;
    inner.y -= rect.top;
    child->DispatchMouse(inner);
    // After the child, this window processes the event too, unless the child's handling deleted it
    // or it is no longer created.
    if (!probe.Fired() && IsCreated()) ProcessMouse(event, false);
}

void OvCompositeWnd::DispatchKey(UINT message, UINT key, UINT flags)
{
    OvWnd* focus = FocusedWindow();
    // Keys go to the focus only when it lies inside this window.
    if (focus && focus != this && IsAncestorOf(focus)) {
        OvWndDeleteProbe probe(this);
        focus->DispatchKey(message, key, flags);
        if (probe.Fired() || !IsCreated()) return;
    }
    OvLayoutWnd::DispatchKey(message, key, flags);
}

void OvCompositeWnd::CollectTabStops(std::vector<OvWnd*>& list) const
{
    for (OvWnd* child : GetTabOrder()) {
        const RECT rect = ChildRect(child);
        // A child composite's controls follow the composite itself in the list.
        if (child->IsTabStop() && child->IsCreated() && child->IsEnabled() && child->IsVisible() && !IsRectEmpty(&rect))
            list.push_back(child);
        // The controls of a hidden composite (a wizard's pages but the current one) take no focus.
        if (const OvCompositeWnd* inner = dynamic_cast<const OvCompositeWnd*>(child))
            if (inner->ChildCount() > 0 && inner->IsVisible()) inner->CollectTabStops(list);
    }
}

std::vector<OvWnd*> OvCompositeWnd::BuildTabList() const
{
    std::vector<OvWnd*> list;
    CollectTabStops(list);
    return list;
}

bool OvCompositeWnd::Navigate(UINT key, bool shiftDown, bool ctrlDown)
{
    using namespace OvWndRules;
    if (NavigationKeyOf(key, ctrlDown, tabNavigation_, arrowNavigation_) == NavigationKey::kNone) return false;
    // A composite inside a composite that navigates with Tab leaves it to the outer one.
    if (const OvCompositeWnd* outer = dynamic_cast<const OvCompositeWnd*>(GetParent()))
        if (outer->TabNavigation()) return false;
    OvWnd* focus = FocusedWindow();
    // A focused control that wants the key keeps it, so navigation does not steal its arrows or
    // Tab.
    if (focus && focus->WantsKey(key, WM_KEYDOWN)) return false;

    const std::vector<OvWnd*> list = BuildTabList();
    if (list.empty()) return false;
    int current = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == focus) current = static_cast<int>(i);
    // When focus is inside a child that is not itself a tab stop, the first list entry containing
    // it stands for the current position; with none, current stays -1 and StepIndex picks the
    // start.
    if (current < 0)
        for (size_t i = 0; i < list.size() && current < 0; ++i)
            if (list[i]->IsAncestorOf(focus)) current = static_cast<int>(i);
    const int next = StepIndex(current, NavigationStep(key, shiftDown), static_cast<int>(list.size()));
    // When the step does not move, the key is left unhandled.
    if (next == current) return false;
    list[next]->SetFocus();
    return true;
}

OvWnd* OvCompositeWnd::CreateLabelControl(const wchar_t* text, UINT style)
{
    auto* label = new OvLabelCtrl(text, style);
    return label;
}

OvWnd* OvCompositeWnd::AttachLabel(OvWnd* control, const wchar_t* text, UINT flags)
{
    if (!control) return nullptr;
    // Bits 8 to 11 of flags give the label style and bits 0 to 3 the placement: flags 0x0201 gives
    // style 2, placement 1.
    OvWnd* label = CreateLabelControl(text, (flags >> 8) & 0xF);
    if (!label) return nullptr;
    if (auto* windowless = dynamic_cast<OvControlWnd*>(label)) windowless->Create(this, RECT{0, 0, 0, 0});
    AddChild(label);
    auto info = std::make_unique<OvControlAttachedLabelInfo>();
    info->label = label;
    info->placement = static_cast<int>(flags & 0xF);
    labels_[control].push_back(std::move(info));
    return label;
}

std::vector<OvWnd*> OvCompositeWnd::GetAttachedLabels(OvWnd* control) const
{
    std::vector<OvWnd*> labels;
    auto it = labels_.find(control);
    if (it != labels_.end())
        for (const auto& info : it->second)
            if (info->label) labels.push_back(info->label.Get());
    return labels;
}

void OvCompositeWnd::AlignAttachedLabels()
{
    std::vector<OvControlAttachedLabelInfo*> infos;
    std::vector<OvWndRules::LabelWidth> widths;
    for (const auto& record : children_) {
        auto it = labels_.find(record->child.Get());
        if (it == labels_.end()) continue;
        for (const auto& info : it->second) {
            // Only placements 0 and 1 take part in alignment; a label that is not an OvLabelCtrl
            // counts with width 0.
            if (!info->label || (info->placement != 0 && info->placement != 1)) continue;
            const OvLabelCtrl* label = dynamic_cast<const OvLabelCtrl*>(info->label.Get());
            infos.push_back(info.get());
            widths.push_back({info->placement, label ? label->PreferredSize(0).cx : 0});
        }
    }
    const std::vector<int> aligned = OvWndRules::AlignLabelWidths(widths);
    // AlignLabelWidths gives one width per entry in the same order, so widths are written back by
    // index, in the order of children_.
    for (size_t i = 0; i < infos.size(); ++i) infos[i]->groupWidth = aligned[i];
}

void OvCompositeWnd::PaintChildren(OvPaintContext& context)
{
    for (size_t i = 0; i < children_.size(); ++i) {
        OvWnd* child = children_[i]->child.Get();
        if (!child || !child->IsKindOf(L"OvControlWnd") || !child->IsVisible()) continue;
        // Each child paints inside a scope set to its rectangle, and children drawn later cover
        // earlier ones.
        OvPaintContext::ChildScope scope(context, ChildRect(child));
        if (scope.Entered()) child->Paint(context);
    }
}
