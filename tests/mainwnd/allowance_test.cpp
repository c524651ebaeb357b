// The main dialog keeps to the services' allowances, end to end against
// quotesim over HTTPS: the gate's wait counts down in the status line, a
// 429 goes again after the wait it names, AlphaVantage's calls are counted
// per day across runs, a refused key ends its batch with one message, and
// each batch's report says how every symbol ended. Where time matters the
// dialog and quotesim share a clock that runs fast or moves by hand.
#include "main_dialog_fixture.h"

#include "http/allowance_gate.h"
#include "mainwnd/request_addresses.h"
#include "platform/profile/profile_store.h"
#include "platform/text/code_page.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/message_box.h"
#include "quotes/quote_line.h"
#include "support/quotesim_env.h"

#include <optional>
#include <regex>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

constexpr const char* kQuotePath = "/api/v1/quote?";
constexpr const char* kMetricPath = "/api/v1/stock/metric?";
constexpr const char* kDailyPath = "/query?";

// The dialog, telling what its allowance waits show.
class WatchedDlg final : public CBrindleDlg
{
public:
    using CBrindleDlg::CBrindleDlg;
    void OnAllowanceWait(std::u16string_view shown) override { waits.emplace_back(shown); }
    std::vector<std::u16string> waits;
};

class AllowanceTest : public MainDialogTest
{
protected:
    void Start(quotesim::Config config = {})
    {
        sim.emplace(std::move(config));
        auto watched = std::make_unique<WatchedDlg>(store, settings);
        watchedDlg = watched.get();
        dialog = std::move(watched);
        ASSERT_TRUE(dialog->CreateFromTemplate());
    }

    // quotesim counting its allowances on `clock`.
    static quotesim::Config On(Clock& clock, quotesim::Config config)
    {
        config.clockMs = [&clock] { return clock.NowMs(); };
        return config;
    }

    void ChooseSource(int index)
    {
        ASSERT_TRUE(dialog->GetControl<CComboBox>(IDC_DATA_SOURCE_COMBO)->ChooseItem(index));
    }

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

    void WaitForTheEnd()
    {
        ASSERT_TRUE(RunUntil([&] { return IsClockText(Text(IDC_STATUS)); }))
            << EncodeAnsi(Text(IDC_STATUS));
    }

    // The outcomes of a report, symbol by symbol.
    static std::vector<SymbolOutcome> Outcomes(const BatchReport& report)
    {
        std::vector<SymbolOutcome> outcomes;
        for (const SymbolReport& entry : report.symbols)
            outcomes.push_back(entry.outcome);
        return outcomes;
    }

    std::vector<std::string> Symbols(const std::string& prefix, int count)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(prefix + std::to_string(i));
        return rows;
    }

    std::optional<testing_support::SimEnvironment> sim;
    WatchedDlg* watchedDlg = nullptr;
};

