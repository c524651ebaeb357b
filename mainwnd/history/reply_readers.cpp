/*
 * Turns the body of one service reply into a history Reply, from FinnHub JSON (quote, daily
 * candles, basic financials) or AlphaVantage CSV. Bodies are parsed without exceptions. Each field
 * goes through a helper that yields nothing for a missing, non-numeric, non-finite or partly
 * parsed value. A malformed body therefore gives an empty Reply, or bars with missing optional
 * fields, and never an error. Day bars and 52-week dates are placed at SessionClose of their New
 * York day; quotes keep the service's own time.
 */
#include "mainwnd/history/reply_readers.h"

#include "mainwnd/history/market_time.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace history
{

namespace
{

constexpr std::int64_t kDaySeconds = 86400;

nlohmann::json ParseObject(std::string_view body)
{
    // With exceptions turned off (the last argument, false), a body that is not JSON parses to a
    // discarded value. That value, and any non-object, becomes an empty object, so every later
    // lookup simply finds nothing.
    nlohmann::json reply = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    return reply.is_object() ? reply : nlohmann::json::object();
}

std::optional<double> NumberOf(const nlohmann::json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end() || !member->is_number())
        return std::nullopt;
    const double value = member->get<double>();
    // A non-finite value counts as missing.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> ParseReal(std::string_view text)
{
    double value = 0;
    // from_chars must consume the whole cell: "12.5x" and an empty cell both give nothing, and a
    // leading blank or plus sign is not accepted.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    std::int64_t value = 0;
    // A volume written with a fraction or an exponent, such as "1.5e6", gives nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::vector<std::string_view> SplitCsv(std::string_view line)
{
    // Strips the carriage return of CRLF line ends. No quoting is handled: every comma splits, a
    // line with n commas gives n + 1 cells, and a blank line gives one empty cell.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::vector<std::string_view> cells;
    for (;;)
    {
        const std::size_t comma = line.find(',');
        cells.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            return cells;
        line.remove_prefix(comma + 1);
    }
}

// The values of a numeric array member; a member that is missing or not an
// array of numbers gives nothing.
std::optional<std::vector<double>> ArrayOf(const nlohmann::json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end() || !member->is_array())
        return std::nullopt;
    std::vector<double> values;
    values.reserve(member->size());
    for (const nlohmann::json& value : *member)
    {
        // A single non-number element, such as a null, makes the whole array count as missing.
        if (!value.is_number())
            return std::nullopt;
        values.push_back(value.get<double>());
    }
    return values;
}

} // namespace

Reply ReadFinnHubQuote(std::string_view symbol, std::string_view body, std::int64_t arrived)
{
    Reply reply{std::string(symbol), {}, {}};
    const nlohmann::json quote = ParseObject(body);
    const std::optional<double> price = NumberOf(quote, "c");
    const std::optional<double> time = NumberOf(quote, "t");
    // A zero price, a missing or non-positive time, or a time beyond 1e12 gives an empty Reply;
    // the bound also keeps the cast to int64 in range.
    if (!price || *price == 0 || !time || *time <= 0 || *time > 1e12)
        return reply;
    Bar bar;
    bar.time = static_cast<std::int64_t>(*time);
    bar.open = NumberOf(quote, "o");
    bar.high = NumberOf(quote, "h");
    bar.low = NumberOf(quote, "l");
    bar.close = *price;
    bar.source = kFinnHub;
    bar.arrived = arrived;
    bar.kind = BarKind::Quote;
    reply.bars.push_back(std::move(bar));
    return reply;
}

Reply ReadAlphaVantageDaily(std::string_view symbol, std::string_view body, std::int64_t arrived)
{
    Reply reply{std::string(symbol), {}, {}};
    std::size_t lineEnd = body.find('\n');
    // A body with no line break holds at most a header and gives nothing.
    if (lineEnd == std::string_view::npos)
        return reply;
    // Columns by the header's names; the usual order where a name is missing.
    std::array<std::size_t, 6> column = {0, 1, 2, 3, 4, 5};
    static constexpr std::array<std::string_view, 6> kNames = {"timestamp", "open",  "high",
                                                               "low",       "close", "volume"};
    const std::vector<std::string_view> header = SplitCsv(body.substr(0, lineEnd));
    // Names are matched exactly, case included; a name found twice maps to its last column.
    for (std::size_t i = 0; i < header.size(); ++i)
        for (std::size_t name = 0; name < kNames.size(); ++name)
            if (header[i] == kNames[name])
                column[name] = i;

    std::string_view rest = body.substr(lineEnd + 1);
    while (!rest.empty())
    {
        lineEnd = rest.find('\n');
        const std::vector<std::string_view> cells = SplitCsv(rest.substr(0, lineEnd));
        // The last line may lack a newline; the loop then ends with `rest` empty.
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        const auto cell = [&](std::size_t name) -> std::string_view
        { return column[name] < cells.size() ? cells[column[name]] : std::string_view(); };
        const std::optional<std::int64_t> day = ParseIsoDay(cell(0));
        const std::optional<double> close = ParseReal(cell(4));
        // A row needs a parsable close and a timestamp of exactly ten characters. A timestamp with
        // a time part would pass ParseIsoDay, so it is rejected here. Blank and malformed lines
        // are skipped, not fatal.
        if (!day || !close || cell(0).size() != 10)
            continue;
        Bar bar;
        bar.time = SessionClose(*day);
        bar.open = ParseReal(cell(1));
        bar.high = ParseReal(cell(2));
        bar.low = ParseReal(cell(3));
        bar.close = *close;
        bar.volume = ParseInteger(cell(5));
        bar.source = kAlphaVantage;
        bar.arrived = arrived;
        bar.kind = BarKind::Day;
        reply.bars.push_back(std::move(bar));
    }
    return reply;
}

Reply ReadFinnHubCandles(std::string_view symbol, std::string_view body, std::int64_t arrived)
{
    Reply reply{std::string(symbol), {}, {}};
    const nlohmann::json candles = ParseObject(body);
    const auto closes = ArrayOf(candles, "c");
    const auto times = ArrayOf(candles, "t");
    // Closes and times must both be present, equally long and non-empty; every other array is
    // optional.
    if (!closes || !times || closes->size() != times->size() || closes->empty())
        return reply;
    const auto highs = ArrayOf(candles, "h");
    const auto lows = ArrayOf(candles, "l");
    const auto opens = ArrayOf(candles, "o");
    const auto volumes = ArrayOf(candles, "v");
    const std::size_t count = closes->size();
    const auto at = [count](const std::optional<std::vector<double>>& values,
                            std::size_t i) -> std::optional<double>
    {
        // An optional array of the wrong length is ignored as a whole rather than read out of
        // step: every candle then lacks that field.
        if (!values || values->size() != count || !std::isfinite((*values)[i]))
            return std::nullopt;
        return (*values)[i];
    };

    Range range;
    range.source = kFinnHub;
    range.arrived = arrived;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double stamp = (*times)[i];
        // A candle with a time outside (0, 1e12) or a non-finite close is skipped on its own; the
        // others are still kept.
        if (!(stamp > 0 && stamp < 1e12) || !std::isfinite((*closes)[i]))
            continue;
        // A daily candle's stamp is the start of its day (UTC).
        Bar bar;
        // A positive stamp divides down to its UTC day d, and the bar goes to SessionClose(d),
        // i.e. 16:00 New York time on that day.
        bar.time = SessionClose(static_cast<std::int64_t>(stamp) / kDaySeconds);
        bar.open = at(opens, i);
        bar.high = at(highs, i);
        bar.low = at(lows, i);
        bar.close = (*closes)[i];
        if (const std::optional<double> volume = at(volumes, i))
            bar.volume = static_cast<std::int64_t>(*volume);
        bar.source = kFinnHub;
        bar.arrived = arrived;
        bar.kind = BarKind::Day;

        // A candle without a high or low counts its close instead. The comparisons are strict, so
        // on equal extremes the first candle in array order keeps the date. The range spans every
        // kept candle of the reply.
        const double high = bar.high.value_or(bar.close);
        const double low = bar.low.value_or(bar.close);
        if (!range.high || high > *range.high)
        {
            range.high = high;
            range.highDate = bar.time;
        }
        if (!range.low || low < *range.low)
        {
            range.low = low;
            range.lowDate = bar.time;
        }
        // range.time starts at 0 and every kept bar time is positive, so it ends as the latest
        // bar's time.
        range.time = std::max(range.time, bar.time);
        reply.bars.push_back(std::move(bar));
    }
    // The range is attached only when at least one candle was kept.
    if (!reply.bars.empty())
        reply.range = std::move(range);
    return reply;
}

