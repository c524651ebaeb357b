/*
 * Collects the stored bars of each requested symbol from the history file and writes them, one
 * line or object per bar, as tsv, csv or json. Rows point at the symbol strings and at the loaded
 * series, so both must stay alive and unchanged until the text is built. PrintHistory ensures this
 * by holding them in locals that are never resized. Each bar becomes eight text cells in
 * kCaptions' order. The json writer reuses those cells and prints the five numeric ones bare.
 */
#include "app/history_print.h"

#include "mainwnd/history/history_store.h"
#include "mainwnd/history/market_time.h"

#include <cstdio>
#include <optional>

namespace
{

struct Row
{
    const std::string* symbol;
    const history::Bar* bar;
};

// Ten significant digits with %g: 101.25 prints as 101.25, while a very small or very large value
// switches to exponent form. A missing value gives an empty cell, which JsonValue turns into null.
std::string Number(std::optional<double> value)
{
    if (!value)
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", *value);
    return text;
}

std::string Integer(std::optional<std::int64_t> value)
{
    return value ? std::to_string(*value) : std::string();
}

std::string JsonText(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string JsonValue(const std::string& text)
{
    return text.empty() ? "null" : text;
}

std::vector<std::string> Cells(const Row& row)
{
    const history::Bar& bar = *row.bar;
    return {*row.symbol,         history::FormatIsoUtc(bar.time),
            Number(bar.open),    Number(bar.high),
            Number(bar.low),     Number(bar.close),
            Integer(bar.volume), bar.source};
}

const std::vector<std::string> kCaptions = {"symbol", "time",  "open",   "high",
                                            "low",    "close", "volume", "source"};

// Serves both csv and tsv; the separator alone decides which escaping applies.
std::string Delimited(const std::vector<Row>& rows, char separator, const char* lineEnd)
{
    const auto line = [&](const std::vector<std::string>& cells)
    {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i)
        {
            if (i > 0)
                text += separator;
            // A symbol is the only free text: a separator, quote or line
            // break in it is quoted (csv) or made a blank (tsv).
            const std::string& cell = cells[i];
            // In tsv, a cell whose only special character is a quote also takes the blanking
            // branch, where the quote is kept unchanged.
            if (cell.find_first_of(std::string(1, separator) + "\"\r\n") == std::string::npos)
                text += cell;
            else if (separator == '\t')
                for (const char c : cell)
                    text += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
            else
            {
                text += '"';
                for (const char c : cell)
                    text += c == '"' ? std::string("\"\"") : std::string(1, c);
                text += '"';
            }
        }
        return text + lineEnd;
    };
    std::string out = line(kCaptions);
    for (const Row& row : rows)
        out += line(Cells(row));
    return out;
}

std::string Json(const std::vector<Row>& rows)
{
    std::string out = "{\n  \"history\": [";
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const std::vector<std::string> cells = Cells(rows[i]);
        out += i > 0 ? ",\n    " : "\n    ";
        out += "{\"symbol\": " + JsonText(cells[0]) + ", \"time\": " + JsonText(cells[1]);
        // Cells 2 to 6 are open, high, low, close and volume: numbers written bare, or null when
        // empty.
        for (std::size_t c = 2; c < 7; ++c)
            out += ", \"" + kCaptions[c] + "\": " + JsonValue(cells[c]);
        out += ", \"source\": " + JsonText(cells[7]) + "}";
    }
    // An empty history closes on the same line; a filled one closes on its own indented line.
    return out + (rows.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

} // namespace

HistoryPrint PrintHistory(const std::filesystem::path& file,
                          const std::vector<std::string>& symbols, PrintFormat format)
{
    HistoryPrint print;
    std::vector<std::vector<history::Bar>> series(symbols.size());
    std::error_code error;
    // Only an existing file is read: printing never starts one.
    if (std::filesystem::exists(file, error))
    {
        history::HistoryStore store(file);
        // A problem reported on opening the store is passed on as a message, and reading goes on
        // with whatever Series returns.
        if (std::optional<std::string> problem = store.TakeProblem())
            print.messages.push_back(std::move(*problem));
        for (std::size_t i = 0; i < symbols.size(); ++i)
            series[i] = store.Series(symbols[i]);
    }
    std::vector<Row> rows;
    for (std::size_t i = 0; i < symbols.size(); ++i)
    {
        // A symbol without bars adds a message and fails the whole run, while the other symbols
        // still print. When the file does not exist, this happens for every symbol.
        if (series[i].empty())
        {
            print.messages.push_back("no stored history for " + symbols[i]);
            print.exitCode = kExitFailed;
        }
        for (const history::Bar& bar : series[i])
            rows.push_back(Row{&symbols[i], &bar});
    }
    switch (format)
    {
    case PrintFormat::Csv:
        print.output = Delimited(rows, ',', "\r\n");
        break;
    case PrintFormat::Json:
        print.output = Json(rows);
        break;
    case PrintFormat::Tsv:
    // With no format given, the output is tsv.
    case PrintFormat::None:
        print.output = Delimited(rows, '\t', "\n");
        break;
    }
    return print;
}