// A full minute: the third call waits for the first to leave it, the
// status line counts the wait down once a second, and the text it covered
// comes back.
TEST_F(AllowanceTest, StatusCountsTheAllowanceDown)
{
    ManualClock manual;
    ScopedClock useManual(manual);
    settings.fhPerMinute = 2;
    WritePortfolios({{"AAPL", "MSFT", "IBM"}});
    Start();
    const std::uint64_t before = manual.NowMs();
    Click(IDC_PRICE_REFRESH);
    EXPECT_GE(manual.NowMs() - before, 60'000u + CBrindleDlg::kFinnHubMarginMs);
    const std::vector<std::u16string>& waits = watchedDlg->waits;
    ASSERT_EQ(waits.size(), 62u);
    for (std::size_t i = 0; i < 61; ++i)
        EXPECT_EQ(waits[i],
                  u"Working... FinnHub allowance, " + DecodeAnsi(std::to_string(61 - i)) + u" s");
    EXPECT_EQ(waits.back(), u"");
    EXPECT_EQ(Text(IDC_STATUS), u"Working FH...");
    WaitForTheEnd();
    EXPECT_EQ(Asked(kQuotePath).size(), 3u);
    EXPECT_EQ(Outcomes(dialog->Report(CBrindleDlg::BatchKind::FinnHubQuotes)),
              std::vector<SymbolOutcome>(3, SymbolOutcome::Answered));
}

// The service refuses calls past its minute (the dialog's own limit is
// off): each refused request goes again in its slot after the wait the
// reply named, and the batch ends as if nothing had happened. A request
// refused every time fails after three more tries, with the usual message.
TEST_F(AllowanceTest, TooManyCallsGoAgainAfterTheServicesWait)
{
    FastClock fast(1000);
    ScopedClock useFast(fast);
    settings.fhPerMinute = 0;
    WritePortfolios({{"AAPL", "MSFT", "IBM", "GOOG"}});
    Start(On(fast, quotesim::Config{.finnHubPerMinute = 2}));
    Click(IDC_PRICE_REFRESH);
    WaitForTheEnd();
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_GE(sim->server.TooManyCalls(), 2u);
    EXPECT_EQ(Asked(kQuotePath).size(), 4u + sim->server.TooManyCalls());
    EXPECT_EQ(Outcomes(dialog->Report(CBrindleDlg::BatchKind::FinnHubQuotes)),
              std::vector<SymbolOutcome>(4, SymbolOutcome::Answered));
    for (const std::string symbol : {"AAPL", "MSFT", "IBM", "GOOG"})
        EXPECT_NE(
            SplitQuoteFields(FindSymbolLine(store, symbol).value_or(""))[QuoteField::priceTime],
            "0")
            << symbol;

    WritePortfolios({{"Z~status=429"}});
    dialog.reset();
    sim.reset();
    Start(On(fast, quotesim::Config{}));
    Click(IDC_PRICE_REFRESH);
    ASSERT_TRUE(RunUntil([&] { return !prompter.Boxes().empty(); }));
    EXPECT_EQ(Asked(kQuotePath).size(), 4u);
    EXPECT_TRUE(prompter.Boxes()[0].text.starts_with(u"Request Failed, Code:  429 "))
        << EncodeAnsi(prompter.Boxes()[0].text);
    const BatchReport& report = dialog->Report(CBrindleDlg::BatchKind::FinnHubQuotes);
    ASSERT_EQ(report.symbols.size(), 1u);
    EXPECT_EQ(report.symbols[0].outcome, SymbolOutcome::Failed);
    EXPECT_EQ(report.symbols[0].status, 429);
}

// AlphaVantage's calls are counted per UTC day in the settings store,
// across runs: a call the count does not allow is not sent, and the batch
// ends with one message naming the count and when it renews.
TEST_F(AllowanceTest, AlphaVantageDayCountEndsTheBatchAcrossRuns)
{
    FastClock fast(20);
    ScopedClock useFast(fast);
    settings.avPerDay = 2;
    using namespace settings_names;
    const int today = UtcDayStamp(fast.WallTime());
    AppProfile().WriteProfileInt(kSection, kAvCallsDay, today);
    AppProfile().WriteProfileInt(kSection, kAvCallsToday, 1);
    WritePortfolios({{"IBM", "MSFT", "AAPL"}});
    const std::u16string notice =
        u"AlphaVantage allows 2 calls a day (Setup's allowance), and today's are spent.\nThey "
        u"renew at " +
        FormatTimeHMSText((fast.WallTime() / 86400 + 1) * 86400) + u" (midnight UTC).";
    for (const int run : {1, 2})
    {
        SCOPED_TRACE(run);
        Start();
        ChooseSource(1);
        Click(IDC_PRICE_REFRESH);
        WaitForTheEnd();
        EXPECT_EQ(Asked(kDailyPath).size(), run == 1 ? 1u : 0u);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].text, notice);
        EXPECT_EQ(AppProfile().GetProfileInt(kSection, kAvCallsToday, 0), 2);
        EXPECT_EQ(AppProfile().GetProfileInt(kSection, kAvCallsDay, 0), today);
        const BatchReport& report = dialog->Report(CBrindleDlg::BatchKind::AlphaVantage);
        ASSERT_EQ(report.symbols.size(), 3u);
        EXPECT_EQ(report.Count(SymbolOutcome::Answered), run == 1 ? 1u : 0u);
        EXPECT_EQ(report.Count(SymbolOutcome::Skipped), run == 1 ? 2u : 3u);
        for (const SymbolReport& entry : report.symbols)
        {
            if (entry.outcome == SymbolOutcome::Skipped)
            {
                EXPECT_EQ(entry.skipped, SkipReason::Allowance);
            }
        }
        EXPECT_FALSE(dialog->AlphaVantageIssued());
        prompter.Clear();
        dialog.reset();
        sim.reset();
    }
}

