/*
 * Checks the quote grid off screen: the columns SetupQuoteGrid builds, the texts and colours
 * FillQuoteGrid derives from a portfolio's SEC and SHARES lines and the stored quote lines, the
 * holding columns with their totals, and how stored layouts and profiles decide which columns
 * show. Each test runs on a profile file in dir set as the app profile, with a grid whose columns
 * are set up before any fill. Painting goes to a RecordingTarget, so each cell's text and colours
 * can be read without a screen. Fill writes portfolio 1 as one FOLIO line plus SEC lines; tests
 * that need SHARES lines or other portfolios set the store directly.
 */
#include "quotes/quote_grid.h"

#include "gridctrl/grid_fixture.h"
#include "gridctrl/layout_section_profiles.h"
#include "platform/profile/profile_store.h"
#include "platform/text/code_page.h"
#include "portfolio/portfolio_file.h"
#include "quotes/quote_line.h"
#include "support/temp_dir.h"

#include "platform/ui/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace platform;
using namespace quote_grid;
using grid_testing::RecordingTarget;

namespace
{

// The classic light rise, fall, grey Symbol-column and alternate-row colours; kBlack and kWhite
// are read once from the system colours when the test program starts.
constexpr COLORREF kGreen = RGB(0, 127, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(225, 225, 225);
constexpr COLORREF kYellow = RGB(255, 255, 200);
const COLORREF kBlack = platform::GetSysColor(platform::COLOR_WINDOWTEXT);
const COLORREF kWhite = platform::GetSysColor(platform::COLOR_WINDOW);

class QuoteGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppProfile(std::make_unique<ProfileStore>(
            dir / "Brindle.reg", u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle"));
        parent.Create(CreateParams{.rect = RECT{0, 0, 1600, 1200}});
        grid.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL |
                                          LVS_SHOWSELALWAYS,
                                 .rect = RECT{0, 0, 1500, 24 + 40 * 20},
                                 .parent = parent.Handle(),
                                 .id = 1001});
        grid.SetupQuoteGrid();
    }
    void TearDown() override { SetAppProfile(nullptr); }

    // Fills portfolio 1 from SEC lines (after "1|SEC|") and quote lines.
    void Fill(const std::vector<std::string>& entries, TextLines quoteLines)
    {
        store.folioLines = {"1|FOLIO|Main||"};
        for (const std::string& entry : entries)
            store.folioLines.push_back("1|SEC|" + entry);
        store.symbolLines = std::move(quoteLines);
        grid.FillQuoteGrid(store, 1);
    }

    std::vector<std::u16string> RowTexts(int row) const
    {
        std::vector<std::u16string> texts;
        // Only columns 1 to 17: hidden column 0 and the four holding columns are left out.
        for (int column = 1; column <= 17; ++column)
            texts.push_back(grid.GetItemText(row, column));
        return texts;
    }

    RecordingTarget Paint()
    {
        RecordingTarget target;
        grid.Paint(&target);
        return target;
    }

    // Text colours painted in a row, for the columns that are not black.
    std::vector<std::pair<int, COLORREF>> Coloured(const RecordingTarget& painted, int row) const
    {
        std::vector<std::pair<int, COLORREF>> coloured;
        for (int column = 1; column <= 17; ++column)
            if (painted.At(row, column).textColour != kBlack)
                coloured.emplace_back(column, painted.At(row, column).textColour);
        return coloured;
    }

    testing_support::TempDir dir;
    Window parent;
    myGridCtrl grid;
    DataStore store;
};

