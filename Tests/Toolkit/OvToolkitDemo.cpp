// A popup of the window toolkit with a few windowless controls, for the end-to-end and
// accessibility tests and for screenshots. It loads the tools and image libraries from its own
// folder (beside them in the distribution's "Kestrel Deck\"), shows the popup modally, writes
// every click to its standard output and exits with the popup's result (1 OK, 2 Cancel,
// -1 closed).
//
//   OvToolkitDemo.exe [title [skin folder]] [/gallery | /bars | /report]
//   OvToolkitDemo.exe --edit [title [skin folder]]   the edit page (Tests/Toolkit/EditDemo.cpp)
//
// A skin folder of "-" loads none. With /gallery the popup shows every basic control in every
// visual state instead: buttons, check boxes, radio buttons, statics, pictures, progress bars and
// the folder chooser, some held in a state (hover, pressed, disabled) and the rest live for the
// mouse and the keys. With /bars it shows scroll bars, the header bar, middle-button scrolling
// and a tooltip (DemoBarsPopup); with /report a checkable grouped list (DemoReportPopup).

#include "Tests/Support/ConsoleLine.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Tests/Support/TestButtonCtrl.h"
#include "Tests/Toolkit/DemoBarsPopup.h"
#include "Tests/Toolkit/DemoReportPopup.h"
#include "Tests/Toolkit/EditDemo.h"
#include "Toolkit/OvButton.h"
#include "Toolkit/OvCheckbox.h"
#include "Toolkit/OvFilenameWnd.h"
#include "Toolkit/OvImageStatic.h"
#include "Toolkit/OvLabelCtrl.h"
#include "Toolkit/OvPopupWnd.h"
#include "Toolkit/OvProgressCtrl.h"
#include "Toolkit/OvRadio.h"
#include "Toolkit/OvRadioArray.h"
#include "Toolkit/OvStatic.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Say(const std::wstring& text)
{
    WriteConsoleLine(text, true);
}

// A framed group of controls (a windowless composite inside the popup).
class DemoPanel : public OvControlWnd {
public:
    explicit DemoPanel(const wchar_t* name) { text_ = name; }
    // Fills the bounds and draws a frame using the product's colours 1, 3 and 2, or fixed RGB
    // values when no product info is loaded. If there is no text drawing service, only the
    // children are painted.
    void Paint(OvPaintContext& context) override
    {
        if (IOvTextDrawing* drawing = GetImageTextDrawing()) {
            OvProductInfo* product = GetProductInfo();
            drawing->Fill(context.Dc(), context.Bounds(), product ? product->GetColour(1) : RGB(255, 255, 255), 255);
            drawing->DrawFrame(context.Dc(), context.Bounds(), product ? product->GetColour(3) : RGB(160, 168, 184),
                               product ? product->GetColour(2) : RGB(216, 220, 228));
        }
        PaintChildren(context);
    }
    // Reports itself to accessibility clients as a property page.
    long AccRole() const override { return ROLE_SYSTEM_PROPERTYPAGE; }
};

class DemoPopup : public OvPopupWnd {
public:
    explicit DemoPopup(const wchar_t* title) : title_(title) {}

    OvString GetTitle() const override { return title_; }
    SIZE PreferredSize() override { return {Scale(420), Scale(260)}; }

    bool OnCreate() override
    {
        OvPopupWnd::OnCreate();
        heading_ = Add(new OvLabelCtrl(L"<b>Window toolkit</b> demo", 0));
        body_ = Add(new OvLabelCtrl(L"Windowless controls drawn by their popup. Tab moves the focus, Enter is OK and "
                                    L"Escape is Cancel.",
                                    0));
        // Inner is a child of the panel, not of the popup: it is created with the panel as its
        // parent and added to the panel's children.
        panel_ = new DemoPanel(L"Details");
        panel_->Create(this, RECT{0, 0, 0, 0});
        AddChild(panel_);
        inner_ = new TestButtonCtrl(L"Inner", RGB(236, 240, 248));
        inner_->Create(panel_, RECT{0, 0, 0, 0});
        panel_->AddChild(inner_);
        ok_ = AddButton(L"OK");
        apply_ = AddButton(L"Apply");
        cancel_ = AddButton(L"Cancel");
        // The four buttons share one handler, which passes the clicked control to Clicked.
        for (TestButtonCtrl* button : {inner_, ok_, apply_, cancel_})
            button->OnEvent(TestButtonCtrl::kClicked, [this](OvCallbackEvent& e) { Clicked(e.source); });
        return true;
    }

