// The main window: a resizable dialog on template 102 that hosts the quote
// grid, the portfolio and data-source choosers, the market index header and
// the command buttons. It is also the program's HTTP request manager: it
// issues the quote batches and handles their replies.
//
// It works on the data store and the settings that the application object
// owns; both must outlive the dialog.
#pragma once

#include "datastore/data_store.h"
#include "http/allowance_gate.h"
#include "http/request_manager.h"
#include "http/request_slot.h"
#include "mainwnd/batch_state.h"
#include "mainwnd/color_static.h"
#include "mainwnd/market_state.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"
#include "quotes/av_daily_parser.h"
#include "quotes/error_display.h"
#include "quotes/quote_grid.h"
#include "settings/app_settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ChartWindows;
namespace history
{
class HistoryStore;
struct Reply;
} // namespace history

class CBrindleDlg : public platform::CDialogEx, public HttpRequestManager
{
public:
    static constexpr int kQueueSize = 100; // queue entries; a batch uses 99
    static constexpr int kMaxBatch = 99;   // symbols of one batch at most
    static constexpr int kSlotCount = 200; // slots per kind of request
    static constexpr int kIndexCount = 3;  // index header boxes
    static constexpr platform::UINT_PTR kFinnHubTimer = 43;
    static constexpr platform::UINT_PTR kAlphaVantageTimer = 42;
    // Every half minute: quote ages, the market state and auto-refresh.
    static constexpr platform::UINT_PTR kMarketTimer = 44;
    static constexpr platform::UINT kMarketTickMs = 30'000;
    // The market state is asked at most this often.
    static constexpr std::uint64_t kMarketAskMs = 5 * 60'000;
    static constexpr std::u16string_view kAlphaVantageRemaining = u"Working AV...    Remaining: ";
    // Added to every window of a service's gate, so that requests which
    // reach the service a little faster than the ones before them still
    // keep to its allowance.
    static constexpr std::uint64_t kFinnHubMarginMs = 100;
    static constexpr std::uint64_t kAlphaVantageMarginMs = 15;

    using SymbolQueue = std::array<std::u16string, kQueueSize>;
    using Slots = std::array<RequestSlot, kSlotCount>;

    CBrindleDlg(DataStore& store, AppSettings& settings);
    ~CBrindleDlg() override;

    bool OnInitDialog() override;
    // Enter and Escape (the close box, Close in the system menu) both close
    // through the same steps: quote data and placement are kept.
    void OnOK() override;
    void OnCancel() override;
    void OnSysCommand(platform::UINT id, platform::LPARAM lParam) override;
    bool OnHelpInfo(platform::HELPINFO& info) override;
    void OnTimer(platform::UINT_PTR id) override;
    // The dynamic layout, then room for the totals line when it shows.
    void OnSize(platform::UINT type, int cx, int cy) override;
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;

    void OnResponseHeaders(HttpRequest& request) override;
    void OnRequestFinished(HttpRequest& request) override;

    // Request batches.
    void OnPriceRefresh();
    void On52WeekRefresh();
    // Fills `queue` from the Symbol column of the grid's rows, top to bottom,
    // skipping comment rows; 99 symbols at most. `count` starts at 0.
    void CollectSymbols(SymbolQueue& queue, std::int32_t& count);
    void StartFinnHubQuotes();
    void StartFinnHub52Week();
    void StartAlphaVantage();
    void ResetFinnHubSlots();
    void ResetAlphaVantageSlots();
    static int CountBusySlots(const Slots& slots);

    // Index header.
    void InitIndexHeader();
    void StartIndexQuotes();
    void UpdateIndexHeader();

