/*
 * Tests FH_QuoteToRecord, which turns a quote reply into a pipe-separated record by the place of
 * each value between commas rather than by member name. It also tests the two handlers that use
 * that record: Parse_FH_OneGrid merges it into store.symbolLines and frees the slot, and
 * Parse_FH_Top appends it to store.resultLines. A record holds the low, high and current price as
 * the reply wrote them in fields 1 to 3, the change in field 4 and a time field in 7, leaving the
 * other fields empty. display.showErrors decides whether a bad reply raises a message box, which
 * the fixture's prompter records.
 */
#include "quotes/fh_quote_parser.h"

#include "parser_fixture.h"

#include <algorithm>

using namespace parser_testing;

namespace
{

constexpr const char* kQuoteBody =
    R"({"c":11.25,"d":1.25,"dp":12.5,"h":12.5,"l":9.75,"o":10,"pc":10,"t":1614974400})";

using FhQuoteRecord = ParserTest;

// The change is the current price minus the previous close, with two decimals. For kQuoteBody that
// is 11.25 - 10 = 1.25, and a null price reads as 0, so 0 - 2.5 gives -2.50. The time field is "0"
// only when t is exactly 0 right before the brace. An empty or cut-off body gives an empty record.
TEST_F(FhQuoteRecord, TakesValuesByCommaCount)
{
    struct Case
    {
        const char* body;
        const char* record;
    };
    const Case cases[] = {
        {kQuoteBody, "|9.75|12.5|11.25|1.25|||14:07:09||"},
        {R"({"c":0,"d":0,"dp":0,"h":0,"l":0,"o":0,"pc":0,"t":0})", "|0|0|0|0.00|||0||"},
        // No previous close: the change is the current price.
        {R"({"c":11.25,"h":12,"l":9})", "|||11.25|11.25|||14:07:09||"},
        // A time stamp of 0 followed by a blank or a line break is not "0".
        {R"({"c":1,"d":0,"dp":0,"h":1,"l":1,"o":1,"pc":1,"t":0 })", "|1|1|1|0.00|||14:07:09||"},
        {"{\"c\":1,\"d\":0,\"dp\":0,\"h\":1,\"l\":1,\"o\":1,\"pc\":1,\"t\":0\n}",
         "|1|1|1|0.00|||14:07:09||"},
        // Not a quote: nine fields all the same.
        {R"({"error":"x"})", "||||0.00|||14:07:09||"},
        // Nothing after the closing brace is read.
        {R"({"c":5,"t":0}, "x":1, "y":2)", "|||5|5.00|||0||"},
        // Numbers that are not numbers count as 0.
        {R"({"c":null,"d":0,"dp":0,"h":null,"l":null,"o":0,"pc":2.5,"t":1})",
         "|null|null|null|-2.50|||14:07:09||"},
        {"", ""},
        {"{\"c\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FH_QuoteToRecord(c.body, kParseMoment), c.record) << c.body;
}

// '|', NUL, CR and LF inside a value are taken out of the shown text, which gives 1234, so the
// record keeps its nine separators. The change of 1.00 is the number the raw value starts with.
TEST_F(FhQuoteRecord, NeverLetsAValueBreakTheLine)
{
    const std::string body = std::string(R"({"c":1|2)") + '\0' + "3\r\n4,\"d\":0,\"t\":5}";
    EXPECT_EQ(FH_QuoteToRecord(body, kParseMoment), "|||1234|1.00|||14:07:09||");
}

TEST_F(FhQuoteRecord, TakesAnyBytes)
{
    // A body of separators with a NUL among them still gives exactly nine '|'. A million bytes
    // with no comma give the same record as a reply with no values.
    std::string body(100'000, ',');
    body[50] = '\0';
    const std::string record = FH_QuoteToRecord(body, kParseMoment);
    EXPECT_EQ(std::count(record.begin(), record.end(), '|'), 9);
    EXPECT_EQ(FH_QuoteToRecord(std::string(1'000'000, 'x'), kParseMoment), "||||0.00|||14:07:09||");
}

TEST_F(ParserTest, FhGridResultMergesIntoTheStoredLineAndFreesTheSlot)
{
    store.symbolLines = {"AAPL|1|2|3|4|100.00|200.00|09:00:00b|03/04/2021|1.5", "IBM|x"};
    RequestSlot slot = BusySlot("AAPL", kQuoteBody);
    Parse_FH_OneGrid(slot, store, display, kParseMoment);
    // Fields 1 to 4 and the time are replaced; the time loses its "b". The stored range (5, 6),
    // date (8) and last field (9) are kept, and IBM's line is untouched.
    EXPECT_EQ(store.symbolLines, (TextLines{"AAPL|9.75|12.5|11.25|1.25|100.00|200.00|14:07:09|"
                                            "03/04/2021|1.5",
                                            "IBM|x"}));
    ExpectFree(slot);
    EXPECT_TRUE(prompter.Boxes().empty());

    // A quote without data only marks the time.
    slot = BusySlot("AAPL", R"({"c":0,"d":0,"dp":0,"h":0,"l":0,"o":0,"pc":0,"t":0})");
    Parse_FH_OneGrid(slot, store, display, kParseMoment);
    EXPECT_EQ(store.symbolLines[0], "AAPL|9.75|12.5|11.25|1.25|100.00|200.00|0|03/04/2021|1.5");

    // A new symbol is appended as built.
    slot = BusySlot("MSFT", kQuoteBody);
    Parse_FH_OneGrid(slot, store, display, kParseMoment);
    // A new symbol gets the record with its empty fields, since there is nothing to keep from.
    EXPECT_EQ(store.symbolLines.back(), "MSFT|9.75|12.5|11.25|1.25|||14:07:09||");
}

TEST_F(ParserTest, FhGridResultReportsABadBodyOnlyWhenAsked)
{
    store.symbolLines = {"IBM|1|2|3|4|5|6|7|8|9", "ABCDEFGHIJK|keep"};
    // Without showErrors a bad reply is dropped silently, but the slot is still freed.
    RequestSlot slot = BusySlot("IBM", "{}");
    Parse_FH_OneGrid(slot, store, display, kParseMoment);
    EXPECT_TRUE(prompter.Boxes().empty());
    ExpectFree(slot);

    display.showErrors = true;
    slot = BusySlot("IBM", "{}");
    Parse_FH_OneGrid(slot, store, display, kParseMoment);
    // A long symbol passes the length rule with a bare symbol: refused too.
    slot = BusySlot("ABCDEFGHIJK", "{}");
    Parse_FH_OneGrid(slot, store, display, kParseMoment);
    ExpectFree(slot);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::u16string>{
                  u"Parse_FH_OneGrid data ERROR.  Symbol: IBM returned...\n{}",
                  u"Parse_FH_OneGrid data ERROR.  Symbol: ABCDEFGHIJK returned...\n{}"}));
    // Masked by MB_TYPEMASK, the box type is MB_OK: a box with only an OK button.
    EXPECT_EQ(prompter.Boxes()[0].type & platform::MB_TYPEMASK, platform::MB_OK);
    // Neither refused reply changed the stored lines.
    EXPECT_EQ(store.symbolLines, (TextLines{"IBM|1|2|3|4|5|6|7|8|9", "ABCDEFGHIJK|keep"}));
}

TEST_F(ParserTest, BodyShownInAMessageStopsAtNul)
{
    display.showErrors = true;
    // The NUL at index 2 ends the text shown, so the message ends in "ab".
    RequestSlot slot = BusySlot("IBM", std::string("ab\0c", 4));
    Parse_FH_OneGrid(slot, store, display, kParseMoment);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{
                              u"Parse_FH_OneGrid data ERROR.  Symbol: IBM returned...\nab"}));
}

