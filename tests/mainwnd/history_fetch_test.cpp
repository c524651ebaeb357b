// Fetching a symbol's daily series for its chart, against quotesim: what is
// stored and what the window is told, for each way a service answers.
#include "main_dialog_fixture.h"
#include "mainwnd/history_fetch.h"
#include "platform/ui/clock.h"
#include "support/quotesim_env.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

struct Fetched
{
    std::vector<std::u16string> steps;
    bool done = false;
    bool stored = false;
};

class HistoryFetchTest : public ::testing::Test
{
protected:
    // Fetches `symbol` and waits for the end; what was reported.
    Fetched Fetch(const std::u16string& symbol, bool finnHub)
    {
        Fetched fetched;
        fetcher.Fetch(symbol, finnHub,
                      [&fetched](const HistoryFetcher::Progress& progress)
                      {
                          fetched.steps.push_back(progress.text);
                          fetched.done = progress.done;
                          fetched.stored = progress.stored;
                      });
        EXPECT_TRUE(MainDialogHarness::RunUntil([&] { return fetched.done; }));
        return fetched;
    }

    testing_support::SimEnvironment sim;
    testing_support::TempDir dir;
    // The allowance gates' waits of whole seconds pass in a moment.
    FastClock fast{50};
    ScopedClock clock{fast};
    AppSettings settings = TestSettings();
    history::HistoryStore store{dir.Path() / "history.sqlite"};
    HistoryFetcher fetcher{settings, [this]() -> history::HistoryStore& { return store; }};
};

} // namespace

TEST_F(HistoryFetchTest, EachAnswerOfTheServiceIsStoredOrExplained)
{
    struct Case
    {
        std::u16string symbol;
        bool finnHub;
        std::u16string_view key; // empty: the test's own keys
        bool stored;
        std::u16string outcome; // the start of the last step
    } cases[] = {
        {u"AAPL", false, {}, true, u"Stored 100 days from AlphaVantage."},
        {u"MSFT", true, {}, true, u"Stored "},
        {u"IBM", true, u"fh-free-key", false, u"Your FinnHub key cannot get daily candles."},
        {u"BAD~status=500", false, {}, false, u"No whole answer from AlphaVantage (status 500)"},
        {u"NONE~empty", false, {}, false, u"AlphaVantage has no daily series of NONE~empty."},
        {u"JPM", false, u"blank", false, u"AlphaVantage API Key is Blank. (use Setup) Get your"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(EncodeAnsi(c.symbol));
        settings = TestSettings();
        if (c.key == u"blank")
            settings.avApiKey.clear();
        else if (!c.key.empty())
            settings.fhApiKey = std::u16string(c.key);
        const Fetched fetched = Fetch(c.symbol, c.finnHub);
        ASSERT_FALSE(fetched.steps.empty());
        EXPECT_EQ(fetched.stored, c.stored);
        EXPECT_TRUE(fetched.steps.back().starts_with(c.outcome))
            << EncodeAnsi(fetched.steps.back());
        const std::string symbol = EncodeAnsi(c.symbol);
        EXPECT_EQ(store.Series(symbol).empty(), !c.stored);
    }
}

TEST_F(HistoryFetchTest, CallsWaitForTheGateAndASpentDayAsksNothing)
{
    // Two fetches at once: the second waits its turn, and says so.
    Fetched first;
    Fetched second;
    fetcher.Fetch(u"AAPL", false,
                  [&](const HistoryFetcher::Progress& p)
                  { first.steps.push_back(p.text), first.done = p.done; });
    fetcher.Fetch(u"MSFT", false,
                  [&](const HistoryFetcher::Progress& p)
                  { second.steps.push_back(p.text), second.done = p.done; });
    // One fetch of a symbol at a time.
    EXPECT_FALSE(fetcher.Fetch(u"MSFT", false, {}));
    ASSERT_TRUE(MainDialogHarness::RunUntil([&] { return first.done && second.done; }));
    ASSERT_FALSE(second.steps.empty());
    EXPECT_TRUE(second.steps.front().starts_with(u"Waiting for the AlphaVantage allowance: 1 s"))
        << EncodeAnsi(second.steps.front());
    EXPECT_TRUE(second.steps.back().starts_with(u"Stored "));

    // The service's word that today's allowance is spent ends this fetch
    // and keeps the next from asking at all.
    const Fetched spent = Fetch(u"IBM~limit", false);
    EXPECT_TRUE(spent.steps.back().starts_with(u"AlphaVantage: "))
        << EncodeAnsi(spent.steps.back());
    const Fetched after = Fetch(u"JPM", false);
    ASSERT_EQ(after.steps.size(), 1u);
    EXPECT_TRUE(after.steps.back().starts_with(u"Today's AlphaVantage allowance is spent"));
}
