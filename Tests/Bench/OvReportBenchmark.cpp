// The report control against the system's tree-view common control with check boxes (run by hand,
// not a test): each is filled with 10,000 rows in 100 groups (all expanded, every fourth row
// unticked), painted once, then scrolled by one page and painted again, in windows of the same
// size in the same run. The tree view runs twice: as it is, and with its redrawing switched off
// during the fill. Prints the median times and the ratios (report control / tree view).
//
//   OvReportBenchmark.exe [libraries folder [runs=5]]
//
// The libraries folder holds OvTools.dll, OvImage.dll and ProductInfo.ini (the distribution's
// "Kestrel Deck\"; by default the program's own folder), and its "Skins\Standard View" is loaded
// when present.

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Toolkit/OvPopupWnd.h"
#include "Toolkit/OvReportCtrl.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kGroups = 100;
constexpr int kRowsPerGroup = 100;
constexpr int kWidth = 420;
constexpr int kHeight = 520;

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Paints whatever is invalid in the window now.
void PaintNow(HWND window)
{
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
}

std::wstring GroupText(int g)
{
    return L"Group " + std::to_wstring(g + 1);
}

std::wstring RowText(int g, int r)
{
    return L"File type " + std::to_wstring(g + 1) + L"." + std::to_wstring(r + 1) + L" (.t" + std::to_wstring(r) + L")";
}

class BenchPopup : public OvPopupWnd {
public:
    OvString GetTitle() const override { return L"Report Benchmark"; }
    bool OnCreate() override
    {
        OvPopupWnd::OnCreate();
        list = new OvReportCtrl;
        list->Create(this, RECT{0, 0, kWidth, kHeight});
        AddChild(list);
        list->SetOption(OvReportCtrlData::kCheckBoxes | OvReportCtrlData::kDerivedChecks |
                            OvReportCtrlData::kSkinnedTree | OvReportCtrlData::kAlignLeaves,
                        true);
        return true;
    }
    OvReportCtrl* list = nullptr;
};

struct Times {
    double fill = 0;
    double paint = 0;
    double scroll = 0;
};

Times RunReport()
{
    Times times;
    BenchPopup popup;
    if (!popup.CreatePopup(nullptr, kWidth, kHeight, true, true)) return times;
    Pump();
    OvReportCtrl* list = popup.list;
    const double start = Now();
    for (int g = 0; g < kGroups; ++g) {
        OvReportCtrlItem* group = list->InsertItem(nullptr, GroupText(g).c_str());
        for (int r = 0; r < kRowsPerGroup; ++r)
            list->InsertItem(group, RowText(g, r).c_str(),
                             r % 4 == 3 ? OvReportCtrlRules::kUnchecked : OvReportCtrlRules::kChecked);
        list->SetExpanded(group, 1, false);
    }
    times.fill = Now() - start;
    const double paintStart = Now();
    list->Invalidate();
    PaintNow(popup.GetHandle());
    times.paint = Now() - paintStart;
    const double scrollStart = Now();
    list->SetScrollPos(0, list->ScrollY() + list->ViewHeight());
    PaintNow(popup.GetHandle());
    times.scroll = Now() - scrollStart;
    if (list->RowCount() != kGroups * (kRowsPerGroup + 1)) wprintf(L"unexpected row count %d\n", list->RowCount());
    popup.Destroy();
    Pump();
    return times;
}

// The tree view filled as it is (redrawing as rows come), or with its redrawing switched off
// during the fill (WM_SETREDRAW), as a careful caller would.
Times RunTreeView(bool redrawOff)
{
    Times times;
    HWND frame = CreateWindowExW(0, L"STATIC", L"Tree View Benchmark", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                    TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS,
                                0, 0, kWidth, kHeight, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    Pump();
    const double start = Now();
    if (redrawOff) SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    for (int g = 0; g < kGroups; ++g) {
        std::wstring text = GroupText(g);
        TVINSERTSTRUCTW insert = {};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = &text[0];
        HTREEITEM group = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        for (int r = 0; r < kRowsPerGroup; ++r) {
            std::wstring row = RowText(g, r);
            TVINSERTSTRUCTW child = {};
            child.hParent = group;
            child.hInsertAfter = TVI_LAST;
            child.item.mask = TVIF_TEXT | TVIF_STATE;
            child.item.pszText = &row[0];
            child.item.stateMask = TVIS_STATEIMAGEMASK;
            child.item.state = INDEXTOSTATEIMAGEMASK(r % 4 == 3 ? 1 : 2);
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&child));
        }
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
    }
    if (redrawOff) SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    times.fill = Now() - start;
    const double paintStart = Now();
    InvalidateRect(tree, nullptr, TRUE);
    PaintNow(tree);
    times.paint = Now() - paintStart;
    const double scrollStart = Now();
    SendMessageW(tree, WM_VSCROLL, SB_PAGEDOWN, 0);
    PaintNow(tree);
    times.scroll = Now() - scrollStart;
    DestroyWindow(frame);
    Pump();
    return times;
}

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    return text.substr(0, text.find_last_of(L'\\') + 1);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring folder = argc > 1 ? argv[1] : OwnFolder();
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    const int runs = std::max(1, argc > 2 ? _wtoi(argv[2]) : 5);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    OleInitialize(nullptr);
    SetLibrariesFolder(folder.c_str());
    if (!LoadProductInformation(false, false) || !LoadImageLibrary(L"")) {
        wprintf(L"cannot load the tools or image library from %ls\n", folder.c_str());
        return 3;
    }
    if (IOvTools* tools = GetToolsInterface(false))
        if (IOvSkinService* skin = tools->GetSkin()) skin->LoadSkin((folder + L"Skins\\Standard View").c_str());

    // 0: the report control; 1: the tree view as it is; 2: the tree view with redrawing off.
    std::vector<double> fill[3], paint[3], scroll[3];
    for (int run = 0; run < runs; ++run) {
        const Times times[3] = {RunReport(), RunTreeView(false), RunTreeView(true)};
        for (int i = 0; i < 3; ++i) {
            fill[i].push_back(times[i].fill);
            paint[i].push_back(times[i].paint);
            scroll[i].push_back(times[i].scroll);
        }
    }
    auto ms = [](const std::vector<double>& v) { return Median(v) * 1000; };
    wprintf(L"%d rows in %d groups, %d x %d pixels, %d DPI, median of %d runs\n", kGroups * kRowsPerGroup, kGroups,
            kWidth, kHeight, OvCoreWnd::Scale(96), runs);
    wprintf(L"%-18ls %14ls %14ls %8ls %22ls %8ls\n", L"", L"OvReportCtrl", L"tree view", L"ratio",
            L"tree view, no redraw", L"ratio");
    auto line = [&](const wchar_t* what, double ours, double system, double quiet) {
        wprintf(L"%-18ls %11.2f ms %11.2f ms %8.3f %19.2f ms %8.3f\n", what, ours, system, ours / system, quiet,
                ours / quiet);
    };
    line(L"Fill", ms(fill[0]), ms(fill[1]), ms(fill[2]));
    line(L"First paint", ms(paint[0]), ms(paint[1]), ms(paint[2]));
    line(L"Fill and paint", ms(fill[0]) + ms(paint[0]), ms(fill[1]) + ms(paint[1]), ms(fill[2]) + ms(paint[2]));
    line(L"One page scrolled", ms(scroll[0]), ms(scroll[1]), ms(scroll[2]));
    UnloadProductLibraries(true);
    OleUninitialize();
    return 0;
}
