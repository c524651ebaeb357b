// The program's command line: what it prints where, and its exit codes.
#include "app/command_line.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

testing_support::ProgramOutcome RunProgram(const std::vector<std::string>& arguments)
{
    testing_support::TempDir dir;
    // Each run gets its own new directory and works in it.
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
        // Set when the last argument is not what the message names. For "--portfolio=" the message
        // names "--portfolio".
        std::string named = {}; // what the message names (default: the last argument)
    };
    // Informational options exit 0 with usage on stdout. Each mistake exits 2 with usage on
    // stderr, a "brindle: " prefix and an empty stdout, including unknown or bad values and
    // options that cannot be combined.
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
        // The usage text must begin stdout, but may appear anywhere on stderr, after the error
        // message.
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

// Gives "" when the file cannot be opened, which the ASSERT_FALSE checks in the manual-page test
// catch.
std::string FileText(const char* path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// roff writes each dash of an option as "\-".
std::string InRoff(std::string_view text)
{
    std::string out;
    for (const char c : text)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// "--data" is not named by "--data-dir".
bool NamesWholeOption(const std::string& text, std::string_view option)
{
    for (std::size_t at = text.find(option); at != std::string::npos;
         at = text.find(option, at + 1))
    {
        // At the end of the text, std::string's operator[] yields '\0', which counts as a
        // boundary. A following letter, digit or '-' means the match is only part of a longer
        // option.
        const char next = text[at + option.size()];
        if (!std::isalnum(static_cast<unsigned char>(next)) && next != '-')
            return true;
    }
    return false;
}

// A paragraph of the page's options begins with the option in bold, as
// ".B \-\-demo", ".BI \-\-data\-dir= DIR" or ".BR \-\-print [...]".
bool HasParagraph(const std::string& page, std::string_view option)
{
    for (const std::string lead : {".B ", ".BI ", ".BR "})
    {
        // The option must follow a ".TP" paragraph start directly. The checked next character then
        // rules out a longer option that shares the prefix.
        const std::string start = ".TP\n" + lead + InRoff(option);
        for (std::size_t at = page.find(start); at != std::string::npos;
             at = page.find(start, at + 1))
        {
            const char next = page[at + start.size()];
            if (next == '\n' || next == '=' || next == ' ' || next == '[')
                return true;
        }
    }
    return false;
}

TEST(CommandLine, ManualPageAndReadmeNameEveryOptionAndExitStatus)
{
    const std::string page = FileText(BRINDLE_MAN_PAGE);
    const std::string readme = FileText(BRINDLE_README);
    ASSERT_FALSE(page.empty());
    ASSERT_FALSE(readme.empty());
    const std::string usage = UsageText();
    // Each option in the program's table must have a man-page paragraph, a whole-word mention in
    // the README, and a line of the usage text indented by two spaces.
    for (const CommandLineOption& option : CommandLineOptions())
    {
        SCOPED_TRACE(option.name);
        EXPECT_TRUE(HasParagraph(page, option.name))
            << "the manual page has a paragraph for the option";
        EXPECT_TRUE(NamesWholeOption(readme, option.name)) << "the README names the option";
        EXPECT_NE(usage.find("  " + std::string(option.name)), std::string::npos);
    }
    const std::string exitSection = page.substr(page.find(".SH EXIT STATUS"));
    for (const ExitStatusText& exit : ExitStatusTexts())
    {
        SCOPED_TRACE(exit.status);
        // Each exit status needs a ".B n" line in the page's EXIT STATUS section and a "  n "
        // entry in the usage text.
        EXPECT_NE(exitSection.find(".B " + std::to_string(exit.status) + "\n"), std::string::npos);
        EXPECT_NE(usage.find("  " + std::to_string(exit.status) + " "), std::string::npos);
    }
}

TEST(CommandLine, UsageTextFitsATerminal)
{
    std::istringstream lines(UsageText());
    for (std::string line; std::getline(lines, line);)
    {
        // Each usage line must be at most 80 characters and have no trailing space.
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_FALSE(line.ends_with(" ")) << line;
    }
}

} // namespace
