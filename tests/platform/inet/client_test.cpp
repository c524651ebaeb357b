// The HTTP client over real sockets against quotesim.
#include "platform/inet/internet.h"
#include "support/loopback_listener.h"
#include "support/quotesim_env.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace platform::inet;
using testing_support::ElapsedMs;
using testing_support::FinnHubQuotePath;

namespace
{

// Everything one Fetch saw, filled in the order of its steps, so fields still at their defaults
// show where it stopped: a failed connect leaves sent, status, length and body empty.
struct Outcome
{
    bool connected = false;
    bool sent = false;
    std::string status;
    std::string length;
    bool readOk = false;
    std::string body;
    // Biggest count a single Read returned, which lets the chunk test see the cap on one read.
    size_t largestRead = 0;
    Failure failure; // of the connect, the send or the read
};

// Runs one request on a fresh Session, on port 443 when secure and 80 otherwise, then drains the
// body with Read until it returns false or a zero count. Status and length are queried even after
// a failed Send, so tests see what the client holds then; verb and body default to a bodiless GET.
Outcome Fetch(const std::string& host, bool secure, const std::string& path,
              const std::string& verb = "GET", const std::string& body = "")
{
    Outcome out;
    // The first argument is the name the first test expects in the User-Agent header.
    Session session("test-agent", "");
    std::shared_ptr<Connection> connection =
        session.Connect(host, secure ? 443 : 80, secure, &out.failure);
    out.connected = connection != nullptr;
    if (!connection)
        return out;
    Request request(connection, verb, path);
    out.sent = request.Send("", body);
    request.QueryStatusCode(out.status);
    request.QueryContentLength(out.length);
    // Each Read asks for at most MAX_READ_BYTES; the chunk test expects no single read to return
    // more than 8192 bytes.
    char buffer[MAX_READ_BYTES];
    for (;;)
    {
        size_t count = 0;
        out.readOk = request.Read(buffer, sizeof buffer, count);
        // A zero count is the body's end and false a failed read; readOk keeps which of the two
        // stopped the loop.
        if (!out.readOk || count == 0)
            break;
        out.largestRead = std::max(out.largestRead, count);
        out.body.append(buffer, count);
    }
    // Overwrites whatever the connect left in failure, so once connected it describes the send or
    // the read.
    out.failure = request.LastFailure();
    return out;
}

using DeafListener = testing_support::LoopbackListener;

// Each test gets its own simulated environment, whose server records the request heads, request
// count and resumed handshakes that the checks below read.
class InetClientTest : public ::testing::Test
{
protected:
    testing_support::SimEnvironment sim;
};

} // namespace

TEST_F(InetClientTest, HttpsQuoteComesWhole)
{
    const Outcome out = Fetch("finnhub.io", true, FinnHubQuotePath("AAPL"));
    ASSERT_TRUE(out.connected);
    EXPECT_TRUE(out.sent);
    EXPECT_EQ(out.status, "200");
    // The declared Content-Length must equal the bytes actually read, so the body came whole.
    EXPECT_EQ(out.length, std::to_string(out.body.size()));
    EXPECT_TRUE(out.readOk);
    // rfind from position 0 is a starts-with test: the body must begin with the quote object.
    EXPECT_EQ(out.body.rfind("{\"c\":", 0), 0u);

    // Exactly one head reached the server, carrying the target, the Host name, a request to close
    // and the session's agent name.
    const std::vector<std::string> heads = sim.server.RequestHeads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].rfind("GET /api/v1/quote?symbol=AAPL&token=fh-test-key HTTP/1.1\r\n", 0),
              0u);
    EXPECT_NE(heads[0].find("\r\nHost: finnhub.io\r\n"), std::string::npos);
    EXPECT_NE(heads[0].find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_NE(heads[0].find("\r\nUser-Agent: test-agent\r\n"), std::string::npos);
}

TEST_F(InetClientTest, BodiesAreReadInChunksOfAtMost8192AndChunkedIsDecoded)
{
    const std::string path = "/api/v1/stock/candle?symbol=IBM&resolution=D&from=1600000000"
                             "&to=1631536000&token=fh-test-key";
    const Outcome plain = Fetch("finnhub.io", true, path);
    const Outcome chunked = Fetch("finnhub.io", true, path + "&sim=chunked");
    ASSERT_TRUE(plain.readOk);
    // A body longer than 8192 bytes needs at least two reads, so a largest read of exactly 8192
    // shows the cap was reached and kept.
    ASSERT_GT(plain.body.size(), 8192u);
    EXPECT_EQ(plain.largestRead, 8192u);
    EXPECT_TRUE(chunked.readOk);
    // A chunked answer declares no length, so the queried length is empty, yet the decoded body
    // matches the plain one byte for byte.
    EXPECT_EQ(chunked.length, "");
    EXPECT_EQ(chunked.body, plain.body);
}

