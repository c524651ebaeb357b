/*
 * Checks the handling of daily series from the quote service. AV_DailyToRecord turns a CSV body
 * into a pipe-separated record. Parse_AV_OneGrid and Parse_AV_Top put that record into the
 * fixture's store and release the request slot. AV_AllowanceNotice lifts the service's limit
 * sentence out of a JSON body. Each test builds a busy slot with BusySlot, runs one parser against
 * the shared store, display and prompter of ParserTest, then checks stored lines, counters, the
 * slot and the message boxes the prompter collected.
 */
#include "quotes/av_daily_parser.h"

#include "parser_fixture.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <optional>

using namespace parser_testing;

namespace
{

// The header line alone; tests append rows to it, or use it as a body with no data rows.
constexpr const char* kHeader = "timestamp,open,high,low,close,volume\n";
// Three days, newest first. The third day has a different close, so a record built from the wrong
// pair of days would show a change other than 1.25.
constexpr const char* kDailyBody = "timestamp,open,high,low,close,volume\n"
                                   "2021-03-05,10.00,12.50,9.75,11.25,500\n"
                                   "2021-03-04,9.50,10.25,9.00,10.00,400\n"
                                   "2021-03-03,9.50,10.25,9.00,7.00,400\n";

using AvRecord = ParserTest;

TEST_F(AvRecord, TakesTheNewestTwoDaysByColumn)
{
    const std::string h = kHeader;
    struct Case
    {
        std::string body;
        const char* record;
    };
    // The record starts with an empty field for the symbol, then low, high, close, change from the
    // day before, three empty fields and the date as MM/DD/YYYY. With kDailyBody the change is
    // 11.25 - 10.00 = 1.25, printed with two decimals even when the close has four. A date not in
    // the form YYYY-MM-DD, such as 2021-3-5, leaves the date field empty.
    const Case cases[] = {
        {kDailyBody, "|9.75|12.50|11.25|1.25||||03/05/2021|"},
        {"timestamp,open,high,low,close,volume\r\n2021-03-05,10.00,12.50,9.75,11.25,500\r\n"
         "2021-03-04,9.50,10.25,9.00,10.00,400\r\n",
         "|9.75|12.50|11.25|1.25||||03/05/2021|"},
        {h + "2021-03-05 16:00:00,1,2.5,0.5,11.2500,9\n2021-03-04,1,1,1,10,9",
         "|0.5|2.5|11.2500|1.25||||03/05/2021|"},
        // Carriage returns anywhere in a line are dropped.
        {h + "2021-03-0\r5,1,2\r.5,0.5,11.25,9\n20\r21-03-04,1,1,1,1\r0,9",
         "|0.5|2.5|11.25|1.25||||03/05/2021|"},
        {h + "2021-3-5,1,2,3,4,5\n", "|3|2|4||||||"},
        // One day only, or a day before without its close.
        {h + "2021-03-05,1,2,3,4,5", "|3|2|4|||||03/05/2021|"},
        {h + "2021-03-05,1,2,3,4,5\n2021-03-04,1,2,3,4\n", "|3|2|4|||||03/05/2021|"},
        {h + "2021-03-05,1,2,3,4,5\n\n2021-03-04,1,2,3,4,5\n", "|3|2|4|||||03/05/2021|"},
        // Numbers that are not numbers count as 0.
        {h + "2021-03-05,1,2,3,n/a,5\n2021-03-04,1,2,3,2.5,5\n", "|3|2|n/a|-2.50||||03/05/2021|"},
        // The volume column is never filed; nor a column past it.
        {h + "2021-03-05,1,2,3,4\n", "|3|2||||||03/05/2021|"},
        // Header only, or no line feed at all.
        {h, "|||||||||"},
        {"timestamp", "|||||||||"},
        // A first line shorter than five bytes with its line feed.
        {"{\n    \"Error Message\": \"Invalid API call.\"\n}", ""},
        {"abc\nx,y", ""},
        {"", ""},
    };
    // Every body is compared as a whole record, and it is printed on failure so the failing case
    // can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(AV_DailyToRecord(c.body), c.record) << c.body;
}

TEST_F(AvRecord, NeverLetsAValueBreakTheLine)
{
    // A pipe and a NUL byte inside fields; if either were copied, the record would gain a field or
    // be cut short.
    const std::string body =
        std::string(kHeader) + "20|1-03-05,1,2|x,3" + std::string(1, '\0') + "y,4,5\n";
    // Both bytes are dropped and the rest kept: 2|x gives 2x, 3 NUL y gives 3y, and the shortened
    // date 201-03-05 gives 03/05/201.
    EXPECT_EQ(AV_DailyToRecord(body), "|3y|2x|4|||||03/05/201|");
    std::string commas(kHeader);
    // A row of 100,000 empty columns must still give the fixed record shape.
    commas += std::string(100'000, ',');
    const std::string record = AV_DailyToRecord(commas);
    // Nine pipes is the count of every non-empty record in the table above.
    EXPECT_EQ(std::count(record.begin(), record.end(), '|'), 9);
}

TEST_F(ParserTest, AvGridResultReplacesTheLineAndCountsTheAnswer)
{
    // Two stored lines; only the one whose symbol matches the slot's symbol is rewritten.
    store.symbolLines = {"IBM|1|2|3|4|100.00|200.00|14:00:00|03/01/2021|2.5", "X|y"};
    // avSymbolCount is the number of answers still awaited; each parsed answer takes one off, here
    // 3 to 2.
    AvBatchCounters counters{.avSymbolCount = 3};
    RequestSlot slot = BusySlot("IBM", kDailyBody);
    Parse_AV_OneGrid(slot, store, display, counters);
    EXPECT_EQ(store.symbolLines, (TextLines{"IBM|9.75|12.50|11.25|1.25||||03/05/2021|", "X|y"}));
    EXPECT_EQ(counters.avSymbolCount, 2);
    EXPECT_EQ(counters.avErrorCount, 0);
    ExpectFree(slot);

    // Header only: accepted for a symbol of two characters or more.
    slot = BusySlot("X", kHeader);
    // A one-character symbol with a header-only body counts as an error instead of giving an empty
    // record.
    Parse_AV_OneGrid(slot, store, display, counters);
    EXPECT_EQ(counters.avErrorCount, 1);
    slot = BusySlot("XY", kHeader);
    Parse_AV_OneGrid(slot, store, display, counters);
    EXPECT_EQ(store.symbolLines.back(), "XY|||||||||");
    // Three answers in all, the error among them, so the count runs 3, 2, 1, 0.
    EXPECT_EQ(counters.avSymbolCount, 0);
}

TEST_F(ParserTest, AvGridErrorsAreCountedListedAndShownWhenAsked)
{
    const std::string badBody = "{\n    \"Note\": \"Thank you for using Alpha Vantage!\"\n}";
    struct Case
    {
        int avShowDetail;
        int showErrors;
        bool shown;
    };
    // Of the four flag pairs, only the one with both avShowDetail and showErrors set shows boxes.
    for (const Case c : {Case{0, 0, false}, Case{0, 1, false}, Case{1, 0, false}, Case{1, 1, true}})
    {
        prompter.Clear();
        display.avShowDetail = c.avShowDetail != 0;
        display.showErrors = c.showErrors != 0;
        // Starting from one error named Q shows that new errors add to the count and append their
        // symbols after a comma and a space.
        AvBatchCounters counters{.avSymbolCount = 2, .avErrorCount = 1, .avErrorText = u"Q"};
        for (const char* symbol : {"IBM", "ABCDEFGHIJKLM"})
        {
            RequestSlot slot = BusySlot(symbol, badBody);
            Parse_AV_OneGrid(slot, store, display, counters);
            ExpectFree(slot);
        }
        EXPECT_EQ(counters.avErrorCount, 3);
        EXPECT_EQ(counters.avErrorText, u"Q, IBM, ABCDEFGHIJKLM");
        EXPECT_EQ(counters.avSymbolCount, 0);
        // A failed answer neither stores nor changes a symbol line.
        EXPECT_TRUE(store.symbolLines.empty());
        if (c.shown)
        {
            EXPECT_EQ(BoxTexts(),
                      (std::vector<std::u16string>{
                          u"AV DATA ERROR return.  Symbol: IBM returned...\n" +
                              platform::DecodeAnsi(badBody),
                          u"AV DATA ERROR return.  Symbol: ABCDEFGHIJKLM returned...\n" +
                              platform::DecodeAnsi(badBody)}));
        }
        else
        {
            EXPECT_TRUE(prompter.Boxes().empty());
        }
    }
}

TEST_F(ParserTest, AHugeBodyIsShownCut)
{
    display.avShowDetail = display.showErrors = true;
    AvBatchCounters counters;
    // Ten million bytes after a JSON opening, so the box must cut the body.
    RequestSlot slot = BusySlot("IBM", "{\n" + std::string(10'000'000, 'x'));
    Parse_AV_OneGrid(slot, store, display, counters);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const std::u16string& text = prompter.Boxes()[0].text;
    // The cut keeps the text well under 5000 characters and marks it with a trailing ellipsis.
    EXPECT_LT(text.size(), 5000u);
    EXPECT_TRUE(text.starts_with(u"AV DATA ERROR return.  Symbol: IBM returned...\n{\nxxx"));
    EXPECT_TRUE(text.ends_with(u"x..."));
}

TEST_F(ParserTest, AvTopResultAppendsOrReports)
{
    RequestSlot slot = BusySlot("SPY", kDailyBody);
    Parse_AV_Top(slot, store, display);
    EXPECT_EQ(store.resultLines, (TextLines{"SPY|9.75|12.50|11.25|1.25||||03/05/2021|"}));
    EXPECT_EQ(slot.requestId, 101);

    // With showErrors off a bad body is dropped quietly.
    Parse_AV_Top(BusySlot("SPY", "{}"), store, display);
    EXPECT_TRUE(prompter.Boxes().empty());
    display.showErrors = true;
    Parse_AV_Top(BusySlot("SPY", "{}"), store, display);
    // An unfinished object gets the same box as an empty one.
    Parse_AV_Top(BusySlot("SPY", "{\n"), store, display);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::u16string>{u"Bad Return from AlphaVantage.\n\nSymbol:  SPY",
                                           u"Bad Return from AlphaVantage.\n\nSymbol:  SPY"}));
    // Neither bad body adds a result line, and the grid lines are left alone.
    EXPECT_EQ(store.resultLines.size(), 1u);
    EXPECT_TRUE(store.symbolLines.empty());
}

