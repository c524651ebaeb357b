/*
 * Works out holdings in whole cents from the texts a grid row shows. FiguresOf parses shares,
 * last, change and paid into one RowFigures per row, and Adder picks the exchange whose rows
 * count. AddUp sums the counted rows and tallies the rest, and TotalsText prints the sums and what
 * was left out. Build the Adder from the same rows that AddUp and Counts later see.
 */
#include "quotes/holdings.h"

#include "platform/text/code_page.h"
#include "portfolio/shares.h"
#include "quotes/quote_text.h"

#include <algorithm>
#include <iterator>

namespace holdings
{

namespace
{

// Suffixes the quote services give symbols of exchanges outside the US.
// One-letter share classes of US symbols (BRK.B, BF.A) are not among them.
constexpr std::string_view kExchangeSuffixes[] = {
    "AS", "AT", "AX", "BA", "BD", "BE", "BK", "BO", "BR", "CN", "CO", "CR", "DE", "DU", "F",
    "HA", "HE", "HK", "HM", "IC", "IL", "IR", "IS", "JK", "JO", "KL", "KQ", "KS", "KW", "L",
    "LS", "MC", "MI", "MU", "MX", "NE", "NS", "NZ", "OL", "PA", "PR", "QA", "RG", "SA", "SG",
    "SI", "SN", "SR", "SS", "ST", "SW", "SZ", "T",  "TA", "TO", "TW", "V",  "WA",
};

// `value` / `whole` * 100, from cents.
std::optional<double> PercentOf(Cents value, Cents whole)
{
    // A zero whole gives nothing. The division is done in long double and only then narrowed to
    // double.
    if (whole == 0)
        return std::nullopt;
    return static_cast<double>(static_cast<long double>(value) / static_cast<long double>(whole) *
                               100);
}

std::string WithPercent(Cents amount, std::optional<double> percent)
{
    std::string text = FormatCents(amount);
    // Prints "12.00 (0.98%)" when there is a percent, and just "12.00" when there is none.
    if (percent)
        text += " (" + FormatFixed(*percent, 2) + "%)";
    return text;
}

std::string Rows(int count)
{
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

} // namespace

std::optional<Cents> CentsOf(std::string_view shown)
{
    bool negative = false;
    if (!shown.empty() && (shown.front() == '-' || shown.front() == '+'))
    {
        negative = shown.front() == '-';
        shown.remove_prefix(1);
    }
    // The check below also refuses ".5" (no whole digits), "12." (a point without a fraction) and
    // "1.234" (three decimals).
    const std::size_t point = shown.find('.');
    const std::string_view whole = shown.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : shown.substr(point + 1);
    const auto digits = [](std::string_view text)
    { return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    // More digits than 30 could overflow; no price the grid shows has them.
    if (whole.empty() || whole.size() > 30 || fraction.size() > 2 || !digits(whole) ||
        !digits(fraction) || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    Cents cents = 0;
    for (const char c : whole)
        cents = cents * 10 + (c - '0');
    // Two fraction digits are always appended, padding with 0. "-12.5" builds 12, then 125, then
    // 1250, and returns -1250; "12" gives 1200.
    for (std::size_t i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return negative ? -cents : cents;
}

Cents Times(std::int64_t millionths, Cents price)
{
    const Cents product = static_cast<Cents>(millionths) * price;
    const Cents half = shares::kPerShare / 2;
    // Integer division truncates toward zero, so half the divisor is added to the magnitude and
    // the sign is put back. A product of 1.5 divisors gives 2, and -1.5 divisors gives -2.
    return product >= 0 ? (product + half) / shares::kPerShare
                        : -((-product + half) / shares::kPerShare);
}

std::string FormatCents(Cents cents)
{
    const bool negative = cents < 0;
    Cents magnitude = negative ? -cents : cents;
    std::string digits;
    // The loop runs until there are at least three digits. So 5 cents becomes "005" and then
    // "0.05", and -5 becomes "-0.05".
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0 || digits.size() < 3);
    digits.insert(digits.end() - 2, '.');
    return negative ? "-" + digits : digits;
}

std::string ExchangeSuffix(std::string_view symbol)
{
    const std::size_t dot = symbol.rfind('.');
    // No dot, or a dot at the start (".L"), gives no suffix. "ABC." gives an empty suffix, which
    // the table does not hold.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string suffix(symbol.substr(dot + 1));
    // Only ASCII lowercase letters are raised, so "vod.l" yields ".L".
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    if (std::find(std::begin(kExchangeSuffixes), std::end(kExchangeSuffixes), suffix) ==
        std::end(kExchangeSuffixes))
        return {};
    return "." + suffix;
}

RowFigures FiguresOf(std::string_view symbol, std::string_view sharesText,
                     std::string_view lastShown, std::string_view changeShown,
                     std::string_view paidShown)
{
    RowFigures row;
    row.shares = shares::Parse(sharesText);
    row.exchange = ExchangeSuffix(symbol);
    if (!row.shares)
        return row;
    const std::optional<Cents> last = CentsOf(lastShown);
    // A last of "0", or text CentsOf refuses, leaves the row unpriced, with value and gains at 0.
    row.priced = last && *last != 0;
    if (!row.priced)
        return row;
    row.value = Times(*row.shares, *last);
    // An unreadable change counts as no change.
    row.dayGain = Times(*row.shares, CentsOf(changeShown).value_or(0));
    if (const std::optional<Cents> paid = CentsOf(paidShown); paid && *paid != 0)
        row.cost = Times(*row.shares, *paid);
    return row;
}

std::optional<double> Totals::DayGainPercent() const
{
    // The value before the day is the value minus the day's gain. A value of 123450 cents and a
    // gain of 1200 give 1200 / 122250 * 100 = 0.98%.
    return PercentOf(dayGain, value - dayGain);
}

std::optional<double> Totals::TotalGainPercent() const
{
    return PercentOf(totalGain, cost);
}

Adder::Adder(const std::vector<RowFigures>& rows)
{
    // Only rows holding shares decide, whether priced or not. If no row holds shares, onlyExchange
    // stays empty, and Counts then treats the exchange as the US.
    for (const RowFigures& row : rows)
    {
        if (!row.shares)
            continue;
        if (!onlyExchange)
            onlyExchange = row.exchange;
        else if (*onlyExchange != row.exchange)
        {
            onlyExchange = std::string(); // mixed: the US rows count
            break;
        }
    }
}

bool Adder::Counts(const RowFigures& row) const
{
    // When the rows were mixed, onlyExchange is the empty string, which matches only rows without
    // a suffix.
    return row.shares && row.priced && row.exchange == onlyExchange.value_or(std::string());
}

Totals Adder::AddUp(const std::vector<RowFigures>& rows) const
{
    Totals totals;
    for (const RowFigures& row : rows)
    {
        if (!row.shares)
            continue;
        totals.anyShares = true;
        // The price is checked before the exchange. So an unpriced row of another exchange counts
        // as without a price, not as another exchange.
        if (!row.priced)
        {
            ++totals.withoutPrice;
            continue;
        }
        if (!Counts(row))
        {
            ++totals.otherExchange;
            if (std::find(totals.otherExchanges.begin(), totals.otherExchanges.end(),
                          row.exchange) == totals.otherExchanges.end())
                totals.otherExchanges.push_back(row.exchange);
            continue;
        }
        ++totals.counted;
        totals.value += row.value;
        totals.dayGain += row.dayGain;
        // Cost grows only together with the total gain, so TotalGainPercent divides by the cost of
        // just those rows.
        if (const std::optional<Cents> gain = row.TotalGain())
        {
            totals.totalGain += *gain;
            totals.cost += *row.cost;
        }
    }
    return totals;
}

std::u16string TotalsText(const Totals& totals)
{
    std::string text = "Value " + FormatCents(totals.value) + "   Day Gain " +
                       WithPercent(totals.dayGain, totals.DayGainPercent()) + "   Total Gain " +
                       WithPercent(totals.totalGain, totals.TotalGainPercent());
    // Each reason appears only when its count is above 0. The first follows "Left out:", and the
    // others are joined with "; ".
    std::vector<std::string> leftOut;
    if (totals.withoutPrice > 0)
        leftOut.push_back(Rows(totals.withoutPrice) + " without a price");
    if (totals.otherExchange > 0)
    {
        std::string exchanges;
        for (const std::string& suffix : totals.otherExchanges)
            exchanges += (exchanges.empty() ? "" : ", ") + suffix;
        leftOut.push_back(Rows(totals.otherExchange) + " on other exchanges (" + exchanges +
                          "), whose currency may differ");
    }
    for (std::size_t i = 0; i < leftOut.size(); ++i)
        text += (i == 0 ? "   Left out: " : "; ") + leftOut[i];
    return platform::DecodeAnsi(text);
}

} // namespace holdings