// There are 22 columns: hidden column 0, seventeen data columns and four holding columns. The
// holding columns stay hidden, with their widths kept in savedWidth, until a row holds shares.
// Full-row select is off. Alternate rows are black on yellow, and no other row colour is set.
TEST_F(QuoteGridTest, SetupBuildsSeventeenColumnsAndTheColumnState)
{
    const std::vector<std::tuple<std::u16string, int, int>> expected{
        {u"Symbol", LVCFMT_LEFT, 60},      {u"Day Low", LVCFMT_RIGHT, 60},
        {u"Day High", LVCFMT_RIGHT, 60},   {u"Last", LVCFMT_RIGHT, 60},
        {u"Change", LVCFMT_RIGHT, 60},     {u"Chng %", LVCFMT_RIGHT, 60},
        {u"Paid", LVCFMT_RIGHT, 60},       {u"Gain %", LVCFMT_RIGHT, 60},
        {u"Prv. Cls", LVCFMT_RIGHT, 60},   {u"52w. Lo", LVCFMT_RIGHT, 60},
        {u"52w. Hi", LVCFMT_RIGHT, 60},    {u"Price Time", LVCFMT_RIGHT, 60},
        {u"52w Date", LVCFMT_LEFT, 60},    {u"Yield", LVCFMT_RIGHT, 40},
        {u"Notes", LVCFMT_LEFT, 300},      {u"D% Rng", LVCFMT_RIGHT, 60},
        {u"Y% Rng", LVCFMT_RIGHT, 60},     {u"Shares", LVCFMT_RIGHT, 60},
        {u"Value", LVCFMT_RIGHT, 70},      {u"Day Gain", LVCFMT_RIGHT, 60},
        {u"Total Gain", LVCFMT_RIGHT, 70},
    };
    ASSERT_EQ(grid.GetColumnCount(), 22);
    EXPECT_FALSE(grid.IsColumnShown(0));
    for (int column = 1; column <= 21; ++column)
    {
        LVCOLUMN info{.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM};
        ASSERT_TRUE(grid.GetColumn(column, info));
        const auto& [caption, format, width] = expected[static_cast<std::size_t>(column - 1)];
        EXPECT_EQ(info.text, caption);
        // fmt & 3 keeps only the justification bits (left, right or centre).
        EXPECT_EQ(info.fmt & 3, format) << column;
        // The given width, or the caption's own where that is wider.
        EXPECT_EQ(column > 17 ? grid.ColumnTraitAt(column)->savedWidth : info.cx,
                  std::max(width, MeasureTextWidth(caption) + 12))
            << column;
        EXPECT_EQ(info.iSubItem, column);
        // The holding columns wait for a row with shares.
        EXPECT_EQ(grid.IsColumnShown(column), column <= 17) << column;
    }
    EXPECT_EQ(grid.GetExtendedStyle() & LVS_EX_FULLROWSELECT, 0u);

    auto* section = dynamic_cast<CLayoutSectionAppProfile*>(grid.ColumnState());
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->ViewName(), u"GridConfig");
    EXPECT_EQ(section->ProfileNames(), (std::vector<std::u16string>{u"Default", u"Special"}));

    auto* trait = dynamic_cast<CRowTraitText*>(&grid.BaseRowTrait());
    ASSERT_NE(trait, nullptr);
    EXPECT_EQ(trait->altTextColour, RGB(0, 0, 0));
    EXPECT_EQ(trait->altBackColour, kYellow);
    EXPECT_EQ(trait->rowTextColour, kNoColour);
    EXPECT_EQ(trait->rowBackColour, kNoColour);
}

// Prv. Cls 10.00 = 11.25 - 1.25, so Chng % 1.25 / 10 = 12.50; Gain % (11.25 - 10) / 10 = 12.50; D%
// Rng (11.25 - 9.75) / (12.5 - 9.75) = 54.5 shows as 55; Y% Rng 1.75 / 3 = 58.3 shows as 58. Only
// Change, Chng % and Gain % are green; the Symbol cell has a grey background.
TEST_F(QuoteGridTest, AFullRowShowsEveryDerivedColumn)
{
    Fill({"AAPL|10|my note"}, {"AAPL|9.75|12.5|11.25|1.25|9.5|12.50|14:07:09|03/05/2021|1.5"});
    ASSERT_EQ(grid.GetItemCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 0), u"r");
    EXPECT_EQ(RowTexts(0), (std::vector<std::u16string>{
                               u"AAPL", u"9.75", u"12.50", u"11.25", u"1.25", u"12.50", u"10.00",
                               u"12.50", u"10.00", u"9.50", u"12.50", u"14:07:09", u"03/05/21",
                               u"1.50", u"my note", u"55", u"58"}));
    const RecordingTarget painted = Paint();
    EXPECT_EQ(Coloured(painted, 0),
              (std::vector<std::pair<int, COLORREF>>{{5, kGreen}, {6, kGreen}, {8, kGreen}}));
    EXPECT_EQ(painted.At(0, 1).backColour, kGrey);
    EXPECT_EQ(painted.At(0, 2).backColour, kWhite);
}

