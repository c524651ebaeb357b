// FinnHub metric replies of any bytes through the record builder and the
// grid handler, which merges into a stored line.
#include "fuzz_support.h"
#include "quotes/fh52_metric_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::AnswerMessagesSilently();
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string record = FH52_MetricToRecord(body, fuzzing::kMoment);
    if (record.empty())
        std::abort();
    fuzzing::CheckRecord(record);

    DataStore store;
    store.symbolLines = {"IBM|1|2|3|4|5|6|7|8|9", "X|short"};
    RequestSlot slot;
    slot.requestId = 100;
    slot.symbol = fuzzing::SymbolFor(size);
    slot.body = std::string(body);
    Parse_FH52_MetricOneGrid(slot, store, fuzzing::kMoment);
    if (slot.requestId != 0 || !slot.body.empty())
        std::abort();
    for (const std::string& line : store.symbolLines)
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            std::abort();
    return 0;
}
