// The edit control with a licence of realistic length (run by hand, not a test): the time to
// load and lay out the text (normalising, tokens, wrapped lines) and the time of one scroll step
// (drawing the visible lines after scrolling three lines), each against the system's DrawTextW
// doing the same work with the same font and width in the same run.
//
//   OvEditBenchmark.exe [kilobytes=300] [runs=5]

#include "Tests/Support/LicenceText.h"
#include "Toolkit/OvEditCtrlData.h"
#include "Toolkit/OvEditCtrlTextDrawFormat.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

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

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int kilobytes = argc > 1 ? _wtoi(argv[1]) : 300;
    const int runs = std::max(1, argc > 2 ? _wtoi(argv[2]) : 5);
    const int width = 600;
    const int height = 400;

    // The licence: plain text of the given size in UTF-8.
    std::wstring licence = MakeLicenceText(static_cast<size_t>(kilobytes) * 1024, false);
    while (WideCharToMultiByte(CP_UTF8, 0, licence.c_str(), static_cast<int>(licence.size()), nullptr, 0, nullptr,
                               nullptr) > kilobytes * 1024)
        licence.pop_back();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, licence.c_str(), static_cast<int>(licence.size()), nullptr, 0, nullptr, nullptr);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, bitmap);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);   // the edit control's default font too
    SelectObject(dc, font);

    std::vector<double> loadTimes, drawTextTimes, stepTimes, drawTextStepTimes;
    int lines = 0;
    int layoutHeight = 0;
    int systemHeight = 0;
    for (int run = 0; run < runs; ++run) {
        // Load and lay out.
        const double start = Now();
        OvEditCtrlData data;
        data.SetMultiLine(true);
        data.SetMode(OvEditCtrlData::kReadOnly);
        data.SetTextAs(licence.c_str(), OvEditCtrlData::kPlain);
        OvEditCtrlTextDrawFormat format;
        format.Layout(data.Tokens(), data.Characters(), width);
        loadTimes.push_back(Now() - start);
        lines = static_cast<int>(format.Lines().size());
        layoutHeight = format.Height();

        const double systemStart = Now();
        RECT rect = {0, 0, width, 0};
        systemHeight = DrawTextW(dc, licence.c_str(), static_cast<int>(licence.size()), &rect,
                                 DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        drawTextTimes.push_back(Now() - systemStart);

        // Scroll steps: three lines further, then the visible lines drawn.
        const int step = 3 * format.DefaultLineHeight();
        const int steps = 200;
        const RECT all = {0, 0, width, height};
        const double scrollStart = Now();
        for (int i = 0, y = 0; i < steps; ++i, y += step) {
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            format.Draw(dc, 0, -y, y, y + height, RGB(0, 0, 0), RGB(0, 0, 255), 0, 0, false);
        }
        stepTimes.push_back((Now() - scrollStart) / steps);

        // The system's drawing of the same screenful of text (the visible lines' characters).
        const double systemScroll = Now();
        for (int i = 0, y = 0; i < steps; ++i, y += step) {
            const int first = format.LineAtY(y);
            const int last = format.LineAtY(y + height);
            const int from = format.Lines()[first].start;
            const int to = format.Lines()[last].end;
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            RECT box = all;
            DrawTextW(dc, licence.c_str() + from, to - from, &box, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        }
        drawTextStepTimes.push_back((Now() - systemScroll) / steps);
    }
    const double load = Median(loadTimes) * 1000;
    const double system = Median(drawTextTimes) * 1000;
    const double step = Median(stepTimes) * 1000;
    const double systemStep = Median(drawTextStepTimes) * 1000;
    wprintf(L"Licence: %d characters, %d bytes UTF-8, %d lines at %d px (height %d px; DrawTextW %d px), %d runs\n",
            static_cast<int>(licence.size()), bytes, lines, width, layoutHeight, systemHeight, runs);
    wprintf(L"Load and lay out:  OvEditCtrl %8.2f ms   DrawTextW layout %8.2f ms   ratio %.2f\n", load, system, load / system);
    wprintf(L"One scroll step:   OvEditCtrl %8.3f ms   DrawTextW screen %8.3f ms   ratio %.2f\n", step, systemStep,
            step / systemStep);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
    return 0;
}