    // Read by tests and the benchmarks.
    const Slots& FinnHubQuoteSlots() const { return fhQuoteSlots; }
    const Slots& FinnHub52Slots() const { return fh52Slots; }
    const Slots& AlphaVantageSlots() const { return avSlots; }
    const std::array<RequestSlot, kIndexCount>& IndexSlots() const { return topSlots; }
    bool FinnHubPending() const { return fh.pending; }
    bool FinnHubIssued() const { return fh.issued; }
    bool AlphaVantageIssued() const { return av.issued; }
    bool FailuresSuppressed() const { return failuresSuppressed; }
    std::int32_t IndexPending() const { return topPending; }
    bool SymbolDataDirty() const { return symbolDataDirty; }
    // The close tried to save symboldata.txt and failed.
    bool SymbolDataSaveFailed() const { return symbolDataSaveFailed; }
    const myGridCtrl& QuoteGrid() const { return quoteGrid; }
    const AvBatchCounters& AlphaVantageBatch() const { return avBatch; }
    // A 52-week candle request of the running batch that was refused
    // (status 403) and whose symbol went, or waits to go, to the metric
    // route; and whether any request waits to go again (a 52-week symbol
    // for the metric route, or a request refused for too many calls).
    bool MovedToMetric(std::int32_t requestId) const;
    bool MetricRequestsWaiting() const { return !fh.resends.waiting.empty(); }
    bool ResendsWaiting() const
    {
        return !fh.resends.waiting.empty() || !av.resends.waiting.empty();
    }

    // How each batch went, symbol by symbol: the last batch of each kind.
    enum class BatchKind
    {
        FinnHubQuotes,
        FinnHub52Week,
        AlphaVantage,
        Index,
    };
    const BatchReport& Report(BatchKind kind) const
    {
        return reports[static_cast<std::size_t>(kind)];
    }
    // The allowance gates every request of a service goes through.
    AllowanceGate& FinnHubGate() { return fhGate; }
    AllowanceGate& AlphaVantageGate() { return avGate; }

    // Fills the grid again with the active portfolio and the quote data
    // received so far.
    // Fills the quote grid and the totals line under it.
    void RefreshGrid();

    // Opens a chart window for the grid's row (mainwnd/brindle_dlg_charts.cpp).
    void OpenChart(int row);
    ChartWindows& Charts();

    // The first-start offer: asks, once, whether to enter an API key or add
    // symbols now, stores that it was answered and opens what was chosen.
    void OfferFirstSteps();

    // Quote history, quote age and market state.
    // The history that replies are kept in (none: nothing is kept); set
    // before the dialog opens. Quote times of symbols already stored are
    // read from it when the dialog opens.
    void SetHistory(history::HistoryStore* keptIn) { historyStore = keptIn; }
    // The time the symbol's quote is for (Unix seconds), when known.
    std::optional<std::int64_t> QuoteTime(std::string_view symbol) const;
    bool QuoteIsStale(std::string_view symbol) const;
    const MarketState& Market() const { return market; }
    // "US market open" and the like, "unknown" when not known.
    std::string MarketText() const;
    // Whether the dialog asks the services for the market state (when it
    // opens, with batches, every few minutes); set before it opens.
    void WatchMarket(bool on) { watchMarket = on; }
    // Asks the source in use whether the market trades, unless it was asked
    // within kMarketAskMs or its answer is still out.
    void StartMarketStatus();
    bool MarketStatusPending() const { return marketSlot.IsBusy(); }
    bool AutoRefreshRunning() const { return autoRefreshing; }
    bool AutoRefreshPaused() const { return autoPaused; }
    // One tick of the market timer.
    void OnMarketTick();
    // Shows the grid and the index header in the colours of the desktop's
    // scheme and the "Colours" setting: at a change of either.
    void ApplyColourScheme();

private:
    // The close steps: symbol data (when any arrived), the placement, then
    // the dialog ends with the OK result.
    void CloseMainWindow();
    // With no stored placement: large enough for every column of the grid
    // and about twenty rows, within the work area, centred.
    void OpenAtFirstStartSize();
    // The chart windows close with the main window.
    void CloseCharts();
    void OnPortfolioChanged();
    void OnDataSourceChanged();
    void OnEditPortfolios();
    // Runs Setup; with `focusId`, that control has the focus when it opens.
    void OnSetup(int focusId = 0);
    // What the grid says while the portfolio has no rows: it follows the
    // chosen service's key.
    void UpdateEmptyGridText();
    void OpenHelp();
    // Asks whether the running FinnHub batch may be abandoned; false on No.
    bool ConfirmFinnHubRestart();
    // Makes `slot` the request of `url` for `symbol`.
    void IssueRequest(RequestSlot& slot, std::u16string url, std::u16string_view symbol);
    enum class Service
    {
        FinnHub,
        AlphaVantage,
    };
    // IssueRequest for a call that the service's gate has let through:
    // the call is counted first.
    void SendRequest(Service service, RequestSlot& slot, std::u16string url,
                     std::u16string_view symbol);

