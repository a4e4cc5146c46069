// Windowless controls seen by another process through the accessibility interface: the test
// helper reads a popup's tree, presses a button, and watches the focus that Tab moves.

#include "Tests/Support/BuildPaths.h"
#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvLabelCtrl.h"

#include <sstream>

namespace {

std::vector<std::vector<std::wstring>> Rows(const std::wstring& output)
{
    std::vector<std::vector<std::wstring>> rows;
    std::wstringstream lines(output);
    std::wstring line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        std::vector<std::wstring> fields;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find(L'\t', start);
            fields.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
            if (tab == std::wstring::npos) break;
            start = tab + 1;
        }
        rows.push_back(fields);
    }
    return rows;
}

std::wstring RoleText(DWORD role)
{
    wchar_t text[128] = {};
    GetRoleTextW(role, text, 128);
    return text;
}

std::wstring Location(const RECT& r)
{
    return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right - r.left) + L"," +
           std::to_wstring(r.bottom - r.top);
}

class Accessibility : public ToolkitWindowTest {
protected:
    void SetUp() override
    {
        ToolkitWindowTest::SetUp();
        if (HasFatalFailure()) return;
        popup_.title = L"Accessible Popup";
        popup_.onCreate = [this](TestPopup& p) {
            ok_ = p.AddButton(L"OK", RECT{20, 60, 110, 85});
            cancel_ = p.AddButton(L"Cancel", RECT{120, 60, 210, 85});
            off_ = p.AddButton(L"Off", RECT{220, 60, 300, 85});
            off_->Enable(false);
            p.AttachLabel(ok_, L"Choose:", 0);
            auto* label = static_cast<OvControlWnd*>(p.GetAttachedLabels(ok_).front());
            label->Move(RECT{20, 20, 200, 40});
        };
        ASSERT_TRUE(popup_.CreatePopup(nullptr, 340, 160, true, true));
        for (TestButtonCtrl* button : {ok_, cancel_, off_})
            button->OnEvent(TestButtonCtrl::kClicked, [this](OvCallbackEvent& e) { clickedBy_.push_back(e.source); });
        // Shown and brought to the front (timer 5006) before the tests look at the focus.
        PumpServicesUntil([this] { return GetFocus() == popup_.GetHandle(); }, 2000);
        Sleep(50);
        PumpThroughServices();
    }
    void TearDown() override
    {
        popup_.Destroy();
        ToolkitWindowTest::TearDown();
    }
    ProgramResult Helper(const std::wstring& arguments)
    {
        wchar_t handle[32];
        swprintf(handle, 32, L"%lX", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(popup_.GetHandle())));
        return RunWhilePumping(L"\"" + std::wstring(BuildFile(OV_TEST_HELPER_PATH).c_str()) + L"\" " + arguments +
                               L" --hwnd " + handle);
    }

    TestPopup popup_;
    TestButtonCtrl* ok_ = nullptr;
    TestButtonCtrl* cancel_ = nullptr;
    TestButtonCtrl* off_ = nullptr;
    std::vector<OvWnd*> clickedBy_;
};

