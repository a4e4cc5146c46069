#include "Install/InstallConfiguration.h"

#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringFormat.h"

bool ParseCommandLine(const wchar_t* text)
{
    InstallConfiguration& config = InstallConfig();
    static const wchar_t* const keywords[] = {L"DistributorID",  L"Silent",    L"Upgrade",  L"NoAssociations",
                                              L"NoDependencies", L"NoUpgrade", L"NoDriver", L"NoRun"};
    bool* const flags[] = {nullptr,
                           &config.silent,
                           &config.upgrade,
                           &config.noAssociations,
                           &config.noDependencies,
                           &config.noUpgrade,
                           &config.noDriver,
                           &config.noRun};
    // No quoting: a "/" inside a value splits it too.
    OvStringArray pieces;
    pieces.Split(text, L"/");
    for (int i = 1; i < pieces.GetCount(); ++i) {
        const OvString& piece = pieces[i];
        for (int k = 0; k < 8; ++k) {
            if (!piece.StartsWithNoCase(keywords[k])) continue;
            if (k == 0) {
                config.distributorId = piece.Mid(13);
                config.distributorId.Trim();
            } else {
                *flags[k] = true;
            }
            break;
        }
    }
    return true;
}

OvString DescribeCommandLineOptions(const InstallConfiguration& config)
{
    return OvFormat(L"silent %d, upgrade %d, no associations %d, no dependencies %d, no upgrade %d, no driver %d, "
                    L"no run %d; distributor id %s",
                    config.silent ? 1 : 0, config.upgrade ? 1 : 0, config.noAssociations ? 1 : 0,
                    config.noDependencies ? 1 : 0, config.noUpgrade ? 1 : 0, config.noDriver ? 1 : 0,
                    config.noRun ? 1 : 0,
                    config.distributorId.IsEmpty() ? OvString(L"(none)") : config.distributorId);
}
