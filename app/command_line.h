// The program's command line: what a run is asked to do, read from the
// arguments, and the usage text that lists it. Every option is one row of
// CommandLineOptions(): the parser, --help and the tests read that table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PrintFormat
{
    None,
    Tsv,
    Csv,
    Json
};

// The three refreshes of the main window: "Price Refresh", "52w Refresh"
// and the index header's "Refresh".
enum class RefreshKind
{
    Quotes,
    FiftyTwoWeek,
    Index
};

// Exit codes of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailed = 3;
inline constexpr int kExitNothingRequested = 4;
inline constexpr int kExitNotSaved = 5; // symboldata.txt could not be saved

struct CommandLine
{
    bool help = false;
    bool version = false;
    bool headless = false;
    bool demo = false;
    bool desktop = false;               // data files in the desktop's data folder
    std::optional<std::string> dataDir; // --data-dir=DIR
    PrintFormat print = PrintFormat::None;
    std::optional<std::string> portfolio; // a number or a name
    std::vector<RefreshKind> refresh;     // in the order given, each once
    std::optional<int> source;            // 0 FinnHub, 1 AlphaVantage
    std::optional<unsigned> timeoutSeconds;
    std::vector<std::string> history; // --history=SYMBOL[,SYMBOL...]

    // Printing or refreshing: the main dialog runs headless, driven by the
    // options, and the run ends by itself.
    bool Scripted() const
    {
        return print != PrintFormat::None || !refresh.empty() || !history.empty();
    }
};

// Whether an option is written "--name", "--name[=VALUE]" or "--name=VALUE".
enum class OptionValue
{
    None,
    Optional,
    Required
};

// One option of the command line: its name, how --help writes its value,
// its help text (wrapped by --help) and what it does to the command line.
// Apply receives the value (empty for a flag or an optional value left out)
// and the argument as given, and returns a message when the value is wrong.
struct CommandLineOption
{
    std::string_view name;     // "--data-dir"
    OptionValue value;         //
    std::string_view argument; // "DIR", "FORMAT" ("" for a flag)
    std::string_view help;
    std::string (*apply)(CommandLine& options, std::optional<std::string_view> value,
                         std::string_view given);
};

// Every option, in the order --help lists them.
std::span<const CommandLineOption> CommandLineOptions();

// One exit status of a run and what --help says of it.
struct ExitStatusText
{
    int status;
    std::string_view meaning;
};

// Every exit status, in the order --help lists them.
std::span<const ExitStatusText> ExitStatusTexts();

struct ParsedCommandLine
{
    CommandLine options;
    std::string error; // empty when the arguments were understood
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// The text --help prints: every option and the exit codes.
std::string UsageText();
