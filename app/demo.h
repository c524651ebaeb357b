// The offline demo: the simulated quote services run inside the program on
// loopback with a certificate authority of their own, and a fresh temporary
// folder holds demo portfolios, the demo settings with their keys, and the
// authority's certificate. The program is pointed at them through its
// environment (settings folder, trusted certificates, where the services'
// hosts are reached), so nothing of the user's own is read or written.
#pragma once

#include <filesystem>
#include <memory>

namespace platform
{
class ProfileStore;
}
namespace quotesim
{
class Server;
}

class DemoEnvironment
{
public:
    // Makes the folder and its files, starts the services and sets the
    // environment; throws std::runtime_error when any of it fails.
    DemoEnvironment();
    // Stops the services and removes the folder with everything in it.
    ~DemoEnvironment();
    DemoEnvironment(const DemoEnvironment&) = delete;
    DemoEnvironment& operator=(const DemoEnvironment&) = delete;

    // The folder of the data files.
    const std::filesystem::path& Folder() const { return folder; }

    // Writes the demo settings: both keys, the three indexes shown at start,
    // short pauses and a short time-out.
    static void WriteSettings(platform::ProfileStore& store);

private:
    std::filesystem::path folder;
    std::unique_ptr<quotesim::Server> server;
};
