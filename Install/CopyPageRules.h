#pragma once
// The rules of the copy-and-install page that depend only on their inputs: the promotion
// settings, the stage order with the downgrade jump, the progress of the final wait and the
// names under which a promotional picture is looked for.

#include "Core/Text/OvStringArray.h"

namespace CopyPageRules {

// The page's stages, each started by a one-shot timer of the same number.
enum Stage { kDependencies = 0, kInstallRun = 1, kPlugins = 2, kFinalWait = 3, kWaitTick = 4, kDone = 5 };
// The timer that changes the promotional pictures.
constexpr unsigned kPromoTimer = 100;
// The step of the final wait's progress bar.
constexpr int kWaitStepMs = 333;

// The minimum time the pictures are shown: the configured value when 1000 or more, else 1000.
int PromoMinimumMs(int configured);
// The number of pictures: the configured value when 1 or more, else 1.
int PromoCount(int configured);
// The time each picture is shown: minimum / count.
int PromoIntervalMs(int minimumMs, int count);
// The stage that the next timer starts: after the dependencies, the install run and the plug-in
// step are left out when the installed version is not older (and downgrades are refused).
int StageAfter(int counter, bool installedVersionNotOlder);
// The range of the final wait's bar: R / 333 + 1, R = minimum x (count - current + 1) / count
// (rounded as MulDiv does).
int FinalWaitRange(int minimumMs, int count, int currentPicture);
// The files tried for picture k, in order: "<folder>Setup\Promo<k> - <language>.png", then .jpg,
// then "<folder>Setup\Promo<k>.png" and .jpg.
OvStringArray PromoPictureCandidates(const wchar_t* installerFolder, int k, const wchar_t* language);

}  // namespace CopyPageRules
