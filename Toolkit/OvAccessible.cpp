/*
 * Implements IAccessible for a toolkit window. Child ids are 0 for the window itself, 1 to n for
 * the window's items, the next m for its windowless control children, and 0x10000 and up for
 * control AccIds or item ids anywhere below it. Every child-taking method first turns the VARIANT
 * into a window and an item index with ResolveItem. It then asks the item interface when the index
 * is an item, and the window's own Acc methods otherwise. Disconnect resets the window, after
 * which calls fail.
 */
#include "Toolkit/OvAccessible.h"

#include "Toolkit/IOvAccessibleItems.h"
#include "Toolkit/OvCompositeWnd.h"
#include "Toolkit/OvControlWnd.h"

#include <algorithm>

namespace {

// Null when the window has no items.
IOvAccessibleItems* ItemsOf(OvWnd* window)
{
    return dynamic_cast<IOvAccessibleItems*>(window);
}

// A negative item count is treated as 0.
int ItemCount(OvWnd* window)
{
    IOvAccessibleItems* items = ItemsOf(window);
    return items ? std::max(0, items->AccItemCount()) : 0;
}

OvCompositeWnd* AsComposite(OvWnd* window)
{
    return dynamic_cast<OvCompositeWnd*>(window);
}

// The windowless children of a window, in insertion order.
std::vector<OvWnd*> Children(OvWnd* window)
{
    // Only children of kind OvControlWnd count; a window that is not composite has none.
    std::vector<OvWnd*> children;
    if (OvCompositeWnd* composite = AsComposite(window))
        for (int i = 0; i < composite->ChildCount(); ++i)
            if (OvWnd* child = composite->GetChild(i); child && child->IsKindOf(L"OvControlWnd"))
                children.push_back(child);
    return children;
}

// Depth first: each child is checked and then searched before its next sibling, and the first
// match wins.
OvWnd* FindById(OvWnd* window, LONG id)
{
    for (OvWnd* child : Children(window)) {
        if (static_cast<OvControlWnd*>(child)->AccId() == id) return child;
        if (OvWnd* inner = FindById(child, id)) return inner;
    }
    return nullptr;
}

// The window below window (itself included) whose item an identifier names.
OvWnd* FindItemOwner(OvWnd* window, LONG id, int& item)
{
    // The window's own items are tried before its children. A failed lookup leaves item negative,
    // so a failed search never reports an item.
    if (IOvAccessibleItems* items = ItemsOf(window)) {
        item = items->AccItemFromId(id);
        if (item >= 0) return window;
    }
    for (OvWnd* child : Children(window))
        if (OvWnd* owner = FindItemOwner(child, id, item)) return owner;
    return nullptr;
}

// Decides whether a child gets an accessible object of its own or only a child id.
bool HasChildren(OvWnd* window)
{
    return ItemCount(window) > 0 || !Children(window).empty();
}

}  // namespace

OvAccessible::OvAccessible(OvWnd* window) : window_(window) {}

void OvAccessible::Disconnect()
{
    // ResolveItem then returns null, so child-taking calls answer E_INVALIDARG.
    disconnected_ = true;
    window_.Reset();
}