    // The heading's line height is measured from "Ag", and the body's height from its text wrapped
    // to the inner width. Without a text drawing service these fall back to 16 and two lines. For
    // example, with a client 420 wide and a gap of 8, the three buttons start at x = 420 - 8 - 240
    // - 16 = 156: OK spans 156 to 236, Apply 244 to 324 and Cancel 332 to 412.
    void Layout(CLayoutHelper& layout) override
    {
        const RECT client = layout.Client();
        const int gap = layout.Spacing();
        const int width = client.right - client.left - 2 * gap;
        IOvTextDrawing* drawing = GetImageTextDrawing();
        const int line = drawing ? drawing->Measure(nullptr, L"Ag", 0, 0).cy : 16;
        const int bodyHeight = drawing ? drawing->Measure(nullptr, body_->GetText(), width, 0).cy : 2 * line;
        heading_->Move(RECT{gap, gap, gap + width, gap + line});
        int top = gap + line + gap / 2;
        body_->Move(RECT{gap, top, gap + width, top + bodyHeight});
        top += bodyHeight + gap;
        const int row = ControlRowHeight();
        const int buttonWidth = Scale(80);
        const int bottom = client.bottom - gap;
        panel_->Move(RECT{gap, top, gap + width, bottom - row - gap});
        inner_->Move(RECT{gap, gap, gap + buttonWidth, gap + row});
        int x = client.right - gap - 3 * buttonWidth - 2 * gap;
        for (TestButtonCtrl* button : {ok_, apply_, cancel_}) {
            button->Move(RECT{x, bottom - row, x + buttonWidth, bottom});
            x += buttonWidth + gap;
        }
    }

    void OK() override { Finish(1); }
    void Cancel() override { Finish(2); }

    // The OK button takes the first focus, so Enter on a fresh popup presses it.
    void FocusFirst() { ok_->SetFocus(); }

private:
    OvLabelCtrl* Add(OvLabelCtrl* label)
    {
        label->Create(this, RECT{0, 0, 0, 0});
        AddChild(label);
        return label;
    }
    TestButtonCtrl* AddButton(const wchar_t* caption)
    {
        auto* button = new TestButtonCtrl(caption);
        button->Create(this, RECT{0, 0, 0, 0});
        AddChild(button);
        return button;
    }
    // Every click is said. Only OK and Cancel end the popup, with 1 and 2; Inner and Apply leave
    // it open.
    void Clicked(OvWnd* source)
    {
        Say(L"clicked " + std::wstring(source->GetText().c_str()));
        if (source == ok_) Finish(1);
        if (source == cancel_) Finish(2);
    }
    void Finish(int result)
    {
        Say(L"result " + std::to_wstring(result));
        EndModal(result);
    }

    OvString title_;
    OvLabelCtrl* heading_ = nullptr;
    OvLabelCtrl* body_ = nullptr;
    DemoPanel* panel_ = nullptr;
    TestButtonCtrl* inner_ = nullptr;
    TestButtonCtrl* ok_ = nullptr;
    TestButtonCtrl* apply_ = nullptr;
    TestButtonCtrl* cancel_ = nullptr;
};


// Declared ahead because GalleryPopup::OnCreate uses it to find Gallery.jpg beside the executable.
OvString OwnFolder();

// A button that reports its auto-repeat steps.
class RepeatButton : public OvButton {
public:
    using OvButton::OvButton;
    // Called for each auto-repeat step; says the running count from RepeatCount.
    void Repeat() override { Say(L"repeat " + std::to_wstring(RepeatCount())); }
};

