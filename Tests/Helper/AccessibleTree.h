#pragma once
// The accessible objects of a window as another process sees them: a depth-first list of
// (object, child id) nodes, each described on one line:
//   <depth> TAB <role> TAB <name> TAB <value> TAB <states, comma-separated> TAB <x>,<y>,<w>,<h>

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

class AccessibleTree {
public:
    struct Node {
        IAccessible* object = nullptr;   // the object, or the parent of a simple element
        long child = CHILDID_SELF;
        int depth = 0;
        std::wstring role;
        std::wstring name;
        std::wstring value;
        std::wstring states;
        RECT location = {0, 0, 0, 0};
        std::wstring Line() const;
    };

    // Reads the client object of the window and everything below it.
    explicit AccessibleTree(HWND window);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    bool Ok() const { return root_ != nullptr; }
    const std::vector<Node>& Nodes() const { return nodes_; }
    // The first node with the name (and the role text, when not empty).
    const Node* Find(const std::wstring& name, const std::wstring& role) const;
    // The focused object as the root reports it (null when none).
    const Node* Focused() const;

    static std::wstring StateText(long state);

private:
    void Walk(IAccessible* object, int depth);
    Node Describe(IAccessible* object, long child, int depth) const;

    IAccessible* root_ = nullptr;
    std::vector<Node> nodes_;
    std::vector<IAccessible*> held_;
};
