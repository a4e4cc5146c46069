/*
 * Reads the installer's command line into the shared InstallConfiguration. The text is cut at
 * every "/" and each piece is matched against a keyword table in order. A match sets a flag or
 * stores a value; a piece that matches nothing is kept as a silent alias or as an unknown option.
 * FindLogOption reads only the log path, and DescribeCommandLineOptions turns the parsed settings
 * into one log line.
 */
#include "Install/InstallConfiguration.h"

#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringFormat.h"

namespace {

// The option's value: the piece after the keyword, without blanks and double quotes at its ends
// (an argument with a blank arrives quoted: "/Dir=C:\My Folder").
OvString OptionValue(const OvString& piece, int keywordLength)
{
    // Example: the piece Dir= "C:\My Folder" with keyword length 4 yields C:\My Folder after the
    // trims; quotes inside the value are kept.
    OvString value = piece.Mid(keywordLength);
    value.Trim();
    while (!value.IsEmpty() && value[0] == L'"') value = value.Mid(1).Trim();
    while (!value.IsEmpty() && value[value.Length() - 1] == L'"') value = value.Left(value.Length() - 1).Trim();
    return value;
}

// The switches other installer families use for an unattended run; matched whole.
bool IsSilentAlias(const OvString& name)
{
    // Compared whole, ignoring case, so "/s" and "/QN" count but "/SP" does not.
    static const wchar_t* const aliases[] = {L"S", L"quiet", L"qn"};
    for (const wchar_t* alias : aliases)
        if (name.CompareNoCase(alias) == 0) return true;
    return false;
}

}  // namespace

bool ParseCommandLine(const wchar_t* text)
{
    InstallConfiguration& config = InstallConfig();
    // The options of old first, in their order; the deployment options after them. Matched as
    // prefixes of the piece, ignoring case.
    enum { kDistributorId, kSilent, kUpgrade, kNoAssociations, kNoDependencies, kNoUpgrade, kNoDriver, kNoRun,
           kVerySilent, kNoRestart, kDir, kLog, kHelp, kQuestionMark, kKeywordCount };
    static const wchar_t* const keywords[kKeywordCount] = {
        L"DistributorID", L"Silent",     L"Upgrade",   L"NoAssociations", L"NoDependencies",
        L"NoUpgrade",     L"NoDriver",   L"NoRun",     L"VerySilent",     L"NoRestart",
        L"Dir=",          L"Log=",       L"Help",      L"?"};
    // Parallel to keywords: a null entry marks an option with a value, which has its own case, so
    // the default case never dereferences a null.
    bool* const flags[kKeywordCount] = {nullptr,
                                        &config.silent,
                                        &config.upgrade,
                                        &config.noAssociations,
                                        &config.noDependencies,
                                        &config.noUpgrade,
                                        &config.noDriver,
                                        &config.noRun,
                                        &config.verySilent,
                                        &config.noRestart,
                                        nullptr,
                                        nullptr,
                                        &config.showHelp,
                                        &config.showHelp};
    // No quoting: a "/" inside a value splits it too.
    OvStringArray pieces;
    pieces.Split(text, L"/");
    // Starts at 1: pieces[0] is the text before the first "/", such as the program path, and is
    // never an option.
    for (int i = 1; i < pieces.GetCount(); ++i) {
        const OvString& piece = pieces[i];
        int k = 0;
        while (k < kKeywordCount && !piece.StartsWithNoCase(keywords[k])) ++k;
        switch (k) {
        case kDistributorId:
            // 13 is the length of "DistributorID"; everything after it, an "=" included, becomes
            // the id, and quotes are not removed here.
            config.distributorId = piece.Mid(13);
            config.distributorId.Trim();
            break;
        case kDir:
            config.destinationOption = OptionValue(piece, 4);
            break;
        case kLog:
            config.logOption = OptionValue(piece, 4);
            break;
        case kKeywordCount: {
            const OvString name = OptionValue(piece, 0);
            if (name.IsEmpty()) break;   // blanks, or the quote of a quoted argument
            if (IsSilentAlias(name)) {
                config.silent = true;
                config.silentAliases.Add(L"/" + name);
            } else {
                config.unknownOptions.Add(L"/" + name);
            }
            break;
        }
        default:
            *flags[k] = true;
            break;
        }
    }
    // No window at all is silent as well.
    if (config.verySilent) config.silent = true;
    // Always true: unknown options are collected, not refused.
    return true;
}

OvString FindLogOption(const wchar_t* text)
{
    OvStringArray pieces;
    pieces.Split(text, L"/");
    OvString log;
    for (int i = 1; i < pieces.GetCount(); ++i)
        if (pieces[i].StartsWithNoCase(L"Log=")) log = OptionValue(pieces[i], 4);
    return log;
}

OvString DescribeCommandLineOptions(const InstallConfiguration& config)
{
    // Booleans print as 1 or 0 and empty values as (none) or (default), so every field always
    // appears.
    return OvFormat(L"silent %d, upgrade %d, no associations %d, no dependencies %d, no upgrade %d, no driver %d, "
                    L"no run %d, very silent %d, no restart %d, help %d; distributor id %s; destination %s; log %s",
                    config.silent ? 1 : 0, config.upgrade ? 1 : 0, config.noAssociations ? 1 : 0,
                    config.noDependencies ? 1 : 0, config.noUpgrade ? 1 : 0, config.noDriver ? 1 : 0,
                    config.noRun ? 1 : 0, config.verySilent ? 1 : 0, config.noRestart ? 1 : 0,
                    config.showHelp ? 1 : 0,
                    config.distributorId.IsEmpty() ? OvString(L"(none)") : config.distributorId,
                    config.destinationOption.IsEmpty() ? OvString(L"(default)") : config.destinationOption,
                    config.logOption.IsEmpty() ? OvString(L"(default)") : config.logOption);
}
