// The main window: a resizable dialog on template 102 that hosts the quote
// grid, the portfolio and data-source choosers, the market index header and
// the command buttons. It is also the program's HTTP request manager: it
// issues the quote batches and handles their replies.
//
// It works on the data store and the settings that the application object
// owns; both must outlive the dialog.
#pragma once

#include "datastore/data_store.h"
#include "http/request_manager.h"
#include "http/request_slot.h"
#include "mainwnd/color_static.h"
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
#include <string>
#include <vector>

class CBrindleDlg : public platform::CDialogEx, public HttpRequestManager
{
public:
    static constexpr int kQueueSize = 100; // queue entries; a batch uses 99
    static constexpr int kMaxBatch = 99;   // symbols of one batch at most
    static constexpr int kSlotCount = 200; // slots per kind of request
    static constexpr int kIndexCount = 3;  // index header boxes
    static constexpr platform::UINT_PTR kFinnHubTimer = 43;
    static constexpr platform::UINT_PTR kAlphaVantageTimer = 42;
    static constexpr std::u16string_view kAlphaVantageRemaining = u"Working AV...    Remaining: ";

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
    bool FinnHubPending() const { return fhPending; }
    bool FinnHubIssued() const { return fhIssued; }
    bool AlphaVantageIssued() const { return avIssued; }
    bool FailuresSuppressed() const { return failuresSuppressed; }
    std::int32_t IndexPending() const { return topPending; }
    bool SymbolDataDirty() const { return symbolDataDirty; }
    const myGridCtrl& QuoteGrid() const { return quoteGrid; }
    const AvBatchCounters& AlphaVantageBatch() const { return avBatch; }
    // A 52-week candle request of the running batch that was refused
    // (status 403) and whose symbol went, or waits to go, to the metric
    // route; and whether any such symbol still waits for its pause.
    bool MovedToMetric(std::int32_t requestId) const;
    bool MetricRequestsWaiting() const { return !fh52Waiting.empty(); }

    // Fills the grid again with the active portfolio and the quote data
    // received so far.
    void RefreshGrid();

    // The first-start offer: asks, once, whether to enter an API key or add
    // symbols now, stores that it was answered and opens what was chosen.
    void OfferFirstSteps();

private:
    // The close steps: symbol data (when any arrived), the placement, then
    // the dialog ends with the OK result.
    void CloseMainWindow();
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
    // A FinnHub quote or 52-week batch, issued into `slots`.
    void IssueFinnHubBatch(Slots& slots, bool fiftyTwoWeek);
    // The pause before each FinnHub request.
    std::uint32_t FinnHubPauseMs() const;
    void OnFinnHubTimeout();
    void OnAlphaVantageTimeout();
    // A 52-week candle request refused with 403 (keys without candle
    // access): the symbol is asked of the metric route in the same slot,
    // after its pause. True when the reply was taken so.
    bool FallBackToMetric(const HttpRequest& request);
    // Issues the waiting metric requests, each after the pause; false when
    // issuing has to stop (closing, Cancel in a failure message).
    bool IssueWaitingMetricRequests(std::uint32_t pause, std::uint32_t cancelsBefore);
    // Frees the slots of metric requests that will not go out.
    void DropWaitingMetricRequests();
    void OnRequestFailed(const HttpRequest& request);
    void FinishGridReply(Slots& slots, std::u16string_view remainingFormat, bool finnHub);
    void FinishIndexReply(RequestSlot& slot);
    void SetStatusTime(std::u16string_view prefix = {});
    ErrorDisplay Display() const;
    std::int32_t TopSource() const;

    DataStore& store;
    AppSettings& settings;

    // Request state.
    std::int32_t fhSymbolCount = 0;
    SymbolQueue fhSymbols;
    Slots fhQuoteSlots;
    Slots fh52Slots;
    bool fhPending = false;
    AvBatchCounters avBatch; // avSymbolCount, avErrorCount, avErrorText
    std::array<RequestSlot, kIndexCount> topSlots;
    Slots avSlots;
    bool failuresSuppressed = false;
    bool avIssued = false;
    bool fhIssued = false;
    bool closing = false;
    SymbolQueue avSymbols;

    // The 52-week batch on the metric route.
    struct WaitingMetricRequest
    {
        std::size_t slot = 0;
        std::int32_t refusedId = 0; // the candle request's id, which the slot keeps meanwhile
    };
    std::deque<WaitingMetricRequest> fh52Waiting;
    std::vector<std::int32_t> fh52Moved; // ids of the batch's refused candle requests
    bool fh52UseMetric = false; // the batch met a 403: its other symbols go to the metric route
    bool fh52Issuing = false;   // a loop issuing 52-week requests runs, and takes waiting ones

    bool symbolDataDirty = false;
    platform::HICON icon;
    myGridCtrl quoteGrid;
    platform::CComboBox dataSourceCombo;
    platform::CComboBox portfolioCombo;
    std::array<CColorStatic, kIndexCount> valueLabels;
    std::array<CColorStatic, kIndexCount> timeLabels;
    std::array<CColorStatic, kIndexCount> captionLabels;
    platform::CStatic statusLabel;
    platform::CStatic requestTimeLabel;

    // Index requests of the last refresh not yet answered.
    std::int32_t topPending = 0;
    // Cancels given in failure messages; an issuing loop stops when one
    // comes during its pauses.
    std::uint32_t cancelCount = 0;
};
