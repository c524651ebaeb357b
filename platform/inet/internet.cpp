#include "platform/inet/internet.h"

#include "platform/inet/url.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform::inet
{

namespace
{

constexpr size_t FILL_BYTES = 16 * 1024;
constexpr size_t MAX_LINE_BYTES = 4096;

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A host name or address that can go into a request line and Host header.
bool IsValidHost(std::string_view host)
{
    if (host.empty() || host.size() > 255)
        return false;
    return std::all_of(host.begin(), host.end(),
                       [](char c)
                       {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '-' ||
                                  c == '.' || c == '_' || c == ':' || c == '[' || c == ']';
                       });
}

// host:port as it goes into a Host header or CONNECT line; IPv6 bracketed.
std::string Authority(const std::string& host, int port, bool withPort)
{
    const bool bracket = host.find(':') != std::string::npos && host.front() != '[';
    std::string out;
    if (bracket)
        out.push_back('[');
    out.append(host);
    if (bracket)
        out.push_back(']');
    if (withPort)
    {
        out.push_back(':');
        out.append(std::to_string(port));
    }
    return out;
}

// No CR or LF may reach a header line from a value.
std::string OneLine(std::string_view value)
{
    std::string out;
    for (char c : value)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

// The caller's header lines, each ending in CR LF; empty lines are dropped so
// that they cannot end the header block early.
std::string NormalizeHeaderLines(std::string_view text)
{
    std::string out;
    while (!text.empty())
    {
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        if (!Trim(line).empty())
        {
            out.append(line);
            out.append("\r\n");
        }
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// Just past the first empty line of `data`, whether CR LF or a lone LF ends
// it and the lines before it; npos while no empty line has come.
size_t HeadEnd(std::string_view data)
{
    for (size_t lineStart = 0;;)
    {
        const size_t lf = data.find('\n', lineStart);
        if (lf == std::string_view::npos)
            return std::string_view::npos;
        if (lf == lineStart || (lf == lineStart + 1 && data[lineStart] == '\r'))
            return lf + 1;
        lineStart = lf + 1;
    }
}

bool IsTokenChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// "HTTP/1.x NNN reason" (the reason may be missing): the status code, or
// empty when the line is not a status line of HTTP/1.
std::string StatusOf(std::string_view line)
{
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." ||
        !std::isdigit(static_cast<unsigned char>(line[7])) || line[8] != ' ' ||
        (line.size() > 12 && line[12] != ' '))
        return {};
    const std::string_view code = line.substr(9, 3);
    if (!std::all_of(code.begin(), code.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return {};
    return std::string(code);
}

// A whole head, up to and with its empty line: the status code and the
// header fields. False when any line is malformed: a NUL or a stray CR, a
// status line that is not HTTP/1, a first header line that starts with
// white space, a line without a colon or with a name that is no token.
bool ParseHead(std::string_view head, std::string& status,
               std::vector<std::pair<std::string, std::string>>& fields)
{
    while (!head.empty())
    {
        const size_t lf = head.find('\n');
        std::string_view line = head.substr(0, lf);
        head.remove_prefix(lf == std::string_view::npos ? head.size() : lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_of(std::string_view("\0\r", 2)) != std::string_view::npos)
            return false;
        if (line.empty())
            break;
        if (status.empty())
        {
            status = StatusOf(line);
            if (status.empty())
                return false;
            continue;
        }
        if (line.front() == ' ' || line.front() == '\t')
        {
            // An obsolete folded line continues the field before it.
            if (fields.empty())
                return false;
            fields.back().second.append(" ").append(Trim(line));
            continue;
        }
        const size_t colon = line.find(':');
        const std::string_view name = line.substr(0, colon);
        if (colon == std::string_view::npos || name.empty() ||
            !std::all_of(name.begin(), name.end(), IsTokenChar))
            return false;
        fields.emplace_back(std::string(name), std::string(Trim(line.substr(colon + 1))));
    }
    return !status.empty();
}

} // namespace

namespace
{
// Built on first use: the application object names itself during static
// initialisation, possibly before this file's objects exist.
struct AgentSlot
{
    std::mutex mutex;
    std::string agent;
};

AgentSlot& DefaultAgentSlot()
{
    static AgentSlot slot;
    return slot;
}
} // namespace

void SetDefaultUserAgent(std::string agent)
{
    AgentSlot& slot = DefaultAgentSlot();
    const std::lock_guard lock(slot.mutex);
    slot.agent = std::move(agent);
}

std::string DefaultUserAgent()
{
    AgentSlot& slot = DefaultAgentSlot();
    const std::lock_guard lock(slot.mutex);
    return slot.agent;
}

// ---------------------------------------------------------------- Session

Session::Session(std::string agentText, std::string proxy) : agent(OneLine(agentText))
{
    std::string_view text = Trim(proxy);
    if (text.size() >= 7 && EqualNoCase(text.substr(0, 7), "http://"))
        text.remove_prefix(7);
    if (const size_t slash = text.find('/'); slash != std::string_view::npos)
        text = text.substr(0, slash);
    if (text.empty())
        return;
    const size_t bracket = text.find(']');
    const size_t colon = text.rfind(':');
    proxyPort = 80;
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket))
    {
        int port = 0;
        const std::string_view digits = text.substr(colon + 1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (error == std::errc() && end == digits.data() + digits.size() && port > 0 &&
            port < 65536)
            proxyPort = port;
        text = text.substr(0, colon);
    }
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    proxyHost = std::string(text);
}

void Session::SetProxyUser(std::string user)
{
    std::lock_guard lock(mutex);
    proxyUser = std::move(user);
}

void Session::SetProxyPassword(std::string password)
{
    std::lock_guard lock(mutex);
    proxyPassword = std::move(password);
}

std::string Session::ProxyAuthorization() const
{
    std::lock_guard lock(mutex);
    if (proxyHost.empty() || (proxyUser.empty() && proxyPassword.empty()))
        return {};
    return "Basic " + Base64(proxyUser + ":" + proxyPassword);
}

bool Session::Register(const std::shared_ptr<Link>& link)
{
    std::lock_guard lock(mutex);
    if (closed)
        return false;
    std::erase_if(links, [](const std::weak_ptr<Link>& weak) { return weak.expired(); });
    links.push_back(link);
    return true;
}

void Session::Close()
{
    std::vector<std::weak_ptr<Link>> toCancel;
    {
        std::lock_guard lock(mutex);
        closed = true;
        toCancel.swap(links);
    }
    for (const std::weak_ptr<Link>& weak : toCancel)
        if (std::shared_ptr<Link> link = weak.lock())
            link->Cancel();
}

bool Session::IsClosed() const
{
    std::lock_guard lock(mutex);
    return closed;
}

bool Session::Open(Link& link, const std::string& host, int port, bool secure,
                   const std::string& authorization) const
{
    if (proxyHost.empty())
    {
        Endpoint target{host, port};
        if (const char* rules = std::getenv("BRINDLE_CONNECT_TO"); rules && *rules)
            if (std::optional<Endpoint> redirected = ConnectToOverride(host, port, rules))
                target = *redirected;
        return link.ConnectTcp(target.host, target.port) && (!secure || link.StartTls(host, port));
    }
    if (!link.ConnectTcp(proxyHost, proxyPort))
        return false;
    if (!secure)
        return true;
    // A tunnel through the proxy, then TLS end to end with the host.
    const std::string target = Authority(host, port, true);
    std::string head = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!agent.empty())
        head += "User-Agent: " + agent + "\r\n";
    if (!authorization.empty())
        head += "Proxy-Authorization: " + authorization + "\r\n";
    head += "\r\n";
    if (!link.WriteAll(head))
        return false;
    // Read the proxy's answer byte by byte: nothing after it may be
    // swallowed, the TLS handshake follows on the same stream.
    std::string answer;
    while (HeadEnd(answer) == std::string::npos)
    {
        char c = 0;
        size_t got = 0;
        if (answer.size() >= MAX_HEADER_BYTES || link.Read(&c, 1, got) != ReadResult::Data ||
            got != 1)
            return false;
        answer.push_back(c);
    }
    std::string status;
    std::vector<std::pair<std::string, std::string>> fields;
    return ParseHead(answer, status, fields) && status[0] == '2' && link.StartTls(host, port);
}

std::shared_ptr<Connection> Session::Connect(const std::string& host, int port, bool secure,
                                             Failure* why)
{
    Failure ignored;
    Failure& failure = why ? *why : ignored;
    failure = {};
    if (!IsValidHost(host) || port <= 0 || port > 65535)
    {
        failure = Failure{FailureKind::Connect, "not a valid host or port"};
        return nullptr;
    }
    const std::string authorization = ProxyAuthorization();
    for (int attempt = 0;; ++attempt)
    {
        auto link = std::make_shared<Link>();
        if (!Register(link))
        {
            failure = Failure{FailureKind::Cancelled, "cancelled"};
            return nullptr;
        }
        if (Open(*link, host, port, secure, authorization))
            return std::make_shared<Connection>(
                link, host, port, secure, !secure && !proxyHost.empty(), agent, authorization);
        failure = link->LastFailure() ? link->LastFailure()
                                      : Failure{FailureKind::Connect, "the connection failed"};
        // A handshake that offered the session of an earlier one and failed:
        // once more, on a new connection, with a full handshake.
        if (attempt > 0 || !link->ResumptionFailed())
            return nullptr;
    }
}

// ---------------------------------------------------------------- Connection

Connection::Connection(std::shared_ptr<Link> socketLink, std::string hostName, int portNumber,
                       bool tls, bool proxied, std::string userAgent, std::string authorization)
    : link(std::move(socketLink)), host(std::move(hostName)), port(portNumber), secure(tls),
      viaProxy(proxied), agent(std::move(userAgent)), proxyAuthorization(std::move(authorization))
{
}

// ---------------------------------------------------------------- Request

Request::Request(std::shared_ptr<Connection> on, std::string method, std::string target)
    : connection(std::move(on)), verb(std::move(method)), path(std::move(target))
{
}

bool Request::Send(std::string_view extraHeaders, std::string_view body)
{
    if (sent)
        return false;
    sent = true;
    const Connection& c = *connection;
    const int defaultPort = c.Secure() ? 443 : 80;
    const std::string hostHeader = Authority(c.Host(), c.Port(), c.Port() != defaultPort);

    std::string head = verb + " ";
    if (c.ViaProxy())
        head += "http://" + hostHeader;
    head += EscapeRequestTarget(path) + " HTTP/1.1\r\n";
    head += "Host: " + hostHeader + "\r\n";
    if (!c.Agent().empty())
        head += "User-Agent: " + c.Agent() + "\r\n";
    if (c.ViaProxy() && !c.ProxyAuthorization().empty())
        head += "Proxy-Authorization: " + c.ProxyAuthorization() + "\r\n";
    head += "Accept: */*\r\n";
    head += "Connection: close\r\n";
    if (!body.empty() || verb == "POST")
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += NormalizeHeaderLines(extraHeaders);
    head += "\r\n";
    head.append(body);

    // A server may answer and close before reading everything we send (an
    // early 401, say): its answer still counts.
    const bool written = c.GetLink()->WriteAll(head);
    if (!ReadHead())
    {
        failed = true;
        // The link's failure, else an answer that was no HTTP head.
        Fail(FailureKind::Response, "no valid response head");
        return false;
    }
    return written || !statusText.empty() || Fail(FailureKind::Send, "not sent");
}

bool Request::Fill()
{
    if (streamEnded)
        return false;
    if (bufferedPos > 0 && bufferedPos == buffered.size())
    {
        buffered.clear();
        bufferedPos = 0;
    }
    else if (bufferedPos > FILL_BYTES)
    {
        buffered.erase(0, bufferedPos);
        bufferedPos = 0;
    }
    const size_t old = buffered.size();
    buffered.resize(old + FILL_BYTES);
    buffered.resize(old + Receive(buffered.data() + old, FILL_BYTES));
    return buffered.size() > old;
}

size_t Request::Receive(char* into, size_t size)
{
    if (streamEnded)
        return 0;
    size_t got = 0;
    const ReadResult result = connection->GetLink()->Read(into, size, got);
    if (result == ReadResult::Data && got > 0)
        return got;
    streamEnded = true;
    lastEnd = result;
    return 0;
}

bool Request::ReadLine(std::string& line)
{
    for (;;)
    {
        const size_t newline = buffered.find('\n', bufferedPos);
        if (newline != std::string::npos)
        {
            if (newline - bufferedPos > MAX_LINE_BYTES)
                return false;
            line.assign(buffered, bufferedPos, newline - bufferedPos);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            bufferedPos = newline + 1;
            return true;
        }
        if (buffered.size() - bufferedPos > MAX_LINE_BYTES || !Fill())
            return false;
    }
}

bool Request::ReadHead()
{
    if (!ReadFinalHead())
        return false;
    ChooseFraming();
    return true;
}

bool Request::ReadFinalHead()
{
    size_t headBytes = 0; // of this head and the interim ones before it
    for (;;)              // interim 1xx answers come before the real one
    {
        // Collect the whole head first, within the header limit.
        size_t headEnd = std::string::npos;
        while ((headEnd = HeadEnd(std::string_view(buffered).substr(bufferedPos))) ==
               std::string::npos)
        {
            if (buffered.size() - bufferedPos > MAX_HEADER_BYTES || !Fill())
                return false;
        }
        headBytes += headEnd;
        if (headBytes > MAX_HEADER_BYTES)
            return false;
        const std::string_view head(buffered.data() + bufferedPos, headEnd);
        bufferedPos += headEnd;

        std::string status;
        std::vector<std::pair<std::string, std::string>> fields;
        if (!ParseHead(head, status, fields))
            return false;
        if (status[0] == '1' && status != "101")
            continue;
        headers = std::move(fields);
        statusText = std::move(status);
        return true;
    }
}

namespace
{

// The codings of every Transfer-Encoding line, in order; nothing when there
// is no such line (an empty list when the lines name none).
std::optional<std::vector<std::string_view>>
TransferCodings(const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::optional<std::vector<std::string_view>> codings;
    for (const auto& [name, text] : headers)
    {
        if (!EqualNoCase(name, "Transfer-Encoding"))
            continue;
        if (!codings)
            codings.emplace();
        for (std::string_view list = text; !list.empty();)
        {
            const size_t comma = list.find(',');
            if (const std::string_view coding = Trim(list.substr(0, comma)); !coding.empty())
                codings->push_back(coding);
            list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
        }
    }
    return codings;
}

} // namespace

void Request::ChooseFraming()
{
    const int code = std::atoi(statusText.c_str());
    if (verb == "HEAD" || code == 204 || code == 304)
    {
        framing = Framing::None;
        lengthIgnored = code == 204 || code == 304; // they have no body to measure
    }
    else if (const auto codings = TransferCodings(headers))
    {
        // Transfer codings override any Content-Length. Chunked alone is the
        // one this client decodes: a last coding other than chunked leaves no
        // framing, and one under chunked no body it could hand out as sent.
        lengthIgnored = true;
        framing = Framing::Chunked;
        if (codings->size() != 1 || !EqualNoCase(codings->front(), "chunked"))
        {
            failed = true;
            Fail(FailureKind::Response, "a transfer coding other than chunked");
        }
    }
    else
        FrameByContentLength();
}

void Request::FrameByContentLength()
{
    bool haveLength = false;
    for (const auto& [name, text] : headers)
    {
        if (!EqualNoCase(name, "Content-Length"))
            continue;
        std::uint64_t length = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
            (haveLength && length != remaining))
        {
            failed = true; // unreadable or conflicting lengths: no safe framing
            Fail(FailureKind::Response, "an unreadable Content-Length");
            break;
        }
        haveLength = true;
        remaining = length;
    }
    framing = haveLength ? Framing::Length : Framing::UntilClose;
    if (haveLength && remaining > MAX_BODY_BYTES)
    {
        failed = true;
        Fail(FailureKind::Response, "the body is too big");
    }
}

bool Request::QueryHeader(std::string_view name, std::string& value) const
{
    for (const auto& [field, text] : headers)
        if (EqualNoCase(field, name))
        {
            value = text;
            return true;
        }
    return false;
}

bool Request::QueryStatusCode(std::string& text) const
{
    if (statusText.empty())
        return false;
    text = statusText;
    return true;
}

bool Request::QueryContentLength(std::string& text) const
{
    return !lengthIgnored && QueryHeader("Content-Length", text);
}

size_t Request::TakeBuffered(char* buffer, size_t size)
{
    const size_t n = std::min(size, buffered.size() - bufferedPos);
    std::copy_n(buffered.data() + bufferedPos, n, buffer);
    bufferedPos += n;
    return n;
}

size_t Request::ReadRaw(char* buffer, size_t size)
{
    return bufferedPos < buffered.size() ? TakeBuffered(buffer, size) : Receive(buffer, size);
}

bool Request::ReadChunked(char* buffer, size_t size, size_t& count)
{
    for (;;)
    {
        if (remaining > 0)
        {
            if (bufferedPos == buffered.size() && !Fill())
                return false;
            count =
                TakeBuffered(buffer, static_cast<size_t>(std::min<std::uint64_t>(size, remaining)));
            remaining -= count;
            return true;
        }
        std::string line;
        if (!chunkDataDone)
        {
            if (!ReadLine(line) || !line.empty())
                return false;
            chunkDataDone = true;
        }
        if (!ReadLine(line))
            return false;
        const std::string_view sizeText = Trim(std::string_view(line).substr(0, line.find(';')));
        std::uint64_t chunk = 0;
        auto [end, error] =
            std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), chunk, 16);
        if (sizeText.empty() || error != std::errc() || end != sizeText.data() + sizeText.size())
            return false;
        if (chunk == 0)
        {
            // Trailer lines up to the blank line, within the header limit.
            size_t trailerBytes = 0;
            do
            {
                if (!ReadLine(line) || (trailerBytes += line.size() + 2) > MAX_HEADER_BYTES)
                    return false;
            } while (!line.empty());
            finished = true;
            count = 0;
            return true;
        }
        if (chunk > MAX_BODY_BYTES)
            return false;
        remaining = chunk;
        chunkDataDone = false;
    }
}

