// Shares per row: the typed number, the shares line in portfolios.txt and
// how the row operations keep it with its row; files without shares stay
// byte for byte, and a reader that knows no shares sees the same rows.
#include "portfolio/shares.h"

#include "datastore/line_file.h"
#include "portfolio/portfolio_file.h"
#include "portfolio/portfolio_operations.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

using namespace testing_support;

namespace
{

// Shares are parsed to an exact count of millionths: "2.5" gives 2'500'000. Up to twelve whole
// digits and six decimals are accepted, with spaces or tabs around the number. A sign, an
// exponent, group separators, inner spaces, a seventh decimal or a thirteenth whole digit refuse
// the text.
TEST(SharesTest, TypedNumbersAreReadExactlyOrRefused)
{
    struct Case
    {
        std::string_view text;
        // nullopt marks a refused text.
        std::optional<std::int64_t> millionths;
    };
    const Case cases[] = {
        {"10", 10'000'000},
        {"0", 0},
        {"2.5", 2'500'000},
        {".5", 500'000},
        {"5.", 5'000'000},
        {" 3\t", 3'000'000},
        {"0.000001", 1},
        {"000123.100000", 123'100'000},
        {"999999999999.999999", 999'999'999'999'999'999},
        {"", std::nullopt},
        {" ", std::nullopt},
        {".", std::nullopt},
        {"abc", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1e3", std::nullopt},
        {"1,000", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.0000001", std::nullopt},
        {"1000000000000", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shares::Parse(c.text), c.millionths) << c.text;
    EXPECT_EQ(shares::Parse(u"12.25"), 12'250'000);
    // The UTF-16 overload parses like the narrow one and refuses any character that is not an
    // ASCII digit, such as a superscript two.
    EXPECT_EQ(shares::Parse(u"1\u00b2"), std::nullopt);
}

TEST(SharesTest, FormatGivesTheShortestDecimalText)
{
    // The inverse of Parse: trailing zero decimals are dropped, and whole numbers have no point,
    // so 123'100'000 gives "123.1".
    EXPECT_EQ(shares::Format(0), "0");
    EXPECT_EQ(shares::Format(10'000'000), "10");
    EXPECT_EQ(shares::Format(2'500'000), "2.5");
    EXPECT_EQ(shares::Format(1), "0.000001");
    EXPECT_EQ(shares::Format(123'100'000), "123.1");
}

// A SEC line's shares come only from the line right after it, and only when that line is a SHARES
// line with the same portfolio number and symbol. MSFT gets nothing from IBM's shares, KO gets
// nothing because PEP follows it, and "10|SEC|X||" gets nothing from portfolio 1's line. Non-SEC
// lines give "".
TEST(SharesTest, SharesBelongToTheSecLineRightBeforeThemWithTheSameNumberAndSymbol)
{
    const TextLines lines{
        "0|FOLIO|A||",    "0|SEC|IBM|121.50|blue", "0|SHARES|100||IBM",
        "0|SEC|MSFT||",   "0|SHARES|5||IBM",  // another symbol's
        "0|SEC|AAPL||",   "1|SHARES|7||AAPL", // another portfolio's
        "0|SEC|KO||",     "0|SEC|PEP||",           "0|SHARES|2.5||PEP",
        "10|SEC|X||",     "1|SHARES|3||X", // "1|" is not "10|"
        "0|SEC|FOLIO|1|", "0|SHARES|4||FOLIO",
    };
    const std::string expected[] = {"", "100", "", "", "", "", "", "", "2.5", "", "", "", "4", ""};
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(shares::OfSecLine(lines, i), expected[i]) << lines[i];
    // A shares line is never a FOLIO line, whatever the symbol.
    EXPECT_EQ(FolioNameOf("0|SHARES|4||FOLIO"), std::nullopt);
}

// Each row is written as its SEC line, followed by "N|SHARES|shares||SYMBOL" only when shares are
// given. All of the portfolio's old SHARES lines are removed, including "GONE", which follows no
// row.
TEST(SharesTest, RowsAreWrittenWithSharesLinesOnlyWhereSharesAreHeld)
{
    TextLines lines{"0|FOLIO|A||", "0|SEC|OLD||", "0|SHARES|1||OLD", "0|SHARES|9||GONE"};
    ReplaceSecLines(lines, 0,
                    {{u"IBM", u"121.50", u"blue", u"100"},
                     {u"-- note --", u"", u"", u""},
                     {u"MSFT", u"", u"", u"2.5"}});
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|A||", "0|SEC|IBM|121.50|blue", "0|SHARES|100||IBM",
                                "0|SEC|-- note --||", "0|SEC|MSFT||", "0|SHARES|2.5||MSFT"}));
}

TEST(SharesTest, DeletingAndMovingRowsTakeTheirSharesAlong)
{
    // A1 and A3 each carry a SHARES line, A2 carries none, and portfolio 1's FOLIO line sits
    // between the rows.
    const TextLines start{"0|FOLIO|A||", "0|SEC|A1||", "0|SHARES|1||A1", "1|FOLIO|B||",
                          "0|SEC|A2||",  "0|SEC|A3||", "0|SHARES|3||A3"};
    TextLines lines = start;
    MoveSecLine(lines, 0, 0, 1);
    // A1 and its shares change places with A2 as one block. A2 takes A1's position, and A1 with
    // its shares fills A2's position after "1|FOLIO|B||".
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|A||", "0|SEC|A2||", "1|FOLIO|B||", "0|SEC|A1||",
                                "0|SHARES|1||A1", "0|SEC|A3||", "0|SHARES|3||A3"}));
    MoveSecLine(lines, 0, 2, -1);
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|A||", "0|SEC|A2||", "1|FOLIO|B||", "0|SEC|A3||",
                                "0|SHARES|3||A3", "0|SEC|A1||", "0|SHARES|1||A1"}));
    // Rows are counted from 0 within the portfolio, so row 2 is the last one and row 0 the first.
    // Moving past either end leaves the lines unchanged.
    MoveSecLine(lines, 0, 2, 1); // no row after the last
    MoveSecLine(lines, 0, 0, -1);
    EXPECT_EQ(lines[1], "0|SEC|A2||");

    lines = start;
    DeleteSecLine(lines, 0, 0);
    // After the first delete, A3 is row 1. Each delete removes the row's SHARES line along with
    // it.
    DeleteSecLine(lines, 0, 1);
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|A||", "1|FOLIO|B||", "0|SEC|A2||"}));
}

