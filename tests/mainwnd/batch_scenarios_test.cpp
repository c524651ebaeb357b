// The main dialog end to end: real batches over HTTPS on loopback against
// quotesim, checked by what the user sees (grid texts and colours, status
// label, index boxes, message boxes) and by symboldata.txt after closing.
#include "main_dialog_fixture.h"

#include "mainwnd/request_addresses.h"
#include "market_data.h"
#include "platform/text/code_page.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/input.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_task.h"
#include "quotes/fh_quote_parser.h"
#include "quotes/quote_line.h"
#include "quotes/quote_text.h"
#include "support/quotesim_env.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

// The status-code legend every failure message carries between the code and the "Symbol:" line.
const std::u16string kStatusTable = u"\n\n400 = Bad Request\n401 = Unauthorized\n429 = Too Many "
                                    u"Requests\n500 = Internal Server Error\n503 = Service "
                                    u"Unavailable.\n\n";

// Builds the exact text the dialog shows for a failed request. For example, FailureText(404,
// u"NOPE~status=404") gives "Request Failed, Code:  404 ", then the legend, then "Symbol:
// NOPE~status=404" and the Cancel hint.
std::u16string FailureText(int code, std::u16string_view symbol)
{
    return u"Request Failed, Code:  " + DecodeAnsi(std::to_string(code)) + u" " + kStatusTable +
           u"Symbol: " + std::u16string(symbol) +
           u"\n\nPress Cancel to cancel remaining requests.\n";
}

// getline drops a trailing empty part, so "a,b," yields two parts and an empty string yields none.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

class BatchTest : public MainDialogTest
{
protected:
    // The quote line quotesim's answer for `symbol` makes today.
    static QuoteFields Expected(const std::string& symbol, std::string& storage)
    {
        const std::time_t now = std::time(nullptr);
        // Runs quotesim's JSON for the bare symbol through the same FinnHub parser the dialog
        // uses, at the current time. The fields are split from `storage`, which the caller keeps
        // alive while it reads them.
        storage = symbol + FH_QuoteToRecord(quotesim::FinnHubQuoteJson(symbol, now), now);
        return SplitQuoteFields(storage);
    }

    // The symbols of symboldata.txt, in file order; empty when it is absent.
    std::vector<std::string> SavedSymbols() const
    {
        std::vector<std::string> symbols;
        // An absent file means nothing was saved, as when a batch is cancelled before any answer
        // is stored.
        if (!dir.Exists("symboldata.txt"))
            return symbols;
        for (const std::string& line : Split(dir.Read("symboldata.txt"), '\n'))
            symbols.push_back(std::string(SplitQuoteFields(line)[QuoteField::symbol]));
        return symbols;
    }

    // The symbols the server was asked for, in order of arrival.
    std::vector<std::string> RequestedSymbols() const
    {
        std::vector<std::string> symbols;
        // Static so the pattern is compiled once. It captures the value up to the next '&' or
        // space, the space that ends the target in a request line.
        static const std::regex symbolParam("symbol=([^& ]*)");
        for (const std::string& head : sim->server.RequestHeads())
        {
            std::smatch match;
            // Heads without a symbol parameter are skipped, so the list follows the arrival order
            // of symbol requests only.
            if (std::regex_search(head, match, symbolParam))
                symbols.push_back(match[1]);
        }
        return symbols;
    }

    int Busy(const CBrindleDlg::Slots& slots) const { return CBrindleDlg::CountBusySlots(slots); }

    bool TimerArmed(UINT_PTR id) const
    {
        // Looks in the current thread's queue, where the dialog's window lives, for a timer `id`
        // still set on that window.
        return ThreadQueue::ForCurrentThread()->HasTimer(dialog->Handle(), id);
    }

    void ChooseSource(int index)
    {
        ASSERT_TRUE(dialog->GetControl<CComboBox>(IDC_DATA_SOURCE_COMBO)->ChooseItem(index));
    }