// Row A: previous close 11 + 1 = 12, Chng % -1 / 12 = -8.33, Gain % (11 - 20) / 20 = -45.00, day
// range (11 - 10) / 4 = 25. A range of 25 is red like -25, 75 is green like 125, and 50 takes no
// colour. Paid 0 leaves Gain % uncoloured in rows B to E.
TEST_F(QuoteGridTest, FallsAreRedAndRangesColourAtTheirQuarters)
{
    Fill({"A|20|", "B|0|", "C|0|", "D|0|", "E|0|"},
         {
             "A|10|14|11|-1|10|14|t|d|",  // day and year at 25%: red
             "B|10|14|13|0.5|10|14|t|d|", // 75%: green
             "C|10|14|12|0|10|14|t|d|",   // 50%: no colour
             "D|10|14|9|0|10|14|t|d|",    // below the day's low
             "E|10|14|15|0|10|14|t|d|",   // above the day's high
         });
    EXPECT_EQ(RowTexts(0)[kChangePercent - 1], u"-8.33");
    EXPECT_EQ(RowTexts(0)[kGainPercent - 1], u"-45.00");
    EXPECT_EQ(RowTexts(0)[kDayRange - 1], u"25");
    EXPECT_EQ(RowTexts(1)[kYearRange - 1], u"75");
    EXPECT_EQ(RowTexts(2)[kDayRange - 1], u"50");
    EXPECT_EQ(RowTexts(3)[kDayRange - 1], u"-25");
    EXPECT_EQ(RowTexts(4)[kDayRange - 1], u"125");
    const RecordingTarget painted = Paint();
    using Colours = std::vector<std::pair<int, COLORREF>>;
    EXPECT_EQ(Coloured(painted, 0),
              (Colours{{5, kRed}, {6, kRed}, {8, kRed}, {16, kRed}, {17, kRed}}));
    EXPECT_EQ(Coloured(painted, 1),
              (Colours{{5, kGreen}, {6, kGreen}, {16, kGreen}, {17, kGreen}}));
    EXPECT_EQ(Coloured(painted, 2), Colours{});
    EXPECT_EQ(Coloured(painted, 3), (Colours{{16, kRed}, {17, kRed}}));
    EXPECT_EQ(Coloured(painted, 4), (Colours{{16, kGreen}, {17, kGreen}}));
}

TEST_F(QuoteGridTest, ColoursStayWithTheirRowsWhenTheGridSorts)
{
    Fill({"A|20|", "B|0|", "C|0|"}, {
                                        "A|10|14|11|-1|10|14|t|d|",
                                        "B|10|14|13|0.5|10|14|t|d|",
                                        "C|10|14|12|0|10|14|t|d|",
                                    });
    // A descending sort puts C, B, A in rows 0 to 2, and each row's colours move with its symbol.
    ASSERT_TRUE(grid.SortByColumn(kSymbol, false));
    EXPECT_EQ(grid.GetItemText(0, kSymbol), u"C");
    const RecordingTarget painted = Paint();
    using Colours = std::vector<std::pair<int, COLORREF>>;
    EXPECT_EQ(Coloured(painted, 0), Colours{});
    EXPECT_EQ(Coloured(painted, 1),
              (Colours{{5, kGreen}, {6, kGreen}, {16, kGreen}, {17, kGreen}}));
    EXPECT_EQ(Coloured(painted, 2),
              (Colours{{5, kRed}, {6, kRed}, {8, kRed}, {16, kRed}, {17, kRed}}));
}

// The background alternates by row index, white on even rows and yellow on odd rows; a comment row
// (a symbol that starts with "-", with or without a space) is grey over that, so row 4 is white
// again; the Symbol column is grey on every row.
TEST_F(QuoteGridTest, RowColoursCombineAlternateCommentAndSymbolColumn)
{
    Fill({"A|1|", "B|1|", "- comment||a note", "-x||", "C|1|"}, {});
    const RecordingTarget painted = Paint();
    const std::vector<COLORREF> backs{kWhite, kYellow, kGrey, kGrey, kWhite};
    for (int row = 0; row < 5; ++row)
    {
        EXPECT_EQ(painted.At(row, kSymbol).backColour, kGrey) << row;
        EXPECT_EQ(painted.At(row, kNotes).backColour, backs[static_cast<std::size_t>(row)]) << row;
        EXPECT_EQ(painted.At(row, kLast).textColour, kBlack) << row;
    }
    EXPECT_EQ(RowTexts(2)[kSymbol - 1], u"- comment");
    EXPECT_EQ(RowTexts(2)[kNotes - 1], u"a note");
}

