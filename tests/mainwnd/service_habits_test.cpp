// The services as they behave today, end to end against quotesim over
// HTTPS: free FinnHub keys are refused candles (403) and get the 52-week
// range from the metric route instead; AlphaVantage answers a spent
// allowance with a notice at status 200, which ends the batch.
#include "main_dialog_fixture.h"

#include "market_data.h"
#include "platform/text/code_page.h"
#include "platform/ui/combo_box.h"
#include "quotes/av_daily_parser.h"
#include "quotes/fh52_metric_parser.h"
#include "quotes/fh52_parser.h"
#include "quotes/quote_line.h"
#include "support/quotesim_env.h"

#include <algorithm>
#include <map>
#include <optional>
#include <regex>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

constexpr const char* kCandlePath = "/api/v1/stock/candle?";
constexpr const char* kMetricPath = "/api/v1/stock/metric?";
constexpr const char* kDailyPath = "/query?";

class ServiceHabitsTest : public MainDialogTest
{
protected:
    // The symbols of the request heads for `path`, in order of arrival.
    std::vector<std::string> Asked(const std::string& path) const
    {
        std::vector<std::string> symbols;
        static const std::regex symbolParam("symbol=([^& ]*)");
        for (const std::string& head : sim->server.RequestHeads())
        {
            std::smatch match;
            if (head.starts_with("GET " + path) && std::regex_search(head, match, symbolParam))
                symbols.push_back(match[1]);
        }
        return symbols;
    }

    static std::map<std::string, int> Counted(const std::vector<std::string>& symbols)
    {
        std::map<std::string, int> counts;
        for (const std::string& symbol : symbols)
            ++counts[symbol];
        return counts;
    }

    std::string StoredLine(const std::string& symbol) const
    {
        return FindSymbolLine(store, symbol).value_or("");
    }

    // The 52-week fields quotesim's metric reply for `symbol` gives today.
    static std::vector<std::string> MetricRange(const std::string& symbol)
    {
        const std::time_t now = std::time(nullptr);
        const std::string line =
            symbol + FH52_MetricToRecord(quotesim::FinnHubMetricJson(symbol, now), now);
        const QuoteFields fields = SplitQuoteFields(line);
        return {std::string(fields[QuoteField::low52]), std::string(fields[QuoteField::high52]),
                std::string(fields[QuoteField::dataDate])};
    }

    static std::vector<std::string> StoredRange(const std::string& line)
    {
        const QuoteFields fields = SplitQuoteFields(line);
        return {std::string(fields[QuoteField::low52]), std::string(fields[QuoteField::high52]),
                std::string(fields[QuoteField::dataDate])};
    }

    void Start(quotesim::Config config = {})
    {
        sim.emplace(std::move(config));
        Open();
    }

    void ClickAndWaitForTheEnd(int button)
    {
        Click(button);
        ASSERT_TRUE(RunUntil([&] { return IsClockText(Text(IDC_STATUS)); }))
            << EncodeAnsi(Text(IDC_STATUS));
    }

    std::optional<testing_support::SimEnvironment> sim;
};

// quotesim's metric reply agrees with the candles of the same year.
TEST_F(ServiceHabitsTest, MetricRangeAgreesWithTheCandles)
{
    const std::time_t now = std::time(nullptr);
    for (const std::string symbol : {"AAPL", "MSFT", "BRK.B"})
    {
        const std::string candles =
            symbol +
            FH52_CandlesToRecord(quotesim::FinnHubCandleJson(symbol, now - 365 * 86400, now), now);
        const std::vector<std::string> fromCandles = StoredRange(candles);
        const std::vector<std::string> fromMetric = MetricRange(symbol);
        EXPECT_EQ(fromMetric[0], fromCandles[0]) << symbol;
        EXPECT_EQ(fromMetric[1], fromCandles[1]) << symbol;
        EXPECT_TRUE(
            std::regex_match(fromMetric[2], std::regex("[01][0-9]/[0-3][0-9]/20[0-9][0-9]")))
            << fromMetric[2];
    }
}