TEST(SharesTest, PortfolioMovesAndRegroupingKeepSharesAfterTheirRows)
{
    TextLines lines{"0|FOLIO|A||", "1|FOLIO|B||",      "1|SEC|KO||",
                    "0|SEC|IBM||", "0|SHARES|10||IBM", "1|SHARES|2||KO"};
    MovePortfolio(lines, 0, 1, 2);
    // The moved portfolios come out grouped, and each SHARES line is renumbered with its row and
    // placed right after it.
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|B||", "0|SEC|KO||", "0|SHARES|2||KO", "1|FOLIO|A||",
                                "1|SEC|IBM||", "1|SHARES|10||IBM"}));
    DeletePortfolio(lines, 0, 1);
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|A||", "0|SEC|IBM||", "0|SHARES|10||IBM"}));
}

// How a build without shares reads rows: the SEC lines by their prefix, the
// Portfolio Config cells by counting separators, the quote grid's price
// paid by the C library's conversion of field 4 and its notes after the
// last separator.
struct OldRow
{
    std::string symbol;
    std::string priceCell;
    std::string notesCell;
    double paid = 0;
    std::string gridNotes;
    bool bad = false;
    friend bool operator==(const OldRow&, const OldRow&) = default;
};

// Lines are selected by the text prefix "N|SEC", so SHARES lines are never read as rows. Fields
// are counted by '|': field 3 is the symbol and field 4 the price. For "0|SEC|IBM|121.50|x" the
// reader gives symbol "IBM", price "121.50", paid 121.5 and notes "x".
std::vector<OldRow> ReadAsBefore(const TextLines& lines, unsigned folio)
{
    std::vector<OldRow> rows;
    for (const std::string& line : lines)
    {
        if (!line.starts_with(std::to_string(folio) + "|SEC"))
            continue;
        OldRow& row = rows.emplace_back();
        int field = 1;
        std::string buffer;
        std::string fourth;
        for (const char c : line)
        {
            if (c != '|')
            {
                buffer.push_back(c);
                continue;
            }
            if (field == 3)
                row.symbol = buffer;
            else if (field == 4)
                row.priceCell = fourth = buffer;
            buffer.clear();
            ++field;
        }
        // bad is set unless the line had exactly four separators.
        row.bad = field != 5;
        row.notesCell = buffer;
        row.paid = std::strtod(fourth.c_str(), nullptr);
        // The grid's notes run from the last separator on, and the notes cell from the fourth.
        // They differ only when a line has more fields.
        row.gridNotes = line.substr(line.rfind('|') + 1);
    }
    return rows;
}