bool Request::Read(char* buffer, size_t size, size_t& count)
{
    count = 0;
    if (!sent || statusText.empty() || failed || connection->GetLink()->Cancelled())
    {
        failed = true;
        return Fail(FailureKind::Response, "no answer to read");
    }
    if (finished || size == 0)
        return true;
    size = std::min(size, MAX_READ_BYTES);
    bool ok = true;
    switch (framing)
    {
    case Framing::None:
        finished = true;
        break;
    case Framing::Length:
        if (remaining == 0)
        {
            finished = true;
            break;
        }
        count = ReadRaw(buffer, static_cast<size_t>(std::min<std::uint64_t>(size, remaining)));
        ok = count > 0; // else the body stopped before its announced length
        remaining -= count;
        break;
    case Framing::Chunked:
        ok = ReadChunked(buffer, size, count);
        break;
    case Framing::UntilClose:
        count = ReadRaw(buffer, size);
        if (count == 0)
        {
            // Only a clean end is the end of such a body; a TLS stream cut
            // without close_notify may have lost its tail.
            ok = lastEnd == ReadResult::End;
            finished = ok;
        }
        break;
    }
    if (ok)
    {
        delivered += count;
        if (delivered > MAX_BODY_BYTES)
            ok = false;
    }
    if (!ok)
    {
        failed = true;
        count = 0;
        Fail(FailureKind::Receive,
             delivered > MAX_BODY_BYTES ? "the body is too big" : "the body ended short");
    }
    if (finished)
        connection->GetLink()->EndCleanly();
    return ok;
}

bool Request::Fail(FailureKind kind, std::string text)
{
    if (failure)
        return false;
    const Link& link = *connection->GetLink();
    if (link.Cancelled())
        failure = Failure{FailureKind::Cancelled, "cancelled"};
    else if (link.LastFailure())
        failure = link.LastFailure();
    else
        failure = Failure{kind, std::move(text)};
    return false;
}

} // namespace platform::inet
