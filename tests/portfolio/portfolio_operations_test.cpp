/*
 * Tests the portfolio operations that edit a vector of "number|KIND|fields" text lines in place. A
 * parameterised table runs one operation at a time on the same Mixed() lines and compares the
 * whole vector with the expected one, so any changed, moved or lost line outside the target
 * portfolio fails the case. Separate tests then check operations in sequence (remove then shift,
 * delete then add), the portfolio-level moves and deletes, and FormatSecLine's conversion of
 * UTF-16 cells into one SEC line with exactly four separators.
 */
#include "portfolio/portfolio_operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace
{

// Portfolios 0, 1, 11 and 2 (out of order) with rows, so that a prefix
// that forgot its separator would take portfolio 11 for 1.
TextLines Mixed()
{
    // SEC lines come before their FOLIO line ("11|SEC|X||" before "11|FOLIO|Eleven||") and
    // portfolios interleave, so the operations cannot rely on grouped input. Every expected vector
    // below is written against these nine positions, so reordering them means rewriting the cases.
    return {"0|FOLIO|Zero||", "0|SEC|A|1|", "1|FOLIO|One||", "1|SEC|B||",        "11|SEC|X||",
            "2|FOLIO|Two||",  "1|SEC|C||",  "2|SEC|D||",     "11|FOLIO|Eleven||"};
}

// One row of the parameter table: apply edits the fixture lines and expected is the complete
// vector afterwards, including the lines that must stay as they were.
struct OperationCase
{
    // Also used as the gtest case name by the naming lambda of the instantiation, so it may hold
    // only letters, digits and underscores.
    const char* name;
    std::function<void(TextLines&)> apply;
    TextLines expected;
};

// gtest finds this overload by argument-dependent lookup, so a failing case is reported by its
// name instead of a byte dump of the struct.
void PrintTo(const OperationCase& c, std::ostream* out)
{
    *out << c.name;
}

class PrimitiveTest : public ::testing::TestWithParam<OperationCase>
{
};

// Each case starts from a new Mixed() copy, so the cases do not affect one another.
TEST_P(PrimitiveTest, ChangesOnlyTheLinesOfItsPortfolios)
{
    TextLines lines = Mixed();
    GetParam().apply(lines);
    EXPECT_EQ(lines, GetParam().expected);
}

// The cases pin down argument meanings: ShiftPortfolioNumbers(l, 2, 2) turns each line of
// portfolio 2 into portfolio 1 and leaves 11 alone, and a first above the last changes nothing.
// SwapPortfolioNumbers rewrites only the numbers and keeps positions. RegroupPortfolioLines(l, 1)
// keeps portfolios 0 to 1 grouped and drops 2 and 11, and -1 drops everything. DeleteSecLine and
// MoveSecLine count rows within one portfolio from 0. A move exchanges the two lines' texts in
// their places, and an out-of-range row or a negative portfolio changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Portfolio, PrimitiveTest,
    ::testing::Values(
        OperationCase{"RemovePortfolioLines_1_keeps_11",
                      [](TextLines& l) { RemovePortfolioLines(l, 1); },
                      {"0|FOLIO|Zero||", "0|SEC|A|1|", "11|SEC|X||", "2|FOLIO|Two||", "2|SEC|D||",
                       "11|FOLIO|Eleven||"}},
        OperationCase{"RemoveSecLines_1_keeps_its_folio_line",
                      [](TextLines& l) { RemoveSecLines(l, 1); },
                      {"0|FOLIO|Zero||", "0|SEC|A|1|", "1|FOLIO|One||", "11|SEC|X||",
                       "2|FOLIO|Two||", "2|SEC|D||", "11|FOLIO|Eleven||"}},
        OperationCase{"ShiftPortfolioNumbers_first_after_last_changes_nothing",
                      [](TextLines& l) { ShiftPortfolioNumbers(l, 3, 2); }, Mixed()},
        OperationCase{"ShiftPortfolioNumbers_2_to_2",
                      [](TextLines& l) { ShiftPortfolioNumbers(l, 2, 2); },
                      {"0|FOLIO|Zero||", "0|SEC|A|1|", "1|FOLIO|One||", "1|SEC|B||", "11|SEC|X||",
                       "1|FOLIO|Two||", "1|SEC|C||", "1|SEC|D||", "11|FOLIO|Eleven||"}},
        OperationCase{"SwapPortfolioNumbers_1_and_2_keeps_positions",
                      [](TextLines& l) { SwapPortfolioNumbers(l, 1, 2); },
                      {"0|FOLIO|Zero||", "0|SEC|A|1|", "2|FOLIO|One||", "2|SEC|B||", "11|SEC|X||",
                       "1|FOLIO|Two||", "2|SEC|C||", "1|SEC|D||", "11|FOLIO|Eleven||"}},
        OperationCase{"RegroupPortfolioLines_1_drops_2_and_11",
                      [](TextLines& l) { RegroupPortfolioLines(l, 1); },
                      {"0|FOLIO|Zero||", "0|SEC|A|1|", "1|FOLIO|One||", "1|SEC|B||", "1|SEC|C||"}},
        OperationCase{"RegroupPortfolioLines_negative_empties",
                      [](TextLines& l) { RegroupPortfolioLines(l, -1); },
                      {}},
        OperationCase{"RenamePortfolio_1_keeps_11",
                      [](TextLines& l) { RenamePortfolio(l, 1, "Uno"); },
                      {"0|FOLIO|Zero||", "0|SEC|A|1|", "1|FOLIO|Uno||", "1|SEC|B||", "11|SEC|X||",
                       "2|FOLIO|Two||", "1|SEC|C||", "2|SEC|D||", "11|FOLIO|Eleven||"}},
        OperationCase{"RenamePortfolio_without_folio_line_changes_nothing",
                      [](TextLines& l) { RenamePortfolio(l, 7, "Seven"); }, Mixed()},
        OperationCase{"DeleteSecLine_row_1_of_portfolio_1",
                      [](TextLines& l) { DeleteSecLine(l, 1, 1); },
                      {"0|FOLIO|Zero||", "0|SEC|A|1|", "1|FOLIO|One||", "1|SEC|B||", "11|SEC|X||",
                       "2|FOLIO|Two||", "2|SEC|D||", "11|FOLIO|Eleven||"}},
        OperationCase{"DeleteSecLine_past_the_rows_changes_nothing",
                      [](TextLines& l) { DeleteSecLine(l, 1, 2); }, Mixed()},
        OperationCase{"DeleteSecLine_negative_portfolio_changes_nothing",
                      [](TextLines& l) { DeleteSecLine(l, -1, 0); }, Mixed()},
        OperationCase{"MoveSecLine_row_0_down_exchanges_texts_only",
                      [](TextLines& l) { MoveSecLine(l, 1, 0, 1); },
                      {"0|FOLIO|Zero||", "0|SEC|A|1|", "1|FOLIO|One||", "1|SEC|C||", "11|SEC|X||",
                       "2|FOLIO|Two||", "1|SEC|B||", "2|SEC|D||", "11|FOLIO|Eleven||"}},
        OperationCase{"MoveSecLine_last_row_down_changes_nothing",
                      [](TextLines& l) { MoveSecLine(l, 1, 1, 1); }, Mixed()},
        OperationCase{"MoveSecLine_first_row_up_changes_nothing",
                      [](TextLines& l) { MoveSecLine(l, 1, 0, -1); }, Mixed()}),
    [](const ::testing::TestParamInfo<OperationCase>& c) { return c.param.name; });

