/*
 * Each function answers whether one wizard page is skipped by reading flags of the install
 * configuration. Only SetupTypeShouldSkip writes to it, turning express on in an upgrade run, and
 * later rules that read express then see that.
 */
#include "Install/WizardRules.h"

namespace WizardRules {

bool SetupTypeShouldSkip(InstallConfiguration& config)
{
    // Checked first, so an auto install skips the page without turning express on, even when it is
    // also an upgrade.
    if (config.autoInstallStarted) return true;
    if (config.upgrade) {
        config.express = true;
        return true;
    }
    return config.silent;
}

bool SetupTypeCustomShouldSkip(const InstallConfiguration& config, bool portableFeature)
{
    // The page shows only for a product with the portable feature, outside a silent or express
    // run; every other case skips it.
    if (portableFeature && !config.silent) return config.express;
    return true;
}

bool SelectPathShouldSkip(const InstallConfiguration& config)
{
    return (config.previousInstallFound && !config.portable) || config.silent || config.express;
}

bool AssociationsShouldSkip(const InstallConfiguration& config)
{
    return config.silent || (config.express && config.previousInstallFound) || config.portable;
}

bool ShortcutsShouldSkip(const InstallConfiguration& config)
{
    return config.silent || config.express || config.portable;
}

bool FinishShouldSkip(const InstallConfiguration& config, bool runsProgram)
{
    return config.silent || (config.express && runsProgram);
}

}  // namespace WizardRules
