// Quote batches: the symbols of the grid become HTTP requests, one slot
// each, paced, kept within the service's allowance and watched by a batch
// time-out.
#include "mainwnd/brindle_dlg.h"

#include "mainwnd/first_steps.h"
#include "mainwnd/request_addresses.h"
#include "platform/text/code_page.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "portfolio/portfolio_file.h"

#include <algorithm>
#include <string>

using namespace platform;

namespace
{

// Appends the count in decimal, widened char by char from ASCII digits: ("cnt left:  ", 3) gives
// "cnt left:  3".
std::u16string WithCount(std::u16string_view text, int count)
{
    const std::string digits = std::to_string(count);
    return std::u16string(text) + std::u16string(digits.begin(), digits.end());
}

// A pause from the settings; a negative value (a damaged settings file)
// counts as 0 instead of becoming a wait of weeks.
std::uint32_t PauseMs(std::int32_t setting)
{
    // The clamp comes before the cast, so -250 gives 0 rather than wrapping to a huge unsigned
    // pause; 1500 stays 1500.
    return static_cast<std::uint32_t>(std::max(setting, 0));
}

// The first `count` symbols of a queue, as line bytes.
std::vector<std::string> Queued(const CBrindleDlg::SymbolQueue& queue, std::int32_t count)
{
    std::vector<std::string> symbols;
    // Precondition: count is at most the queue's length; a count of 0 gives an empty list.
    for (std::int32_t i = 0; i < count; ++i)
        symbols.push_back(NarrowText(queue[static_cast<std::size_t>(i)]));
    return symbols;
}

// Sets a flag for as long as it lives, then gives it back its old value.
class RaisedFlag
{
public:
    // Keeping the earlier value, not false, lets a nested RaisedFlag on the same flag end without
    // lowering it while an outer one still holds it.
    explicit RaisedFlag(bool& raised) : flag(raised), before(raised) { flag = true; }
    ~RaisedFlag() { flag = before; }
    // Copies are banned so that no second object restores the flag a second time.
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

private:
    bool& flag;
    const bool before;
};

} // namespace

void CBrindleDlg::CollectSymbols(SymbolQueue& queue, std::int32_t& count)
{
    // Appends grid symbols to the queue from index count on; each caller resets count to 0 first.
    const int rows = quoteGrid.GetItemCount();
    for (int row = 0; row < rows; ++row)
    {
        std::u16string symbol = quoteGrid.GetItemText(row, quote_grid::kSymbol);
        // Rows whose symbol starts with '-' are passed over and take no place in the queue.
        if (symbol.starts_with(u'-'))
            continue;
        const std::int32_t before = count;
        queue[static_cast<size_t>(count++)] = std::move(symbol);
        // The check uses the index just written: with count starting at 0, the loop stops once
        // index kMaxBatch - 1 is filled, so at most kMaxBatch symbols are queued.
        if (before >= kMaxBatch - 1)
            break;
    }
}

bool CBrindleDlg::ConfirmFinnHubRestart()
{
    // No earlier FinnHub batch time-out is running, so there is nothing to ask about.
    if (!fh.pending)
        return true;
    if (AfxMessageBox(u"Previous requests are still processing.\nThose will be canceled.\n\n"
                      u"Continue with new request?",
                      MB_YESNO | MB_ICONQUESTION) == IDNO)
        return false;
    // On Yes the old batch time-out is removed and pending cleared, so that time-out can't fire
    // against the new batch.
    KillTimer(Handle(), kFinnHubTimer);
    fh.pending = false;
    return true;
}

void CBrindleDlg::OnPriceRefresh()
{
    PriceRefresh(false);
}

void CBrindleDlg::PriceRefresh(bool automatic)
{
    // A click, unlike the auto-refresh timer, ends any auto-refresh run and clears its pause,
    // failure tally and wait notice.
    if (!automatic)
    {
        autoRefreshing = false;
        autoPaused = false;
        autoAllFailedRuns = 0;
        autoWaitShown = false;
    }
    // Stamped before anything is issued, even when the refresh then stops for lack of symbols or a
    // declined restart.
    lastQuoteRefreshMs = CurrentClock().NowMs();
    // While the batch is issued, timers run: no auto-refresh starts then.
    const RaisedFlag issuing(issuingQuotes);
    // Choice 0 fills the FinnHub queue; any other choice fills the AlphaVantage queue.
    const int source = dataSourceCombo.GetCurSel();
    if (source == 0)
    {
        // Declining returns before the FinnHub queue is touched, so the running batch keeps its
        // symbols.
        if (!ConfirmFinnHubRestart())
            return;
        fh.symbolCount = 0;
        CollectSymbols(fhSymbols, fh.symbolCount);
    }
    else
    {
        avBatch.avSymbolCount = 0;
        CollectSymbols(avSymbols, avBatch.avSymbolCount);
    }
    if (avBatch.avSymbolCount == 0 && fh.symbolCount == 0)
    {
        statusLabel.SetWindowText(std::u16string(kNoSymbolsText));
        return;
    }
    StartMarketStatus(); // once per batch at most, and not within minutes of the last
    if (source == 0)
        StartFinnHubQuotes();
    else if (source == 1)
        StartAlphaVantage();
    // Focus moves to the portfolio chooser only on this path; the early returns leave it where it
    // was.
    GotoDlgCtrl(&portfolioCombo);
}

