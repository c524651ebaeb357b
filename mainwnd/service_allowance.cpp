// The services' allowances: every request of a service waits at its gate
// (with the message loop running and the wait counting down in the status
// line), AlphaVantage's calls are counted per UTC day across runs, and a
// request refused for too many calls (429) goes again in its slot once the
// service's wait is over.
#include "mainwnd/brindle_dlg.h"

#include "http/retry_delay.h"
#include "mainwnd/request_addresses.h"
#include "platform/profile/profile_store.h"
#include "platform/text/code_page.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "quotes/quote_line.h"

#include <algorithm>
#include <string>

using namespace platform;

namespace
{

// FinnHub allows 30 calls in any second whatever the plan.
constexpr int kFinnHubPerSecond = 30;
// A request refused for too many calls goes again this often at most.
constexpr int kMaxRetries = 3;

std::u16string Number(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::optional<std::string_view> View(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return std::string_view(*text);
}

} // namespace

AllowanceGate& CBrindleDlg::GateOf(Service service)
{
    return service == Service::FinnHub ? fhGate : avGate;
}

void CBrindleDlg::ApplyAllowances()
{
    fhGate.SetWindows({{settings.fhPerMinute, 60'000}, {kFinnHubPerSecond, 1'000}});
    avGate.SetWindows({{1, 1'000}});
    avGate.SetPerDay(settings.avPerDay);
}

void CBrindleDlg::OnAllowanceWait(std::u16string_view) {}

bool CBrindleDlg::WaitForTurn(Service service, std::uint32_t pauseMs,
                              const std::function<bool()>& stopped)
{
    ApplyAllowances();
    AllowanceGate& gate = GateOf(service);
    const std::uint64_t pauseEnd = CurrentClock().NowMs() + pauseMs;
    bool counting = false;
    std::u16string shownBefore; // the status the countdown covers
    const auto endCountdown = [&]
    {
        if (!counting)
            return;
        // Back to what was shown, unless something else has spoken since.
        if (statusLabel.GetWindowText() == allowanceText)
            statusLabel.SetWindowText(shownBefore);
        allowanceText.clear();
        OnAllowanceWait(u"");
    };
    for (;;)
    {
        const std::uint64_t now = CurrentClock().NowMs();
        const std::uint64_t pauseLeft = pauseEnd > now ? pauseEnd - now : 0;
        const std::uint64_t gateLeft = gate.WaitMs();
        if (pauseLeft == 0 && gateLeft == 0)
            break;
        std::uint64_t step = std::max(pauseLeft, gateLeft);
        if (gateLeft > pauseLeft)
        {
            // The allowance, counting down in whole seconds: the text changes
            // once a second, and the wait wakes up when it does.
            const std::uint64_t seconds = (gateLeft + 999) / 1000;
            const std::u16string waitText =
                std::u16string(u"Working... ") +
                (service == Service::FinnHub ? u"FinnHub" : u"AlphaVantage") + u" allowance, " +
                Number(static_cast<long long>(seconds)) + u" s";
            if (!counting)
                shownBefore = statusLabel.GetWindowText();
            if (waitText != allowanceText || statusLabel.GetWindowText() != waitText)
            {
                allowanceText = waitText;
                statusLabel.SetWindowText(waitText);
                OnAllowanceWait(waitText);
            }
            counting = true;
            step = std::max<std::uint64_t>(gateLeft - (seconds - 1) * 1000, 1);
        }
        WaitWithMessagePump(static_cast<std::uint32_t>(std::min<std::uint64_t>(step, 60'000)));
        if (closing || stopped())
        {
            endCountdown();
            return false;
        }
    }
    endCountdown();
    return !closing && !stopped();
}

void CBrindleDlg::RestoreAlphaVantageDay()
{
    using namespace settings_names;
    avGate.RestoreDay(AppProfile().GetProfileInt(kSection, kAvCallsDay, 0),
                      AppProfile().GetProfileInt(kSection, kAvCallsToday, 0));
}

void CBrindleDlg::StoreAlphaVantageDay()
{
    using namespace settings_names;
    AppProfile().WriteProfileInt(kSection, kAvCallsDay, avGate.Day());
    AppProfile().WriteProfileInt(kSection, kAvCallsToday, avGate.DayCount());
}

void CBrindleDlg::CountAlphaVantageCall()
{
    avGate.Record();
    StoreAlphaVantageDay();
}

std::u16string CBrindleDlg::AlphaVantageDaySpentNotice()
{
    const std::u16string renews = FormatTimeHMSText(avGate.DayRenews());
    if (avGate.PerDay() == 0 || avGate.DayCount() < avGate.PerDay())
        return u"AlphaVantage said today's allowance of this key is spent.\nIt renews at " +
               renews + u" (midnight UTC).";
    return u"AlphaVantage allows " + Number(avGate.PerDay()) +
           u" calls a day (Setup's allowance), and today's are spent.\nThey renew at " + renews +
           u" (midnight UTC).";
}

void CBrindleDlg::EndAlphaVantageForTheDay()
{
    if (!avBatch.avAllowanceSpent)
    {
        avBatch.avAllowanceSpent = true;
        avBatch.avNotice = AlphaVantageDaySpentNotice();
    }
    ReportOf(BatchKind::AlphaVantage)
        .Move(SymbolOutcome::Queued, SymbolOutcome::Skipped, SkipReason::Allowance);
    av.issued = true;
    FinishGridReply(avSlots, kAlphaVantageRemaining, false);
}

void CBrindleDlg::QueueResend(Service service, RequestSlot& slot, std::u16string url, int retries)
{
    ResendQueue& queue = ResendsOf(service);
    queue.waiting.push_back(Resend{&slot, slot.requestId, std::move(url), retries});
    if (queue.sending)
        return; // the loop that is issuing takes it
    queue.sending = true;
    const std::uint32_t pause = service == Service::FinnHub
                                    ? FinnHubPauseMs()
                                    : static_cast<std::uint32_t>(std::max(settings.avPacingMs, 0));
    SendResends(service, pause);
    queue.sending = false;
}

bool CBrindleDlg::SendResends(Service service, std::uint32_t pauseMs)
{
    ResendQueue& queue = ResendsOf(service);
    // A request whose slot was freed or taken by a newer batch meanwhile
    // has nothing left to go again for.
    const auto frontGone = [&]
    {
        const Resend& front = queue.waiting.front();
        return front.slot->requestId != front.oldId;
    };
    while (!queue.waiting.empty())
    {
        if (frontGone())
        {
            queue.waiting.pop_front();
            continue;
        }
        if (!WaitForTurn(service, pauseMs, [&] { return queue.waiting.empty() || frontGone(); }))
        {
            if (closing)
                return false;
            continue;
        }
        const Resend resend = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        BatchKind kind{};
        FindRequestSlot(resend.oldId, kind);
        if (service == Service::AlphaVantage && !avGate.DayAllows())
        {
            // Not sent: the day's count is spent.
            resend.slot->Free();
            if (SymbolReport* entry = ReportOf(kind).ByRequest(resend.oldId))
            {
                entry->outcome = SymbolOutcome::Skipped;
                entry->skipped = SkipReason::Allowance;
            }
            if (kind == BatchKind::AlphaVantage)
                EndAlphaVantageForTheDay();
            continue;
        }
        const std::u16string symbol = DecodeAnsi(resend.slot->symbol);
        SendRequest(service, *resend.slot, resend.url, symbol);
        resend.slot->retries = resend.retries;
        ReportOf(kind).Resent(resend.oldId, resend.slot->requestId);
    }
    return !closing;
}

bool CBrindleDlg::RetryLater(const HttpRequest& request)
{
    if (request.statusCode != 429)
        return false;
    BatchKind kind{};
    RequestSlot* slot = FindRequestSlot(request.requestId, kind);
    if (!slot || slot->retries >= kMaxRetries)
        return false; // the failure path, with its message
    const Service service = ServiceOf(kind);
    const std::uint32_t seconds = RetryDelaySeconds(
        View(request.retryAfter), View(request.rateLimitReset), CurrentClock().WallTime());
    // The service's window is full until then, for every request of it.
    GateOf(service).BlockFor(std::uint64_t{seconds} * 1000);
    QueueResend(service, *slot, slot->options.url, slot->retries + 1);
    return true;
}
