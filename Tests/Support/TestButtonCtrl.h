#pragma once
// A placeholder push button for toolkit tests and the toolkit demo: a framed rectangle with a
// centred caption, a tab stop that takes Space and Enter, clicked by the mouse or by its
// accessible default action. A click fires callback code 70 on the button's own callbacks
// (its owner registers there). It records the events it receives.

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvControlWnd.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <string>
#include <vector>

class TestButtonCtrl : public OvControlWnd {
public:
    static constexpr int kClicked = 70;

    explicit TestButtonCtrl(const wchar_t* caption, COLORREF face = RGB(225, 230, 240)) : face_(face)
    {
        text_ = caption;
        tabStop_ = true;
    }

    std::vector<std::string> events;
    bool wantsEscape = false;
    bool wantsTab = false;
    int clicks = 0;

    void Click()
    {
        ++clicks;
        events.push_back("click");
        FireCallbacks(kClicked);
    }

    void Paint(OvPaintContext& context) override
    {
        HDC dc = context.Dc();
        const RECT box = context.Bounds();
        // Deliberately larger than the control: the parent clips it.
        RECT beyond = {box.left - 50, box.top - 50, box.right + 50, box.bottom + 50};
        HBRUSH brush = CreateSolidBrush(face_);
        FillRect(dc, &beyond, brush);
        DeleteObject(brush);
        const COLORREF frame = HasFocus() ? RGB(32, 96, 192) : RGB(120, 128, 144);
        IOvTextDrawing* drawing = GetImageTextDrawing();
        if (drawing) {
            drawing->DrawFrame(dc, box, frame, frame);
            if (HasFocus()) {
                const RECT inner = {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
                drawing->DrawFrame(dc, inner, frame, frame);
            }
            drawing->Draw(dc, text_, box, IsEnabled(true) ? RGB(32, 32, 32) : RGB(144, 144, 144),
                          IOvTextDrawing::kCentre | IOvTextDrawing::kVCentre | IOvTextDrawing::kSingleLine);
        }
        events.push_back("paint");
    }

    bool WantsKey(UINT key, UINT) override
    {
        return key == VK_SPACE || key == VK_RETURN || (wantsEscape && key == VK_ESCAPE) || (wantsTab && key == VK_TAB);
    }
    bool OnKeyDown(UINT key, UINT) override
    {
        events.push_back("key " + std::to_string(key));
        if (key == VK_SPACE || key == VK_RETURN) Click();
        return true;
    }
    bool OnLButtonDown(const OvMouseEvent& e) override
    {
        events.push_back("down " + std::to_string(e.x) + "," + std::to_string(e.y));
        return true;
    }
    bool OnLButtonUp(const OvMouseEvent& e) override
    {
        events.push_back("up " + std::to_string(e.x) + "," + std::to_string(e.y));
        return true;
    }
    bool OnMouseMove(const OvMouseEvent& e) override
    {
        events.push_back("move " + std::to_string(e.x) + "," + std::to_string(e.y));
        return true;
    }
    void OnLeftClick(int, int) override { Click(); }
    void OnLeftDoubleClick(int, int) override { events.push_back("double click"); }
    void OnMouseLeave() override { events.push_back("leave"); }
    void OnTimer(UINT id) override { events.push_back("timer " + std::to_string(id)); }
    void OnFocusChanged(bool gained) override { events.push_back(gained ? "focus" : "blur"); }

    long AccRole() const override { return ROLE_SYSTEM_PUSHBUTTON; }
    OvString AccDefaultAction() const override { return L"Press"; }
    bool AccDoDefaultAction() override
    {
        OvWndDeleteProbe probe(this);
        Click();
        if (!probe.Fired()) Invalidate();
        return true;
    }

    // Events of a kind (prefix).
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }

private:
    COLORREF face_;
};
