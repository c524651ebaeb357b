/*
 * Serves imitation FinnHub and AlphaVantage answers over HTTP and HTTPS on loopback, with faults a
 * request can ask for. A listener thread per port polls its socket and an eventfd, then hands each
 * accepted connection to a worker thread. The worker's Serve reads one request and records it.
 * Route then builds a Query whose Fault comes from the `sim` parameter and any `~` suffix of the
 * symbol, and dispatches to an answer builder. Serve finally writes the head and body the way the
 * fault says. Recorded requests, workers and open sockets are shared under `mutex`; `stopping` and
 * `stopped` let Stop end listeners, pauses and silences.
 */
#include "quote_sim.h"

#include "certificates.h"
#include "market_data.h"
#include "market_status.h"

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace quotesim
{

namespace
{

// A head that passes 64 KiB before its blank line ends the connection unanswered; an announced
// body is read to at most 1 MiB.
constexpr size_t MAX_HEAD_BYTES = 64 * 1024;
constexpr size_t MAX_BODY_BYTES = 1024 * 1024;
// Caps on how long a `delay` fault pauses and how long a `silent` fault keeps a connection open.
constexpr int MAX_PAUSE_MS = 60 * 1000;
constexpr int MAX_SILENCE_MS = 60 * 1000;

int ToInt(std::string_view text, int fallback = 0)
{
    // from_chars leaves `value` untouched when no digits lead the text, so empty or non-numeric
    // text gives `fallback`; "12x" gives 12.
    int value = fallback;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string PercentDecode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Needs two characters after the '%': "%41" becomes 'A', while "%zz" or a '%' near the end
        // is copied as it stands; '+' is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size())
        {
            int value = 0;
            auto [end, error] =
                std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (error == std::errc() && end == text.data() + i + 3)
            {
                out.push_back(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::map<std::string, std::string> ParseQuery(std::string_view query)
{
    std::map<std::string, std::string> params;
    while (!query.empty())
    {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        // emplace keeps the first of repeated keys, so "symbol=A&symbol=B" gives A; a pair with no
        // '=' maps its key to "".
        params.emplace(PercentDecode(pair.substr(0, eq)), eq == std::string_view::npos
                                                              ? std::string()
                                                              : PercentDecode(pair.substr(eq + 1)));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return params;
}

const char* Reason(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // Fault statuses may be anything from 100 to 999, and codes not listed get this generic
        // phrase.
        return "Status";
    }
}

// One side of a connection, plain or TLS, blocking.
class Stream
{
public:
    // A null `tlsState` makes the stream plain; the stream owns neither the socket nor the TLS
    // state, which Connection closes.
    Stream(int socket, SSL* tlsState) : fd(socket), ssl(tlsState) {}

    bool Write(std::string_view data)
    {
        while (!data.empty())
        {
            if (ssl)
            {
                size_t written = 0;
                // SSL_write_ex may report fewer bytes than asked, so the loop sends the rest.
                if (SSL_write_ex(ssl, data.data(), data.size(), &written) != 1)
                    return false;
                data.remove_prefix(written);
            }
            else
            {
                // MSG_NOSIGNAL keeps a client that has hung up from raising SIGPIPE; the call is
                // retried on EINTR, and zero bytes counts as failure.
                const ssize_t written = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    return false;
                data.remove_prefix(static_cast<size_t>(written));
            }
        }
        return true;
    }

    // >0 bytes, 0 at the end, -1 on error.
    long Read(char* buffer, size_t size)
    {
        if (ssl)
        {
            size_t got = 0;
            if (SSL_read_ex(ssl, buffer, size, &got) == 1)
                return static_cast<long>(got);
            // Only a TLS close_notify counts as a clean end (0); anything else, including a
            // receive timeout, is -1.
            return SSL_get_error(ssl, 0) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
        for (;;)
        {
            const ssize_t got = recv(fd, buffer, size, 0);
            if (got < 0 && errno == EINTR)
                continue;
            // With SO_RCVTIMEO set by Serve, a quiet client makes recv return -1 here.
            return static_cast<long>(got);
        }
    }

private:
    int fd;
    SSL* ssl;
};

int ListenOn(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("quotesim: cannot make a socket");
    const int one = 1;
    // SO_REUSEADDR lets a new server bind the port while connections of an earlier one linger.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // loopback only
    // Port 0 lets the system choose a free port, which PortOf then reads back.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 512) != 0)
    {
        close(fd);
        throw std::runtime_error("quotesim: cannot listen on port " + std::to_string(port));
    }
    return fd;
}

int PortOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A request head and the body that came with it.
struct Request
{
    // Keeps the CR LF of the last header line but not the blank line after it.
    std::string head; // request line and headers, each ending in CR LF
    std::string body;
};

// The length a request head announces for its body (capped).
size_t AnnouncedLength(const std::string& head)
{
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading CR LF keeps the request line from matching, and lowercasing makes the header
    // name case-insensitive; 17 is the length of the searched text.
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    // strtoull skips spaces and gives 0 for a value that is not a number.
    return std::min<size_t>(std::strtoull(lower.c_str() + at + 17, nullptr, 10), MAX_BODY_BYTES);
}

// The request head, then a body when one is announced; nothing when the
// head never ends.
std::optional<Request> ReadRequest(Stream& stream)
{
    std::string data;
    size_t headEnd = std::string::npos;
    char buffer[16 * 1024];
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
    {
        // Checked before each read, so a head may grow up to one buffer past the cap before it is
        // refused.
        if (data.size() > MAX_HEAD_BYTES)
            return std::nullopt;
        const long got = stream.Read(buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        data.append(buffer, static_cast<size_t>(got));
    }
    // Bytes that arrived after the blank line are the start of the body.
    Request request{data.substr(0, headEnd + 2), data.substr(headEnd + 4)};
    const size_t announced = AnnouncedLength(request.head);
    // Reading stops at the announced length or when the client closes, times out or fails; the
    // body is not trimmed to the announced length.
    while (request.body.size() < announced)
    {
        const long got = stream.Read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        request.body.append(buffer, static_cast<size_t>(got));
    }
    return request;
}

} // namespace

// One request as the routes see it.
struct Server::Query
{
    // A view into the request head held by Serve, which outlives the Query built inside Route.
    std::string_view path;
    std::map<std::string, std::string> params;
    std::string symbol; // without its fault selector
    Fault fault;
    std::time_t now = 0;
};

struct Server::Answer
{
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    Fault fault;
};

namespace
{

// The status line and headers of an answer; the faults bend its lines.
std::string HeadOf(int status, const std::string& contentType, size_t bodySize, const Fault& fault)
{
    std::vector<std::string> lines;
    // `fault.version` replaces the protocol version, so a request can be answered as any version
    // it names.
    lines.push_back("HTTP/" + fault.version + " " + std::to_string(status) + " " + Reason(status));
    if (fault.nulStatus)
        lines.back() += std::string("\0x", 2);
    if (fault.fold)
        lines.push_back(" X-Folded: starts with white space");
    lines.push_back("Server: quotesim");
    lines.push_back("Content-Type: " + contentType);
    if (fault.headerPadBytes > 0)
    {
        // Many modest lines rather than one huge one.
        for (int left = fault.headerPadBytes; left > 0; left -= 1000)
            lines.push_back("X-Pad: " +
                            std::string(static_cast<size_t>(std::min(left, 1000)), 'p'));
    }
    if (fault.nulHeader)
        lines.push_back(std::string("X-Nul: a") + '\0' + "b");
    if (fault.noColon)
        lines.push_back("X-No-Colon");
    if (fault.extraCoding)
        lines.push_back("Transfer-Encoding: " + fault.transferCoding);
    if (fault.chunked)
        lines.push_back("Transfer-Encoding: chunked");
    // An explicit length is sent whatever the body's size and alongside any Transfer-Encoding;
    // otherwise no length goes with chunked, extra codings or `nolength`.
    if (fault.length >= 0)
        lines.push_back("Content-Length: " + std::to_string(fault.length));
    else if (!fault.noLength && !fault.chunked && !fault.extraCoding)
        lines.push_back("Content-Length: " + std::to_string(bodySize));
    lines.push_back("Connection: close");
    std::string out;
    for (const std::string& line : lines)
        out += line + (fault.lfHead ? "\n" : "\r\n");
    return out + "\r\n";
}

} // namespace

Fault ParseFault(std::string_view selector)
{
    Fault fault;
    // Items are separated by commas and may carry "=value"; unknown words are skipped and a
    // repeated word overrides earlier ones, so "delay=500,chunked" pauses half a second and then
    // sends chunks.
    while (!selector.empty())
    {
        const size_t comma = selector.find(',');
        const std::string_view item = selector.substr(0, comma);
        const size_t eq = item.find('=');
        const std::string_view word = item.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        if (word == "delay")
            fault.delayMs = std::clamp(ToInt(value), 0, MAX_PAUSE_MS);
        else if (word == "status")
            fault.status = std::clamp(ToInt(value), 100, 999);
        else if (word == "short")
            fault.shortBody = true;
        else if (word == "nolength")
            fault.noLength = true;
        else if (word == "chunked")
            fault.chunked = true;
        else if (word == "cut")
            fault.cut = true;
        else if (word == "silent")
            fault.silent = true;
        else if (word == "slow")
            fault.slowMs = std::clamp(ToInt(value), 0, 5000);
        else if (word == "empty")
            fault.empty = true;
        else if (word == "stale")
            fault.stale = true;
        else if (word == "length")
        {
            long long length = -1;
            // A value that does not parse leaves -1, so HeadOf falls back to its usual
            // Content-Length.
            std::from_chars(value.data(), value.data() + value.size(), length);
            fault.length = length;
        }
        else if (word == "headerpad")
            fault.headerPadBytes = std::clamp(ToInt(value), 0, 1024 * 1024);
        else if (word == "body")
            fault.bodyBytes = std::clamp(ToInt(value), 0, 16 * 1024 * 1024);
        else if (word == "te")
        {
            fault.extraCoding = true;
            fault.transferCoding.clear();
            for (char c : value)
                fault.transferCoding += c == '+' ? std::string(", ") : std::string(1, c);
        }
        else if (word == "lfhead")
            fault.lfHead = true;
        else if (word == "fold")
            fault.fold = true;
        else if (word == "nul")
            fault.nulHeader = true;
        else if (word == "nulstatus")
            fault.nulStatus = true;
        else if (word == "nocolon")
            fault.noColon = true;
        else if (word == "version")
            fault.version = std::string(value.substr(0, 16));
        else if (word == "limit")
            fault.limit = true;
        else if (word == "note")
            fault.note = true;
        if (comma == std::string_view::npos)
            break;
        selector.remove_prefix(comma + 1);
    }
    return fault;
}

Server::Server(Config cfg) : config(std::move(cfg))
{
    // A client that hangs up mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // A new authority and server certificate are made for each server; the certificate names the
    // hosts that ConnectTo sends here.
    const KeyAndCertificate authority = MakeAuthority("Brindle quotesim authority");
    const KeyAndCertificate server =
        MakeServerCertificate(authority, {"finnhub.io", "www.alphavantage.co", "localhost"});
    caPem = CertificatePem(*authority.certificate);
    // Clients must trust the authority written here to accept this server's certificate.
    if (!config.caFile.empty())
    {
        std::ofstream out(config.caFile, std::ios::binary | std::ios::trunc);
        out << caPem;
        out.close();
        if (!out)
            throw std::runtime_error("quotesim: cannot write " + config.caFile);
    }

    tls.reset(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (!tls || SSL_CTX_use_certificate(tls.get(), server.certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(tls.get(), server.key.get()) != 1)
        throw std::runtime_error("quotesim: cannot set up TLS");
    SSL_CTX_set_min_proto_version(tls.get(), TLS1_2_VERSION);
    SSL_CTX_set_client_hello_cb(
        tls.get(),
        [](SSL* ssl, int* alert, void* self) -> int
        {
            // A TLS 1.3 pre-shared key or a TLS 1.2 ticket: a session offered.
            const unsigned char* data = nullptr;
            size_t length = 0;
            // A session_ticket extension with no data only asks for a ticket, so only a non-empty
            // one counts as an offer; a pre-shared key extension always does.
            const bool offered =
                SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_psk, &data, &length) == 1 ||
                (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_session_ticket, &data, &length) == 1 &&
                 length > 0);
            if (offered && static_cast<Server*>(self)->refuseResumption.load())
            {
                *alert = SSL_AD_HANDSHAKE_FAILURE;
                return SSL_CLIENT_HELLO_ERROR;
            }
            return SSL_CLIENT_HELLO_SUCCESS;
        },
        this);

    // Stop writes to this eventfd to wake the listeners' poll at once.
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    try
    {
        if (config.httpPort >= 0)
        {
            httpFd = ListenOn(config.httpPort);
            httpPort = PortOf(httpFd);
        }
        if (config.httpsPort >= 0)
        {
            httpsFd = ListenOn(config.httpsPort);
            httpsPort = PortOf(httpsFd);
        }
    }
    catch (...)
    {
        // Reached when the HTTPS port cannot be bound after HTTP was, so the HTTP socket is closed
        // before rethrowing.
        if (httpFd >= 0)
            close(httpFd);
        close(wakeFd);
        throw;
    }
    // Listener threads start last, once every member they read is set up.
    if (httpFd >= 0)
        listeners.emplace_back([this] { Listen(httpFd, false); });
    if (httpsFd >= 0)
        listeners.emplace_back([this] { Listen(httpsFd, true); });
}

Server::~Server()
{
    Stop();
}

std::string Server::ConnectTo() const
{
    std::string rules;
    for (const char* host : {"finnhub.io", "www.alphavantage.co", "localhost"})
    {
        if (httpsPort > 0)
            rules += std::string(host) + ":443:127.0.0.1:" + std::to_string(httpsPort) + ",";
        if (httpPort > 0)
            rules += std::string(host) + ":80:127.0.0.1:" + std::to_string(httpPort) + ",";
    }
    if (!rules.empty())
        rules.pop_back();
    return rules;
}

std::vector<std::string> Server::RequestHeads() const
{
    std::lock_guard lock(mutex);
    // A copy is returned so callers can read it while workers keep recording.
    return heads;
}

std::vector<std::string> Server::RequestBodies() const
{
    std::lock_guard lock(mutex);
    return bodies;
}

size_t Server::RequestCount() const
{
    std::lock_guard lock(mutex);
    return heads.size();
}

size_t Server::ResumedHandshakes() const
{
    return resumed.load();
}

void Server::ForgetSessions()
{
    unsigned char keys[80];
    // Fresh random ticket keys leave tickets from before unreadable; flushing with a time a year
    // ahead drops every cached session. If RAND_bytes fails, only the cache is flushed.
    if (RAND_bytes(keys, sizeof keys) == 1)
        SSL_CTX_set_tlsext_ticket_keys(tls.get(), keys, sizeof keys);
    SSL_CTX_flush_sessions(tls.get(), std::time(nullptr) + 365L * 24 * 3600);
}

void Server::RefuseResumption(bool refuse)
{
    refuseResumption.store(refuse);
}

void Server::Stop()
{
    // Only the first call does the work, so the destructor may call it again.
    if (stopping.exchange(true))
        return;
    const std::uint64_t one = 1;
    // The eventfd is never read, so it stays readable and wakes every listener, not just one.
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    stopped.notify_all();
    // Listeners are joined first, so no new worker or socket can appear while the rest are shut
    // down.
    for (std::thread& listener : listeners)
        listener.join();
    {
        std::lock_guard lock(mutex);
        // Shutting down the sockets makes workers blocked in reads or writes return.
        for (int fd : openFds)
            shutdown(fd, SHUT_RDWR);
        stopped.notify_all();
    }
    Reap(true);
    // Listening sockets and the eventfd are closed only once no thread polls them.
    if (httpFd >= 0)
        close(httpFd);
    if (httpsFd >= 0)
        close(httpsFd);
    close(wakeFd);
}

void Server::Reap(bool all)
{
    std::vector<Worker> finished;
    {
        std::lock_guard lock(mutex);
        // Unfinished workers are kept at the front; with `all` the predicate is false for every
        // worker, so all are moved out.
        auto split = std::partition(workers.begin(), workers.end(),
                                    [all](const Worker& w) { return !all && !w.done->load(); });
        std::move(split, workers.end(), std::back_inserter(finished));
        workers.erase(split, workers.end());
    }
    // Joining happens outside the lock because a finishing worker's Connection takes `mutex` to
    // drop its socket.
    for (Worker& worker : finished)
        worker.thread.join();
}

bool Server::Pause(int ms)
{
    std::unique_lock lock(mutex);
    // True when the full time passed; false when the server is stopping, which callers take as the
    // signal to stop sending.
    return !stopped.wait_for(lock, std::chrono::milliseconds(ms),
                             [this] { return stopping.load(); });
}

void Server::Listen(int listenFd, bool secure)
{
    while (!stopping.load())
    {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // The one-second timeout rechecks `stopping`; a readable eventfd skips the accept so the
        // loop sees `stopping` is set.
        if (poll(fds, 2, 1000) <= 0 || fds[1].revents)
            continue;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Joins finished workers on each accept so the list does not grow with every connection.
        Reap(false);
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The lock is held until the socket is in openFds, so the worker's Connection cannot
        // remove it before it is added.
        std::lock_guard lock(mutex);
        try
        {
            workers.push_back(Worker{std::thread(
                                         [this, fd, secure, done]
                                         {
                                             Serve(fd, secure);
                                             done->store(true);
                                         }),
                                     done});
        }
        catch (const std::system_error&)
        {
            close(fd); // no thread to serve it: the client sees a closed connection
            continue;
        }
        openFds.insert(fd);
    }
}

// One connection's socket and TLS state; ending it closes both, with a
// TLS close_notify unless the end is to be abrupt.
struct Server::Connection
{
    Server& server;
    int fd;
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl{nullptr, SSL_free};
    // True until Serve sends a complete answer, so early returns close without a TLS close_notify.
    bool abrupt = true;

    Connection(Server& owner, int socket) : server(owner), fd(socket) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        if (ssl && !abrupt)
            SSL_shutdown(ssl.get());
        ssl.reset();
        {
            // Removed under the lock before close, so Stop never shuts down a descriptor number
            // that another open has taken.
            std::lock_guard lock(server.mutex);
            server.openFds.erase(fd);
        }
        close(fd);
    }
};

void Server::Serve(int fd, bool secure)
{
    // These timeouts also bound how long a blocking SSL_accept or Write may wait.
    timeval timeout{10, 0}; // a client that goes quiet cannot hold a thread for long
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    Connection connection(*this, fd);
    if (secure && !Handshake(connection))
        return;
    Stream stream(fd, connection.ssl.get());

    const std::optional<Request> request = ReadRequest(stream);
    if (!request)
        return;
    Record(request->head, request->body);

    // "GET target HTTP/1.1"
    const std::string& head = request->head;
    const size_t firstSpace = head.find(' ');
    const size_t secondSpace = head.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
    {
        // A request line without two spaces gets a 400 and a clean close.
        stream.Write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        connection.abrupt = false;
        return;
    }
    Answer answer =
        Route(std::string_view(head).substr(firstSpace + 1, secondSpace - firstSpace - 1));
    // An empty answer to a POST echoes the request body, so POST /echo sends back what it got.
    if (head.compare(0, firstSpace, "POST") == 0 && answer.body.empty())
        answer.body = request->body;
    const Fault& fault = answer.fault;

    if (fault.silent)
        return StaySilent(connection);
    if (fault.delayMs > 0 && !Pause(fault.delayMs))
        return;
    std::string_view payload = answer.body;
    // The head still announces the full size, so a 100-byte body with `short` or `cut` claims 100
    // bytes and sends 50; `cut` also ends without close_notify.
    if (fault.shortBody || fault.cut)
        payload = payload.substr(0, payload.size() / 2);
    const bool sent =
        stream.Write(HeadOf(answer.status, answer.contentType, answer.body.size(), fault)) &&
        SendBody(connection, payload, fault);
    connection.abrupt = fault.cut || !sent;
}

bool Server::Handshake(Connection& connection)
{
    connection.ssl.reset(SSL_new(tls.get()));
    SSL_set_fd(connection.ssl.get(), connection.fd);
    // SSL_accept blocks on the socket until the handshake ends or fails.
    if (SSL_accept(connection.ssl.get()) != 1)
        return false;
    if (SSL_session_reused(connection.ssl.get()))
        ++resumed;
    return true;
}

void Server::Record(const std::string& head, const std::string& body)
{
    std::lock_guard lock(mutex);
    heads.push_back(head);
    // Empty bodies are not kept, so entries here need not line up with the recorded heads.
    if (!body.empty())
        bodies.push_back(body);
}

// Says nothing until the client gives up or the server stops.
void Server::StaySilent(Connection& connection)
{
    Stream stream(connection.fd, connection.ssl.get());
    char buffer[4096];
    // Checks every 50 ms, for at most a minute, whether the client closed or the server is
    // stopping; any data the client sends is read and dropped.
    for (int waited = 0; waited < MAX_SILENCE_MS && !stopping.load(); waited += 50)
    {
        pollfd p{connection.fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && stream.Read(buffer, sizeof buffer) <= 0)
            break;
    }
}

// The body as the fault says: whole, chunked or in slow pieces.
bool Server::SendBody(Connection& connection, std::string_view payload, const Fault& fault)
{
    Stream stream(connection.fd, connection.ssl.get());
    bool ok = true;
    if (fault.chunked)
    {
        // Pieces of up to 7 bytes, one with a chunk extension.
        for (size_t at = 0; ok && at < payload.size(); at += 7)
        {
            const std::string_view piece = payload.substr(at, 7);
            char size[32];
            // Only the first chunk carries the extension: a 10-byte payload goes as "7;sim=1", 7
            // bytes, "3", 3 bytes, then "0" and a blank line. An empty payload sends only the last
            // chunk.
            std::snprintf(size, sizeof size, at == 0 ? "%zx;sim=1\r\n" : "%zx\r\n", piece.size());
            ok = stream.Write(std::string(size) + std::string(piece) + "\r\n");
            if (ok && fault.slowMs > 0)
                ok = Pause(fault.slowMs);
        }
        return ok && stream.Write("0\r\n\r\n");
    }
    if (fault.slowMs > 0)
    {
        for (size_t at = 0; ok && at < payload.size(); at += 16)
        {
            ok = stream.Write(payload.substr(at, 16));
            // No pause follows the last piece: 40 bytes go as 16, 16 and 8 with two pauses.
            if (ok && at + 16 < payload.size())
                ok = Pause(fault.slowMs);
        }
        return ok;
    }
    return stream.Write(payload);
}

Server::Answer Server::Route(std::string_view target)
{
    const size_t question = target.find('?');
    Query query;
    query.path = target.substr(0, question);
    query.params = ParseQuery(question == std::string_view::npos ? std::string_view()
                                                                 : target.substr(question + 1));
    // operator[] adds an empty entry when the parameter is absent, so a missing symbol reads as
    // "".
    query.symbol = query.params["symbol"];
    std::string faultSpec = query.params["sim"];
    // "AAPL~delay=100,short" gives the symbol AAPL, with its suffix added to any `sim` faults; an
    // empty `sim` leaves a leading empty item that ParseFault skips.
    if (const size_t tilde = query.symbol.find('~'); tilde != std::string::npos)
    {
        faultSpec += "," + query.symbol.substr(tilde + 1);
        query.symbol.resize(tilde);
    }
    query.fault = ParseFault(faultSpec);
    query.now = std::time(nullptr);
    // A symbol made stale on purpose answers as four days ago.
    if (query.fault.stale || std::find(config.staleSymbols.begin(), config.staleSymbols.end(),
                                       query.symbol) != config.staleSymbols.end())
        query.now = StaleMoment(query.now);

    Answer answer;
    // Checked before the other paths because AlphaVantage's market status also uses /query.
    if (query.path == "/api/v1/stock/market-status" ||
        (query.path == "/query" && query.params["function"] == "MARKET_STATUS"))
        answer = MarketStatusAnswer(query);
    else if (query.path == "/api/v1/quote" || query.path == "/api/v1/stock/candle" ||
             query.path == "/api/v1/stock/metric")
        answer = FinnHubAnswer(query);
    else if (query.path == "/query")
        answer = AlphaVantageAnswer(query);
    else if (query.path == "/echo")
        answer.contentType = "application/octet-stream";
    else
    {
        answer.status = 404;
        answer.body = "{\"error\":\"Not Found\"}";
    }
    answer.fault = query.fault;
    // A simulated status replaces any body the route built.
    if (answer.fault.status != 0)
    {
        answer.status = answer.fault.status;
        answer.body =
            "{\"error\":\"simulated status " + std::to_string(answer.fault.status) + "\"}";
    }
    if (answer.fault.bodyBytes >= 0)
    {
        const size_t wanted = static_cast<size_t>(answer.fault.bodyBytes);
        // Pads with spaces or cuts to the exact size: a 25-byte body with body=10 keeps its first
        // 10 bytes.
        while (answer.body.size() < wanted)
            answer.body += std::string(std::min<size_t>(wanted - answer.body.size(), 4096), ' ');
        answer.body.resize(wanted);
    }
    return answer;
}

Server::Answer Server::FinnHubAnswer(Query& query)
{
    Answer answer;
    const std::string& token = query.params["token"];
    const bool freeKey = !config.finnHubFreeKey.empty() && token == config.finnHubFreeKey;
    // An `empty` fault answers as the service does for a symbol it does not know.
    const bool unknown = query.fault.empty || query.symbol.empty();
    if (token != config.finnHubKey && !freeKey)
    {
        answer.status = 401;
        answer.body = "{\"error\":\"Invalid API key\"}";
    }
    else if (query.path == "/api/v1/quote")
        answer.body = unknown ? FinnHubEmptyQuoteJson() : FinnHubQuoteJson(query.symbol, query.now);
    else if (query.path == "/api/v1/stock/metric")
        answer.body = unknown ? FinnHubEmptyMetricJson(query.symbol)
                              : FinnHubMetricJson(query.symbol, query.now);
    else if (freeKey)
    {
        answer.status = 403;
        answer.body = FinnHubNoAccessJson();
    }
    else
        answer.body =
            unknown ? FinnHubNoDataJson()
                    : FinnHubCandleJson(query.symbol, std::atoll(query.params["from"].c_str()),
                                        std::atoll(query.params["to"].c_str()));
    return answer;
}

Server::Answer Server::AlphaVantageAnswer(Query& query)
{
    Answer answer;
    if (query.params["apikey"] != config.alphaVantageKey)
    {
        answer.status = 401;
        answer.body = "{\n    \"Error Message\": \"the parameter apikey is invalid or "
                      "missing.\"\n}";
    }
    else if (query.fault.limit ||
             (config.alphaVantageLimit > 0 && ++alphaVantageServed > config.alphaVantageLimit))
        answer.body = AlphaVantageInformationJson();
    else if (query.fault.note)
        answer.body = AlphaVantageNoteJson();
    else if (query.params["function"] != "TIME_SERIES_DAILY" || query.fault.empty ||
             query.symbol.empty())
        answer.body = AlphaVantageErrorJson();
    else
    {
        answer.contentType =
            query.params["datatype"] == "csv" ? "application/x-download" : "application/json";
        answer.body = AlphaVantageCsv(query.symbol, query.now);
    }
    return answer;
}

Server::Answer Server::MarketStatusAnswer(Query& query)
{
    Answer answer;
    if (query.path == "/query")
    {
        // AlphaVantage market status needs the key but does not count against the daily allowance.
        if (query.params["apikey"] != config.alphaVantageKey)
        {
            answer.status = 401;
            answer.body = "{\n    \"Error Message\": \"the parameter apikey is invalid or "
                          "missing.\"\n}";
        }
        else
            answer.body = AlphaVantageMarketStatusJson(query.now, config.marketSession);
        return answer;
    }
    const std::string& token = query.params["token"];
    // FinnHub's market status accepts either the full key or the free one.
    if (token != config.finnHubKey && token != config.finnHubFreeKey)
    {
        answer.status = 401;
        answer.body = "{\"error\":\"Invalid API key\"}";
    }
    else
        answer.body =
            FinnHubMarketStatusJson(query.now, config.marketSession, config.marketHoliday);
    return answer;
}

} // namespace quotesim