    // A FinnHub quote or 52-week batch, issued into `slots`, in three steps.
    void IssueFinnHubBatch(Slots& slots, bool fiftyTwoWeek);
    // Kills the time-out, frees the slots of the kind, empties the report.
    void PrepareFinnHubBatch(Slots& slots, bool fiftyTwoWeek);
    // Sends the queued symbols from the last one up, each after its pause
    // and the allowance, into free slots; the symbols left when the slots
    // ran out, or nothing when issuing had to stop.
    std::optional<std::int32_t> SendFinnHubSymbols(Slots& slots, bool fiftyTwoWeek);
    // Every symbol is out: reports the ones without a slot, sets the issued
    // flag, the status and the time-out.
    void FinishIssuingFinnHub(std::int32_t left, bool fiftyTwoWeek);
    // The address of a FinnHub batch request for `symbol`.
    std::u16string FinnHubBatchUrl(std::u16string_view symbol, bool fiftyTwoWeek) const;
    // The pause before each FinnHub request.
    std::uint32_t FinnHubPauseMs() const;
    // The AlphaVantage batch's symbols, as SendFinnHubSymbols, and its end
    // of issuing.
    std::optional<std::int32_t> SendAlphaVantageSymbols(std::int32_t left);
    void FinishIssuingAlphaVantage(std::int32_t left);

    // The allowances. Waits for `pauseMs` and until the service's gate lets
    // a call through, with the message loop running and the wait shown
    // counting down; false when issuing has to stop meanwhile (closing, or
    // `stopped` says so).
    bool WaitForTurn(Service service, std::uint32_t pauseMs, const std::function<bool()>& stopped);
    AllowanceGate& GateOf(Service service);
    // Sets each gate's limits from the settings (they may change in Setup).
    void ApplyAllowances();
    // Counts an AlphaVantage call and keeps the day's count in the
    // settings store.
    void CountAlphaVantageCall();
    void StoreAlphaVantageDay();
    void RestoreAlphaVantageDay();
    // Ends the AlphaVantage batch because the day's calls are spent.
    void EndAlphaVantageForTheDay();
    std::u16string AlphaVantageDaySpentNotice();

    // Sends the service's waiting requests again, each after the pause and
    // the allowance; false when the window is closing.
    bool SendResends(Service service, std::uint32_t pauseMs);
    ResendQueue& ResendsOf(Service service)
    {
        return service == Service::FinnHub ? fh.resends : av.resends;
    }
    // Queues a request for its slot again and sends it at once when no
    // loop is issuing.
    void QueueResend(Service service, RequestSlot& slot, std::u16string url, int retries);
    // A 429: the request goes again after the wait the reply named, at most
    // three times. True when the reply was taken so.
    bool RetryLater(const HttpRequest& request);
    // A 401 from FinnHub: one message, and the batch that met it ends.
    bool FinnHubKeyRefused(const HttpRequest& request);

