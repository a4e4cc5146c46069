#pragma once
// The rules by which each wizard page decides to be passed over (committing its defaults), and
// the countdown title of the welcome page. They read (and, where a rule says so, set) the
// install configuration.

#include "Install/InstallConfiguration.h"

namespace WizardRules {

// Setup type: after an auto install, or in an upgrade run (which also turns Express on), or
// in a silent run.
bool SetupTypeShouldSkip(InstallConfiguration& config);
// Normal or portable: only for products with the portable feature (173), never in a silent run,
// and not in Express.
bool SetupTypeCustomShouldSkip(const InstallConfiguration& config, bool portableFeature);
// Destination: a previous installation that is not replaced by a portable one, silent, Express.
bool SelectPathShouldSkip(const InstallConfiguration& config);
// File associations: silent, Express over a previous installation, portable.
bool AssociationsShouldSkip(const InstallConfiguration& config);
// Shortcuts: silent, Express or portable.
bool ShortcutsShouldSkip(const InstallConfiguration& config);
// Finish: silent, or Express when the finish page's outcome is to run the program.
bool FinishShouldSkip(const InstallConfiguration& config, bool runsProgram);

// The portable feature and the file-associations page feature of the product description.
inline constexpr int kPortableFeature = 173;
inline constexpr int kAssociationsFeature = 176;

// The welcome page's countdown: the seconds it starts from.
inline constexpr int kAutoInstallSeconds = 30;

}  // namespace WizardRules
