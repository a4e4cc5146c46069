#pragma once
// Modal message boxes from a MessageRequest. Every box shown is written to the log with its
// title, text and answer.

#include "Core/Runtime/OvToolsInterface.h"

class LogFile;

class MessageBoxService : public IOvMessageBoxService {
public:
    explicit MessageBoxService(LogFile& log) : log_(log) {}

    int Show(MessageRequest* request, int modal) override;
    BSTR GetText(int id) override;
    int ResultOf(const wchar_t* answer) override;
    void Setup(MessageRequest* request, int buttonSet, int firstResult, int secondResult) override;
    IOvWaitMessage* CreateWaitMessage(const wchar_t* title, const wchar_t* text, int delay, bool cancellable,
                                      IOvWaitMessageCallback* callback) override;
    int ShowWithTimeout(MessageRequest* request, int modal, int timeoutMs, const wchar_t* timeoutAnswer) override;
    void BrowseForFolder(HWND owner, const wchar_t* title, const wchar_t* initialFolder, OvDllString& folder) override;

private:
    LogFile& log_;
};
