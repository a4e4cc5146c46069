/*
 * Asks for Express or Custom and for auto install on the next run. CreateControls fills two radios
 * (Express selected) and sets a check box from the stored "Run Auto Install" setting. OnNext
 * always clears portable, so a later custom page can set it again. It then sets express and, when
 * shown, stores the check box back into the "Installer" section before Apply.
 */
#include "Install/CSetupTypePpg.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/WizardRules.h"
#include "Toolkit/OvCheckbox.h"
#include "Toolkit/OvStatic.h"

CSetupTypePpg::CSetupTypePpg() : CWizardPropertyPage(kTextSetupTypeSubtitle, kTextSetupTypeDescription) {}

CSetupTypePpg::~CSetupTypePpg() = default;

bool CSetupTypePpg::ShouldSkip()
{
    return WizardRules::SetupTypeShouldSkip(InstallConfig());
}

void CSetupTypePpg::CreateControls()
{
    prompt_ = CreateStatic(TranslateText(kTextSelectSetupType)).Get();
    radios_ = std::make_unique<OvRadioArray>(this);
    radios_->Add(TranslateText(kTextExpress), TranslateText(kTextExpressDescription));
    radios_->Add(TranslateText(kTextCustom), TranslateText(kTextCustomDescription));
    radios_->Select(0);
    autoInstall_ = CreateCheckbox(TranslateText(kTextAutoInstallNextTime)).Get();
    IOvSettingsSection* installer = GetSettingsSection(L"Installer");
    if (autoInstall_)
        autoInstall_->SetCheck(installer && installer->GetInt(L"Run Auto Install", 0) != 0 ? OvCheckbox::kChecked
                                                                                          : OvCheckbox::kUnchecked);
}

void CSetupTypePpg::LayoutPage(CLayoutHelper& layout)
{
    const int width = layout.Client().right - layout.Client().left;
    if (prompt_) layout.PlaceRow(prompt_, prompt_->PreferredSize(width).cy);
    layout.Skip(layout.Spacing());
    if (radios_) {
        for (int i = 0; i < radios_->Count(); ++i) {
            radios_->LayoutEntry(i, layout);
            layout.Skip(layout.Spacing());
        }
    }
    if (autoInstall_) {
        // An extra spacing sets the check box apart from the radios.
        layout.Skip(layout.Spacing());
        layout.PlaceRow(autoInstall_, autoInstall_->PreferredSize(width).cy);
    }
}

bool CSetupTypePpg::OnNext()
{
    InstallConfiguration& config = InstallConfig();
    // Cleared on every Next, so going back and choosing Express drops an earlier portable choice.
    config.portable = false;
    const bool skip = ShouldSkip();
    // A passed-over page means Express.
    config.express = skip;
    if (!skip) {
        const int selected = radios_ ? radios_->GetSelected() : -1;
        // Without radios, selected is -1 and the run becomes Custom.
        config.express = selected == 0;
        const int autoInstall = autoInstall_ && autoInstall_->GetCheck() == OvCheckbox::kChecked ? 1 : 0;
        IOvSettingsSection* installer = GetSettingsSection(L"Installer");
        // A failed store is only logged; it does not hold the wizard on the page.
        const bool stored = installer && installer->SetInt(L"Run Auto Install", autoInstall);
        OvLogWrite(L"CSetupTypePpg::OnNext",
                   OvFormat(L"Setup type %s; Run Auto Install %d %s", config.express ? L"Express" : L"Custom",
                            static_cast<int64_t>(autoInstall), stored ? L"stored" : L"could not be stored"));
    }
    return Apply();
}
