// What the shares of a portfolio's rows are worth: per row the value, the
// day's gain and the gain over the price paid, and the portfolio's totals.
//
// Every figure is worked out from what the row shows (the last price, the
// change and the price paid as printed with two decimals) in whole cents,
// each row's figure rounded once, half away from zero; the totals add the
// rows' figures as shown, so they always equal the sum of the rows.
//
// Quotes carry no currency. The totals add what the rows show; a symbol
// with the suffix of an exchange outside the US (".L", ".TO", ...) is left
// out of them, unless every row holding shares has that same suffix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holdings
{

// An amount of money in cents; wide enough for any number of shares the
// portfolio takes times any price the grid shows.
using Cents = __int128;

// The figures of one grid row.
struct RowFigures
{
    std::optional<std::int64_t> shares; // millionths of a share; none held
    bool priced = false;                // a last price (not 0) to value the shares by
    Cents value = 0;                    // shares x last
    Cents dayGain = 0;                  // shares x change
    std::optional<Cents> cost;          // shares x price paid, when a price was paid
    std::string exchange;               // the symbol's exchange suffix (".L"), empty for the US

    std::optional<Cents> TotalGain() const
    {
        return priced && cost ? std::optional<Cents>(value - *cost) : std::nullopt;
    }
};

// The cents of a number printed with at most two decimals ("-12.5",
// "1234.56"); nothing for any other text (empty, "inf", "nan", exponents).
std::optional<Cents> CentsOf(std::string_view shown);

// `millionths` of a share times a price in cents, rounded to whole cents
// half away from zero.
Cents Times(std::int64_t millionths, Cents price);

// Cents as "%.2f" prints them: "-0.05", "1234.50".
std::string FormatCents(Cents cents);

// The suffix of an exchange outside the US that ends `symbol` (".L" of
// "VOD.L"); empty for a US symbol and for share classes such as "BRK.B".
std::string ExchangeSuffix(std::string_view symbol);

// The figures of a row from the texts the grid shows in its Last, Change
// and Paid columns (empty where the grid shows nothing) and the stored
// shares text.
RowFigures FiguresOf(std::string_view symbol, std::string_view sharesText,
                     std::string_view lastShown, std::string_view changeShown,
                     std::string_view paidShown);

struct Totals
{
    bool anyShares = false; // some row holds shares: the totals line shows
    int counted = 0;        // rows added up
    Cents value = 0;
    Cents dayGain = 0;
    Cents totalGain = 0;                     // of the counted rows with a price paid
    Cents cost = 0;                          // the price paid for those
    int withoutPrice = 0;                    // rows holding shares with no price
    int otherExchange = 0;                   // rows left out for their exchange
    std::vector<std::string> otherExchanges; // their suffixes, in row order, once each

    int LeftOut() const { return withoutPrice + otherExchange; }
    // The day's gain in percent of the value before it; of the total gain
    // in percent of the cost. Nothing when there is nothing to divide by.
    std::optional<double> DayGainPercent() const;
    std::optional<double> TotalGainPercent() const;
};

// Whether a row's figures count in the totals of `rows` (it holds shares,
// has a price and an exchange that counts).
class Adder
{
public:
    explicit Adder(const std::vector<RowFigures>& rows);
    bool Counts(const RowFigures& row) const;
    Totals AddUp(const std::vector<RowFigures>& rows) const;

private:
    std::optional<std::string> onlyExchange; // the one suffix of every holding row
};

// The totals line: "Value 1234.50   Day Gain 12.00 (0.98%)   Total Gain
// 234.50 (23.45%)", then what was left out and why.
std::u16string TotalsText(const Totals& totals);

} // namespace holdings
