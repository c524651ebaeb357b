// The money of holdings: cents from shown prices, shares times prices
// rounded once per row, the totals and which rows they leave out.
#include "quotes/holdings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using namespace holdings;

namespace
{

// Shows an absent amount as "none", so a test can compare presence and amount as one string.
std::string Text(std::optional<Cents> cents)
{
    return cents ? FormatCents(*cents) : "none";
}

TEST(HoldingsTest, CentsAreReadFromShownPricesOnly)
{
    // CentsOf takes an optional sign, digits and at most two decimals, with digits on both sides
    // of the point. "12.5" gives 1250 cents. Three decimals, an exponent, inf, nan, an inner blank
    // or an empty text give nothing, with no rounding.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"1234.56", "1234.56"}, {"-0.05", "-0.05"}, {"12.5", "12.50"}, {"7", "7.00"},
        {"+3.10", "3.10"},      {"0.00", "0.00"},   {"", "none"},      {"inf", "none"},
        {"-nan", "none"},       {"1.234", "none"},  {"1e5", "none"},   {"12.", "none"},
        {".5", "none"},         {"1 000", "none"},
    };
    for (const auto& [shown, cents] : cases)
        EXPECT_EQ(Text(CentsOf(shown)), cents) << shown;
}

TEST(HoldingsTest, SharesTimesPriceRoundsHalfAwayFromZeroOnce)
{
    struct Case
    {
        std::int64_t millionths;
        Cents price;
        Cents expected;
    };
    // Shares are in millionths and the price in cents, and the product is rounded once. 333333 x
    // 1001 = 333666333 millionths of a cent, which is 333.67 cents and rounds to 334.
    const Case cases[] = {
        {1'500'000, 1, 2},    // 1.5 cents
        {1'500'000, -1, -2},  // falls round the same way down
        {500'000, 1, 1},      // exactly half a cent
        {499'999, 1, 0},      //
        {333'333, 1001, 334}, // 0.333333 x 10.01 = 3.3366...
        {100'000'000, 12150, 1'215'000},
        {0, 99999, 0},
        {999'999'999'999'999'999, 100'000'000'000, Cents{999'999'999'999'999'999} * 100'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCents(Times(c.millionths, c.price)), FormatCents(c.expected))
            << c.millionths << " x " << FormatCents(c.price);
    // FormatCents puts the sign before the amount and always prints two decimals, so -1 cent shows
    // as -0.01.
    EXPECT_EQ(FormatCents(-1), "-0.01");
    EXPECT_EQ(FormatCents(0), "0.00");
    EXPECT_EQ(FormatCents(123456), "1234.56");
}

TEST(HoldingsTest, OnlyExchangesOutsideTheUsCountAsSuffixes)
{
    // Suffixes come back in upper case. .B and .A after a US symbol give "", as do a dot with
    // nothing before or after it. Text before the symbol, as in "- note.L", does not stop the
    // suffix.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"VOD.L", ".L"}, {"RY.TO", ".TO"},   {"SAP.DE", ".DE"}, {"7203.T", ".T"},
        {"vod.l", ".L"}, {"0700.HK", ".HK"}, {"BRK.B", ""},     {"BF.A", ""},
        {"AAPL", ""},    {".L", ""},         {"X.", ""},        {"- note.L", ".L"},
    };
    for (const auto& [symbol, suffix] : cases)
        EXPECT_EQ(ExchangeSuffix(symbol), suffix) << symbol;
}

TEST(HoldingsTest, RowFiguresComeFromWhatTheRowShows)
{
    // The arguments are symbol, shares, price, change and price paid. Cost is 2.5 x 90.00 =
    // 225.00.
    const RowFigures row = FiguresOf("IBM", "2.5", "100.13", "-1.25", "90.00");
    ASSERT_TRUE(row.shares);
    EXPECT_TRUE(row.priced);
    EXPECT_EQ(FormatCents(row.value), "250.33");  // 250.325 up
    EXPECT_EQ(FormatCents(row.dayGain), "-3.13"); // -3.125 away from zero
    EXPECT_EQ(Text(row.TotalGain()), "25.33");    // 250.33 - 225.00

    const RowFigures noPrice = FiguresOf("IBM", "2.5", "", "", "90.00");
    EXPECT_TRUE(noPrice.shares);
    EXPECT_FALSE(noPrice.priced);
    EXPECT_EQ(Text(noPrice.TotalGain()), "none");
    // Empty or non-numeric shares mean the row has no shares, even with a price.
    EXPECT_FALSE(FiguresOf("IBM", "", "100.00", "1.00", "").shares);
    EXPECT_FALSE(FiguresOf("IBM", "abc", "100.00", "1.00", "").shares);
    EXPECT_EQ(Text(FiguresOf("IBM", "1", "100.00", "", "").TotalGain()), "none"); // nothing paid
}

TEST(HoldingsTest, TotalsLeaveOutRowsWithoutPriceAndOtherExchangesUnlessTheOnlyKind)
{
    const RowFigures us = FiguresOf("IBM", "10", "100.00", "1.00", "50.00");
    const RowFigures us2 = FiguresOf("KO", "1", "50.00", "-0.50", "");
    const RowFigures london = FiguresOf("VOD.L", "100", "70.00", "1.00", "60.00");
    const RowFigures toronto = FiguresOf("RY.TO", "5", "130.00", "0", "");
    const RowFigures unpriced = FiguresOf("MSFT", "3", "", "", "");
    const RowFigures none = FiguresOf("PEP", "", "170.00", "1.00", "");

    // Only IBM (1000.00) and KO (50.00) are counted. MSFT has no price, PEP has no shares and
    // counts nowhere, and VOD.L and RY.TO are on two exchanges, so both are left out. Day gain is
    // 10 x 1.00 + 1 x -0.50 = 9.50.
    const std::vector<RowFigures> mixed{us, london, unpriced, none, us2, toronto};
    const Totals totals = Adder(mixed).AddUp(mixed);
    EXPECT_TRUE(totals.anyShares);
    EXPECT_EQ(totals.counted, 2);
    EXPECT_EQ(FormatCents(totals.value), "1050.00");
    EXPECT_EQ(FormatCents(totals.dayGain), "9.50");
    EXPECT_EQ(FormatCents(totals.totalGain), "500.00"); // IBM's only: KO has no price paid
    EXPECT_EQ(FormatCents(totals.cost), "500.00");
    EXPECT_EQ(totals.withoutPrice, 1);
    EXPECT_EQ(totals.otherExchange, 2);
    EXPECT_EQ(totals.LeftOut(), 3);
    // The day percent divides by the value before the gain: 9.50 / (1050.00 - 9.50) = 0.91%. The
    // total percent divides by cost: 500 / 500 = 100%.
    EXPECT_EQ(TotalsText(totals),
              u"Value 1050.00   Day Gain 9.50 (0.91%)   Total Gain 500.00 (100.00%)   Left out: "
              u"1 row without a price; 2 rows on other exchanges (.L, .TO), whose currency may "
              u"differ");

    const std::vector<RowFigures> londonOnly{london, none};
    // When the only priced rows are on one other exchange, they are counted. The row without
    // shares is not left out.
    const Totals alone = Adder(londonOnly).AddUp(londonOnly);
    EXPECT_EQ(alone.counted, 1);
    EXPECT_EQ(alone.LeftOut(), 0);
    // 100.00 / (7000.00 - 100.00) = 1.45% and 1000.00 / 6000.00 = 16.67%.
    EXPECT_EQ(TotalsText(alone),
              u"Value 7000.00   Day Gain 100.00 (1.45%)   Total Gain 1000.00 (16.67%)");

    const std::vector<RowFigures> twoAbroad{london, toronto};
    // Two different exchanges are not one kind, so both rows stay left out.
    EXPECT_EQ(Adder(twoAbroad).AddUp(twoAbroad).otherExchange, 2);

    const std::vector<RowFigures> noShares{none};
    EXPECT_FALSE(Adder(noShares).AddUp(noShares).anyShares);

    // Nothing to divide by: no percent.
    const std::vector<RowFigures> flat{FiguresOf("X", "0", "10.00", "", "")};
    // With zero shares the value and the day's base are 0 and there is no cost, so both percents
    // are omitted.
    EXPECT_EQ(TotalsText(Adder(flat).AddUp(flat)), u"Value 0.00   Day Gain 0.00   Total Gain 0.00");
}

} // namespace