Reply ReadFinnHubMetric(std::string_view symbol, std::string_view body, std::int64_t arrived)
{
    Reply reply{std::string(symbol), {}, {}};
    const nlohmann::json object = ParseObject(body);
    const auto metric = object.find("metric");
    if (metric == object.end() || !metric->is_object())
        return reply;
    const auto dateOf = [&](const char* name) -> std::optional<std::int64_t>
    {
        const auto member = metric->find(name);
        if (member == metric->end() || !member->is_string())
            return std::nullopt;
        const std::optional<std::int64_t> day = ParseIsoDay(member->get<std::string>());
        return day ? std::optional<std::int64_t>(SessionClose(*day)) : std::nullopt;
    };
    Range range;
    // The figures carry no time of their own, so they are dated by the reply's arrival.
    range.time = arrived;
    range.high = NumberOf(*metric, "52WeekHigh");
    range.low = NumberOf(*metric, "52WeekLow");
    // Nothing is kept unless at least one of the two figures is present.
    if (!range.high && !range.low)
        return reply;
    // A date is looked up only for a figure that is present. Its string is read as YYYY-MM-DD and
    // placed at that day's session close.
    range.highDate = range.high ? dateOf("52WeekHighDate") : std::nullopt;
    range.lowDate = range.low ? dateOf("52WeekLowDate") : std::nullopt;
    range.source = kFinnHub;
    range.arrived = arrived;
    reply.range = std::move(range);
    return reply;
}

} // namespace history
