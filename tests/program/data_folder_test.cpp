// Where the program keeps its data files, and the offline demo, which keeps
// everything of its own in a temporary folder.
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;

// Passes workDir and outputDir through to RunProgram unchanged, so every test here starts the same
// built program the same way.
testing_support::ProgramOutcome RunIn(const std::vector<std::string>& arguments,
                                      const fs::path& workDir, const fs::path& outputDir)
{
    return testing_support::RunProgram(BRINDLE_EXE, arguments, workDir, outputDir);
}

// Masks st_mode with 07777, which keeps only the permission, setuid, setgid and sticky bits, so a
// directory whose st_mode is 040700 compares equal to 0700. A failed stat is recorded as a test
// failure. The value-initialised struct then gives 0 unless stat filled it.
unsigned ModeOf(const fs::path& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Counts line feeds, so text that ends in a newline gives its number of lines: "a\nb\n" gives 2,
// while "a\nb" gives only 1.
std::size_t LineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(DataFolder, TheDesktopFolderIsMadeForTheUserAloneAndUsed)
{
    testing_support::TempDir dir;
    fs::create_directories(dir / "work");
    testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "config").string());
    testing_support::ScopedEnv home("HOME", (dir / "home").string());
    {
        testing_support::ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg" / "data").string());
        const fs::path folder = dir / "xdg" / "data" / "Brindle";

        // The first run finds no portfolios file in the XDG data folder. It must create that
        // folder, and print only the header for the Default portfolio.
        const testing_support::ProgramOutcome first =
            RunIn({"--desktop", "--print"}, dir / "work", dir.Path());
        EXPECT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(LineCount(first.out), 1u) << "the Default portfolio, without rows";
        ASSERT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(ModeOf(folder), 0700u);
        // The XDG data folder did not exist before the run either, so the parent folders the
        // program creates must also get mode 0700.
        EXPECT_EQ(ModeOf(dir / "xdg" / "data"), 0700u);

        // Writing portfolios.txt into the folder the first run created shows that the second run
        // reads from that folder, not from the working directory.
        dir.Write("xdg/data/Brindle/portfolios.txt", "0|FOLIO|Mine||\n0|SEC|AAPL||\n");
        const testing_support::ProgramOutcome second =
            RunIn({"--desktop", "--print"}, dir / "work", dir.Path());
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_EQ(LineCount(second.out), 2u);
        // The symbol is followed by 16 tabs: a row of 17 cells in which only the symbol is filled,
        // since no quote is stored for AAPL.
        EXPECT_TRUE(second.out.ends_with("\nAAPL" + std::string(16, '\t') + "\n")) << second.out;
        EXPECT_TRUE(fs::is_empty(dir / "work")) << "nothing in the working directory";
    }
    {
        // A relative XDG_DATA_HOME does not count: the home folder's is used.
        testing_support::ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        // The relative path must be neither used nor created under the working directory. The data
        // folder falls back to HOME/.local/share/Brindle.
        EXPECT_EQ(RunIn({"--desktop", "--print"}, dir / "work", dir.Path()).exitCode, 0);
        EXPECT_TRUE(fs::is_directory(dir / "home" / ".local" / "share" / "Brindle"));
        EXPECT_FALSE(fs::exists(dir / "work" / "relative"));
    }
}

TEST(DataFolder, AFolderNamedOnTheCommandLineIsUsedAndMustExist)
{
    testing_support::TempDir dir;
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "data");
    testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "config").string());
    dir.Write("work/portfolios.txt", "0|FOLIO|Here||\n0|SEC|HERE||\n");
    dir.Write("data/portfolios.txt", "0|FOLIO|There||\n0|SEC|THERE||\n");

    // Searching for "\nHERE\t" matches the symbol only at the start of a data row, so the header
    // line cannot give a false match.
    EXPECT_NE(RunIn({"--print"}, dir / "work", dir.Path()).out.find("\nHERE\t"), std::string::npos)
        << "the working directory without a choice";
    const testing_support::ProgramOutcome there =
        RunIn({"--print", "--data-dir=" + (dir / "data").string()}, dir / "work", dir.Path());
    EXPECT_EQ(there.exitCode, 0);
    EXPECT_NE(there.out.find("\nTHERE\t"), std::string::npos) << there.out;

    // A path that does not exist and a path to a regular file must both be refused. Each gives
    // exit code 2, nothing on standard output, and an error that names the path.
    for (const std::string& wrong :
         {(dir / "missing").string(), (dir / "work" / "portfolios.txt").string()})
    {
        const testing_support::ProgramOutcome outcome =
            RunIn({"--print", "--data-dir=" + wrong}, dir / "work", dir.Path());
        EXPECT_EQ(outcome.exitCode, 2) << wrong;
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(outcome.err.starts_with("brindle: ")) << outcome.err;
        EXPECT_NE(outcome.err.find(wrong), std::string::npos) << outcome.err;
    }
    // This check runs after both refused runs, so neither of them may have created the missing
    // folder.
    EXPECT_FALSE(fs::exists(dir / "missing")) << "a missing folder is not made";
}

