// The main window with the quote history, stale rows, the market state and
// auto-refresh, end to end against quotesim.
#include "main_dialog_fixture.h"

#include "mainwnd/history/history_store.h"
#include "platform/text/code_page.h"
#include "support/quotesim_env.h"

#include <algorithm>
#include <optional>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

class QuoteAgeTest : public MainDialogTest
{
protected:
    void Start(quotesim::Config config)
    {
        // The simulator is set up before the window is created.
        sim.emplace(std::move(config));
        OpenWithHistory();
    }

    // Also used alone to reopen against the same simulator and history file. The dialog keeps a
    // raw pointer into `history`, so the store must outlive it.
    void OpenWithHistory()
    {
        history.emplace(dir / "history.sqlite");
        dialog = std::make_unique<CBrindleDlg>(store, settings);
        dialog->SetHistory(&*history);
        dialog->WatchMarket(true);
        ASSERT_TRUE(dialog->CreateFromTemplate());
    }

    // Gives the index of the first row with `symbol`. With no such row, it returns the row count:
    // 2 for a two-row grid.
    int RowOf(std::u16string_view symbol) const
    {
        const std::vector<std::u16string> symbols = GridColumn(quote_grid::kSymbol);
        return static_cast<int>(std::find(symbols.begin(), symbols.end(), symbol) -
                                symbols.begin());
    }

    // Counts only quote requests. Other routes, such as the market state, are left out.
    std::size_t QuoteRequests() const
    {
        const std::vector<std::string> heads = sim->server.RequestHeads();
        return static_cast<std::size_t>(std::count_if(
            heads.begin(), heads.end(),
            [](const std::string& head) { return head.starts_with("GET /api/v1/quote?"); }));
    }

    std::optional<testing_support::SimEnvironment> sim;
    std::optional<history::HistoryStore> history;
};

TEST_F(QuoteAgeTest, RepliesAreKeptAndOldQuotesMarked)
{
    WritePortfolios({{"AAPL", "INTC"}});
    // INTC is served as a stale quote, and the market reads closed.
    Start(quotesim::Config{.staleSymbols = {"INTC"}, .marketSession = "closed"});
    // Waits for the market-state reply before reading its label.
    ASSERT_TRUE(RunUntil([&] { return !dialog->MarketStatusPending(); }));
    EXPECT_EQ(Text(IDC_MARKET_STATE), u"US market closed");

    Click(IDC_PRICE_REFRESH);
    // A refresh counts as done once the status line shows a clock time.
    ASSERT_TRUE(RunUntil([&] { return IsClockText(Text(IDC_STATUS)); }));
    EXPECT_TRUE(prompter.Boxes().empty());
    ASSERT_EQ(history->Series("AAPL").size(), 1u);
    ASSERT_EQ(history->Series("INTC").size(), 1u);
    EXPECT_EQ(dialog->QuoteTime("INTC"), history->Latest("INTC")->time);

    // Held in a lambda so the same checks run before and after the window is reopened.
    const auto checkRows = [&]
    {
        myGridCtrl& grid = *dialog->GetControl<myGridCtrl>(IDC_QUOTE_GRID);
        const int intc = RowOf(u"INTC");
        const int aapl = RowOf(u"AAPL");
        EXPECT_TRUE(grid.IsRowStale(intc));
        EXPECT_FALSE(grid.IsRowStale(aapl));
        for (int column : {quote_grid::kLast, quote_grid::kChange, quote_grid::kDayHigh})
        {
            COLORREF text = 0;
            COLORREF back = 0;
            // Each of the three price columns of the stale row must report the muted text colour.
            EXPECT_TRUE(grid.OnCellColour(intc, column, text, back));
            EXPECT_EQ(text, grid.MutedTextColour()) << column;
        }
        std::u16string tip;
        ASSERT_TRUE(grid.OnCellTooltip(intc, quote_grid::kNotes, tip));
        EXPECT_TRUE(tip.starts_with(u"Last trade ")) << EncodeAnsi(tip);
        EXPECT_TRUE(tip.ends_with(u" days ago")) << EncodeAnsi(tip);
        // A row that is not stale keeps the cell's own text as its tooltip.
        ASSERT_TRUE(grid.OnCellTooltip(aapl, quote_grid::kSymbol, tip));
        EXPECT_EQ(tip, u"AAPL");
    };
    checkRows();

    // Opened again, the window knows the quotes' times from the history.
    Close();
    // The dialog goes before the history it points into. The store is then reopened from the same
    // file.
    dialog.reset();
    history.reset();
    OpenWithHistory();
    checkRows();
}

