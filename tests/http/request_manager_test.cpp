// The request engine against quotesim over real sockets: what each fault
// leaves in the request and which events the owner hears.
#include "http/request_manager.h"
#include "platform/inet/internet.h"
#include "platform/inet/url.h"
#include "platform/process/worker_thread.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "support/loopback_listener.h"
#include "support/quotesim_env.h"
#include "test_proxy.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

using testing_support::ElapsedMs;

namespace
{

// One callback as RecordingManager saw it, copied out of the request at that moment so later
// changes to the request never alter it; tests look records up by request id and kind.
struct Event
{
    std::int32_t id = 0;
    char kind = 0; // 'H' headers, 'F' finished, 'T' timed out
    std::int32_t status = 0;
    std::int32_t length = 0;
    // Only 'F' records fill readCompleted, bytes, body and cause; 'H' and 'T' records leave them
    // false, zero or empty.
    bool readCompleted = false;
    std::int32_t bytes = 0;
    std::string body;
    // Copied from the request's options in 'H' and 'F' records; 'T' records leave it 0.
    std::uint32_t openFlags = 0;
    std::string cause = {}; // why it failed, in the client's words
};

// Engine subclass that records every callback into events and exposes the protected request lists
// and event-window timers to the tests; it sends no requests of its own.
class RecordingManager : public HttpRequestManager
{
public:
    // The record is pushed before the hook runs, so a hook that deletes the request still leaves
    // its 'H' behind.
    void OnResponseHeaders(HttpRequest& r) override
    {
        events.push_back(
            {r.requestId, 'H', r.statusCode, r.contentLength, false, 0, "", r.options.openFlags});
        if (onHeaders)
            onHeaders(r);
    }
    void OnRequestFinished(HttpRequest& r) override
    {
        // The body is taken twice: the first take is the body, and the second is kept in
        // secondTake so a test can prove a take empties the buffer.
        std::string body = r.TakeReceived();
        secondTake = r.TakeReceived();
        // BytesReceived is read after both takes, and the fault matrix expects it to equal the
        // body size, so the count outlives the take.
        events.push_back({r.requestId, 'F', r.statusCode, r.contentLength, r.readCompleted.load(),
                          r.BytesReceived(), body, r.options.openFlags, r.FailureCause().text});
    }
    void OnRequestTimeout(HttpRequest& r) override
    {
        // A time-out keeps only id and status, and a timed-out request gets no 'F', so "T" alone
        // marks it.
        events.push_back({r.requestId, 'T', r.statusCode, 0, false, 0, "", 0});
    }

    // Event kinds for one id in arrival order, e.g. "HF" for a normal request, "H" when deleted
    // after its headers, "" when cancelled before them.
    std::string Kinds(std::int32_t id) const
    {
        std::string kinds;
        for (const Event& e : events)
            if (e.id == id)
                kinds.push_back(e.kind);
        return kinds;
    }
    // First matching record or null; a pointer into events, so it is invalid after events is
    // cleared or grows.
    const Event* Find(std::int32_t id, char kind) const
    {
        for (const Event& e : events)
            if (e.id == id && e.kind == kind)
                return &e;
        return nullptr;
    }
    // Closing requests are cancelled ones whose workers are still ending, so waiting for Idle also
    // waits for those workers.
    bool Idle() const { return runningRequests.empty() && closingRequests.empty(); }
    // Asks the current thread's queue whether the pump timer is set on the manager's event window.
    bool PumpRunning() const
    {
        return platform::ThreadQueue::ForCurrentThread()->HasTimer(eventWindow, PUMP_TIMER_ID);
    }
    // Time-out timers sit on the same window keyed by request id; TimeOutVersusFinish uses this to
    // check a finished request's timer is gone.
    bool HasTimer(std::int32_t id) const
    {
        return platform::ThreadQueue::ForCurrentThread()->HasTimer(
            eventWindow, static_cast<platform::UINT_PTR>(id));
    }
    size_t Closing() const { return closingRequests.size(); }

    std::vector<Event> events;
    // Starts as "unset" so a test can tell "never finished" from "finished and took an empty
    // second time".
    std::string secondTake = "unset";
    std::function<void(HttpRequest&)> onHeaders;
};

// Checks done before each 5 ms wait, so a condition already true returns at once without pumping;
// the waits dispatch messages, which is how engine callbacks reach this thread. Returns false once
// more than timeoutMs has passed.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done())
    {
        if (ElapsedMs(start) > timeoutMs)
            return false;
        WaitWithMessagePump(5);
    }
    return true;
}