void CBrindleDlg::On52WeekRefresh()
{
    // Only the first data-source choice, FinnHub, has a 52-week request.
    if (dataSourceCombo.GetCurSel() != 0)
    {
        // "FunnHub" kept on purpose: the program's own text, byte for byte.
        AfxMessageBox(u"Data Source must be FunnHub for this.", MB_OK);
        return;
    }
    if (!ConfirmFinnHubRestart())
        return;
    // The same grid symbols as a quote refresh go into the FinnHub queue, which both FinnHub batch
    // kinds share.
    fh.symbolCount = 0;
    CollectSymbols(fhSymbols, fh.symbolCount);
    if (fh.symbolCount == 0)
    {
        statusLabel.SetWindowText(std::u16string(kNoSymbolsText));
        return;
    }
    StartFinnHub52Week();
    GotoDlgCtrl(&portfolioCombo);
}

void CBrindleDlg::ResetFinnHubSlots()
{
    // Frees only the quote slots; the 52-week slots keep their requests.
    for (RequestSlot& slot : fhQuoteSlots)
        slot.Free();
    fh.resends.Drop(fhQuoteSlots);
}

void CBrindleDlg::ResetAlphaVantageSlots()
{
    for (RequestSlot& slot : avSlots)
        slot.Free();
    av.resends.Drop(avSlots);
}

int CBrindleDlg::CountBusySlots(const Slots& slots)
{
    return static_cast<int>(std::count_if(slots.begin(), slots.end(),
                                          [](const RequestSlot& slot) { return slot.IsBusy(); }));
}

void CBrindleDlg::IssueRequest(RequestSlot& slot, std::u16string url, std::u16string_view symbol)
{
    // The options stay in the slot because the reply handler reads slot.options.url to tell a
    // metric reply from a candle reply.
    slot.options = QuoteRequestOptions(std::move(url));
    slot.symbol = NarrowText(symbol);
    // The id from AddRequest is what FindRequestSlot later matches a reply against; the body is
    // cleared to receive the new reply.
    slot.requestId = AddRequest(slot.options);
    slot.body.clear();
}

void CBrindleDlg::SendRequest(Service service, RequestSlot& slot, std::u16string url,
                              std::u16string_view symbol)
{
    // Each call is counted against its service's allowance before it goes out, AlphaVantage
    // through its call counter and FinnHub through fhGate.
    if (service == Service::AlphaVantage)
        CountAlphaVantageCall();
    else
        fhGate.Record();
    IssueRequest(slot, std::move(url), symbol);
}

void CBrindleDlg::StartFinnHubQuotes()
{
    IssueFinnHubBatch(fhQuoteSlots, false);
}

void CBrindleDlg::StartFinnHub52Week()
{
    IssueFinnHubBatch(fh52Slots, true);
}

std::uint32_t CBrindleDlg::FinnHubPauseMs() const
{
    // A pacing of 0 or a negative setting falls back to 100 ms between FinnHub requests: -50
    // becomes 0 and then 100, while 250 stays 250.
    return PauseMs(settings.fhPacingMs) != 0 ? PauseMs(settings.fhPacingMs) : 100;
}

void CBrindleDlg::IssueFinnHubBatch(Slots& slots, bool fiftyTwoWeek)
{
    if (IsBlank(settings.fhApiKey))
    {
        AfxMessageBox(FinnHubKeyBlankMessage(false));
        return;
    }
    PrepareFinnHubBatch(slots, fiftyTwoWeek);
    if (fh.symbolCount == 0)
        return; // the status text stays
    // An empty optional means issuing was stopped or the dialog is closing; the batch is then not
    // marked issued and no time-out is set.
    if (const std::optional<std::int32_t> left = SendFinnHubSymbols(slots, fiftyTwoWeek))
        FinishIssuingFinnHub(*left, fiftyTwoWeek);
}