HRESULT OvAccessible::QueryInterface(REFIID id, void** object)
{
    if (!object) return E_POINTER;
    if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG OvAccessible::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG OvAccessible::Release()
{
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT OvAccessible::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

// An empty text gives S_FALSE and a null BSTR; otherwise the caller owns the BSTR.
HRESULT OvAccessible::Text(const OvString& text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text.IsEmpty()) return S_FALSE;
    *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.Length()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

OvWnd* OvAccessible::Resolve(const VARIANT& child) const
{
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    // Null when the child id names an item rather than a window.
    return item < 0 ? target : nullptr;
}

OvWnd* OvAccessible::ResolveItem(const VARIANT& child, int& item) const
{
    item = -1;
    OvWnd* window = window_.Get();
    // Only VT_I4 ids are accepted.
    if (!window || disconnected_ || child.vt != VT_I4) return nullptr;
    if (child.lVal == CHILDID_SELF) return window;
    const int items = ItemCount(window);
    // With 3 items and 2 controls, ids 1 to 3 are items 0 to 2 and ids 4 and 5 are the controls.
    // Id 6 is below 0x10000, so it resolves to null.
    if (child.lVal >= 1 && child.lVal <= items) {
        item = child.lVal - 1;
        return window;
    }
    const std::vector<OvWnd*> children = Children(window);
    if (child.lVal > items && child.lVal <= items + static_cast<long>(children.size()))
        return children[child.lVal - items - 1];
    // Control AccIds are searched before item ids.
    if (child.lVal >= 0x10000) {
        if (OvWnd* found = FindById(window, child.lVal)) return found;
        return FindItemOwner(window, child.lVal, item);
    }
    return nullptr;
}

// A direct child that has children of its own is returned as a new accessible object. A plain
// direct child gets its position id, for example 2 items plus index 2 gives 5. A deeper descendant
// gets its AccId.
void OvAccessible::Describe(OvWnd* descendant, VARIANT* result) const
{
    VariantInit(result);
    OvWnd* window = window_.Get();
    if (!descendant || !window) return;
    if (descendant == window) {
        result->vt = VT_I4;
        result->lVal = CHILDID_SELF;
        return;
    }
    const std::vector<OvWnd*> children = Children(window);
    const int items = ItemCount(window);
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] != descendant) continue;
        if (HasChildren(descendant)) {
            result->vt = VT_DISPATCH;
            result->pdispVal = new OvAccessible(descendant);
        } else {
            result->vt = VT_I4;
            result->lVal = static_cast<long>(items + i + 1);
        }
        return;
    }
    result->vt = VT_I4;
    result->lVal = static_cast<OvControlWnd*>(descendant)->AccId();
}

HRESULT OvAccessible::get_accParent(IDispatch** parent)
{
    if (!parent) return E_POINTER;
    *parent = nullptr;
    OvWnd* window = window_.Get();
    if (!window) return CO_E_OBJNOTCONNECTED;
    // A system window takes its parent from the system's window object; a windowless one gets a
    // new accessible object for its parent window.
    if (HWND handle = window->GetHandle())
        return AccessibleObjectFromWindow(handle, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                          reinterpret_cast<void**>(parent));
    if (OvWnd* up = window->GetParent()) {
        *parent = new OvAccessible(up);
        return S_OK;
    }
    return S_FALSE;
}

HRESULT OvAccessible::get_accChildCount(long* count)
{
    if (!count) return E_POINTER;
    if (!window_ || disconnected_) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(ItemCount(window_.Get()) + Children(window_.Get()).size());
    return S_OK;
}

HRESULT OvAccessible::get_accChild(VARIANT child, IDispatch** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    if (!target) return E_INVALIDARG;
    // Items have no object of their own: S_FALSE with a null object tells the caller to use the
    // child id.
    if (item >= 0) return S_FALSE;
    // The window itself and leaf controls answer S_FALSE.
    if (target != window_.Get() && HasChildren(target)) {
        *object = new OvAccessible(target);
        return S_OK;
    }
    return S_FALSE;
}

HRESULT OvAccessible::get_accName(VARIANT child, BSTR* name)
{
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    if (!target) return E_INVALIDARG;
    return Text(item >= 0 ? ItemsOf(target)->AccItemName(item) : target->AccName(), name);
}

HRESULT OvAccessible::get_accValue(VARIANT child, BSTR* value)
{
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    if (!target) return E_INVALIDARG;
    return Text(item >= 0 ? ItemsOf(target)->AccItemValue(item) : target->AccValue(), value);
}

HRESULT OvAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    int item = -1;
    if (!ResolveItem(child, item)) return E_INVALIDARG;
    // Description, help and shortcut are always empty, so a resolvable child answers S_FALSE.
    return Text(OvString(), description);
}

