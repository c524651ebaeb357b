/*
 * Tests FH52_MetricToRecord, which reads the 52-week range out of a JSON reply into a
 * pipe-separated record, and Parse_FH52_MetricOneGrid, which merges that record into the stored
 * line of the slot's symbol. Counting the empty symbol field as field 0, the records hold the low
 * and high with two decimals in fields 5 and 6, a time field in 7 and the high's date as
 * MM/DD/YYYY in 8. Any reply the parser cannot use gives the same fixed record, "|||||||0b||". All
 * tests run in the ParserTest fixture, with its store, prompter, parse moment and busy slots.
 */
#include "quotes/fh52_metric_parser.h"

#include "parser_fixture.h"

using namespace parser_testing;

namespace
{

using Fh52MetricRecord = ParserTest;

TEST_F(Fh52MetricRecord, ReadsTheMembersByName)
{
    struct Case
    {
        const char* name;
        std::string body;
        const char* record;
    };
    const Case cases[] = {
        {"the route's usual order",
         R"({"metric":{"10DayAverageTradingVolume":95.1,"52WeekHigh":145.09,)"
         R"("52WeekHighDate":"2021-01-26","52WeekLow":53.1525,"52WeekLowDate":"2020-03-23",)"
         R"("beta":1.27},"metricType":"all","series":{"annual":{}},"symbol":"AAPL"})",
         "|||||53.15|145.09|14:07:09b|01/26/2021|"},
        {"members shuffled, inside and out",
         R"({"symbol":"AAPL","series":{"52WeekHigh":1},"metric":{"52WeekLowDate":"2020-03-23",)"
         R"("beta":1.27,"52WeekLow":53.1525,"52WeekHighDate":"2021-01-26","52WeekHigh":145.09},)"
         R"("metricType":"all"})",
         "|||||53.15|145.09|14:07:09b|01/26/2021|"},
        {"blanks and line breaks between tokens",
         "{\n  \"metric\" : {\r\n \"52WeekHigh\" : 10 ,\t\"52WeekLow\" : -2.005e0 }\n}\n",
         "|||||-2.00|10.00|14:07:09b||"},
        {"a member of the same name outside metric is not read",
         R"({"52WeekHigh":99,"metric":{"52WeekLow":1}})", "|||||1.00||14:07:09b||"},
        {"no low", R"({"metric":{"52WeekHigh":12,"52WeekHighDate":"2021-01-26"}})",
         "||||||12.00|14:07:09b|01/26/2021|"},
        {"no high: the date of the high belongs to nothing",
         R"({"metric":{"52WeekLow":3,"52WeekHighDate":"2021-01-26"}})", "|||||3.00||14:07:09b||"},
        {"numbers in strings, null, true and arrays are not numbers",
         R"({"metric":{"52WeekHigh":"145.09","52WeekLow":null,"52WeekHighDate":"2021-01-26"}})",
         "|||||||0b||"},
        {"non-numeric low beside a numeric high",
         R"({"metric":{"52WeekHigh":7,"52WeekLow":[1],"52WeekLowDate":true}})",
         "||||||7.00|14:07:09b||"},
        {"no metric members at all (an unknown symbol)",
         R"({"metric":{},"metricType":"all","series":{},"symbol":"NOPE"})", "|||||||0b||"},
        {"metric not an object", R"({"metric":[145.09,53.15]})", "|||||||0b||"},
        {"the service's refusal", R"({"error":"You don't have access to this resource."})",
         "|||||||0b||"},
        {"an array", R"([{"metric":{"52WeekHigh":1}}])", "|||||||0b||"},
        {"cut short", R"({"metric":{"52WeekHigh":145.09,"52WeekLow":53)", "|||||||0b||"},
        {"text after the object", R"({"metric":{"52WeekHigh":1}} x)", "|||||||0b||"},
        {"empty", "", "|||||||0b||"},
        {"not JSON", "<html>502 Bad Gateway</html>", "|||||||0b||"},
    };
    // The case name goes into the failure message, since many bodies look alike.
    for (const Case& c : cases)
        EXPECT_EQ(FH52_MetricToRecord(c.body, kParseMoment), c.record) << c.name;
}

TEST_F(Fh52MetricRecord, TakesOnlyCalendarDates)
{
    // Builds a reply with a high of 1 and the given date, then cuts out the text between the "b|"
    // that ends the time field and the final "|". For "...|14:07:09b|03/05/2021|" this gives
    // "03/05/2021", and for an empty date field it gives "".
    const auto dateOf = [](const std::string& date)
    {
        const std::string record = FH52_MetricToRecord(
            R"({"metric":{"52WeekHigh":1,"52WeekHighDate":)" + date + "}}", kParseMoment);
        return record.substr(record.rfind('b') + 2, record.size() - record.rfind('b') - 3);
    };
    EXPECT_EQ(dateOf(R"("2021-03-05")"), "03/05/2021");
    EXPECT_EQ(dateOf(R"("2021-03-05T16:00:00")"), "03/05/2021");
    EXPECT_EQ(dateOf(R"("2021-03-05 16:00")"), "03/05/2021");
    // Refused, in order: one-digit month and day, slashes, month 13, month 00, day 32, a trailing
    // letter, a letter in the year, an empty string, a bare number and null. A "T" or a blank
    // after the day is accepted, as the cases above show.
    for (const char* refused :
         {R"("2021-3-5")", R"("2021/03/05")", R"("2021-13-05")", R"("2021-00-05")",
          R"("2021-03-32")", R"("2021-03-05x")", R"("20a1-03-05")", R"("")", "20210305", "null"})
        EXPECT_EQ(dateOf(refused), "") << refused;
}

TEST_F(Fh52MetricRecord, KeepsNumbersThatCannotBePrintedOutOfTheLine)
{
    // A number beyond the range of a double makes the reply unreadable.
    EXPECT_EQ(FH52_MetricToRecord(R"({"metric":{"52WeekHigh":1e999,"52WeekLow":2}})", kParseMoment),
              "|||||||0b||");
    // 1e300 is printed in full rather than in exponent form: 301 digits followed by ".00" in the
    // high field. The record stays otherwise the same, so its length is the short record's length
    // plus 301.
    const std::string huge =
        FH52_MetricToRecord(R"({"metric":{"52WeekHigh":1e300}})", kParseMoment);
    EXPECT_EQ(huge.size(), std::string("||||||.00|14:07:09b||").size() + 301);
}

using Fh52MetricGrid = ParserTest;

TEST_F(Fh52MetricGrid, MergesTheRangeAndKeepsThePrices)
{
    // The last line repeats IBM. The expected result keeps only the first IBM line, so the merge
    // also drops the duplicate.
    store.symbolLines = {"MSFT|1|2|3|4|5|6|7|8|9",
                         "IBM|120.1|122.5|121.00|0.50|90.00|130.00|"
                         "10:00:00|02/01/2021|4.5",
                         "IBM|old"};
    RequestSlot slot = BusySlot("IBM", R"({"metric":{"52WeekLow":100,"52WeekHigh":150.5,)"
                                       R"("52WeekHighDate":"2021-01-26"}})");
    Parse_FH52_MetricOneGrid(slot, store, kParseMoment);
    ExpectFree(slot);
    // Fields 1 to 4 and 9 of IBM's line (the prices and 4.5) stay. Fields 5 to 8 take the new low,
    // high, time and date. MSFT's line is untouched.
    EXPECT_EQ(store.symbolLines,
              (TextLines{"MSFT|1|2|3|4|5|6|7|8|9",
                         "IBM|120.1|122.5|121.00|0.50|100.00|150.50|14:07:09b|01/26/2021|4.5"}));

    // A reply with no range empties the old range: the row shows that the
    // request got nothing, while the prices stay.
    slot = BusySlot("IBM", R"({"metric":{}})");
    Parse_FH52_MetricOneGrid(slot, store, kParseMoment);
    EXPECT_EQ(store.symbolLines[1], "IBM|120.1|122.5|121.00|0.50|||0b||4.5");

    // A symbol without a line gets one.
    slot = BusySlot("NEW", R"({"metric":{"52WeekLow":1,"52WeekHigh":2}})");
    Parse_FH52_MetricOneGrid(slot, store, kParseMoment);
    // A new line is the record with the symbol put in front of it.
    EXPECT_EQ(store.symbolLines.back(), "NEW|||||1.00|2.00|14:07:09b||");
    // A merge, even of an empty reply, raises no message box.
    EXPECT_TRUE(prompter.Boxes().empty());
}

} // namespace
