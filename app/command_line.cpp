/*
 * Parses the arguments into a CommandLine and writes the --help text, both from one table of
 * options. ParseCommandLine hands each argument after the program name to ApplyArgument, which
 * splits it at '=', finds its row by exact name, checks the value against the row's OptionValue
 * and calls the row's apply function. The first message returned stops parsing, and only when
 * every argument passes does CheckCombination look for options that clash. UsageText builds the
 * synopsis, the option list and the exit statuses from the same tables, each wrapped by Wrapped to
 * 80 columns.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace
{

// Longer time-outs would not fit a timer's milliseconds.
constexpr unsigned kLongestTimeout = 4'000'000;

// Accepts plain digits filling the whole text: from_chars takes no sign or blanks for an unsigned,
// and the end check refuses any tail, so "90" gives 90 while "90s", "0" and "4000001" give
// nothing. The cap times 1000 is 4,000,000,000 ms, under 4,294,967,296.
std::optional<unsigned> TimeoutSeconds(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > kLongestTimeout)
        return std::nullopt;
    return value;
}

std::string Quoted(std::string_view given)
{
    return "'" + std::string(given) + "'";
}

using Value = std::optional<std::string_view>;

// The options. Adding one is a row here (and a field of CommandLine).
constexpr std::array kOptions = {
    CommandLineOption{"--headless", OptionValue::None, "",
                      "run without a screen; SIGINT, SIGTERM or SIGHUP closes the main window",
                      [](CommandLine& options, Value, std::string_view)
                      {
                          options.headless = true;
                          return std::string();
                      }},
    CommandLineOption{"--data-dir", OptionValue::Required, "DIR",
                      "keep portfolios.txt and symboldata.txt in DIR (it must exist); the "
                      "default is the working directory",
                      [](CommandLine& options, Value value, std::string_view)
                      {
                          options.dataDir = std::string(*value);
                          return std::string();
                      }},
    CommandLineOption{"--desktop", OptionValue::None, "",
                      "keep them in ${XDG_DATA_HOME:-~/.local/share}/Brindle, made if missing "
                      "(the desktop entry starts the program so)",
                      [](CommandLine& options, Value, std::string_view)
                      {
                          options.desktop = true;
                          return std::string();
                      }},
    CommandLineOption{"--demo", OptionValue::None, "",
                      "simulated quote services, demo portfolios and demo keys in a fresh "
                      "temporary folder; the user's files and settings are neither read nor "
                      "written",
                      [](CommandLine& options, Value, std::string_view)
                      {
                          options.demo = true;
                          return std::string();
                      }},
    CommandLineOption{"--print", OptionValue::Optional, "FORMAT",
                      "print the portfolio as the quote grid shows it, as tsv (the default), "
                      "csv or json, and exit",
                      [](CommandLine& options, Value value, std::string_view given)
                      {
                          // A bare "--print" arrives with no value and means tsv; "--print="
                          // arrives with an empty value, which matches no format and is refused.
                          if (!value || *value == "tsv")
                              options.print = PrintFormat::Tsv;
                          else if (*value == "csv")
                              options.print = PrintFormat::Csv;
                          else if (*value == "json")
                              options.print = PrintFormat::Json;
                          else
                              return "unknown print format in " + Quoted(given) +
                                     " (tsv, csv or json)";
                          return std::string();
                      }},
    CommandLineOption{"--portfolio", OptionValue::Required, "N|NAME",
                      "the portfolio numbered N in portfolios.txt, or named NAME, instead of "
                      "the active one (this run only)",
                      [](CommandLine& options, Value value, std::string_view)
                      {
                          options.portfolio = std::string(*value);
                          return std::string();
                      }},
    CommandLineOption{"--refresh", OptionValue::Required, "KIND",
                      "run \"Price Refresh\" (quotes), \"52w Refresh\" (52w) or the index "
                      "header's \"Refresh\" (index) and wait for the answers; repeatable; "
                      "symboldata.txt is written as a close does",
                      [](CommandLine& options, Value value, std::string_view given)
                      {
                          // The value is never empty here: ApplyArgument refuses a Required option
                          // without one before calling apply.
                          RefreshKind kind;
                          if (*value == "quotes")
                              kind = RefreshKind::Quotes;
                          else if (*value == "52w")
                              kind = RefreshKind::FiftyTwoWeek;
                          else if (*value == "index")
                              kind = RefreshKind::Index;
                          else
                              return "unknown refresh in " + Quoted(given) +
                                     " (quotes, 52w or index)";
                          // A kind given twice is kept once, at the place it was first given.
                          if (std::find(options.refresh.begin(), options.refresh.end(), kind) ==
                              options.refresh.end())
                              options.refresh.push_back(kind);
                          return std::string();
                      }},
    CommandLineOption{"--source", OptionValue::Required, "SERVICE",
                      "the data source for this run only: finnhub or alphavantage",
                      [](CommandLine& options, Value value, std::string_view given)
                      {
                          if (*value == "finnhub")
                              options.source = 0;
                          else if (*value == "alphavantage")
                              options.source = 1;
                          else
                              return "unknown source in " + Quoted(given) +
                                     " (finnhub or alphavantage)";
                          return std::string();
                      }},
    CommandLineOption{"--timeout", OptionValue::Required, "SECONDS",
                      "wait at most this long for the refreshes (default: the settings' "
                      "time-out, or 120 when that is 0)",
                      [](CommandLine& options, Value value, std::string_view given)
                      {
                          // The field is left empty on a bad value, and the returned message then
                          // ends parsing.
                          options.timeoutSeconds = TimeoutSeconds(*value);
                          if (!options.timeoutSeconds)
                              return "the time-out in " + Quoted(given) +
                                     " is not a whole number of seconds from 1 to " +
                                     std::to_string(kLongestTimeout);
                          return std::string();
                      }},
    CommandLineOption{"--history", OptionValue::Required, "SYMBOL[,SYMBOL...]",
                      "print the stored quote history of each symbol, oldest first (symbol, "
                      "time, open, high, low, close, volume, source) as --print's format says, "
                      "and exit; 3 when a symbol has none",
                      [](CommandLine& options, Value value, std::string_view given)
                      {
                          // Splits at each comma, so "AAPL,MSFT" adds AAPL then MSFT, while
                          // "AAPL,,MSFT", ",AAPL" and "AAPL," each meet an empty piece and are
                          // refused. Repeated --history options append to the same list, and here
                          // duplicates are kept.
                          std::string_view list = *value;
                          for (;;)
                          {
                              const std::size_t comma = list.find(',');
                              const std::string_view symbol = list.substr(0, comma);
                              if (symbol.empty())
                                  return "an empty symbol in " + Quoted(given);
                              options.history.emplace_back(symbol);
                              if (comma == std::string_view::npos)
                                  return std::string();
                              list.remove_prefix(comma + 1);
                          }
                      }},
    CommandLineOption{"--help", OptionValue::None, "", "print this text and exit",
                      [](CommandLine& options, Value, std::string_view)
                      {
                          options.help = true;
                          return std::string();
                      }},
    CommandLineOption{"--version", OptionValue::None, "", "print the program's version and exit",
                      [](CommandLine& options, Value, std::string_view)
                      {
                          options.version = true;
                          return std::string();
                      }},
};

// Listed in the order --help prints them, which is not numeric: 0, 3, 4, 2, 5.
constexpr std::array kExitStatuses = {
    ExitStatusText{kExitOk, "every requested symbol was answered with data (or nothing was "
                            "asked)"},
    ExitStatusText{kExitFailed, "a request failed, timed out or returned a data error"},
    ExitStatusText{kExitNothingRequested,
                   "nothing could be requested (a blank key, no symbol rows)"},
    ExitStatusText{kExitUsage, "a mistake on the command line"},
    ExitStatusText{kExitNotSaved, "symboldata.txt could not be saved, whatever else happened (the "
                                  "message names the file and the reason)"},
};

constexpr std::string_view kUsageIntro = "Without --print or --refresh the main window opens.\n";
constexpr std::string_view kUsageNotes =
    "--data-dir, --desktop and --demo each choose the data folder: give one.\n"
    "--portfolio, --source and --timeout go with --print or --refresh.\n"
    "Messages go to standard error, one line each, after \"brindle: \".\n";

constexpr std::size_t kUsageWidth = 80;
// Help text starts at this column, so an option written in up to 20 characters keeps at least two
// blanks before its help.
constexpr std::size_t kHelpColumn = 22;

// How an option is written: "--print[=FORMAT]", "--data-dir=DIR", "--demo".
std::string Written(const CommandLineOption& option)
{
    switch (option.value)
    {
    case OptionValue::None:
        break;
    case OptionValue::Optional:
        return std::string(option.name) + "[=" + std::string(option.argument) + "]";
    case OptionValue::Required:
        return std::string(option.name) + "=" + std::string(option.argument);
    }
    return std::string(option.name);
}

// Words of text after a first column of `indent` characters that already
// holds `first` characters, wrapped before kUsageWidth.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t first)
{
    // Words are the pieces between single blanks; runs of blanks give empty pieces, which are
    // skipped. A word wraps only when it would pass column 80 and the line already has words, so a
    // word longer than a line is still written whole on a line of its own. Example: Wrapped("a b",
    // 22, 10) pads 12 blanks to reach column 22, writes "a" (column 23), then " b" (column 25),
    // then the newline.
    std::string out;
    std::size_t column = first;
    bool lineHasWords = false;
    while (!text.empty())
    {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (word.empty())
            continue;
        if (lineHasWords && column + 1 + word.size() > kUsageWidth)
        {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineHasWords = false;
        }
        if (lineHasWords)
        {
            out += ' ';
            ++column;
        }
        else if (column < indent)
        {
            out += std::string(indent - column, ' ');
            column = indent;
        }
        out += word;
        column += word.size();
        lineHasWords = true;
    }
    return out + "\n";
}

std::string Synopsis()
{
    constexpr std::string_view kLead = "usage: brindle";
    std::string words;
    for (const CommandLineOption& option : kOptions)
        words += " [" + Written(option) + "]";
    // The words begin with a blank, skipped as an empty word, so the first option follows "usage:
    // brindle" after one padding blank at column 15, and continuation lines start at column 15 so
    // their options line up under the first.
    return std::string(kLead) + Wrapped(words, kLead.size() + 1, kLead.size());
}

std::string OptionLines()
{
    std::string out;
    for (const CommandLineOption& option : kOptions)
    {
        // Example: "  --data-dir=DIR" is 16 characters, so its help goes on the same line from
        // column 22; "  --history=SYMBOL[,SYMBOL...]" is 30, over the 20 that still leave two
        // blanks, so its help starts on the next line.
        const std::string written = "  " + Written(option);
        out += written;
        std::size_t first = written.size();
        // A name too long for its column puts the help text on lines of its own.
        if (first + 2 > kHelpColumn)
        {
            out += "\n";
            first = 0;
        }
        out += Wrapped(option.help, kHelpColumn, first);
    }
    return out;
}

std::string ExitStatusLines()
{
    std::string out = "Exit status:\n";
    for (const ExitStatusText& exit : kExitStatuses)
    {
        // "  0" takes three columns, so each meaning starts at column 6 and its wrapped lines
        // align there.
        const std::string lead = "  " + std::to_string(exit.status);
        out += lead + Wrapped(exit.meaning, 6, lead.size());
    }
    return out;
}

// "--name=value" split at the first "=".
struct Argument
{
    std::string_view name;
    std::optional<std::string_view> value;
};

// Only the first '=' splits, so "--data-dir=a=b" names the folder "a=b", and "--demo=" has a
// present but empty value and is refused as taking none.
Argument Split(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return {text, std::nullopt};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

const CommandLineOption* FindOption(std::string_view name)
{
    const auto found =
        std::find_if(kOptions.begin(), kOptions.end(),
                     [name](const CommandLineOption& option) { return option.name == name; });
    // The pointer is into the static table, valid for the whole run.
    return found == kOptions.end() ? nullptr : &*found;
}

// One argument applied to the options; a message when it is not understood.
std::string ApplyArgument(CommandLine& options, std::string_view given)
{
    // Names match exactly, with no abbreviations and no separate value argument: in "--data-dir
    // DIR" the second argument is looked up on its own and refused as an unknown option.
    const auto [name, value] = Split(given);
    const CommandLineOption* option = FindOption(name);
    if (!option)
        return "unknown option " + Quoted(given);
    // Refusing an empty value here lets each Required row's apply use its value without checking
    // it.
    if (option->value == OptionValue::Required && (!value || value->empty()))
        return "option '" + std::string(name) + "' needs a value, as " + std::string(name) + "=...";
    if (option->value == OptionValue::None && value)
        return "option '" + std::string(name) + "' takes no value: " + Quoted(given);
    return option->apply(options, value, given);
}

// Options that each make sense alone but not together.
std::string CheckCombination(const CommandLine& options)
{
    // Checked after every argument is applied, so the order the options are given in does not
    // matter.
    const int folderChoices =
        (options.dataDir ? 1 : 0) + (options.desktop ? 1 : 0) + (options.demo ? 1 : 0);
    if (folderChoices > 1)
        return "--data-dir, --desktop and --demo each choose the data folder: give one";
    // Scripted counts --print, --refresh and --history, so any one of those lets these three
    // options through.
    if (!options.Scripted() && (options.portfolio || options.source || options.timeoutSeconds))
        return "--portfolio, --source and --timeout go with --print or --refresh";
    return {};
}

} // namespace

std::span<const CommandLineOption> CommandLineOptions()
{
    return kOptions;
}

std::span<const ExitStatusText> ExitStatusTexts()
{
    return kExitStatuses;
}

std::string UsageText()
{
    // The sections are parted by blank lines, and kUsageNotes states in words the two rules
    // CheckCombination enforces.
    return Synopsis() + "\n" + std::string(kUsageIntro) + OptionLines() + "\n" +
           std::string(kUsageNotes) + "\n" + ExitStatusLines();
}

// argv[0] is skipped. --help and --version do not stop parsing, so an unknown option after them is
// still an error; a repeated option applies again, the last value winning for single-valued
// fields.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    ParsedCommandLine parsed;
    for (int i = 1; i < argc && parsed.error.empty(); ++i)
        parsed.error = ApplyArgument(parsed.options, argv[i]);
    if (parsed.error.empty())
        parsed.error = CheckCombination(parsed.options);
    return parsed;
}