HttpRequestOptions Get(const std::u16string& url)
{
    HttpRequestOptions options;
    options.url = url;
    // An empty agent keeps the application default out of the request;
    // RequestCarriesVerbBodyRangeAgentAndFlags checks that a GET head then has no User-Agent line.
    options.userAgent = u"";
    return options;
}

// The symbol may carry quotesim options after '~', such as "IBM~status=503"; passing "wrong" as
// the key makes the service answer 401.
std::u16string QuoteUrl(const std::u16string& scheme, const std::u16string& symbol,
                        const std::u16string& key = u"fh-test-key")
{
    return scheme + u"://finnhub.io/api/v1/quote?symbol=" + symbol + u"&token=" + key;
}

using DeafListener = testing_support::LoopbackListener;

// sim is declared before manager, so the manager is destroyed first and ends its requests while
// the server still runs.
class RequestEngineTest : public ::testing::Test
{
protected:
    testing_support::SimEnvironment sim;
    RecordingManager manager;
};

} // namespace

// Each case names quotesim faults and what the finished request must show. FULL and HALF are
// resolved against the size of the clean reply.
TEST_F(RequestEngineTest, FaultMatrix)
{
    constexpr int FULL = -1;
    constexpr int HALF = -2;
    const std::string errorBody = "{\"error\":\"simulated status 503\"}";
    const int errorSize = static_cast<int>(errorBody.size());
    struct Case
    {
        std::u16string symbol;
        int status;
        int length;
        bool readCompleted;
        int bytes;
    };
    const Case cases[] = {
        {u"IBM", 200, FULL, true, FULL},
        {u"IBM~delay=50", 200, FULL, true, FULL},
        {u"IBM~status=503", 503, errorSize, true, errorSize},
        {u"IBM~short", 200, FULL, false, HALF},
        {u"IBM~cut", 200, FULL, false, HALF},
        {u"IBM~nolength", 200, 0, true, FULL},
        {u"IBM~chunked", 200, 0, true, FULL},
        {u"IBM~chunked,slow=5", 200, 0, true, FULL},
        {u"IBM~headerpad=70000", 0, 0, false, 0},
        {u"IBM~length=70000000", 200, 70000000, false, 0},
        // Heads: the first empty line ends them, whatever the line ends.
        {u"IBM~lfhead", 200, FULL, true, FULL},
        {u"IBM~version=1.0", 200, FULL, true, FULL},
        {u"IBM~version=2.0", 0, 0, false, 0},
        {u"IBM~fold", 0, 0, false, 0},
        {u"IBM~nul", 0, 0, false, 0},
        {u"IBM~nulstatus", 0, 0, false, 0},
        {u"IBM~nocolon", 0, 0, false, 0},
        // Framing: every Transfer-Encoding line counts; a length under
        // chunked framing is not reported; 204 and 304 have no length.
        {u"IBM~chunked,length=999", 200, 0, true, FULL},
        {u"IBM~te=,chunked", 200, 0, true, FULL},
        {u"IBM~te=gzip,chunked", 200, 0, false, 0},
        {u"IBM~te=chunked+gzip", 200, 0, false, 0},
        {u"IBM~te=gzip", 200, 0, false, 0},
        {u"IBM~status=204", 204, 0, true, 0},
        {u"IBM~status=304", 304, 0, true, 0},
    };
    // Both schemes run the same cases; events are cleared per pass, and ids keep rising, so issued
    // is rebuilt each time.
    for (const std::u16string scheme : {u"https", u"http"})
    {
        manager.events.clear();
        // Ordered by id, and ids rise with each AddRequest, so begin() is the first case, the
        // plain "IBM" whose body sets full.
        std::map<std::int32_t, const Case*> issued;
        for (const Case& c : cases)
            issued[manager.AddRequest(Get(QuoteUrl(scheme, c.symbol)))] = &c;
        const std::int32_t badKey = manager.AddRequest(Get(QuoteUrl(scheme, u"IBM", u"wrong")));
        // Waits until every issued request plus badKey has an 'F'; a request that never finishes
        // fails the test after five seconds.
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                return std::count_if(manager.events.begin(), manager.events.end(),
                                     [](const Event& e) { return e.kind == 'F'; }) ==
                       static_cast<long>(issued.size() + 1);
            }));

        const Event* clean = manager.Find(issued.begin()->first, 'F');
        ASSERT_TRUE(clean);
        const int full = static_cast<int>(clean->body.size());
        // Over 20 bytes keeps HALF clearly apart from FULL and zero.
        ASSERT_GT(full, 20);
        for (const auto& [id, c] : issued)
        {
            SCOPED_TRACE(std::string(c->symbol.begin(), c->symbol.end()) + " over " +
                         std::string(scheme.begin(), scheme.end()));
            EXPECT_EQ(manager.Kinds(id), "HF");
            const Event* finished = manager.Find(id, 'F');
            ASSERT_TRUE(finished);
            // Resolves the sentinels: with a 60-byte clean body, FULL expects 60, HALF expects 30
            // (integer division), and any other value is taken literally.
            const int bytes = c->bytes == FULL ? full : c->bytes == HALF ? full / 2 : c->bytes;
            EXPECT_EQ(finished->status, c->status);
            EXPECT_EQ(finished->length, c->length == FULL ? full : c->length);
            EXPECT_EQ(finished->readCompleted, c->readCompleted);
            EXPECT_EQ(finished->bytes, bytes);
            EXPECT_EQ(static_cast<int>(finished->body.size()), bytes);
        }
        EXPECT_EQ(manager.Kinds(badKey), "HF");
        // A refused key still returns a whole reply, read to its end, with status 401.
        EXPECT_EQ(manager.Find(badKey, 'F')->status, 401);
        EXPECT_TRUE(manager.Find(badKey, 'F')->readCompleted);
    }
    // After both passes every worker, including those of faulty replies, must be gone within two
    // seconds.
    EXPECT_TRUE(PumpUntil([&] { return manager.Idle(); }, 2000));
}

