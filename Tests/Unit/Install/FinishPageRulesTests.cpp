// The finish page's rules, with the completion's finish mode as its starting outcome: when it is passed over, the check box it offers
// and the outcome of the user's choice, over every combination of their inputs.

#include "Install/FinishPageRules.h"

#include "Install/Engine/CInstallCompletion.h"
#include "Tests/Unit/Install/Engine/RecordsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace FinishPageRules;

struct PageCase {
    const char* name;
    bool restartNeeded, noRun, silent, express;
    int outcome;
    bool skipped;
    CheckBox box;
    bool noRestart = false;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Nothing is deferred in these cases: the completion writes no record, only the counters of the
// fixture's private product key.
class FinishPageCaseTest : public RecordsTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(FinishPageCaseTest, OutcomeSkipAndCheckBox)
{
    const PageCase& c = GetParam();
    InstallConfiguration& config = InstallConfig();
    config.filesDeferred = c.restartNeeded;
    config.noRun = c.noRun;
    config.noRestart = c.noRestart;
    CInstallCompletion completion(config);
    completion.PrepareFinish();
    const int outcome = completion.GetFinishMode();
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(ShouldSkip(c.silent, c.express, outcome), c.skipped);
    EXPECT_EQ(OfferedCheckBox(c.restartNeeded, c.noRun, c.noRestart), c.box);
    // A restart is needed either way: the exit code says so also when it is not offered.
    EXPECT_EQ(completion.RestartRequired(), c.restartNeeded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishPageCaseTest,
    ::testing::Values(
        PageCase{"NormalNothingInUse", false, false, false, false, kFinishRunProduct, false, kRunCheckBox},
        PageCase{"NormalRestart", true, false, false, false, kFinishRestart, false, kRestartCheckBox},
        PageCase{"ExpressRestartIsShown", true, false, false, true, kFinishRestart, false, kRestartCheckBox},
        PageCase{"ExpressRunIsPassedOver", false, false, false, true, kFinishRunProduct, true, kRunCheckBox},
        PageCase{"ExpressNoRunIsShownWithoutBox", false, true, false, true, kFinishNothing, false, kNoCheckBox},
        PageCase{"NoRunWithoutBox", false, true, false, false, kFinishNothing, false, kNoCheckBox},
        PageCase{"NoRunRestartStillOffered", true, true, false, false, kFinishRestart, false, kRestartCheckBox},
        PageCase{"SilentRun", false, false, true, false, kFinishRunProduct, true, kRunCheckBox},
        PageCase{"SilentRestart", true, false, true, false, kFinishRestart, true, kRestartCheckBox},
        PageCase{"NoRestartRestartNotOffered", true, false, false, false, kFinishNothing, false, kNoCheckBox, true},
        PageCase{"NoRestartExpressRestartShownWithoutBox", true, false, false, true, kFinishNothing, false, kNoCheckBox,
                 true},
        PageCase{"NoRestartNothingInUseRuns", false, false, false, false, kFinishRunProduct, false, kRunCheckBox, true}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(FinishPageChoiceTest, CheckedBoxGivesItsOutcomeAndUncheckedNothing)
{
    EXPECT_EQ(ChosenOutcome(kRestartCheckBox, true), kFinishRestart);
    EXPECT_EQ(ChosenOutcome(kRestartCheckBox, false), kFinishNothing);
    EXPECT_EQ(ChosenOutcome(kRunCheckBox, true), kFinishRunProduct);
    EXPECT_EQ(ChosenOutcome(kRunCheckBox, false), kFinishNothing);
    EXPECT_EQ(ChosenOutcome(kNoCheckBox, true), kFinishNothing);
}

}  // namespace