    // The grid's row of `symbol` shows the quote quotesim gave for it, with
    // the change coloured by its sign.
    void ExpectQuoteRow(const std::string& symbol)
    {
        SCOPED_TRACE(symbol);
        auto* grid = dialog->GetControl<myGridCtrl>(IDC_QUOTE_GRID);
        const std::vector<std::u16string> symbols = GridColumn(quote_grid::kSymbol);
        // The row is found by its symbol text, so comment rows and blank rows in the portfolio do
        // not shift the lookup.
        const auto at = std::find(symbols.begin(), symbols.end(), DecodeAnsi(symbol));
        ASSERT_NE(at, symbols.end());
        const int row = static_cast<int>(at - symbols.begin());
        std::string storage;
        // The part after '~' is an instruction to quotesim, not part of the symbol, so the
        // expected quote is built from the bare symbol.
        const QuoteFields expected = Expected(symbol.substr(0, symbol.find('~')), storage);
        EXPECT_EQ(grid->GetItemText(row, quote_grid::kLast),
                  myGridCtrl::FormatPriceText(expected[QuoteField::last]));
        EXPECT_EQ(grid->GetItemText(row, quote_grid::kDayLow),
                  myGridCtrl::FormatPriceText(expected[QuoteField::dayLow]));
        EXPECT_TRUE(IsClockText(grid->GetItemText(row, quote_grid::kPriceTime)));
        // A zero change has no colour to check, so only a rising or falling quote asserts green or
        // red.
        const double change = TextToNumber(expected[QuoteField::change]);
        COLORREF text = 0, back = 0;
        if (change != 0)
        {
            ASSERT_TRUE(grid->OnCellColour(row, quote_grid::kChange, text, back));
            EXPECT_EQ(text, change > 0 ? kGreen : kRed);
        }
    }

    std::optional<testing_support::SimEnvironment> sim;
};

// One row of the table below. The loop applies configure, chooses the source, runs setUp, clicks,
// waits for done and runs check. It then closes the dialog and compares the saved symbols.
struct Scenario
{
    const char* name;
    std::vector<std::vector<std::string>> portfolios;
    std::function<void(AppSettings&)> configure;
    int source;                     // data source chosen before the click
    int button;                     // the button clicked
    std::function<void()> setUp;    // before the click: answers, other clicks
    std::function<bool()> done;     // what to wait for after the click
    std::function<void()> check;    // what the user sees then
    std::vector<std::string> saved; // symbols of symboldata.txt after closing, sorted
};