TEST_F(InetClientTest, BodyEndingsDecideTheRead)
{
    struct Case
    {
        const char* fault;
        bool readOk;
        bool halfBody;
    };
    // Each fault against plain HTTP: "short" and "cut" stop after half the body and must fail the
    // read, while "nolength" reads the full body.
    const Case cases[] = {
        {"nolength", true, false}, // plain HTTP: the close ends the body
        {"short", false, true},
        {"cut", false, true},
    };
    // Unfaulted reference; a halfBody case expects whole.body.size() / 2 bytes, e.g. 40 for an
    // 80-byte body.
    const Outcome whole = Fetch("finnhub.io", false, FinnHubQuotePath("MSFT"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fault);
        const Outcome out =
            Fetch("finnhub.io", false, FinnHubQuotePath("MSFT") + "&sim=" + c.fault);
        EXPECT_EQ(out.status, "200");
        EXPECT_EQ(out.readOk, c.readOk);
        EXPECT_EQ(out.body.size(), c.halfBody ? whole.body.size() / 2 : whole.body.size());
    }
}

TEST_F(InetClientTest, TlsStreamCutWithoutCloseNotifyIsIncompleteWhenItCarriesTheEnd)
{
    // quotesim closes "nolength" answers cleanly over TLS: that is a whole body.
    EXPECT_TRUE(Fetch("finnhub.io", true, FinnHubQuotePath("MSFT") + "&sim=nolength").readOk);
    // A reset with no length to compare against cannot be a whole body.
    EXPECT_FALSE(Fetch("finnhub.io", true, FinnHubQuotePath("MSFT") + "&sim=nolength,cut").readOk);
}

TEST_F(InetClientTest, CertificateFromAnotherAuthorityFailsTheConnect)
{
    // The trust store is switched to other.pem, an authority the real server's certificate does
    // not come from, so verification fails.
    quotesim::Server other(quotesim::Config{.caFile = (sim.dir / "other.pem").string()});
    testing_support::ScopedEnv trustOther("SSL_CERT_FILE", (sim.dir / "other.pem").string());
    EXPECT_FALSE(Fetch("finnhub.io", true, FinnHubQuotePath("AAPL")).connected);
    // No request reached the server: the failed handshake stops the client before anything is
    // sent.
    EXPECT_EQ(sim.server.RequestCount(), 0u);
}

TEST_F(InetClientTest, HostNameNotInTheCertificateFailsTheConnect)
{
    // The override maps example.com:443 to the local HTTPS port, so the TCP connect succeeds and
    // only the name check can fail.
    testing_support::ScopedEnv route("BRINDLE_CONNECT_TO",
                                     "example.com:443:127.0.0.1:" +
                                         std::to_string(sim.server.HttpsPort()));
    EXPECT_FALSE(Fetch("example.com", true, FinnHubQuotePath("AAPL")).connected);
    EXPECT_EQ(sim.server.RequestCount(), 0u);
}

TEST_F(InetClientTest, AKeptSessionNeverStandsInForVerification)
{
    // The second good fetch resumes the first one's TLS session, hence exactly one resumed
    // handshake.
    ASSERT_TRUE(Fetch("finnhub.io", true, FinnHubQuotePath("AAPL")).readOk);
    ASSERT_TRUE(Fetch("finnhub.io", true, FinnHubQuotePath("AAPL")).readOk);
    ASSERT_EQ(sim.server.ResumedHandshakes(), 1u);
    {
        // Another name on the same server: its own full handshake.
        testing_support::ScopedEnv route("BRINDLE_CONNECT_TO",
                                         sim.server.ConnectTo() + ",example.com:443:127.0.0.1:" +
                                             std::to_string(sim.server.HttpsPort()));
        // The route keeps the server's own mapping from ConnectTo and adds example.com at the same
        // port, yet the kept session must not skip the name check.
        EXPECT_FALSE(Fetch("example.com", true, FinnHubQuotePath("AAPL")).connected);
    }
    {
        // A trust store that no longer holds the server's authority.
        quotesim::Server other(quotesim::Config{.caFile = (sim.dir / "other.pem").string()});
        testing_support::ScopedEnv trustOther("SSL_CERT_FILE", (sim.dir / "other.pem").string());
        EXPECT_FALSE(Fetch("finnhub.io", true, FinnHubQuotePath("AAPL")).connected);
    }
    // Neither failing connect resumed the kept session or sent a request: the counts stay at the
    // two good fetches.
    EXPECT_EQ(sim.server.ResumedHandshakes(), 1u);
    EXPECT_EQ(sim.server.RequestCount(), 2u);
}

