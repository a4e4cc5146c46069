#pragma once
// The window services: pixel scaling from the system DPI, the registry of toolkit windows by
// system handle with their previous window procedures, the focus registry and the dispatcher
// that offers queued messages to the toolkit windows' pre-translate hooks.

#include "Core/Runtime/OvToolsInterface.h"

#include <map>
#include <mutex>

class LogFile;

class WindowServices : public IOvWindowServices {
public:
    explicit WindowServices(LogFile& log) : log_(log) {}

    int ScalePixels(int value) override;
    int GetDpi() override;
    WNDPROC GetWindowProcedure() override { return &WindowProcedure; }
    bool AttachWindow(HWND handle, IOvToolkitWindow* window) override;
    void DetachWindow(HWND handle) override;
    IOvToolkitWindow* FindWindow(HWND handle) override;
    LRESULT CallPreviousProcedure(HWND handle, UINT message, WPARAM first, LPARAM second) override;
    void SetFocusWindow(IOvToolkitWindow* window) override;
    IOvToolkitWindow* GetFocusWindow() override;
    void ForgetWindow(IOvToolkitWindow* window) override;
    bool GetMessage(MSG& message) override;
    void DispatchMessage(MSG& message) override;
    bool PumpPendingMessages() override;
    bool OfferDoubleClick(HWND handle, int x, int y) override;

    static WindowServices* Instance();
    static void SetInstance(WindowServices* services);

private:
    struct Entry {
        IOvToolkitWindow* window = nullptr;
        WNDPROC previous = nullptr;
    };
    static LRESULT CALLBACK WindowProcedure(HWND handle, UINT message, WPARAM first, LPARAM second);
    bool Lookup(HWND handle, Entry& entry);

    LogFile& log_;
    std::mutex lock_;
    std::map<HWND, Entry> windows_;
    IOvToolkitWindow* focus_ = nullptr;
    int dpi_ = 0;
};