// startsThatSucceed is how many thread starts ScopedThreadStartFailure lets through before
// failing: 0 fails the first start, 1 the second.
TEST_F(RequestEngineTest, FaultMatrixWithoutThreads)
{
    // A worker that cannot get a thread fails its request as a failed
    // connect does; the next request works.
    struct Case
    {
        const char* what;
        int startsThatSucceed;
    };
    const Case cases[] = {
        {"no connect thread", 0},
        {"no transfer thread", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        manager.events.clear();
        const size_t served = sim.server.RequestCount();
        // id lives outside the block so the checks can run after the failure scope has ended.
        std::int32_t id = 0;
        {
            platform::ScopedThreadStartFailure noThreads(c.startsThatSucceed);
            id = manager.AddRequest(Get(QuoteUrl(u"https", u"A")));
            ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
        }
        EXPECT_EQ(manager.Kinds(id), "HF");
        const Event* finished = manager.Find(id, 'F');
        ASSERT_TRUE(finished);
        EXPECT_EQ(finished->status, 0);
        EXPECT_EQ(finished->length, 0);
        EXPECT_FALSE(finished->readCompleted);
        EXPECT_EQ(finished->bytes, 0);
        // The server count is unchanged, so even when only the second start failed, nothing
        // reached the server.
        EXPECT_EQ(sim.server.RequestCount(), served);

        // Sent after the scope ends, so thread starts work again and the request must succeed.
        const std::int32_t next = manager.AddRequest(Get(QuoteUrl(u"https", u"A")));
        ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
        EXPECT_EQ(manager.Find(next, 'F')->status, 200);
    }
}

// Each request is awaited before the next, so each can resume the session the one before left.
TEST_F(RequestEngineTest, FaultMatrixOfResumedSessions)
{
    // After a first request to a service, the next ones resume its TLS
    // session; a server that will not resume costs a full handshake, never
    // a failed request.
    struct Case
    {
        const char* what;
        std::function<void(quotesim::Server&)> prepare;
        // With forgotten sessions the count is 2: the first of the three makes a full handshake
        // and the two after it resume.
        size_t resumed; // of the three requests after the first
    };
    const Case cases[] = {
        {"server resumes", [](quotesim::Server&) {}, 3},
        {"server forgot its sessions", [](quotesim::Server& s) { s.ForgetSessions(); }, 2},
        {"server aborts resumptions", [](quotesim::Server& s) { s.RefuseResumption(true); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Resets refusal so a case never inherits the setting a previous case left on the server.
        sim.server.RefuseResumption(false);
        manager.events.clear();
        std::vector<std::int32_t> ids = {manager.AddRequest(Get(QuoteUrl(u"https", u"A")))};
        ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
        // prepare runs after the priming request, so the client already holds a session when the
        // server changes.
        c.prepare(sim.server);
        const size_t before = sim.server.ResumedHandshakes();
        for (int i = 0; i < 3; ++i)
        {
            ids.push_back(manager.AddRequest(Get(QuoteUrl(u"https", u"A"))));
            ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
        }
        EXPECT_EQ(sim.server.ResumedHandshakes() - before, c.resumed);
        for (std::int32_t id : ids)
        {
            ASSERT_EQ(manager.Kinds(id), "HF");
            EXPECT_EQ(manager.Find(id, 'F')->status, 200);
            EXPECT_TRUE(manager.Find(id, 'F')->readCompleted);
        }
    }
}

// Ids start at 100 and rise by one; the pump timer starts with the first request, stops once the
// manager is idle, and starts again with the next request.
TEST_F(RequestEngineTest, IdsCountFrom100AndThePumpStopsWhenIdle)
{
    EXPECT_FALSE(manager.PumpRunning());
    EXPECT_EQ(manager.AddRequest(Get(QuoteUrl(u"https", u"A"))), 100);
    EXPECT_EQ(manager.AddRequest(Get(QuoteUrl(u"https", u"B"))), 101);
    EXPECT_TRUE(manager.PumpRunning());
    ASSERT_NE(manager.FindRequest(101), nullptr);
    EXPECT_EQ(manager.FindRequest(101)->requestId, 101);
    EXPECT_EQ(manager.FindRequest(99), nullptr);
    // Unknown ids are ignored; only known ones move to closing.
    manager.DeleteRequest(12345); // unknown: nothing happens

    ASSERT_TRUE(PumpUntil([&] { return manager.Idle() && !manager.PumpRunning(); }));
    EXPECT_EQ(manager.Kinds(100), "HF");
    EXPECT_EQ(manager.Kinds(101), "HF");
    EXPECT_EQ(manager.secondTake, ""); // the body was taken once
    // Finished requests leave the running list, so FindRequest no longer sees them.
    EXPECT_EQ(manager.FindRequest(100), nullptr);
    EXPECT_EQ(manager.AddRequest(Get(QuoteUrl(u"https", u"C"))), 102);
    EXPECT_TRUE(manager.PumpRunning());
}

// A URL that cannot be parsed and a host that cannot be resolved both still give "HF", with status
// 0 and no bytes.
TEST_F(RequestEngineTest, UnusableUrlsStillSendEveryEvent)
{
    const std::int32_t bad = manager.AddRequest(Get(u"not a url"));
    const std::int32_t noHost = manager.AddRequest(Get(u"https://no-such-host.invalid/x"));
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
    for (std::int32_t id : {bad, noHost})
    {
        EXPECT_EQ(manager.Kinds(id), "HF");
        EXPECT_EQ(manager.Find(id, 'F')->status, 0);
        EXPECT_FALSE(manager.Find(id, 'F')->readCompleted);
        EXPECT_EQ(manager.Find(id, 'F')->bytes, 0);
    }
    EXPECT_EQ(manager.Find(bad, 'F')->cause, "not an http or https URL");
    // The lookup text is not fixed, only required to be non-empty.
    EXPECT_NE(manager.Find(noHost, 'F')->cause, "") << "the lookup's failure";
}

// BRINDLE_CONNECT_TO keeps the simulator's own entries and adds example.com:443 sent to the
// server's HTTPS port, so the connect succeeds and only the name check fails.
TEST_F(RequestEngineTest, CertificateFailuresAreFailedConnects)
{
    // A name the certificate does not carry, sent to the same server.
    testing_support::ScopedEnv route("BRINDLE_CONNECT_TO",
                                     sim.server.ConnectTo() + ",example.com:443:127.0.0.1:" +
                                         std::to_string(sim.server.HttpsPort()));
    const std::int32_t wrongName = manager.AddRequest(Get(u"https://example.com/api/v1/quote"));
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
    {
        // An authority we do not trust.
        testing_support::ScopedEnv trustNothing("SSL_CERT_FILE", (sim.dir / "none.pem").string());
        manager.AddRequest(Get(QuoteUrl(u"https", u"A")));
        ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
    }
    // Ids are consecutive and the second request's id was not kept, so it is wrongName plus one.
    const std::int32_t untrusted = wrongName + 1;
    for (std::int32_t id : {wrongName, untrusted})
    {
        EXPECT_EQ(manager.Kinds(id), "HF");
        EXPECT_EQ(manager.Find(id, 'F')->status, 0);
        EXPECT_FALSE(manager.Find(id, 'F')->readCompleted);
    }
    EXPECT_EQ(manager.Find(wrongName, 'F')->cause, "hostname mismatch");
    EXPECT_EQ(manager.Find(untrusted, 'F')->cause, "no trusted certificates could be read");
    // Zero requests served shows both TLS failures happened before any request head was sent; this
    // check runs before the later requests.
    EXPECT_EQ(sim.server.RequestCount(), 0u);

    // A body cut short says so; a whole one has no cause.
    const std::int32_t cut = manager.AddRequest(Get(QuoteUrl(u"https", u"A~short")));
    const std::int32_t whole = manager.AddRequest(Get(QuoteUrl(u"https", u"A")));
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
    EXPECT_EQ(manager.Find(cut, 'F')->cause, "the body ended short");
    EXPECT_EQ(manager.Find(whole, 'F')->cause, "");
}

TEST_F(RequestEngineTest, RequestCarriesVerbBodyRangeAgentAndFlags)
{
    // verb 2 is sent as POST; rangeStart 5 becomes "Range: bytes=5-", written after the caller's
    // headers.
    HttpRequestOptions post = Get(u"http://localhost/echo");
    post.verb = 2;
    post.postData = "x=1&y=2";
    post.rangeStart = 5;
    post.headers = u"X-One: 1\r\nX-Two: 2\r\n";
    post.userAgent = u"Agent/7";
    const std::int32_t postId = manager.AddRequest(post);

    // A port written in the URL is not used: https goes to 443.
    HttpRequestOptions odd = Get(u"https://finnhub.io:9999/echo?a=1");
    // An unknown verb falls back to GET, as the head checked below shows.
    odd.verb = 7;
    odd.postData.clear();
    const std::int32_t oddId = manager.AddRequest(odd);
    ASSERT_NE(manager.FindRequest(oddId), nullptr);
    // The request's scheme field is 4 for https and 3 for http.
    EXPECT_EQ(manager.FindRequest(oddId)->scheme, 4);
    EXPECT_EQ(manager.FindRequest(oddId)->hostName, u"finnhub.io");
    EXPECT_EQ(manager.FindRequest(oddId)->objectPath, u"/echo?a=1");
    EXPECT_EQ(manager.FindRequest(postId)->scheme, 3);
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));

    // /echo returns the posted body unchanged.
    EXPECT_EQ(manager.Find(postId, 'F')->body, "x=1&y=2");
    EXPECT_EQ(manager.Find(postId, 'F')->openFlags, 0x84000000u);
    // The https request's flags are the defaults plus 0x00800000; the http request's stay at the
    // defaults.
    EXPECT_EQ(manager.Find(oddId, 'F')->openFlags, 0x84800000u);
    std::string postHead;
    std::string getHead;
    for (const std::string& head : sim.server.RequestHeads())
        (head.rfind("POST", 0) == 0 ? postHead : getHead) = head;
    EXPECT_EQ(postHead.rfind("POST /echo HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(postHead.find("\r\nX-One: 1\r\nX-Two: 2\r\nRange: bytes=5-\r\n"), std::string::npos);
    EXPECT_NE(postHead.find("\r\nUser-Agent: Agent/7\r\n"), std::string::npos);
    EXPECT_EQ(manager.Find(oddId, 'F')->status, 200);
    EXPECT_EQ(getHead.rfind("GET /echo?a=1 HTTP/1.1\r\nHost: finnhub.io\r\n", 0), 0u);
    // An empty agent, no range and no body leave all three headers out of the GET.
    EXPECT_EQ(getHead.find("User-Agent"), std::string::npos);
    EXPECT_EQ(getHead.find("Range"), std::string::npos);
    EXPECT_EQ(getHead.find("Content-Length"), std::string::npos);
}

TEST(HttpRequestOptionsDefaults, AreOurOwn)
{
    const HttpRequestOptions options;
    EXPECT_EQ(options.openFlags, 0x84000000u);
    EXPECT_EQ(options.verb, 0);
    EXPECT_EQ(options.proxyPort, 80);
    EXPECT_EQ(options.timeoutMs, 0u);
}

// The default agent is read when the options are built; setting it to empty again keeps later
// tests from inheriting "Brindle/9.9".
TEST(HttpRequestOptionsDefaults, UserAgentIsTheOneTheApplicationNamed)
{
    platform::inet::SetDefaultUserAgent("Brindle/9.9");
    EXPECT_EQ(HttpRequestOptions().userAgent, u"Brindle/9.9");
    platform::inet::SetDefaultUserAgent("");
    EXPECT_EQ(HttpRequestOptions().userAgent, u"");
}

// Routes finnhub.io:443 to a local listener that never answers, so the request is still connecting
// when it is deleted.
TEST_F(RequestEngineTest, CancelDuringConnectEndsTheWorkerPromptly)
{
    DeafListener deaf;
    testing_support::ScopedEnv route("BRINDLE_CONNECT_TO",
                                     "finnhub.io:443:127.0.0.1:" + std::to_string(deaf.port));
    const std::int32_t id = manager.AddRequest(Get(QuoteUrl(u"https", u"A")));
    WaitWithMessagePump(100);
    ASSERT_NE(manager.FindRequest(id), nullptr); // still connecting
    const auto start = std::chrono::steady_clock::now();
    manager.DeleteRequest(id);
    // Deletion removes the request at once and parks its worker in closing until it ends.
    EXPECT_EQ(manager.FindRequest(id), nullptr);
    EXPECT_EQ(manager.Closing(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }, 1000));
    EXPECT_LT(ElapsedMs(start), 500);
    // A cancelled request reports nothing, not even headers.
    EXPECT_EQ(manager.Kinds(id), "");
}

TEST_F(RequestEngineTest, CancelDuringSlowBody)
{
    // The simulator's slow and body options make the reply trickle in, so after the headers arrive
    // the body is still coming when the delete lands.
    const std::int32_t id = manager.AddRequest(Get(QuoteUrl(u"https", u"A~slow=100,body=4000")));
    ASSERT_TRUE(PumpUntil([&] { return manager.Kinds(id) == "H"; }));
    WaitWithMessagePump(150);
    const auto start = std::chrono::steady_clock::now();
    manager.DeleteRequest(id);
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }, 1000));
    EXPECT_LT(ElapsedMs(start), 500);
    EXPECT_EQ(manager.Kinds(id), "H");
}

