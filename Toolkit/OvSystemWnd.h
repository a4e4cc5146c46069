#pragma once
// A toolkit window that creates its own system window: creation through a computer-based-
// training hook that attaches the new handle to this object, and the window procedure that turns
// system messages into events (the message table in the source).

#include "Toolkit/OvMessageWnd.h"

class OvAccessible;

class OvSystemWnd : public OvMessageWnd {
public:
    OV_WND_TYPE(OvSystemWnd, OvMessageWnd)
    OvSystemWnd() = default;
    ~OvSystemWnd() override;

    // The private messages.
    static constexpr UINT kPostedCommandMessage = WM_APP + 1000;   // command number, argument
    static constexpr UINT kAnswerObjectMessage = WM_APP + 2200;    // answers the toolkit object

    // Creates the system window; with registerClass, a class of that name is registered on first
    // use (the system class "STATIC" is used when that fails). False when it already exists or
    // creation failed.
    // An owner handle may be given for a top-level window without a toolkit parent.
    bool Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                OvWnd* parent, UINT id, bool registerClass, HWND owner = nullptr);
    // Takes over an existing system window (state 6).
    bool Attach(HWND handle);
    // Whether a handle is a live toolkit window: it exists and answers kAnswerObjectMessage with
    // its object.
    static OvWnd* LiveToolkitWindow(HWND handle);

    // Sets the window icon (large and small; null clears).
    void SetIcons(HICON large, HICON small);

    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second) override;
    bool PreTranslateMessage(MSG& message) override;

    // The message table's default: the window's previous procedure.
    LRESULT DefaultProcessing(UINT message, WPARAM first, LPARAM second);

    // Default handlers that route into the composite and the toolkit's state.
    bool OnCreateMessage(CREATESTRUCTW*) override;
    bool OnDestroyMessage() override;
    bool OnNcDestroy() override;
    bool OnSetFocusMessage(HWND previous) override;
    bool OnKillFocusMessage(HWND next) override;
    bool OnGetDlgCode(MSG* message, LRESULT& result) override;

    // The accessible object of the window's client area (made on first request).
    OvAccessible* Accessible();

    // Attaches a handle seen by the creation hook.
    void AttachCreated(HWND handle);

private:
    LRESULT Route(UINT message, WPARAM first, LPARAM second);

    OvAccessible* accessible_ = nullptr;
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
};