TEST(ShiftPortfolioNumbers, AfterARemovalNumbersCloseTheGap)
{
    TextLines lines{"0|FOLIO|a||", "1|FOLIO|b||", "1|SEC|B||", "2|FOLIO|c||",
                    "2|SEC|C||",   "3|FOLIO|d||", "3|SEC|D||"};
    RemovePortfolioLines(lines, 1);
    // The order matters: shifting first would renumber portfolio 2 to 1, and the removal would
    // then take those lines too. Removing 1 and then shifting 2..3 down by one turns "2|FOLIO|c||"
    // into "1|FOLIO|c||", which closes the gap.
    ShiftPortfolioNumbers(lines, 2, 3);
    EXPECT_EQ(lines,
              (TextLines{"0|FOLIO|a||", "1|FOLIO|c||", "1|SEC|C||", "2|FOLIO|d||", "2|SEC|D||"}));
}

// The cells are UTF-16 as typed, and the expected line is the narrow text that FormatSecLine
// writes.
struct FormatCase
{
    const char* name;
    std::u16string symbol;
    std::u16string price;
    std::u16string notes;
    std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class FormatSecLineTest : public ::testing::TestWithParam<FormatCase>
{
};

// Whatever the cells hold, the result must keep the field layout that readers split on: four '|'
// and no CR or LF inside.
TEST_P(FormatSecLineTest, AlwaysFourSeparatorsOnOneLine)
{
    const FormatCase& c = GetParam();
    const std::string line = FormatSecLine(3, c.symbol, c.price, c.notes);
    EXPECT_EQ(line, c.expected);
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 4);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Portfolio, FormatSecLineTest,
    ::testing::Values(FormatCase{"plain", u"MSFT", u"7.50", u"core", "3|SEC|MSFT|7.50|core"},
                      FormatCase{"bar_symbol_becomes_dash", u"|", u"", u"", "3|SEC|-||"},
                      FormatCase{"empty_symbol_becomes_dash", u"", u"1", u"", "3|SEC|-|1|"},
                      FormatCase{"bar_in_notes_dropped", u"A", u"", u"a|b", "3|SEC|A||ab"},
                      FormatCase{"latin1_kept", u"\u00C9", u"", u"\u00FC", "3|SEC|\xC9||\xFC"},
                      // Characters that narrow to "|" or a line break would
                      // split the line or add a field.
                      FormatCase{"narrowing_to_bar_dropped", u"\u017C", u"", u"x\u017Cy",
                                 "3|SEC|-||xy"},
                      FormatCase{"narrowing_to_line_break_dropped", u"A\u010AB", u"\u010D1", u"\n",
                                 "3|SEC|AB|1|"}),
    [](const ::testing::TestParamInfo<FormatCase>& c) { return c.param.name; });

