// Addresses of any bytes (UTF-8, else Latin-1) through the URL splitter, the
// request-target escaping, the connection redirections and Base64.
#include "platform/inet/url.h"
#include "platform/text/code_page.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Bytes that are not valid UTF-8 are read in the ANSI code page instead, so every input
    // becomes some address.
    const std::u16string url = platform::Utf8ToUtf16(bytes).value_or(platform::DecodeAnsi(bytes));

    UrlComponents parts;
    // The port is preset to -1, so the failure check proves that CrackUrl itself sets it to 0.
    parts.port = -1;
    if (CrackUrl(url, parts))
    {
        // A successful crack must give http or https, a port from 1 to 65535, a host with no path,
        // query, fragment or user separator, and a path starting with '/' with no fragment.
        Check(parts.scheme == SCHEME_HTTP || parts.scheme == SCHEME_HTTPS);
        Check(parts.port > 0 && parts.port <= 65535);
        Check(!parts.hostName.empty() &&
              parts.hostName.find_first_of(u"/?#@") == std::u16string::npos);
        Check(!parts.urlPath.empty() && parts.urlPath.front() == u'/' &&
              parts.urlPath.find(u'#') == std::u16string::npos);
    }
    else
    {
        // On failure every part is reset to its empty or unknown value.
        Check(parts.scheme == SCHEME_UNKNOWN && parts.port == 0 && parts.hostName.empty() &&
              parts.urlPath.empty());
    }

    // Nothing that could end or split the request line reaches the wire.
    const std::string target = EscapeRequestTarget(bytes);
    // Even empty input must give a target that starts with '/' or '*', so front() is checked after
    // escaping.
    Check(target.front() == '/' || target.front() == '*');
    for (char c : target)
        Check(c > 0x20 && c < 0x7F);

    const std::string host =
        parts.hostName.empty() ? "example.com" : platform::Utf16ToUtf8(parts.hostName);
    // When the crack failed, example.com and port 443 are used, so the redirection is still tried
    // for every input.
    if (const auto endpoint = ConnectToOverride(host, parts.port > 0 ? parts.port : 443, bytes))
        Check(endpoint->port > 0 && endpoint->port <= 65535);

    const std::string encoded = Base64(bytes);
    // Base64 pads to whole groups of four: 4 bytes give (4+2)/3*4 = 8 characters, and 0 bytes give
    // none.
    Check(encoded.size() == (size + 2) / 3 * 4);
    Check(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                    "0123456789+/=") == std::string::npos);
    return 0;
}