// Every basic control in every state. Controls named "... (hover)", "(pressed)" and "(disabled)"
// are held in that look; the others react to the mouse and the keys.
class GalleryPopup : public OvPopupWnd {
public:
    explicit GalleryPopup(const wchar_t* title) : title_(title), radios_(this) {}

    OvString GetTitle() const override { return title_; }
    SIZE PreferredSize() override { return {Scale(700), Scale(500)}; }

    bool OnCreate() override
    {
        OvPopupWnd::OnCreate();
        // An index into states is the state that Hold applies: 0 live, 1 hover, 2 pressed, 3
        // disabled. The suffix also becomes part of the caption.
        static const wchar_t* const states[] = {L"", L" (hover)", L" (pressed)", L" (disabled)"};
        for (int state = 0; state < 4; ++state) {
            // buttons_ gets the four state buttons here and the repeat button after them, five in
            // all, which Layout places in five equal columns.
            OvButton* button = Hold(CreateButton((OvString(L"Button") + states[state]).c_str()).Get(), state);
            buttons_.push_back(button);
        }
        repeat_ = new RepeatButton(L"Repeat");
        repeat_->Create(this, RECT{0, 0, 0, 0});
        AddChild(repeat_);
        repeat_->SetAutoRepeat(400, 100);
        buttons_.push_back(repeat_);
        // Every button in buttons_ says its clicks, the held and disabled ones included.
        for (OvButton* button : buttons_) Report(button);
        repeat_->OnEvent(OvButton::kDoubleClicked, [](OvCallbackEvent& e) { Say(L"double clicked " + Name(e.source)); });

        static const wchar_t* const checks[] = {L"Unchecked", L"Checked", L"Mixed"};
        // Twelve boxes in state-major order: box i has state i / 3 and check value i % 3. For
        // example, box 7 is "Checked (pressed)". Layout relies on this order to give each state a
        // row and each check value a column.
        for (int state = 0; state < 4; ++state) {
            for (int check = 0; check < 3; ++check) {
                OvCheckbox* box = CreateCheckbox((OvString(checks[check]) + states[state]).c_str()).Get();
                box->SetCheck(check);
                Hold(box, state);
                // Says the box's accessible name and whatever GetCheck returns when the handler
                // runs.
                box->OnEvent(OvButtonBase::kClicked, [](OvCallbackEvent& e) {
                    Say(L"check " + Name(e.source) + L" " + std::to_wstring(static_cast<OvCheckbox*>(e.source)->GetCheck()));
                });
                checks_.push_back(box);
            }
        }
        static const wchar_t* const choices[] = {L"First choice", L"Second choice", L"Third choice"};
        for (const wchar_t* choice : choices)
            radios_.Add(choice, choice == choices[0] ? L"A description below the first choice" : L"");
        radios_.Select(0);
        for (int i = 0; i < radios_.Count(); ++i) {
            // Each live radio says GetSelected, the array's selected index, not its own position.
            radios_.GetRadio(i)->OnEvent(OvButtonBase::kClicked, [this](OvCallbackEvent&) {
                Say(L"radio " + std::to_wstring(radios_.GetSelected()));
            });
        }
        // The state loop starts at 1, so there are six held radios: Off then On for hover, pressed
        // and disabled. Layout puts pair i / 2 beside the checkbox row for state 1 + i / 2.
        for (int state = 1; state < 4; ++state) {
            for (int checked = 0; checked < 2; ++checked) {
                OvRadio* radio = CreateRadio((OvString(checked ? L"On" : L"Off") + states[state]).c_str(), nullptr).Get();
                radio->SetChecked(checked != 0);
                Hold(radio, state);
                heldRadios_.push_back(radio);
            }
        }

        under_ = CreateButton(L"Under the text").Get();
        Report(under_);
        // The plain text is added after the button, so that it lies on top of it.
        plain_ = CreateStatic(L"Clicks go through this plain text").Get();
        clickable_ = CreateStatic(L"Clickable text", OvStatic::kClickable).Get();
        Report(clickable_);
        link_ = CreateStatic(L"A link that opens nothing", OvStatic::kLink).Get();
        link_->SetLinkTarget(L"ov-no-such-scheme://nowhere");
        disabledLink_ = CreateStatic(L"Link (disabled)", OvStatic::kLink).Get();
        disabledLink_->Enable(false);
        panel_ = CreateStatic(L"<b>Panel</b> static with a rule", OvStatic::kPlain).Get();
        panel_->SetStyleFlags(OvStatic::kPanel);
        // Has no text and the kRule style; Layout gives it a height of only Scale(2).
        rule_ = CreateStatic(L"", OvStatic::kPlain).Get();
        rule_->SetStyleFlags(OvStatic::kRule);

        picture_ = CreateImage(OwnFolder() + L"Gallery.jpg").Get();
        picture_->SetFramed(true);
        picture_->SetTransparent(false);
        missing_ = CreateImage(L"No Such Picture.png").Get();

        // Each triple is {min, max, pos} for SetRange and SetPos: empty, half (50 of 0 to 100),
        // full, and a range whose min equals its max.
        static const int positions[][3] = {{0, 100, 0}, {0, 100, 50}, {0, 100, 100}, {5, 5, 5}};
        for (const auto& p : positions) {
            OvProgressCtrl* bar = CreateProgress().Get();
            bar->SetRange(p[0], p[1]);
            bar->SetPos(p[2]);
            bars_.push_back(bar);
        }
        chooser_ = CreateFilename(L"C:\\", L"").Get();
        chooser_->Field()->OnEvent(80, [this](OvCallbackEvent&) { Say(L"path " + std::wstring(chooser_->GetPath().c_str())); });
        // After a browse click, says the path the chooser then holds.
        chooser_->BrowseButton()->OnEvent(OvButtonBase::kClicked, [this](OvCallbackEvent&) {
            Say(L"browsed " + std::wstring(chooser_->GetPath().c_str()));
        });
        ok_ = CreateButton(L"OK").Get();
        ok_->OnEvent(OvButtonBase::kClicked, [this](OvCallbackEvent&) { Finish(1); });
        return true;
    }