void CBrindleDlg::PrepareFinnHubBatch(Slots& slots, bool fiftyTwoWeek)
{
    // Only a batch with a time-out has a timer to remove; pending is cleared with it.
    if (settings.fhWaitSecs != 0)
    {
        KillTimer(Handle(), kFinnHubTimer);
        fh.pending = false;
    }
    if (fiftyTwoWeek)
    {
        // The span is taken once, so every candle request of the batch asks for the same from and
        // to; each 52-week batch starts on candles, with no symbol moved to the metric route.
        const CandleRange range = FiftyTwoWeekRange(CurrentClock().WallTime());
        fh.candleFrom = range.from;
        fh.candleTo = range.to;
        fh.useMetric = false;
        fh.movedToMetric.clear();
    }
    for (RequestSlot& slot : slots)
        slot.Free();
    fh.resends.Drop(slots);
    // issued stays false until sending is done, so replies arriving meanwhile don't end the batch;
    // keyRefused is cleared so a refused key is reported again.
    fh.issued = false;
    fh.keyRefused = false;
    // The report starts with the whole queue in order, so Sent can name each entry by its queue
    // index.
    ReportOf(fiftyTwoWeek ? BatchKind::FinnHub52Week : BatchKind::FinnHubQuotes)
        .Start(Queued(fhSymbols, fh.symbolCount));
    statusLabel.SetWindowText(u"Working... Pacing Requests");
}

std::u16string CBrindleDlg::FinnHubBatchUrl(std::u16string_view symbol, bool fiftyTwoWeek) const
{
    if (!fiftyTwoWeek)
        return FinnHubQuoteUrl(symbol, settings.fhApiKey);
    if (fh.useMetric)
        return FinnHubMetricUrl(symbol, settings.fhApiKey);
    return FinnHubCandleUrl(symbol, settings.fhApiKey, fh.candleFrom, fh.candleTo);
}

std::optional<std::int32_t> CBrindleDlg::SendFinnHubSymbols(Slots& slots, bool fiftyTwoWeek)
{
    BatchReport& report =
        ReportOf(fiftyTwoWeek ? BatchKind::FinnHub52Week : BatchKind::FinnHubQuotes);
    // A reference, not a copy: a Cancel or a refused key raises the counter during a wait, and
    // stopped() then sees the change.
    const std::uint32_t& stops = fiftyTwoWeek ? fh.weekStops : fh.quoteStops;
    const std::uint32_t stopsBefore = stops;
    const auto stopped = [&] { return stops != stopsBefore; };
    const std::uint32_t pause = FinnHubPauseMs();
    // While this loop runs, requests that have to go again wait for it.
    const RaisedFlag sendingResends(fh.resends.sending);

    // Symbols go out from the end of the queue: with 3 symbols and free slots, indexes 2, 1 and 0
    // are sent in that order and the loop breaks with left at 0.
    std::int32_t left = fh.symbolCount;
    for (RequestSlot& slot : slots)
    {
        if (closing)
            return std::nullopt;
        if (slot.IsBusy())
            continue;
        // Requests that go again come first, each after its own pause.
        if (!SendResends(Service::FinnHub, pause) || stopped())
            return std::nullopt;
        if (slot.IsBusy())
            continue; // taken by a newer batch during those pauses
        --left;
        const std::u16string symbol = fhSymbols[static_cast<size_t>(left)];
        // Cancel in a failure message during the wait: nothing more goes out.
        if (!WaitForTurn(Service::FinnHub, pause, stopped))
            return std::nullopt;
        SendRequest(Service::FinnHub, slot, FinnHubBatchUrl(symbol, fiftyTwoWeek), symbol);
        // The report entry at queue index left gets the request id, by which replies are looked
        // up.
        report.Sent(static_cast<std::size_t>(left), slot.requestId);
        if (left == 0)
            break;
    }
    // Resends still waiting after the last symbol go out before the batch counts as issued.
    if (!SendResends(Service::FinnHub, pause) || stopped())
        return std::nullopt;
    // More symbols than free slots leaves left above 0, the number never sent.
    return left;
}

void CBrindleDlg::FinishIssuingFinnHub(std::int32_t left, bool fiftyTwoWeek)
{
    // Symbols the report still holds as queued are marked skipped for lack of a slot, and one box
    // gives their count.
    if (left > 0)
    {
        ReportOf(fiftyTwoWeek ? BatchKind::FinnHub52Week : BatchKind::FinnHubQuotes)
            .Move(SymbolOutcome::Queued, SymbolOutcome::Skipped, SkipReason::NoSlot);
        AfxMessageBox(WithCount(fiftyTwoWeek
                                    ? u"No Available FH 52w slots for Request.  cnt left:  "
                                    : u"No Available FH slots for Request.  cnt left:  ",
                                left));
    }
    // From here on, the reply that leaves no slot busy ends the batch.
    fh.issued = true;
    statusLabel.SetWindowText(fiftyTwoWeek ? u"Working FH 52w..." : u"Working FH...");
    if (settings.fhWaitSecs != 0)
    {
        SetTimer(Handle(), kFinnHubTimer, static_cast<UINT>(settings.avWaitSecs) * 1000u);
        // pending marks a running batch time-out; ConfirmFinnHubRestart asks before a new batch
        // replaces it.
        fh.pending = true;
    }
}

