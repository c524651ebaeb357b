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

bool Succeeded(const HttpRequest& request)
{
    if (request.statusCode != 200)
        return false;
    if (request.contentLength == 0 && request.readCompleted.load())
        return true;
    return request.contentLength == request.BytesReceived();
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
    if (request.statusCode == 0)
        DeleteRequest(request.requestId);
}

void CBrindleDlg::OnRequestFinished(HttpRequest& request)
{
    if (!IsCreated())
        return; // the dialog has closed: nothing is left to show the reply in
    if (TakeMarketStatus(request))
        return;
    if (FallBackToMetric(request))
        return;
    if (!Succeeded(request))
    {
        if (!TakeAutoRefreshFailure(request))
            OnRequestFailed(request);
        return;
    }
    const std::int32_t id = request.requestId;
    RequestSlot* slot = FindSlot(fhQuoteSlots, id);
    enum class Kind
    {
        Quote,
        Index,
        FiftyTwoWeek,
        AlphaVantage
    } kind = Kind::Quote;
    if (!slot && (slot = FindSlot(topSlots, id)))
        kind = Kind::Index;
    if (!slot && (slot = FindSlot(fh52Slots, id)))
        kind = Kind::FiftyTwoWeek;
    if (!slot && (slot = FindSlot(avSlots, id)))
        kind = Kind::AlphaVantage;
    if (!slot)
        return; // freed by a newer batch, a time-out or a Cancel

    if (kind == Kind::Index)
        failuresSuppressed = false;
    slot->body = request.TakeReceived();

    const std::time_t now = CurrentClock().WallTime();
    // What the reply carried goes to the history before the parsers take
    // it into the quote lines.
    const bool alphaVantageReply =
        kind == Kind::AlphaVantage || (kind == Kind::Index && TopSource() == 1);
    if (alphaVantageReply)
        KeepInHistory(history::ReadAlphaVantageDaily(slot->symbol, slot->body, now));
    else if (kind == Kind::FiftyTwoWeek && IsFinnHubMetricUrl(slot->options.url))
        KeepInHistory(history::ReadFinnHubMetric(slot->symbol, slot->body, now));
    else if (kind == Kind::FiftyTwoWeek)
        KeepInHistory(history::ReadFinnHubCandles(slot->symbol, slot->body, now));
    else
        KeepInHistory(history::ReadFinnHubQuote(slot->symbol, slot->body, now));
    if (autoRefreshing && (kind == Kind::Quote || kind == Kind::AlphaVantage))
        ++autoAnswered;

    switch (kind)
    {
    case Kind::Quote:
        Parse_FH_OneGrid(*slot, store, Display(), now);
        symbolDataDirty = true;
        FinishGridReply(fhQuoteSlots, u"Working FH...    Remaining: ", true);
        break;
    case Kind::FiftyTwoWeek:
        if (IsFinnHubMetricUrl(slot->options.url))
            Parse_FH52_MetricOneGrid(*slot, store, now);
        else
            Parse_FH52_OneGrid(*slot, store, now);
        symbolDataDirty = true;
        FinishGridReply(fh52Slots, u"Working FH 52w... Remaining: ", true);
        break;
    case Kind::AlphaVantage:
        Parse_AV_OneGrid(*slot, store, Display(), avBatch);
        symbolDataDirty = true;
        if (avBatch.avAllowanceSpent)
        {
            // The key's allowance is spent: every other request of the
            // batch would get the same answer. They end here, their slots
            // freed as a time-out does, and no more go out.
            ResetAlphaVantageSlots();
            avBatch.avSymbolCount = 0;
        }
        FinishGridReply(avSlots, kAlphaVantageRemaining, false);
        break;
    case Kind::Index:
        FinishIndexReply(*slot);
        break;
    }
    ShowHistoryProblem();
}

