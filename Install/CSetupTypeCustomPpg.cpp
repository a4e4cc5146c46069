/*
 * Offers the choice between a normal and a portable install. ShouldSkip asks WizardRules, passing
 * whether the product has the portable feature. CreateControls builds a prompt and two radios with
 * normal selected. OnNext writes portable from the radios only when the page is shown, then
 * applies.
 */
#include "Install/CSetupTypeCustomPpg.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/WizardRules.h"
#include "Toolkit/OvStatic.h"

CSetupTypeCustomPpg::CSetupTypeCustomPpg() : CWizardPropertyPage(kTextSetupTypeSubtitle, kTextSetupTypeDescription) {}

CSetupTypeCustomPpg::~CSetupTypeCustomPpg() = default;

bool CSetupTypeCustomPpg::ShouldSkip()
{
    OvProductInfo* product = GetProductInfo();
    // Without product information the feature counts as absent.
    const bool portableFeature = product && product->HasFeature(WizardRules::kPortableFeature);
    return WizardRules::SetupTypeCustomShouldSkip(InstallConfig(), portableFeature);
}

void CSetupTypeCustomPpg::CreateControls()
{
    prompt_ = CreateStatic(TranslateText(kTextSelectCustomSetupType)).Get();
    radios_ = std::make_unique<OvRadioArray>(this);
    radios_->Add(TranslateText(kTextNormalInstall), TranslateText(kTextNormalInstallDescription));
    radios_->Add(TranslateText(kTextPortableInstall), TranslateText(kTextPortableInstallDescription));
    // Normal is the default choice.
    radios_->Select(0);
}

void CSetupTypeCustomPpg::LayoutPage(CLayoutHelper& layout)
{
    const int width = layout.Client().right - layout.Client().left;
    if (prompt_) layout.PlaceRow(prompt_, prompt_->PreferredSize(width).cy);
    layout.Skip(layout.Spacing());
    if (!radios_) return;
    for (int i = 0; i < radios_->Count(); ++i) {
        radios_->LayoutEntry(i, layout);
        layout.Skip(layout.Spacing());
    }
}

bool CSetupTypeCustomPpg::OnNext()
{
    // When the page is skipped, portable keeps whatever the setup type page left, which is false.
    if (!ShouldSkip()) {
        InstallConfiguration& config = InstallConfig();
        // Only index 1 means portable; missing radios give a normal install.
        config.portable = radios_ && radios_->GetSelected() == 1;
        OvLogWrite(L"CSetupTypeCustomPpg::OnNext", config.portable ? L"Portable install" : L"Normal install");
    }
    return Apply();
}