TEST_F(ParserTest, AvAllowanceNoticeIsTheServicesSentence)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::optional<std::u16string> notice;
    };
    // A notice is found only as a string member of the top-level object; when both members are
    // present Information wins over Note, and escapes are decoded to UTF-16.
    const Case cases[] = {
        {"the day's allowance", "{\n    \"Information\": \"Daily limit reached.\"\n}",
         u"Daily limit reached."},
        {"the minute's allowance", "{\n    \"Note\": \"Five calls a minute.\"\n}",
         u"Five calls a minute."},
        {"on one line, after blanks", " \r\n{\"Note\":\"x\"}", u"x"},
        {"both: the day's allowance first", R"({"Note":"minute","Information":"day"})", u"day"},
        {"UTF-8 and escapes", R"({"Information":"caf\u00e9 \"ok\" \u00e9"})",
         u"caf\u00e9 \"ok\" \u00e9"},
        {"not a sentence", R"({"Information":42,"Note":null})", std::nullopt},
        {"a member of an inner object", R"({"Meta":{"Information":"x"}})", std::nullopt},
        {"an error message", R"({"Error Message":"Invalid API call."})", std::nullopt},
        {"an array", R"([{"Information":"x"}])", std::nullopt},
        {"cut short", R"({"Information":"Daily limit)", std::nullopt},
        {"a series", kDailyBody, std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AV_AllowanceNotice(c.body), c.notice) << c.name;

    // A sentence too long for a message box is cut, never inside a
    // surrogate pair.
    std::string longSentence(1023, 'a');
    // A four-byte UTF-8 sequence is two UTF-16 units; the cut at 1023 units must drop both units,
    // not keep half.
    longSentence += "\xF0\x9F\x98\x80 and more";
    const std::optional<std::u16string> cut =
        AV_AllowanceNotice(R"({"Information":")" + longSentence + "\"}");
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, std::u16string(1023, u'a') + u"...");
}

