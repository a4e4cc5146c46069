// The basic controls: their rules as tables (check and radio steps, link targets, progress
// widths, preferred sizes, visual states, state pictures) and the controls in a real popup:
// clicks, keys, auto-repeat, plain statics that let clicks through, links, drawing from the skin
// and the folder chooser's field.

#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/Canvas.h"
#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvButton.h"
#include "Toolkit/OvCheckbox.h"
#include "Toolkit/OvControlRules.h"
#include "Toolkit/OvFilenameWnd.h"
#include "Toolkit/OvFixedSizeOkCancelPopupWnd.h"
#include "Toolkit/OvImageStatic.h"
#include "Toolkit/OvLineEditCtrl.h"
#include "Toolkit/OvProgressCtrl.h"
#include "Toolkit/OvRadio.h"
#include "Toolkit/OvRadioArray.h"
#include "Toolkit/OvStatic.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace OvControlRules;

// ---------------------------------------------------------------- rules

TEST(ControlRules, CheckBoxClickTurnsMixedAndUncheckedToCheckedAndCheckedToUnchecked)
{
    const struct {
        int from, to;
    } cases[] = {{0, 1}, {1, 0}, {2, 1}};
    for (const auto& c : cases) EXPECT_EQ(NextCheckState(c.from), c.to) << c.from;
}

TEST(ControlRules, RadioUpAndDownWrapAround)
{
    const struct {
        int current, step, count, expected;
    } cases[] = {
        {0, -1, 3, 2},    // Up from the first: the last
        {2, +1, 3, 0},    // Down from the last: the first
        {-1, +1, 3, 0},   // Down with none selected: the first
        {1, -1, 3, 0},
        {1, +1, 3, 2},
        {0, +1, 1, 0},    // a single radio stays
        {0, -1, 1, 0},
        {-1, +1, 0, -1},  // an empty array has nothing to select
    };
    for (const auto& c : cases)
        EXPECT_EQ(RadioStep(c.current, c.step, c.count), c.expected) << c.current << " " << c.step << " " << c.count;
}

TEST(ControlRules, ALinkTargetWithoutSchemeSeparatorGetsHttp)
{
    const struct {
        const wchar_t* target;
        const wchar_t* opened;
    } cases[] = {
        {L"www.example.invalid/help", L"http://www.example.invalid/help"},
        {L"https://example.invalid/", L"https://example.invalid/"},
        {L"ftp://files.example.invalid", L"ftp://files.example.invalid"},
        {L"file:///C:/readme.txt", L"file:///C:/readme.txt"},
        {L"mailto:someone@example.invalid", L"http://mailto:someone@example.invalid"},
        {L"", L"http://"},
    };
    for (const auto& c : cases) EXPECT_STREQ(LinkTarget(c.target).c_str(), c.opened);
}