// Every file below `root` with its size and time of last change.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Listing(const fs::path& root)
{
    // Keys are full path strings. Directories count with size 0, because file_size is asked only
    // of regular files, but their write times still count. Comparing two listings with ==
    // therefore catches any entry that was added, removed, resized or touched, including a change
    // inside a folder.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                        entry.last_write_time()};
    return files;
}

TEST(Demo, ShowsQuotesWithoutNetworkOrSettingsAndLeavesTheUsersFilesAlone)
{
    testing_support::TempDir dir;
    // These are the folders a normal run would use, plus the one that TMPDIR will point to. The
    // demo must write only to that one.
    for (const char* folder : {"home/.config/Brindle", "home/.local/share/Brindle", "work", "tmp"})
        fs::create_directories(dir / folder);
    // A settings file and two portfolios files are placed where a normal run would read them. The
    // demo's output must show none of their symbols, and all three must be left as they were.
    dir.Write("home/.config/Brindle/brindle.reg", "Windows Registry Editor Version 5.00\r\n");
    dir.Write("home/.local/share/Brindle/portfolios.txt", "0|FOLIO|Mine||\n0|SEC|MINE||\n");
    dir.Write("work/portfolios.txt", "0|FOLIO|Work||\n0|SEC|WORK||\n");
    testing_support::ScopedEnv home("HOME", (dir / "home").string());
    testing_support::ScopedEnv tmp("TMPDIR", (dir / "tmp").string());
    // Setting these variables to empty strings keeps whatever the environment of the test runner
    // holds out of the demo run.
    testing_support::ScopedEnv noConfigDir("BRINDLE_CONFIG_DIR", "");
    testing_support::ScopedEnv noXdgConfig("XDG_CONFIG_HOME", "");
    testing_support::ScopedEnv noXdgData("XDG_DATA_HOME", "");
    testing_support::ScopedEnv noTrust("SSL_CERT_FILE", "");
    testing_support::ScopedEnv noRoute("BRINDLE_CONNECT_TO", "");
    // The listings are taken after every file has been written, so only changes made by the demo
    // run itself can make them differ later.
    const auto homeBefore = Listing(dir / "home");
    const auto workBefore = Listing(dir / "work");

    const testing_support::ProgramOutcome outcome =
        RunIn({"--demo", "--headless", "--print=json"}, dir / "work", dir.Path());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const nlohmann::json document = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(document["portfolio"], "Technology");
    const std::vector<std::string> columns = document["columns"];
    // std::find returns end() when "Last" is absent, which gives columns.size(). The ASSERT_LT
    // stops the test before any row is indexed with that value.
    const std::size_t last = static_cast<std::size_t>(
        std::find(columns.begin(), columns.end(), "Last") - columns.begin());
    ASSERT_LT(last, columns.size());
    // Comment rows are counted rather than checked. Every other row must have a Last price, and
    // the Technology portfolio must hold exactly one comment row.
    int comments = 0;
    for (const nlohmann::json& row : document["rows"])
    {
        if (row["comment"])
            ++comments;
        else
            EXPECT_NE(row["cells"][last], "") << row["cells"][0];
    }
    EXPECT_EQ(comments, 1);
    EXPECT_EQ(document["index"][0]["caption"], "^DJI:");
    // The demo holds shares: its totals add every holding row.
    ASSERT_TRUE(document["totals"].is_object()) << outcome.out;
    EXPECT_GT(document["totals"]["value"].get<double>(), 0);
    // At least six holding rows must be counted in the totals, and none left out, so every holding
    // has a price the totals can use.
    EXPECT_GE(document["totals"]["rows_counted"], 6);
    EXPECT_EQ(document["totals"]["left_out"], 0);

    EXPECT_EQ(Listing(dir / "home"), homeBefore);
    EXPECT_EQ(Listing(dir / "work"), workBefore);
    // TMPDIR points here, so an empty folder after the run shows that the demo removed what it
    // created.
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "the demo folder goes when the demo ends";
}

