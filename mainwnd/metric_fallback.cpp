// 52-week batches for FinnHub keys without candle access: a candle request
// refused with 403 is asked again of the basic-financials route, in the
// same slot and after the same pause as every other request, and once the
// batch has met one refusal its other symbols go to that route at once.
#include "mainwnd/brindle_dlg.h"

#include "mainwnd/request_addresses.h"
#include "platform/text/code_page.h"
#include "platform/ui/message_queue.h"

#include <algorithm>

using namespace platform;

bool CBrindleDlg::MovedToMetric(std::int32_t requestId) const
{
    return std::find(fh52Moved.begin(), fh52Moved.end(), requestId) != fh52Moved.end();
}

bool CBrindleDlg::FallBackToMetric(const HttpRequest& request)
{
    if (request.statusCode != 403)
        return false;
    const auto slot = std::find_if(fh52Slots.begin(), fh52Slots.end(),
                                   [&](const RequestSlot& candidate)
                                   { return candidate.requestId == request.requestId; });
    if (slot == fh52Slots.end() || IsFinnHubMetricUrl(slot->options.url))
        return false; // a refused metric request is a failure like any other
    fh52UseMetric = true;
    fh52Moved.push_back(request.requestId);
    // The slot keeps the refused id, so that it stays busy and the batch
    // does not end before the symbol's metric reply.
    fh52Waiting.push_back({static_cast<std::size_t>(slot - fh52Slots.begin()), request.requestId});
    if (fh52Issuing)
        return true; // the loop that is issuing the batch takes it
    fh52Issuing = true;
    IssueWaitingMetricRequests(FinnHubPauseMs(), cancelCount);
    fh52Issuing = false;
    return true;
}

bool CBrindleDlg::IssueWaitingMetricRequests(std::uint32_t pause, std::uint32_t cancelsBefore)
{
    while (!fh52Waiting.empty())
    {
        if (closing)
            return false;
        WaitWithMessagePump(pause);
        if (closing)
            return false;
        // Cancel in a failure message during the pause: nothing more goes out.
        if (cancelCount != cancelsBefore)
        {
            DropWaitingMetricRequests();
            return false;
        }
        if (fh52Waiting.empty())
            break; // a time-out or a newer batch took them during the pause
        const WaitingMetricRequest waiting = fh52Waiting.front();
        fh52Waiting.pop_front();
        RequestSlot& slot = fh52Slots[waiting.slot];
        if (slot.requestId != waiting.refusedId)
            continue;
        const std::u16string symbol = DecodeAnsi(slot.symbol);
        IssueRequest(slot, FinnHubMetricUrl(symbol, settings.fhApiKey), symbol);
    }
    return true;
}

void CBrindleDlg::DropWaitingMetricRequests()
{
    for (const WaitingMetricRequest& waiting : fh52Waiting)
    {
        RequestSlot& slot = fh52Slots[waiting.slot];
        if (slot.requestId == waiting.refusedId)
            slot.Free();
    }
    fh52Waiting.clear();
}
