// The TLS settings of client connections: TLS 1.2 or later, the trusted
// certificates from SSL_CERT_FILE when set, else the system's store. The
// context is made once and made again only when SSL_CERT_FILE names another
// file or the file changed, because loading a store costs far more than a
// handshake.
//
// The context also keeps, per host and port, the last session a verified
// handshake brought (a TLS 1.3 ticket or a TLS 1.2 session), so that the next
// connection there can resume it and skip the certificate work. Sessions
// belong to their context: a changed trust store starts with none.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
typedef struct ssl_session_st SSL_SESSION;

namespace platform::inet
{

class ClientTls
{
public:
    // The context for new connections; null when none could be made.
    static std::shared_ptr<ClientTls> Current();

    ~ClientTls();
    ClientTls(const ClientTls&) = delete;
    ClientTls& operator=(const ClientTls&) = delete;

    SSL_CTX* Context() const { return context.get(); }

    // Offers on `ssl` the session kept for `key` ("host:port"), and keeps
    // under `key` the sessions `ssl` receives later; `key` must outlive
    // `ssl`. True when a session was offered.
    bool Resume(SSL* ssl, const std::string& key);
    // Drops the session kept for `key`: a handshake that offered it failed.
    void Forget(const std::string& key);

private:
    explicit ClientTls(std::shared_ptr<SSL_CTX> made);
    static int OnNewSession(SSL* ssl, SSL_SESSION* session);
    static void OnRemoveSession(SSL_CTX* context, SSL_SESSION* session);

    std::shared_ptr<SSL_CTX> context;
    std::mutex mutex;
    std::map<std::string, SSL_SESSION*, std::less<>> sessions; // each holds one reference
};

} // namespace platform::inet
