// The main dialog's quote history, quote ages, market state and
// auto-refresh.
#include "mainwnd/brindle_dlg.h"

#include "mainwnd/history/history_store.h"
#include "mainwnd/history/reply_readers.h"
#include "mainwnd/request_addresses.h"
#include "platform/text/code_page.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_box.h"
#include "portfolio/portfolio_file.h"
#include "quotes/quote_line.h"
#include "quotes/quote_text.h"

#include <algorithm>

using namespace platform;

namespace
{

// Widens byte by byte, which only suits ASCII text such as digits and times.
std::u16string Widen(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// For example, (1, u"symbol") gives "1 symbol" and (3, u"symbol") gives "3 symbols".
std::u16string Count(int count, std::u16string_view one)
{
    const std::string digits = std::to_string(count);
    return Widen(digits) + u" " + std::u16string(one) + (count == 1 ? u"" : u"s");
}

} // namespace

// The newest bar's time replaces whatever time the symbol had, even when there is no history
// store. The store receives the reply only when it is not empty, stamped with the wall-clock time.
void CBrindleDlg::KeepInHistory(const history::Reply& reply)
{
    if (!reply.bars.empty())
    {
        const auto newest = std::max_element(reply.bars.begin(), reply.bars.end(),
                                             [](const history::Bar& a, const history::Bar& b)
                                             { return a.time < b.time; });
        quoteTimes[reply.symbol] = newest->time;
    }
    if (historyStore && !reply.Empty())
        historyStore->Store(reply, CurrentClock().WallTime());
}

// The problem is taken once, so it is shown only once. It is decoded as UTF-8 with an ANSI
// fallback, and during an auto-refresh it goes to the status label instead of a message box.
void CBrindleDlg::ShowHistoryProblem()
{
    if (!historyStore)
        return;
    const std::optional<std::string> problem = historyStore->TakeProblem();
    if (!problem)
        return;
    const std::u16string message = Utf8ToUtf16(*problem).value_or(DecodeAnsi(*problem));
    if (autoRefreshing)
        statusLabel.SetWindowText(message);
    else
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

// The symbol is the text before the first '|'. Symbols with a time already known are skipped, so
// times taken from replies in this session win over stored ones.
void CBrindleDlg::LoadQuoteTimes()
{
    if (!historyStore)
        return;
    for (const std::string& line : store.symbolLines)
    {
        const std::string_view symbol = std::string_view(line).substr(0, line.find('|'));
        if (symbol.empty() || quoteTimes.contains(symbol))
            continue;
        if (const std::optional<history::Bar> latest = historyStore->Latest(symbol))
            quoteTimes.emplace(std::string(symbol), latest->time);
    }
}

std::optional<std::int64_t> CBrindleDlg::QuoteTime(std::string_view symbol) const
{
    const auto found = quoteTimes.find(symbol);
    if (found == quoteTimes.end())
        return std::nullopt;
    return found->second;
}

// A symbol with no known time is never stale.
bool CBrindleDlg::QuoteIsStale(std::string_view symbol) const
{
    const std::optional<std::int64_t> time = QuoteTime(symbol);
    return time && IsQuoteStale(*time, CurrentClock().WallTime(), market, settings.staleMinutes);
}

// The current time is read once, so every row is judged at the same instant. A row that is not
// stale gets an empty tooltip, which clears its stale mark.
void CBrindleDlg::MarkStaleRows()
{
    const std::int64_t now = CurrentClock().WallTime();
    for (int row = 0; row < quoteGrid.GetItemCount(); ++row)
    {
        const std::string symbol = NarrowText(quoteGrid.GetItemText(row, quote_grid::kSymbol));
        const std::optional<std::int64_t> time = QuoteTime(symbol);
        const bool stale = time && IsQuoteStale(*time, now, market, settings.staleMinutes);
        quoteGrid.SetRowStale(row, stale ? StaleTooltip(*time, now) : std::u16string());
    }
    quoteGrid.Invalidate();
}

std::string CBrindleDlg::MarketText() const
{
    return MarketStateText(market, CurrentClock().WallTime());
}

void CBrindleDlg::ShowMarketState()
{
    const std::string state = MarketText();
    // The bare "unknown" is replaced by a full sentence for the label.
    marketLabel.SetWindowText(state == "unknown" ? u"US market state unknown"
                                                 : Utf8ToUtf16(state).value_or(DecodeAnsi(state)));
}

// Nothing is sent while watching is off, while the slot is busy, or within kMarketAskMs of the
// last ask. The combo's choice 1 means AlphaVantage.
void CBrindleDlg::StartMarketStatus()
{
    const std::uint64_t nowMs = CurrentClock().NowMs();
    if (!watchMarket || marketSlot.IsBusy() ||
        (marketAskedMs && nowMs - *marketAskedMs < kMarketAskMs))
        return;
    const bool alphaVantage = dataSourceCombo.GetCurSel() == 1;
    const std::u16string& key = alphaVantage ? settings.avApiKey : settings.fhApiKey;
    if (IsBlank(key))
        return;
    // The state is never worth a wait: it is asked only when the service's
    // allowance has room now (else at a later tick or batch).
    const Service service = alphaVantage ? Service::AlphaVantage : Service::FinnHub;
    AllowanceGate& gate = GateOf(service);
    if (gate.WaitMs() > 0 || !gate.DayAllows())
        return;
    // The ask time is stamped before sending, so both this throttle and the tick's give-up count
    // from here.
    marketAskedMs = nowMs;
    // An answer still out after the wait is given up (a request that got no
    // status line is never reported as finished).
    SendRequest(service, marketSlot,
                alphaVantage ? AlphaVantageMarketStatusUrl(key) : FinnHubMarketStatusUrl(key), u"");
}

bool CBrindleDlg::TakeMarketStatus(HttpRequest& request)
{
    // Only the reply to the current market request is taken; any other request returns false and
    // is left to the other handlers.
    if (!marketSlot.IsBusy() || request.requestId != marketSlot.requestId)
        return false;
    // The service is read from the request's URL, not from the combo's current choice.
    const bool alphaVantage = marketSlot.options.url.starts_with(kAlphaVantageHost);
    marketSlot.Free();
    const std::int64_t now = CurrentClock().WallTime();
    std::optional<MarketState> state;
    if (request.statusCode == 200)
    {
        const std::string body = request.TakeReceived();
        state = alphaVantage ? ReadAlphaVantageMarketStatus(body, now)
                             : ReadFinnHubMarketStatus(body, now);
    }
    // Offline, refused or not understood: the state is unknown, without a word.
    market = state.value_or(MarketState{MarketSession::Unknown, {}, now});
    ShowMarketState();
    MarkStaleRows();
    return true;
}

void CBrindleDlg::OnMarketTick()
{
    ShowMarketState();
    MarkStaleRows();
    // The answer of a request that got no status line never comes.
    if (marketSlot.IsBusy() && marketAskedMs &&
        CurrentClock().NowMs() - *marketAskedMs >= kMarketAskMs)
        marketSlot.Free();
    // FinnHub's allowance is generous: the state stays fresh. AlphaVantage
    // is asked with its batches only (25 calls a day).
    if (dataSourceCombo.GetCurSel() == 0 && !marketSlot.IsBusy())
        StartMarketStatus();
    AutoRefreshTick();
}

// While requests are being issued, a batch counts as running. Otherwise, for AlphaVantage any busy
// slot counts; for FinnHub the pending flag or any busy quote or 52-week slot does.
bool CBrindleDlg::QuoteBatchRuns() const
{
    if (issuingQuotes)
        return true;
    if (dataSourceCombo.GetCurSel() == 1)
        return CountBusySlots(avSlots) > 0;
    return fh.pending || CountBusySlots(fhQuoteSlots) > 0 || CountBusySlots(fh52Slots) > 0;
}

void CBrindleDlg::AutoRefreshTick()
{
    // Auto-refresh is off when the interval is 0 or less, while paused after failures, and while
    // closing.
    if (settings.autoRefreshMins <= 0 || autoPaused || closing)
        return;
    const std::int64_t now = CurrentClock().WallTime();
    if (!MarketTrades(market, now))
    {
        // The wait message appears once per closed stretch, and never over a running batch's
        // status. The flag is set in either case, so the message does not appear later in the same
        // stretch.
        if (!autoWaitShown && !QuoteBatchRuns())
            statusLabel.SetWindowText(u"Auto-refresh waits for the market to open");
        autoWaitShown = true;
        return;
    }
    autoWaitShown = false;
    const std::uint64_t nowMs = CurrentClock().NowMs();
    // For example, 5 minutes give 300000 ms. With no earlier refresh stamped, the first refresh
    // starts at once.
    const std::uint64_t every = static_cast<std::uint64_t>(settings.autoRefreshMins) * 60'000;
    if (QuoteBatchRuns() || (lastQuoteRefreshMs && nowMs - *lastQuoteRefreshMs < every))
        return;
    const bool alphaVantage = dataSourceCombo.GetCurSel() == 1;
    if (IsBlank(alphaVantage ? settings.avApiKey : settings.fhApiKey))
    {
        statusLabel.SetWindowText(u"Auto-refresh needs an API key (Setup)");
        // Stamping the time repeats this message only once per interval.
        lastQuoteRefreshMs = nowMs;
        return;
    }
    // The failure and answer counters start from zero for each run and are read by EndAutoRefresh.
    autoRefreshing = true;
    autoFailed = 0;
    autoAnswered = 0;
    PriceRefresh(true);
    if (!QuoteBatchRuns())
        autoRefreshing = false; // nothing to ask: no symbol rows
}

// Only during an auto-refresh: a failed request held by a busy slot of the current source counts
// as one failed symbol, frees its slot, and lets the batch go on through FinishGridReply. For
// AlphaVantage the batch's symbol count also drops by one.
bool CBrindleDlg::TakeAutoRefreshFailure(const HttpRequest& request)
{
    if (!autoRefreshing)
        return false;
    const bool alphaVantage = dataSourceCombo.GetCurSel() == 1;
    Slots& slots = alphaVantage ? avSlots : fhQuoteSlots;
    for (RequestSlot& slot : slots)
        if (slot.IsBusy() && slot.requestId == request.requestId)
        {
            NoteReply(alphaVantage ? BatchKind::AlphaVantage : BatchKind::FinnHubQuotes,
                      request.requestId, SymbolOutcome::Failed, request.statusCode);
            slot.Free();
            ++autoFailed;
            if (alphaVantage)
            {
                --avBatch.avSymbolCount;
                FinishGridReply(avSlots, kAlphaVantageRemaining, false);
            }
            else
            {
                FinishGridReply(fhQuoteSlots, u"Working FH...    Remaining: ", true);
            }
            return true;
        }
    return false;
}

// A run in which something failed and nothing was answered adds one to the streak; any other run
// resets it. Three such runs in a row pause auto-refresh until Price Refresh restarts it.
void CBrindleDlg::EndAutoRefresh(int failedSymbols)
{
    if (!autoRefreshing)
        return;
    autoRefreshing = false;
    const int failed = autoFailed + failedSymbols;
    if (failed > 0 && autoAnswered == 0)
        ++autoAllFailedRuns;
    else
        autoAllFailedRuns = 0;
    if (autoAllFailedRuns >= 3)
    {
        autoPaused = true;
        statusLabel.SetWindowText(
            u"Auto-refresh paused: 3 refreshes failed; Price Refresh starts it again");
        return;
    }
    // The time shown is the first five characters of FormatTimeHMS's text, followed by the failed
    // count, such as "2 symbols failed".
    if (failed > 0)
        statusLabel.SetWindowText(u"Auto-refresh " +
                                  Widen(FormatTimeHMS(CurrentClock().WallTime()).substr(0, 5)) +
                                  u": " + Count(failed, u"symbol") + u" failed");
}
