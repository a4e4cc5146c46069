// The copy page's rules: promotion settings, the stage order with the downgrade jump, the final
// wait's range and the promotional picture names.

#include "Install/CopyPageRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CopyPageRules;

namespace {

// Tests the rules behind the copy page. A single configured number gives both the promotion
// minimum and the picture count, and these give the interval between pictures. The rules also
// decide which stage follows each counter value, how many steps the final wait takes and which
// picture file names are tried. Each rule is a free function in CopyPageRules that takes plain
// numbers or strings, so the tables pass inputs and expected results straight in.
TEST(CopyPageRules, PromotionSettingsHaveTheirFloors)
{
    // The minimum is never below 1000 ms and otherwise equals the configured value, while the
    // count is the value itself with a floor of 1; for example, -5 gives a minimum of 1000 and a
    // count of 1, and 500 gives 1000 and 500.
    const struct { int configured, minimum, count; } cases[] = {
        {-5, 1000, 1}, {0, 1000, 1}, {1, 1000, 1}, {500, 1000, 500}, {999, 1000, 999}, {1000, 1000, 1000}, {30000, 30000, 30000}};
    for (const auto& c : cases) {
        EXPECT_EQ(PromoMinimumMs(c.configured), c.minimum) << c.configured;
        EXPECT_EQ(PromoCount(c.configured), c.count) << c.configured;
    }
    // The interval is the total divided by the count with the fraction dropped: 4000 / 3 gives
    // 1333, and 30000 / 3 gives 10000.
    EXPECT_EQ(PromoIntervalMs(4000, 3), 1333);
    EXPECT_EQ(PromoIntervalMs(1000, 1), 1000);
    EXPECT_EQ(PromoIntervalMs(30000, 3), 10000);
}

TEST(CopyPageRules, DowngradeJumpLeavesOutTheInstallRunAndThePluginStep)
{
    // Only kInstallRun with a not-older installed version jumps, and it goes straight to
    // kFinalWait, skipping the install run and kPlugins. Every other counter keeps its own stage
    // whatever the flag is.
    const struct { int counter; bool notOlder; int stage; } cases[] = {
        {kDependencies, true, kDependencies}, {kInstallRun, false, kInstallRun}, {kInstallRun, true, kFinalWait},
        {kPlugins, true, kPlugins},           {kFinalWait, true, kFinalWait},    {kDone, true, kDone}};
    for (const auto& c : cases) EXPECT_EQ(StageAfter(c.counter, c.notOlder), c.stage) << c.counter << c.notOlder;
}

TEST(CopyPageRules, FinalWaitCountsTheRemainingPicturesInSteps)
{
    EXPECT_EQ(FinalWaitRange(30000, 3, 2), 61);    // 20000 ms left: 20000 / 333 + 1
    EXPECT_EQ(FinalWaitRange(30000, 3, 1), 91);    // all three pictures still to come
    EXPECT_EQ(FinalWaitRange(30000, 3, 3), 31);    // 10000 / 333 + 1
    EXPECT_EQ(FinalWaitRange(4000, 3, 3), 5);      // MulDiv rounds 1333.3 to 1333
    EXPECT_EQ(FinalWaitRange(1000, 1, 1), 4);
    EXPECT_EQ(FinalWaitRange(1000, 2, 3), 1);      // past the last picture: nothing left to wait
}

TEST(CopyPageRules, PictureNamesTryTheLanguageFirstThenTheNeutralName)
{
    // Under the Setup subfolder of the given folder, both names for the language come first, and
    // .png is tried before .jpg at each level.
    const OvStringArray names = PromoPictureCandidates(L"C:\\dist\\", 2, L"English");
    const std::vector<std::wstring> expected = {L"C:\\dist\\Setup\\Promo2 - English.png",
                                                L"C:\\dist\\Setup\\Promo2 - English.jpg",
                                                L"C:\\dist\\Setup\\Promo2.png", L"C:\\dist\\Setup\\Promo2.jpg"};
    ASSERT_EQ(names.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::wstring(names[i].c_str()), expected[i]);
}

}  // namespace