// A free key: the first candle request is refused, its symbol and every
// later one go to the metric route, no message is shown, the 52-week
// columns fill and the prices of an earlier quote refresh stay.
TEST_F(ServiceHabitsTest, FreeKeyFillsTheYearRangeFromTheMetricRoute)
{
    const std::vector<std::string> symbols = {"AAPL", "MSFT", "IBM", "GOOG"};
    WritePortfolios({{"AAPL", "MSFT", "-Notes", "IBM", "GOOG"}});
    settings.fhApiKey = u"fh-free-key";
    settings.fhWaitSecs = settings.avWaitSecs = 60;
    settings.showErrors = 1;
    settings.fhPacingMs = 300; // far longer than a refusal takes on loopback
    Start();

    ClickAndWaitForTheEnd(IDC_PRICE_REFRESH);
    std::map<std::string, std::string> lasts;
    for (const std::string& symbol : symbols)
        lasts[symbol] = std::string(SplitQuoteFields(StoredLine(symbol))[QuoteField::last]);

    ClickAndWaitForTheEnd(IDC_52W_REFRESH);
    EXPECT_TRUE(prompter.Boxes().empty());
    // The batch goes from the last row up: GOOG is the one refused.
    EXPECT_EQ(Asked(kCandlePath), std::vector<std::string>{"GOOG"});
    std::vector<std::string> metric = Asked(kMetricPath);
    std::sort(metric.begin(), metric.end());
    EXPECT_EQ(metric, (std::vector<std::string>{"AAPL", "GOOG", "IBM", "MSFT"}));
    for (const std::string& symbol : symbols)
    {
        SCOPED_TRACE(symbol);
        const std::string line = StoredLine(symbol);
        const QuoteFields fields = SplitQuoteFields(line);
        EXPECT_EQ(StoredRange(line), MetricRange(symbol));
        EXPECT_NE(fields[QuoteField::low52], "");
        EXPECT_TRUE(fields[QuoteField::priceTime].ends_with("b"));
        EXPECT_EQ(fields[QuoteField::last], lasts[symbol]);
    }
    EXPECT_EQ(GridColumn(quote_grid::kHigh52)[2], u""); // the comment row
    EXPECT_EQ(CBrindleDlg::CountBusySlots(dialog->FinnHub52Slots()), 0);
    EXPECT_FALSE(dialog->FinnHubIssued());
    EXPECT_FALSE(dialog->FinnHubPending());
    EXPECT_FALSE(dialog->MetricRequestsWaiting());
}

// A full batch of 99 symbols, paced as fast as the settings allow: with a
// free key each symbol costs at most one candle and exactly one metric
// request; a paid key still uses candles only.
TEST_F(ServiceHabitsTest, FullBatchCostsAtMostOneCandleAndOneMetricRequestPerSymbol)
{
    std::vector<std::string> rows;
    for (int i = 1; i <= 99; ++i)
        rows.push_back("S" + std::to_string(i));
    WritePortfolios({rows});
    settings.fhPacingMs = 1;
    for (const char16_t* key : {u"fh-free-key", u"fh-test-key"})
    {
        SCOPED_TRACE(EncodeAnsi(key));
        const bool free = std::u16string_view(key) == u"fh-free-key";
        prompter.Clear();
        store = DataStore{};
        settings.fhApiKey = key;
        dialog.reset();
        Start();
        ClickAndWaitForTheEnd(IDC_52W_REFRESH);
        EXPECT_TRUE(prompter.Boxes().empty());

        const std::map<std::string, int> candles = Counted(Asked(kCandlePath));
        const std::map<std::string, int> metric = Counted(Asked(kMetricPath));
        EXPECT_EQ(sim->server.RequestCount(),
                  Asked(kCandlePath).size() + Asked(kMetricPath).size());
        if (free)
        {
            EXPECT_EQ(metric.size(), 99u);
            for (const auto& [symbol, count] : metric)
                EXPECT_EQ(count, 1) << symbol;
            for (const auto& [symbol, count] : candles)
                EXPECT_EQ(count, 1) << symbol;
            EXPECT_LE(sim->server.RequestCount(), 198u);
        }
        else
        {
            EXPECT_EQ(candles.size(), 99u);
            EXPECT_EQ(sim->server.RequestCount(), 99u);
        }
        for (const std::string& symbol : rows)
            EXPECT_NE(SplitQuoteFields(StoredLine(symbol))[QuoteField::high52], "") << symbol;
    }
}

