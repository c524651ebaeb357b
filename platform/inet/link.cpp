/*
 * Link holds one non-blocking TCP socket, and OpenSSL TLS on it when StartTls has run, for a
 * single connection: ConnectTcp resolves the host and tries each address, StartTls does a verified
 * handshake over the same descriptor, and WriteAll and Read loop over non-blocking calls. Each
 * blocking wait polls the socket or lookup together with wakeFd, so Cancel from another thread
 * makes the waiting call return. Fail keeps only the first failure, turned into Cancelled once the
 * link is cancelled, and always returns false so callers can return it directly.
 */
#include "platform/inet/link.h"

#include "platform/inet/tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::inet
{

namespace
{

// Lets a unique_ptr free the address list on every return path of ConnectTcp.
struct AddrInfoDeleter
{
    void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

bool IsIpLiteral(const std::string& host)
{
    // An in6_addr is big enough for either family's result; only the return value matters.
    in6_addr buffer{};
    return inet_pton(AF_INET, host.c_str(), &buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), &buffer) == 1;
}

// TLS writes go through write(), which raises SIGPIPE when the peer has
// gone; a server hanging up must fail the request, not end the program.
void IgnoreBrokenPipes()
{
    // The signal disposition is process-wide, so it is set once, on the first Link built.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

} // namespace

// When eventfd fails, wakeFd is -1 and WaitReady then refuses to wait at all.
Link::Link() : wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    IgnoreBrokenPipes();
}

Link::~Link()
{
    if (ssl)
        SSL_free(ssl);
    if (fd >= 0)
        close(fd);
    if (wakeFd >= 0)
        close(wakeFd);
}

// Under the mutex so that RegisterSocket cannot swap fd meanwhile. shutdown, not close, keeps the
// number valid for a thread blocked on it; the eventfd counter is never drained, so every later
// poll on wakeFd returns at once.
void Link::Cancel()
{
    std::lock_guard lock(mutex);
    cancelled.store(true, std::memory_order_release);
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
    if (wakeFd >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    }
}

// Closes the socket of an earlier address tried. Returns false if Cancel came first, since that
// Cancel had no socket to shut down; the descriptor is still kept and closed later.
bool Link::RegisterSocket(int newFd)
{
    std::lock_guard lock(mutex);
    if (fd >= 0)
        close(fd);
    fd = newFd;
    return !cancelled.load(std::memory_order_acquire);
}

bool Link::Fail(FailureKind kind, std::string text)
{
    if (failure)
        return false;
    if (Cancelled())
        failure = Failure{FailureKind::Cancelled, "cancelled"};
    else
        failure = Failure{kind, std::move(text)};
    return false;
}

bool Link::FailWithErrno(FailureKind kind, int error)
{
    // An errno of 0 becomes EIO so the message names some error.
    return Fail(kind, std::system_category().message(error != 0 ? error : EIO));
}

bool Link::WaitReady(short events)
{
    for (;;)
    {
        if (Cancelled() || wakeFd < 0)
            return false;
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        // No timeout: only readiness, an error or cancellation ends the wait.
        const int ready = poll(fds, 2, -1);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (Cancelled() || fds[1].revents != 0)
            return false;
        // POLLERR and POLLHUP count too; the following call reports them.
        if (fds[0].revents != 0)
            return true; // readiness or an error the next call reports
    }
}

// A name lookup on a helper thread of its own, so that the worker waiting for
// it can be cut short like any other blocking step. The helper owns its
// share of the state and frees what is left when nobody waits any more.
struct Link::Lookup
{
    // Shared by the worker and the helper thread; whoever lets go last frees a late result and
    // doneFd.
    std::mutex mutex;
    addrinfo* result = nullptr;
    int code = 0; // getaddrinfo's result
    bool done = false;
    int doneFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    ~Lookup()
    {
        if (result)
            freeaddrinfo(result);
        if (doneFd >= 0)
            close(doneFd);
    }
};

addrinfo* Link::Resolve(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const std::string service = std::to_string(port);
    // A numeric address resolves without blocking, so no helper thread is needed.
    if (IsIpLiteral(host))
    {
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        if (const int code = getaddrinfo(host.c_str(), service.c_str(), &hints, &found))
        {
            Fail(FailureKind::Lookup, gai_strerror(code));
            return nullptr;
        }
        return found;
    }
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    auto lookup = std::make_shared<Lookup>();
    // No failure is recorded here; ConnectTcp then records "no address".
    if (lookup->doneFd < 0)
        return nullptr;
    try
    {
        // host, service and hints are copied into the lambda so the thread never touches this
        // frame after Resolve returns.
        std::thread(
            [lookup, host, service, hints]
            {
                addrinfo* found = nullptr;
                const int code = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
                if (code != 0)
                    found = nullptr;
                std::lock_guard lock(lookup->mutex);
                lookup->result = found;
                lookup->code = code;
                lookup->done = true;
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written = write(lookup->doneFd, &one, sizeof one);
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }
    for (;;)
    {
        {
            std::lock_guard lock(lookup->mutex);
            // Recorded before returning null; because Fail keeps the first failure, ConnectTcp's
            // own "no address" does not replace the resolver's message.
            if (lookup->done && !lookup->result)
                Fail(FailureKind::Lookup, gai_strerror(lookup->code));
            // exchange leaves null behind so the Lookup destructor does not free what the caller
            // now owns.
            if (lookup->done)
                return std::exchange(lookup->result, nullptr);
        }
        // The helper may still be running; its copy of the shared_ptr keeps Lookup alive until it
        // finishes.
        if (Cancelled())
        {
            Fail(FailureKind::Cancelled, "cancelled");
            return nullptr;
        }
        pollfd fds[2] = {{lookup->doneFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // An interrupted poll just loops; the done flag is rechecked under the mutex.
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return nullptr;
    }
}

bool Link::AdoptSocket(int connectedFd)
{
    // On failure the descriptor is closed here; on success it passes to the link whatever
    // RegisterSocket returns.
    const int flags = fcntl(connectedFd, F_GETFL);
    if (flags < 0 || fcntl(connectedFd, F_SETFL, flags | O_NONBLOCK) != 0)
    {
        close(connectedFd);
        return false;
    }
    fcntl(connectedFd, F_SETFD, FD_CLOEXEC);
    return RegisterSocket(connectedFd);
}

bool Link::ConnectTcp(const std::string& host, int port)
{
    if (Cancelled() || host.empty())
        return Fail(FailureKind::Connect, "no host");
    addrinfo* found = Resolve(host, port);
    if (!found)
        return Fail(FailureKind::Lookup, "no address");
    const std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);

    int lastError = 0; // of the last address tried
    // Addresses in getaddrinfo's order; the first that connects wins.
    for (addrinfo* ai = found; ai; ai = ai->ai_next)
    {
        const int sock =
            socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (sock < 0)
        {
            lastError = errno;
            continue;
        }
        // Registered before connecting so that a Cancel during the wait shuts this socket down.
        if (!RegisterSocket(sock))
            return Fail(FailureKind::Cancelled, "cancelled");
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A non-blocking connect returns 0 only when it completes at once.
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
            return true;
        if (errno != EINPROGRESS)
        {
            lastError = errno;
            continue;
        }
        if (!WaitReady(POLLOUT))
            return Fail(FailureKind::Cancelled, "cancelled");
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the outcome of the pending connect; 0 means connected.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return !Cancelled() || Fail(FailureKind::Cancelled, "cancelled");
        lastError = error;
    }
    // The error of the last address tried is the one reported, e.g. a refusal.
    return FailWithErrno(FailureKind::Connect, lastError);
}

template <typename Call> Link::TlsResult Link::CallTls(Call call)
{
    // Runs one OpenSSL call to completion on the non-blocking socket, waiting in whichever
    // direction SSL_get_error asks for; a write may need to read first.
    for (;;)
    {
        if (Cancelled())
            return TlsResult::Failed;
        // SSL_get_error consults the error queue, so stale entries must go before each call.
        ERR_clear_error();
        const int result = call();
        if (result == 1)
            return TlsResult::Done;
        switch (SSL_get_error(ssl, result))
        {
        case SSL_ERROR_WANT_READ:
            if (!WaitReady(POLLIN))
                return TlsResult::Failed;
            break;
        case SSL_ERROR_WANT_WRITE:
            if (!WaitReady(POLLOUT))
                return TlsResult::Failed;
            break;
        case SSL_ERROR_ZERO_RETURN:
            return TlsResult::Closed;
        case SSL_ERROR_SSL:
        {
            const unsigned long error = ERR_peek_error();
            // The peer closed TCP without close_notify; Read reports this as AbruptEnd rather than
            // a clean end.
            if (ERR_GET_REASON(error) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
                return TlsResult::Cut;
            const char* reason = ERR_reason_error_string(error);
            tlsError = reason ? reason : "TLS failed";
            return TlsResult::Failed;
        }
        case SSL_ERROR_SYSCALL:
            // SYSCALL with errno 0 means the connection closed underneath.
            tlsError = errno != 0 ? std::system_category().message(errno) : "connection closed";
            return TlsResult::Failed;
        default:
            tlsError = "TLS failed";
            return TlsResult::Failed;
        }
    }
}

bool Link::StartTls(const std::string& host, int port)
{
    if (Cancelled() || fd < 0)
        return false;
    tls = ClientTls::Current();
    if (!tls)
        return Fail(FailureKind::Tls, "no trusted certificates could be read");
    ssl = SSL_new(tls->Context());
    if (!ssl)
        return Fail(FailureKind::Tls, "TLS could not be set up");
    SSL_set_fd(ssl, fd);
    SSL_set_connect_state(ssl);
    // The name is sent as SNI only for host names; SSL_set1_host checks the certificate for names
    // and addresses alike.
    if (!IsIpLiteral(host))
        SSL_set_tlsext_host_name(ssl, host.c_str());
    if (SSL_set1_host(ssl, host.c_str()) != 1)
        return Fail(FailureKind::Tls, "TLS could not be set up");
    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    sessionKey = host + ":" + std::to_string(port);
    // A key of "host:port" means a session is reused only for the same host and port.
    const bool offered = tls->Resume(ssl, sessionKey);

    const bool shaken = CallTls([this] { return SSL_do_handshake(ssl); }) == TlsResult::Done;
    // Read even after a failed handshake, so a certificate problem is reported with its own
    // reason.
    const long verified = SSL_get_verify_result(ssl);
    if (shaken && verified == X509_V_OK && !Cancelled())
        return true;
    // A handshake that failed with a session offered, not because of the certificate: the cached
    // session is dropped and resumptionFailed lets Session::Connect retry once with a full
    // handshake.
    if (!shaken && offered && !Cancelled() && verified == X509_V_OK)
    {
        tls->Forget(sessionKey);
        resumptionFailed = true;
    }
    if (verified != X509_V_OK)
        return Fail(FailureKind::Tls, X509_verify_cert_error_string(verified));
    return Fail(FailureKind::Tls, tlsError.empty() ? "TLS handshake failed" : tlsError);
}

void Link::EndCleanly()
{
    if (ssl)
    {
        // In quiet mode SSL_shutdown sends no close_notify and waits for none, so it cannot block
        // here.
        SSL_set_quiet_shutdown(ssl, 1);
        SSL_shutdown(ssl);
    }
}

bool Link::WriteAll(std::string_view data)
{
    if (fd < 0)
        return Fail(FailureKind::Send, "not connected");
    while (!data.empty())
    {
        if (Cancelled())
            return Fail(FailureKind::Cancelled, "cancelled");
        if (ssl)
        {
            size_t written = 0;
            if (CallTls([&] { return SSL_write_ex(ssl, data.data(), data.size(), &written); }) !=
                TlsResult::Done)
                return Fail(FailureKind::Send, tlsError);
            // Only what OpenSSL reports written is removed; the loop sends the rest.
            data.remove_prefix(written);
        }
        else
        {
            // MSG_NOSIGNAL spares plain sends the SIGPIPE; TLS writes rely on IgnoreBrokenPipes.
            const ssize_t written = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (written > 0)
                data.remove_prefix(static_cast<size_t>(written));
            else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                if (!WaitReady(POLLOUT))
                    return Fail(FailureKind::Cancelled, "cancelled");
            }
            else if (written < 0 && errno == EINTR)
                continue;
            else
                return FailWithErrno(FailureKind::Send, errno);
        }
    }
    return true;
}

// Data always comes with count above 0; End is a clean close, AbruptEnd a TLS stream cut without
// close_notify, Failed anything else, cancellation included.
ReadResult Link::Read(char* buffer, size_t size, size_t& count)
{
    count = 0;
    if (fd < 0)
        return ReadResult::Failed;
    for (;;)
    {
        if (Cancelled())
            return ReadResult::Failed;
        if (ssl)
        {
            switch (CallTls([&] { return SSL_read_ex(ssl, buffer, size, &count); }))
            {
            case TlsResult::Done:
                return ReadResult::Data;
            case TlsResult::Closed:
                return ReadResult::End;
            case TlsResult::Cut:
                // After Cancel the cut comes from our own shutdown, not the peer.
                return Cancelled() ? ReadResult::Failed : ReadResult::AbruptEnd;
            case TlsResult::Failed:
                Fail(FailureKind::Receive, tlsError);
                return ReadResult::Failed;
            }
        }
        else
        {
            const ssize_t got = recv(fd, buffer, size, 0);
            if (got > 0)
            {
                count = static_cast<size_t>(got);
                return ReadResult::Data;
            }
            if (got == 0)
                return Cancelled() ? ReadResult::Failed : ReadResult::End;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
            {
                if (!WaitReady(POLLIN))
                    return ReadResult::Failed;
            }
            else if (errno != EINTR)
            {
                FailWithErrno(FailureKind::Receive, errno);
                return ReadResult::Failed;
            }
        }
    }
}

} // namespace platform::inet
