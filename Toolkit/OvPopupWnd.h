#pragma once
// The toolkit's top-level window: created with the popup class over its owner, placed onto the
// monitors, run modally until it ends through OK, Cancel, EndModal or the close box, with Enter
// and Escape turned into OK and Cancel.

#include "Toolkit/OvControlsWnd.h"

class OvPopupWnd : public OvControlsWnd {
public:
    OV_WND_TYPE(OvPopupWnd, OvControlsWnd)
    OvPopupWnd() = default;
    ~OvPopupWnd() override;

    static constexpr const wchar_t* kPopupClass = L"Orvane Popup Class";
    static constexpr const wchar_t* kMenuClass = L"Orvane Menu Class";
    static constexpr const wchar_t* kTooltipClass = L"Orvane Tooltip Class";
    static constexpr const wchar_t* kEditClass = L"Orvane Universal Edit Class";
    static constexpr const wchar_t* kMiddleScrollClass = L"Orvane Middle Scroll Window Class";
    static constexpr UINT kEndModalMessage = WM_APP + 2202;

    // Hooks, with their defaults.
    virtual bool HandlesEnterEscape() const { return true; }
    // 0 fixed; 2 height only; 3 width only; 4 no border; any other value resizable both ways.
    virtual int ResizingMode() const { return 0; }
    virtual bool HasSystemMenu() const { return true; }
    virtual bool ThinBorder() const { return false; }
    virtual OvString GetTitle() const { return OvString(); }
    virtual OvString PlacementKey() const { return OvString(); }
    virtual OvString PlacementSection() const { return L"Properties"; }
    virtual bool RememberSize() const { return true; }
    virtual int ShowCommand() const { return SW_SHOW; }
    virtual void OK();
    virtual void Cancel() { Close(); }
    // The size the popup prefers when asked for 0 x 0 (none by default).
    virtual SIZE PreferredSize() { return {0, 0}; }
    virtual SIZE MinimumSize() { return {0, 0}; }

    // Creates the popup when needed (a failed creation gives -1) and runs it modally.
    int DoModal(HWND owner = nullptr, int width = 0, int height = 0);
    // Creates the popup; with position it is sized, placed and shown.
    bool CreatePopup(HWND owner, int width, int height, bool position, bool unownedTopLevel = false);
    // Runs the modal loop until the popup no longer exists; the result.
    int RunModal();
    void EndModal(int result);
    void Close();
    bool Position(int width, int height);
    bool SavePlacement();

    int GetResult() const { return result_; }
    bool IsModal() const { return modal_; }
    bool OwnerDisabled() const { return ownerDisabled_; }
    HWND GetOwner() const;

    // The window style for the popup's switches.
    static DWORD PopupStyle(int resizingMode, bool systemMenu, bool thinBorder, bool unownedTopLevel);

    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second) override;
    bool PreTranslateMessage(MSG& message) override;
    bool OnCreate() override;
    bool OnClose() override;
    bool OnDestroyMessage() override;
    bool OnGetMinMaxInfo(MINMAXINFO* info) override;
    void DispatchTimer(UINT id) override;
    bool LayoutSuppressed() const override { return creating_; }
    long AccRole() const override;
    OvString AccName() const override { return GetText(); }

protected:
    // Ends the popup: enables the owner again, gives the focus back, saves the placement and
    // destroys the window.
    void End(int result);

private:
    void EnableOwnerAgain();
    // Restores the stored placement; placed is the size it gives the window.
    bool RestorePlacement(SIZE size, SIZE& placed);

    int result_ = -1;
    bool modal_ = false;
    bool ownerDisabled_ = false;
    HWND disabledOwner_ = nullptr;
    OvWndPtr previousFocus_;
    bool creating_ = false;
    bool moving_ = false;
    SIZE minTrack_ = {0, 0};
};
