/*
 * Keeps quote bars and 52-week ranges for each symbol in a SQLite file in WAL mode, with its
 * prepared statements cached by id and source names mapped to row ids. Opening creates the schema
 * and stamps the version; a file that cannot be opened, or that proves corrupt during a store, is
 * renamed aside with its journal files and a new one is started, and each kind of problem is
 * reported at most once through TakeProblem. Store writes all its replies in one immediate
 * transaction, upserting bars, thinning old rows to the latest for each symbol and day, and
 * sweeping days that aged past the cutoff since the last store. A background thread checkpoints
 * the journal on its own connection once the WAL hook sees it grow past a page count.
 */
#include "mainwnd/history/history_store.h"

#include "mainwnd/history/market_time.h"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

namespace history
{

namespace
{

// The layout of the file; a newer number than this program knows is left
// alone (its rows are read as far as they fit).
constexpr int kSchemaVersion = 1;

// Bars are keyed by symbol, day, time and source, so a source repeating a time updates its own row
// while different sources keep rows side by side; ranges keep one row for each symbol, source and
// day.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sources(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS symbols(symbol TEXT PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS bars(
    symbol  TEXT    NOT NULL,
    day     INTEGER NOT NULL, -- New York calendar day of time, days since 1970-01-01
    time    INTEGER NOT NULL, -- the time the data is for, Unix seconds
    source  INTEGER NOT NULL, -- sources.id
    kind    INTEGER NOT NULL, -- 0 an intraday quote, 1 a day's bar
    open    REAL,
    high    REAL,
    low     REAL,
    close   REAL    NOT NULL,
    volume  INTEGER,
    arrived INTEGER NOT NULL,
    PRIMARY KEY(symbol, day, time, source)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS ranges(
    symbol    TEXT    NOT NULL,
    source    INTEGER NOT NULL,
    day       INTEGER NOT NULL,
    time      INTEGER NOT NULL,
    high      REAL,
    high_date INTEGER,
    low       REAL,
    low_date  INTEGER,
    arrived   INTEGER NOT NULL,
    PRIMARY KEY(symbol, source, day)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID;
)sql";

// A row older than the cutoff goes when a later row of its symbol and day
// exists (the same time: the greater source name stays).
constexpr const char* kLaterRowExists =
    " AND EXISTS (SELECT 1 FROM bars b WHERE b.symbol = bars.symbol AND b.day = bars.day"
    " AND (b.time > bars.time OR (b.time = bars.time AND b.source > bars.source)))";

// Each id indexes the statements vector, and kStatementCount sizes it when a file is opened.
enum StatementId
{
    kInsertBar,
    kInsertSymbol,
    kInsertSource,
    kFindSource,
    kInsertRange,
    kThinSymbol,
    kThinDays,
    kReadSwept,
    kWriteSwept,
    kSeries,
    kLatest,
    kLatestRange,
    kStatementCount
};

// The journal's size in pages that asks for a checkpoint (SQLite's own
// default for its automatic one).
constexpr int kCheckpointPages = 1000;

// With extended result codes on, the low byte is the primary code: SQLITE_CORRUPT_VTAB (267) gives
// 267 & 0xff = 11, SQLITE_CORRUPT.
int Primary(int code)
{
    return code & 0xff;
}

} // namespace

// A prepared statement, reset after every use.
class HistoryStore::Statement
{
public:
    // A failed preparation leaves stmt null; callers check Ready before binding or stepping.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ready() const { return stmt != nullptr; }
    sqlite3_stmt* Get() { return stmt; }

    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt, index, value); }
    void Bind(int index, double value) { sqlite3_bind_double(stmt, index, value); }
    void Bind(int index, std::string_view text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed characters need not outlive
        // the call.
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    // An empty optional binds SQL NULL, which the nullable columns keep as missing.
    template <typename T> void Bind(int index, const std::optional<T>& value)
    {
        if (value)
            Bind(index, *value);
        else
            sqlite3_bind_null(stmt, index);
    }
    // Steps to the end; the result code of the last step.
    int Run()
    {
        // Starting at SQLITE_ROW makes the loop step at least once; the reset lets the statement
        // run again, and a finished write ends with SQLITE_DONE.
        int code = SQLITE_ROW;
        while (code == SQLITE_ROW)
            code = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return code;
    }
    std::optional<double> Real(int column)
    {
        if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_double(stmt, column);
    }
    std::optional<std::int64_t> Integer(int column)
    {
        if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int64(stmt, column);
    }
    // A row of the bars columns time, open, high, low, close, volume,
    // source, arrived, kind.
    Bar BarRow()
    {
        Bar bar;
        // A NULL time, close or arrival reads as 0, and any kind other than 1 reads as a quote.
        bar.time = Integer(0).value_or(0);
        bar.open = Real(1);
        bar.high = Real(2);
        bar.low = Real(3);
        bar.close = Real(4).value_or(0);
        bar.volume = Integer(5);
        bar.source = Text(6);
        bar.arrived = Integer(7).value_or(0);
        bar.kind = Integer(8).value_or(0) == 1 ? BarKind::Day : BarKind::Quote;
        return bar;
    }
    std::string Text(int column)
    {
        // The text is fetched before its byte count, the order SQLite needs for the count to
        // match; NULL gives an empty string.
        const unsigned char* text = sqlite3_column_text(stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* stmt = nullptr;
};

// The file is opened at once; when that fails db stays null, and every read then returns nothing
// and every store returns false.
HistoryStore::HistoryStore(std::filesystem::path path, int busyTimeoutMs)
    : file(std::move(path)), busyMs(busyTimeoutMs)
{
    OpenOrSetAside();
}

HistoryStore::~HistoryStore()
{
    Close();
}

// The checkpoint thread is joined before the connection goes, and the statements are finalized
// before it is closed; the source ids are cleared because a new file numbers its sources anew.
void HistoryStore::Close()
{
    StopCheckpoints();
    statements.clear();
    sourceIds.clear();
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

// Closing first lets this reopen the same path after a rename, and the statement slots are emptied
// so each statement is prepared against the new connection.
bool HistoryStore::OpenFile()
{
    Close();
    statements.resize(kStatementCount);
    // A failed open can still hand back a connection, which Close releases.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
    {
        Close();
        return false;
    }
    sqlite3_busy_timeout(db, busyMs);
    sqlite3_extended_result_codes(db, 1);
    // No checkpoint in the caller's commits: the store's thread does them.
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    // The hook runs after each commit with the journal's page count.
    sqlite3_wal_hook(db, &HistoryStore::OnJournalGrown, this);
    // WAL with NORMAL sync: a killed process never damages the file, and
    // a commit costs no fsync (only checkpoints do).
    const bool ready = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
                                    nullptr, nullptr, nullptr) == SQLITE_OK &&
                       sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Version 0 marks a new or unstamped file and is stamped with kSchemaVersion; any other
    // version is left as it is.
    int version = 0;
    if (ready)
    {
        Statement read(db, "PRAGMA user_version");
        if (read.Ready() && sqlite3_step(read.Get()) == SQLITE_ROW)
            version = static_cast<int>(read.Integer(0).value_or(0));
    }
    if (!ready ||
        (version == 0 &&
         sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str(),
                      nullptr, nullptr, nullptr) != SQLITE_OK))
    {
        Close();
        return false;
    }
    return true;
}

bool HistoryStore::OpenOrSetAside()
{
    if (OpenFile())
        return true;
    const std::string reason = db ? sqlite3_errmsg(db) : "it is not a database or not readable";
    std::error_code error;
    // Only a file that exists is set aside; a path that cannot be created at all goes straight to
    // the CannotOpen report.
    if (std::filesystem::exists(file, error) && RenameAside() && OpenFile())
    {
        Report(Problem::Damaged, "The quote history " + file.string() +
                                     " could not be read and was renamed to " +
                                     setAside.back().filename().string() +
                                     "; a new one was started. Quotes are not affected.");
        return true;
    }
    Report(Problem::CannotOpen, "The quote history " + file.string() +
                                    " cannot be opened or started (" + reason +
                                    "). Quotes are shown as usual but not kept.");
    return false;
}

// Takes the first free name from .damaged-1 to .damaged-999: with history.sqlite.damaged-1
// present, the file becomes history.sqlite.damaged-2; the connection is closed first so the file
// is not open while it is renamed.
bool HistoryStore::RenameAside()
{
    Close();
    std::error_code error;
    for (int n = 1; n < 1000; ++n)
    {
        std::filesystem::path aside = file;
        aside += ".damaged-" + std::to_string(n);
        if (std::filesystem::exists(aside, error))
            continue;
        std::filesystem::rename(file, aside, error);
        if (error)
            return false;
        // The journal and its index go with it: the journal may hold the
        // file's newest rows.
        for (const char* suffix : {"-wal", "-shm"})
        {
            std::filesystem::path from = file;
            from += suffix;
            std::filesystem::path to = aside;
            to += suffix;
            if (std::filesystem::exists(from, error))
                std::filesystem::rename(from, to, error);
        }
        setAside.push_back(aside);
        return true;
    }
    return false;
}

// Returning SQLITE_OK leaves the commit unaffected; 1000 or more pages only asks the thread for a
// checkpoint.
int HistoryStore::OnJournalGrown(void* store, sqlite3*, const char*, int pages)
{
    if (pages >= kCheckpointPages)
        static_cast<HistoryStore*>(store)->RequestCheckpoint();
    return SQLITE_OK;
}

// The thread is started on the first request and runs until StopCheckpoints joins it; setting due
// under the mutex makes the request count even when the loop is not yet waiting.
void HistoryStore::RequestCheckpoint()
{
    {
        const std::lock_guard lock(checkpointMutex);
        checkpointDue = true;
    }
    if (!checkpointer.joinable())
    {
        checkpointStop = false;
        checkpointer = std::thread([this] { CheckpointLoop(); });
    }
    checkpointWanted.notify_one();
}

// A request still pending when the thread stops is dropped by clearing due after the join.
void HistoryStore::StopCheckpoints()
{
    if (!checkpointer.joinable())
        return;
    {
        const std::lock_guard lock(checkpointMutex);
        checkpointStop = true;
    }
    checkpointWanted.notify_one();
    checkpointer.join();
    checkpointDue = false;
}

// The thread checkpoints on a connection of its own, kept apart from the caller's; when that
// connection cannot be opened, the loop still waits and drops each request until it is stopped.
void HistoryStore::CheckpointLoop()
{
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(file.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        sqlite3_close_v2(own);
        own = nullptr;
    }
    if (own)
        sqlite3_busy_timeout(own, busyMs);
    std::unique_lock lock(checkpointMutex);
    for (;;)
    {
        // The predicate covers wakeups with nothing to do and requests made before the wait began.
        checkpointWanted.wait(lock, [this] { return checkpointDue || checkpointStop; });
        if (checkpointStop)
            break;
        // Due is cleared before unlocking, so a request arriving during a checkpoint brings
        // another round.
        checkpointDue = false;
        lock.unlock();
        // Passive: it copies what no reader still needs and never blocks
        // the caller's writes; a failure waits for the next request.
        if (own)
            sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    sqlite3_close_v2(own);
}

// Each kind of problem is reported once per store; when a text is already waiting, a later kind is
// marked reported but its text is dropped.
void HistoryStore::Report(Problem problem, std::string text)
{
    bool& done = reported[static_cast<int>(problem)];
    if (done)
        return;
    done = true;
    if (!pending)
        pending = std::move(text);
}

std::optional<std::string> HistoryStore::TakeProblem()
{
    // The text is handed over and cleared, so each report is taken once.
    std::optional<std::string> text = std::move(pending);
    pending.reset();
    return text;
}

// The sql is used only on the first call for an id; later calls return the cached statement, a
// failed one included.
HistoryStore::Statement& HistoryStore::Prepared(int id, const char* sql)
{
    std::unique_ptr<Statement>& slot = statements[static_cast<std::size_t>(id)];
    if (!slot)
        slot = std::make_unique<Statement>(db, sql);
    return *slot;
}

// Insert-or-ignore followed by a select yields the id for a new or an existing name; code holds
// the last step's result for the caller to pass on when no id comes back.
std::optional<std::int64_t> HistoryStore::SourceId(const std::string& name, int& code)
{
    if (const auto known = sourceIds.find(name); known != sourceIds.end())
        return known->second;
    Statement& insert = Prepared(kInsertSource, "INSERT OR IGNORE INTO sources(name) VALUES(?)");
    Statement& find = Prepared(kFindSource, "SELECT id FROM sources WHERE name = ?");
    if (!insert.Ready() || !find.Ready())
    {
        code = sqlite3_errcode(db);
        return std::nullopt;
    }
    insert.Bind(1, std::string_view(name));
    if (code = insert.Run(); code != SQLITE_DONE)
        return std::nullopt;
    find.Bind(1, std::string_view(name));
    std::optional<std::int64_t> id;
    if (code = sqlite3_step(find.Get()); code == SQLITE_ROW)
        id = find.Integer(0);
    sqlite3_reset(find.Get());
    if (id)
        sourceIds.emplace(name, *id);
    return id;
}

// The page limit caps the file's size, so a write past it fails with SQLITE_FULL, which Recover
// reports as full.
void HistoryStore::LimitPages(std::int64_t pages)
{
    if (db)
        sqlite3_exec(db, ("PRAGMA max_page_count=" + std::to_string(pages)).c_str(), nullptr,
                     nullptr, nullptr);
}

bool HistoryStore::Store(const Reply& reply, std::int64_t now)
{
    return Store(std::span<const Reply>(&reply, 1), now);
}

bool HistoryStore::Store(std::span<const Reply> replies, std::int64_t now)
{
    // An empty span counts as all empty and stores nothing.
    if (!db ||
        std::all_of(replies.begin(), replies.end(), [](const Reply& r) { return r.Empty(); }))
        return false;
    int code = SQLITE_OK;
    if (StoreOnce(replies, now, code))
        return true;
    // A failed store is tried once more only when Recover has started a new file.
    return Recover(code) && StoreOnce(replies, now, code);
}

// Corrupt or non-database files are set aside and a new one is started, returning true so the
// store retries; a full disk or an I/O error is reported and not retried; other codes fail without
// a report.
bool HistoryStore::Recover(int code)
{
    const int primary = Primary(code);
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    {
        if (RenameAside() && OpenFile())
        {
            Report(Problem::Damaged, "The quote history " + file.string() +
                                         " was damaged and was renamed to " +
                                         setAside.back().filename().string() +
                                         "; a new one was started. Quotes are not affected.");
            return true;
        }
        Report(Problem::CannotOpen, "The quote history " + file.string() +
                                        " was damaged and no new one could be started. Quotes "
                                        "are shown as usual but not kept.");
        return false;
    }
    if (primary == SQLITE_FULL || primary == SQLITE_IOERR)
        Report(Problem::Full, "The quote history " + file.string() +
                                  " could not be saved: the disk is full or the file cannot "
                                  "grow. Quotes are shown as usual; the history continues "
                                  "when there is room.");
    return false;
}

bool HistoryStore::StoreOnce(std::span<const Reply> replies, std::int64_t now, int& code)
{
    // IMMEDIATE takes the write lock at the start, waiting up to the busy timeout, so a busy file
    // fails here before anything is written.
    code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return false;
    // Rows with a time before the cutoff are thinned; newer rows are all kept.
    const std::int64_t cutoff = now - kKeepAllSeconds;
    auto fail = [&](int failed)
    {
        code = failed;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sourceIds.clear(); // a source added by this transaction is gone again
        return false;
    };

    Statement& insertBar = Prepared(
        kInsertBar, "INSERT INTO bars(symbol, day, time, source, kind, open, high, low, close, "
                    "volume, arrived) VALUES(?,?,?,?,?,?,?,?,?,?,?) "
                    "ON CONFLICT(symbol, day, time, source) DO UPDATE SET kind = excluded.kind, "
                    "open = excluded.open, high = excluded.high, low = excluded.low, "
                    "close = excluded.close, volume = excluded.volume, arrived = excluded.arrived "
                    // The same values again leave the row (and its arrival) as it is:
                    // a series repeats its older days every time.
                    "WHERE kind IS NOT excluded.kind OR open IS NOT excluded.open "
                    "OR high IS NOT excluded.high OR low IS NOT excluded.low "
                    "OR close IS NOT excluded.close OR volume IS NOT excluded.volume");
    Statement& insertSymbol =
        Prepared(kInsertSymbol, "INSERT OR IGNORE INTO symbols(symbol) VALUES(?)");
    Statement& insertRange = Prepared(
        kInsertRange, "INSERT OR REPLACE INTO ranges(symbol, source, day, time, high, high_date, "
                      "low, low_date, arrived) VALUES(?,?,?,?,?,?,?,?,?)");
    Statement& thinSymbol =
        Prepared(kThinSymbol, (std::string("DELETE FROM bars WHERE symbol = ? AND day BETWEEN ? "
                                           "AND ? AND time < ?") +
                               kLaterRowExists)
                                  .c_str());
    if (!insertBar.Ready() || !insertRange.Ready() || !thinSymbol.Ready() || !insertSymbol.Ready())
        return fail(sqlite3_errcode(db));

    for (const Reply& reply : replies)
    {
        insertSymbol.Bind(1, std::string_view(reply.symbol));
        if (const int step = insertSymbol.Run(); step != SQLITE_DONE)
            return fail(step);
        // With this reply's old bars on days 19000 and 19003, days 19000 to 19003 of its symbol
        // are thinned after the inserts.
        std::optional<std::int64_t> oldFrom, oldTo; // days of old rows this reply wrote
        for (const Bar& bar : reply.bars)
        {
            const std::int64_t day = EasternDay(bar.time);
            insertBar.Bind(1, std::string_view(reply.symbol));
            insertBar.Bind(2, day);
            insertBar.Bind(3, bar.time);
            const std::optional<std::int64_t> source = SourceId(bar.source, code);
            if (!source)
                return fail(code);
            insertBar.Bind(4, *source);
            insertBar.Bind(5, static_cast<std::int64_t>(bar.kind));
            insertBar.Bind(6, bar.open);
            insertBar.Bind(7, bar.high);
            insertBar.Bind(8, bar.low);
            insertBar.Bind(9, bar.close);
            insertBar.Bind(10, bar.volume);
            insertBar.Bind(11, bar.arrived);
            if (const int step = insertBar.Run(); step != SQLITE_DONE)
                return fail(step);
            if (bar.time < cutoff)
            {
                oldFrom = std::min(oldFrom.value_or(day), day);
                oldTo = std::max(oldTo.value_or(day), day);
            }
        }
        // In each thinned day only the latest old row survives, ties of time going to the greater
        // source id, and no newer row is removed.
        if (oldFrom)
        {
            thinSymbol.Bind(1, std::string_view(reply.symbol));
            thinSymbol.Bind(2, *oldFrom);
            thinSymbol.Bind(3, *oldTo);
            thinSymbol.Bind(4, cutoff);
            if (const int step = thinSymbol.Run(); step != SQLITE_DONE)
                return fail(step);
        }
        // A range replaces any earlier one of the same symbol, source and day.
        if (const std::optional<Range>& range = reply.range)
        {
            insertRange.Bind(1, std::string_view(reply.symbol));
            const std::optional<std::int64_t> source = SourceId(range->source, code);
            if (!source)
                return fail(code);
            insertRange.Bind(2, *source);
            insertRange.Bind(3, EasternDay(range->time));
            insertRange.Bind(4, range->time);
            insertRange.Bind(5, range->high);
            insertRange.Bind(6, range->highDate);
            insertRange.Bind(7, range->low);
            insertRange.Bind(8, range->lowDate);
            insertRange.Bind(9, range->arrived);
            if (const int step = insertRange.Run(); step != SQLITE_DONE)
                return fail(step);
        }
    }

    // Rows that grew older than the cutoff since the last store are thinned
    // over every symbol: the days from the last cutoff to this one.
    Statement& readSwept = Prepared(kReadSwept, "SELECT value FROM meta WHERE name = 'swept'");
    Statement& writeSwept =
        Prepared(kWriteSwept, "INSERT OR REPLACE INTO meta(name, value) VALUES('swept', ?)");
    Statement& thinDays = Prepared(
        kThinDays,
        (std::string("DELETE FROM bars WHERE symbol IN (SELECT symbol FROM symbols) AND day "
                     "BETWEEN ? AND ? AND time < ?") +
         kLaterRowExists)
            .c_str());
    if (!readSwept.Ready() || !writeSwept.Ready() || !thinDays.Ready())
        return fail(sqlite3_errcode(db));
    std::optional<std::int64_t> swept;
    int step = sqlite3_step(readSwept.Get());
    if (step == SQLITE_ROW)
        swept = readSwept.Integer(0);
    sqlite3_reset(readSwept.Get());
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return fail(step);
    // The days swept are those from the last recorded cutoff's day to this cutoff's; when the
    // cutoff has not moved since the last store, nothing is swept, and the new cutoff is recorded
    // inside the same transaction.
    if (swept.value_or(std::numeric_limits<std::int64_t>::min()) < cutoff)
    {
        // The first store of a file has no earlier cutoff: every day.
        thinDays.Bind(1, swept ? EasternDay(*swept) : std::numeric_limits<std::int64_t>::min());
        thinDays.Bind(2, EasternDay(cutoff));
        thinDays.Bind(3, cutoff);
        if (step = thinDays.Run(); step != SQLITE_DONE)
            return fail(step);
        writeSwept.Bind(1, cutoff);
        if (step = writeSwept.Run(); step != SQLITE_DONE)
            return fail(step);
    }

    // A failed commit goes through fail, rolling back and clearing the source cache.
    code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return fail(code);
    return true;
}

std::vector<Bar> HistoryStore::Series(std::string_view symbol, std::int64_t from, std::int64_t to)
{
    std::vector<Bar> bars;
    // A reversed span returns no bars.
    if (!db || from > to)
        return bars;
    Statement& series = Prepared(
        kSeries,
        "SELECT time, open, high, low, close, volume, sources.name, arrived, kind FROM bars "
        "JOIN sources ON sources.id = bars.source "
        "WHERE symbol = ? AND day BETWEEN ? AND ? AND time BETWEEN ? AND ? "
        "ORDER BY day, time, bars.source");
    if (!series.Ready())
        return bars;
    // A day holds the times of its New York date: one day either side of
    // the times' own days covers every offset.
    const auto dayOf = [](std::int64_t time, std::int64_t edge)
    {
        // Times near the int64 ends are clamped to half its range; otherwise the day is the time
        // divided by 86400 plus the edge, so 1641600000 with edge -2 gives day 18998.
        const std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 2;
        if (time <= -limit || time >= limit)
            return time < 0 ? -limit : limit;
        return time / 86400 + edge;
    };
    series.Bind(1, symbol);
    series.Bind(2, dayOf(from, -2));
    series.Bind(3, dayOf(to, 2));
    // The day bounds only narrow the search; the times themselves decide which rows are returned.
    series.Bind(4, from);
    series.Bind(5, to);
    while (sqlite3_step(series.Get()) == SQLITE_ROW)
        bars.push_back(series.BarRow());
    sqlite3_reset(series.Get());
    return bars;
}

std::optional<Bar> HistoryStore::Latest(std::string_view symbol)
{
    if (!db)
        return std::nullopt;
    // The newest row is the latest day, then the latest time, ties going to the greatest source
    // id.
    Statement& latest = Prepared(
        kLatest,
        "SELECT time, open, high, low, close, volume, sources.name, arrived, kind FROM bars "
        "JOIN sources ON sources.id = bars.source "
        "WHERE symbol = ? ORDER BY day DESC, time DESC, bars.source DESC LIMIT 1");
    if (!latest.Ready())
        return std::nullopt;
    latest.Bind(1, symbol);
    std::optional<Bar> found;
    if (sqlite3_step(latest.Get()) == SQLITE_ROW)
        found = latest.BarRow();
    sqlite3_reset(latest.Get());
    return found;
}

std::optional<Range> HistoryStore::LatestRange(std::string_view symbol)
{
    if (!db)
        return std::nullopt;
    // The newest range comes from any source, chosen by day and then time.
    Statement& latest =
        Prepared(kLatestRange, "SELECT time, high, high_date, low, low_date, sources.name, arrived "
                               "FROM ranges JOIN sources ON sources.id = ranges.source "
                               "WHERE symbol = ? ORDER BY day DESC, time DESC LIMIT 1");
    if (!latest.Ready())
        return std::nullopt;
    latest.Bind(1, symbol);
    std::optional<Range> found;
    if (sqlite3_step(latest.Get()) == SQLITE_ROW)
    {
        Range range;
        range.time = latest.Integer(0).value_or(0);
        range.high = latest.Real(1);
        range.highDate = latest.Integer(2);
        range.low = latest.Real(3);
        range.lowDate = latest.Integer(4);
        range.source = latest.Text(5);
        range.arrived = latest.Integer(6).value_or(0);
        found = std::move(range);
    }
    sqlite3_reset(latest.Get());
    return found;
}

} // namespace history