TEST(SharesTest, AFileWithSharesReadsAsBeforeWithoutThem)
{
    const TextLines withShares{
        "0|FOLIO|Tech||",     "0|SEC|IBM|121.50|bought in March",
        "0|SHARES|100||IBM",  "0|SEC|- comment||x",
        "0|SEC|MSFT||",       "0|SHARES|2.5||MSFT",
        "1|FOLIO|Other||",    "1|SEC|KO|55|",
        "1|SHARES|0.125||KO",
    };
    TextLines withoutShares;
    for (const std::string& line : withShares)
        if (line.find("|SHARES|") == std::string::npos)
            withoutShares.push_back(line);
    // The rows read for each portfolio must match field for field whether or not the SHARES lines
    // are present.
    for (const unsigned folio : {0u, 1u})
    {
        const std::vector<OldRow> rows = ReadAsBefore(withShares, folio);
        EXPECT_EQ(rows, ReadAsBefore(withoutShares, folio));
        for (const OldRow& row : rows)
            EXPECT_FALSE(row.bad) << row.symbol;
    }
    TextLines names;
    for (const std::string& line : withShares)
        if (const std::optional<std::string> name = FolioNameOf(line))
            names.push_back(*name);
    EXPECT_EQ(names, (TextLines{"Tech", "Other"}));
    // Kept where they are by a regrouping that knows nothing of them.
    TextLines regrouped = withShares;
    // The lines are already grouped, so regrouping with 1 as the highest portfolio leaves every
    // line, SHARES lines included, in place.
    RegroupPortfolioLines(regrouped, 1);
    EXPECT_EQ(regrouped, withShares);
}

TEST(SharesTest, AFileWithoutSharesSavesByteForByteAfterItsRowsAreWrittenBack)
{
    const std::string bytes = "0|FOLIO|Default||\n0|SEC|- comment||Symbol: x\n"
                              "0|SEC|IBM|121.50|bought in March\n1|FOLIO|B||\n1|SEC|-||\n";
    TempDir dir;
    dir.Write("portfolios.txt", bytes);
    TextLines lines;
    ASSERT_TRUE(LoadTextLines(dir.Path() / "portfolios.txt", lines));
    for (const int folio : {0, 1})
    {
        std::vector<SecRowTexts> rows;
        // Each SEC line is split back into its cells and written again with empty shares, so no
        // SHARES line is added.
        for (const std::size_t at : SecLinePositions(lines, static_cast<unsigned>(folio)))
        {
            const std::string& line = lines[at];
            // field(n) starts after the n-th '|', so field(2) is the symbol of
            // "0|SEC|IBM|121.50|x". Field 4 runs to the end of the line, so notes that hold a bar
            // stay whole.
            const auto field = [&line](int n)
            {
                std::size_t start = 0;
                for (int i = 0; i < n; ++i)
                    start = line.find('|', start) + 1;
                const std::size_t end = n == 4 ? line.size() : line.find('|', start);
                return std::u16string(line.begin() + static_cast<std::ptrdiff_t>(start),
                                      line.begin() + static_cast<std::ptrdiff_t>(end));
            };
            rows.push_back({field(2), field(3), field(4), u""});
        }
        // ReplaceSecLines appends the rows at the end of the vector, after both FOLIO lines.
        ReplaceSecLines(lines, folio, rows);
    }
    // Regrouping puts each portfolio's rows back after its FOLIO line. That restores the original
    // order, and the saved bytes must then match the input, final newline included.
    RegroupPortfolioLines(lines, 1);
    ASSERT_TRUE(SaveTextLines(dir.Path() / "portfolios.txt", lines));
    EXPECT_EQ(dir.Read("portfolios.txt"), bytes);
}

} // namespace