TEST_F(QuoteGridTest, EdgeCasesOfTheDerivedColumns)
{
    struct Case
    {
        const char* entry;
        const char* quoteLine; // nullptr: none stored
        std::vector<std::pair<int, std::u16string>> cells;
    };
    // In case N, Gain % comes from the last price before rounding: (2.125 - 3) / 3 = -29.17, where
    // the shown 2.12 would give -29.33.
    const std::vector<Case> cases{
        // No stored line: symbol, paid and note only.
        {"NEW|12.5|watch",
         nullptr,
         {{kSymbol, u"NEW"},
          {kPaid, u"12.50"},
          {kGainPercent, u""},
          {kNotes, u"watch"},
          {kPriceTime, u""},
          {kLast, u""}}},
        // A change of 0 leaves Change and Chng % empty.
        {"Z|0|",
         "Z|1|2|1.5|0.00|||t||",
         {{kChange, u""}, {kChangePercent, u""}, {kPreviousClose, u"1.50"}}},
        // A previous close of 0 or less: no Prv. Cls, but Chng % still.
        {"P|0|", "P|1|2|1|2|||t||", {{kPreviousClose, u""}, {kChangePercent, u"-200.00"}}},
        {"Q|0|", "Q|1|2|1|1|||t||", {{kPreviousClose, u""}, {kChangePercent, u"inf"}}},
        // A 52-week line has no day range; an AlphaVantage line no year range.
        {"W|0|",
         "W|||11.25|-0.25|9.50|12.50|14:07:09b|03/05/2021|",
         {{kDayRange, u""}, {kYearRange, u"58"}, {kPriceTime, u"14:07:09b"}, {kDayLow, u""}}},
        {"V|0|",
         "V|9.75|12.50|11.25|1.25||||03/05/2021|",
         {{kDayRange, u"55"}, {kYearRange, u""}, {kLow52, u""}, {kDate52, u"03/05/21"}}},
        {"T|0|", "T|0|0|0|0.00|||0||", {{kPriceTime, u"0"}, {kDayLow, u"0.00"}}},
        // Short dates stay; a five-character one loses its middle.
        {"S|0|", "S||||||||3/5|", {{kDate52, u"3/5"}}},
        {"R|0|", "R||||||||12345|", {{kDate52, u"145"}}},
        // A yield of 0 or none, and a paid price of 0, show nothing.
        {"Y|0|", "Y|||5||||||0.00", {{kYield, u""}, {kPaid, u""}, {kGainPercent, u""}}},
        {"X|abc|", "X|||5||||||2", {{kYield, u"2.00"}, {kPaid, u""}}},
        // Numbers keep to two decimals, whatever the service sent.
        {"N|3|",
         "N|1.005|x|2.125|||||",
         {{kDayLow, u"1.00"}, {kDayHigh, u"0.00"}, {kLast, u"2.12"}, {kGainPercent, u"-29.17"}}},
        // Lines of other lengths: missing fields are empty, surplus ignored.
        {"F|0|", "F|1|2", {{kDayLow, u"1.00"}, {kDayHigh, u"2.00"}, {kLast, u""}}},
        {"G|0|", "G|1|2|3|4|5|6|7|8|9|10|11", {{kYield, u"9.00"}, {kNotes, u""}}},
    };
    for (const Case& c : cases)
    {
        // Each case refills the same grid; a count of one shows that the previous case's row is
        // gone.
        Fill({c.entry}, c.quoteLine ? TextLines{c.quoteLine} : TextLines{});
        ASSERT_EQ(grid.GetItemCount(), 1) << c.entry;
        for (const auto& [column, text] : c.cells)
            EXPECT_EQ(grid.GetItemText(0, column), text) << c.entry << " column " << column;
    }
}

// Only lines whose portfolio field is exactly "1" and whose kind is exactly "SEC" make rows, in
// file order: "11|SEC" and "1|SECRET" are skipped, and the repeated AB makes two rows. Each symbol
// takes its first stored line (AB shows 1.00, not 2.00), the "ABC" line does not match AB, and
// "aapl" matches only the lowercase line. Portfolio 3 has no lines, so the grid and CellColours
// end up empty.
TEST_F(QuoteGridTest, FillTakesThePortfolioInOrderAndTheFirstStoredLine)
{
    store.folioLines = {
        "1|FOLIO|Main||", "2|FOLIO|Other||", "1|SEC|AB|0|",      "2|SEC|XX|0|", "1|SECRET|skip",
        "11|SEC|YY|0|",   "1|SEC|aapl|0|",   "1|SEC|AB|0|again", "1|SEC|ABC",
    };
    store.symbolLines = {"ABC|1|1|3|||||", "AB|1|1|1|||||", "AB|2|2|2|||||", "aapl|4|4|4|||||",
                         "AB"};
    grid.FillQuoteGrid(store, 1);
    ASSERT_EQ(grid.GetItemCount(), 4);
    const std::vector<std::pair<std::u16string, std::u16string>> expected{
        {u"AB", u"1.00"}, {u"aapl", u"4.00"}, {u"AB", u"1.00"}, {u"ABC", u"3.00"}};
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ(grid.GetItemText(row, kSymbol), expected[static_cast<std::size_t>(row)].first);
        EXPECT_EQ(grid.GetItemText(row, kLast), expected[static_cast<std::size_t>(row)].second);
    }
    EXPECT_EQ(grid.GetItemText(3, kNotes), u"ABC"); // no field after the symbol
    // CellColours keeps one entry for each row.
    EXPECT_EQ(grid.CellColours().size(), 4u);

    grid.FillQuoteGrid(store, 3);
    EXPECT_EQ(grid.GetItemCount(), 0);
    EXPECT_TRUE(grid.CellColours().empty());
}

