// What the main dialog's request batches are doing: one small state per
// service, and a report of each batch, symbol by symbol.
//
// A batch of one service moves like this:
//
//            Price/52w Refresh (slots of its kind freed, report emptied)
//     idle ───────────────────────────────────────▶ issuing
//      ▲                                              │ before each request: the pause and the
//      │                                              │ service's allowance gate, with the
//      │                                              │ message loop running (any command,
//      │                                              │ reply or timer may run meanwhile)
//      │   Cancel that frees its slots, key refused,  │
//      ├── closing, allowance spent ◀─────────────────┤
//      │   (issuing stops; `issued` stays clear)      │ every symbol sent
//      │                                              ▼
//      ├──────────── last slot of its kind free ──── issued (time-out armed when enabled)
//      └──────────── time-out, Cancel, key refused ◀──┘
//
// A reply that asks for its request again (a 429, or a 52-week symbol
// moved to the metric route) keeps its slot busy and waits in `resends`:
// the loop that is issuing sends it before its next symbol, or, when none
// runs, a loop started by that reply does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

struct RequestSlot;

// A request to send again in the slot it was first sent in. The slot
// keeps the old id meanwhile, so that its batch does not end early.
struct Resend
{
    RequestSlot* slot = nullptr;
    std::int32_t oldId = 0; // the slot's id when the resend was asked for
    std::u16string url;
    int retries = 0; // the slot's 429 retries once this one is sent
};

// Requests waiting to go again, and whether a loop sends them now.
struct ResendQueue
{
    std::deque<Resend> waiting;
    bool sending = false; // an issuing or resending loop takes them

    // Forgets the waiting requests of `slots`' kind; true when any was.
    template <typename Slots> bool Drop(const Slots& slots)
    {
        const auto before = waiting.size();
        std::erase_if(
            waiting, [&](const Resend& resend)
            { return resend.slot >= slots.data() && resend.slot < slots.data() + slots.size(); });
        return waiting.size() != before;
    }
};

// FinnHub: the quote and the 52-week batch share the queue, the count, the
// issued and pending flags and the time-out; each has its own slots, and
// its own stop count that only a Cancel freeing its slots raises.
struct FinnHubBatchState
{
    std::int32_t symbolCount = 0; // symbols of the batch; stays while it runs
    bool issued = false;          // the batch has sent every request
    bool pending = false;         // time-out armed and no successful reply since
    std::uint32_t quoteStops = 0; // raised when quote issuing has to stop
    std::uint32_t weekStops = 0;  // the same for 52-week issuing
    bool keyRefused = false;      // the service refused the key (401) in this batch
    ResendQueue resends;

    // The 52-week batch on the metric route: it met a candle refusal
    // (403), so its other symbols go to the metric route at once; the ids
    // of its refused candle requests.
    bool useMetric = false;
    std::vector<std::int32_t> movedToMetric;
    // The span of the 52-week batch's candle requests.
    std::time_t candleFrom = 0;
    std::time_t candleTo = 0;
};

// AlphaVantage: its own queue, slots, issued flag and time-out; no pending
// flag. The counters the parser keeps (unanswered, data errors, the
// service's notice) live in AvBatchCounters.
struct AlphaVantageBatchState
{
    bool issued = false;
    std::uint32_t stops = 0;
    ResendQueue resends;
};

// How each symbol of a batch ended. Read by the command line, the status
// line and the tests; the grid shows what it always has.
enum class SymbolOutcome
{
    Queued,   // not sent yet
    Waiting,  // sent, no answer yet
    Answered, // data came back
    NoData,   // answered, but with nothing to show (an unknown symbol, a refused body)
    Failed,   // a status other than 200, or a body shorter than announced
    NoAnswer, // no status line at all (no connection)
    TimedOut, // the batch's time-out came first
    Skipped,  // never sent, or given up unanswered: see SkipReason
};

enum class SkipReason
{
    None,
    Allowance,  // the service's allowance for the day is spent
    Cancelled,  // Cancel in a failure message
    KeyRefused, // the service refused the key
    Closing,    // the window closed
    NoSlot,     // every slot was busy
    Replaced,   // a newer batch of the same kind took the slots
};

struct SymbolReport
{
    std::string symbol; // as line bytes
    SymbolOutcome outcome = SymbolOutcome::Queued;
    std::int32_t status = 0; // the HTTP status of a failure
    SkipReason skipped = SkipReason::None;
    std::int32_t requestId = 0; // of the latest request sent for it
};

// One batch's symbols: a grid batch in the order of its queue, the index
// header's in the order they were sent.
struct BatchReport
{
    std::vector<SymbolReport> symbols;

    // A new batch of `queued` symbols, none sent yet.
    void Start(std::vector<std::string> queued);
    // The symbol at `index` of the queue went out as `requestId`.
    void Sent(std::size_t index, std::int32_t requestId);
    // A symbol sent without a queue (the index header).
    void Add(std::string symbol, std::int32_t requestId);
    // The request sent again under a new id.
    void Resent(std::int32_t oldId, std::int32_t newId);
    SymbolReport* ByRequest(std::int32_t requestId);
    // Every symbol in state `from` moves to `to` (with `reason` when
    // skipped).
    void Move(SymbolOutcome from, SymbolOutcome to, SkipReason reason = SkipReason::None);
    std::size_t Count(SymbolOutcome outcome) const;
};