    void OnFinnHubTimeout();
    void OnAlphaVantageTimeout();
    // A 52-week candle request refused with 403 (keys without candle
    // access): the symbol is asked of the metric route in the same slot,
    // after its pause. True when the reply was taken so.
    bool FallBackToMetric(const HttpRequest& request);
    // The kind of slot that holds `requestId`, searched as replies are.
    RequestSlot* FindRequestSlot(std::int32_t requestId, BatchKind& kind);
    Service ServiceOf(BatchKind kind) const;
    BatchReport& ReportOf(BatchKind kind) { return reports[static_cast<std::size_t>(kind)]; }
    // Marks the report entry of a finished reply.
    void NoteReply(BatchKind kind, std::int32_t requestId, SymbolOutcome outcome,
                   std::int32_t status = 0);
    void OnRequestFailed(const HttpRequest& request);
    // Cancel in a failure message: frees the slots of the batches whose
    // time-out is enabled and the index slots, and stops their issuing.
    void CancelRemainingRequests();
    // Every symbol of the report not yet answered is given up for `reason`.
    void AbandonReport(BatchKind kind, SkipReason reason);
    // Whether the symbol's stored line holds data: its quote time is not
    // `noDataTime` ("0" for a quote, "0b" for a 52-week reply, which also
    // needs its year's high).
    bool HoldsQuoteData(const std::string& symbol, std::string_view noDataTime) const;
    void FinishGridReply(Slots& slots, std::u16string_view remainingFormat, bool finnHub);
    void FinishIndexReply(RequestSlot& slot);
    void SetStatusTime(std::u16string_view prefix = {});
    // The totals line shows the grid's totals when a row holds shares and
    // is hidden otherwise, the grid taking its room.
    void ShowTotals();
    void PlaceTotals();
    // The text of a wait for a service's allowance, each time it changes
    // (about once a second), and an empty text when the wait is over.
    virtual void OnAllowanceWait(std::u16string_view shown);
    ErrorDisplay Display() const;
    std::int32_t TopSource() const;
    // Keeps what a reply carried in the history and takes its quote time.
    void KeepInHistory(const history::Reply& reply);
    // Says once what went wrong with the history: in the status line during
    // an auto-refresh, else in a message box.
    void ShowHistoryProblem();
    void LoadQuoteTimes();
    // Marks the grid's rows whose quotes are stale, with their tooltips.
    void MarkStaleRows();
    void ShowMarketState();
    // True when the reply was the market state's.
    bool TakeMarketStatus(HttpRequest& request);
    // Auto-refresh: starts a Price Refresh when one is due, and ends it.
    void AutoRefreshTick();
    bool QuoteBatchRuns() const;
    // A failed request of an auto-refresh: counted, never a message box.
    // True when it was one.
    bool TakeAutoRefreshFailure(const HttpRequest& request);
    void EndAutoRefresh(int failedSymbols);
    // A Price Refresh; `automatic` for an auto-refresh, which keeps the
    // auto-refresh counts (a manual one starts them afresh).
    void PriceRefresh(bool automatic);

    DataStore& store;
    AppSettings& settings;

    // Request state: the queues and slots, and what each service's batch
    // is doing (batch_state.h shows its states and moves).
    SymbolQueue fhSymbols;
    Slots fhQuoteSlots;
    Slots fh52Slots;
    FinnHubBatchState fh;
    AvBatchCounters avBatch; // avSymbolCount, avErrorCount, avErrorText
    std::array<RequestSlot, kIndexCount> topSlots;
    Slots avSlots;
    AlphaVantageBatchState av;
    // Set by Cancel in a failure message: later failures of any batch are
    // dropped until a batch ends or an index reply succeeds.
    bool failuresSuppressed = false;
    bool closing = false;
    SymbolQueue avSymbols;
    std::uint32_t indexStops = 0; // raised when the index slots are freed
    std::array<BatchReport, 4> reports;
    AllowanceGate fhGate;
    AllowanceGate avGate;
    std::u16string allowanceText; // the wait shown in the status line, while one runs

    bool symbolDataDirty = false;
    bool symbolDataSaveFailed = false;
    platform::HICON icon;
    myGridCtrl quoteGrid;
    std::unique_ptr<ChartWindows> charts;
    platform::CComboBox dataSourceCombo;
    platform::CComboBox portfolioCombo;
    std::array<CColorStatic, kIndexCount> valueLabels;
    std::array<CColorStatic, kIndexCount> timeLabels;
    std::array<CColorStatic, kIndexCount> captionLabels;
    platform::CStatic statusLabel;
    platform::CStatic requestTimeLabel;
    platform::CStatic totalsLabel;

    // Quote history, quote age, market state and auto-refresh.
    history::HistoryStore* historyStore = nullptr;
    std::map<std::string, std::int64_t, std::less<>> quoteTimes;
    MarketState market;
    RequestSlot marketSlot;
    std::optional<std::uint64_t> marketAskedMs;
    bool watchMarket = false;
    platform::CStatic marketLabel;
    bool issuingQuotes = false;  // a quote batch's issuing loop runs
    bool autoRefreshing = false; // the running quote batch is an auto-refresh
    bool autoPaused = false;     // paused after failed auto-refreshes, until a manual one
    bool autoWaitShown = false;  // the status says auto-refresh waits for the open
    int autoFailed = 0;          // failed requests of the running auto-refresh
    int autoAnswered = 0;        // answered requests of the running auto-refresh
    int autoAllFailedRuns = 0;   // auto-refreshes in a row where every request failed
    std::optional<std::uint64_t> lastQuoteRefreshMs;

    // Index requests of the last refresh not yet answered.
    std::int32_t topPending = 0;
};