// The fill's lookup gives what a scan of symbolLines for the first line of
// the symbol gives, over symbols that share prefixes, differ in case, repeat
// or have lines without any "|".
TEST_F(QuoteGridTest, FillFindsWhatAScanFinds)
{
    const std::vector<std::string> names{"A", "AB", "ABC", "ab", "B", "B.X", "C-1", "ZZZZ"};
    // A fixed seed draws the same twenty rounds on every run.
    std::mt19937 random(7);
    const auto pick = [&] { return names[random() % names.size()]; };
    for (int round = 0; round < 20; ++round)
    {
        TextLines quoteLines;
        for (int i = 0; i < 12; ++i)
        {
            const std::string name = pick();
            // About one line in six is the bare name with no "|"; the others put i in the Last
            // field, so the Last text shows which line the fill found.
            quoteLines.push_back(random() % 6 == 0 ? name
                                                   : name + "|||" + std::to_string(i) + "||||||");
        }
        std::vector<std::string> entries;
        for (int i = 0; i < 8; ++i)
            entries.push_back(pick() + "|0|");
        Fill(entries, quoteLines);
        ASSERT_EQ(grid.GetItemCount(), 8);
        for (int row = 0; row < 8; ++row)
        {
            const std::string symbol = NarrowText(grid.GetItemText(row, kSymbol));
            const std::optional<std::string> scanned = FindSymbolLine(store, symbol);
            // The expected Last is the found line's fourth field, formatted as the grid formats
            // prices; when no line is found it is empty.
            const std::u16string last =
                scanned ? myGridCtrl::FormatPriceText(SplitQuoteFields(*scanned)[3]) : u"";
            EXPECT_EQ(grid.GetItemText(row, kLast), last) << symbol;
        }
    }
}

TEST_F(QuoteGridTest, RefillingGivesTheSameRowsAndColours)
{
    // Refilling from the same store must paint every cell with the same text and colours and leave
    // one CellColours entry for each of the three rows.
    Fill({"A|20|", "B|1|x", "- c||"}, {"A|10|14|11|-1|10|14|t|d|", "B|10|14|13|0.5|10|14|t|d|"});
    const RecordingTarget first = Paint();
    grid.FillQuoteGrid(store, 1);
    const RecordingTarget second = Paint();
    ASSERT_EQ(first.cells.size(), second.cells.size());
    for (const auto& [at, cell] : first.cells)
    {
        const grid_testing::Painted& again = second.cells.at(at);
        EXPECT_EQ(cell.text, again.text);
        EXPECT_EQ(cell.textColour, again.textColour);
        EXPECT_EQ(cell.backColour, again.backColour);
    }
    EXPECT_EQ(grid.CellColours().size(), 3u);
}

// A grid grouped by the user stays grouped when the quotes come in: the
// refilled rows are in their groups and show, a collapsed group stays so.
TEST_F(QuoteGridTest, RefillingKeepsTheGrouping)
{
    // A and C share note x and B has y; after the collapse of y and a refill, grouping stays on
    // Notes, and only rows 0 and 2 (A and C) are painted.
    Fill({"A|20|x", "B|1|y", "C||x"}, {});
    ASSERT_TRUE(grid.GroupRowsByColumn(quote_grid::kNotes));
    ASSERT_TRUE(grid.ChangeGroupState(grid.GroupIds()[1], LVGS_COLLAPSED)); // "y"
    grid.FillQuoteGrid(store, 1);
    EXPECT_EQ(grid.groupColumn, quote_grid::kNotes);
    std::vector<std::u16string> headers;
    for (const int id : grid.GroupIds())
        headers.push_back(grid.GroupHeaderText(id));
    EXPECT_EQ(headers, (std::vector<std::u16string>{u"x", u"y"}));
    std::set<int> paintedRows;
    for (const auto& [at, cell] : Paint().cells)
        paintedRows.insert(at.first);
    EXPECT_EQ(paintedRows, (std::set<int>{0, 2}));
}

// --- holdings -------------------------------------------------------------------

std::vector<std::u16string> HoldingTexts(const myGridCtrl& grid, int row)
{
    std::vector<std::u16string> texts;
    // The four holding columns run from kShares to kTotalGain with no gap.
    for (int column = kShares; column <= kTotalGain; ++column)
        texts.push_back(grid.GetItemText(row, column));
    return texts;
}

