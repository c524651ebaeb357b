// quotesim keeps the services' allowances as they do today, and the engine
// keeps the headers a refusal names its wait with.
#include "http/request_manager.h"
#include "http/retry_delay.h"
#include "platform/ui/message_queue.h"
#include "support/quotesim_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <map>
#include <memory>

using testing_support::SimEnvironment;

namespace
{

class Replies : public HttpRequestManager
{
public:
    void OnRequestFinished(HttpRequest& r) override
    {
        finished[r.requestId] = {r.statusCode, r.TakeReceived(), r.retryAfter, r.rateLimitReset};
    }

    struct Reply
    {
        std::int32_t status = 0;
        std::string body;
        std::optional<std::string> retryAfter;
        std::optional<std::string> reset;
    };

    // Sends one request and waits for its end.
    Reply Get(const std::string& url)
    {
        HttpRequestOptions options;
        options.url = std::u16string(url.begin(), url.end());
        const std::int32_t id = AddRequest(options);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!finished.contains(id) && std::chrono::steady_clock::now() < end)
            WaitWithMessagePump(5);
        return finished[id];
    }

    std::map<std::int32_t, Reply> finished;
};

std::string Quote(const std::string& symbol, const std::string& key = "fh-test-key")
{
    return "https://finnhub.io/api/v1/quote?symbol=" + symbol + "&token=" + key;
}

std::string Daily(const std::string& symbol)
{
    return "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&datatype=csv&apikey="
           "av-test-key&symbol=" +
           symbol;
}

// A clock the test moves, read by quotesim's threads.
struct SharedClock
{
    std::atomic<std::uint64_t> ms{5'000'000};
    std::function<std::uint64_t()> Reader()
    {
        return [this] { return ms.load(); };
    }
};

} // namespace

// Past the minute's allowance every route answers 429 with the wait in
// both headers; once the window has rolled, calls go through again.
TEST(ServiceAllowance, FinnHubRollingMinuteAnswers429WithItsWait)
{
    SharedClock clock;
    SimEnvironment sim(quotesim::Config{.finnHubPerMinute = 3, .clockMs = clock.Reader()});
    Replies replies;
    EXPECT_EQ(replies.Get(Quote("AAPL")).status, 200);
    clock.ms += 20'000;
    EXPECT_EQ(replies.Get(Quote("MSFT")).status, 200);
    EXPECT_EQ(replies.Get(Quote("IBM", "fh-free-key")).status, 200);

    const std::time_t before = std::time(nullptr);
    const Replies::Reply refused = replies.Get(Quote("GOOG"));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body,
              "{\"error\":\"API limit reached. Please try again later. Remaining Limit: 0\"}");
    ASSERT_TRUE(refused.retryAfter);
    EXPECT_EQ(*refused.retryAfter, "40"); // until the first call leaves the minute
    ASSERT_TRUE(refused.reset);
    const std::time_t reset = std::stoll(*refused.reset);
    EXPECT_GE(reset, before + 40);
    EXPECT_LE(reset, std::time(nullptr) + 40);
    EXPECT_EQ(RetryDelaySeconds(*refused.retryAfter, *refused.reset, before), 40u);
    EXPECT_EQ(sim.server.TooManyCalls(), 1u);

    clock.ms += 40'000; // the first call has left the window; the refused one never counted
    EXPECT_EQ(replies.Get(Quote("GOOG")).status, 200);
    EXPECT_EQ(replies.Get(Quote("GOOG")).status, 429);
}

TEST(ServiceAllowance, FinnHubSecondWindow)
{
    SharedClock clock;
    SimEnvironment sim(quotesim::Config{.finnHubPerSecond = 2, .clockMs = clock.Reader()});
    Replies replies;
    EXPECT_EQ(replies.Get(Quote("A")).status, 200);
    EXPECT_EQ(replies.Get(Quote("B")).status, 200);
    const Replies::Reply refused = replies.Get(Quote("C"));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.retryAfter, "1");
    clock.ms += 1'000;
    EXPECT_EQ(replies.Get(Quote("C")).status, 200);
}

// Keys: an unknown one is refused, a free one is refused index symbols.
TEST(ServiceAllowance, FinnHubKeysAndIndexSymbols)
{
    SimEnvironment sim;
    Replies replies;
    const Replies::Reply unknown = replies.Get(Quote("AAPL", "no-such-key"));
    EXPECT_EQ(unknown.status, 401);
    EXPECT_EQ(unknown.body, "{\"error\":\"Invalid API key\"}");
    const Replies::Reply index = replies.Get(Quote("^DJI", "fh-free-key"));
    EXPECT_EQ(index.status, 403);
    EXPECT_EQ(index.body, "{\"error\":\"You don't have access to this resource.\"}");
    EXPECT_EQ(replies.Get(Quote("DIA", "fh-free-key")).status, 200);
    EXPECT_EQ(replies.Get(Quote("^DJI")).status, 200); // a paid key
    EXPECT_FALSE(replies.Get(Quote("DIA")).retryAfter);
}

// AlphaVantage: a call closer than the spacing to the one before gets the
// "Information" reply at status 200.
TEST(ServiceAllowance, AlphaVantageSpacing)
{
    SharedClock clock;
    SimEnvironment sim(quotesim::Config{.alphaVantageSpacingMs = 1000, .clockMs = clock.Reader()});
    Replies replies;
    EXPECT_TRUE(replies.Get(Daily("IBM")).body.starts_with("timestamp,"));
    clock.ms += 999;
    const Replies::Reply tooSoon = replies.Get(Daily("IBM"));
    EXPECT_EQ(tooSoon.status, 200);
    EXPECT_NE(tooSoon.body.find("\"Information\""), std::string::npos);
    clock.ms += 1'000;
    EXPECT_TRUE(replies.Get(Daily("IBM")).body.starts_with("timestamp,"));
    EXPECT_EQ(sim.server.TooManyCalls(), 1u);
}
