// The program's command line: what it prints where, and its exit codes.
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

testing_support::ProgramOutcome RunProgram(const std::vector<std::string>& arguments)
{
    testing_support::TempDir dir;
    return testing_support::RunProgram(BRINDLE_EXE, arguments, dir.Path(), dir.Path());
}

TEST(CommandLine, InformationalOptionsAndMistakes)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        bool usageOnStdout;
        bool usageOnStderr;
        std::string named = {}; // what the message names (default: the last argument)
    };
    const Case cases[] = {
        {{"--help"}, 0, true, false},
        {{"--headless", "--help"}, 0, true, false},
        {{"--bogus"}, 2, false, true},
        {{"extra"}, 2, false, true},
        {{"--headless", "-x"}, 2, false, true},
        {{"--print=xml"}, 2, false, true},
        {{"--print", "--refresh=prices"}, 2, false, true},
        {{"--print", "--source=yahoo"}, 2, false, true},
        {{"--refresh=quotes", "--timeout=0"}, 2, false, true},
        {{"--refresh=quotes", "--timeout=2s"}, 2, false, true},
        {{"--print", "--portfolio"}, 2, false, true},
        {{"--print", "--portfolio="}, 2, false, true, "--portfolio"},
        {{"--demo=yes"}, 2, false, true},
        {{"--demo", "--data-dir=x"}, 2, false, true, "--data-dir"},
        {{"--desktop", "--data-dir=x"}, 2, false, true, "--desktop"},
        {{"--portfolio=1"}, 2, false, true, "--portfolio"},
        {{"--headless", "--source=finnhub"}, 2, false, true, "--source"},
    };
    for (const Case& c : cases)
    {
        const testing_support::ProgramOutcome outcome = RunProgram(c.arguments);
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out.starts_with("usage: brindle"), c.usageOnStdout) << outcome.out;
        EXPECT_EQ(outcome.err.find("usage: brindle") != std::string::npos, c.usageOnStderr)
            << outcome.err;
        if (c.usageOnStderr)
        {
            EXPECT_TRUE(outcome.err.starts_with("brindle: ")) << outcome.err;
            const std::string named = c.named.empty() ? c.arguments.back() : c.named;
            EXPECT_NE(outcome.err.find(named), std::string::npos)
                << "the message names the option at fault";
            EXPECT_EQ(outcome.out, "") << "nothing goes to standard output";
        }
    }
}

TEST(CommandLine, VersionIsTheBuildsOwn)
{
    const testing_support::ProgramOutcome outcome = RunProgram({"--version"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "brindle " BRINDLE_VERSION "\n");
    EXPECT_EQ(outcome.err, "");
}

} // namespace