// A first look at the demo shows a market a user recognises: prices paid
// near today's, day moves of a few percent, indexes at their real scale.
TEST(Demo, ShowsBelievableFigures)
{
    testing_support::TempDir dir;
    // Pointing TMPDIR at the test's own folder means anything the demo leaves behind is removed
    // together with the TempDir.
    testing_support::ScopedEnv tmp("TMPDIR", dir.Path().string());
    for (const char* portfolio : {"0", "1", "2"})
    {
        SCOPED_TRACE(portfolio);
        const testing_support::ProgramOutcome outcome =
            RunIn({"--demo", "--headless", "--portfolio=" + std::string(portfolio), "--print=json"},
                  dir.Path(), dir.Path());
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const nlohmann::json document = nlohmann::json::parse(outcome.out);
        const std::vector<std::string> columns = document["columns"];
        // The lambda returns columns.size() for a caption that is missing. The ASSERT_LT on the
        // largest of the three indexes catches any missing column before a cell is read.
        const auto column = [&columns](const char* caption)
        {
            return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), caption) -
                                            columns.begin());
        };
        const std::size_t last = column("Last");
        const std::size_t percent = column("Chng %");
        const std::size_t paid = column("Paid");
        ASSERT_LT(std::max({last, percent, paid}), columns.size());
        for (const nlohmann::json& row : document["rows"])
        {
            if (row["comment"])
                continue;
            SCOPED_TRACE(row["cells"][0].get<std::string>());
            // std::stod throws on a cell that holds no number, so an empty Last cell on a
            // non-comment row fails the test.
            const double price = std::stod(row["cells"][last].get<std::string>());
            EXPECT_GT(price, 15);
            EXPECT_LT(price, 1500);
            EXPECT_LT(std::abs(std::stod(row["cells"][percent].get<std::string>())), 12);
            // The Paid cell is empty for symbols without a purchase price, and those rows are
            // skipped. For example, a price of 100 with 80 paid gives a ratio of 1.25, inside the
            // bounds of 0.6 to 1.7.
            if (const std::string paidText = row["cells"][paid]; !paidText.empty())
            {
                EXPECT_GT(price / std::stod(paidText), 0.6);
                EXPECT_LT(price / std::stod(paidText), 1.7);
            }
        }
        // The index boxes are checked only once, on portfolio 0's output.
        if (std::string(portfolio) != "0")
            continue;
        // One range for each index box, in box order.
        const std::pair<double, double> scales[] = {{30000, 60000}, {14000, 28000}, {4000, 8000}};
        for (std::size_t box = 0; box < 3; ++box)
        {
            const double value = std::stod(document["index"][box]["value"].get<std::string>());
            EXPECT_GT(value, scales[box].first) << box;
            EXPECT_LT(value, scales[box].second) << box;
        }
    }
}

TEST(ManualPage, NamesEveryOptionOfTheHelpText)
{
    // The TempDir exists only inside the lambda. It is removed when the lambda returns, and only
    // the outcome is kept.
    const testing_support::ProgramOutcome help = []
    {
        testing_support::TempDir dir;
        return RunIn({"--help"}, dir.Path(), dir.Path());
    }();
    std::ifstream in(BRINDLE_MAN_PAGE);
    const std::string page(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(page.empty());
    // String-literal concatenation builds the quoted title "Brindle <version>", so the page must
    // have been generated for this build's version.
    EXPECT_NE(page.find("\"Brindle " BRINDLE_VERSION "\""), std::string::npos);
    // Every "--" in the help text starts an option name, which runs over letters, digits and
    // dashes. For example, "--data-dir=X" stops at '=' and becomes "data-dir", which is then
    // searched for in roff form as "\-\-data\-dir".
    for (std::size_t at = help.out.find("--"); at != std::string::npos;
         at = help.out.find("--", at + 2))
    {
        std::size_t end = at + 2;
        while (end < help.out.size() &&
               (std::isalnum(static_cast<unsigned char>(help.out[end])) || help.out[end] == '-'))
            ++end;
        // The page writes each option's dashes as roff's \-\-.
        std::string option = "\\-\\-";
        for (const char c : help.out.substr(at + 2, end - at - 2))
            option += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find(option), std::string::npos) << option;
    }
    // Besides the options, the page must name the environment variables and data files that this
    // file's tests depend on.
    for (const char* word : {"XDG_DATA_HOME", "BRINDLE_CONFIG_DIR", "SSL_CERT_FILE",
                             "BRINDLE_CONNECT_TO", "portfolios.txt", "symboldata.txt"})
        EXPECT_NE(page.find(word), std::string::npos) << word;
}

} // namespace
