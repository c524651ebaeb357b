// Stores replies into a history file without end, as fast as it can: the
// writer that bench/history_kill_check.sh kills again and again. Each
// stored reply prints one line ("stored N") once its transaction is done.
//   history_writer FILE [SEED]
#include "mainwnd/history/history_store.h"
#include "mainwnd/history/market_time.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    using namespace history;
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: history_writer FILE [SEED]\n");
        return 2;
    }
    const long seed = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    HistoryStore store(argv[1]);
    if (!store.IsOpen())
        return 1;
    // Friday 2026-12-11 16:00 New York, moved on by the seed so that every
    // run adds rows of its own as well as repeating older ones.
    const std::int64_t start = 1797022800 + seed * 600;
    for (long n = 0;; ++n)
    {
        const std::int64_t now = start + n * 60;
        Reply reply{"SYM" + std::to_string(n % 20), {}, {}};
        if (n % 5 == 0)
        {
            // A 100-day series: a larger transaction, with thinning.
            for (int d = 0; d < 100; ++d)
                reply.bars.push_back(Bar{SessionClose(EasternDay(now) - d), 10, 11, 9,
                                         10.0 + (n + d) % 7, 1000 + d, std::string(kAlphaVantage),
                                         now, BarKind::Day});
        }
        else
        {
            reply.bars.push_back(Bar{now, 10, 11, 9, 10.0 + n % 13, std::nullopt,
                                     std::string(kFinnHub), now, BarKind::Quote});
        }
        if (!store.Store(reply, now))
            return 1;
        std::printf("stored %ld\n", n);
        std::fflush(stdout);
    }
}