HRESULT OvAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    if (!role) return E_POINTER;
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    if (!target) return E_INVALIDARG;
    VariantInit(role);
    role->vt = VT_I4;
    role->lVal = item >= 0 ? ItemsOf(target)->AccItemRole(item) : target->AccRole();
    return S_OK;
}

HRESULT OvAccessible::get_accState(VARIANT child, VARIANT* state)
{
    if (!state) return E_POINTER;
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    if (!target) return E_INVALIDARG;
    VariantInit(state);
    state->vt = VT_I4;
    state->lVal = item >= 0 ? ItemsOf(target)->AccItemState(item) : target->AccState();
    return S_OK;
}

HRESULT OvAccessible::get_accHelp(VARIANT child, BSTR* help)
{
    int item = -1;
    if (!ResolveItem(child, item)) return E_INVALIDARG;
    return Text(OvString(), help);
}

HRESULT OvAccessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic)
{
    if (file) *file = nullptr;
    if (topic) *topic = -1;
    return S_FALSE;
}

HRESULT OvAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    int item = -1;
    if (!ResolveItem(child, item)) return E_INVALIDARG;
    return Text(OvString(), shortcut);
}

HRESULT OvAccessible::get_accFocus(VARIANT* focus)
{
    if (!focus) return E_POINTER;
    VariantInit(focus);
    OvWnd* window = window_.Get();
    if (!window) return CO_E_OBJNOTCONNECTED;
    OvWnd* focused = OvCompositeWnd::FocusedWindow();
    // Focus outside this window's subtree answers S_FALSE with an empty VARIANT.
    if (!focused || (focused != window && !window->IsAncestorOf(focused))) return S_FALSE;
    // When the window itself has focus and one of its items is focused, the answer is that item's
    // id. Otherwise Describe gives CHILDID_SELF or the focused descendant.
    if (focused == window)
        if (IOvAccessibleItems* items = ItemsOf(window); items && items->AccItemFocus() >= 0) {
            focus->vt = VT_I4;
            focus->lVal = items->AccItemFocus() + 1;
            return S_OK;
        }
    Describe(focused, focus);
    return S_OK;
}

HRESULT OvAccessible::get_accSelection(VARIANT* selection)
{
    if (!selection) return E_POINTER;
    VariantInit(selection);
    // A window with items answers its first selected item.
    IOvAccessibleItems* items = ItemsOf(window_.Get());
    // Only items report a selection, and only the first selected one.
    if (!items || disconnected_) return S_FALSE;
    const int count = items->AccItemCount();
    for (int i = 0; i < count; ++i)
        if (items->AccItemState(i) & STATE_SYSTEM_SELECTED) {
            selection->vt = VT_I4;
            selection->lVal = i + 1;
            return S_OK;
        }
    return S_FALSE;
}

HRESULT OvAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    if (!target) return E_INVALIDARG;
    return Text(item >= 0 ? ItemsOf(target)->AccItemDefaultAction(item) : target->AccDefaultAction(), action);
}

HRESULT OvAccessible::accSelect(long flags, VARIANT child)
{
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    if (!target) return E_INVALIDARG;
    // Items take any selection flags; windows handle only SELFLAG_TAKEFOCUS.
    if (item >= 0) return ItemsOf(target)->AccItemSelect(item, flags) ? S_OK : S_FALSE;
    if (flags & SELFLAG_TAKEFOCUS) return target->SetFocus() ? S_OK : S_FALSE;
    return S_FALSE;
}

HRESULT OvAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    if (!left || !top || !width || !height) return E_POINTER;
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    if (!target) return E_INVALIDARG;
    RECT rect;
    // Items report screen rectangles directly. A system window reports its client area moved to
    // screen coordinates, and a windowless one its window rectangle.
    if (item >= 0) {
        rect = ItemsOf(target)->AccItemScreenRect(item);
    } else if (target->GetHandle()) {
        // The client area of a system window.
        rect = target->GetClientRect();
        POINT corner = {0, 0};
        target->ClientToScreen(corner);
        OffsetRect(&rect, corner.x, corner.y);
    } else {
        rect = target->GetWindowRect();
    }
    *left = rect.left;
    *top = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
}