// AAPL: 4 x 11.25 = 45.00, day gain 4 x 1.25 = 5.00, total (11.25 - 10) x 4 = 5.00. MSFT: 2 x 250
// = 500.00, -10.00 and (250 - 300) x 2 = -100.00. KO has no paid price, so its total is empty. The
// totals count AAPL, MSFT and KO: value 635, day gain -5 against 640 before the change is -0.78%,
// total gain -95 against a cost of 40 + 600 = 640 is -14.84%. IBM has no shares and is in neither
// count.
TEST_F(QuoteGridTest, HoldingColumnsShowWhatTheSharesAreWorthColouredBySign)
{
    store.folioLines = {"1|FOLIO|Main||",     "1|SEC|AAPL|10|",   "1|SHARES|4||AAPL",
                        "1|SEC|MSFT|300|",    "1|SHARES|2||MSFT", "1|SEC|KO||",
                        "1|SHARES|1.5||KO",   "1|SEC|IBM|1|",     "1|SEC|- note||",
                        "1|SHARES|3||- note", "1|SEC|PEP||",      "1|SHARES|7||PEP"};
    store.symbolLines = {"AAPL|9.75|12.5|11.25|1.25|9.5|12.50|14:07:09|03/05/2021|1.5",
                         "MSFT|1|2|250|-5|||||", "KO|1|2|60|0|||||", "IBM|1|2|100|1|||||"};
    grid.FillQuoteGrid(store, 1);
    ASSERT_EQ(grid.GetItemCount(), 6);
    const std::vector<std::vector<std::u16string>> expected{
        {u"4", u"45.00", u"5.00", u"5.00"},
        {u"2", u"500.00", u"-10.00", u"-100.00"},
        {u"1.5", u"90.00", u"0.00", u""}, // nothing paid
        {u"", u"", u"", u""},             // no shares
        {u"3", u"", u"", u""},            // a comment has no price
        {u"7", u"", u"", u""},            // no quote yet
    };
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(HoldingTexts(grid, row), expected[static_cast<std::size_t>(row)]) << row;
    const RecordingTarget painted = Paint();
    const auto colour = [&](int row, int column) { return painted.At(row, column).textColour; };
    EXPECT_EQ(colour(0, kDayGain), kGreen);
    EXPECT_EQ(colour(0, kTotalGain), kGreen);
    EXPECT_EQ(colour(1, kDayGain), kRed);
    EXPECT_EQ(colour(1, kTotalGain), kRed);
    EXPECT_EQ(colour(2, kDayGain), kBlack);
    EXPECT_EQ(colour(0, kValue), kBlack);
    const holdings::Totals& totals = grid.Totals();
    EXPECT_EQ(totals.counted, 3);
    EXPECT_EQ(totals.withoutPrice, 2);
    EXPECT_EQ(holdings::TotalsText(totals),
              u"Value 635.00   Day Gain -5.00 (-0.78%)   Total Gain -95.00 (-14.84%)   Left out: "
              u"2 rows without a price");
}

TEST_F(QuoteGridTest, TotalsEqualTheSumOfTheRowsAsShownWithFractionalShares)
{
    // Prices whose shown text rounds, and shares whose products fall on and
    // around half cents.
    store.folioLines = {"1|FOLIO|Main||"};
    store.symbolLines.clear();
    // Products such as 0.000001 x 5000 = 0.005 fall exactly on a half cent.
    const char* const shares[] = {"0.333333", "2.5", "1.000001", "0.5", "12.125", "3", "0.000001"};
    const char* const quotes[] = {"10.01", "0.125", "99.995", "0.01", "33.333", "1.115", "5000"};
    const char* const changes[] = {"0.015", "-0.005", "-1.125", "0.01", "-0.335", "0.125", "1"};
    const char* const paid[] = {"9.999", "0.2", "100", "", "30.001", "1.0", "4000"};
    for (std::size_t i = 0; i < std::size(shares); ++i)
    {
        const std::string symbol = "S" + std::to_string(i);
        store.folioLines.push_back("1|SEC|" + symbol + "|" + paid[i] + "|");
        store.folioLines.push_back("1|SHARES|" + std::string(shares[i]) + "||" + symbol);
        store.symbolLines.push_back(symbol + "|1|2|" + quotes[i] + "|" + changes[i] + "|||||");
    }
    grid.FillQuoteGrid(store, 1);
    ASSERT_EQ(grid.GetItemCount(), static_cast<int>(std::size(shares)));
    holdings::Cents value = 0;
    holdings::Cents dayGain = 0;
    holdings::Cents totalGain = 0;
    for (int row = 0; row < grid.GetItemCount(); ++row)
    {
        // Each shown text is read back as cents, and an empty cell counts as 0; the char16_t text
        // is narrowed one code unit at a time.
        const auto cents = [&](int column)
        {
            const std::u16string text = grid.GetItemText(row, column);
            return holdings::CentsOf(std::string(text.begin(), text.end())).value_or(0);
        };
        value += cents(kValue);
        dayGain += cents(kDayGain);
        totalGain += cents(kTotalGain);
    }
    const holdings::Totals& totals = grid.Totals();
    EXPECT_EQ(holdings::FormatCents(totals.value), holdings::FormatCents(value));
    EXPECT_EQ(holdings::FormatCents(totals.dayGain), holdings::FormatCents(dayGain));
    EXPECT_EQ(holdings::FormatCents(totals.totalGain), holdings::FormatCents(totalGain));
    // From what the rows show: 2.5 x 0.12 (0.125 shows as 0.12), not 2.5 x 0.125.
    EXPECT_EQ(grid.GetItemText(1, kLast), u"0.12");
    EXPECT_EQ(grid.GetItemText(1, kValue), u"0.30");
    EXPECT_EQ(grid.GetItemText(0, kValue), u"3.34"); // 0.333333 x 10.01 = 3.3366...
    EXPECT_EQ(grid.GetItemText(6, kValue), u"0.01"); // 0.000001 x 5000.00 = half a cent
}