void CBrindleDlg::StartAlphaVantage()
{
    if (IsBlank(settings.avApiKey))
    {
        AfxMessageBox(AlphaVantageKeyBlankMessage());
        return;
    }
    if (settings.avWaitSecs != 0)
        KillTimer(Handle(), kAlphaVantageTimer);
    // Every AlphaVantage slot and its waiting resends are cleared before the new batch.
    ResetAlphaVantageSlots();
    av.issued = false;
    // A new batch tries the service again even after the last was told the allowance was spent;
    // the day's count is still checked per request.
    avBatch.avAllowanceSpent = false;
    ReportOf(BatchKind::AlphaVantage).Start(Queued(avSymbols, avBatch.avSymbolCount));
    statusLabel.SetWindowText(u"Working... Pacing Requests");

    std::int32_t left = avBatch.avSymbolCount;
    // With no symbols the report is started empty, nothing is sent and av.issued stays false.
    if (left == 0)
        return;
    if (const std::optional<std::int32_t> unsent = SendAlphaVantageSymbols(left))
        FinishIssuingAlphaVantage(*unsent);
}

std::optional<std::int32_t> CBrindleDlg::SendAlphaVantageSymbols(std::int32_t left)
{
    BatchReport& report = ReportOf(BatchKind::AlphaVantage);
    // The lambda reads av.stops by reference, so a Cancel during a wait makes it differ from this
    // snapshot.
    const std::uint32_t stopsBefore = av.stops;
    // A newer batch started during a wait has issued all of its own.
    const auto stopped = [&] { return av.stops != stopsBefore || av.issued; };
    // No fallback here: a pacing of 0 sends AlphaVantage requests with no pause between them.
    const std::uint32_t pause = PauseMs(settings.avPacingMs);
    const RaisedFlag sendingResends(av.resends.sending);
    for (RequestSlot& slot : avSlots)
    {
        // av.issued true here means a newer batch finished issuing during a pause, so this loop
        // gives way.
        if (closing || av.issued)
            return std::nullopt;
        if (slot.IsBusy())
            continue;
        if (!SendResends(Service::AlphaVantage, pause) || stopped())
            return std::nullopt;
        if (slot.IsBusy())
            continue;
        --left;
        const std::u16string symbol = avSymbols[static_cast<size_t>(left)];
        // Checked before the pause as well, so no pause is spent on a request the day's count
        // already forbids.
        if (!avGate.DayAllows())
        {
            EndAlphaVantageForTheDay();
            return std::nullopt;
        }
        if (!WaitForTurn(Service::AlphaVantage, pause, stopped))
            return std::nullopt;
        // The service said the key's allowance is spent, or today's count
        // is: the rest would get the same answer. The batch ends here.
        if (avBatch.avAllowanceSpent || !avGate.DayAllows())
        {
            EndAlphaVantageForTheDay();
            return std::nullopt;
        }
        SendRequest(Service::AlphaVantage, slot, AlphaVantageDailyUrl(symbol, settings.avApiKey),
                    symbol);
        report.Sent(static_cast<std::size_t>(left), slot.requestId);
        if (left == 0)
            break;
    }
    // As in the FinnHub loop, leftover resends go out before issuing counts as done.
    if (!SendResends(Service::AlphaVantage, pause) || stopped())
        return std::nullopt;
    return left;
}

void CBrindleDlg::FinishIssuingAlphaVantage(std::int32_t left)
{
    if (left > 0)
    {
        ReportOf(BatchKind::AlphaVantage)
            .Move(SymbolOutcome::Queued, SymbolOutcome::Skipped, SkipReason::NoSlot);
        AfxMessageBox(WithCount(u"No Available AV slots for Request.  cnt left:  ", left));
    }
    // Setting issued lets the last reply end the batch, and any older issuing loop still in a
    // pause sees it and stops.
    av.issued = true;
    statusLabel.SetWindowText(u"Working AV...");
    // The time-out is avWaitSecs in seconds, e.g. 60 gives a 60000 ms timer.
    if (settings.avWaitSecs != 0)
        SetTimer(Handle(), kAlphaVantageTimer, static_cast<UINT>(settings.avWaitSecs) * 1000u);
}
