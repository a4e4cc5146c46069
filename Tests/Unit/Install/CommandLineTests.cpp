/*
 * Checks the installer's command-line parsing through the global InstallConfig. Each parameterised
 * case resets the configuration, parses one command line and compares every flag and text it sets.
 * CommandLineTest covers the classic switches and the distributor id, and DeploymentOptionTest
 * covers /Dir=, /Log=, help, the silent switches of other installer families and unknown pieces.
 * The remaining tests check FindLogOption, the help text, the one-line description of parsed
 * options and a round trip through OvExecutableApp::JoinArguments. The description test does not
 * reset between its parses, so each description includes the flags of the earlier parses.
 */
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Core/Runtime/OvExecutableApp.h"

#include <gtest/gtest.h>

namespace {

// The expected values follow the order of the checks in SetsExactlyTheNamedFlags; distributorId is
// compared as text, "" when no id is set.
struct Flags {
    bool silent, upgrade, noAssociations, noDependencies, noUpgrade, noDriver, noRun;
    const wchar_t* distributorId;
};

struct CommandLineCase {
    const char* name;
    const wchar_t* text;
    Flags expected;
};

// gtest prints a failing parameter with this overload, so only the case name appears.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {
protected:
    // InstallConfig() returns one shared configuration; resetting it keeps one case's flags from
    // leaking into the next.
    void SetUp() override { InstallConfig() = InstallConfiguration(); }
};

TEST_P(CommandLineTest, SetsExactlyTheNamedFlags)
{
    const CommandLineCase& c = GetParam();
    // ParseCommandLine returns true for every case here, even with unknown or empty pieces.
    EXPECT_TRUE(ParseCommandLine(c.text));
    const InstallConfiguration& config = InstallConfig();
    EXPECT_EQ(config.silent, c.expected.silent);
    EXPECT_EQ(config.upgrade, c.expected.upgrade);
    EXPECT_EQ(config.noAssociations, c.expected.noAssociations);
    EXPECT_EQ(config.noDependencies, c.expected.noDependencies);
    EXPECT_EQ(config.noUpgrade, c.expected.noUpgrade);
    EXPECT_EQ(config.noDriver, c.expected.noDriver);
    EXPECT_EQ(config.noRun, c.expected.noRun);
    EXPECT_STREQ(config.distributorId.c_str(), c.expected.distributorId);
    // Flags that no option sets keep their defaults.
    EXPECT_FALSE(config.express);
    EXPECT_TRUE(config.allowDowngrade);
}

// The line is split at every '/', so options need no blanks between them and text before the first
// '/' is dropped, even "Silent". Keywords match as prefixes, ignoring case: "/Silently" sets
// silent and "/Upgrade23.0" sets upgrade, but "/No" matches nothing. The distributor id is the
// rest of its piece with blanks trimmed: "a/b" yields "a", "=ABC12" keeps the '=', and a later
// /DistributorID replaces an earlier one.
const CommandLineCase kCases[] = {
    {"NoOptions", L"C:\\dist\\Setup.exe", {false, false, false, false, false, false, false, L""}},
    {"SilentNoRunWithoutBlanks", L"Setup.exe /silent/noRun", {true, false, false, false, false, false, true, L""}},
    {"KeywordsIgnoreCase", L"Setup.exe /SILENT /Silently", {true, false, false, false, false, false, false, L""}},
    {"UpgradeWithVersion", L"Setup.exe /Upgrade23.0", {false, true, false, false, false, false, false, L""}},
    {"NoAssociationsWithSuffix", L"Setup.exe /NoAssociationsX", {false, false, true, false, false, false, false, L""}},
    {"BareNoMatchesNothing", L"Setup.exe /No", {false, false, false, false, false, false, false, L""}},
    {"EveryNoOption", L"Setup.exe /NoDependencies /NoUpgrade /NoDriver /NoRun",
     {false, false, false, true, true, true, true, L""}},
    {"DistributorIdAlone", L"Setup.exe /DistributorID", {false, false, false, false, false, false, false, L""}},
    {"DistributorIdTrimmed", L"Setup.exe /DistributorID  ABC12  ", {false, false, false, false, false, false, false,
                                                                    L"ABC12"}},
    {"DistributorIdWithSlash", L"Setup.exe /DistributorID a/b", {false, false, false, false, false, false, false,
                                                                 L"a"}},
    {"DistributorIdEqualsKept", L"Setup.exe /DistributorID=ABC12", {false, false, false, false, false, false, false,
                                                                     L"=ABC12"}},
    {"LaterDistributorIdWins", L"Setup.exe /DistributorID one /silent /distributorid two",
     {true, false, false, false, false, false, false, L"two"}},
    {"EmptyPiecesIgnored", L"Setup.exe //silent//", {true, false, false, false, false, false, false, L""}},
    {"TextBeforeFirstSlashDropped", L"C:\\Silent\\Setup.exe", {false, false, false, false, false, false, false, L""}},
    {"UnknownOptionIgnored", L"Setup.exe /Verbose /Upgrade", {false, true, false, false, false, false, false, L""}},
};