// A JSON object is never a series, whatever its layout: on one line it
// would otherwise replace the stored line with empty fields.
TEST_F(ParserTest, AvGridJsonObjectIsADataErrorThatKeepsTheStoredLine)
{
    const std::string stored = "IBM|1|2|3|4|100.00|200.00|14:00:00|03/01/2021|2.5";
    store.symbolLines = {stored};
    AvBatchCounters counters{.avSymbolCount = 3};
    // Bodies on one line without any line feed, so each could look like a short CSV row.
    for (const char* body : {R"({"Information":"Daily limit reached."})",
                             R"({"Note":"Five calls a minute."})", R"({"Error Message":"x"})"})
    {
        RequestSlot slot = BusySlot("IBM", body);
        Parse_AV_OneGrid(slot, store, display, counters);
        ExpectFree(slot);
    }
    EXPECT_EQ(store.symbolLines, TextLines{stored});
    EXPECT_EQ(counters.avErrorCount, 3);
    // Each failure repeats the symbol, so the same symbol appears three times.
    EXPECT_EQ(counters.avErrorText, u"IBM, IBM, IBM");
    EXPECT_EQ(counters.avSymbolCount, 0);
    // The first notice is kept for the summary.
    EXPECT_TRUE(counters.avAllowanceSpent);
    EXPECT_EQ(counters.avNotice, u"Daily limit reached.");

    display.showErrors = true;
    // The top request rejects the limit notice as well, with the plain bad-return box.
    Parse_AV_Top(BusySlot("SPY", R"({"Information":"Daily limit reached."})"), store, display);
    EXPECT_TRUE(store.resultLines.empty());
    EXPECT_EQ(BoxTexts(),
              std::vector<std::u16string>{u"Bad Return from AlphaVantage.\n\nSymbol:  SPY"});
}

} // namespace
