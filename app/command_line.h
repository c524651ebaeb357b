// The program's command line: what a run is asked to do, read from the
// arguments, and the usage text that lists it.
#pragma once

#include <optional>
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
    // A chart drawn to a PNG file: the symbol, the file, its size in pixels
    // and the range shown ("1M", "3M", "6M", "1Y" or "All").
    std::optional<std::string> chart;
    std::optional<std::string> png;
    int chartWidth = 800;
    int chartHeight = 480;
    std::string chartRange = "1Y";

    // Printing or refreshing: the main dialog runs headless, driven by the
    // options, and the run ends by itself.
    bool Scripted() const { return print != PrintFormat::None || !refresh.empty(); }
    // Drawing a chart to a file: no window, the run ends by itself.
    bool Charting() const { return chart.has_value(); }
};

struct ParsedCommandLine
{
    CommandLine options;
    std::string error; // empty when the arguments were understood
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// The text --help prints: every option and the exit codes.
std::string_view UsageText();
