// AlphaVantage daily series bodies of any bytes through the record builder
// and both result handlers.
#include "fuzz_support.h"
#include "quotes/av_daily_parser.h"

#include <cstddef>
#include <cstdint>

// Each input goes through both the record builder and the grid and top handlers, with message
// boxes answered and error detail shown.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::AnswerMessagesSilently();
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    fuzzing::CheckRecord(AV_DailyToRecord(body));

    DataStore store;
    // The stored lines hold one full ten-field line for IBM and one truncated line for X, so a
    // reply for X meets a short stored line.
    store.symbolLines = {"IBM|1|2|3|4|5|6|7|8|9", "X|short"};
    ErrorDisplay display;
    display.showErrors = true;
    display.avShowDetail = true;
    // The batch starts with one outstanding symbol.
    AvBatchCounters counters{.avSymbolCount = 1};
    RequestSlot slot;
    slot.requestId = 100;
    slot.symbol = fuzzing::SymbolFor(size);
    slot.body = std::string(body);
    Parse_AV_Top(slot, store, display);
    Parse_AV_OneGrid(slot, store, display, counters);
    // After both handlers, the slot must be freed (id zeroed, body emptied) and the batch count
    // must be down to zero; any other outcome aborts.
    if (slot.requestId != 0 || !slot.body.empty() || counters.avSymbolCount != 0)
        std::abort();
    return 0;
}
