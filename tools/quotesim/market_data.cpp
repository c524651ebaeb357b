#include "market_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace quotesim
{

namespace
{

constexpr long SECONDS_PER_DAY = 86400;

std::uint64_t Hash(std::string_view text, std::uint64_t seed = 1469598103934665603ull)
{
    std::uint64_t h = seed;
    for (char c : text)
    {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// A number in [0, 1) from the symbol's hash and a day.
double Noise(std::uint64_t symbolHash, long day, int salt)
{
    std::uint64_t h = symbolHash ^ (static_cast<std::uint64_t>(day) * 0x9E3779B97F4A7C15ull) ^
                      static_cast<std::uint64_t>(salt) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<double>(h % 1000000) / 1000000.0;
}

// A number in [0, 1) from the symbol and a day.
double Noise(std::string_view symbol, long day, int salt)
{
    return Noise(Hash(symbol), day, salt);
}

double Round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

bool IsWeekday(long day)
{
    // 1970-01-01 was a Thursday.
    const long weekday = ((day % 7) + 7 + 4) % 7; // 0 Sunday
    return weekday != 0 && weekday != 6;
}

std::string Number(double v, const char* format = "%.2f")
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

long DayOf(std::time_t t)
{
    return static_cast<long>(t / SECONDS_PER_DAY) - (t < 0 && t % SECONDS_PER_DAY ? 1 : 0);
}

// The latest trading day on or before `day`.
long LatestTradingDay(long day)
{
    while (!IsWeekday(day))
        --day;
    return day;
}

long PreviousTradingDay(long day)
{
    return LatestTradingDay(day - 1);
}

} // namespace

namespace
{

// How a symbol's prices move: the level they keep near, the size of a
// typical day's move (as a fraction of the price) and a typical day's
// volume in shares.
struct Character
{
    double base;
    double dailyMove;
    double volume;
};

// The demo's symbols and the usual indexes, near their levels of recent
// years; any other symbol gets a level and a character drawn from its name.
Character CharacterOf(std::string_view symbol)
{
    struct Known
    {
        std::string_view symbol;
        Character character;
    };
    static constexpr Known kKnown[] = {
        {"AAPL", {225.0, 0.015, 55e6}},    {"MSFT", {420.0, 0.014, 21e6}},
        {"GOOGL", {170.0, 0.017, 28e6}},   {"AMZN", {195.0, 0.018, 40e6}},
        {"META", {560.0, 0.021, 14e6}},    {"NFLX", {880.0, 0.020, 3.5e6}},
        {"NVDA", {125.0, 0.030, 250e6}},   {"AMD", {150.0, 0.028, 45e6}},
        {"INTC", {23.0, 0.025, 60e6}},     {"KO", {65.0, 0.009, 13e6}},
        {"PEP", {155.0, 0.010, 6e6}},      {"JNJ", {155.0, 0.009, 7e6}},
        {"PG", {165.0, 0.009, 6.5e6}},     {"XOM", {112.0, 0.014, 15e6}},
        {"VZ", {41.0, 0.011, 18e6}},       {"JPM", {225.0, 0.013, 9e6}},
        {"V", {290.0, 0.011, 6e6}},        {"WMT", {82.0, 0.011, 15e6}},
        {"DIS", {105.0, 0.016, 9e6}},      {"TSLA", {250.0, 0.035, 95e6}},
        {"^DJI", {42000.0, 0.008, 330e6}}, {"^NDX", {20000.0, 0.012, 0.0}},
        {"^IXIC", {18000.0, 0.012, 6e9}},  {"^GSPC", {5800.0, 0.009, 4e9}},
        {"^RUT", {2200.0, 0.013, 0.0}},    {"^VIX", {16.0, 0.060, 0.0}},
    };
    for (const Known& known : kKnown)
        if (known.symbol == symbol)
            return known.character;
    return {10.0 + static_cast<double>(Hash(symbol) % 49000) / 100.0,
            0.010 + static_cast<double>(Hash(symbol, 3) % 20) / 1000.0,
            1e6 + static_cast<double>(Hash(symbol, 5) % 30) * 1e6};
}

// A number of about a standard normal spread from the symbol and a day:
// the sum of four uniform ones, centred and scaled (cheap, and never beyond
// 3.5 deviations).
double Gaussian(std::uint64_t symbolHash, long day, int salt)
{
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += Noise(symbolHash, day, salt * 4 + i);
    return (sum - 2.0) * std::sqrt(3.0);
}

// Each trading day's shock fades by this much a day, so that prices wander
// like a random walk over weeks yet stay near their level over years.
constexpr double kPull = 0.985;
// The walk starts at the trend on 2014-01-01 and goes one day at a time
// from there; every kStride days its value is kept per symbol, so a day
// costs at most kStride steps and gives the same figure however reached.
constexpr long kWalkStart = 16071;
constexpr long kStride = 32;
// Symbols whose kept values are held at most; then they are forgotten.
constexpr std::size_t kKeptSymbols = 4096;

// `walk` at the end of day `from` - 1, moved on to the end of day `to`.
double Step(std::uint64_t symbolHash, double walk, long from, long to, double dailyMove)
{
    for (long d = from; d <= to; ++d)
        if (IsWeekday(d))
            walk = walk * kPull + dailyMove * Gaussian(symbolHash, d, 1);
    return walk;
}

// The walk's distance (in log price) from the trend at the end of `day`:
// the faded sum of the trading days' shocks. No moves on weekends.
double Walk(std::string_view symbol, long day, double dailyMove)
{
    if (day < kWalkStart)
        return 0;
    const std::uint64_t symbolHash = Hash(symbol);
    // kept[symbol][k]: the walk at the end of day kWalkStart + k * kStride - 1.
    static std::mutex mutex;
    static std::unordered_map<std::uint64_t, std::vector<double>> kept;
    const std::size_t stride = static_cast<std::size_t>((day - kWalkStart) / kStride);
    double walk = 0;
    {
        std::lock_guard lock(mutex);
        if (kept.size() >= kKeptSymbols && !kept.contains(symbolHash))
            kept.clear();
        std::vector<double>& values = kept[symbolHash];
        if (values.empty())
            values.push_back(0);
        while (values.size() <= stride)
        {
            const long from = kWalkStart + static_cast<long>(values.size() - 1) * kStride;
            values.push_back(Step(symbolHash, values.back(), from, from + kStride - 1, dailyMove));
        }
        walk = values[stride];
    }
    return Step(symbolHash, walk, kWalkStart + static_cast<long>(stride) * kStride, day, dailyMove);
}

// Slow swings of a few months and of more than a year, of the symbol's own
// size and timing, as the trends a chart shows (in log price).
double Trend(std::string_view symbol, long day, double dailyMove)
{
    const double phase1 = static_cast<double>(Hash(symbol, 7) % 628) / 100.0;
    const double phase2 = static_cast<double>(Hash(symbol, 8) % 628) / 100.0;
    const double size = std::min(0.25, dailyMove * 6.0);
    const double t = static_cast<double>(day);
    return size * (0.7 * std::sin(2.0 * std::numbers::pi * t / 470.0 + phase1) +
                   0.4 * std::sin(2.0 * std::numbers::pi * t / 130.0 + phase2));
}

// The closing price at the end of `day` (the last trading day's close on a
// weekend).
double CloseOf(std::string_view symbol, long day, const Character& character)
{
    return character.base * std::exp(Trend(symbol, day, character.dailyMove) +
                                     Walk(symbol, day, character.dailyMove));
}

} // namespace

DayBar BarOf(std::string_view symbol, long day)
{
    const Character character = CharacterOf(symbol);
    const double move = character.dailyMove;
    const double previousClose = CloseOf(symbol, day - 1, character);
    DayBar bar;
    bar.time = static_cast<std::time_t>(day) * SECONDS_PER_DAY;
    // The day opens near the last close and closes where the walk is.
    bar.open = Round2(previousClose * (1.0 + 0.25 * move * Gaussian(Hash(symbol), day, 3)));
    bar.close = Round2(CloseOf(symbol, day, character));
    bar.high = Round2(std::max(bar.open, bar.close) *
                      (1.0 + 0.4 * move * std::abs(Gaussian(Hash(symbol), day, 5))));
    bar.low = Round2(std::min(bar.open, bar.close) *
                     (1.0 - 0.4 * move * std::abs(Gaussian(Hash(symbol), day, 7))));
    bar.volume = static_cast<long>(character.volume * (0.6 + 0.8 * Noise(symbol, day, 9)));
    return bar;
}

std::vector<DayBar> TradingDays(std::string_view symbol, std::time_t from, std::time_t to,
                                size_t limit)
{
    std::vector<DayBar> bars;
    if (to < from || limit == 0)
        return bars;
    const long first = DayOf(from);
    long day = DayOf(to);
    for (; day >= first && bars.size() < limit; --day)
        if (IsWeekday(day))
            bars.push_back(BarOf(symbol, day));
    return {bars.rbegin(), bars.rend()};
}

std::string FinnHubQuoteJson(std::string_view symbol, std::time_t now)
{
    const long today = LatestTradingDay(DayOf(now));
    const DayBar bar = BarOf(symbol, today);
    const DayBar previous = BarOf(symbol, PreviousTradingDay(today));
    const double change = Round2(bar.close - previous.close);
    const double percent = change / previous.close * 100.0;
    // The last trade: now while the day trades, else the day's close
    // (21:00 UTC, 16:00 in New York in winter, after it in summer).
    const long stamp = std::min(static_cast<long>(now), static_cast<long>(bar.time) + 21 * 3600);
    return "{\"c\":" + Number(bar.close) + ",\"d\":" + Number(change) +
           ",\"dp\":" + Number(percent, "%.4f") + ",\"h\":" + Number(bar.high) +
           ",\"l\":" + Number(bar.low) + ",\"o\":" + Number(bar.open) +
           ",\"pc\":" + Number(previous.close) + ",\"t\":" + std::to_string(stamp) + "}";
}

std::string FinnHubCandleJson(std::string_view symbol, std::time_t from, std::time_t to)
{
    const std::vector<DayBar> bars = TradingDays(symbol, from, to, 400);
    if (bars.empty())
        return FinnHubNoDataJson();
    auto array = [&bars](auto field)
    {
        std::string out = "[";
        for (size_t i = 0; i < bars.size(); ++i)
        {
            if (i)
                out += ",";
            out += field(bars[i]);
        }
        return out + "]";
    };
    return "{\"c\":" + array([](const DayBar& b) { return Number(b.close); }) +
           ",\"h\":" + array([](const DayBar& b) { return Number(b.high); }) +
           ",\"l\":" + array([](const DayBar& b) { return Number(b.low); }) +
           ",\"o\":" + array([](const DayBar& b) { return Number(b.open); }) +
           ",\"s\":\"ok\",\"t\":" +
           array([](const DayBar& b) { return std::to_string(static_cast<long>(b.time)); }) +
           ",\"v\":" + array([](const DayBar& b) { return std::to_string(b.volume); }) + "}";
}

namespace
{

std::string DateText(std::time_t time)
{
    std::tm date{};
    gmtime_r(&time, &date);
    char day[48];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                  date.tm_mday);
    return day;
}

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Members ("\"name\":value") joined into an object in an order drawn from
// the symbol and `salt`.
std::string ShuffledObject(std::vector<std::string> members, std::string_view symbol, int salt)
{
    for (size_t i = members.size(); i > 1; --i)
    {
        const size_t j =
            static_cast<size_t>(Noise(symbol, static_cast<long>(i), salt) * static_cast<double>(i));
        std::swap(members[i - 1], members[j]);
    }
    std::string out = "{";
    for (size_t i = 0; i < members.size(); ++i)
        out += (i ? "," : "") + members[i];
    return out + "}";
}

} // namespace

std::string FinnHubMetricJson(std::string_view symbol, std::time_t now)
{
    const std::vector<DayBar> bars = TradingDays(symbol, now - 365 * SECONDS_PER_DAY, now, 400);
    if (bars.empty())
        return FinnHubEmptyMetricJson(symbol);
    const DayBar* highest = &bars.front();
    const DayBar* lowest = &bars.front();
    for (const DayBar& bar : bars)
    {
        if (bar.high > highest->high)
            highest = &bar;
        if (bar.low < lowest->low)
            lowest = &bar;
    }
    const DayBar& latest = bars.back();
    const auto change = [&](size_t days)
    {
        const DayBar& then = bars[bars.size() > days ? bars.size() - 1 - days : 0];
        return Number((latest.close / then.close - 1.0) * 100.0, "%.4f");
    };
    double volume = 0;
    for (size_t i = bars.size() >= 10 ? bars.size() - 10 : 0; i < bars.size(); ++i)
        volume += static_cast<double>(bars[i].volume);
    const std::string metric = ShuffledObject(
        {"\"10DayAverageTradingVolume\":" + Number(volume / 10.0 / 1e6, "%.5f"),
         "\"13WeekPriceReturnDaily\":" + change(65), "\"26WeekPriceReturnDaily\":" + change(130),
         "\"52WeekHigh\":" + Number(highest->high),
         "\"52WeekHighDate\":\"" + DateText(highest->time) + "\"",
         "\"52WeekLow\":" + Number(lowest->low),
         "\"52WeekLowDate\":\"" + DateText(lowest->time) + "\"",
         "\"52WeekPriceReturnDaily\":" + change(bars.size() - 1),
         "\"5DayPriceReturnDaily\":" + change(5),
         "\"beta\":" + Number(0.5 + Noise(symbol, 0, 11), "%.4f"),
         "\"dividendYieldIndicatedAnnual\":null",
         "\"marketCapitalization\":" +
             Number(latest.close * 1000.0 * (1.0 + Noise(symbol, 0, 12)))},
        symbol, 21);
    const std::string series =
        "{\"annual\":{\"currentRatio\":[{\"period\":\"" + DateText(latest.time) +
        "\",\"v\":" + Number(1.0 + Noise(symbol, 0, 13), "%.4f") + "}]},\"quarterly\":{}}";
    return ShuffledObject({"\"metric\":" + metric, "\"metricType\":\"all\"", "\"series\":" + series,
                           "\"symbol\":" + JsonString(symbol)},
                          symbol, 22);
}

std::string AlphaVantageCsv(std::string_view symbol, std::time_t now)
{
    std::vector<DayBar> bars = TradingDays(symbol, now - 200 * SECONDS_PER_DAY, now, 100);
    std::string out = "timestamp,open,high,low,close,volume\r\n";
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
    {
        out += DateText(it->time) + "," + Number(it->open, "%.4f") + "," +
               Number(it->high, "%.4f") + "," + Number(it->low, "%.4f") + "," +
               Number(it->close, "%.4f") + "," + std::to_string(it->volume) + "\r\n";
    }
    return out;
}

std::string FinnHubEmptyQuoteJson()
{
    return "{\"c\":0,\"d\":null,\"dp\":null,\"h\":0,\"l\":0,\"o\":0,\"pc\":0,\"t\":0}";
}

std::string FinnHubNoDataJson()
{
    return "{\"s\":\"no_data\"}";
}

std::string AlphaVantageErrorJson()
{
    return "{\n    \"Error Message\": \"Invalid API call. Please retry or visit the "
           "documentation (https://www.alphavantage.co/documentation/) for "
           "TIME_SERIES_DAILY.\"\n}";
}

std::string FinnHubEmptyMetricJson(std::string_view symbol)
{
    return "{\"metric\":{},\"metricType\":\"all\",\"series\":{},\"symbol\":" + JsonString(symbol) +
           "}";
}

std::string FinnHubNoAccessJson()
{
    return "{\"error\":\"You don't have access to this resource.\"}";
}

std::string AlphaVantageInformationJson()
{
    return "{\n    \"Information\": \"Thank you for using Alpha Vantage! Our standard API rate "
           "limit is 25 requests per day. Please subscribe to any of the premium plans at "
           "https://www.alphavantage.co/premium/ to instantly remove all daily rate limits.\"\n}";
}

std::string AlphaVantageNoteJson()
{
    return "{\n    \"Note\": \"Thank you for using Alpha Vantage! Our standard API call "
           "frequency is 5 calls per minute and 500 calls per day. Please visit "
           "https://www.alphavantage.co/premium/ if you would like to target a higher API call "
           "frequency.\"\n}";
}

} // namespace quotesim
