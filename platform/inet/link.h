// One network connection of the HTTP client: a TCP socket, TLS on top when
// asked, and a way for another thread to cut short whatever blocking call a
// worker is making on it.
//
// Every blocking step waits in poll() on the socket and on a wake-up
// descriptor. Cancel() (any thread) sets a flag, shuts the socket down with
// shutdown(SHUT_RDWR) and signals the wake-up descriptor, so a worker blocked
// in connect, handshake, send or receive returns at once. Cancel() never
// closes the descriptor or frees the TLS state: that happens in the
// destructor, which runs when the last owner (the handle or a worker still
// using it) lets go, so a descriptor number is never reused under a worker.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

typedef struct ssl_st SSL;
struct addrinfo;

namespace platform::inet
{

class ClientTls;

// Why a step of the client failed: which step, and the system's own words
// for it ("Connection refused", "certificate has expired").
enum class FailureKind
{
    None,
    Lookup,    // the host name could not be looked up
    Connect,   // no connection to the host
    Tls,       // the TLS handshake or the certificate's verification failed
    Send,      // the request could not be sent whole
    Receive,   // the connection failed while the answer came
    Response,  // the answer broke the rules of HTTP or this client's limits
    Cancelled, // the handle was closed under the call
};

struct Failure
{
    FailureKind kind = FailureKind::None;
    std::string text;

    explicit operator bool() const { return kind != FailureKind::None; }
};

enum class ReadResult
{
    Data,      // bytes were read
    End,       // the peer ended the stream cleanly
    AbruptEnd, // a TLS stream ended without close_notify
    Failed     // error or cancelled
};

class Link
{
public:
    Link();
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Any thread: makes the current and every later blocking call fail.
    void Cancel();
    bool Cancelled() const { return cancelled.load(std::memory_order_acquire); }

    // Worker side. Each returns false on failure or cancellation.
    bool ConnectTcp(const std::string& host, int port);
    // Takes over a socket that is already connected (one end of a socket
    // pair, in tests and fuzzers) as if ConnectTcp had made it.
    bool AdoptSocket(int connectedFd);
    // TLS with SNI, verifying the chain against the trusted certificates and
    // the certificate against `host`. Offers the session of an earlier
    // handshake with host:port when one is kept, so the certificate work is
    // skipped; a server that does not take it makes a full handshake.
    bool StartTls(const std::string& host, int port);
    // After a failed StartTls: the handshake offered a kept session and
    // failed on something other than the certificate. The session is
    // forgotten, so a new link can try a full handshake.
    bool ResumptionFailed() const { return resumptionFailed; }
    bool WriteAll(std::string_view data);
    // The exchange on this link ended as it should: its TLS session stays
    // good for resumption after the link is gone (with no close_notify sent,
    // the connection is closed by the server anyway).
    void EndCleanly();
    ReadResult Read(char* buffer, size_t size, size_t& count);

    bool Secure() const { return ssl != nullptr; }

    // Worker side: the first failure of a call on this link, or none.
    const Failure& LastFailure() const { return failure; }

private:
    struct Lookup;
    // The addresses of host:port (freeaddrinfo them); null on failure or
    // cancellation.
    ::addrinfo* Resolve(const std::string& host, int port);
    bool WaitReady(short events);

    enum class TlsResult
    {
        Done,   // the call succeeded
        Closed, // the peer sent close_notify
        Cut,    // the stream ended without close_notify
        Failed  // error or cancelled
    };
    // Runs one TLS call (handshake, read or write) until it succeeds or
    // fails, waiting on the socket whenever TLS wants to read or write.
    template <typename Call> TlsResult CallTls(Call call);
    bool RegisterSocket(int newFd);
    // Records the first failure (a cancelled link's as cancelled); false.
    bool Fail(FailureKind kind, std::string text);
    bool FailWithErrno(FailureKind kind, int error);

    std::atomic<bool> cancelled{false};
    std::mutex mutex; // guards fd against Cancel() from another thread
    int fd = -1;
    int wakeFd = -1;
    std::shared_ptr<ClientTls> tls; // outlives ssl, which calls back into it
    std::string sessionKey;         // host:port, read by tls while ssl lives
    SSL* ssl = nullptr;
    bool resumptionFailed = false;
    Failure failure;
    std::string tlsError; // the TLS library's words for its last failed call
};

} // namespace platform::inet