    // column is a fifth of the inner width. For example, with a client 700 wide and a gap of 8,
    // column is 684 / 5 = 136 and buttonWidth is (684 - 32) / 5 = 130, so five buttons and four
    // gaps take 682 of the 684 pixels. The check boxes use columns 0 to 2 and the held radios
    // columns 3 and 4.
    void Layout(CLayoutHelper& layout) override
    {
        const RECT client = layout.Client();
        const int gap = layout.Spacing();
        const int row = ControlRowHeight();
        const int column = (client.right - client.left - 2 * gap) / 5;
        int top = gap;
        // Buttons: four states and the repeat button.
        const int buttonWidth = (client.right - client.left - 2 * gap - 4 * gap) / 5;
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const int left = gap + static_cast<int>(i) * (buttonWidth + gap);
            buttons_[i]->Move(RECT{left, top, left + buttonWidth, top + row});
        }
        top += row + gap;
        // Check boxes: a row a state, a column a check state.
        for (size_t i = 0; i < checks_.size(); ++i) {
            const int left = gap + static_cast<int>(i % 3) * column;
            // Check box rows step by row - Scale(2), which is why the four state rows are passed
            // over further down as 4 * (row - Scale(2)).
            const int y = top + static_cast<int>(i / 3) * (row - Scale(2));
            checks_[i]->Move(RECT{left, y, left + column - gap, y + row - Scale(2)});
        }
        // Held radios in the last two columns beside them, from the hover row on.
        for (size_t i = 0; i < heldRadios_.size(); ++i) {
            const int left = gap + (3 + static_cast<int>(i % 2)) * column;
            const int y = top + static_cast<int>(1 + i / 2) * (row - Scale(2));
            heldRadios_[i]->Move(RECT{left, y, left + column - gap, y + row - Scale(2)});
        }
        top += 4 * (row - Scale(2)) + gap / 2;
        // The live radio array in the left half, statics in the right half.
        const int half = (client.right - client.left) / 2;
        // The radios get their own layout helper over the left half, starting a gap above top.
        // LayoutEntry advances it, and its Top() is read again afterwards to find where the radios
        // end.
        CLayoutHelper radios(RECT{0, top - gap, half, client.bottom}, gap);
        for (int i = 0; i < radios_.Count(); ++i) radios_.LayoutEntry(i, radios);
        const int right = client.right - gap;
        int y = top;
        const int line = TextLineHeight();
        // The button is two rows high with its caption in the middle; the text lies over its top.
        under_->Move(RECT{half, y, right, y + 2 * row});
        plain_->Move(RECT{half + Scale(10), y + Scale(3), right - Scale(10), y + Scale(3) + line});
        y += 2 * row + Scale(4);
        clickable_->Move(RECT{half, y, right, y + line});
        y += line;
        link_->Move(RECT{half, y, right, y + line});
        y += line;
        disabledLink_->Move(RECT{half, y, right, y + line});
        y += line + Scale(4);
        panel_->Move(RECT{half, y, right, y + line + Scale(4)});
        y += line + Scale(8);
        rule_->Move(RECT{half, y, right, y + Scale(2)});
        // The pictures start below whichever ends lower, the radio array or the rule.
        top = std::max(radios.Top(), y + Scale(2) + gap);
        // Pictures and progress bars.
        picture_->Move(RECT{gap, top, gap + Scale(40), top + Scale(40)});
        missing_->Move(RECT{gap + Scale(48), top, gap + Scale(88), top + Scale(40)});
        const int barLeft = gap + Scale(100);
        // Two bars a row, so the four bars take two rows. For example, bar 3 goes in column 3 % 2
        // = 1 and row 3 / 2 = 1.
        const int barWidth = (right - barLeft - gap) / 2;
        const int barHeight = Scale(14);
        for (size_t i = 0; i < bars_.size(); ++i) {
            const int left = barLeft + static_cast<int>(i % 2) * (barWidth + gap);
            const int y2 = top + static_cast<int>(i / 2) * (barHeight + Scale(8)) + Scale(2);
            bars_[i]->Move(RECT{left, y2, left + barWidth, y2 + barHeight});
        }
        top += Scale(40) + gap;
        chooser_->Move(RECT{gap, top, right, top + row});
        // OK keeps its preferred width and sits against the right edge, one gap above the bottom.
        const int okWidth = ok_->PreferredSize().cx;
        ok_->Move(RECT{right - okWidth, client.bottom - gap - row, right, client.bottom - gap});
    }

    void OK() override { Finish(1); }
    void Cancel() override { Finish(2); }
    // The first state button takes the first focus.
    void FocusFirst() { buttons_[0]->SetFocus(); }

