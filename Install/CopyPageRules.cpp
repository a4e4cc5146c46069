/*
 * Pure helpers of the copy page: promotion timing clamped to at least one second and one picture,
 * the downgrade jump in the stage order, the range of the final wait's bar, and the picture file
 * names.
 */
#include "Install/CopyPageRules.h"

#include "Core/Text/OvStringFormat.h"

#include <windows.h>

namespace CopyPageRules {

int PromoMinimumMs(int configured)
{
    return configured >= 1000 ? configured : 1000;
}

int PromoCount(int configured)
{
    return configured >= 1 ? configured : 1;
}

int PromoIntervalMs(int minimumMs, int count)
{
    return count > 0 ? minimumMs / count : minimumMs;
}

int StageAfter(int counter, bool installedVersionNotOlder)
{
    return counter == kInstallRun && installedVersionNotOlder ? kFinalWait : counter;
}

int FinalWaitRange(int minimumMs, int count, int currentPicture)
{
    // Example: minimum 3000, count 3, current picture 2 gives MulDiv(3000, 2, 3) = 2000, so the
    // range is 2000 / 333 + 1 = 7. A negative remainder gives 1.
    const int remaining = MulDiv(minimumMs, count - currentPicture + 1, count > 0 ? count : 1);
    return (remaining > 0 ? remaining : 0) / kWaitStepMs + 1;
}

OvStringArray PromoPictureCandidates(const wchar_t* installerFolder, int k, const wchar_t* language)
{
    const OvString folder(installerFolder);
    const int64_t number = k;
    return {OvFormat(L"%sSetup\\Promo%d - %s.png", folder, number, language),
            OvFormat(L"%sSetup\\Promo%d - %s.jpg", folder, number, language),
            OvFormat(L"%sSetup\\Promo%d.png", folder, number), OvFormat(L"%sSetup\\Promo%d.jpg", folder, number)};
}

}  // namespace CopyPageRules