// The case name becomes the test name's suffix, so gtest needs it to consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Options, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The deployment options: values, switches of other installer families and unknown pieces.
struct DeploymentCase {
    const char* name;
    const wchar_t* text;
    bool silent, verySilent, noRestart, showHelp;
    const wchar_t* destination;
    const wchar_t* log;
    const wchar_t* unknown;   // the unknown options, joined by blanks
    const wchar_t* aliases;   // the switches taken as /Silent, joined by blanks
};

void PrintTo(const DeploymentCase& c, std::ostream* os) { *os << c.name; }

class DeploymentOptionTest : public ::testing::TestWithParam<DeploymentCase> {
protected:
    void SetUp() override { InstallConfig() = InstallConfiguration(); }
};

TEST_P(DeploymentOptionTest, ReadsValuesSwitchesAndUnknownPieces)
{
    const DeploymentCase& c = GetParam();
    EXPECT_TRUE(ParseCommandLine(c.text));
    const InstallConfiguration& config = InstallConfig();
    EXPECT_EQ(config.silent, c.silent);
    EXPECT_EQ(config.verySilent, c.verySilent);
    EXPECT_EQ(config.noRestart, c.noRestart);
    EXPECT_EQ(config.showHelp, c.showHelp);
    EXPECT_STREQ(config.destinationOption.c_str(), c.destination);
    EXPECT_STREQ(config.logOption.c_str(), c.log);
    EXPECT_STREQ(config.unknownOptions.Join(L" ").c_str(), c.unknown);
    EXPECT_STREQ(config.silentAliases.Join(L" ").c_str(), c.aliases);
    // None of them touches the options of old.
    EXPECT_FALSE(config.upgrade || config.noRun || config.noUpgrade);
}

// /Dir= takes the rest of its piece with trailing blanks trimmed, so "C:\Custom Folder" keeps its
// inner blank, but a '/' in the value starts a new piece that is then unknown. /Dir without '=' is
// unknown and kept as written, text included. Quotes around a piece are dropped, and "/S",
// "/quiet" and "/QN" count as silent only as whole pieces.
const DeploymentCase kDeploymentCases[] = {
    {"DirWithBlank", L"Setup.exe /Silent /Dir=C:\\Custom Folder", true, false, false, false, L"C:\\Custom Folder", L"", L"",
     L""},
    {"DirQuotedArgument", L"Setup.exe /Silent \"/Dir=C:\\Custom Folder\\\"", true, false, false, false,
     L"C:\\Custom Folder\\", L"", L"", L""},
    {"DirKeywordIgnoresCase", L"Setup.exe /DIR=D:\\x ", false, false, false, false, L"D:\\x", L"", L"", L""},
    {"DirEmpty", L"Setup.exe /Dir=", false, false, false, false, L"", L"", L"", L""},
    {"DirWithoutEqualsIsUnknown", L"Setup.exe /Dir C:\\x", false, false, false, false, L"", L"", L"/Dir C:\\x", L""},
    {"LaterDirWins", L"Setup.exe /Dir=C:\\a /Dir=C:\\b", false, false, false, false, L"C:\\b", L"", L"", L""},
    {"DirValueWithSlashIsCut", L"Setup.exe /Dir=C:/a", false, false, false, false, L"C:", L"", L"/a", L""},
    {"Log", L"Setup.exe /log=C:\\logs\\setup.log /NoRestart", false, false, true, false, L"", L"C:\\logs\\setup.log", L"",
     L""},
    {"VerySilentIsSilent", L"Setup.exe /VerySilent", true, true, false, false, L"", L"", L"", L""},
    {"QuestionMark", L"Setup.exe /?", false, false, false, true, L"", L"", L"", L""},
    {"HelpIgnoresCase", L"Setup.exe /HELP", false, false, false, true, L"", L"", L"", L""},
    {"NsisSwitch", L"Setup.exe /S", true, false, false, false, L"", L"", L"", L"/S"},
    {"MsiSwitches", L"Setup.exe /quiet /QN", true, false, false, false, L"", L"", L"", L"/quiet /QN"},
    {"AliasesMatchWhole", L"Setup.exe /Sx /quietly", false, false, false, false, L"", L"", L"/Sx /quietly", L""},
    {"UnknownNamedAsWritten", L"Setup.exe /Bogus /silent", true, false, false, false, L"", L"", L"/Bogus", L""},
    {"QuotesAndBlanksAreNoOption", L"\"C:\\my dist\\Setup.exe\" \"/NoRestart\" //", false, false, true, false, L"", L"",
     L"", L""},
};