TEST_F(RequestEngineTest, DeletingFromOnResponseHeadersMeansNoFinish)
{
    // The request object stays usable for the rest of its own callback even after DeleteRequest.
    manager.onHeaders = [this](HttpRequest& r)
    {
        manager.DeleteRequest(r.requestId);
        EXPECT_EQ(r.statusCode, 200); // still valid after its own deletion
    };
    const std::int32_t id = manager.AddRequest(Get(QuoteUrl(u"https", u"A~slow=20")));
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
    EXPECT_EQ(manager.Kinds(id), "H");
}

// quick finishes well inside its 3-second limit; late has a 100 ms limit against a 3-second server
// delay, so it must time out long before the server answers.
TEST_F(RequestEngineTest, TimeOutVersusFinish)
{
    HttpRequestOptions quick = Get(QuoteUrl(u"https", u"A"));
    quick.timeoutMs = 3000;
    HttpRequestOptions late = Get(QuoteUrl(u"https", u"A~delay=3000"));
    late.timeoutMs = 100;
    const std::int32_t quickId = manager.AddRequest(quick);
    const std::int32_t lateId = manager.AddRequest(late);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }, 2000));
    EXPECT_LT(ElapsedMs(start), 1000);
    EXPECT_EQ(manager.Kinds(quickId), "HF");
    // A timed-out request gets neither headers nor a finish.
    EXPECT_EQ(manager.Kinds(lateId), "T");
    // The finished request's time-out timer went with it.
    EXPECT_FALSE(manager.HasTimer(quickId));
}

