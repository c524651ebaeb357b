/*
 * Builds the shared client TLS context and keeps one resumable session per host:port. Current()
 * rebuilds the context only when the trust store's identity changes, and a new ClientTls starts
 * with no sessions. Resume() tags each SSL with its key so that OnNewSession can file the sessions
 * OpenSSL hands over. Forget() and OnRemoveSession drop them, and every change to the map happens
 * under the mutex.
 */
#include "platform/inet/tls_context.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <cstdlib>

namespace platform::inet
{

namespace
{

// Hosts and ports whose sessions are kept; more are not expected, and past
// that the oldest knowledge goes.
constexpr size_t MAX_KEPT_SESSIONS = 64;

// Identifies the trust store in use by the SSL_CERT_FILE path plus the file's device, inode, size
// and modification time. Replacing the file and rewriting it in place both count as a change.
struct StoreKey
{
    std::string file;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const StoreKey& other) const
    {
        return file == other.file && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

StoreKey CurrentKey()
{
    StoreKey key;
    // An unset or empty variable leaves file empty, which MakeContext reads as the system's
    // default store.
    if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file)
    {
        key.file = file;
        struct stat info
        {
        };
        // When stat fails, the identity fields stay zero, so the key still differs from one built
        // while the file existed.
        if (stat(file, &info) == 0)
        {
            key.device = info.st_dev;
            key.inode = info.st_ino;
            key.size = info.st_size;
            key.modified = info.st_mtim;
        }
    }
    return key;
}

std::shared_ptr<SSL_CTX> MakeContext(const StoreKey& key)
{
    SSL_CTX* raw = SSL_CTX_new(TLS_client_method());
    if (!raw)
        return nullptr;
    std::shared_ptr<SSL_CTX> context(raw, SSL_CTX_free);
    SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION);
    // With no callback, a chain that does not verify against the loaded store makes the handshake
    // fail.
    SSL_CTX_set_verify(raw, SSL_VERIFY_PEER, nullptr);
    const bool loaded = key.file.empty()
                            ? SSL_CTX_set_default_verify_paths(raw) == 1
                            : SSL_CTX_load_verify_locations(raw, key.file.c_str(), nullptr) == 1;
    if (!loaded)
        return nullptr;
    return context;
}

} // namespace

std::shared_ptr<ClientTls> ClientTls::Current()
{
    static std::mutex mutex;
    static StoreKey cachedKey;
    static std::shared_ptr<ClientTls> cached;

    const StoreKey key = CurrentKey();
    std::lock_guard lock(mutex);
    // A null cached context is retried on every call, even when the key is unchanged. A rebuilt
    // context drops the old one's sessions with it, while connections still holding the old
    // ClientTls keep that one alive.
    if (!cached || !(key == cachedKey))
    {
        std::shared_ptr<SSL_CTX> context = MakeContext(key);
        cached = context ? std::shared_ptr<ClientTls>(new ClientTls(std::move(context))) : nullptr;
        cachedKey = key;
    }
    return cached;
}

ClientTls::ClientTls(std::shared_ptr<SSL_CTX> made) : context(std::move(made))
{
    SSL_CTX* raw = context.get();
    SSL_CTX_set_app_data(raw, this);
    // OpenSSL hands every new session to us and keeps none itself.
    SSL_CTX_set_session_cache_mode(raw, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(raw, &ClientTls::OnNewSession);
    SSL_CTX_sess_set_remove_cb(raw, &ClientTls::OnRemoveSession);
}

ClientTls::~ClientTls()
{
    // Connections hold their ClientTls, so none is left to call back.
    SSL_CTX_sess_set_new_cb(context.get(), nullptr);
    SSL_CTX_sess_set_remove_cb(context.get(), nullptr);
    SSL_CTX_set_app_data(context.get(), nullptr);
    for (auto& [key, session] : sessions)
        SSL_SESSION_free(session);
}

bool ClientTls::Resume(SSL* ssl, const std::string& key)
{
    // OnNewSession later reads this pointer to learn which host:port a received session belongs
    // to.
    SSL_set_app_data(ssl, const_cast<std::string*>(&key));
    SSL_SESSION* session = nullptr;
    {
        std::lock_guard lock(mutex);
        if (auto found = sessions.find(key); found != sessions.end())
        {
            session = found->second;
            // The extra reference keeps the session alive after the lock is released, even if
            // Forget or OnRemoveSession frees the map's reference meanwhile. SSL_set_session takes
            // its own reference, so ours is dropped below.
            SSL_SESSION_up_ref(session);
        }
    }
    if (!session)
        return false;
    const bool offered =
        SSL_SESSION_is_resumable(session) == 1 && SSL_set_session(ssl, session) == 1;
    SSL_SESSION_free(session);
    return offered;
}

void ClientTls::Forget(const std::string& key)
{
    SSL_SESSION* dropped = nullptr;
    {
        std::lock_guard lock(mutex);
        if (auto found = sessions.find(key); found != sessions.end())
        {
            dropped = found->second;
            sessions.erase(found);
        }
    }
    if (dropped)
        SSL_SESSION_free(dropped);
}

int ClientTls::OnNewSession(SSL* ssl, SSL_SESSION* session)
{
    auto* self = static_cast<ClientTls*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    const auto* key = static_cast<const std::string*>(SSL_get_app_data(ssl));
    // Only what a verified handshake brought may stand in for one later.
    if (!self || !key || SSL_get_verify_result(ssl) != X509_V_OK ||
        SSL_SESSION_is_resumable(session) != 1)
        return 0;
    SSL_SESSION* replaced = nullptr;
    {
        std::lock_guard lock(self->mutex);
        // At the limit, a new key empties the whole map rather than evicting one entry; a key
        // already present just has its session replaced.
        if (self->sessions.size() >= MAX_KEPT_SESSIONS && !self->sessions.contains(*key))
        {
            for (auto& [oldKey, old] : self->sessions)
                SSL_SESSION_free(old);
            self->sessions.clear();
        }
        SSL_SESSION*& slot = self->sessions[*key];
        replaced = slot;
        slot = session;
    }
    if (replaced)
        SSL_SESSION_free(replaced);
    return 1; // the reference is ours now
}

void ClientTls::OnRemoveSession(SSL_CTX* context, SSL_SESSION* session)
{
    // OpenSSL gives up on a session after a fatal error on its connection.
    auto* self = static_cast<ClientTls*>(SSL_CTX_get_app_data(context));
    if (!self)
        return;
    SSL_SESSION* dropped = nullptr;
    {
        std::lock_guard lock(self->mutex);
        // Matched by pointer, since OpenSSL names only the session, not the key it was filed
        // under.
        for (auto it = self->sessions.begin(); it != self->sessions.end(); ++it)
            if (it->second == session)
            {
                dropped = it->second;
                self->sessions.erase(it);
                break;
            }
    }
    if (dropped)
        SSL_SESSION_free(dropped);
}

} // namespace platform::inet