INSTANTIATE_TEST_SUITE_P(Options, DeploymentOptionTest, ::testing::ValuesIn(kDeploymentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineLogOptionTest, FoundBeforeTheOtherOptionsAreRead)
{
    // With no /Log= the result is empty; with several, the last wins and its quotes are removed.
    EXPECT_STREQ(FindLogOption(L"Setup.exe /Silent").c_str(), L"");
    EXPECT_STREQ(FindLogOption(L"Setup.exe /Log=C:\\a.log /Silent /LOG=\"C:\\b c\\d.log\"").c_str(), L"C:\\b c\\d.log");
    // The option list of /? names every option.
    for (const wchar_t* option : {L"/Silent", L"/VerySilent", L"/Dir=", L"/Log=", L"/NoRestart", L"/NoRun", L"/Upgrade",
                                  L"/NoUpgrade", L"/NoAssociations", L"/NoDependencies", L"/NoDriver", L"/DistributorID",
                                  L"/?", L"/Help"})
        EXPECT_NE(OvString(kTextCommandLineOptions).Find(option), -1) << OvString(option).c_str();
}

TEST(CommandLineDescriptionTest, NamesEveryParsedOption)
{
    InstallConfig() = InstallConfiguration();
    EXPECT_STREQ(DescribeCommandLineOptions(InstallConfig()).c_str(),
                 L"silent 0, upgrade 0, no associations 0, no dependencies 0, no upgrade 0, no driver 0, no run 0, "
                 L"very silent 0, no restart 0, help 0; distributor id (none); destination (default); log (default)");
    // The distributor id keeps its inner blank, "Acme 7", and these flags stay set for the next
    // parse.
    ParseCommandLine(L"Setup.exe /Upgrade /NoAssociations /NoDependencies /NoUpgrade /NoDriver /DistributorID Acme 7");
    EXPECT_STREQ(DescribeCommandLineOptions(InstallConfig()).c_str(),
                 L"silent 0, upgrade 1, no associations 1, no dependencies 1, no upgrade 1, no driver 1, no run 0, "
                 L"very silent 0, no restart 0, help 0; distributor id Acme 7; destination (default); log (default)");
    // No reset comes before this parse, so the description also shows the flags of the previous
    // one.
    ParseCommandLine(L"Setup.exe /VerySilent /NoRestart /? /Dir=C:\\Custom Folder /Log=C:\\logs\\setup.log");
    EXPECT_STREQ(DescribeCommandLineOptions(InstallConfig()).c_str(),
                 L"silent 1, upgrade 1, no associations 1, no dependencies 1, no upgrade 1, no driver 1, no run 0, "
                 L"very silent 1, no restart 1, help 1; distributor id Acme 7; destination C:\\Custom Folder; "
                 L"log C:\\logs\\setup.log");
}

TEST(JoinArgumentsTest, QuotesAndEscapesAsTheParserExpects)
{
    OvStringArray arguments{L"C:\\my dist\\Setup.exe", L"/silent", L"", L"it's", L"say \"hi\"", L"/NoRun"};
    // The empty argument, the path with a blank, "it's" and the text with quotes are quoted, inner
    // double quotes get a backslash, and the plain switches stay bare.
    EXPECT_STREQ(OvExecutableApp::JoinArguments(arguments).c_str(),
                 L"\"C:\\my dist\\Setup.exe\" /silent \"\" \"it's\" \"say \\\"hi\\\"\" /NoRun");
}

TEST(JoinArgumentsTest, JoinedArgumentsParseToTheirFlags)
{
    InstallConfig() = InstallConfiguration();
    OvStringArray arguments{L"C:\\dist\\Setup.exe", L"/Silent", L"/DistributorID", L"XY7"};
    // The joined line parses back to silent and the distributor id XY7.
    ParseCommandLine(OvExecutableApp::JoinArguments(arguments));
    EXPECT_TRUE(InstallConfig().silent);
    EXPECT_STREQ(InstallConfig().distributorId.c_str(), L"XY7");
}

}  // namespace
