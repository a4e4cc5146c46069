#pragma once
// The wait message: a window of class "OvWaitMessage" with the wait text, a progress text, a
// progress bar and, when cancellable, a Cancel button. It lives on a thread of its own and is
// shown only when it is not destroyed before its delay has passed.

#include "Core/Runtime/OvToolsInterface.h"

#include <string>

class LogFile;

class WaitMessageWindow final : public IOvWaitMessage {
public:
    static constexpr const wchar_t* kClassName = L"OvWaitMessage";
    enum ControlId { kTextId = 100, kProgressTextId = 101, kProgressBarId = 102 };

    WaitMessageWindow(LogFile& log, const wchar_t* title, const wchar_t* text, int delay, bool cancellable,
                IOvWaitMessageCallback* callback);

    void SetProgress(const wchar_t* text, int percent) override;
    void Destroy() override;

private:
    ~WaitMessageWindow();
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Run();
    void CreateControls(HWND window);
    void ShowProgress();

    LogFile& log_;
    std::wstring title_, text_;
    int delay_;
    bool cancellable_;
    IOvWaitMessageCallback* callback_;
    CRITICAL_SECTION lock_;
    HANDLE destroyEvent_ = nullptr;
    HANDLE thread_ = nullptr;
    HWND window_ = nullptr;
    std::wstring progressText_;
    int percent_ = 0;
    bool cancelled_ = false;
};
