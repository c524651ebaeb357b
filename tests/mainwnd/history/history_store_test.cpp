/*
 * Tests HistoryStore against a real SQLite file in a fresh temporary folder. Replies of bars or a
 * 52-week range are stored with a "now" time, then read back by symbol and time window, including
 * from a reopened file. The tests cover rows that repeat a time and source, thinning of old rows,
 * a damaged file set aside under a numbered name, a folder that does not exist, and stores refused
 * by a page limit or a file size limit. Each problem is reported once through TakeProblem, and
 * IntegrityOf checks the file with SQLite's own integrity check after the heavy cases.
 */
#include "mainwnd/history/history_store.h"

#include "mainwnd/history/market_time.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace history;
using testing_support::TempDir;

namespace
{

// Friday 2026-12-11 16:00 New York.
constexpr std::int64_t kFridayClose = 1797022800;
// Seconds in a calendar day, used to step UTC times by whole days and to age rows past a week.
constexpr std::int64_t kDay = 86400;

// Builds a FinnHub quote bar at `time` with no volume and with the low, open and high at two, one
// and one away from the close. `arrived` defaults to the Friday close, so two quotes built alike
// compare equal.
Bar Quote(std::int64_t time, double close, std::int64_t arrived = kFridayClose)
{
    return Bar{
        time,    close - 1,     close + 1, close - 2, close, std::nullopt, std::string(kFinnHub),
        arrived, BarKind::Quote};
}

// Builds an AlphaVantage day bar timed at the session close of a New York day number, with volume
// 1000. At the Friday close it shares its time with Quote(kFridayClose, ...) but not its source.
Bar Daily(std::int64_t day, double close, std::int64_t arrived = kFridayClose)
{
    return Bar{SessionClose(day),          close - 1, close + 1,   close - 2, close, 1000,
               std::string(kAlphaVantage), arrived,   BarKind::Day};
}

// Keeps the bars' order, so each expectation also states the order that Series returned.
std::vector<double> Closes(const std::vector<Bar>& bars)
{
    std::vector<double> closes;
    for (const Bar& bar : bars)
        closes.push_back(bar.close);
    return closes;
}

std::string IntegrityOf(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    // Called even after a failed open, because sqlite3_open_v2 can still hand back a handle that
    // must be closed.
    sqlite3_close(db);
    return result;
}

class HistoryStoreTest : public testing::Test
{
protected:
    // Only the path is set here; the file is created by the first HistoryStore that opens it.
    TempDir dir;
    std::filesystem::path file = dir / "history.sqlite";
};

TEST_F(HistoryStoreTest, KeepsRepliesAndReadsThemBackOldestFirst)
{
    // The New York day number of the Friday close; friday - 1 is Thursday and friday - 3 is
    // Tuesday.
    const std::int64_t friday = EasternDay(kFridayClose);
    {
        HistoryStore store(file);
        ASSERT_TRUE(store.IsOpen());
        EXPECT_FALSE(store.TakeProblem());
        Reply series{"IBM", {Daily(friday, 12), Daily(friday - 1, 11), Daily(friday - 3, 10)}, {}};
        EXPECT_TRUE(store.Store(series, kFridayClose));
        EXPECT_TRUE(store.Store(Reply{"AAPL", {Quote(kFridayClose - 60, 200)}, {}}, kFridayClose));
        // A range-only reply with a high of 15 dated 90 days back and a low of 8 dated 200 days
        // back. LatestRange reads its highDate back below.
        Range range{kFridayClose,
                    15,
                    kFridayClose - 90 * kDay,
                    8,
                    kFridayClose - 200 * kDay,
                    std::string(kFinnHub),
                    kFridayClose};
        EXPECT_TRUE(store.Store(Reply{"IBM", {}, range}, kFridayClose));
        EXPECT_FALSE(store.Store(Reply{"IBM", {}, {}}, kFridayClose)); // nothing to keep
    }
    // Reading through a second store proves that the rows reached the file.
    HistoryStore store(file); // the same file, opened again
    const std::vector<Bar> ibm = store.Series("IBM");
    EXPECT_EQ(Closes(ibm), (std::vector<double>{10, 11, 12}));
    EXPECT_EQ(ibm.back(), Daily(friday, 12));
    // Both bounds are inclusive. From Thursday's close to the Friday close gives 11 and 12, while
    // Tuesday's 10 falls before the window.
    EXPECT_EQ(Closes(store.Series("IBM", SessionClose(friday - 1), kFridayClose)),
              (std::vector<double>{11, 12}));
    // A window that starts one second after the newest bar holds nothing.
    EXPECT_EQ(Closes(store.Series("IBM", kFridayClose + 1)), std::vector<double>{});
    EXPECT_TRUE(store.Series("MSFT").empty());
    EXPECT_TRUE(store.Series("IB").empty()); // a symbol is matched whole
    // Latest returns the newest bar whole, arrival time included. For IBM, the range-only reply
    // added no bar, so the Friday day bar with close 12 stays newest.
    EXPECT_EQ(store.Latest("AAPL"), Quote(kFridayClose - 60, 200));
    EXPECT_EQ(store.Latest("IBM")->close, 12);
    EXPECT_FALSE(store.Latest("MSFT"));
    ASSERT_TRUE(store.LatestRange("IBM"));
    EXPECT_EQ(store.LatestRange("IBM")->highDate, kFridayClose - 90 * kDay);
    // AAPL's reply brought bars but no range.
    EXPECT_FALSE(store.LatestRange("AAPL"));
}

TEST_F(HistoryStoreTest, TheSameDataAgainReplacesItsRow)
{
    HistoryStore store(file);
    const std::int64_t friday = EasternDay(kFridayClose);
    store.Store(Reply{"IBM", {Daily(friday, 12), Daily(friday - 1, 11)}, {}}, kFridayClose);
    // The next day's series repeats both days, one with a corrected close.
    store.Store(Reply{"IBM", {Daily(friday, 12.5, kFridayClose + kDay), Daily(friday - 1, 11)}, {}},
                kFridayClose + kDay);
    // A FinnHub quote at the same moment as the AlphaVantage day bar.
    store.Store(Reply{"IBM", {Quote(kFridayClose, 12.4)}, {}}, kFridayClose + kDay);
    const std::vector<Bar> bars = store.Series("IBM");
    // The quote and the day's bar share a time but not a source: both stay.
    EXPECT_EQ(Closes(bars), (std::vector<double>{11, 12.5, 12.4}));
    // The Friday day bar took the later arrival time with its corrected close, so the row was
    // rewritten whole.
    EXPECT_EQ(bars[1].arrived, kFridayClose + kDay);
}

TEST_F(HistoryStoreTest, ThinsRowsOlderThanAWeekToEachDaysLast)
{
    HistoryStore store(file);
    const std::int64_t now = kFridayClose + 20 * kDay;
    // Three quotes on each of two old days and two recent days.
    for (std::int64_t day : {EasternDay(kFridayClose) - 1, EasternDay(kFridayClose),
                             EasternDay(now) - 2, EasternDay(now)})
    {
        // Three quotes per day: at the session open, and ten and twenty minutes after it.
        const std::int64_t open = SessionOpen(day);
        // Each day is stored at its last quote's time, capped at now. The two old days are
        // therefore under a week old when they are stored, and are thinned only by the later
        // stores.
        store.Store(
            Reply{"AAPL", {Quote(open, 1), Quote(open + 600, 2), Quote(open + 1200, 3)}, {}},
            std::min(now, open + 1200));
    }
    // The first store on a recent day thinned both old days; a reply that
    // brings an old day again is thinned at once; a store a week later
    // thins the days that aged meanwhile.
    store.Store(Reply{"MSFT", {Quote(SessionOpen(EasternDay(now)), 5)}, {}}, now);
    EXPECT_EQ(Closes(store.Series("AAPL")), (std::vector<double>{3, 3, 1, 2, 3, 1, 2, 3}));
    // The new 9:31 quote on the old Friday is earlier than that day's kept last quote at open plus
    // twenty minutes. It is dropped, and the closes stay as they were.
    store.Store(Reply{"AAPL", {Quote(SessionOpen(EasternDay(kFridayClose)) + 60, 9)}, {}}, now);
    EXPECT_EQ(Closes(store.Series("AAPL")), (std::vector<double>{3, 3, 1, 2, 3, 1, 2, 3}));
    // A range-only reply for another symbol still thins. Six days past now, the Tuesday is eight
    // days old and keeps only its close of 3, while the Thursday is six days old and keeps all
    // three.
    store.Store(Reply{"MSFT", {}, Range{now, 1, {}, 1, {}, "finnhub", now}}, now + 6 * kDay);
    EXPECT_EQ(Closes(store.Series("AAPL")), (std::vector<double>{3, 3, 3, 1, 2, 3}));
    // The deletes made by thinning leave a sound file.
    EXPECT_EQ(IntegrityOf(file), "ok");
}

TEST_F(HistoryStoreTest, DamagedFileIsRenamedAsideAndANewOneStarted)
{
    // Not a database at all, and one whose pages were overwritten.
    {
        // 8192 bytes of 'x' cannot pass as a SQLite file, so the open must set the file aside.
        dir.Write("history.sqlite", std::string(8192, 'x'));
        HistoryStore store(file);
        ASSERT_TRUE(store.IsOpen());
        const std::optional<std::string> problem = store.TakeProblem();
        ASSERT_TRUE(problem);
        // The first file set aside in this folder takes the suffix damaged-1.
        EXPECT_NE(problem->find("history.sqlite.damaged-1"), std::string::npos) << *problem;
        EXPECT_FALSE(store.TakeProblem()); // said once
        EXPECT_EQ(dir.Read("history.sqlite.damaged-1"), std::string(8192, 'x'));
        // The store then keeps working on a new, empty file at the original path.
        EXPECT_TRUE(store.Store(Reply{"IBM", {Quote(kFridayClose, 1)}, {}}, kFridayClose));
        EXPECT_EQ(store.Series("IBM").size(), 1u);
    }
    {
        // Damage inside: the tree pages of a file with some rows.
        {
            // 2000 quotes a minute apart make the file larger than 16384 bytes, which is asserted
            // below, so the overwrite reaches more than the first 4096 bytes.
            HistoryStore store(file);
            std::vector<Bar> bars;
            for (int i = 0; i < 2000; ++i)
                bars.push_back(Quote(kFridayClose - i * 60, i));
            store.Store(Reply{"IBM", bars, {}}, kFridayClose);
        }
        const std::uintmax_t size = std::filesystem::file_size(file);
        ASSERT_GT(size, 16384u);
        {
            std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
            // Everything from byte 4096 to the end is overwritten; the first 4096 bytes are left
            // as they were.
            bytes.seekp(4096);
            const std::string junk(size - 4096, '\x5a');
            bytes.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
        HistoryStore store(file);
        std::optional<std::string> problem = store.TakeProblem();
        if (!problem) // damage found by the first store rather than at open
        {
            EXPECT_TRUE(store.Store(Reply{"IBM", {Quote(kFridayClose + 60, 1)}, {}}, kFridayClose));
            problem = store.TakeProblem();
        }
        ASSERT_TRUE(problem);
        // damaged-1 already exists from the first block, so this file set aside takes the next
        // number.
        EXPECT_NE(problem->find("damaged-2"), std::string::npos) << *problem;
        EXPECT_TRUE(std::filesystem::exists(dir / "history.sqlite.damaged-2"));
        // SetAside lists only what this store instance set aside, so damaged-1 is not counted.
        EXPECT_EQ(store.SetAside().size(), 1u);
        EXPECT_TRUE(store.Store(Reply{"MSFT", {Quote(kFridayClose, 1)}, {}}, kFridayClose));
        EXPECT_EQ(IntegrityOf(file), "ok");
    }
}

TEST_F(HistoryStoreTest, AFileThatCannotBeStartedKeepsNothingAndSaysSo)
{
    // The parent folder is never created, so the database cannot be opened.
    HistoryStore store(dir / "missing-folder" / "history.sqlite");
    EXPECT_FALSE(store.IsOpen());
    const std::optional<std::string> problem = store.TakeProblem();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("cannot be opened"), std::string::npos) << *problem;
    // With no open file, Store refuses and the reads return empty results.
    EXPECT_FALSE(store.Store(Reply{"IBM", {Quote(kFridayClose, 1)}, {}}, kFridayClose));
    EXPECT_TRUE(store.Series("IBM").empty());
    EXPECT_FALSE(store.Latest("IBM"));
}

TEST_F(HistoryStoreTest, AFullDiskDropsTheReplyAndKeepsEverythingElse)
{
    // 3000 quotes a minute apart, enough to pass both limits below.
    std::vector<Bar> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(Quote(kFridayClose - i * 60, i));

    // The database's own page limit.
    {
        HistoryStore store(file);
        ASSERT_TRUE(store.Store(Reply{"IBM", {Quote(kFridayClose, 1)}, {}}, kFridayClose));
        // Caps the database at eight pages after one IBM row was stored without a limit.
        store.LimitPages(8);
        EXPECT_FALSE(store.Store(Reply{"AAPL", many, {}}, kFridayClose));
        const std::optional<std::string> problem = store.TakeProblem();
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find("disk is full"), std::string::npos) << *problem;
        // A second refusal of the same kind is not reported again.
        EXPECT_FALSE(store.Store(Reply{"AAPL", many, {}}, kFridayClose));
        EXPECT_FALSE(store.TakeProblem()); // said once
        // The refused reply leaves none of its bars behind.
        EXPECT_TRUE(store.Series("AAPL").empty());
        EXPECT_EQ(store.Series("IBM").size(), 1u);
        EXPECT_TRUE(store.SetAside().empty()); // a full file is not damaged
    }
    // A file that may not grow, as on a full disk.
    {
        HistoryStore store(file);
        {
            const std::uintmax_t size = std::filesystem::file_size(file);
            // While the limit is in scope, the file may grow by only 4096 bytes beyond its current
            // size.
            testing_support::ScopedFileSizeLimit limit(size + 4096);
            // The write-ahead journal grows past the limit first.
            bool said = false;
            // Up to four rounds with different times are allowed, because the test only needs some
            // round to report the refusal.
            for (int round = 0; round < 4 && !said; ++round)
            {
                EXPECT_FALSE(store.Store(Reply{"MSFT", many, {}}, kFridayClose + round));
                said = store.TakeProblem().has_value();
            }
            EXPECT_TRUE(said);
        }
        // Once the limit is gone, the same store object accepts writes again, and the earlier IBM
        // row survives.
        EXPECT_TRUE(store.Store(Reply{"TSLA", {Quote(kFridayClose, 3)}, {}}, kFridayClose));
        EXPECT_EQ(store.Series("IBM").size(), 1u);
    }
    EXPECT_EQ(IntegrityOf(file), "ok");
}

} // namespace