TEST(FormatSecLine, NegativePortfolioIsWrittenUnsigned)
{
    // The portfolio number is written as a 32-bit unsigned value, so -1 comes out as 2^32 - 1.
    EXPECT_EQ(FormatSecLine(-1, u"A", u"", u""), "4294967295|SEC|A||");
}

// The new portfolio's name counts from one, so portfolio 2 is "NewFolio 3". The return value is
// the number that was passed in, and both lines go at the end of the vector.
TEST(AddPortfolio, AppendsNamedFolioLineAndCommentRow)
{
    TextLines lines{"0|FOLIO|a||", "1|FOLIO|b||"};
    EXPECT_EQ(AddPortfolio(lines, 2), 2);
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|a||", "1|FOLIO|b||", "2|FOLIO|NewFolio 3||",
                                "2|SEC|- comment||Symbol: Not Empty. Use dash as first char for "
                                "a comment row."}));
}

// Deleting the last portfolio leaves no default FOLIO line behind, and AddPortfolio then starts
// again at "NewFolio 1".
TEST(DeletePortfolio, OnlyPortfolioLeavesNoFolioLineThenAddMakesNewFolio1)
{
    TextLines lines{"0|FOLIO|Default||", "0|SEC|IBM||"};
    // Here, and in the other DeletePortfolio calls, the third argument is the highest portfolio
    // number in the lines.
    DeletePortfolio(lines, 0, 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(AddPortfolio(lines, 0), 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0|FOLIO|NewFolio 1||");
    EXPECT_TRUE(lines[1].starts_with("0|SEC|- comment||"));
}

TEST(DeletePortfolio, LaterPortfoliosMoveDownOne)
{
    TextLines lines{"0|FOLIO|a||", "1|FOLIO|b||", "1|SEC|B||", "2|FOLIO|c||", "2|SEC|C||"};
    // Deleting portfolio 0 of 0..2 renumbers the later portfolios down by one and keeps their
    // lines in order: "1|SEC|B||" becomes "0|SEC|B||".
    DeletePortfolio(lines, 0, 2);
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|b||", "0|SEC|B||", "1|FOLIO|c||", "1|SEC|C||"}));
}

TEST(MovePortfolio, ExchangesNumbersAndPlacesWithRows)
{
    TextLines lines{"0|FOLIO|a||", "0|SEC|A||", "1|FOLIO|b||", "1|SEC|B||", "0|SEC|A2||"};
    // The stray "0|SEC|A2||" at the end ends up behind its FOLIO line as "1|SEC|A2||". The result
    // is grouped, with each FOLIO line followed by its rows in their old order.
    MovePortfolio(lines, 1, 0, 2);
    EXPECT_EQ(lines,
              (TextLines{"0|FOLIO|b||", "0|SEC|B||", "1|FOLIO|a||", "1|SEC|A||", "1|SEC|A2||"}));
}

TEST(RenamePortfolio, ThirtyCharactersKeptAndLineEndsWithTwoSeparators)
{
    const std::string name(30, 'n');
    TextLines lines{"0|FOLIO|old||"};
    // A 30-character name is stored whole. The second rename shows that CR and LF are removed
    // rather than replaced.
    RenamePortfolio(lines, 0, name);
    EXPECT_EQ(lines[0], "0|FOLIO|" + name + "||");
    RenamePortfolio(lines, 0, "a\nb\r");
    EXPECT_EQ(lines[0], "0|FOLIO|ab||");
}

TEST(AddSecLine, AppendsAnEmptyRowAndReturnsIt)
{
    TextLines lines{"0|FOLIO|a||", "1|FOLIO|b||"};
    // The row goes at the very end of the vector, after portfolio 1's FOLIO line, and is not
    // placed inside portfolio 0's group.
    EXPECT_EQ(AddSecLine(lines, 0), "0|SEC|-||");
    EXPECT_EQ(lines.back(), "0|SEC|-||");
    EXPECT_EQ(AddSecLine(lines, -1), "4294967295|SEC|-||");
}

TEST(ReplaceSecLines, RowsGoToTheEndInTheirOrder)
{
    TextLines lines{"0|FOLIO|a||", "0|SEC|OLD||", "1|FOLIO|b||", "1|SEC|B||"};
    // The old rows of portfolio 0 are removed wherever they are, the FOLIO line stays where it is,
    // and the new rows of {symbol, price, notes} are appended in the given order.
    ReplaceSecLines(lines, 0, {{u"MSFT", u"7.50", u"x"}, {u"-note", u"", u""}});
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|a||", "1|FOLIO|b||", "1|SEC|B||", "0|SEC|MSFT|7.50|x",
                                "0|SEC|-note||"}));
    // An empty list only removes the portfolio's rows.
    ReplaceSecLines(lines, 0, {});
    EXPECT_EQ(lines, (TextLines{"0|FOLIO|a||", "1|FOLIO|b||", "1|SEC|B||"}));
}

} // namespace
