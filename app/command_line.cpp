#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace
{

constexpr std::string_view kUsage =
    "usage: brindle [--headless] [--data-dir=DIR | --desktop | --demo]\n"
    "               [--print[=tsv|csv|json]] [--portfolio=N|NAME]\n"
    "               [--refresh=quotes|52w|index]... [--source=finnhub|alphavantage]\n"
    "               [--timeout=SECONDS] [--help] [--version]\n"
    "       brindle --chart=SYMBOL --png=FILE [--size=WxH] [--range=1M|3M|6M|1Y|All]\n"
    "               [--data-dir=DIR | --desktop | --demo]\n"
    "\n"
    "Without --print or --refresh the main window opens.\n"
    "  --headless          run without a screen; SIGINT, SIGTERM or SIGHUP closes the\n"
    "                      main window\n"
    "  --data-dir=DIR      keep portfolios.txt and symboldata.txt in DIR (it must exist);\n"
    "                      the default is the working directory\n"
    "  --desktop           keep them in ${XDG_DATA_HOME:-~/.local/share}/Brindle, made if\n"
    "                      missing (the desktop entry starts the program so)\n"
    "  --demo              simulated quote services, demo portfolios and demo keys in a\n"
    "                      fresh temporary folder; the user's files and settings are\n"
    "                      neither read nor written\n"
    "  --print[=FORMAT]    print the portfolio as the quote grid shows it, as tsv\n"
    "                      (the default), csv or json, and exit\n"
    "  --portfolio=N|NAME  the portfolio numbered N in portfolios.txt, or named NAME,\n"
    "                      instead of the active one (this run only)\n"
    "  --refresh=KIND      run \"Price Refresh\" (quotes), \"52w Refresh\" (52w) or the\n"
    "                      index header's \"Refresh\" (index) and wait for the answers;\n"
    "                      repeatable; symboldata.txt is written as a close does\n"
    "  --source=SERVICE    the data source for this run only: finnhub or alphavantage\n"
    "  --timeout=SECONDS   wait at most this long for the refreshes (default: the\n"
    "                      settings' time-out, or 120 when that is 0)\n"
    "  (--portfolio, --source and --timeout go with --print or --refresh)\n"
    "  --chart=SYMBOL      draw the symbol's price chart from the quote history\n"
    "                      (history.sqlite) into the PNG file --png=FILE, without a\n"
    "                      window, and exit; with --demo the simulated AlphaVantage\n"
    "                      daily series is fetched first\n"
    "  --png=FILE          the picture's file (with --chart)\n"
    "  --size=WxH          the picture's size in pixels (default 800x480)\n"
    "  --range=RANGE       the days shown: 1M, 3M, 6M, 1Y (the default) or All\n"
    "  --help              print this text and exit\n"
    "  --version           print the program's version and exit\n"
    "\n"
    "Messages go to standard error, one line each, after \"brindle: \".\n"
    "Exit status: 0 every requested symbol was answered with data (or nothing was\n"
    "asked); 3 a request failed, timed out or returned a data error; 4 nothing could\n"
    "be requested (a blank key, no symbol rows); 2 a mistake on the command line.\n"
    "With --chart: 0 the picture was written; 3 the symbol has no history; 4 the\n"
    "picture could not be drawn or written.\n";

// "--name=value" split at the first "=".
struct Argument
{
    std::string_view name;
    std::optional<std::string_view> value;
};

Argument Split(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return {text, std::nullopt};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// Longer time-outs would not fit a timer's milliseconds.
constexpr unsigned kLongestTimeout = 4'000'000;

std::optional<unsigned> TimeoutSeconds(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > kLongestTimeout)
        return std::nullopt;
    return value;
}

// A chart's picture: big enough to read, small enough to draw.
constexpr int kSmallestChart = 120;
constexpr int kLargestChart = 8000;

bool ChartSize(std::string_view text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    int w = 0;
    int h = 0;
    const std::string_view wide = text.substr(0, x);
    const std::string_view high = text.substr(x + 1);
    const auto [wideEnd, wideError] = std::from_chars(wide.data(), wide.data() + wide.size(), w);
    const auto [highEnd, highError] = std::from_chars(high.data(), high.data() + high.size(), h);
    if (wideError != std::errc() || highError != std::errc() ||
        wideEnd != wide.data() + wide.size() || highEnd != high.data() + high.size() ||
        w < kSmallestChart || h < kSmallestChart || w > kLargestChart || h > kLargestChart)
        return false;
    width = w;
    height = h;
    return true;
}

} // namespace