private:
    // State 0 leaves the control live; any other value sets one held look. The control is returned
    // so the call can wrap its creation.
    template <class T>
    T* Hold(T* control, int state)
    {
        if (state == 1) control->SetStaysHot(true);
        if (state == 2) control->SetShowsPressed(true);
        if (state == 3) control->Enable(false);
        return control;
    }
    // Lines name controls by their accessible name, not by GetText.
    static std::wstring Name(OvWnd* source) { return std::wstring(source->AccName().c_str()); }
    void Report(OvButtonBase* control)
    {
        control->OnEvent(OvButtonBase::kClicked, [](OvCallbackEvent& e) { Say(L"clicked " + Name(e.source)); });
    }
    void Finish(int result)
    {
        Say(L"result " + std::to_wstring(result));
        EndModal(result);
    }

    OvString title_;
    OvRadioArray radios_;
    std::vector<OvButton*> buttons_;
    OvButton* repeat_ = nullptr;
    std::vector<OvCheckbox*> checks_;
    std::vector<OvRadio*> heldRadios_;
    OvStatic* plain_ = nullptr;
    OvButton* under_ = nullptr;
    OvStatic* clickable_ = nullptr;
    OvStatic* link_ = nullptr;
    OvStatic* disabledLink_ = nullptr;
    OvStatic* panel_ = nullptr;
    OvStatic* rule_ = nullptr;
    OvImageStatic* picture_ = nullptr;
    OvImageStatic* missing_ = nullptr;
    std::vector<OvProgressCtrl*> bars_;
    OvFilenameWnd* chooser_ = nullptr;
    OvButton* ok_ = nullptr;
};