// A layout stored before the holding columns existed: the seventeen, Notes
// moved to the front and wider.
void StoreOldLayout(std::u16string_view section)
{
    // Notes (15) comes first, then 1 to 14, 16 and 17; Notes is stored 222 wide and the others 61,
    // with a count of 17.
    std::vector<int> order{15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17};
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        const std::u16string n = DecodeAnsi(std::to_string(k));
        AppProfile().WriteProfileString(section, u"ColumnData_" + n,
                                        DecodeAnsi(std::to_string(order[k])));
        AppProfile().WriteProfileString(section, u"ColumnWidth_" + n,
                                        order[k] == 15 ? u"222" : u"61");
    }
    AppProfile().WriteProfileString(section, u"ColumnCount", u"17");
}

std::vector<int> ShownOrder(const myGridCtrl& grid)
{
    return grid.ShownColumns();
}

// The old layout comes back with its order and Notes width; a row with shares appends the four
// holding columns at the end without writing the layout, and a fill with no rows takes them away
// again. They are shown only because of the rows, never chosen by hand, so HoldingColumnsDecided
// stays false.
TEST_F(QuoteGridTest, ALayoutFromBeforeShowsHoldingColumnsAtTheEndWhenRowsHoldShares)
{
    StoreOldLayout(u"GridConfig__Default");
    StoreOldLayout(u"GridConfig__Special");
    myGridCtrl old;
    old.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE | LVS_REPORT,
                            .rect = RECT{0, 0, 1500, 400},
                            .parent = parent.Handle(),
                            .id = 1002});
    old.SetupQuoteGrid();
    const std::vector<int> before{15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17};
    EXPECT_EQ(ShownOrder(old), before);
    EXPECT_EQ(old.GetColumnWidth(kNotes), 222);

    store.folioLines = {"1|FOLIO|Main||", "1|SEC|IBM||", "1|SHARES|2||IBM"};
    store.symbolLines = {"IBM|1|2|100|1|||||"};
    old.FillQuoteGrid(store, 1);
    std::vector<int> withHoldings = before;
    withHoldings.insert(withHoldings.end(), {kShares, kValue, kDayGain, kTotalGain});
    EXPECT_EQ(ShownOrder(old), withHoldings);
    EXPECT_GT(old.GetColumnWidth(kValue), 0);
    // Showing them stored nothing: the layout still is the one from before.
    EXPECT_EQ(AppProfile().GetProfileString(u"GridConfig__Default", u"ColumnCount", u""), u"17");

    old.SwitchColumnProfile(u"Special"); // stores Default as it shows
    EXPECT_EQ(ShownOrder(old), withHoldings);
    old.FillQuoteGrid(store, 0); // portfolio 0 has no rows
    EXPECT_EQ(ShownOrder(old), before);
    old.SwitchColumnProfile(u"Default");
    EXPECT_EQ(ShownOrder(old), before);
    old.FillQuoteGrid(store, 1);
    EXPECT_EQ(ShownOrder(old), withHoldings);
    EXPECT_FALSE(old.HoldingColumnsDecided());
}

// IBM holds no shares, so Value starts hidden; showing it by hand records the decision as
// HoldingColumns TRUE. From then on the columns no longer follow the rows: a refill keeps Value
// shown and Shares hidden, and so does a new grid even after a SHARES line is added.
TEST_F(QuoteGridTest, HidingOrShowingAHoldingColumnIsKeptByTheLayout)
{
    Fill({"IBM||"}, {"IBM|1|2|100|1|||||"});
    EXPECT_FALSE(grid.IsColumnShown(kValue));
    ASSERT_TRUE(grid.SetColumnShown(kValue, true));
    EXPECT_TRUE(grid.HoldingColumnsDecided());
    EXPECT_EQ(AppProfile().GetProfileString(u"GridConfig__Default", u"HoldingColumns", u""),
              u"TRUE");
    grid.FillQuoteGrid(store, 1);
    EXPECT_TRUE(grid.IsColumnShown(kValue));
    EXPECT_FALSE(grid.IsColumnShown(kShares));

    // A grid made later restores the decision.
    myGridCtrl later;
    later.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE | LVS_REPORT,
                              .rect = RECT{0, 0, 1500, 400},
                              .parent = parent.Handle(),
                              .id = 1002});
    later.SetupQuoteGrid();
    store.folioLines.push_back("1|SHARES|3||IBM");
    later.FillQuoteGrid(store, 1);
    EXPECT_TRUE(later.IsColumnShown(kValue));
    EXPECT_FALSE(later.IsColumnShown(kShares));
    // "Reset columns" forgets it: the columns follow the rows again.
    later.ResetColumnState();
    EXPECT_FALSE(later.HoldingColumnsDecided());
    later.FillQuoteGrid(store, 1);
    EXPECT_TRUE(later.IsColumnShown(kShares));
}