// The service's word wins over the count: an "Information" reply spends
// the day in the settings store too.
TEST_F(AllowanceTest, InformationReplySpendsTheDay)
{
    FastClock fast(20);
    ScopedClock useFast(fast);
    settings.avPerDay = 25;
    WritePortfolios({{"IBM", "MSFT"}});
    Start(quotesim::Config{.alphaVantageLimit = 1});
    ChooseSource(1);
    Click(IDC_PRICE_REFRESH);
    WaitForTheEnd();
    EXPECT_EQ(Asked(kDailyPath).size(), 2u);
    EXPECT_EQ(
        AppProfile().GetProfileInt(settings_names::kSection, settings_names::kAvCallsToday, 0), 25);
    EXPECT_FALSE(dialog->AlphaVantageGate().DayAllows());
}

// A key FinnHub refuses ends the batch with one message, whichever
// batch meets it; the requests still out change nothing.
TEST_F(AllowanceTest, RefusedFinnHubKeyEndsTheBatchWithOneMessage)
{
    settings.fhApiKey = u"no-such-key";
    settings.topSymbols = {u"DIA", u"SPY", u"QQQ"};
    WritePortfolios({Symbols("S", 6)});
    for (const int button : {IDC_PRICE_REFRESH, IDC_52W_REFRESH, IDC_INDEX_REFRESH})
    {
        SCOPED_TRACE(button);
        Start();
        Click(button);
        ASSERT_TRUE(RunUntil([&] { return !prompter.Boxes().empty(); }));
        RunFor(300); // the other refusals change nothing
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].text, FinnHubKeyRefusedMessage());
        EXPECT_EQ(CBrindleDlg::CountBusySlots(dialog->FinnHubQuoteSlots()), 0);
        EXPECT_EQ(CBrindleDlg::CountBusySlots(dialog->FinnHub52Slots()), 0);
        EXPECT_FALSE(dialog->FinnHubIssued());
        EXPECT_FALSE(dialog->FinnHubPending());
        const CBrindleDlg::BatchKind kind =
            button == IDC_PRICE_REFRESH ? CBrindleDlg::BatchKind::FinnHubQuotes
            : button == IDC_52W_REFRESH ? CBrindleDlg::BatchKind::FinnHub52Week
                                        : CBrindleDlg::BatchKind::Index;
        const BatchReport& report = dialog->Report(kind);
        EXPECT_GE(report.Count(SymbolOutcome::Failed), 1u);
        EXPECT_EQ(report.Count(SymbolOutcome::Failed) + report.Count(SymbolOutcome::Skipped),
                  report.symbols.size());
        if (button != IDC_INDEX_REFRESH)
        {
            EXPECT_TRUE(IsClockText(Text(IDC_STATUS), u"ERROR:   "))
                << EncodeAnsi(Text(IDC_STATUS));
        }
        prompter.Clear();
        dialog.reset();
        sim.reset();
    }
}

// A free key asking for an index symbol: the failure says that index
// symbols need a paid plan and which funds follow the same indexes.
TEST_F(AllowanceTest, FreeKeyIndexSymbolFailureSaysWhatWorks)
{
    settings.fhApiKey = u"fh-free-key";
    settings.topSymbols = {u"^DJI", u"SPY", u"QQQ"};
    Start();
    Click(IDC_INDEX_REFRESH);
    ASSERT_TRUE(RunUntil([&] { return !prompter.Boxes().empty(); }));
    RunFor(200);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const std::u16string& text = prompter.Boxes()[0].text;
    EXPECT_TRUE(text.starts_with(u"Request Failed, Code:  403 ")) << EncodeAnsi(text);
    EXPECT_NE(text.find(u"Symbol: \n\n" + std::u16string(kIndexSymbolsNeedAPlan) +
                        u"\n\nPress Cancel to cancel remaining requests.\n"),
              std::u16string::npos)
        << EncodeAnsi(text);
    const BatchReport& report = dialog->Report(CBrindleDlg::BatchKind::Index);
    EXPECT_EQ(Outcomes(report),
              (std::vector<SymbolOutcome>{SymbolOutcome::Failed, SymbolOutcome::Answered,
                                          SymbolOutcome::Answered}));
    EXPECT_EQ(report.symbols[0].status, 403);
}

