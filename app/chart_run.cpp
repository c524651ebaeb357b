/*
 * Draws one symbol's stored quote history into a PNG file with no window on screen. RunChart reads
 * the store, and in the demo first has FetchDaily fill it: that starts a HistoryFetcher, then
 * pumps messages until the fetch's progress callback reports it done or the wait runs out. The
 * history found is laid out by a ChartModel on a chart control parented to HWND_MESSAGE at the
 * asked size, and WriteChartImage saves it. Every problem is one line on standard error, and the
 * result is an exit code.
 */
#include "app/chart_run.h"

#include "app/console.h"
#include "chart/chart_model.h"
#include "chart/chart_source.h"
#include "http/request_manager.h"
#include "mainwnd/history_fetch.h"
#include "platform/text/code_page.h"
#include "platform/ui/chart_ctrl.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_queue.h"

#include <string>

using namespace platform;

namespace
{

constexpr std::uint32_t kFetchWaitMs = 90'000; // the fetch's own time-out, and some

// Fetches the symbol's daily series from AlphaVantage into `store`; says
// what went wrong when nothing was stored.
void FetchDaily(const std::u16string& symbol, const AppSettings& settings,
                history::HistoryStore& store)
{
    HistoryFetcher fetcher(settings, [&store]() -> history::HistoryStore& { return store; });
    bool done = false;
    std::u16string outcome;
    bool stored = false;
    // Only the final progress report matters: earlier ones return at once, and the last one's
    // stored flag and text decide what is said.
    fetcher.Fetch(symbol, false,
                  [&](const HistoryFetcher::Progress& progress)
                  {
                      if (!progress.done)
                          return;
                      done = true;
                      stored = progress.stored;
                      outcome = progress.text;
                  });
    const std::uint64_t start = CurrentClock().NowMs();
    // Polls in steps of 50 ms while pumping messages, and gives up after kFetchWaitMs (90,000 ms,
    // 90 seconds).
    while (!done && CurrentClock().NowMs() - start < kFetchWaitMs)
        WaitWithMessagePump(50);
    if (!done)
        SayToUser("the daily series of " + EncodeAnsi(symbol) + " did not come in time");
    else if (!stored)
        SayToUser(EncodeAnsi(outcome));
}

} // namespace

int RunChart(const CommandLine& options, const AppSettings& settings)
{
    const std::u16string symbol = DecodeAnsi(*options.chart);
    history::HistoryStore store("history.sqlite");
    if (options.demo)
        FetchDaily(symbol, settings, store);
    // A problem the store reports is told, but drawing still goes ahead with whatever history it
    // holds.
    if (const std::optional<std::string> problem = store.TakeProblem())
        SayToUser(*problem);

    chart::ChartInput input{.symbol = symbol};
    chart::AddHistory(input, store, *options.chart);
    // A chart needs either daily bars or intraday points.
    if (input.bars.empty() && input.intraday.empty())
    {
        SayToUser("no price history of " + *options.chart +
                  " in history.sqlite: \"Fetch history\" in its chart window fetches it");
        return kExitFailed;
    }

    CChartCtrl chart;
    chart.Create(CreateParams{.rect = RECT{0, 0, options.chartWidth, options.chartHeight},
                              .parent = HWND_MESSAGE});
    chart::ChartModel model;
    // A range ParseRange cannot read falls back to one year.
    model.Show(chart, std::move(input),
               chart::ParseRange(options.chartRange).value_or(chart::Range::OneYear));
    std::string error;
    if (!WriteChartImage(chart, *options.png, error))
    {
        SayToUser("cannot draw the chart: " + error);
        return kExitNothingRequested;
    }
    return kExitOk;
}
