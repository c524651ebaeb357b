// A quotesim server started in-process with the HTTP client pointed at it:
// its authority trusted through SSL_CERT_FILE and the services' hosts sent
// to it through BRINDLE_CONNECT_TO. For test programs that link quotesim_lib.
#pragma once

#include "quote_sim.h"
#include "support/temp_dir.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace testing_support
{

class SimEnvironment
{
public:
    // `config` as given, with the authority written to the folder.
    explicit SimEnvironment(quotesim::Config config = {})
        : server(WithCaFile(std::move(config), (dir / "ca.pem").string())),
          trust("SSL_CERT_FILE", (dir / "ca.pem").string()),
          route("BRINDLE_CONNECT_TO", server.ConnectTo())
    {
    }

    std::string CaFile() const { return (dir / "ca.pem").string(); }

    static quotesim::Config WithCaFile(quotesim::Config config, std::string caFile)
    {
        config.caFile = std::move(caFile);
        return config;
    }

    TempDir dir;
    quotesim::Server server;
    ScopedEnv trust;
    ScopedEnv route;
};

// Addresses of the simulated services.
inline std::string FinnHubQuotePath(const std::string& symbol,
                                    const std::string& key = "fh-test-key")
{
    return "/api/v1/quote?symbol=" + symbol + "&token=" + key;
}

inline double ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

} // namespace testing_support