// Cancel in a failure message frees the slots of the batches whose time-out
// is enabled, and only those stop issuing: an AlphaVantage batch without a
// time-out goes on and ends as usual.
TEST_F(AllowanceTest, CancelStopsOnlyTheBatchesWhoseSlotsItFrees)
{
    FastClock fast(10);
    ScopedClock useFast(fast);
    settings.avWaitSecs = 0;
    settings.fhWaitSecs = 60;
    settings.topSource = 0;
    settings.topSymbols = {u"X~status=500", u"", u""};
    WritePortfolios({Symbols("A", 6)});
    Start();
    ChooseSource(1);
    prompter.Answer(IDCANCEL);
    // The index refresh runs while the AlphaVantage batch waits for its
    // second call; its failure is cancelled.
    PostMessage(dialog->Handle(), WM_COMMAND, MAKEWPARAM(IDC_INDEX_REFRESH, BN_CLICKED), 0);
    Click(IDC_PRICE_REFRESH);
    WaitForTheEnd();
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].text.starts_with(u"Request Failed, Code:  500 "));
    EXPECT_EQ(Asked(kDailyPath).size(), 6u);
    EXPECT_FALSE(dialog->AlphaVantageIssued());
    EXPECT_EQ(Outcomes(dialog->Report(CBrindleDlg::BatchKind::AlphaVantage)),
              std::vector<SymbolOutcome>(6, SymbolOutcome::Answered));
    EXPECT_FALSE(dialog->FailuresSuppressed()); // the batch's end cleared it
}

// A FinnHub time-out frees the quote slots only: a 52-week symbol whose
// candles were refused and that waits for its metric request keeps its
// slot, the request goes out, and the batch ends as usual.
TEST_F(AllowanceTest, FinnHubTimeOutLeavesSymbolsWaitingForTheMetricRoute)
{
    FastClock fast(10);
    ScopedClock useFast(fast);
    settings.fhApiKey = u"fh-free-key";
    settings.fhPacingMs = 10'000;
    settings.avWaitSecs = settings.fhWaitSecs = 10;
    // The candle request goes at 10 s, which ends issuing and arms the
    // time-out; its refusal comes at about 15 s, and the metric request
    // waits for its pause while the time-out fires at 20 s.
    WritePortfolios({{"A~delay=500"}});
    Start();
    Click(IDC_52W_REFRESH);
    WaitForTheEnd();
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(Asked(kMetricPath), std::vector<std::string>{"A~delay=500"});
    EXPECT_FALSE(
        SplitQuoteFields(FindSymbolLine(store, "A~delay=500").value_or(""))[QuoteField::high52]
            .empty());
    EXPECT_EQ(Outcomes(dialog->Report(CBrindleDlg::BatchKind::FinnHub52Week)),
              std::vector<SymbolOutcome>{SymbolOutcome::Answered});
}

// Seventy symbols at FinnHub's free allowance, in real time: sixty in the
// first minute, thirty a second at most, the rest after the minute, not
// one answered 429, and the batch ends as usual. (About a minute.)
TEST_F(AllowanceTest, SeventySymbolsAtTheDefaultAllowanceGetNo429)
{
    settings.fhPerMinute = settings_names::kDefaultFhPerMinute;
    WritePortfolios({Symbols("S", 70)});
    Start(quotesim::Config{.finnHubPerMinute = 60, .finnHubPerSecond = 30});
    const auto start = std::chrono::steady_clock::now();
    Click(IDC_PRICE_REFRESH);
    ASSERT_TRUE(RunUntil([&] { return IsClockText(Text(IDC_STATUS)); }, 120'000))
        << EncodeAnsi(Text(IDC_STATUS));
    EXPECT_GE(testing_support::ElapsedMs(start), 60'000);
    EXPECT_EQ(sim->server.TooManyCalls(), 0u);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(dialog->Report(CBrindleDlg::BatchKind::FinnHubQuotes).Count(SymbolOutcome::Answered),
              70u);
}

} // namespace