TEST_F(InetClientTest, NoTrustedStoreFailsTheConnect)
{
    testing_support::ScopedEnv noStore("SSL_CERT_FILE", (sim.dir / "missing.pem").string());
    // The trust file does not exist, so there is no authority to verify against.
    EXPECT_FALSE(Fetch("finnhub.io", true, FinnHubQuotePath("AAPL")).connected);
}

// A failure carries its cause in the system's own words, for messages.
TEST_F(InetClientTest, FailuresSayWhy)
{
    // A port held by a socket that does not listen: connections are refused.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to port 0 on loopback without listening reserves a free port that refuses connects;
    // getsockname reads back which port the kernel chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);
    const int closedPort = ntohs(address.sin_port);
    // Lives through the whole loop, as in the other tests that point the trust store at other.pem.
    quotesim::Server other(quotesim::Config{.caFile = (sim.dir / "other.pem").string()});
    struct Case
    {
        const char* name;
        std::function<Outcome()> fetch;
        FailureKind kind;
        std::string text;
    };
    // Each row pairs a fetch with the failure kind and the exact text; the head and body limits
    // report through Response, a short body through Receive.
    const Case cases[] = {
        {"nobody listens",
         [&]
         {
             testing_support::ScopedEnv route("BRINDLE_CONNECT_TO", "finnhub.io:80:127.0.0.1:" +
                                                                        std::to_string(closedPort));
             return Fetch("finnhub.io", false, FinnHubQuotePath("A"));
         },
         FailureKind::Connect, "Connection refused"},
        {"another authority",
         [&]
         {
             testing_support::ScopedEnv trust("SSL_CERT_FILE", (sim.dir / "other.pem").string());
             return Fetch("finnhub.io", true, FinnHubQuotePath("A"));
         },
         FailureKind::Tls, "unable to get local issuer certificate"},
        {"another name",
         [&]
         {
             testing_support::ScopedEnv route("BRINDLE_CONNECT_TO",
                                              "example.com:443:127.0.0.1:" +
                                                  std::to_string(sim.server.HttpsPort()));
             return Fetch("example.com", true, FinnHubQuotePath("A"));
         },
         FailureKind::Tls, "hostname mismatch"},
        {"a head too big",
         [] { return Fetch("finnhub.io", true, FinnHubQuotePath("A") + "&sim=headerpad=70000"); },
         FailureKind::Response, "no valid response head"},
        {"a short body",
         [] { return Fetch("finnhub.io", true, FinnHubQuotePath("A") + "&sim=short"); },
         FailureKind::Receive, "the body ended short"},
        {"a body too big",
         [] { return Fetch("finnhub.io", true, FinnHubQuotePath("A") + "&sim=length=70000000"); },
         FailureKind::Response, "the body is too big"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome out = c.fetch();
        EXPECT_FALSE(out.readOk);
        EXPECT_EQ(out.failure.kind, c.kind);
        EXPECT_EQ(out.failure.text, c.text);
    }
    // A good fetch leaves a Failure that converts to false.
    EXPECT_FALSE(Fetch("finnhub.io", true, FinnHubQuotePath("A")).failure)
        << "no failure, no cause";
    ::close(held);
}

TEST_F(InetClientTest, SymbolCannotInjectIntoTheRequest)
{
    // CR, LF and spaces in the symbol try to end the request line and add a header of their own.
    const Outcome out =
        Fetch("finnhub.io", true, FinnHubQuotePath("A B\r\nX-Injected: 1\r\n\r\nGET /x"));
    EXPECT_EQ(out.status, "200");
    const std::vector<std::string> heads = sim.server.RequestHeads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].find("\r\nX-Injected"), std::string::npos);
    // They reach the server percent-encoded inside the target, so the request line stays one line.
    EXPECT_EQ(
        heads[0].rfind("GET /api/v1/quote?symbol=A%20B%0D%0AX-Injected:%201%0D%0A%0D%0AGET%20/"
                       "x&token=fh-test-key HTTP/1.1\r\n",
                       0),
        0u);
}

