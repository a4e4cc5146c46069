#pragma once
// The browser warning: a fixed-width OK/Cancel popup titled "Internet Explorer Warning" with a
// warning picture at the left, the two sentences of the refusal and the buttons "Download"
// (result 1) and "Quit Setup" (result 2). Constructing it detects the browser.

#include "Toolkit/OvFixedSizeOkCancelPopupWnd.h"

#include <cstdint>

class OvImageStatic;
class OvStatic;

class CNeedInternetExplorerDlg : public OvFixedSizeOkCancelPopupWnd {
public:
    OV_WND_TYPE(CNeedInternetExplorerDlg, OvFixedSizeOkCancelPopupWnd)
    CNeedInternetExplorerDlg();

    // The detected version (four 16-bit fields, most significant first) and whether the web
    // browser control could be created.
    uint64_t Version() const { return version_; }
    bool ControlAvailable() const { return controlAvailable_; }
    // In unattended runs the dialog answers "Quit Setup" by itself after this many ms (0: never).
    void SetUnattendedTimeout(int ms) { timeoutMs_ = ms; }

    OvString GetTitle() const override;
    bool OnCreate() override;
    void LayoutContent(CLayoutHelper& layout) override;
    void OnTimer(UINT id) override;

private:
    static constexpr UINT kUnattendedTimer = 100;

    uint64_t version_ = 0;
    bool controlAvailable_ = false;
    int timeoutMs_ = 0;
    OvWndPtr picture_;
    OvWndPtr tooOld_;
    OvWndPtr download_;
};
