// A writer killed with SIGKILL in the middle of its stores leaves a whole
// file that holds every store it finished. (bench/history_kill_check.sh
// does the same a thousand times, by hand.)
#include "mainwnd/history/history_store.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace history;

namespace
{

constexpr std::int64_t kStart = 1797022800;

// Stores without end in a child process, writing one byte down `ready`
// after each finished store.
pid_t StartWriter(const std::filesystem::path& file, int ready, std::int64_t first)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    HistoryStore store(file);
    for (std::int64_t n = first;; ++n)
    {
        Reply reply{"SYM", {}, {}};
        for (int d = 0; d < 30; ++d) // a larger transaction now and then
            reply.bars.push_back(Bar{kStart + n * 60 - d * (n % 4 == 0 ? 86400 : 1), 1, 2, 0.5, 1.5,
                                     std::nullopt, "finnhub", kStart + n, BarKind::Quote});
        if (!store.Store(reply, kStart)) // a fixed now: the newest bars are never thinned
            _exit(1);
        const char done = 1;
        if (write(ready, &done, 1) != 1)
            _exit(1);
    }
}

TEST(KilledWriter, LeavesAWholeFileWithEveryFinishedStore)
{
    testing_support::TempDir dir;
    const std::filesystem::path file = dir / "history.sqlite";
    std::int64_t finished = 0;
    for (int kill = 0; kill < 30; ++kill)
    {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t writer = StartWriter(file, pipeEnds[1], finished * 1000);
        close(pipeEnds[1]);
        // Killed after 1 to 3 finished stores: inside the next one.
        for (int wanted = 1 + kill % 3; wanted > 0; --wanted)
        {
            char done = 0;
            ASSERT_EQ(read(pipeEnds[0], &done, 1), 1);
        }
        ::kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        close(pipeEnds[0]);
        finished += 1 + kill % 3;
    }
    HistoryStore store(file);
    EXPECT_FALSE(store.TakeProblem());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
    // Each run's first store began at its own time: every finished one is
    // there (the newest quote of each is the store's first bar).
    EXPECT_GE(store.Series("SYM").size(), static_cast<std::size_t>(finished));
}

} // namespace
