/*
 * Builds each page's title and header texts and carries the skip rule. ShouldShow asks ShouldSkip,
 * then commits the defaults through Apply; when that commit fails, Express is turned off and a
 * silent run is ended through the wizard.
 */
#include "Install/CWizardPropertyPage.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Install/CInstallWizard.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"

CWizardPropertyPage::CWizardPropertyPage(const wchar_t* subtitle, const wchar_t* description)
    : subtitle_(TranslateText(subtitle)), description_(TranslateText(description))
{
    OvProductInfo* product = GetProductInfo();
    // Without product information the title starts with an empty name, so it reads " - " followed
    // by the translated wizard text.
    title_ = (product ? product->GetName(1) : OvString()) + L" - " + TranslateText(kTextInstallWizard);
}

void CWizardPropertyPage::SetHeader(const OvString& subtitle, const OvString& description)
{
    subtitle_ = subtitle;
    description_ = description;
}

CInstallWizard* CWizardPropertyPage::Wizard() const
{
    return dynamic_cast<CInstallWizard*>(GetWizard());
}

bool CWizardPropertyPage::OnCreate()
{
    OvWizardPageWnd::OnCreate();
    if (!defaultsInitialized_) {
        InitializeDefaults();
        defaultsInitialized_ = true;
    }
    CreateControls();
    return true;
}

bool CWizardPropertyPage::ShouldShow()
{
    if (!ShouldSkip()) return true;
    if (Apply()) return false;
    InstallConfiguration& config = InstallConfig();
    OvLogWrite(L"CWizardPropertyPage::ShouldShow",
               OvString(PageName()) + L": the defaults could not be committed; Express ends and the page is shown");
    // Express is cleared before the unattended check, so a run that is not silent goes on
    // interactively with this page shown.
    config.express = false;
    if (config.silent) {
        if (CInstallWizard* wizard = Wizard()) wizard->FailUnattended(FailureExitCode(), FailureReason());
    }
    return true;
}
