// 52-week batches for FinnHub keys without candle access: a candle request
// refused with 403 is asked again of the basic-financials route, in the
// same slot and after the same pause and allowance as every other request,
// and once the batch has met one refusal its other symbols go to that
// route at once.
#include "mainwnd/brindle_dlg.h"

#include "mainwnd/request_addresses.h"
#include "platform/text/code_page.h"

#include <algorithm>

using namespace platform;

bool CBrindleDlg::MovedToMetric(std::int32_t requestId) const
{
    return std::find(fh.movedToMetric.begin(), fh.movedToMetric.end(), requestId) !=
           fh.movedToMetric.end();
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
    fh.useMetric = true;
    fh.movedToMetric.push_back(request.requestId);
    // The slot keeps the refused id, so that it stays busy and the batch
    // does not end before the symbol's metric reply.
    QueueResend(Service::FinnHub, *slot,
                FinnHubMetricUrl(DecodeAnsi(slot->symbol), settings.fhApiKey), slot->retries);
    return true;
}