TEST_F(RequestEngineTest, ProxyTunnelsHttpsAndForwardsHttpWithCredentials)
{
    // The proxy accepts only this exact Basic credential.
    const std::string expected = "Basic " + platform::inet::Base64("joe:s3cret");
    testing_support::TestProxy proxy(sim.server.HttpPort(), sim.server.HttpsPort(), expected);
    auto viaProxy = [&](const std::u16string& url, const std::u16string& password)
    {
        HttpRequestOptions options = Get(url);
        options.proxyHost = u"127.0.0.1";
        options.proxyPort = proxy.Port();
        options.proxyUser = u"joe";
        options.proxyPassword = password;
        return manager.AddRequest(options);
    };
    const std::int32_t tunnel = viaProxy(QuoteUrl(u"https", u"A"), u"s3cret");
    const std::int32_t forward = viaProxy(QuoteUrl(u"http", u"A"), u"s3cret");
    const std::int32_t refusedTunnel = viaProxy(QuoteUrl(u"https", u"A"), u"wrong");
    const std::int32_t refusedForward = viaProxy(QuoteUrl(u"http", u"A"), u"wrong");
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));

    EXPECT_EQ(manager.Find(tunnel, 'F')->status, 200);
    EXPECT_TRUE(manager.Find(tunnel, 'F')->readCompleted);
    EXPECT_EQ(manager.Find(forward, 'F')->status, 200);
    // A refused CONNECT gives no tunnel, so there is no TLS and no status; a refused forward
    // passes the proxy's own 407 through as the final status.
    EXPECT_EQ(manager.Find(refusedTunnel, 'F')->status, 0); // no tunnel, no TLS
    EXPECT_EQ(manager.Find(refusedForward, 'F')->status, 407);

    bool sawConnect = false;
    bool sawAbsolute = false;
    for (const std::string& head : proxy.Heads())
    {
        // Heads without the right credential are skipped, so the refused attempts cannot satisfy
        // the checks.
        if (head.find(expected) == std::string::npos)
            continue;
        sawConnect |= head.rfind("CONNECT finnhub.io:443 HTTP/1.1\r\n", 0) == 0;
        sawAbsolute |=
            head.rfind("GET http://finnhub.io/api/v1/quote?symbol=A&token=fh-test-key HTTP/1.1\r\n",
                       0) == 0;
    }
    EXPECT_TRUE(sawConnect);
    EXPECT_TRUE(sawAbsolute);
}