HRESULT OvAccessible::accNavigate(long direction, VARIANT start, VARIANT* end)
{
    if (!end) return E_POINTER;
    VariantInit(end);
    OvWnd* window = window_.Get();
    if (!window) return CO_E_OBJNOTCONNECTED;
    // The children in order: the window's items, then its windowless controls.
    const std::vector<OvWnd*> children = Children(window);
    const int items = ItemCount(window);
    const int count = items + static_cast<int>(children.size());
    // A window with neither items nor controls has nothing to navigate.
    if (count == 0) return S_FALSE;
    auto describe = [&](int index) {
        if (index < items) {
            end->vt = VT_I4;
            end->lVal = index + 1;
        } else {
            Describe(children[index - items], end);
        }
    };
    // First and last child ignore the start id.
    if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
        describe(direction == NAVDIR_FIRSTCHILD ? 0 : count - 1);
        return S_OK;
    }
    int item = -1;
    OvWnd* from = ResolveItem(start, item);
    int at = -1;
    // Only an item of this window or a direct child control can be a start point; the window
    // itself or deeper descendants give S_FALSE. For example, with 2 items and 1 control, start id
    // 2 with NAVDIR_NEXT gives at 1, and describe(2) names the control.
    if (from == window && item >= 0) at = item;
    for (size_t i = 0; at < 0 && from && from != window && i < children.size(); ++i)
        if (children[i] == from) at = items + static_cast<int>(i);
    if (at < 0) return S_FALSE;
    // Next, down and right move the same way, and navigation stops at the ends without wrapping.
    if ((direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) && at + 1 < count) {
        describe(at + 1);
        return S_OK;
    }
    if ((direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) && at > 0) {
        describe(at - 1);
        return S_OK;
    }
    return S_FALSE;
}

HRESULT OvAccessible::accHitTest(long x, long y, VARIANT* child)
{
    if (!child) return E_POINTER;
    VariantInit(child);
    OvWnd* window = window_.Get();
    if (!window) return CO_E_OBJNOTCONNECTED;
    // Controls are hit-tested in client coordinates, while items take the original screen point.
    POINT point = {x, y};
    window->ScreenToClient(point);
    const RECT client = window->GetClientRect();
    if (!PtInRect(&client, point)) return S_FALSE;
    OvWnd* hit = nullptr;
    if (OvCompositeWnd* composite = AsComposite(window))
        hit = composite->ChildFromPoint(point.x, point.y, OvWnd::kHitVisible, false, false);
    if (!hit) {
        if (IOvAccessibleItems* items = ItemsOf(window)) {
            const int item = items->AccItemAtScreen(POINT{x, y});
            if (item >= 0) {
                child->vt = VT_I4;
                child->lVal = item + 1;
                return S_OK;
            }
        }
        // Controls that let clicks through (labels) are still found by position.
        for (OvWnd* c : Children(window)) {
            const RECT rect = static_cast<OvControlWnd*>(c)->GetRect();
            if (c->IsVisible() && PtInRect(&rect, point)) hit = c;
        }
    }
    // A point inside the client area that hits nothing reports the window itself.
    Describe(hit ? hit : window, child);
    return S_OK;
}

HRESULT OvAccessible::accDoDefaultAction(VARIANT child)
{
    int item = -1;
    OvWnd* target = ResolveItem(child, item);
    if (!target) return E_INVALIDARG;
    // Enablement is checked on the window even for its items. A missing default action answers
    // DISP_E_MEMBERNOTFOUND.
    if (!target->IsEnabled(true)) return E_FAIL;
    if (item >= 0) return ItemsOf(target)->AccItemDoDefaultAction(item) ? S_OK : DISP_E_MEMBERNOTFOUND;
    return target->AccDoDefaultAction() ? S_OK : DISP_E_MEMBERNOTFOUND;
}
