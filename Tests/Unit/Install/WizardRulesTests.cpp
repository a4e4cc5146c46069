// When each page of the wizard is passed over, as a table over the install configuration.

#include "Install/WizardRules.h"

#include <gtest/gtest.h>

namespace {

struct Modes {
    bool silent = false, upgrade = false, express = false, portable = false, autoInstall = false, previous = false;
};

InstallConfiguration Config(const Modes& m)
{
    InstallConfiguration config;
    config.silent = m.silent;
    config.upgrade = m.upgrade;
    config.express = m.express;
    config.portable = m.portable;
    config.autoInstallStarted = m.autoInstall;
    config.previousInstallFound = m.previous;
    return config;
}

// SetupTypeShouldSkip can change config.express, so each case also checks express after the call.
// For example, {.upgrade = true} expects a skip with express true, while upgrade together with
// autoInstall expects a skip with express left false.
TEST(WizardRulesTest, SetupTypePage)
{
    struct Case {
        Modes modes;
        bool skip;
        bool expressAfter;
    } cases[] = {
        {{}, false, false},
        {{.silent = true}, true, false},                  // silent leaves express as it was
        {{.silent = true, .express = true}, true, true},
        {{.upgrade = true}, true, true},                  // upgrade turns Express on
        {{.silent = true, .upgrade = true}, true, true},
        {{.autoInstall = true}, true, false},             // the countdown set express itself
        {{.upgrade = true, .autoInstall = true}, true, false},
    };
    // A fresh configuration is built for each case, so a change to express in one row cannot carry
    // into the next.
    for (const Case& c : cases) {
        InstallConfiguration config = Config(c.modes);
        EXPECT_EQ(WizardRules::SetupTypeShouldSkip(config), c.skip);
        EXPECT_EQ(config.express, c.expressAfter);
    }
}

// The second argument says whether the product has the portable feature. Without it, every row
// here skips the page. With it, only the row where neither silent nor express is set shows the
// page.
TEST(WizardRulesTest, CustomSetupTypePage)
{
    struct Case {
        Modes modes;
        bool feature;
        bool skip;
    } cases[] = {
        {{}, true, false},                      // Custom on a product with portable installs
        {{.express = true}, true, true},
        {{}, false, true},                      // no portable feature: never shown
        {{.silent = true}, true, true},
        {{.silent = true, .express = true}, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WizardRules::SetupTypeCustomShouldSkip(Config(c.modes), c.feature), c.skip);
}

TEST(WizardRulesTest, LaterPages)
{
    struct Case {
        Modes modes;
        bool path, associations, shortcuts, finishRunning, finishNotRunning;
    } cases[] = {
        {{}, false, false, false, false, false},
        {{.silent = true}, true, true, true, true, true},
        {{.express = true}, true, false, true, true, false},
        {{.express = true, .previous = true}, true, true, true, true, false},
        {{.previous = true}, true, false, false, false, false},   // the installed folder is reused
        {{.portable = true, .previous = true}, false, true, true, false, false},
        {{.portable = true}, false, true, true, false, false},
    };
    // The configuration is const here, so these four rules can only read it.
    for (const Case& c : cases) {
        const InstallConfiguration config = Config(c.modes);
        EXPECT_EQ(WizardRules::SelectPathShouldSkip(config), c.path);
        EXPECT_EQ(WizardRules::AssociationsShouldSkip(config), c.associations);
        EXPECT_EQ(WizardRules::ShortcutsShouldSkip(config), c.shortcuts);
        // Finish is asked twice, once with true and once with false. In this table only the silent
        // row skips it when the second argument is false.
        EXPECT_EQ(WizardRules::FinishShouldSkip(config, true), c.finishRunning);
        EXPECT_EQ(WizardRules::FinishShouldSkip(config, false), c.finishNotRunning);
    }
}

}  // namespace