TEST(ControlRules, ProgressWidthRoundsHalvesAwayFromZero)
{
    const struct {
        int width, minimum, maximum, position, expected;
    } cases[] = {
        {200, 0, 100, 50, 100},
        {5, 0, 2, 1, 3},      // 2.5 -> 3
        {3, 0, 2, 1, 2},      // 1.5 -> 2
        {1, 0, 2, 1, 1},      // 0.5 -> 1
        {7, 0, 4, 1, 2},      // 1.75 -> 2
        {9, 0, 4, 1, 2},      // 2.25 -> 2
        {10, -10, 10, 0, 5},
        {10, 5, 5, 5, 0},     // minimum equal to maximum: nothing done
        {10, 10, 0, 5, 0},    // minimum above maximum
        {10, 0, 100, 150, 10},
        {10, 0, 100, -20, 0},
        {0, 0, 100, 50, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressFrontWidth(c.width, c.minimum, c.maximum, c.position), c.expected)
            << c.width << " " << c.minimum << ".." << c.maximum << " at " << c.position;
}

TEST(ControlRules, ButtonSizeIsAtLeastTheMinimumTheElementAndTheCaptionWithPadding)
{
    const SIZE minimum = {75, 23}, padding = {20, 8};
    const struct {
        const char* name;
        bool defaultLook, hasElement;
        SIZE natural;
        bool hasCaption;
        SIZE caption;
        SIZE expected;
    } cases[] = {
        {"default look, short caption", true, true, {75, 23}, true, {20, 14}, {75, 23}},
        {"default look, long caption", true, true, {75, 23}, true, {100, 16}, {120, 24}},
        {"default look, no caption", true, false, {0, 0}, false, {0, 0}, {75, 23}},
        {"own element, no caption", false, true, {40, 40}, false, {0, 0}, {40, 40}},
        {"own element, caption", false, true, {20, 10}, true, {50, 14}, {70, 22}},
        {"own element missing, caption", false, false, {0, 0}, true, {30, 14}, {50, 22}},
        {"own element missing, no caption", false, false, {0, 0}, false, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        const SIZE size = ButtonSize(c.defaultLook, minimum, c.hasElement, c.natural, c.hasCaption, c.caption, padding);
        EXPECT_EQ(size.cx, c.expected.cx) << c.name;
        EXPECT_EQ(size.cy, c.expected.cy) << c.name;
    }
}

TEST(ControlRules, VisualStates)
{
    const struct {
        bool enabled, canAct, pressed, hot, pointerOn;
        int expected;
    } cases[] = {
        {true, true, false, false, false, kNormal},
        {true, true, false, false, true, kHover},
        {true, true, false, true, false, kHover},    // focused or stays hot
        {true, true, true, true, true, kPressed},
        {false, true, true, true, true, kDisabled},
        {false, false, false, false, false, kDisabled},
        {true, false, true, true, true, kNormal},    // a control that cannot act
    };
    for (const auto& c : cases) {
        VisualInputs inputs;
        inputs.enabled = c.enabled;
        inputs.canAct = c.canAct;
        inputs.pressed = c.pressed;
        inputs.hot = c.hot;
        inputs.pointerOn = c.pointerOn;
        EXPECT_EQ(VisualStateOf(inputs), c.expected);
    }
    EXPECT_EQ(TransitionMs(kHover), 150u);
    EXPECT_EQ(TransitionMs(kPressed), 150u);
    EXPECT_EQ(TransitionMs(kNormal), 250u);
}

TEST(ControlRules, MissingStatePicturesFallBackAtOpacity100)
{
    const struct {
        int wanted, count;
        bool disabled;
        int index, opacity;
    } cases[] = {
        {2, 4, false, 2, 255},
        {3, 4, true, 3, 255},
        {3, 1, true, 0, 100},    // disabled: the first picture
        {2, 3, false, 2, 255},
        {3, 3, true, 0, 100},
        {5, 4, false, 3, 100},   // any other state: the last picture
        {1, 1, false, 0, 100},
        {0, 0, false, -1, 0},    // no pictures at all
    };
    for (const auto& c : cases) {
        const StatePicture picture = PictureFor(c.wanted, c.count, c.disabled);
        EXPECT_EQ(picture.index, c.index) << c.wanted << " of " << c.count;
        EXPECT_EQ(picture.opacity, c.opacity) << c.wanted << " of " << c.count;
    }
}

TEST(ControlRules, SpaceClicksUnlessTheBlockValueLiesFrom0To9999)
{
    const struct {
        long long value;
        bool clicks;
    } cases[] = {{-1, true}, {0, false}, {5000, false}, {9999, false}, {10000, true}, {-2, true}};
    for (const auto& c : cases) EXPECT_EQ(SpaceClicks(c.value), c.clicks) << c.value;
}

TEST(ControlRules, OneLineTextsInLowBoxesAreCentredVertically)
{
    EXPECT_TRUE(CentreVertically(L"Next", 16, 30));
    EXPECT_TRUE(CentreVertically(L"Next", 16, 16));
    EXPECT_FALSE(CentreVertically(L"Next", 16, 31));
    EXPECT_FALSE(CentreVertically(L"Two\r\nlines", 16, 20));
}

TEST(ControlRules, PicturesFitIntoTheirRectangleKeepingProportions)
{
    const struct {
        RECT box;
        SIZE size;
        RECT expected;
    } cases[] = {
        {{0, 0, 100, 100}, {20, 10}, {40, 45, 60, 55}},   // smaller: own size, centred
        {{0, 0, 100, 100}, {200, 100}, {0, 25, 100, 75}},
        {{0, 0, 100, 50}, {100, 100}, {25, 0, 75, 50}},
        {{10, 10, 30, 30}, {0, 0}, {10, 10, 10, 10}},
    };
    for (const auto& c : cases) {
        const RECT fitted = OvImageStatic::FitInto(c.box, c.size);
        EXPECT_TRUE(EqualRect(&fitted, &c.expected))
            << fitted.left << "," << fitted.top << "," << fitted.right << "," << fitted.bottom;
    }
}

// ---------------------------------------------------------------- controls in a popup

class Controls : public ToolkitWindowTest {
protected:
    void SetUp() override
    {
        ToolkitWindowTest::SetUp();
        if (HasFatalFailure()) return;
        skin_ = GetToolsInterface(false)->GetSkin();
        ASSERT_TRUE(skin_->LoadSkin(BuildFile(OV_SKINS_FOLDER) + L"\\Standard View"));
    }
    void TearDown() override
    {
        if (popup_.IsCreated()) popup_.Destroy();
        OvStatic::SetLinkOpener(nullptr);
        ToolkitWindowTest::TearDown();
    }
    void Open()
    {
        ASSERT_TRUE(popup_.CreatePopup(nullptr, 400, 300, true, true));
        PumpThroughServices();
    }
    // A mouse event in the popup's client coordinates.
    void Mouse(UINT message, int x, int y)
    {
        OvMouseEvent event;
        event.message = message;
        event.x = x;
        event.y = y;
        event.keys = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
        popup_.DispatchMouse(event);
    }
    void ClickAt(int x, int y)
    {
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_LBUTTONUP, x, y);
    }
    static void Wait(DWORD ms)
    {
        const DWORD start = GetTickCount();
        PumpServicesUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
    }
    // Counts the callbacks of a code raised by a control.
    static void Count(OvCallbackWnd* control, int code, int& counter)
    {
        control->OnEvent(code, [&counter](OvCallbackEvent&) { ++counter; });
    }

    IOvSkinService* skin_ = nullptr;
    TestPopup popup_;
};

TEST_F(Controls, TypedCreatorsAddOwnedChildrenOfTheirKind)
{
    Open();
    OvRadioArray array(&popup_);
    const int before = popup_.ChildCount();
    OvTypedWndPtr<OvButton> button = popup_.CreateButton(L"Next");
    OvTypedWndPtr<OvButton> skinned = popup_.CreateButton(L"", L"Frame", L"Button");
    OvTypedWndPtr<OvCheckbox> box = popup_.CreateCheckbox(L"Tick");
    OvTypedWndPtr<OvStatic> link = popup_.CreateStatic(L"Help", OvStatic::kLink);
    OvTypedWndPtr<OvImageStatic> picture = popup_.CreateImage(L"No Such Picture.png");
    OvTypedWndPtr<OvProgressCtrl> bar = popup_.CreateProgress();
    OvTypedWndPtr<OvFilenameWnd> chooser = popup_.CreateFilename(L"C:\\Program Files\\", L"");
    OvRadio* radio = array.Add(L"Express", L"Installs everything");
    ASSERT_TRUE(button && skinned && box && link && picture && bar && chooser && radio);
    EXPECT_EQ(popup_.ChildCount(), before + 9);   // the radio's description is a child too
    EXPECT_TRUE(button->IsCreated());
    EXPECT_TRUE(button->HasDefaultLook());
    EXPECT_FALSE(skinned->HasDefaultLook());      // naming the default element still clears the default look
    EXPECT_STREQ(skinned->SkinElementName().c_str(), L"Button");
    EXPECT_EQ(link->GetKind(), OvStatic::kLink);
    EXPECT_FALSE(picture->HasPicture());
    EXPECT_EQ(chooser->Mode(), 3);
    EXPECT_STREQ(chooser->GetPath().c_str(), L"C:\\Program Files\\");
    EXPECT_STREQ(chooser->BrowseButton()->GetCaption().c_str(), L"Browse");
    EXPECT_TRUE(radio->GetStyle() & WS_GROUP);
    ASSERT_NE(array.GetDescription(0), nullptr);
    EXPECT_STREQ(array.GetDescription(0)->GetText().c_str(), L"Installs everything");
    EXPECT_EQ(array.Add(L"Custom")->GetStyle() & WS_GROUP, 0u);
    EXPECT_EQ(array.GetDescription(1), nullptr);
    // Destroying the popup destroys its controls; the handles empty themselves.
    popup_.Destroy();
    PumpThroughServices();
    EXPECT_FALSE(button);
    EXPECT_FALSE(chooser);
}

TEST_F(Controls, ACheckBoxClickChecksMixedAndUncheckedAndUnchecksChecked)
{
    OvCheckbox* box = nullptr;
    popup_.onCreate = [&](TestPopup& p) {
        box = p.CreateCheckbox(L"Create a desktop shortcut").Get();
        box->Move(RECT{10, 10, 250, 34});
    };
    Open();
    int toggles = 0;
    Count(box, OvButtonBase::kClicked, toggles);
    const struct {
        int from, to;
    } cases[] = {{OvCheckbox::kMixed, OvCheckbox::kChecked}, {OvCheckbox::kChecked, OvCheckbox::kUnchecked},
                 {OvCheckbox::kUnchecked, OvCheckbox::kChecked}};
    int expectedToggles = 0;
    for (const auto& c : cases) {
        box->SetCheck(c.from);
        ClickAt(14, 20);
        EXPECT_EQ(box->GetCheck(), c.to) << "from " << c.from;
        EXPECT_EQ(toggles, ++expectedToggles) << "from " << c.from;
        Wait(GetDoubleClickTime() + 50);   // the next press starts a click sequence of its own
    }
    // Space and Enter toggle the focused box too.
    box->SetFocus();
    box->SetCheck(OvCheckbox::kMixed);
    EXPECT_TRUE(box->WantsKey(VK_SPACE, WM_KEYDOWN));
    box->DispatchKey(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(box->GetCheck(), OvCheckbox::kChecked);
    box->DispatchKey(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(box->GetCheck(), OvCheckbox::kUnchecked);
    // Setting the state by the program raises nothing.
    const int raised = toggles;
    box->SetCheck(OvCheckbox::kChecked);
    EXPECT_EQ(toggles, raised);
}

TEST_F(Controls, RadioArraysMoveTheChoiceWithUpAndDownAndWrap)
{
    OvRadioArray* array = nullptr;
    popup_.onCreate = [&](TestPopup& p) {
        array = new OvRadioArray(&p);
        for (const wchar_t* caption : {L"Express", L"Custom", L"Portable"}) array->Add(caption);
        CLayoutHelper layout(RECT{0, 0, 300, 200}, 8);
        for (int i = 0; i < array->Count(); ++i) array->LayoutEntry(i, layout);
    };
    Open();
    std::unique_ptr<OvRadioArray> owned(array);
    int checks = 0;
    for (int i = 0; i < array->Count(); ++i) Count(array->GetRadio(i), OvButtonBase::kClicked, checks);

    const struct {
        const char* name;
        int selected;
        UINT key;
        int expected;
    } cases[] = {
        {"Up from the first", 0, VK_UP, 2},
        {"Down from the last", 2, VK_DOWN, 0},
        {"Down with none selected", -1, VK_DOWN, 0},
        {"Down from the first", 0, VK_DOWN, 1},
        {"Up from the second", 1, VK_UP, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(array->Select(c.selected), c.selected >= 0) << c.name;
        EXPECT_EQ(array->GetSelected(), c.selected) << c.name;
        OvRadio* focus = array->GetRadio(c.selected >= 0 ? c.selected : 0);
        focus->SetFocus();
        checks = 0;
        EXPECT_TRUE(focus->WantsKey(c.key, WM_KEYDOWN));
        popup_.DispatchKey(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(array->GetSelected(), c.expected) << c.name;
        EXPECT_TRUE(array->GetRadio(c.expected)->HasFocus()) << c.name;
        EXPECT_EQ(checks, 1) << c.name;
        for (int i = 0; i < array->Count(); ++i)
            EXPECT_EQ(array->GetRadio(i)->IsChecked(), i == c.expected) << c.name << " radio " << i;
    }
    // A click checks the radio it hits; checking the checked one raises nothing.
    array->Select(0);
    checks = 0;
    const RECT second = array->GetRadio(1)->GetRect();
    ClickAt(second.left + 4, (second.top + second.bottom) / 2);
    EXPECT_EQ(array->GetSelected(), 1);
    EXPECT_EQ(checks, 1);
    array->Select(1);
    EXPECT_EQ(checks, 1);
    // An index outside the array unchecks all.
    EXPECT_FALSE(array->Select(3));
    EXPECT_EQ(array->GetSelected(), -1);
}

class CountingButton : public OvButton {
public:
    using OvButton::OvButton;
    void Repeat() override { ++repeats; }
    int repeats = 0;
};

TEST_F(Controls, AHeldAutoRepeatButtonRepeatsWithoutAClickAndAShortPressClicksOnce)
{
    CountingButton* button = nullptr;
    popup_.onCreate = [&](TestPopup& p) {
        button = new CountingButton(L"Scroll");
        button->Create(&p, RECT{10, 10, 110, 40});
        p.AddChild(button);
    };
    Open();
    button->SetAutoRepeat(100, 40);
    int clicks = 0;
    Count(button, OvButtonBase::kClicked, clicks);

    // Held for 400 ms: the first repeat after 100 ms, then about one every 40 ms. Another program
    // activating its window on the shared display takes the mouse capture away, which releases the
    // button; such an attempt is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        button->repeats = 0;
        clicks = 0;
        Mouse(WM_LBUTTONDOWN, 50, 25);
        EXPECT_TRUE(button->IsPressed());
        EXPECT_EQ(button->VisualState(), kPressed);
        Wait(400);
        if (button->HasCapture()) break;
        Mouse(WM_LBUTTONUP, 50, 25);
        Wait(GetDoubleClickTime() + 50);
    }
    ASSERT_TRUE(button->HasCapture()) << "the capture was taken away in every attempt";
    const int held = button->repeats;
    EXPECT_GE(held, 3);
    EXPECT_EQ(button->RepeatCount(), held);
    Mouse(WM_LBUTTONUP, 50, 25);
    EXPECT_EQ(button->repeats, held + 1);   // once more on the release
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->HasCapture());
    Wait(200);
    EXPECT_EQ(button->repeats, held + 1);   // the timer stopped with the release

    // A short press: one click, no repeat.
    Wait(GetDoubleClickTime() + 50);
    button->repeats = 0;
    ClickAt(50, 25);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->repeats, 0);
    // A press released away from the button does not click.
    Wait(GetDoubleClickTime() + 50);
    Mouse(WM_LBUTTONDOWN, 50, 25);
    Mouse(WM_LBUTTONUP, 200, 200);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, ButtonsClickWithEnterAndSpaceAndAQuickSecondClickIsADoubleClick)
{
    OvButton* button = nullptr;
    popup_.onCreate = [&](TestPopup& p) {
        button = p.CreateButton(L"Next").Get();
        button->Move(RECT{10, 10, 110, 40});
    };
    Open();
    int clicks = 0, doubles = 0;
    Count(button, OvButtonBase::kClicked, clicks);
    Count(button, OvButtonBase::kDoubleClicked, doubles);
    button->SetFocus();
    popup_.DispatchKey(WM_KEYDOWN, VK_RETURN, 0);
    popup_.DispatchKey(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(clicks, 2);
    ClickAt(30, 20);
    ClickAt(31, 21);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(doubles, 1);
    // A disabled button takes no input and shows the disabled state.
    button->Enable(false);
    EXPECT_EQ(button->VisualState(), kDisabled);
    Wait(GetDoubleClickTime() + 50);
    ClickAt(30, 20);
    EXPECT_FALSE(button->AccDoDefaultAction());
    EXPECT_EQ(clicks, 3);
    // The accessible default action clicks, after the call has returned.
    button->Enable(true);
    EXPECT_TRUE(button->AccDoDefaultAction());
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(PumpServicesUntil([&] { return clicks == 4; }, 2000));
    // A button that opens a menu asks for it (code 72) instead of clicking.
    int menus = 0;
    Count(button, OvButtonBase::kMenu, menus);
    button->SetOpensMenu(true);
    popup_.DispatchKey(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(clicks, 4);
}

TEST_F(Controls, ClicksOnAPlainStaticReachTheControlBeneath)
{
    OvButton* button = nullptr;
    OvStatic* text = nullptr;
    popup_.onCreate = [&](TestPopup& p) {
        button = p.CreateButton(L"Beneath").Get();
        button->Move(RECT{10, 10, 210, 40});
        text = p.CreateStatic(L"A text lying over the button").Get();   // added last: on top
        text->Move(RECT{20, 12, 200, 38});
    };
    Open();
    int clicks = 0, textClicks = 0;
    Count(button, OvButtonBase::kClicked, clicks);
    Count(text, OvButtonBase::kClicked, textClicks);
    EXPECT_EQ(popup_.ChildFromPoint(50, 25, OvWnd::kHitVisible | OvWnd::kHitEnabled, true, false), button);
    ClickAt(50, 25);
    EXPECT_EQ(clicks, 1);
    // A clickable static takes the click itself.
    text->SetKind(OvStatic::kClickable);
    text->SetStyleFlags(OvStatic::kWholeRect);
    Wait(GetDoubleClickTime() + 50);
    EXPECT_EQ(popup_.ChildFromPoint(50, 25, OvWnd::kHitVisible | OvWnd::kHitEnabled, true, false), text);
    ClickAt(50, 25);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(textClicks, 1);
}

TEST_F(Controls, ALinkOpensItsTargetWithHttpWhenItHasNoSchemeAndIsMarkedVisited)
{
    std::vector<std::wstring> opened;
    bool succeed = true;
    OvStatic::SetLinkOpener([&](const wchar_t* target) {
        opened.push_back(target);
        return succeed;
    });
    OvStatic* link = nullptr;
    popup_.onCreate = [&](TestPopup& p) {
        link = p.CreateStatic(L"Release notes", OvStatic::kLink).Get();
        link->Move(RECT{10, 10, 300, 30});
    };
    Open();
    UpdateWindow(popup_.GetHandle());   // draws the link, which sets its text rectangle
    const struct {
        const wchar_t* target;
        const wchar_t* opened;
    } cases[] = {{L"www.example.invalid/notes", L"http://www.example.invalid/notes"},
                 {L"https://example.invalid/notes", L"https://example.invalid/notes"}};
    for (const auto& c : cases) {
        link->SetLinkTarget(c.target);
        link->SetStyleFlags(0);
        opened.clear();
        ClickAt(15, 20);
        ASSERT_EQ(opened.size(), 1u) << c.target;
        EXPECT_EQ(opened[0], c.opened);
        EXPECT_TRUE(link->GetStyleFlags() & OvStatic::kVisited);
        Wait(GetDoubleClickTime() + 50);
    }
    EXPECT_STREQ(link->AccValue().c_str(), L"https://example.invalid/notes");
    // Only the text reacts: a click right of it opens nothing.
    opened.clear();
    ASSERT_LT(link->TextRect().right, 250);
    ClickAt(280, 20);
    EXPECT_TRUE(opened.empty());
}

TEST_F(Controls, AProgressBarWhoseMinimumEqualsItsMaximumDrawsOnlyTheBack)
{
    OvProgressCtrl bar;
    const int width = 200, height = 14;
    const auto draw = [&](int minimum, int maximum, int position, Canvas& canvas) {
        bar.SetRange(minimum, maximum);
        bar.SetPos(position);
        OvPaintContext context(canvas.Dc(), RECT{0, 0, width, height}, SIZE{width, height});
        bar.Paint(context);
    };
    const auto same = [&](const Canvas& a, const Canvas& b) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (a.At(x, y) != b.At(x, y)) return false;
        return true;
    };
    Canvas empty(width, height), equal(width, height), full(width, height), half(width, height);
    draw(0, 100, 0, empty);
    draw(5, 5, 5, equal);
    draw(0, 100, 100, full);
    draw(0, 100, 50, half);
    EXPECT_TRUE(same(empty, equal));
    EXPECT_FALSE(same(empty, full));
    // Half done: the front covers the left half only.
    EXPECT_EQ(half.At(50, height / 2), full.At(50, height / 2));
    EXPECT_EQ(half.At(150, height / 2), empty.At(150, height / 2));
    EXPECT_NE(full.At(150, height / 2), empty.At(150, height / 2));
    EXPECT_STREQ(bar.AccValue().c_str(), L"50%");
}

TEST_F(Controls, AMixedCheckBoxShowsTheCheckedPictureAtHalfOpacityOverTheUncheckedOne)
{
    IOvSkinElement* element = skin_->FindElement(L"Frame", L"CheckBox");
    ASSERT_NE(element, nullptr);
    const SIZE box = OvCheckbox::BoxSize();
    Canvas unchecked(box.cx, box.cy), checked(box.cx, box.cy), mixed(box.cx, box.cy), drawn(box.cx, box.cy);
    const RECT all = {0, 0, box.cx, box.cy};
    element->Draw(unchecked.Dc(), all, 0, 255, false);
    element->Draw(checked.Dc(), all, 1, 255, false);
    element->Draw(mixed.Dc(), all, 0, 255, false);
    element->Draw(mixed.Dc(), all, 1, 128, false);
    OvCheckbox control(L"");
    control.SetCheck(OvCheckbox::kMixed);
    OvPaintContext context(drawn.Dc(), all, SIZE{box.cx, box.cy});
    control.Paint(context);
    const int cx = box.cx / 2, cy = box.cy / 2;
    EXPECT_EQ(drawn.At(cx, cy), mixed.At(cx, cy));
    EXPECT_NE(drawn.At(cx, cy), checked.At(cx, cy));
    EXPECT_NE(drawn.At(cx, cy), unchecked.At(cx, cy));
    // Its blue lies about half way between the two.
    const int blue = GetBValue(drawn.At(cx, cy)), low = GetBValue(checked.At(cx, cy)), high = GetBValue(unchecked.At(cx, cy));
    EXPECT_NEAR(blue, (low + high) / 2, 12);
}

TEST_F(Controls, ButtonPreferredSizeFollowsTheLookAndTheCaption)
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    const auto caption = [&](const wchar_t* text) {
        return drawing->Measure(nullptr, text, 0, IOvTextDrawing::kSingleLine | IOvTextDrawing::kNoMarkup);
    };
    OvButton small(L"OK");
    EXPECT_EQ(small.PreferredSize().cx, OvCoreWnd::Scale(75));
    EXPECT_EQ(small.PreferredSize().cy, OvCoreWnd::Scale(23));
    const wchar_t* longText = L"A much longer caption than any button has room for";
    OvButton wide(longText);
    EXPECT_EQ(wide.PreferredSize().cx, caption(longText).cx + OvCoreWnd::Scale(20));
    // With an element of its own (here the skin's scroll arrow, 16 x 16) and no caption: its size.
    OvButton arrow(L"");
    arrow.SetSkinElement(L"Scrollbar", L"VerticalUpArrow");
    EXPECT_EQ(arrow.PreferredSize().cx, OvCoreWnd::Scale(16));
    EXPECT_EQ(arrow.PreferredSize().cy, OvCoreWnd::Scale(16));
    // With its own element missing from the skin and a caption: the caption with padding.
    OvButton missing(L"Go");
    missing.SetSkinElement(L"Nowhere", L"Nothing");
    EXPECT_EQ(missing.PreferredSize().cx, caption(L"Go").cx + OvCoreWnd::Scale(20));
    EXPECT_EQ(missing.PreferredSize().cy, caption(L"Go").cy + OvCoreWnd::Scale(8));
}

TEST_F(Controls, ButtonsDrawTheStatePictureOfTheirVisualState)
{
    IOvSkinElement* element = skin_->FindElement(L"Frame", L"Button");
    ASSERT_NE(element, nullptr);
    OvButton* button = nullptr;
    popup_.onCreate = [&](TestPopup& p) {
        button = p.CreateButton(L"").Get();
        button->Move(RECT{10, 10, 110, 40});
    };
    Open();
    const RECT all = {0, 0, 100, 30};
    const auto drawnLike = [&](int picture) {
        Wait(300);   // the transition has ended
        Canvas expected(100, 30), drawn(100, 30);
        element->Draw(expected.Dc(), all, picture, 255, true);
        OvPaintContext context(drawn.Dc(), all, SIZE{100, 30});
        button->Paint(context);
        for (const POINT p : {POINT{50, 15}, POINT{50, 27}, POINT{2, 15}})
            if (expected.At(p.x, p.y) != drawn.At(p.x, p.y)) return false;
        return true;
    };
    EXPECT_TRUE(drawnLike(0));
    button->SetStaysHot(true);
    EXPECT_EQ(button->VisualState(), kHover);
    EXPECT_TRUE(drawnLike(1));
    button->SetShowsPressed(true);
    EXPECT_TRUE(drawnLike(2));
    button->Enable(false);
    EXPECT_TRUE(drawnLike(3));
    EXPECT_FALSE(drawnLike(0));
}

TEST_F(Controls, TheFolderChoosersFieldTakesTypingAndGivesThePath)
{
    OvFilenameWnd* chooser = nullptr;
    popup_.onCreate = [&](TestPopup& p) {
        chooser = p.CreateFilename(L"C:\\Temp", L"").Get();
        chooser->Move(RECT{10, 10, 390, 36});
    };
    Open();
    OvControlWnd* field = chooser->Field();
    ASSERT_NE(field, nullptr);
    // The field and the button share the row, the button on the right.
    EXPECT_LT(field->GetRect().right, chooser->BrowseButton()->GetRect().left);
    EXPECT_EQ(chooser->BrowseButton()->GetRect().right, 380);
    field->SetFocus();
    for (const wchar_t c : std::wstring(L"\\Work")) popup_.DispatchKey(WM_CHAR, c, 0);
    EXPECT_STREQ(chooser->GetPath().c_str(), L"C:\\Temp\\Work");
    popup_.DispatchKey(WM_KEYDOWN, VK_BACK, 0);
    popup_.DispatchKey(WM_KEYDOWN, VK_HOME, 0);
    popup_.DispatchKey(WM_KEYDOWN, VK_DELETE, 0);
    popup_.DispatchKey(WM_CHAR, L'D', 0);
    EXPECT_STREQ(chooser->GetPath().c_str(), L"D:\\Temp\\Wor");
    EXPECT_STREQ(field->AccValue().c_str(), L"D:\\Temp\\Wor");
    // Left and Right belong to the field, not to the arrow navigation.
    EXPECT_TRUE(field->WantsKey(VK_LEFT, WM_KEYDOWN));
    chooser->SetPath(L"E:\\Media\\");
    EXPECT_STREQ(field->GetText().c_str(), L"E:\\Media\\");
}

TEST_F(Controls, PicturesComeFromTheSkinTheArtFoldersOrAPath)
{
    OvImageStatic* picture = nullptr;
    popup_.onCreate = [&](TestPopup& p) { picture = p.CreateImage(L"").Get(); };
    Open();
    const OvString file = BuildFile(OV_PICTURES_FOLDER) + L"\\lime.ico";
    EXPECT_TRUE(picture->SetPicture(file));
    EXPECT_TRUE(picture->HasPicture());
    EXPECT_TRUE(picture->PictureGroup().IsEmpty());
    EXPECT_EQ(picture->PictureSize().cx, 16);
    Canvas canvas(40, 20);
    OvPaintContext context(canvas.Dc(), RECT{0, 0, 40, 20}, SIZE{40, 20});
    picture->Paint(context);
    EXPECT_TRUE(Near(canvas.At(20, 10), RGB(0, 255, 0), 24));   // centred, its own size
    EXPECT_EQ(canvas.At(5, 10), RGB(255, 255, 255));            // transparent: nothing around it
    EXPECT_FALSE(picture->SetPicture(L"No Such Picture.png"));
    EXPECT_FALSE(picture->HasPicture());
}

}  // namespace

// ---------------------------------------------------------------- the OK/Cancel popup

namespace {

class Dialog : public OvFixedSizeOkCancelPopupWnd {
public:
    OvString GetTitle() const override { return L"Dialog Test"; }
    bool OnCreate() override
    {
        if (!OvFixedSizeOkCancelPopupWnd::OnCreate()) return false;
        text = CreateStatic(L"A text long enough to wrap onto a second line of the fixed width of this dialog, "
                            L"so that its height depends on the width.").Get();
        return true;
    }
    void LayoutContent(CLayoutHelper& layout) override
    {
        const RECT client = layout.Client();
        const int width = client.right - client.left - 2 * layout.Spacing();
        layout.PlaceRow(text, text->PreferredSize(width).cy);
    }
    void OnButton(int id) override { pressed.push_back(id); }

    OvStatic* text = nullptr;
    std::vector<int> pressed;
};

struct Ending {
    const char* name;
    bool withCancel;
    int expected;
    void (*end)(Dialog&);
};

const Ending kEndings[] = {
    {"OkButton", true, 1, [](Dialog& d) { d.GetButton(OvOkCancelPopupWnd::kOk)->AccDoDefaultAction(); }},
    {"CancelButton", true, 2, [](Dialog& d) { d.GetButton(OvOkCancelPopupWnd::kCancel)->AccDoDefaultAction(); }},
    {"CloseIsCancel", true, 2, [](Dialog& d) { PostMessageW(d.GetHandle(), WM_CLOSE, 0, 0); }},
    {"CloseWithoutCancelIsOk", false, 1, [](Dialog& d) { PostMessageW(d.GetHandle(), WM_CLOSE, 0, 0); }},
    {"Enter", true, 1, [](Dialog& d) { PostMessageW(d.GetHandle(), WM_KEYDOWN, VK_RETURN, 0); }},
    {"Escape", true, 2, [](Dialog& d) { PostMessageW(d.GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0); }},
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class OkCancelEndings : public Controls, public ::testing::WithParamInterface<Ending> {};

TEST_P(OkCancelEndings, EndWithTheResultOfTheirButton)
{
    Dialog dialog;
    dialog.ShowButton(OvOkCancelPopupWnd::kCancel, GetParam().withCancel);
    ASSERT_TRUE(dialog.CreatePopup(nullptr, 0, 0, true, true));
    PumpThroughServices();
    EXPECT_EQ(dialog.GetButton(OvOkCancelPopupWnd::kCancel) != nullptr, GetParam().withCancel);
    GetParam().end(dialog);
    EXPECT_TRUE(PumpServicesUntil([&] { return !dialog.IsCreated(); }, 5000));
    EXPECT_EQ(dialog.GetResult(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Buttons, OkCancelEndings, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(Controls, OkCancelPopupButtonsHaveTheirCaptionsAndTheFixedWidthFitsTheContent)
{
    Dialog dialog;
    dialog.SetButtonCaption(OvOkCancelPopupWnd::kCancel, L"Quit Setup");
    dialog.SetDoneMode(true);
    dialog.ShowButton(OvOkCancelPopupWnd::kApply, true);
    dialog.ShowButton(OvOkCancelPopupWnd::kLeft, true);
    ASSERT_TRUE(dialog.CreatePopup(nullptr, 0, 0, true, true));
    PumpThroughServices();
    EXPECT_STREQ(dialog.GetButton(OvOkCancelPopupWnd::kOk)->GetCaption().c_str(), L"Done");
    EXPECT_STREQ(dialog.GetButton(OvOkCancelPopupWnd::kCancel)->GetCaption().c_str(), L"Quit Setup");
    EXPECT_STREQ(dialog.GetButton(OvOkCancelPopupWnd::kApply)->GetCaption().c_str(), L"Apply");
    EXPECT_EQ(dialog.GetButton(OvOkCancelPopupWnd::kHelp), nullptr);
    // The bar: the left button at the left end, then OK, Cancel and Apply at the right end.
    RECT client;
    GetClientRect(dialog.GetHandle(), &client);
    EXPECT_EQ(client.right, OvFixedSizeOkCancelPopupWnd::FixedWidth());
    const RECT left = dialog.GetButton(OvOkCancelPopupWnd::kLeft)->GetRect();
    const RECT ok = dialog.GetButton(OvOkCancelPopupWnd::kOk)->GetRect();
    const RECT cancel = dialog.GetButton(OvOkCancelPopupWnd::kCancel)->GetRect();
    const RECT apply = dialog.GetButton(OvOkCancelPopupWnd::kApply)->GetRect();
    const int gap = OvLayoutWnd::StandardSpacing();
    EXPECT_EQ(left.left, gap);
    EXPECT_TRUE(left.right < ok.left && ok.right < cancel.left && cancel.right < apply.left);
    EXPECT_EQ(apply.right, client.right - gap);
    EXPECT_EQ(apply.bottom, client.bottom - gap);
    // The content's text wraps within the fixed width and ends one spacing above the bar.
    const RECT text = dialog.text->GetRect();
    EXPECT_GT(text.bottom - text.top, dialog.text->PreferredSize(0).cy);
    EXPECT_EQ(text.bottom + gap, ok.top);
    // Buttons other than OK and Cancel go to the dialog.
    dialog.GetButton(OvOkCancelPopupWnd::kApply)->AccDoDefaultAction();
    EXPECT_TRUE(PumpServicesUntil([&] { return !dialog.pressed.empty(); }, 2000));
    EXPECT_EQ(dialog.pressed, std::vector<int>{OvOkCancelPopupWnd::kApply});
    EXPECT_TRUE(dialog.IsCreated());
    dialog.Destroy();
}

}  // namespace
