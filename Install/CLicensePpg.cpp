/*
 * Shows the licence page and runs the optional auto-install countdown. CreateControls loads
 * "license.txt" from the installer folder into a read-only multi-line box and arms a short start
 * timer. On that first tick, Start detects any previous installation and posts Next at once in
 * silent and upgrade runs. When the stored "Run Auto Install" setting is on, Start arms a one-shot
 * auto-install timer and a once-a-second countdown timer that rewrites the title. OnTimer handles
 * all three timers, and OnNext stops both countdown timers before Apply. The countdown value lives
 * at namespace scope, so every instance shares it.
 */
#include "Install/CLicensePpg.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringEncoding.h"
#include "Core/Text/OvStringFormat.h"
#include "Core/Text/OvTextFileLoader.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/PreviousInstallation.h"
#include "Install/TestSeams.h"
#include "Install/WizardRules.h"
#include "Toolkit/OvEditCtrl.h"
#include "Toolkit/OvWizardPopupWnd.h"

namespace {

// Process-wide value shown in the title: each countdown tick shows it and then lowers it by one.
int g_countdown = WizardRules::kAutoInstallSeconds;
constexpr UINT kAutoInstallMs = 30000;
constexpr UINT kCountdownMs = 1000;
constexpr UINT kStartMs = 10;

}  // namespace

CLicensePpg::CLicensePpg() : CWizardPropertyPage(kTextWelcomeSubtitle, kTextWelcomeDescription) {}

int CLicensePpg::CountdownValue()
{
    return g_countdown;
}

OvString CLicensePpg::GetNextText() const
{
    return TranslateText(kButtonAccept);
}

void CLicensePpg::CreateControls()
{
    const OvString path = GetInstallerFolder() + L"license.txt";
    // A missing or unreadable file leaves the box empty and only logs the path, so the page still
    // works.
    if (!LoadTextFile(path, licenseText_, kOvEncodingAutomatic)) {
        licenseText_.Empty();
        OvLogWrite(L"CLicensePpg::Create", L"No licence text could be read from " + path);
    }
    // Created with an empty rectangle; LayoutPage gives it its real size.
    OvEditCtrl* box = OvEditCtrl::Add(this, RECT{0, 0, 0, 0});
    if (box) {
        box->SetMultiLine(true);
        box->SetMode(OvEditCtrl::kReadOnly);
        box->SetText(licenseText_, OvEditCtrl::kPlain);
        box->SetAccessibleName(TranslateText(kTextReadLicense));
        label_ = AttachLabel(box, TranslateText(kTextReadLicense), 0);
    }
    // May be null when the box could not be added; LayoutPage checks for that.
    textBox_ = box;
    // Start runs on the first tick of this timer, after CreateControls has returned, not during
    // creation.
    SetTimer(kStartTimer, kStartMs);
}

void CLicensePpg::LayoutPage(CLayoutHelper& layout)
{
    const RECT client = layout.Client();
    if (label_) layout.PlaceRow(label_, TextLineHeight());
    const int gap = layout.Spacing();
    // The box fills the space left below the label, inset by one spacing on the left, right and
    // bottom.
    if (textBox_) textBox_->Move(RECT{client.left + gap, layout.Top(), client.right - gap, client.bottom - gap});
}

void CLicensePpg::Start()
{
    OvLogScope scope(L"CLicensePpg::Start");
    DetectPreviousInstallation();
    IOvSettingsSection* installer = GetSettingsSection(L"Installer");
    const InstallConfiguration& config = InstallConfig();
    // Silent and upgrade runs return before the settings are read, so no countdown is ever armed
    // for them.
    if (config.silent || config.upgrade) {
        scope.Log(config.silent ? L"Silent run: the wizard moves on" : L"Upgrade run: the wizard moves on");
        if (OvWizardPopupWnd* wizard = GetWizard()) wizard->PostNext();
        return;
    }
    if (!installer) {
        scope.Log(L"The stored settings section \"Installer\" cannot be opened: no auto install");
        return;
    }
    // A setting that is missing or 0 leaves the page waiting for the user, with no timers.
    if (installer->GetInt(L"Run Auto Install", 0) == 0) return;
    UINT delay = kAutoInstallMs;
    const OvString seam = GetTestSeam(L"AutoInstallDelayMs");
    // Only a positive number replaces the 30000 ms. For example, "500" gives 500 ms, while "0",
    // "-5" or non-numeric text keep the default. With 500 ms, Express starts before the first
    // one-second title tick.
    if (!seam.IsEmpty() && _wtoi(seam) > 0) delay = static_cast<UINT>(_wtoi(seam));
    scope.Log(OvFormat(L"Run Auto Install is on: Express in %d ms unless accepted", static_cast<int64_t>(delay)));
    countdownRunning_ = true;
    SetTimer(kAutoInstallTimer, delay);
    SetTimer(kCountdownTimer, kCountdownMs);
}

void CLicensePpg::OnTimer(UINT id)
{
    switch (id) {
    case kStartTimer:
        // Killed before Start runs, so the start timer acts once.
        KillTimer(kStartTimer);
        Start();
        break;
    case kCountdownTimer: {
        // The title shows the value first and then lowers it. With kAutoInstallSeconds at 30, the
        // ticks show 30, 29, 28 and so on.
        const int value = g_countdown;
        g_countdown = value - 1;
        OvProductInfo* product = GetProductInfo();
        // A missing product gives an empty name in the formatted title.
        SetTitle(OvFormat(TranslateText(kTextAutoInstallTitle), product ? product->GetName(1) : OvString(),
                          static_cast<int64_t>(value)));
        if (OvWizardPopupWnd* wizard = GetWizard()) wizard->RefreshButtons();
        break;
    }
    case kAutoInstallTimer: {
        // Stops the title ticks before moving on.
        StopCountdown();
        InstallConfiguration& config = InstallConfig();
        // Set before PostNext, so the pages that follow see an Express run that started by itself.
        config.express = true;
        config.autoInstallStarted = true;
        OvLogWrite(L"CLicensePpg::AutoInstall", L"No answer: the installation continues in Express");
        if (OvWizardPopupWnd* wizard = GetWizard()) wizard->PostNext();
        break;
    }
    default:
        break;
    }
}

void CLicensePpg::StopCountdown()
{
    KillTimer(kAutoInstallTimer);
    KillTimer(kCountdownTimer);
    countdownRunning_ = false;
}

bool CLicensePpg::OnNext()
{
    // The +1 undoes the decrement of the last tick, so the log names the value on screen. After
    // ticks that showed 30, 29 and 28, g_countdown is 27 and the log says 28.
    if (countdownRunning_) OvLogWrite(L"CLicensePpg::OnNext", OvFormat(L"Accepted with the countdown at %d", static_cast<int64_t>(g_countdown + 1)));
    StopCountdown();
    // Runs on every accept, so any running countdown is always stopped before the page applies.
    return Apply();
}
