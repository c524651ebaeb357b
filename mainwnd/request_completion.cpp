// Replies of the batches: the success rule, the slot a reply belongs to, the
// result handlers, the end of a batch, failure messages and time-outs.
#include "mainwnd/brindle_dlg.h"

#include "mainwnd/history/reply_readers.h"
#include "mainwnd/request_addresses.h"
#include "platform/text/code_page.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "quotes/fh52_metric_parser.h"
#include "quotes/fh52_parser.h"
#include "quotes/fh_quote_parser.h"
#include "quotes/quote_line.h"

#include <span>
#include <string>

using namespace platform;

namespace
{

constexpr std::u16string_view kStatusTable =
    u"\n\n400 = Bad Request\n401 = Unauthorized\n429 = Too Many Requests\n"
    u"500 = Internal Server Error\n503 = Service Unavailable.\n\n";

std::u16string Number(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

RequestSlot* FindSlot(std::span<RequestSlot> slots, std::int32_t requestId)
{
    for (RequestSlot& slot : slots)
        if (slot.requestId == requestId)
            return &slot;
    return nullptr;
}

// Frees every busy slot and lists their symbols, ", "-separated.
std::u16string TakeBusySymbols(std::span<RequestSlot> slots)
{
    std::u16string list;
    for (RequestSlot& slot : slots)
    {
        if (!slot.IsBusy())
            continue;
        if (!list.empty())
            list += u", ";
        list += DecodeAnsi(slot.symbol);
        slot.Free();
    }
    return list;
}

} // namespace

void CBrindleDlg::OnResponseHeaders(HttpRequest& request)
{
    // No status line at all: the request is dropped here and never reported
    // as finished; its slot waits for a time-out, a Cancel or a new batch.
    if (request.statusCode != 0)
        return;
    BatchKind kind{};
    if (FindRequestSlot(request.requestId, kind))
    {
        NoteReply(kind, request.requestId, SymbolOutcome::NoAnswer);
        if (SymbolReport* entry = ReportOf(kind).ByRequest(request.requestId))
            entry->cause = request.FailureCause().text;
    }
    DeleteRequest(request.requestId);
}

RequestSlot* CBrindleDlg::FindRequestSlot(std::int32_t requestId, BatchKind& kind)
{
    if (requestId == 0)
        return nullptr;
    const std::pair<std::span<RequestSlot>, BatchKind> kinds[] = {
        {fhQuoteSlots, BatchKind::FinnHubQuotes},
        {topSlots, BatchKind::Index},
        {fh52Slots, BatchKind::FinnHub52Week},
        {avSlots, BatchKind::AlphaVantage},
    };
    for (const auto& [slots, slotKind] : kinds)
        if (RequestSlot* slot = FindSlot(slots, requestId))
        {
            kind = slotKind;
            return slot;
        }
    return nullptr;
}

CBrindleDlg::Service CBrindleDlg::ServiceOf(BatchKind kind) const
{
    switch (kind)
    {
    case BatchKind::FinnHubQuotes:
    case BatchKind::FinnHub52Week:
        return Service::FinnHub;
    case BatchKind::AlphaVantage:
        return Service::AlphaVantage;
    case BatchKind::Index:
        break;
    }
    return TopSource() == 1 ? Service::AlphaVantage : Service::FinnHub;
}

void CBrindleDlg::NoteReply(BatchKind kind, std::int32_t requestId, SymbolOutcome outcome,
                            std::int32_t status)
{
    if (SymbolReport* entry = ReportOf(kind).ByRequest(requestId))
    {
        entry->outcome = outcome;
        entry->status = status;
    }
}

void CBrindleDlg::OnRequestFinished(HttpRequest& request)
{
    if (!IsCreated())
        return; // the dialog has closed: nothing is left to show the reply in
    if (TakeMarketStatus(request))
        return;
    if (RetryLater(request) || FinnHubKeyRefused(request) || FallBackToMetric(request))
        return;
    if (!request.ArrivedWhole())
    {
        if (!TakeAutoRefreshFailure(request))
            OnRequestFailed(request);
        return;
    }
    const std::int32_t id = request.requestId;
    BatchKind kind{};
    RequestSlot* slot = FindRequestSlot(id, kind);
    if (!slot)
        return; // freed by a newer batch, a time-out or a Cancel

    if (kind == BatchKind::Index)
        failuresSuppressed = false;
    slot->body = request.TakeReceived();

    const std::time_t now = CurrentClock().WallTime();
    // What the reply carried goes to the history before the parsers take
    // it into the quote lines.
    const bool alphaVantageReply =
        kind == BatchKind::AlphaVantage || (kind == BatchKind::Index && TopSource() == 1);
    if (alphaVantageReply)
        KeepInHistory(history::ReadAlphaVantageDaily(slot->symbol, slot->body, now));
    else if (kind == BatchKind::FinnHub52Week && IsFinnHubMetricUrl(slot->options.url))
        KeepInHistory(history::ReadFinnHubMetric(slot->symbol, slot->body, now));
    else if (kind == BatchKind::FinnHub52Week)
        KeepInHistory(history::ReadFinnHubCandles(slot->symbol, slot->body, now));
    else
        KeepInHistory(history::ReadFinnHubQuote(slot->symbol, slot->body, now));
    if (autoRefreshing && (kind == BatchKind::FinnHubQuotes || kind == BatchKind::AlphaVantage))
        ++autoAnswered;

    const std::string symbol = slot->symbol;
    switch (kind)
    {
    case BatchKind::FinnHubQuotes:
    {
        const bool taken = Parse_FH_OneGrid(*slot, store, Display(), now);
        NoteReply(kind, id,
                  taken && HoldsQuoteData(symbol, "0") ? SymbolOutcome::Answered
                                                       : SymbolOutcome::NoData);
        symbolDataDirty = true;
        FinishGridReply(fhQuoteSlots, u"Working FH...    Remaining: ", true);
        break;
    }
    case BatchKind::FinnHub52Week:
        if (IsFinnHubMetricUrl(slot->options.url))
            Parse_FH52_MetricOneGrid(*slot, store, now);
        else
            Parse_FH52_OneGrid(*slot, store, now);
        NoteReply(kind, id,
                  HoldsQuoteData(symbol, "0b") ? SymbolOutcome::Answered : SymbolOutcome::NoData);
        symbolDataDirty = true;
        FinishGridReply(fh52Slots, u"Working FH 52w... Remaining: ", true);
        break;
    case BatchKind::AlphaVantage:
    {
        const std::int32_t errorsBefore = avBatch.avErrorCount;
        Parse_AV_OneGrid(*slot, store, Display(), avBatch);
        NoteReply(kind, id,
                  avBatch.avErrorCount == errorsBefore ? SymbolOutcome::Answered
                                                       : SymbolOutcome::NoData);
        symbolDataDirty = true;
        if (avBatch.avAllowanceSpent)
        {
            // The key's allowance is spent: every other request of the
            // batch would get the same answer. They end here, their slots
            // freed as a time-out does, and no more go out. The service's
            // word wins over the day's count.
            avGate.SpendDay();
            StoreAlphaVantageDay();
            ReportOf(kind).Move(SymbolOutcome::Waiting, SymbolOutcome::Skipped,
                                SkipReason::Allowance);
            ResetAlphaVantageSlots();
            avBatch.avSymbolCount = 0;
        }
        FinishGridReply(avSlots, kAlphaVantageRemaining, false);
        break;
    }
    case BatchKind::Index:
        FinishIndexReply(*slot);
        break;
    }
    ShowHistoryProblem();
}

bool CBrindleDlg::HoldsQuoteData(const std::string& symbol, std::string_view noDataTime) const
{
    const std::optional<std::string> line = FindSymbolLine(store, symbol);
    if (!line)
        return false;
    const QuoteFields fields = SplitQuoteFields(*line);
    if (fields[QuoteField::priceTime] == noDataTime)
        return false;
    // A 52-week reply holds data only with its year's high.
    return noDataTime != "0b" || !fields[QuoteField::high52].empty();
}

void CBrindleDlg::FinishGridReply(Slots& slots, std::u16string_view remainingText, bool finnHub)
{
    const int busy = CountBusySlots(slots);
    bool& issued = finnHub ? fh.issued : av.issued;
    if (busy > 0)
    {
        if (finnHub)
            fh.pending = false;
        if (issued)
            statusLabel.SetWindowText(std::u16string(remainingText) + Number(busy));
        return;
    }
    if (!issued)
        return; // the batch is still being issued
    KillTimer(Handle(), finnHub ? kFinnHubTimer : kAlphaVantageTimer);
    if (finnHub)
        fh.pending = false;
    failuresSuppressed = false;
    RefreshGrid();
    SetStatusTime();
    issued = false;
    if (autoRefreshing && &slots != &fh52Slots)
    {
        // An auto-refresh sums up in the status line, never in a box.
        const int failed = finnHub ? 0 : avBatch.avErrorCount;
        avBatch.avErrorCount = 0;
        avBatch.avErrorText.clear();
        avBatch.avNotice.clear();
        autoAnswered -= failed; // replies that were errors
        EndAutoRefresh(failed);
        return;
    }
    if (finnHub)
        return;
    if (avBatch.avErrorCount == 0)
    {
        // Today's count ended the batch before the service said anything.
        if (!avBatch.avNotice.empty())
            AfxMessageBox(avBatch.avNotice);
        avBatch.avNotice.clear();
        return;
    }
    if (settings.showErrors != 0)
    {
        std::u16string summary =
            u"Error(s) Returned from AlphaVantage\n(possible invalid symbol or server "
            u"pacing)\n\nError Count: " +
            Number(avBatch.avErrorCount) + u"\n" + avBatch.avErrorText;
        // The service's own word on why the batch stopped, once.
        if (!avBatch.avNotice.empty())
            summary += u"\n\n" + avBatch.avNotice;
        AfxMessageBox(summary);
    }
    avBatch.avErrorCount = 0;
    avBatch.avErrorText.clear();
    avBatch.avNotice.clear();
}

std::int32_t CBrindleDlg::TopSource() const
{
    // Only AlphaVantage is 1; anything else (the Setup chooser stores -1
    // when nothing is chosen) is FinnHub, so that "Refresh" still works.
    return settings.topSource == 1 ? 1 : 0;
}

void CBrindleDlg::FinishIndexReply(RequestSlot& slot)
{
    const std::int32_t id = slot.requestId;
    const std::size_t linesBefore = store.resultLines.size();
    if (TopSource() == 1)
        Parse_AV_Top(slot, store, Display());
    else
        Parse_FH_Top(slot, store, Display(), CurrentClock().WallTime());
    const bool data = store.resultLines.size() > linesBefore &&
                      SplitQuoteFields(store.resultLines.back())[QuoteField::priceTime] != "0";
    NoteReply(BatchKind::Index, id, data ? SymbolOutcome::Answered : SymbolOutcome::NoData);
    slot.Free();
    if (--topPending == 0)
        UpdateIndexHeader();
}

void CBrindleDlg::OnRequestFailed(const HttpRequest& request)
{
    BatchKind kind{};
    const RequestSlot* failed = FindRequestSlot(request.requestId, kind);
    if (failed)
    {
        NoteReply(kind, request.requestId, SymbolOutcome::Failed, request.statusCode);
        if (SymbolReport* entry = ReportOf(kind).ByRequest(request.requestId))
            entry->cause = request.FailureCause().text;
    }
    if (failuresSuppressed)
        return;
    std::u16string symbol;
    if (const RequestSlot* slot = FindSlot(fhQuoteSlots, request.requestId))
        symbol = DecodeAnsi(slot->symbol);
    if (symbol.empty())
        if (const RequestSlot* slot = FindSlot(avSlots, request.requestId))
            symbol = DecodeAnsi(slot->symbol);

    std::u16string message = u"Request Failed, Code:  " + Number(request.statusCode) + u" " +
                             std::u16string(kStatusTable) + u"Symbol: " + symbol;
    // A free key asking for an index: say what works instead.
    if (request.statusCode == 403 && failed && failed->symbol.starts_with('^'))
        message += u"\n\n" + std::u16string(kIndexSymbolsNeedAPlan);
    message += u"\n\nPress Cancel to cancel remaining requests.\n";
    if (AfxMessageBox(message, MB_OKCANCEL) != IDCANCEL)
        return; // the failed request's slot stays busy
    CancelRemainingRequests();
}

void CBrindleDlg::CancelRemainingRequests()
{
    // Only the batches whose slots are freed stop issuing; the others go on
    // and end as usual.
    if (settings.avWaitSecs != 0)
    {
        KillTimer(Handle(), kAlphaVantageTimer);
        av.issued = false;
        ResetAlphaVantageSlots();
        ++av.stops;
        AbandonReport(BatchKind::AlphaVantage, SkipReason::Cancelled);
    }
    if (settings.fhWaitSecs != 0)
    {
        KillTimer(Handle(), kFinnHubTimer);
        fh.pending = false;
        fh.issued = false;
        ResetFinnHubSlots(); // the 52-week slots are left as they are
        ++fh.quoteStops;
        AbandonReport(BatchKind::FinnHubQuotes, SkipReason::Cancelled);
    }
    failuresSuppressed = true;
    RefreshGrid();
    SetStatusTime(u"ERROR:   ");
    for (RequestSlot& slot : topSlots)
        slot.requestId = 0;
    ++indexStops;
    AbandonReport(BatchKind::Index, SkipReason::Cancelled);
}

void CBrindleDlg::AbandonReport(BatchKind kind, SkipReason reason)
{
    BatchReport& report = ReportOf(kind);
    report.Move(SymbolOutcome::Queued, SymbolOutcome::Skipped, reason);
    report.Move(SymbolOutcome::Waiting, SymbolOutcome::Skipped, reason);
}

bool CBrindleDlg::FinnHubKeyRefused(const HttpRequest& request)
{
    if (request.statusCode != 401 || !IsFinnHubUrl(request.options.url))
        return false;
    BatchKind kind{};
    RequestSlot* slot = FindRequestSlot(request.requestId, kind);
    if (!slot || ServiceOf(kind) != Service::FinnHub)
        return fh.keyRefused; // a late reply of a batch that has said so already
    NoteReply(kind, request.requestId, SymbolOutcome::Failed, 401);
    switch (kind)
    {
    case BatchKind::FinnHubQuotes:
    case BatchKind::FinnHub52Week:
    {
        const bool quotes = kind == BatchKind::FinnHubQuotes;
        ++(quotes ? fh.quoteStops : fh.weekStops);
        Slots& slots = quotes ? fhQuoteSlots : fh52Slots;
        for (RequestSlot& busy : slots)
            busy.Free();
        fh.resends.Drop(slots);
        KillTimer(Handle(), kFinnHubTimer);
        fh.pending = false;
        fh.issued = false;
        RefreshGrid();
        SetStatusTime(u"ERROR:   ");
        break;
    }
    default:
        for (RequestSlot& busy : topSlots)
            busy.Free();
        fh.resends.Drop(topSlots);
        ++indexStops;
        topPending = 0;
        break;
    }
    AbandonReport(kind, SkipReason::KeyRefused);
    // Every request of the batch would get the same answer: one message.
    if (!fh.keyRefused)
    {
        fh.keyRefused = true;
        AfxMessageBox(FinnHubKeyRefusedMessage());
    }
    return true;
}

void CBrindleDlg::OnFinnHubTimeout()
{
    KillTimer(Handle(), kFinnHubTimer);
    // 52-week symbols waiting for the metric route are not the quote
    // batch's: they stay and go out.
    SetStatusTime(u"Request Timeout:  ");
    if (autoRefreshing)
    {
        // No message box: the status line says how many failed.
        const int failed = CountBusySlots(fhQuoteSlots);
        fh.symbolCount = 0;
        ReportOf(BatchKind::FinnHubQuotes).Move(SymbolOutcome::Waiting, SymbolOutcome::TimedOut);
        fh.resends.Drop(fhQuoteSlots);
        TakeBusySymbols(fhQuoteSlots);
        RefreshGrid();
        fh.pending = false;
        EndAutoRefresh(failed);
        return;
    }
    std::u16string message =
        u"FH Timeout waiting for Data.\n(possible servers being slow)\n\nTotal Requests Count: " +
        Number(fh.symbolCount) + u"\n";
    fh.symbolCount = 0;
    ReportOf(BatchKind::FinnHubQuotes).Move(SymbolOutcome::Waiting, SymbolOutcome::TimedOut);
    fh.resends.Drop(fhQuoteSlots);
    if (const std::u16string list = TakeBusySymbols(fhQuoteSlots); !list.empty())
        AfxMessageBox(message + list);
    RefreshGrid();
    fh.pending = false;
}

void CBrindleDlg::OnAlphaVantageTimeout()
{
    KillTimer(Handle(), kAlphaVantageTimer);
    SetStatusTime(u"Request Timeout:  ");
    if (autoRefreshing)
    {
        // No message box: the status line says how many failed.
        const int failed = CountBusySlots(avSlots) + avBatch.avErrorCount;
        avBatch.avSymbolCount = 0;
        avBatch.avErrorCount = 0;
        avBatch.avErrorText.clear();
        avBatch.avNotice.clear();
        ReportOf(BatchKind::AlphaVantage).Move(SymbolOutcome::Waiting, SymbolOutcome::TimedOut);
        av.resends.Drop(avSlots);
        TakeBusySymbols(avSlots);
        RefreshGrid();
        EndAutoRefresh(failed);
        return;
    }
    std::u16string message =
        u"AV Timeout waiting for Data.\n(possible servers being slow)\n\nError Count: " +
        Number(avBatch.avSymbolCount) + u"\n";
    avBatch.avSymbolCount = 0;
    ReportOf(BatchKind::AlphaVantage).Move(SymbolOutcome::Waiting, SymbolOutcome::TimedOut);
    av.resends.Drop(avSlots);
    if (const std::u16string list = TakeBusySymbols(avSlots); !list.empty())
        AfxMessageBox(message + list);
    RefreshGrid();
}