TEST_F(QuoteAgeTest, DamagedHistoryIsSetAsideWithOneMessageAndQuotesGoOn)
{
    WritePortfolios({{"AAPL", "MSFT"}});
    // A history file that cannot be used as a database is in place before the window opens.
    dir.Write("history.sqlite", std::string(4096, '\x7f'));
    Start(quotesim::Config{.marketSession = "open"});
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_NE(prompter.Boxes()[0].text.find(u"history.sqlite.damaged-1"), std::u16string::npos)
        << EncodeAnsi(prompter.Boxes()[0].text);
    EXPECT_TRUE(dir.Exists("history.sqlite.damaged-1"));

    Click(IDC_PRICE_REFRESH);
    ASSERT_TRUE(RunUntil([&] { return IsClockText(Text(IDC_STATUS)); }));
    // The refresh adds no second box, and MSFT's quote still reaches a history, now in a fresh
    // file.
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_NE(GridColumn(quote_grid::kLast)[0], u"");
    EXPECT_EQ(history->Series("MSFT").size(), 1u);
}

TEST_F(QuoteAgeTest, RefusedMarketStateIsUnknownWithoutAMessage)
{
    WritePortfolios({{"AAPL"}});
    // An invalid key makes the service refuse the market-state request.
    settings.fhApiKey = u"not-a-key";
    Start(quotesim::Config{.marketSession = "open"});
    ASSERT_TRUE(RunUntil([&] { return !dialog->MarketStatusPending(); }));
    EXPECT_EQ(Text(IDC_MARKET_STATE), u"US market state unknown");
    EXPECT_EQ(dialog->MarketText(), "unknown");
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(QuoteAgeTest, AutoRefreshRunsWhileTheMarketTradesAndPausesAfterThreeFailures)
{
    // Half-minute ticks pass in 30 ms.
    FastClock fast(1000);
    ScopedClock useFast(fast);
    settings.autoRefreshMins = 1;

    WritePortfolios({{"AAPL", "MSFT"}});
    Start(quotesim::Config{.marketSession = "open"});
    // Two symbols per refresh, so 4 quote requests means at least two refreshes ran with no click.
    ASSERT_TRUE(RunUntil([&] { return QuoteRequests() >= 4; })) << "two refreshes by themselves";
    EXPECT_TRUE(prompter.Boxes().empty());
    // The second identical quote for AAPL replaces its stored entry instead of adding one.
    EXPECT_EQ(history->Series("AAPL").size(), 1u) << "the same quote again replaces its row";
    Close();
    dialog.reset();

    // Every request fails: status lines only, and a pause after three.
    WritePortfolios({{"AAPL~status=500", "MSFT~status=500"}});
    // The "~status=500" marks make the simulator fail every quote request for this second window.
    OpenWithHistory();
    ASSERT_TRUE(RunUntil([&] { return dialog->AutoRefreshPaused(); }));
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(Text(IDC_STATUS),
              u"Auto-refresh paused: 3 refreshes failed; Price Refresh starts it again");
    const std::size_t asked = QuoteRequests();
    // 200 ms on a clock running 1000 times faster is 200 s, more than three one-minute ticks, and
    // still no request may go out.
    RunFor(200); // several minutes on the fast clock
    EXPECT_EQ(QuoteRequests(), asked);

    // A Price Refresh by hand starts it again, with its message boxes.
    prompter.Answer(IDOK);
    prompter.Answer(IDOK);
    Click(IDC_PRICE_REFRESH);
    EXPECT_FALSE(dialog->AutoRefreshPaused());
    ASSERT_TRUE(RunUntil([&] { return prompter.Boxes().size() == 2; }));
}

TEST_F(QuoteAgeTest, AutoRefreshWaitsForTheOpen)
{
    FastClock fast(1000);
    ScopedClock useFast(fast);
    settings.autoRefreshMins = 1;
    WritePortfolios({{"AAPL"}});
    Start(quotesim::Config{.marketSession = "closed"});
    ASSERT_TRUE(
        RunUntil([&] { return Text(IDC_STATUS) == u"Auto-refresh waits for the market to open"; }));
    RunFor(200);
    // With the market closed, auto-refresh sends no quote request at all.
    EXPECT_EQ(QuoteRequests(), 0u);
    EXPECT_TRUE(prompter.Boxes().empty());
}

} // namespace
