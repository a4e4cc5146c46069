// A popup of the window toolkit with a few windowless controls, for the end-to-end and
// accessibility tests and for screenshots. It loads the tools and image libraries from its own
// folder (beside them in the distribution's "Kestrel Deck\"), shows the popup modally, writes
// every click to its standard output and exits with the popup's result (1 OK, 2 Cancel,
// -1 closed).
//
//   OvToolkitDemo.exe [title [skin folder [page]]]
//   OvToolkitDemo.exe --edit [title]       the edit page (Tests/Toolkit/EditDemo.cpp)
//
// A skin folder of "-" loads none. The page "bars" shows scroll bars, the header bar and a
// tooltip instead (DemoBarsPopup).

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Tests/Support/TestButtonCtrl.h"
#include "Tests/Toolkit/DemoBarsPopup.h"
#include "Tests/Toolkit/EditDemo.h"
#include "Toolkit/OvLabelCtrl.h"
#include "Toolkit/OvPopupWnd.h"

#include <cstdio>
#include <string>

namespace {

void Say(const std::wstring& text)
{
    const std::wstring line = text + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &utf8[0], bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    FlushFileBuffers(GetStdHandle(STD_OUTPUT_HANDLE));
}

// A framed group of controls (a windowless composite inside the popup).
class DemoPanel : public OvControlWnd {
public:
    explicit DemoPanel(const wchar_t* name) { text_ = name; }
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
        panel_ = new DemoPanel(L"Details");
        panel_->Create(this, RECT{0, 0, 0, 0});
        AddChild(panel_);
        inner_ = new TestButtonCtrl(L"Inner", RGB(236, 240, 248));
        inner_->Create(panel_, RECT{0, 0, 0, 0});
        panel_->AddChild(inner_);
        ok_ = AddButton(L"OK");
        apply_ = AddButton(L"Apply");
        cancel_ = AddButton(L"Cancel");
        for (TestButtonCtrl* button : {inner_, ok_, apply_, cancel_})
            button->OnEvent(TestButtonCtrl::kClicked, [this](OvCallbackEvent& e) { Clicked(e.source); });
        return true;
    }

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
    if (auto setAware = reinterpret_cast<SetAware>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDPIAware"))))
        setAware();
    OleInitialize(nullptr);
    SetLibrariesFolder(OwnFolder());
    if (!LoadProductInformation(false, false) || !LoadImageLibrary(L"")) {
        Say(L"cannot load the tools or image library from " + std::wstring(OwnFolder().c_str()));
        return 3;
    }
    if (argc > 1 && std::wstring(argv[1]) == L"--edit") {
        const int result = RunEditDemo(argc > 2 ? argv[2] : L"Edit Demo");
        UnloadProductLibraries(true);
        OleUninitialize();
        return result;
    }
    if (argc > 2 && std::wstring(argv[2]) != L"-") {
        IOvTools* tools = GetToolsInterface(false);
        IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
        Say(skin && skin->LoadSkin(argv[2]) ? L"skin loaded" : L"skin not loaded");
    }
    int result = 0;
    if (argc > 3 && std::wstring(argv[3]) == L"bars") {
        result = RunDemoBarsPopup(argv[1], [](const wchar_t* line) { Say(line); });
    } else {
        DemoPopup popup(argc > 1 ? argv[1] : L"Toolkit Demo");
        if (popup.CreatePopup(nullptr, 0, 0, true, true)) {
            popup.FocusFirst();
            Say(L"shown");
            result = popup.RunModal();
        } else {
            result = -2;
        }
    }
    UnloadProductLibraries(true);
    OleUninitialize();
    return result;
}