// Every batch scenario: open, choose the source, click, wait, look, close,
// read symboldata.txt.
TEST_F(BatchTest, Scenarios)
{
    // Gives both services the same time-out in seconds and sets showErrors.
    auto withTimeouts = [](int seconds)
    {
        return [seconds](AppSettings& s)
        {
            s.avWaitSecs = s.fhWaitSecs = seconds;
            s.showErrors = 1;
        };
    };
    // Returns the prompter's list by reference, so each call sees the boxes shown so far.
    auto boxes = [this]() -> const auto&
    {
        return prompter.Boxes();
    };
    auto statusIsClock = [this] { return IsClockText(Text(IDC_STATUS)); };
    std::vector<std::string> many;
    for (int i = 1; i <= 120; ++i)
    {
        char symbol[16];
        // Writes S001 to S120, with only S099 made silent. The 16-byte buffer holds the 11
        // characters of "S099~silent" plus the terminator.
        std::snprintf(symbol, sizeof symbol, "S%03d%s", i, i == 99 ? "~silent" : "");
        many.push_back(symbol);
    }
    // S001 to S098 are the rows expected in symboldata.txt: S099 never answers, and S100 to S120
    // are past the 99 rows requested.
    std::vector<std::string> firstNinetyEight(many.begin(), many.begin() + 98);

    const Scenario scenarios[] = {
        {"a full FinnHub batch",
         {{"AAPL|100|mine", "-Tech", "MSFT", "IBM|50|", "GOOG"}},
         withTimeouts(60),
         0,
         IDC_PRICE_REFRESH,
         [] {},
         statusIsClock,
         [&]
         {
             EXPECT_TRUE(boxes().empty());
             EXPECT_EQ(RequestedSymbols().size(), 4u);
             for (const char* symbol : {"AAPL", "MSFT", "IBM", "GOOG"})
                 ExpectQuoteRow(symbol);
             // Row 1 is the "-Tech" comment line, which gets no price.
             EXPECT_EQ(GridColumn(quote_grid::kLast)[1], u""); // the comment row
             EXPECT_FALSE(TimerArmed(CBrindleDlg::kFinnHubTimer));
             EXPECT_FALSE(dialog->FinnHubPending());
             EXPECT_FALSE(dialog->FinnHubIssued());
             // After a full batch, focus goes back to the portfolio combo.
             EXPECT_EQ(GetFocus(), Item(IDC_PORTFOLIO_COMBO).Handle());
         },
         {"AAPL", "GOOG", "IBM", "MSFT"}},

        {"a 52-week batch",
         {{"AAPL", "MSFT"}},
         withTimeouts(60),
         0,
         IDC_52W_REFRESH,
         [] {},
         statusIsClock,
         [&]
         {
             EXPECT_TRUE(boxes().empty());
             const CandleRange range = FiftyTwoWeekRange(std::time(nullptr));
             // The MSFT candle request must carry the from/to range computed for now, daily
             // resolution and the test key.
             const std::string path = "GET /api/v1/stock/candle?symbol=MSFT&resolution=D&from=" +
                                      std::to_string(range.from) +
                                      "&to=" + std::to_string(range.to) +
                                      "&token=fh-test-key HTTP/1.1";
             ASSERT_EQ(sim->server.RequestHeads().size(), 2u);
             // The two symbols may go out in either order, so both heads are tried.
             EXPECT_TRUE(sim->server.RequestHeads()[0].starts_with(path) ||
                         sim->server.RequestHeads()[1].starts_with(path));
             for (const std::u16string& low : GridColumn(quote_grid::kLow52))
                 EXPECT_NE(low, u"");
             for (const std::u16string& high : GridColumn(quote_grid::kHigh52))
                 EXPECT_NE(high, u"");
         },
         {"AAPL", "MSFT"}},

        {"a 52-week batch waiting on one symbol",
         {{"AAPL", "Q~silent"}},
         withTimeouts(0),
         0,
         IDC_52W_REFRESH,
         [] {},
         [&] { return dialog->FinnHubIssued() && Busy(dialog->FinnHub52Slots()) == 1; },
         [&]
         {
             // Waits a little longer to show that, with time-outs off, no message comes while the
             // silent request is still outstanding.
             RunFor(50);
             EXPECT_TRUE(boxes().empty());
             EXPECT_EQ(Text(IDC_STATUS), u"Working FH 52w... Remaining: 1");
         },
         {"AAPL"}},

        // The FinnHub time-out lists the quote slots only: a 52-week batch's
        // time-out says so in the status and shows no message.
        {"a 52-week batch timed out",
         {{"AAPL", "Q~silent"}},
         withTimeouts(1),
         0,
         IDC_52W_REFRESH,
         [] {},
         [&] { return Text(IDC_STATUS).starts_with(u"Request Timeout:  "); },
         [&]
         {
             // With a one-second time-out the status shows the timeout prefix and a clock. The
             // 52-week slot stays busy because that time-out frees quote slots only.
             EXPECT_TRUE(IsClockText(Text(IDC_STATUS), u"Request Timeout:  "));
             RunFor(50);
             EXPECT_TRUE(boxes().empty());
             EXPECT_FALSE(dialog->FinnHubPending());
             EXPECT_EQ(Busy(dialog->FinnHub52Slots()), 1);
         },
         {"AAPL"}},

        {"an AlphaVantage batch with three data errors",
         {{"IBM", "BAD1~empty", "BAD2~empty", "BAD3~empty"}},
         withTimeouts(60),
         1,
         IDC_PRICE_REFRESH,
         [] {},
         statusIsClock,
         [&]
         {
             ASSERT_EQ(boxes().size(), 1u);
             const std::u16string head = u"Error(s) Returned from AlphaVantage\n(possible invalid "
                                         u"symbol or server pacing)\n\nError Count: 3\n";
             const std::u16string& text = boxes()[0].text;
             ASSERT_TRUE(text.starts_with(head));
             // The symbols after the head are comma separated with leading spaces. The set makes
             // the check independent of the order the errors came in; the size check catches a
             // symbol listed twice.
             const std::vector<std::string> listed =
                 Split(EncodeAnsi(text.substr(head.size())), ',');
             std::set<std::string> symbols;
             for (const std::string& item : listed)
                 symbols.insert(item.substr(item.find_first_not_of(' ')));
             EXPECT_EQ(symbols, (std::set<std::string>{"BAD1~empty", "BAD2~empty", "BAD3~empty"}));
             EXPECT_EQ(listed.size(), 3u);
             // IBM, in row 0, still gets its price despite the three errors.
             EXPECT_NE(GridColumn(quote_grid::kLast)[0], u"");
             EXPECT_FALSE(TimerArmed(CBrindleDlg::kAlphaVantageTimer));
         },
         {"IBM"}},

        {"120 symbol rows: 99 requested, the 99th first",
         {many},
         withTimeouts(0),
         0,
         IDC_PRICE_REFRESH,
         [] {},
         [&] { return dialog->FinnHubIssued() && Busy(dialog->FinnHubQuoteSlots()) == 1; },
         [&]
         {
             // Only row 99 never answers: the slot it holds is the first one.
             EXPECT_EQ(dialog->FinnHubQuoteSlots()[0].symbol, "S099~silent");
             // Requests run concurrently and arrive in any order, so they are sorted before
             // comparing.
             std::vector<std::string> asked = RequestedSymbols();
             std::sort(asked.begin(), asked.end());
             // Exactly S001 to S099 were asked, so rows 100 to 120 were never requested.
             EXPECT_EQ(asked, std::vector<std::string>(many.begin(), many.begin() + 99));
             EXPECT_EQ(Text(IDC_STATUS), u"Working FH...    Remaining: 1");
             // Grid row 100 holds S101, which was never requested, so it shows no price.
             EXPECT_EQ(GridColumn(quote_grid::kLast)[100], u"");
         },
         firstNinetyEight},

        {"404",
         {{"AAPL", "NOPE~status=404"}},
         withTimeouts(0),
         0,
         IDC_PRICE_REFRESH,
         [] {},
         [&] { return boxes().size() == 1 && Busy(dialog->FinnHubQuoteSlots()) == 1; },
         [&]
         {
             // The box offers OK and Cancel, and the failing symbol keeps slot 0 busy while the
             // box is up.
             EXPECT_EQ(boxes()[0].text, FailureText(404, u"NOPE~status=404"));
             EXPECT_EQ(boxes()[0].Buttons(), (std::vector<int>{IDOK, IDCANCEL}));
             EXPECT_EQ(dialog->FinnHubQuoteSlots()[0].symbol, "NOPE~status=404");
             EXPECT_EQ(Text(IDC_STATUS), u"Working FH...    Remaining: 1");
         },
         {"AAPL"}},

        {"a body shorter than its length",
         {{"AAPL", "HALF~short"}},
         withTimeouts(0),
         0,
         IDC_PRICE_REFRESH,
         [] {},
         [&] { return boxes().size() == 1 && Busy(dialog->FinnHubQuoteSlots()) == 1; },
         [&] { EXPECT_EQ(boxes()[0].text, FailureText(200, u"HALF~short")); },
         {"AAPL"}},

        {"no status line at all",
         {{"AAPL", "MUTE~version=XYZ"}},
         withTimeouts(0),
         0,
         IDC_PRICE_REFRESH,
         [] {},
         [&]
         {
             // Waits until both requests have arrived, issuing has ended and one slot is still
             // busy. A reply with no status line shows no box.
             return sim->server.RequestCount() == 2 && Busy(dialog->FinnHubQuoteSlots()) == 1 &&
                    dialog->FinnHubIssued();
         },
         [&]
         {
             // Within 100 ms more, the bad reply shows nothing and its slot stays busy.
             RunFor(100);
             EXPECT_TRUE(boxes().empty());
             EXPECT_TRUE(dialog->FinnHubQuoteSlots()[0].IsBusy());
             EXPECT_EQ(Text(IDC_STATUS), u"Working FH...    Remaining: 1");
         },
         {"AAPL"}},

        {"a server that never answers (FinnHub)",
         {{"AAPL", "Q1~silent", "Q2~silent"}},
         withTimeouts(1),
         0,
         IDC_PRICE_REFRESH,
         [] {},
         [&] { return !boxes().empty(); },
         [&]
         {
             // The count is all three requests sent, and the two unanswered symbols are listed, Q2
             // before Q1.
             EXPECT_EQ(boxes()[0].text, u"FH Timeout waiting for Data.\n(possible servers being "
                                        u"slow)\n\nTotal Requests Count: 3\nQ2~silent, Q1~silent");
             EXPECT_TRUE(IsClockText(Text(IDC_STATUS), u"Request Timeout:  "));
             EXPECT_EQ(Busy(dialog->FinnHubQuoteSlots()), 0);
             EXPECT_FALSE(dialog->FinnHubPending());
             EXPECT_FALSE(TimerArmed(CBrindleDlg::kFinnHubTimer));
         },
         {"AAPL"}},

        // The FinnHub batch's time-out runs for the AlphaVantage wait.
        {"FinnHub timed by the AlphaVantage wait",
         {{"AAPL", "Q1~silent"}},
         [](AppSettings& s)
         {
             // Only avWaitSecs is 1, and that alone turns the fast clock on in the loop below.
             s.fhWaitSecs = 600;
             s.avWaitSecs = 1;
         },
         0,
         IDC_PRICE_REFRESH,
         [] {},
         [&] { return !boxes().empty(); },
         [&]
         {
             EXPECT_EQ(boxes()[0].text, u"FH Timeout waiting for Data.\n(possible servers being "
                                        u"slow)\n\nTotal Requests Count: 2\nQ1~silent");
         },
         {"AAPL"}},

        {"a server that never answers (AlphaVantage)",
         {{"IBM", "Z1~silent"}},
         withTimeouts(1),
         1,
         IDC_PRICE_REFRESH,
         [] {},
         [&] { return !boxes().empty(); },
         [&]
         {
             // The AlphaVantage message counts one error and lists the silent symbol; its slots
             // are all freed.
             EXPECT_EQ(boxes()[0].text, u"AV Timeout waiting for Data.\n(possible servers being "
                                        u"slow)\n\nError Count: 1\nZ1~silent");
             EXPECT_TRUE(IsClockText(Text(IDC_STATUS), u"Request Timeout:  "));
             EXPECT_EQ(Busy(dialog->AlphaVantageSlots()), 0);
         },
         {"IBM"}},

        {"Cancel in a failure message",
         {{"AAPL", "F1~status=500,delay=100", "F2~status=503,delay=100", "Q~silent"}},
         withTimeouts(60),
         0,
         IDC_PRICE_REFRESH,
         [&]
         {
             // Set before the index click, so the index batch asks for one silent symbol whose
             // busy slot Cancel is expected to free. The Cancel answer is queued for the first
             // failure box.
             settings.topSymbols = {u"^DJI~silent", u"", u""};
             Click(IDC_INDEX_REFRESH);
             prompter.Answer(IDCANCEL);
         },
         [&] { return IsClockText(Text(IDC_STATUS), u"ERROR:   "); },
         [&]
         {
             // Five requests are expected: AAPL, F1, F2, Q and the index's ^DJI~silent.
             RunUntil([&] { return sim->server.RequestCount() == 5; });
             RunFor(200); // the other failure comes and is dropped
             ASSERT_EQ(boxes().size(), 1u);
             // Either failure may arrive first; whichever does shows the only box.
             EXPECT_TRUE(boxes()[0].text == FailureText(500, u"F1~status=500,delay=100") ||
                         boxes()[0].text == FailureText(503, u"F2~status=503,delay=100"));
             EXPECT_EQ(boxes()[0].answer, IDCANCEL);
             // With 60-second time-outs Cancel frees every quote slot, including silent Q's, and
             // arms no time-out.
             EXPECT_EQ(Busy(dialog->FinnHubQuoteSlots()), 0);
             EXPECT_FALSE(dialog->IndexSlots()[0].IsBusy());
             EXPECT_TRUE(dialog->FailuresSuppressed());
             EXPECT_FALSE(TimerArmed(CBrindleDlg::kFinnHubTimer));
             EXPECT_FALSE(dialog->FinnHubPending());
             EXPECT_TRUE(IsClockText(Text(IDC_STATUS), u"ERROR:   "));
         },
         {"AAPL"}},

        {"Cancel with both time-outs off",
         {{"F1~status=500,delay=100", "F2~status=503,delay=100"}},
         withTimeouts(0),
         0,
         IDC_PRICE_REFRESH,
         [&]
         {
             settings.topSymbols = {u"^DJI~silent", u"", u""};
             Click(IDC_INDEX_REFRESH);
             prompter.Answer(IDCANCEL);
         },
         [&] { return IsClockText(Text(IDC_STATUS), u"ERROR:   "); },
         [&]
         {
             // Three requests are expected: F1, F2 and ^DJI~silent.
             RunUntil([&] { return sim->server.RequestCount() == 3; });
             RunFor(200);
             // One box only: the second failure is suppressed even though no quote slot was freed.
             EXPECT_EQ(boxes().size(), 1u);
             EXPECT_EQ(Busy(dialog->FinnHubQuoteSlots()), 2); // nothing freed
             EXPECT_FALSE(dialog->IndexSlots()[0].IsBusy());  // but the index slots
             EXPECT_TRUE(dialog->FailuresSuppressed());
         },
         {}},

        // Cancel means the requests not yet issued are not issued either.
        {"Cancel while the batch is still being paced",
         {{"AAPL", "MSFT", "IBM", "GOOG", "F1~status=500"}},
         [&](AppSettings& s)
         {
             // Keeps the shared time-out setup and paces FinnHub requests 300 ms apart, so some
             // are still unissued when the failure box is cancelled.
             withTimeouts(60)(s);
             s.fhPacingMs = 300;
         },
         0,
         IDC_PRICE_REFRESH,
         [&] { prompter.Answer(IDCANCEL); },
         [&] { return IsClockText(Text(IDC_STATUS), u"ERROR:   "); },
         [&]
         {
             // 400 ms is longer than one pacing step, so a request issued after Cancel would have
             // arrived by now.
             RunFor(400);
             EXPECT_EQ(boxes().size(), 1u);
             // Fewer than five requests reached the server: the rest were never issued.
             EXPECT_LT(sim->server.RequestCount(), 5u);
             EXPECT_TRUE(IsClockText(Text(IDC_STATUS), u"ERROR:   "));
             EXPECT_FALSE(dialog->FinnHubIssued());
             EXPECT_FALSE(TimerArmed(CBrindleDlg::kFinnHubTimer));
         },
         {}},

        {"a second Price Refresh answered Yes",
         {{"A1~delay=300", "A2~delay=300"}, {"C1~silent"}},
         withTimeouts(60),
         0,
         IDC_PRICE_REFRESH,
         [&]
         {
             // Starts the first batch on portfolio 0 (A1, A2), then switches to portfolio 1 and
             // queues Yes. The loop's click then asks about the running batch and replaces it with
             // one for C1~silent.
             Click(IDC_PRICE_REFRESH);
             dialog->GetControl<CComboBox>(IDC_PORTFOLIO_COMBO)->ChooseItem(1);
             prompter.Answer(IDYES);
         },
         [&] { return sim->server.RequestCount() == 3 && dialog->FinnHubIssued(); },
         [&]
         {
             ASSERT_EQ(boxes().size(), 1u);
             EXPECT_EQ(boxes()[0].text, u"Previous requests are still processing.\nThose will be "
                                        u"canceled.\n\nContinue with new request?");
             EXPECT_EQ(boxes()[0].Buttons(), (std::vector<int>{IDYES, IDNO}));
             EXPECT_EQ(boxes()[0].Icon(), MB_ICONQUESTION);
             RunFor(700); // the late replies of the first batch come and change nothing
             EXPECT_EQ(Text(IDC_STATUS), u"Working FH...");
             // Replies of the cancelled first batch are not stored, so nothing is dirty and no
             // symbol file is saved.
             EXPECT_TRUE(store.symbolLines.empty());
             EXPECT_FALSE(dialog->SymbolDataDirty());
             EXPECT_EQ(dialog->FinnHubQuoteSlots()[0].symbol, "C1~silent");
             EXPECT_TRUE(dialog->FinnHubPending());
         },
         {}},

        {"a second Price Refresh answered No",
         {{"A1~delay=300", "A2~delay=300"}, {"C1~silent"}},
         withTimeouts(60),
         0,
         IDC_PRICE_REFRESH,
         [&]
         {
             Click(IDC_PRICE_REFRESH);
             dialog->GetControl<CComboBox>(IDC_PORTFOLIO_COMBO)->ChooseItem(1);
             // With No the second batch does not start, so only A1 and A2 are asked, both are
             // answered, and both are saved.
             prompter.Answer(IDNO);
         },
         statusIsClock,
         [&]
         {
             EXPECT_EQ(boxes().size(), 1u);
             EXPECT_EQ(sim->server.RequestCount(), 2u);
             EXPECT_EQ(Busy(dialog->FinnHubQuoteSlots()), 0);
         },
         {"A1~delay=300", "A2~delay=300"}},
    };

    for (const Scenario& s : scenarios)
    {
        SCOPED_TRACE(s.name);
        // Each row starts from no boxes, no symbol file, an empty store and test settings, so one
        // scenario cannot leak into the next.
        prompter.Clear();
        std::filesystem::remove(dir / "symboldata.txt");
        store = DataStore{};
        settings = TestSettings();
        s.configure(settings);
        WritePortfolios(s.portfolios);
        sim.reset();
        // A fresh quotesim per row resets the request heads and counts the checks compare.
        sim.emplace();
        // Time-outs of one second pass in a fifth of one; the answered
        // requests of those batches still have that long on a loaded machine.
        FastClock fast(5);
        std::optional<ScopedClock> useFast;
        // Other rows run in real time; the optional ScopedClock ends with the iteration, restoring
        // the previous clock.
        if (settings.fhWaitSecs == 1 || settings.avWaitSecs == 1)
            useFast.emplace(fast);
        Open();
        ChooseSource(s.source);
        s.setUp();
        Click(s.button);
        // If the wait fails, the status text is printed to show where the batch stood.
        ASSERT_TRUE(RunUntil(s.done)) << EncodeAnsi(Text(IDC_STATUS));
        s.check();
        Close();
        EXPECT_TRUE(dialog->IsEnded());
        std::vector<std::string> saved = SavedSymbols();
        // Sorted because the scenarios list saved symbols in sorted order, not file order.
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(saved, s.saved);
        dialog.reset();
    }
}