// AlphaVantage says the key's allowance is spent: that reply is a data
// error, the batch's other requests end at once and no more go out, the
// summary shows the service's sentence once, and the symbols not answered
// keep their stored lines.
TEST_F(ServiceHabitsTest, AlphaVantageBatchStopsWhereTheAllowanceEnds)
{
    struct Case
    {
        const char* name;
        int limit; // served before the key's allowance is spent
        int pacingMs;
        std::vector<std::string> rows;
        std::string notice; // the reply whose sentence the summary shows
        size_t asked;       // daily series asked for; 0: any number
    };
    const std::vector<std::string> seven = {"A1", "A2", "A3", "A4", "A5", "A6", "A7"};
    const Case cases[] = {
        {"the day's allowance after three symbols", 3, 300, seven,
         quotesim::AlphaVantageInformationJson(), 4},
        {"the minute's allowance",
         0,
         300,
         {"A1", "A2", "N~note", "A4", "A5"},
         quotesim::AlphaVantageNoteJson(),
         3},
        // Without a pause of its own the batch still keeps a second
        // between calls, so the notice comes before the next call goes.
        {"no pause of its own", 3, 0, seven, quotesim::AlphaVantageInformationJson(), 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        prompter.Clear();
        dialog.reset();
        store = DataStore{};
        for (const std::string& symbol : c.rows)
            store.symbolLines.push_back(symbol + "|1|2|3|4|5|6|7|8|9");
        const TextLines before = store.symbolLines;
        WritePortfolios({c.rows});
        settings = TestSettings();
        settings.avWaitSecs = settings.fhWaitSecs = 60;
        settings.showErrors = 1;
        settings.avPacingMs = c.pacingMs;
        Start(quotesim::Config{.alphaVantageLimit = c.limit});
        store.symbolLines = before;
        ASSERT_TRUE(dialog->GetControl<CComboBox>(IDC_DATA_SOURCE_COMBO)->ChooseItem(1));
        ClickAndWaitForTheEnd(IDC_PRICE_REFRESH);
        RunUntil([&] { return Asked(kDailyPath).size() >= c.asked; }, 5000);
        RunFor(200); // replies still under way change nothing
        EXPECT_EQ(Asked(kDailyPath).size(), c.asked);
        const std::u16string sentence = *AV_AllowanceNotice(c.notice);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        const std::u16string& summary = prompter.Boxes()[0].text;
        EXPECT_TRUE(summary.starts_with(u"Error(s) Returned from AlphaVantage\n(possible invalid "
                                        u"symbol or server pacing)\n\nError Count: 1\n"))
            << EncodeAnsi(summary);
        EXPECT_TRUE(summary.ends_with(u"\n\n" + sentence)) << EncodeAnsi(summary);
        EXPECT_EQ(summary.find(sentence), summary.rfind(sentence));

        // Requests go out from the last row up; those answered with data
        // before the notice have new lines, every other line is as it was.
        int refreshed = 0;
        for (size_t i = 0; i < c.rows.size(); ++i)
        {
            const std::string symbol = c.rows[i];
            const std::string line = StoredLine(symbol);
            if (line != before[i])
            {
                ++refreshed;
                EXPECT_NE(SplitQuoteFields(line)[QuoteField::last], "3") << symbol;
            }
        }
        EXPECT_EQ(refreshed, static_cast<int>(c.asked) - 1);
        EXPECT_LE(refreshed, c.limit == 0 ? 2 : c.limit);
        EXPECT_EQ(CBrindleDlg::CountBusySlots(dialog->AlphaVantageSlots()), 0);
        EXPECT_EQ(dialog->AlphaVantageBatch().avSymbolCount, 0);
        EXPECT_EQ(dialog->AlphaVantageBatch().avNotice, u"");
        EXPECT_FALSE(dialog->AlphaVantageIssued());
        EXPECT_FALSE(ThreadQueue::ForCurrentThread()->HasTimer(dialog->Handle(),
                                                               CBrindleDlg::kAlphaVantageTimer));
    }
}

} // namespace