// With no proxy host, proxyPort and proxyUser are ignored; port 1 would fail the request if it
// were used.
TEST_F(RequestEngineTest, EmptyProxyHostConnectsDirectly)
{
    HttpRequestOptions options = Get(QuoteUrl(u"https", u"A"));
    options.proxyPort = 1;
    options.proxyUser = u"joe";
    const std::int32_t id = manager.AddRequest(options);
    ASSERT_TRUE(PumpUntil([&] { return manager.Idle(); }));
    EXPECT_EQ(manager.Find(id, 'F')->status, 200);
}

// Five silent requests alternate http and https (odd i uses https); destroying the manager must
// return within three seconds plus 200 ms of slack.
TEST(RequestEngineTeardown, WaitsAtMostThreeSecondsForAServerThatNeverAnswers)
{
    testing_support::SimEnvironment sim;
    auto manager = std::make_unique<RecordingManager>();
    for (int i = 0; i < 5; ++i)
        manager->AddRequest(Get(QuoteUrl(i % 2 ? u"https" : u"http", u"A~silent")));
    // The result is not asserted; the wait only gives the server time to take all five requests.
    PumpUntil([&] { return sim.server.RequestCount() == 5; }, 2000);
    const auto start = std::chrono::steady_clock::now();
    manager.reset();
    EXPECT_LT(ElapsedMs(start), 3200);
}

// A manual clock stands in for the platform clock, and the test checks that the clock the wait
// reads has moved at least 250 ms by the time it returns.
TEST(WaitWithMessagePump, DispatchesWhileWaitingAndReturnsOnTime)
{
    platform::ManualClock clock;
    platform::ScopedClock useClock(clock);
    struct Counter : platform::Window
    {
        platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                     platform::LPARAM lParam) override
        {
            if (message == platform::WM_APP + 5)
                ++count;
            // Every message, counted or not, goes on to the base window procedure.
            return Window::WindowProc(message, wParam, lParam);
        }
        int count = 0;
    } window;
    window.Create(platform::CreateParams{.parent = platform::HWND_MESSAGE});
    platform::PostMessage(window.Handle(), platform::WM_APP + 5, 0, 0);
    // Even a zero wait dispatches a message already posted.
    WaitWithMessagePump(0);
    EXPECT_EQ(window.count, 1);

    const std::uint64_t before = clock.NowMs();
    platform::PostMessage(window.Handle(), platform::WM_APP + 5, 0, 0);
    WaitWithMessagePump(250);
    EXPECT_EQ(window.count, 2);
    EXPECT_GE(clock.NowMs() - before, 250u);
    window.Destroy();
}