TEST_F(InetClientTest, OversizedHeadersAndBodiesFailCleanly)
{
    // A 70000-byte head fails inside Send, which reads the answer's head, leaving no status.
    const Outcome head = Fetch("finnhub.io", true, FinnHubQuotePath("A") + "&sim=headerpad=70000");
    EXPECT_FALSE(head.sent);
    EXPECT_EQ(head.status, "");
    EXPECT_FALSE(head.readOk);

    // 60000 bytes still fits, so the head limit lies between the two sizes.
    const Outcome fits = Fetch("finnhub.io", true, FinnHubQuotePath("A") + "&sim=headerpad=60000");
    EXPECT_EQ(fits.status, "200");
    EXPECT_TRUE(fits.readOk);

    // A declared 70000000-byte body is refused before any byte is kept, though status and length
    // were already known.
    const Outcome body = Fetch("finnhub.io", true, FinnHubQuotePath("A") + "&sim=length=70000000");
    EXPECT_EQ(body.status, "200");
    EXPECT_EQ(body.length, "70000000");
    EXPECT_FALSE(body.readOk);
    EXPECT_EQ(body.body, "");
}

TEST_F(InetClientTest, PostSendsItsBody)
{
    const Outcome out = Fetch("localhost", false, "/echo", "POST", "a=1&b=2");
    EXPECT_EQ(out.status, "200");
    EXPECT_EQ(out.body, "a=1&b=2");
    ASSERT_EQ(sim.server.RequestHeads().size(), 1u);
    // Seven body bytes, a=1&b=2, give Content-Length 7.
    EXPECT_NE(sim.server.RequestHeads()[0].find("\r\nContent-Length: 7\r\n"), std::string::npos);
}

TEST_F(InetClientTest, ClosingTheRequestEndsABlockedRead)
{
    Session session("", "");
    auto connection = session.Connect("finnhub.io", 443, true);
    ASSERT_TRUE(connection);
    auto request =
        std::make_shared<Request>(connection, "GET", FinnHubQuotePath("A") + "&sim=silent");
    // The request is shared so the async Send and this thread's Close act on one object; "silent"
    // gets no answer, so Send blocks.
    auto sent = std::async(std::launch::async, [request] { return request->Send("", ""); });
    // Still pending after 100 ms confirms Send is blocked before Close runs.
    EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    const auto start = std::chrono::steady_clock::now();
    request->Close();
    // Close must make the blocked Send return false within 500 ms.
    EXPECT_FALSE(sent.get());
    EXPECT_LT(ElapsedMs(start), 500);
}

TEST_F(InetClientTest, ClosingTheSessionEndsABlockedConnect)
{
    // The listener takes the connection but the handshake does not complete, so Connect is still
    // pending until the session closes.
    DeafListener deaf;
    testing_support::ScopedEnv route("BRINDLE_CONNECT_TO",
                                     "finnhub.io:443:127.0.0.1:" + std::to_string(deaf.port));
    auto session = std::make_shared<Session>("", "");
    auto connected = std::async(std::launch::async,
                                [session] { return session->Connect("finnhub.io", 443, true); });
    EXPECT_EQ(connected.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    const auto start = std::chrono::steady_clock::now();
    session->Close();
    // Close makes the pending Connect return nullptr within 500 ms.
    EXPECT_EQ(connected.get(), nullptr);
    EXPECT_LT(ElapsedMs(start), 500);
    EXPECT_EQ(session->Connect("finnhub.io", 443, true), nullptr); // closed stays closed
}

TEST_F(InetClientTest, NamesAreLookedUpAndEveryAddressTried)
{
    // localhost may come back as ::1 first; quotesim listens on 127.0.0.1.
    Session session("", "");
    auto connection = session.Connect("localhost", sim.server.HttpPort(), false);
    ASSERT_TRUE(connection);
    Request request(connection, "GET", FinnHubQuotePath("A"));
    EXPECT_TRUE(request.Send("", ""));
    std::string status;
    EXPECT_TRUE(request.QueryStatusCode(status));
    EXPECT_EQ(status, "200");
    // The reserved .invalid domain never resolves, so Connect returns nullptr.
    EXPECT_EQ(session.Connect("no-such-host.invalid", 80, false), nullptr);
}