void CBrindleDlg::FinishGridReply(Slots& slots, std::u16string_view remainingText, bool finnHub)
{
    const int busy = CountBusySlots(slots);
    bool& issued = finnHub ? fhIssued : avIssued;
    if (busy > 0)
    {
        if (finnHub)
            fhPending = false;
        if (issued)
            statusLabel.SetWindowText(std::u16string(remainingText) + Number(busy));
        return;
    }
    if (!issued)
        return; // the batch is still being issued
    KillTimer(Handle(), finnHub ? kFinnHubTimer : kAlphaVantageTimer);
    if (finnHub)
        fhPending = false;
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
    if (finnHub || avBatch.avErrorCount == 0)
        return;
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
    if (TopSource() == 1)
        Parse_AV_Top(slot, store, Display());
    else
        Parse_FH_Top(slot, store, Display(), CurrentClock().WallTime());
    slot.Free();
    if (--topPending == 0)
        UpdateIndexHeader();
}

void CBrindleDlg::OnRequestFailed(const HttpRequest& request)
{
    if (failuresSuppressed)
        return;
    std::u16string symbol;
    if (const RequestSlot* slot = FindSlot(fhQuoteSlots, request.requestId))
        symbol = DecodeAnsi(slot->symbol);
    if (symbol.empty())
        if (const RequestSlot* slot = FindSlot(avSlots, request.requestId))
            symbol = DecodeAnsi(slot->symbol);

    const std::u16string message = u"Request Failed, Code:  " + Number(request.statusCode) + u" " +
                                   std::u16string(kStatusTable) + u"Symbol: " + symbol +
                                   u"\n\nPress Cancel to cancel remaining requests.\n";
    if (AfxMessageBox(message, MB_OKCANCEL) != IDCANCEL)
        return; // the failed request's slot stays busy
    ++cancelCount;

    if (settings.avWaitSecs != 0)
    {
        KillTimer(Handle(), kAlphaVantageTimer);
        avIssued = false;
        ResetAlphaVantageSlots();
    }
    if (settings.fhWaitSecs != 0)
    {
        KillTimer(Handle(), kFinnHubTimer);
        fhPending = false;
        fhIssued = false;
        ResetFinnHubSlots();
    }
    failuresSuppressed = true;
    RefreshGrid();
    SetStatusTime(u"ERROR:   ");
    for (RequestSlot& slot : topSlots)
        slot.requestId = 0;
}

void CBrindleDlg::OnFinnHubTimeout()
{
    KillTimer(Handle(), kFinnHubTimer);
    DropWaitingMetricRequests(); // the batch's time is up for them too
    SetStatusTime(u"Request Timeout:  ");
    if (autoRefreshing)
    {
        const int failed = CountBusySlots(fhQuoteSlots);
        TakeBusySymbols(fhQuoteSlots);
        fhSymbolCount = 0;
        RefreshGrid();
        fhPending = false;
        EndAutoRefresh(failed);
        return;
    }
    std::u16string message =
        u"FH Timeout waiting for Data.\n(possible servers being slow)\n\nTotal Requests Count: " +
        Number(fhSymbolCount) + u"\n";
    fhSymbolCount = 0;
    if (const std::u16string list = TakeBusySymbols(fhQuoteSlots); !list.empty())
        AfxMessageBox(message + list);
    RefreshGrid();
    fhPending = false;
}

void CBrindleDlg::OnAlphaVantageTimeout()
{
    KillTimer(Handle(), kAlphaVantageTimer);
    SetStatusTime(u"Request Timeout:  ");
    if (autoRefreshing)
    {
        const int failed = CountBusySlots(avSlots) + avBatch.avErrorCount;
        TakeBusySymbols(avSlots);
        avBatch.avSymbolCount = 0;
        avBatch.avErrorCount = 0;
        avBatch.avErrorText.clear();
        avBatch.avNotice.clear();
        avIssued = false;
        RefreshGrid();
        EndAutoRefresh(failed);
        return;
    }
    std::u16string message =
        u"AV Timeout waiting for Data.\n(possible servers being slow)\n\nError Count: " +
        Number(avBatch.avSymbolCount) + u"\n";
    avBatch.avSymbolCount = 0;
    if (const std::u16string list = TakeBusySymbols(avSlots); !list.empty())
        AfxMessageBox(message + list);
    RefreshGrid();
}
