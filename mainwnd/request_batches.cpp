// Quote batches: the symbols of the grid become paced HTTP requests, one
// slot each, watched by a batch time-out.
#include "mainwnd/brindle_dlg.h"

#include "mainwnd/first_steps.h"
#include "mainwnd/request_addresses.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "portfolio/portfolio_file.h"

#include <algorithm>
#include <optional>
#include <string>

using namespace platform;

namespace
{

std::u16string WithCount(std::u16string_view text, int count)
{
    const std::string digits = std::to_string(count);
    return std::u16string(text) + std::u16string(digits.begin(), digits.end());
}

// A pause from the settings; a negative value (a damaged settings file)
// counts as 0 instead of becoming a wait of weeks.
std::uint32_t PauseMs(std::int32_t setting)
{
    return static_cast<std::uint32_t>(std::max(setting, 0));
}

// Sets a flag for as long as it lives, then gives it back its old value.
class RaisedFlag
{
public:
    explicit RaisedFlag(bool& raised) : flag(raised), before(raised) { flag = true; }
    ~RaisedFlag() { flag = before; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

private:
    bool& flag;
    const bool before;
};

} // namespace

void CBrindleDlg::CollectSymbols(SymbolQueue& queue, std::int32_t& count)
{
    const int rows = quoteGrid.GetItemCount();
    for (int row = 0; row < rows; ++row)
    {
        std::u16string symbol = quoteGrid.GetItemText(row, quote_grid::kSymbol);
        if (symbol.starts_with(u'-'))
            continue;
        const std::int32_t before = count;
        queue[static_cast<size_t>(count++)] = std::move(symbol);
        if (before >= kMaxBatch - 1)
            break;
    }
}

bool CBrindleDlg::ConfirmFinnHubRestart()
{
    if (!fhPending)
        return true;
    if (AfxMessageBox(u"Previous requests are still processing.\nThose will be canceled.\n\n"
                      u"Continue with new request?",
                      MB_YESNO | MB_ICONQUESTION) == IDNO)
        return false;
    KillTimer(Handle(), kFinnHubTimer);
    fhPending = false;
    return true;
}

void CBrindleDlg::OnPriceRefresh()
{
    const int source = dataSourceCombo.GetCurSel();
    if (source == 0)
    {
        if (!ConfirmFinnHubRestart())
            return;
        fhSymbolCount = 0;
        CollectSymbols(fhSymbols, fhSymbolCount);
    }
    else
    {
        avBatch.avSymbolCount = 0;
        CollectSymbols(avSymbols, avBatch.avSymbolCount);
    }
    if (avBatch.avSymbolCount == 0 && fhSymbolCount == 0)
    {
        statusLabel.SetWindowText(std::u16string(kNoSymbolsText));
        return;
    }
    if (source == 0)
        StartFinnHubQuotes();
    else if (source == 1)
        StartAlphaVantage();
    GotoDlgCtrl(&portfolioCombo);
}

void CBrindleDlg::On52WeekRefresh()
{
    if (dataSourceCombo.GetCurSel() != 0)
    {
        AfxMessageBox(u"Data Source must be FunnHub for this.", MB_OK);
        return;
    }
    if (!ConfirmFinnHubRestart())
        return;
    fhSymbolCount = 0;
    CollectSymbols(fhSymbols, fhSymbolCount);
    if (fhSymbolCount == 0)
    {
        statusLabel.SetWindowText(std::u16string(kNoSymbolsText));
        return;
    }
    StartFinnHub52Week();
    GotoDlgCtrl(&portfolioCombo);
}

void CBrindleDlg::ResetFinnHubSlots()
{
    for (RequestSlot& slot : fhQuoteSlots)
        slot.Free();
}

void CBrindleDlg::ResetAlphaVantageSlots()
{
    for (RequestSlot& slot : avSlots)
        slot.Free();
}

int CBrindleDlg::CountBusySlots(const Slots& slots)
{
    return static_cast<int>(std::count_if(slots.begin(), slots.end(),
                                          [](const RequestSlot& slot) { return slot.IsBusy(); }));
}

void CBrindleDlg::IssueRequest(RequestSlot& slot, std::u16string url, std::u16string_view symbol)
{
    slot.options = QuoteRequestOptions(std::move(url));
    slot.symbol = NarrowText(symbol);
    slot.requestId = AddRequest(slot.options);
    slot.body.clear();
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
    return PauseMs(settings.fhPacingMs) != 0 ? PauseMs(settings.fhPacingMs) : 100;
}

void CBrindleDlg::IssueFinnHubBatch(Slots& slots, bool fiftyTwoWeek)
{
    if (IsBlank(settings.fhApiKey))
    {
        AfxMessageBox(FinnHubKeyBlankMessage(false));
        return;
    }
    if (settings.fhWaitSecs != 0)
    {
        KillTimer(Handle(), kFinnHubTimer);
        fhPending = false;
    }
    const CandleRange range =
        fiftyTwoWeek ? FiftyTwoWeekRange(CurrentClock().WallTime()) : CandleRange{};
    for (RequestSlot& slot : slots)
        slot.Free();
    if (fiftyTwoWeek)
    {
        fh52Waiting.clear();
        fh52Moved.clear();
        fh52UseMetric = false;
    }
    fhIssued = false;
    statusLabel.SetWindowText(u"Working... Pacing Requests");

    std::int32_t left = fhSymbolCount;
    if (left == 0)
        return;
    const std::uint32_t pause = FinnHubPauseMs();
    const std::uint32_t cancelsBefore = cancelCount;
    // While this loop runs, symbols refused candles wait for it.
    std::optional<RaisedFlag> issuing52;
    if (fiftyTwoWeek)
        issuing52.emplace(fh52Issuing);
    for (RequestSlot& slot : slots)
    {
        if (closing)
            return;
        if (slot.IsBusy())
            continue;
        // Symbols refused candles go first, each after its own pause.
        if (fiftyTwoWeek)
        {
            if (!IssueWaitingMetricRequests(pause, cancelsBefore))
                return;
            if (slot.IsBusy())
                continue; // taken by a newer batch during those pauses
        }
        --left;
        const std::u16string symbol = fhSymbols[static_cast<size_t>(left)];
        WaitWithMessagePump(pause);
        // Cancel in a failure message during the pause: nothing more goes out.
        if (cancelCount != cancelsBefore)
            return;
        std::u16string url;
        if (!fiftyTwoWeek)
            url = FinnHubQuoteUrl(symbol, settings.fhApiKey);
        else if (fh52UseMetric)
            url = FinnHubMetricUrl(symbol, settings.fhApiKey);
        else
            url = FinnHubCandleUrl(symbol, settings.fhApiKey, range.from, range.to);
        IssueRequest(slot, std::move(url), symbol);
        if (left == 0)
            break;
    }
    if (fiftyTwoWeek && !IssueWaitingMetricRequests(pause, cancelsBefore))
        return;
    if (left > 0)
        AfxMessageBox(WithCount(fiftyTwoWeek
                                    ? u"No Available FH 52w slots for Request.  cnt left:  "
                                    : u"No Available FH slots for Request.  cnt left:  ",
                                left));
    fhIssued = true;
    statusLabel.SetWindowText(fiftyTwoWeek ? u"Working FH 52w..." : u"Working FH...");
    if (settings.fhWaitSecs != 0)
    {
        SetTimer(Handle(), kFinnHubTimer, static_cast<UINT>(settings.avWaitSecs) * 1000u);
        fhPending = true;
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
    ResetAlphaVantageSlots();
    avIssued = false;
    avBatch.avAllowanceSpent = false;
    statusLabel.SetWindowText(u"Working... Pacing Requests");

    std::int32_t left = avBatch.avSymbolCount;
    if (left == 0)
        return;
    const std::uint32_t pause = PauseMs(settings.avPacingMs);
    const std::uint32_t cancelsBefore = cancelCount;
    for (RequestSlot& slot : avSlots)
    {
        // A newer batch started during a pause has issued all of its own.
        if (closing || avIssued)
            return;
        if (slot.IsBusy())
            continue;
        --left;
        const std::u16string symbol = avSymbols[static_cast<size_t>(left)];
        if (pause != 0)
            WaitWithMessagePump(pause);
        // Cancel in a failure message during the pause: nothing more goes out.
        if (cancelCount != cancelsBefore)
            return;
        // The service said the key's allowance is spent: the rest would get
        // the same answer. The batch ends here.
        if (avBatch.avAllowanceSpent)
        {
            avIssued = true;
            FinishGridReply(avSlots, kAlphaVantageRemaining, false);
            return;
        }
        IssueRequest(slot, AlphaVantageDailyUrl(symbol, settings.avApiKey), symbol);
        if (left == 0)
            break;
    }
    if (left > 0)
        AfxMessageBox(WithCount(u"No Available AV slots for Request.  cnt left:  ", left));
    avIssued = true;
    statusLabel.SetWindowText(u"Working AV...");
    if (settings.avWaitSecs != 0)
        SetTimer(Handle(), kAlphaVantageTimer, static_cast<UINT>(settings.avWaitSecs) * 1000u);
}
