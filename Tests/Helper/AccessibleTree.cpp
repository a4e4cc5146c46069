/*
 * Builds a flat, depth-first snapshot of a window's accessible objects through Active
 * Accessibility. The constructor gets the window's client object, and Walk visits it and
 * everything below it, appending one Node per full object or simple element as filled in by
 * Describe. References to full child objects are kept in held_ until destruction, so each Node's
 * object pointer stays usable for the tree's lifetime. Find and Focused search that list in order,
 * and Line formats one node for printing.
 */
#include "Tests/Helper/AccessibleTree.h"

namespace {

// A VT_I4 VARIANT holding a child id; CHILDID_SELF addresses the object itself.
VARIANT Child(long id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::wstring Take(BSTR text)
{
    // Takes ownership of the BSTR: copies it by its stored length, so embedded nulls survive, then
    // frees it. A null BSTR gives an empty string.
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    if (text) SysFreeString(text);
    return out;
}

std::wstring OneLine(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\r') out += L"\\r";
        else if (c == L'\n') out += L"\\n";
        else if (c == L'\t') out += L"\\t";
        else out += c;
    }
    return out;
}

}  // namespace

std::wstring AccessibleTree::StateText(long state)
{
    const struct {
        long bit;
        const wchar_t* word;
    } words[] = {
        {STATE_SYSTEM_FOCUSED, L"focused"},   {STATE_SYSTEM_FOCUSABLE, L"focusable"},
        {STATE_SYSTEM_CHECKED, L"checked"},   {STATE_SYSTEM_MIXED, L"mixed"},
        {STATE_SYSTEM_UNAVAILABLE, L"unavailable"}, {STATE_SYSTEM_INVISIBLE, L"invisible"},
        {STATE_SYSTEM_PRESSED, L"pressed"},   {STATE_SYSTEM_READONLY, L"read-only"},
        {STATE_SYSTEM_LINKED, L"linked"},     {STATE_SYSTEM_TRAVERSED, L"visited"},
        {STATE_SYSTEM_HOTTRACKED, L"hot tracked"}, {STATE_SYSTEM_SELECTED, L"selected"},
        {STATE_SYSTEM_EXPANDED, L"expanded"}, {STATE_SYSTEM_COLLAPSED, L"collapsed"},
        {STATE_SYSTEM_OFFSCREEN, L"offscreen"},
    };
    std::wstring text;
    for (const auto& w : words) {
        // Names come out in the table's order, not bit order: FOCUSED | FOCUSABLE gives
        // "focused,focusable". A state with none of the listed bits gives an empty string.
        if (!(state & w.bit)) continue;
        if (!text.empty()) text += L",";
        text += w.word;
    }
    return text;
}

std::wstring AccessibleTree::Node::Line() const
{
    wchar_t where[64];
    // Converts the rectangle to x,y,width,height; for example, left 10 and right 110 give a width
    // of 100.
    swprintf(where, 64, L"%ld,%ld,%ld,%ld", static_cast<long>(location.left), static_cast<long>(location.top),
             static_cast<long>(location.right - location.left), static_cast<long>(location.bottom - location.top));
    return std::to_wstring(depth) + L"\t" + role + L"\t" + OneLine(name) + L"\t" + OneLine(value) + L"\t" + states +
           L"\t" + where;
}

AccessibleTree::AccessibleTree(HWND window)
{
    // On failure root_ is reset to null, so Ok() is false and the node list stays empty.
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&root_))))
        root_ = nullptr;
    if (root_) Walk(root_, 0);
}

AccessibleTree::~AccessibleTree()
{
    // Releases the child references Walk kept, then the root's own reference.
    for (IAccessible* object : held_) object->Release();
    if (root_) root_->Release();
}

AccessibleTree::Node AccessibleTree::Describe(IAccessible* object, long child, int depth) const
{
    Node node;
    node.object = object;
    node.child = child;
    node.depth = depth;
    VARIANT id = Child(child);
    BSTR text = nullptr;
    // Each property is optional: a failing call leaves its field empty and the node is still
    // added.
    if (SUCCEEDED(object->get_accName(id, &text))) node.name = Take(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accValue(id, &text))) node.value = Take(text);
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(object->get_accRole(id, &role)) && role.vt == VT_I4) {
        wchar_t roleText[128] = {};
        GetRoleTextW(static_cast<DWORD>(role.lVal), roleText, 128);
        node.role = roleText;
    }
    VARIANT state;
    VariantInit(&state);
    if (SUCCEEDED(object->get_accState(id, &state)) && state.vt == VT_I4) node.states = StateText(state.lVal);
    long left = 0, top = 0, width = 0, height = 0;
    // accLocation reports width and height, but RECT stores right and bottom.
    if (SUCCEEDED(object->accLocation(&left, &top, &width, &height, id)))
        node.location = {left, top, left + width, top + height};
    return node;
}

void AccessibleTree::Walk(IAccessible* object, int depth)
{
    nodes_.push_back(Describe(object, CHILDID_SELF, depth));
    long count = 0;
    // Child ids run from 1 up to the count, since 0 is CHILDID_SELF.
    if (FAILED(object->get_accChildCount(&count))) return;
    for (long i = 1; i <= count; ++i) {
        IDispatch* dispatch = nullptr;
        const HRESULT result = object->get_accChild(Child(i), &dispatch);
        IAccessible* inner = nullptr;
        // Only S_OK with a dispatch means a full child object. Anything else is a simple element,
        // described through this object with its child id.
        if (result == S_OK && dispatch &&
            SUCCEEDED(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&inner)))) {
            // The reference from QueryInterface is kept in held_, so Node.object stays valid after
            // the dispatch is released below.
            held_.push_back(inner);
            Walk(inner, depth + 1);
        } else {
            nodes_.push_back(Describe(object, i, depth + 1));
        }
        if (dispatch) dispatch->Release();
    }
}

const AccessibleTree::Node* AccessibleTree::Find(const std::wstring& name, const std::wstring& role) const
{
    for (const Node& node : nodes_)
        if (node.name == name && (role.empty() || node.role == role)) return &node;
    return nullptr;
}

const AccessibleTree::Node* AccessibleTree::Focused() const
{
    for (const Node& node : nodes_)
        if (node.depth > 0 && node.states.find(L"focused") != std::wstring::npos) return &node;
    return nullptr;
}
