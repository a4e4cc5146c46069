#pragma once
// The shared input and state of buttons, check boxes, radio buttons and active statics: press
// with capture, auto-repeat on timer 5005, clicks and double clicks to the callbacks (codes 70
// and 73), Space and Enter, the visual state (normal, hover, pressed, disabled) redrawn with an
// animated transition, and the hand cursor.

#include "Core/Base/OvTimer.h"
#include "Toolkit/OvControlRules.h"
#include "Toolkit/OvControlWnd.h"

struct IOvSkinElement;

class OvButtonBase : public OvControlWnd {
public:
    OV_WND_TYPE(OvButtonBase, OvControlWnd)

    // Callback codes raised to the owner.
    enum Code { kClicked = 70, kMenu = 72, kDoubleClicked = 73 };
    // The accessible default action runs from this one-shot timer, so that a client's call
    // returns before any dialog the action opens.
    static constexpr UINT kDefaultActionTimer = 5008;

    ~OvButtonBase() override;

    void SetCaption(const wchar_t* caption) { SetText(caption); }
    OvString GetCaption() const { return text_; }
    int VisualState() const { return visualState_; }
    bool IsPressed() const { return pressed_; }
    // Auto-repeat: the first repeat after delay ms of holding, then one every interval ms
    // (-1 or 0: none).
    void SetAutoRepeat(int delayMs, int intervalMs);
    int RepeatCount() const { return repeatCount_; }
    void SetShowsPressed(bool on);
    void SetStaysHot(bool on);
    void SetOpensMenu(bool on) { opensMenu_ = on; }
    void SetSecondText(const wchar_t* text) { secondText_ = text; }
    const OvString& SecondText() const { return secondText_; }

    // Hooks.
    virtual bool ShowsHandCursor() const { return false; }
    virtual bool CanAct() const { return true; }
    // A click (mouse, Space, Enter or the accessible default action); plain buttons raise 70.
    virtual void Click();
    // Each auto-repeat step, and once more when the held button is released.
    virtual void Repeat() {}
    // The caption colour for a visual state.
    virtual COLORREF TextColour(int state) const;

    // Recomputes the visual state; a change redraws with an animated transition.
    void UpdateVisualState();
    // Whether the point (client coordinates) lies on the part that reacts to the mouse.
    virtual bool IsOnActivePart(int x, int y) const;

    // OvWnd.
    void Enable(bool enable) override;
    bool IsTabStop() const override;
    bool HitTest(int x, int y, UINT flags) const override;
    bool WantsKey(UINT key, UINT message) override;
    bool OnKeyDown(UINT key, UINT flags) override;
    bool OnLButtonDown(const OvMouseEvent& event) override;
    bool OnLButtonUp(const OvMouseEvent& event) override;
    bool OnMouseMove(const OvMouseEvent& event) override;
    bool OnCaptureChanged(HWND newCapture) override;
    void OnLeftClick(int x, int y) override;
    void OnLeftDoubleClick(int x, int y) override;
    void OnMouseLeave() override;
    void OnTimer(UINT id) override;
    void DispatchTimer(UINT id) override;
    void OnFocusChanged(bool gained) override;
    OvString AccDefaultAction() const override;
    bool AccDoDefaultAction() override;
    long AccState() const override;

    // Skin look-ups shared by the controls (none without a skin service or element).
    static IOvSkinElement* FindSkinElement(const wchar_t* group, const wchar_t* name);
    // The colour of a text style for a visual state: "TextColor", then the state's own name
    // ("OverTextColor", "PressedTextColor", "DisabledTextColor") with it as default; fallback
    // when the style has neither.
    static COLORREF StyleColour(const wchar_t* styleName, int state, COLORREF fallback);
    // Draws the element's picture for wanted (falling back as OvControlRules::PictureFor); false
    // when nothing was drawn.
    static bool DrawStatePicture(IOvSkinElement* element, HDC dc, const RECT& box, int wanted, bool disabled,
                                 bool stretch, int opacityScale = 255);
    // The standard colour of the product (fallback without a product description).
    static COLORREF StandardColour(int number, COLORREF fallback);

protected:
    OvButtonBase() = default;

    // Asks the drawn window for an animated redraw of this control (a plain redraw without one).
    void RedrawAnimated(UINT durationMs);
    // The share (0..255) of the new look during the running transition; 255 when none runs.
    int TransitionShare() const;
    int PreviousVisualState() const { return previousState_; }
    // Releases the press: capture, timer 5005; true when repeats happened (the click is cancelled).
    bool EndPress();
    bool PointerOn() const;

    int visualState_ = OvControlRules::kNormal;
    bool pressed_ = false;
    OvTimer pressTimer_;
    bool showsPressed_ = false;
    bool staysHot_ = false;
    int autoRepeatDelay_ = -1;
    int autoRepeatInterval_ = -1;
    int repeatCount_ = 0;
    bool opensMenu_ = false;
    OvString secondText_;

private:
    int previousState_ = OvControlRules::kNormal;
    DWORD transitionStart_ = 0;
    UINT transitionMs_ = 0;
};
