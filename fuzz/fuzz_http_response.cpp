// HTTP responses of any bytes, fed to the client through one end of a
// socket pair: the head, the body framing (length, chunked, until close)
// and the chunked decoder. The body handed out can never be longer than
// the bytes that came in, and every read ends.
#include "platform/inet/internet.h"
#include "platform/inet/link.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::inet;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    // The server's side: the whole response (as much as the socket holds),
    // then the end of the stream.
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    while (sent < size)
    {
        const ssize_t n = ::write(ends[1], data + sent, size - sent);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(ends[1], SHUT_WR);

    auto link = std::make_shared<Link>();
    if (link->AdoptSocket(ends[0]))
    {
        auto connection =
            std::make_shared<Connection>(link, "example.com", 80, false, false, "fuzz", "");
        Request request(connection, size % 7 == 0 ? "HEAD" : "GET", "/api/v1/quote?symbol=X");
        if (request.Send("", ""))
        {
            std::string text;
            request.QueryStatusCode(text);
            request.QueryContentLength(text);
            request.QueryHeader("Transfer-Encoding", text);
            char buffer[8192];
            size_t total = 0;
            for (;;)
            {
                size_t count = 0;
                if (!request.Read(buffer, sizeof buffer, count) || count == 0)
                    break;
                Check(count <= sizeof buffer);
                total += count;
                Check(total <= sent);
            }
        }
    }
    ::close(ends[1]);
    return 0;
}
