/*
 * Builds the browser warning popup. The constructor runs browser detection once, keeps the version
 * and control availability, and relabels OK and Cancel as "Download" and "Quit Setup". OnCreate
 * builds a warning picture and two text blocks and, when a timeout was set beforehand, arms a
 * timer that answers Cancel. LayoutContent puts the picture at the left and stacks the texts to
 * its right.
 */
#include "Install/CNeedInternetExplorerDlg.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Install/BrowserDetection.h"
#include "Install/InstallTexts.h"
#include "Toolkit/OvImageStatic.h"
#include "Toolkit/OvStatic.h"

#include <algorithm>

CNeedInternetExplorerDlg::CNeedInternetExplorerDlg()
{
    // Detection happens at construction, so Version and ControlAvailable can be read before the
    // popup is shown.
    const BrowserInfo browser = DetectBrowser();
    version_ = browser.version;
    controlAvailable_ = browser.controlAvailable;
    SetButtonCaption(kOk, TranslateText(kButtonDownload));
    SetButtonCaption(kCancel, TranslateText(kButtonQuitSetup));
}

OvString CNeedInternetExplorerDlg::GetTitle() const
{
    return TranslateText(kTitleBrowserWarning);
}

bool CNeedInternetExplorerDlg::OnCreate()
{
    // When the base popup fails to create, no children or timer are made.
    if (!OvFixedSizeOkCancelPopupWnd::OnCreate()) return false;
    // The skin's warning picture ("ART" / "Warning"); without it the texts stand alone.
    picture_ = CreateImage(kPictureBrowserWarning).Get();
    tooOld_ = CreateStatic(TranslateText(kTextBrowserTooOld)).Get();
    download_ = CreateStatic(TranslateText(kTextBrowserDownload)).Get();
    // SetUnattendedTimeout must be called before creation; a value of 0 or less arms nothing.
    if (timeoutMs_ > 0) {
        OvLogReport(L"CNeedInternetExplorerDlg", L"Unattended run: \"%s\" answers %s after %d ms without an answer",
                    GetTitle(), ButtonCaption(kCancel), static_cast<int64_t>(timeoutMs_));
        SetTimer(kUnattendedTimer, static_cast<UINT>(timeoutMs_));
    }
    return true;
}

void CNeedInternetExplorerDlg::OnTimer(UINT id)
{
    if (id != kUnattendedTimer) return;
    KillTimer(kUnattendedTimer);
    OvLogWrite(L"CNeedInternetExplorerDlg", L"No answer in time: Quit Setup");
    // Answers as the "Quit Setup" button would.
    Cancel();
}

void CNeedInternetExplorerDlg::LayoutContent(CLayoutHelper& layout)
{
    const RECT client = layout.Client();
    const int gap = layout.Spacing();
    const int top = layout.Top();
    auto* picture = dynamic_cast<OvImageStatic*>(picture_.Get());
    // A missing picture control, or one without an image, counts as 0×0 and takes no room.
    const SIZE pictureSize = picture && picture->HasPicture() ? picture->PictureSize() : SIZE{0, 0};
    if (picture) picture->Move(RECT{client.left + gap, top, client.left + gap + pictureSize.cx, top + pictureSize.cy});
    // With gap 8, client.left 0 and a 32-pixel picture, the texts start at 8 + 32 + 16 = 56.
    // Without a picture they start at 8.
    const int left = client.left + gap + (pictureSize.cx > 0 ? pictureSize.cx + 2 * gap : 0);
    const int right = client.right - gap;
    int y = top;
    for (const OvWndPtr& handle : {tooOld_, download_}) {
        auto* text = dynamic_cast<OvStatic*>(handle.Get());
        if (!text) continue;
        // Each text's height comes from wrapping it to the width between left and right.
        const int height = text->PreferredSize(right - left).cy;
        text->Move(RECT{left, y, right, y + height});
        y += height + gap;
    }
    // The taller of the picture and the texts, then one spacing.
    layout.Skip(std::max(y - top, static_cast<int>(pictureSize.cy) + gap));
}