// Closing while a batch is being paced: the close steps run, issuing stops
// at the next slot without a message, and no time-out is armed.
TEST_F(BatchTest, ClosingDuringThePacingPauseStopsIssuingSilently)
{
    sim.emplace();
    WritePortfolios({{"AAPL", "MSFT", "IBM", "GOOG", "ORCL"}});
    settings.avWaitSecs = settings.fhWaitSecs = 60;
    settings.fhPacingMs = 200;
    // Runs modally. The two posted tasks run in order inside its message loop: the click, then
    // WM_CLOSE.
    CBrindleDlg modal(store, settings);
    std::u16string statusAfterLoop;
    PostTask(
        [&]
        {
            modal.GetControl<CButton>(IDC_PRICE_REFRESH)->Click();
            // Read as soon as Click returns, while the pacing pause is under way.
            statusAfterLoop = modal.GetDlgItem(IDC_STATUS)->GetWindowText();
        });
    PostTask([&] { PostMessage(modal.Handle(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(statusAfterLoop, u"Working... Pacing Requests");
    // At most one request had gone out when the close stopped issuing.
    EXPECT_LE(CBrindleDlg::CountBusySlots(modal.FinnHubQuoteSlots()), 1);
    EXPECT_FALSE(modal.FinnHubIssued());
    EXPECT_FALSE(modal.FinnHubPending());
    EXPECT_TRUE(prompter.Boxes().empty());
    // The close steps ran: the window placement was written to the profile.
    EXPECT_TRUE(AppProfile()
                    .GetProfileBinary(settings_names::kPlacementSection, settings_names::kPlacement)
                    .has_value());
    // No answer had been stored, so no symbol file is written.
    EXPECT_FALSE(dir.Exists("symboldata.txt"));
}

// Data received before closing is written on close, by Escape and by Enter
// alike; a second run starts from it.
TEST_F(BatchTest, QuotesReceivedAreShownFromSymbolDataAtTheNextStart)
{
    sim.emplace();
    WritePortfolios({{"AAPL", "MSFT"}});
    for (const bool enter : {false, true})
    {
        SCOPED_TRACE(enter ? "closed with Enter" : "closed with Escape");
        std::filesystem::remove(dir / "symboldata.txt");
        store = DataStore{};
        Open();
        Click(IDC_PRICE_REFRESH);
        ASSERT_TRUE(RunUntil([&] { return IsClockText(Text(IDC_STATUS)); }));
        const std::vector<std::u16string> lasts = GridColumn(quote_grid::kLast);
        // Enter pressed in the grid ends the dialog just as Escape does.
        if (enter)
            PressKey(VK_RETURN, 0, Item(IDC_QUOTE_GRID).Handle());
        else
            Close();
        EXPECT_TRUE(dialog->IsEnded());
        dialog.reset();
        EXPECT_EQ(SavedSymbols().size(), 2u);

        // A fresh store and dialog read symboldata.txt at start, so the grid shows the first run's
        // last prices before any refresh.
        store = DataStore{};
        Open();
        EXPECT_EQ(GridColumn(quote_grid::kLast), lasts);
        EXPECT_EQ(store.symbolLines.size(), 2u);
        dialog.reset();
    }
}

// A negative pause in a damaged settings file counts as 0: FinnHub requests
// go 100 ms apart, AlphaVantage ones back to back, instead of weeks apart.
TEST_F(BatchTest, NegativePacingCountsAsZero)
{
    sim.emplace();
    WritePortfolios({{"AAPL", "MSFT", "IBM"}});
    // -1 for both pauses, the kind of value a damaged settings file could hold.
    settings.fhPacingMs = settings.avPacingMs = -1;
    ManualClock manual;
    // With the manual clock, pacing pauses advance the clock instead of real time, so the elapsed
    // manual time measures the pauses.
    ScopedClock useManual(manual);
    for (int source : {0, 1})
    {
        SCOPED_TRACE(source);
        Open();
        ChooseSource(source);
        // Limits: three FinnHub requests 100 ms apart give at most 300 ms; three AlphaVantage
        // calls have two gaps of a second plus the margin.
        const std::uint64_t before = manual.NowMs();
        Click(IDC_PRICE_REFRESH);
        // AlphaVantage's own second between calls is the only wait there.
        EXPECT_LE(manual.NowMs() - before,
                  source == 0 ? 3 * 100u : 2 * (1000u + CBrindleDlg::kAlphaVantageMarginMs));
        // As soon as Click returns, the status shows the working text of the chosen source.
        EXPECT_EQ(Text(IDC_STATUS), source == 0 ? u"Working FH..." : u"Working AV...");
        // Destroyed so the next source gets a newly opened dialog.
        dialog.reset();
    }
}

} // namespace
