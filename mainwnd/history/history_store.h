// The quote history: every price a reply carried, kept in one SQLite file
// (WAL journal, one transaction per reply, a busy time-out so that two
// programs on the same file wait for each other instead of failing).
//
// Rows are keyed by symbol, source and the time the data is for: the same
// data again replaces its row. Rows of the last 7 days are all kept; older
// ones are thinned to one per symbol and New York day (the day's last).
//
// Commits cost no fsync; the journal is copied into the file (a checkpoint,
// which does) by a thread of the store's own, never by the caller.
//
// A file that cannot be opened or is damaged is renamed aside (never
// deleted) and a new one started; a full disk drops that reply's rows. Each
// kind of problem gives one message (TakeProblem); quotes never stop.
//
// Reading a symbol's series, oldest first:
//
//     history::HistoryStore store(dataFolder / "history.sqlite");
//     for (const history::Bar& bar : store.Series("AAPL"))
//         Plot(bar.time, bar.close);           // Unix seconds, UTC
//     // a window of time: store.Series("AAPL", from, to)
//     // the newest row:   store.Latest("AAPL") (std::nullopt when none)
//
// A bar's open, high, low and volume are optional (not every reply carries
// them); `kind` tells an intraday quote from a day's bar, whose time is the
// day's session close (16:00 New York time).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;

namespace history
{

// Source names as stored.
inline constexpr std::string_view kFinnHub = "finnhub";
inline constexpr std::string_view kAlphaVantage = "alphavantage";

enum class BarKind
{
    Quote = 0, // an intraday quote: the day so far, `close` is the last price
    Day = 1,   // a whole session; `time` is its close
};

struct Bar
{
    std::int64_t time = 0; // the time the data is for, Unix seconds UTC
    std::optional<double> open;
    std::optional<double> high;
    std::optional<double> low;
    double close = 0;
    std::optional<std::int64_t> volume;
    std::string source;
    std::int64_t arrived = 0; // when the reply arrived, Unix seconds UTC
    BarKind kind = BarKind::Quote;

    bool operator==(const Bar&) const = default;
};

// 52-week figures, as of `time`.
struct Range
{
    std::int64_t time = 0;
    std::optional<double> high;
    std::optional<std::int64_t> highDate; // Unix seconds UTC
    std::optional<double> low;
    std::optional<std::int64_t> lowDate;
    std::string source;
    std::int64_t arrived = 0;

    bool operator==(const Range&) const = default;
};

// What one reply carried for one symbol.
struct Reply
{
    std::string symbol;
    std::vector<Bar> bars;
    std::optional<Range> range;

    bool Empty() const { return bars.empty() && !range; }
};

class HistoryStore
{
public:
    static constexpr int kDefaultBusyMs = 5000;
    static constexpr std::int64_t kKeepAllSeconds = 7 * 86400;

    // Opens (or creates) the file. Never throws: see IsOpen and TakeProblem.
    explicit HistoryStore(std::filesystem::path file, int busyTimeoutMs = kDefaultBusyMs);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // False when no file could be opened or started: stores do nothing.
    bool IsOpen() const { return db != nullptr; }
    const std::filesystem::path& File() const { return file; }

    // Keeps one reply (or several) in one transaction; `now` decides what is
    // old enough to thin. False when nothing was kept.
    bool Store(const Reply& reply, std::int64_t now);
    bool Store(std::span<const Reply> replies, std::int64_t now);

    // The symbol's rows with from <= time <= to, oldest first.
    std::vector<Bar> Series(std::string_view symbol,
                            std::int64_t from = std::numeric_limits<std::int64_t>::min(),
                            std::int64_t to = std::numeric_limits<std::int64_t>::max());
    // The symbol's newest row.
    std::optional<Bar> Latest(std::string_view symbol);
    // The symbol's newest 52-week figures.
    std::optional<Range> LatestRange(std::string_view symbol);

    // A message for the user about a problem not yet reported: each kind
    // (cannot open, damaged, full) is reported once per store.
    std::optional<std::string> TakeProblem();
    // Where damaged files were renamed to, in order.
    const std::vector<std::filesystem::path>& SetAside() const { return setAside; }

    // Caps the file at `pages` database pages: writes beyond fail as on a
    // full disk (for tests).
    void LimitPages(std::int64_t pages);

private:
    class Statement;
    enum class Problem
    {
        CannotOpen = 0,
        Damaged = 1,
        Full = 2,
    };

    bool OpenFile();
    bool OpenOrSetAside();
    void Close();
    // Renames the file (and its journal) aside; true when it is out of the way.
    bool RenameAside();
    void Report(Problem problem, std::string text);
    bool StoreOnce(std::span<const Reply> replies, std::int64_t now, int& code);
    // Reacts to a failed SQLite call: a damaged file is set aside and a new
    // one started (true: try again), a full one reported.
    bool Recover(int code);
    Statement& Prepared(int id, const char* sql);
    // Checkpoints in the store's thread, on a connection of its own.
    static int OnJournalGrown(void* store, sqlite3* db, const char* name, int pages);
    void RequestCheckpoint();
    void StopCheckpoints();
    void CheckpointLoop();
    // The number a source name is stored as; the rows' sources are numbers.
    std::optional<std::int64_t> SourceId(const std::string& name, int& code);

    std::filesystem::path file;
    int busyMs;
    sqlite3* db = nullptr;
    std::vector<std::unique_ptr<Statement>> statements;
    std::map<std::string, std::int64_t, std::less<>> sourceIds;
    std::vector<std::filesystem::path> setAside;
    std::optional<std::string> pending;
    bool reported[3] = {false, false, false};

    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWanted;
    bool checkpointDue = false;
    bool checkpointStop = false;
};

} // namespace history
