// build/quotesim: the simulated quote services as a program.
#include "quote_sim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace
{

void Usage()
{
    std::fprintf(stderr, "usage: quotesim [--http-port N] [--https-port N] [--ca-file PATH]\n"
                         "                [--fh-key KEY] [--fh-free-key KEY] [--av-key KEY]\n"
                         "                [--av-limit N] [--fh-per-minute N] [--fh-per-second N]\n"
                         "                [--av-spacing MS]\n"
                         "Ports default to free ones; -1 turns a listener off.\n");
}

} // namespace

int main(int argc, char** argv)
{
    quotesim::Config config;
    // This path is relative to the working directory; --ca-file replaces it.
    config.caFile = "quotesim-ca.pem";
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Every option takes a value, so an option at the end with no value prints the usage and
        // exits with status 2.
        if (i + 1 >= argc)
        {
            Usage();
            return 2;
        }
        const std::string value = argv[++i];
        // std::atoi gives 0 for text that is not a number and reports no error.
        if (arg == "--http-port")
            config.httpPort = std::atoi(value.c_str());
        else if (arg == "--https-port")
            config.httpsPort = std::atoi(value.c_str());
        else if (arg == "--ca-file")
            config.caFile = value;
        else if (arg == "--fh-key")
            config.finnHubKey = value;
        else if (arg == "--fh-free-key")
            config.finnHubFreeKey = value;
        else if (arg == "--av-key")
            config.alphaVantageKey = value;
        else if (arg == "--av-limit")
            config.alphaVantageLimit = std::atoi(value.c_str());
        else if (arg == "--fh-per-minute")
            config.finnHubPerMinute = std::atoi(value.c_str());
        else if (arg == "--fh-per-second")
            config.finnHubPerSecond = std::atoi(value.c_str());
        else if (arg == "--av-spacing")
            config.alphaVantageSpacingMs = std::atoi(value.c_str());
        else
        {
            // An unknown option ends the run the same way.
            Usage();
            return 2;
        }
    }

    // SIGINT and SIGTERM are blocked before the server is created, so any threads it creates
    // inherit the mask and the signals wait for sigwait instead of ending the process at once.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try
    {
        quotesim::Server server(config);
        // These lines tell a user or a parent process where the listeners are and which
        // environment values point a client at them.
        std::printf("quotesim: http 127.0.0.1:%d https 127.0.0.1:%d\n", server.HttpPort(),
                    server.HttpsPort());
        std::printf("SSL_CERT_FILE=%s\n", config.caFile.c_str());
        std::printf("BRINDLE_CONNECT_TO=%s\n", server.ConnectTo().c_str());
        std::printf("FinnHub key: %s (free: %s)  AlphaVantage key: %s\n", config.finnHubKey.c_str(),
                    config.finnHubFreeKey.c_str(), config.alphaVantageKey.c_str());
        // Output is flushed because stdout to a pipe or a file is fully buffered and the program
        // blocks next.
        std::fflush(stdout);
        int received = 0;
        // Blocks until one of the two signals arrives; the server is then stopped explicitly
        // before it goes out of scope.
        sigwait(&signals, &received);
        server.Stop();
    }
    catch (const std::exception& error)
    {
        // Any std::exception from creating or running the server is printed, and the program exits
        // with status 1.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
