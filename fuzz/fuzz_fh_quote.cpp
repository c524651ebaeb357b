// FinnHub quote bodies of any bytes through the record builder and both
// result handlers.
#include "fuzz_support.h"
#include "quotes/fh_quote_parser.h"

#include <cstddef>
#include <cstdint>

// The quote record builder and both result handlers are run on the same body and symbol.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::AnswerMessagesSilently();
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    fuzzing::CheckRecord(FH_QuoteToRecord(body, fuzzing::kMoment));

    DataStore store;
    // With this third line, each symbol that SymbolFor picks has a stored line: a full one for
    // IBM, a short one for X, and one with no field separator for ABCDEFGHIJKL.
    store.symbolLines = {"IBM|1|2|3|4|5|6|7|8|9", "X|short", "ABCDEFGHIJKL"};
    ErrorDisplay display;
    display.showErrors = true;
    RequestSlot slot;
    slot.requestId = 100;
    slot.symbol = fuzzing::SymbolFor(size);
    slot.body = std::string(body);
    // Both handlers are given the same slot in turn.
    Parse_FH_Top(slot, store, display, fuzzing::kMoment);
    Parse_FH_OneGrid(slot, store, display, fuzzing::kMoment);
    // However the body parses, the slot must end freed.
    if (slot.requestId != 0 || !slot.body.empty())
        std::abort();
    return 0;
}