std::string_view UsageText()
{
    return kUsage;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    ParsedCommandLine parsed;
    CommandLine& options = parsed.options;
    const auto fail = [&parsed](std::string message)
    {
        parsed.error = std::move(message);
        return parsed;
    };

    for (int i = 1; i < argc; ++i)
    {
        const std::string_view text = argv[i];
        const auto [name, value] = Split(text);
        const std::string quoted = "'" + std::string(text) + "'";
        const bool takesValue = name == "--data-dir" || name == "--portfolio" ||
                                name == "--refresh" || name == "--source" || name == "--timeout" ||
                                name == "--chart" || name == "--png" || name == "--size" ||
                                name == "--range";
        if (takesValue && (!value || value->empty()))
            return fail("option '" + std::string(name) + "' needs a value, as " +
                        std::string(name) + "=...");
        const bool flag = name == "--help" || name == "--version" || name == "--headless" ||
                          name == "--demo" || name == "--desktop";
        if (flag && value)
            return fail("option '" + std::string(name) + "' takes no value: " + quoted);

        if (name == "--help")
            options.help = true;
        else if (name == "--version")
            options.version = true;
        else if (name == "--headless")
            options.headless = true;
        else if (name == "--demo")
            options.demo = true;
        else if (name == "--desktop")
            options.desktop = true;
        else if (name == "--data-dir")
            options.dataDir = std::string(*value);
        else if (name == "--print")
        {
            if (!value || *value == "tsv")
                options.print = PrintFormat::Tsv;
            else if (*value == "csv")
                options.print = PrintFormat::Csv;
            else if (*value == "json")
                options.print = PrintFormat::Json;
            else
                return fail("unknown print format in " + quoted + " (tsv, csv or json)");
        }
        else if (name == "--portfolio")
            options.portfolio = std::string(*value);
        else if (name == "--refresh")
        {
            RefreshKind kind;
            if (*value == "quotes")
                kind = RefreshKind::Quotes;
            else if (*value == "52w")
                kind = RefreshKind::FiftyTwoWeek;
            else if (*value == "index")
                kind = RefreshKind::Index;
            else
                return fail("unknown refresh in " + quoted + " (quotes, 52w or index)");
            if (std::find(options.refresh.begin(), options.refresh.end(), kind) ==
                options.refresh.end())
                options.refresh.push_back(kind);
        }
        else if (name == "--source")
        {
            if (*value == "finnhub")
                options.source = 0;
            else if (*value == "alphavantage")
                options.source = 1;
            else
                return fail("unknown source in " + quoted + " (finnhub or alphavantage)");
        }
        else if (name == "--timeout")
        {
            options.timeoutSeconds = TimeoutSeconds(*value);
            if (!options.timeoutSeconds)
                return fail("the time-out in " + quoted +
                            " is not a whole number of seconds from 1 to " +
                            std::to_string(kLongestTimeout));
        }
        else if (name == "--chart")
            options.chart = std::string(*value);
        else if (name == "--png")
            options.png = std::string(*value);
        else if (name == "--size")
        {
            if (!ChartSize(*value, options.chartWidth, options.chartHeight))
                return fail("the size in " + quoted + " is not WIDTHxHEIGHT in pixels, each from " +
                            std::to_string(kSmallestChart) + " to " +
                            std::to_string(kLargestChart));
        }
        else if (name == "--range")
        {
            static constexpr std::string_view kChartRanges[] = {"1M", "3M", "6M", "1Y", "All"};
            const auto known = std::find_if(
                std::begin(kChartRanges), std::end(kChartRanges),
                [&](std::string_view range)
                {
                    return std::equal(range.begin(), range.end(), value->begin(), value->end(),
                                      [](char a, char b)
                                      {
                                          return std::tolower(static_cast<unsigned char>(a)) ==
                                                 std::tolower(static_cast<unsigned char>(b));
                                      });
                });
            if (known == std::end(kChartRanges))
                return fail("unknown range in " + quoted + " (1M, 3M, 6M, 1Y or All)");
            options.chartRange = std::string(*known);
        }
        else
            return fail("unknown option " + quoted);
    }

    const int folderChoices =
        (options.dataDir ? 1 : 0) + (options.desktop ? 1 : 0) + (options.demo ? 1 : 0);
    if (folderChoices > 1)
        return fail("--data-dir, --desktop and --demo each choose the data folder: give one");
    if (options.chart.has_value() != options.png.has_value())
        return fail("--chart and --png go together: --chart=SYMBOL --png=FILE");
    const bool chartOptions =
        std::find_if(argv + 1, argv + argc,
                     [](const char* argument)
                     {
                         const std::string_view text = argument;
                         return text.starts_with("--size") || text.starts_with("--range");
                     }) != argv + argc;
    if (chartOptions && !options.chart)
        return fail("--size and --range go with --chart");
    if (options.chart && (options.Scripted() || options.headless))
        return fail("--chart draws a picture and ends: it does not go with --print, --refresh or "
                    "--headless");
    if (!options.Scripted() && (options.portfolio || options.source || options.timeoutSeconds))
        return fail("--portfolio, --source and --timeout go with --print or --refresh");
    return parsed;
}