TEST_F(Accessibility, AnotherProcessReadsTheTreeWithRolesNamesStatesAndScreenLocations)
{
    ok_->SetFocus();
    ASSERT_TRUE(ok_->HasFocus());
    const ProgramResult result = Helper(L"acc-tree");
    ASSERT_EQ(result.exitCode, 0u) << result.output;
    const auto rows = Rows(result.output);
    ASSERT_EQ(rows.size(), 5u) << result.output;
    for (const auto& row : rows) ASSERT_EQ(row.size(), 6u) << result.output;

    POINT client = {0, 0};
    ClientToScreen(popup_.GetHandle(), &client);
    const RECT clientRect = popup_.GetClientRect();
    EXPECT_EQ(rows[0][0], L"0");
    EXPECT_EQ(rows[0][1], RoleText(ROLE_SYSTEM_DIALOG));
    EXPECT_EQ(rows[0][2], L"Accessible Popup");
    EXPECT_EQ(rows[0][5], Location(RECT{client.x, client.y, client.x + clientRect.right, client.y + clientRect.bottom}));

    const struct {
        DWORD role;
        const wchar_t* name;
        const wchar_t* states;
        OvWnd* window;
    } expected[] = {
        {ROLE_SYSTEM_PUSHBUTTON, L"OK", L"focused,focusable", ok_},
        {ROLE_SYSTEM_PUSHBUTTON, L"Cancel", L"focusable", cancel_},
        {ROLE_SYSTEM_PUSHBUTTON, L"Off", L"focusable,unavailable", off_},
        {ROLE_SYSTEM_STATICTEXT, L"Choose:", L"read-only", popup_.GetAttachedLabels(ok_).front()},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& row = rows[i + 1];
        EXPECT_EQ(row[0], L"1");
        EXPECT_EQ(row[1], RoleText(expected[i].role));
        EXPECT_EQ(row[2], expected[i].name);
        EXPECT_EQ(row[4], expected[i].states);
        EXPECT_EQ(row[5], Location(expected[i].window->GetWindowRect())) << expected[i].name;
    }
    // The locations are on the screen where the popup shows the buttons.
    EXPECT_EQ(ok_->GetWindowRect().left, client.x + 20);
}

TEST_F(Accessibility, AnotherProcessPressesAWindowlessButtonAndThePopupSeesTheClick)
{
    const ProgramResult result = Helper(L"acc-do --role \"push button\" --name Cancel");
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_EQ(result.output.substr(0, 4), L"done");
    EXPECT_EQ(cancel_->clicks, 1);
    EXPECT_EQ(ok_->clicks, 0);
    EXPECT_EQ(clickedBy_, (std::vector<OvWnd*>{cancel_}));

    // A disabled button cannot be pressed; an unknown name is reported.
    const ProgramResult disabled = Helper(L"acc-do --name Off");
    EXPECT_EQ(disabled.exitCode, 1u);
    EXPECT_EQ(off_->clicks, 0);
    EXPECT_EQ(Helper(L"acc-do --name Nothing").exitCode, 1u);
}

TEST_F(Accessibility, FocusMovedWithTabIsReported)
{
    ok_->SetFocus();
    PostMessageW(popup_.GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    PumpThroughServices();
    ASSERT_EQ(OvCompositeWnd::FocusedWindow(), cancel_);
    const ProgramResult focus = Helper(L"acc-focus");
    ASSERT_EQ(focus.exitCode, 0u) << focus.output;
    const auto rows = Rows(focus.output);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][2], L"Cancel");
    EXPECT_EQ(rows[0][4], L"focused,focusable");
    const ProgramResult get = Helper(L"acc-get --name OK");
    EXPECT_EQ(Rows(get.output)[0][4], L"focusable");
}

// Drives the changes of the events test from within the pumping loop.
TestButtonCtrl* eventsOk = nullptr;
TestButtonCtrl* eventsCancel = nullptr;
int eventsStep = 0;

void CALLBACK ChangeTick(HWND, UINT, UINT_PTR, DWORD)
{
    // The helper needs about a second to start listening.
    const int step = ++eventsStep;
    if (step == 3) eventsCancel->SetFocus();
    if (step == 4) eventsOk->SetText(L"Accept");
}

TEST_F(Accessibility, FocusAndNameChangesRaiseEventsSeenByAnotherProcess)
{
    eventsOk = ok_;
    eventsCancel = cancel_;
    eventsStep = 0;
    const UINT_PTR driver = SetTimer(nullptr, 0, 500, &ChangeTick);
    const ProgramResult events = Helper(L"acc-events --seconds 4");
    KillTimer(nullptr, driver);
    ASSERT_EQ(events.exitCode, 0u) << events.output;
    const auto rows = Rows(events.output);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][0], L"listening");
    bool focusSeen = false, nameSeen = false;
    for (const auto& row : rows) {
        if (row.size() == 2 && row[0] == L"focus" && row[1] == L"Cancel") focusSeen = true;
        if (row.size() == 2 && row[0] == L"name" && row[1] == L"Accept") nameSeen = true;
    }
    EXPECT_TRUE(focusSeen) << events.output;
    EXPECT_TRUE(nameSeen) << events.output;
}

}  // namespace
