#pragma once
// Test support for toolkit windows: the tools and image libraries loaded from the test's folder,
// a popup that adds placeholder buttons, and message pumps that go through the window services'
// dispatcher (so that pre-translate hooks run).

#include "Core/Runtime/OvProductLibraries.h"
#include "Tests/Support/TestButtonCtrl.h"
#include "Tests/Support/ToolsLoaded.h"
#include "Toolkit/OvPopupWnd.h"

#include <functional>
#include <string>
#include <vector>

class ToolkitWindowTest : public ToolsLoadedTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string ExtraDescription() override { return "[Colours]\n2=#D8DCE4\n4=#F4F4F4\n34=#202020\n35=#909090\n"; }
};

class TestPopup : public OvPopupWnd {
public:
    std::function<void(TestPopup&)> onCreate;
    std::vector<TestButtonCtrl*> buttons;
    OvString title = L"Toolkit Test";

    TestButtonCtrl* AddButton(const wchar_t* caption, const RECT& rect, COLORREF face = RGB(225, 230, 240))
    {
        auto* button = new TestButtonCtrl(caption, face);
        button->Create(this, rect);
        AddChild(button);
        buttons.push_back(button);
        return button;
    }
    bool OnCreate() override
    {
        OvPopupWnd::OnCreate();
        if (onCreate) onCreate(*this);
        return true;
    }
    OvString GetTitle() const override { return title; }
};

// Handles the waiting messages through the window services' dispatcher.
void PumpThroughServices();

template <class F>
bool PumpServicesUntil(F done, DWORD timeoutMs = 10000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return done();
        PumpThroughServices();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Runs a program to its end while this thread keeps handling its window messages; its standard
// output as text (UTF-8 decoded) and its exit code.
struct ProgramResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::wstring output;
};
ProgramResult RunWhilePumping(const std::wstring& commandLine, DWORD timeoutMs = 30000);