// Value sorts by its text: "100.00" (B), "35.00" (D.L), "400.00" (C), "9.00" (A). The x group's
// subtitle adds only A's 9 and C's 400.
TEST_F(QuoteGridTest, HoldingColumnsSortGroupAndCopyAsAnyOther)
{
    store.folioLines = {"1|FOLIO|Main||", "1|SEC|A||x",     "1|SHARES|1||A",
                        "1|SEC|B||y",     "1|SHARES|10||B", "1|SEC|C||x",
                        "1|SHARES|2||C",  "1|SEC|D.L||x",   "1|SHARES|5||D.L"};
    store.symbolLines = {"A|1|2|9|0|||||", "B|1|2|10|0|||||", "C|1|2|200|0|||||",
                         "D.L|1|2|7|0|||||"};
    grid.FillQuoteGrid(store, 1);
    ASSERT_TRUE(grid.SortByColumn(kValue, true));
    std::vector<std::u16string> symbols;
    for (int row = 0; row < grid.GetItemCount(); ++row)
        symbols.push_back(grid.GetItemText(row, kSymbol));
    // By their texts, as the other columns sort.
    EXPECT_EQ(symbols, (std::vector<std::u16string>{u"B", u"D.L", u"C", u"A"}));
    EXPECT_EQ(grid.GetItemText(0, kValue), u"100.00");

    const auto groupValues = [this]
    {
        std::map<std::u16string, std::u16string> values;
        for (const int id : grid.GroupIds())
        {
            LVGROUP info{.mask = LVGF_HEADER | LVGF_SUBTITLE};
            EXPECT_TRUE(grid.GetGroupInfo(id, info));
            values[info.header] = info.subtitle;
        }
        return values;
    };
    ASSERT_TRUE(grid.GroupRowsByColumn(kNotes));
    // D.L is on another exchange: left out of x's value as of the totals.
    const std::map<std::u16string, std::u16string> expected{{u"x", u"Value 409.00"},
                                                            {u"y", u"Value 100.00"}};
    EXPECT_EQ(groupValues(), expected);
    // Refilled, the groups show their values again.
    grid.FillQuoteGrid(store, 1);
    EXPECT_EQ(groupValues(), expected);

    grid.DisableGrouping();
    grid.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    const std::u16string copied = grid.SelectionText();
    EXPECT_NE(copied.find(u"\tShares\tValue\tDay Gain\tTotal Gain"), std::u16string::npos);
}

// -0.004 shows as "-0.00" and is still red; exactly 0 leaves the cell empty with colour 0. A row
// or column out of range adds no CellColours entry. FormatPriceText drops the space and extra
// zeros, gives 0.00 for text that is not a number, reads an exponent, and gives empty for empty.
TEST_F(QuoteGridTest, SignedCellsAndPriceTexts)
{
    Fill({"A|0|"}, {});
    grid.SetSignedCell(0, kChange, 0);
    EXPECT_EQ(grid.GetItemText(0, kChange), u"");
    EXPECT_EQ(grid.CellColours()[0][kChange], 0u);
    grid.SetSignedCell(0, kChange, -0.004);
    EXPECT_EQ(grid.GetItemText(0, kChange), u"-0.00");
    EXPECT_EQ(grid.CellColours()[0][kChange], kRed);
    grid.SetSignedCell(0, kChange, 2.5);
    EXPECT_EQ(grid.GetItemText(0, kChange), u"2.50");
    EXPECT_EQ(grid.CellColours()[0][kChange], kGreen);
    // Rows and columns out of reach change nothing.
    grid.SetSignedCell(5, kChange, 1);
    grid.SetSignedCell(0, 40, 1);
    EXPECT_EQ(grid.CellColours().size(), 1u);

    EXPECT_EQ(myGridCtrl::FormatPriceText(""), u"");
    EXPECT_EQ(myGridCtrl::FormatPriceText(" 148.9600"), u"148.96");
    EXPECT_EQ(myGridCtrl::FormatPriceText("n/a"), u"0.00");
    EXPECT_EQ(myGridCtrl::FormatPriceText("-1.5e2"), u"-150.00");
}

} // namespace