// Gets the executable's path from GetModuleFileNameW with a null module and keeps everything up to
// and including the last backslash; "C:\Demo\OvToolkitDemo.exe" gives "C:\Demo\". If there is no
// backslash, npos + 1 wraps to 0 and the result is empty.
OvString OwnFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    return OvString(text.substr(0, text.find_last_of(L'\\') + 1).c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Sizes follow the screen's DPI (the installer's manifest declares the same).
    using SetAware = BOOL(WINAPI*)();
    // SetProcessDPIAware is looked up at run time and called only if user32 exports it.
    if (auto setAware = reinterpret_cast<SetAware>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDPIAware"))))
        setAware();
    OleInitialize(nullptr);
    bool gallery = false;
    bool bars = false;
    bool report = false;
    std::vector<std::wstring> args;
    // Switches are matched case-insensitively wherever they appear. Every other argument is kept
    // in order, so the title and the skin folder are positional among the rest. If several
    // switches are given, /report takes precedence over /bars and /bars over /gallery, though
    // /gallery still changes the default title.
    for (int i = 1; i < argc; ++i) {
        if (_wcsicmp(argv[i], L"/gallery") == 0)
            gallery = true;
        else if (_wcsicmp(argv[i], L"/bars") == 0)
            bars = true;
        else if (_wcsicmp(argv[i], L"/report") == 0)
            report = true;
        else
            args.push_back(argv[i]);
    }
    // The libraries are looked for beside the executable, so the folder must be set before
    // anything is loaded.
    SetLibrariesFolder(OwnFolder());
    // Exits with 3 when either library fails to load.
    if (!LoadProductInformation(false, false) || !LoadImageLibrary(L"")) {
        Say(L"cannot load the tools or image library from " + std::wstring(OwnFolder().c_str()));
        return 3;
    }
    // --edit has to be the first positional argument; the title and the skin folder then move up
    // one place, to args[1] and args[2].
    if (!args.empty() && args[0] == L"--edit") {
        if (args.size() > 2) {
            IOvTools* tools = GetToolsInterface(false);
            IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
            Say(skin && skin->LoadSkin(args[2].c_str()) ? L"skin loaded" : L"skin not loaded");
        }
        const int result = RunEditDemo(args.size() > 1 ? args[1].c_str() : L"Edit Demo");
        UnloadProductLibraries(true);
        OleUninitialize();
        return result;
    }
    // A skin folder of "-", or none at all, skips loading a skin.
    if (args.size() > 1 && args[1] != L"-") {
        IOvTools* tools = GetToolsInterface(false);
        IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
        Say(skin && skin->LoadSkin(args[1].c_str()) ? L"skin loaded" : L"skin not loaded");
    }
    const std::wstring title = !args.empty() ? args[0] : std::wstring(gallery ? L"Controls Gallery" : L"Toolkit Demo");
    int result = 0;
    if (report) {
        // The lambdas capture nothing, so they convert to the plain function pointer that the run
        // functions take.
        result = RunDemoReportPopup(title.c_str(), [](const wchar_t* line) { Say(line); });
    } else if (bars) {
        result = RunDemoBarsPopup(title.c_str(), [](const wchar_t* line) { Say(line); });
    } else if (gallery) {
        GalleryPopup popup(title.c_str());
        // As in the other pages, a popup that cannot be created gives -2, and "shown" is said only
        // after the focus is set.
        if (popup.CreatePopup(nullptr, 0, 0, true, true)) {
            popup.FocusFirst();
            Say(L"shown");
            result = popup.RunModal();
        } else {
            result = -2;
        }
    } else {
        DemoPopup popup(title.c_str());
        if (popup.CreatePopup(nullptr, 0, 0, true, true)) {
            popup.FocusFirst();
            Say(L"shown");
            result = popup.RunModal();
        } else {
            result = -2;
        }
    }
    // Both ways out after a popup has run unload the libraries and call OleUninitialize before
    // returning the popup's result.
    UnloadProductLibraries(true);
    OleUninitialize();
    return result;
}