TEST_F(ParserTest, FhTopResultAppendsOrReports)
{
    // The top handler appends the all-zero quote as a record, as it does kQuoteBody. It does not
    // touch symbolLines.
    RequestSlot slot = BusySlot("^DJI", kQuoteBody);
    Parse_FH_Top(slot, store, display, kParseMoment);
    Parse_FH_Top(BusySlot("^DJI", R"({"c":0,"d":0,"dp":0,"h":0,"l":0,"o":0,"pc":0,"t":0})"), store,
                 display, kParseMoment);
    EXPECT_EQ(store.resultLines,
              (TextLines{"^DJI|9.75|12.5|11.25|1.25|||14:07:09||", "^DJI|0|0|0|0.00|||0||"}));
    EXPECT_EQ(slot.requestId, 101); // freeing is the caller's
    EXPECT_TRUE(store.symbolLines.empty());

    Parse_FH_Top(BusySlot("^DJI", "{}"), store, display, kParseMoment);
    EXPECT_TRUE(prompter.Boxes().empty());
    display.showErrors = true;
    // The top handler's message differs from the grid handler's and names only the symbol, not the
    // body.
    Parse_FH_Top(BusySlot("^DJI", "{}"), store, display, kParseMoment);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::u16string>{u"Bad Return from FinnHub.\n\nSymbol:  ^DJI"}));
    // Neither bad reply added a line, whether or not it was reported.
    EXPECT_EQ(store.resultLines.size(), 2u);
}

} // namespace
