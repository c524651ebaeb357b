/*
 * Keeps each symbol's outcome in a batch report. Start fills the report in queue order as Queued.
 * Sent and Add mark an entry Waiting under a request id, and Resent moves an entry to a new id.
 * When a batch ends, Move shifts every entry of one outcome to another. ByRequest finds an entry
 * by the latest id it was sent under.
 */
#include "mainwnd/batch_state.h"

#include <algorithm>

void BatchReport::Start(std::vector<std::string> queued)
{
    symbols.clear();
    for (std::string& symbol : queued)
        symbols.push_back(SymbolReport{.symbol = std::move(symbol)});
}

void BatchReport::Sent(std::size_t index, std::int32_t requestId)
{
    // A batch started during this one's pauses has its own queue: a symbol
    // that the older loop still sends belongs to neither report.
    if (index >= symbols.size())
        return;
    symbols[index].outcome = SymbolOutcome::Waiting;
    symbols[index].requestId = requestId;
}

void BatchReport::Add(std::string symbol, std::int32_t requestId)
{
    symbols.push_back(SymbolReport{
        .symbol = std::move(symbol), .outcome = SymbolOutcome::Waiting, .requestId = requestId});
}

void BatchReport::Resent(std::int32_t oldId, std::int32_t newId)
{
    if (SymbolReport* entry = ByRequest(oldId))
    {
        entry->requestId = newId;
        entry->outcome = SymbolOutcome::Waiting;
    }
}

SymbolReport* BatchReport::ByRequest(std::int32_t requestId)
{
    // Queued entries carry id 0, so searching for 0 would find an unsent symbol; 0 therefore
    // matches nothing.
    if (requestId == 0)
        return nullptr;
    const auto found =
        std::find_if(symbols.begin(), symbols.end(),
                     [&](const SymbolReport& entry) { return entry.requestId == requestId; });
    // The first entry with that id is returned; the pointer stays valid only until `symbols`
    // grows.
    return found == symbols.end() ? nullptr : &*found;
}

void BatchReport::Move(SymbolOutcome from, SymbolOutcome to, SkipReason reason)
{
    for (SymbolReport& entry : symbols)
        if (entry.outcome == from)
        {
            entry.outcome = to;
            // A reason is written only for a move to Skipped; other moves keep whatever reason the
            // entry had.
            if (to == SymbolOutcome::Skipped)
                entry.skipped = reason;
        }
}

std::size_t BatchReport::Count(SymbolOutcome outcome) const
{
    return static_cast<std::size_t>(std::count_if(symbols.begin(), symbols.end(),
                                                  [&](const SymbolReport& entry)
                                                  { return entry.outcome == outcome; }));
}
