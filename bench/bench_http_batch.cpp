// Batches of HTTPS GETs to quotesim on loopback, this program's engine side
// by side with `curl --parallel --parallel-max N` on the same server in the
// same run: 200 and 1,000 requests with bodies of 1 byte and of 64 KiB, the
// wall time and the CPU time (user + system) of each batch. Both keep at most
// N requests in flight. Also the time AddRequest holds the user-interface
// thread: over a whole batch, and for four requests added while a batch of N
// is in flight (three index requests and one paced request of a click).
//
//   build/bench/bench_http_batch [rounds] [N]
//
// quotesim runs as its own process (build/quotesim, or $QUOTESIM), so the
// CPU figures are the clients' alone: ours from getrusage(RUSAGE_SELF), curl's
// from wait4().
#include "http/request_manager.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

struct Figures
{
    double wallMs = 0;
    double cpuMs = 0;
    double addTotalMs = 0; // inside AddRequest, the whole batch
    double addMaxMs = 0;   // the longest single AddRequest
    int good = 0;
};

double CpuMs(const rusage& usage)
{
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double Now()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Url(int i, int bodyBytes)
{
    return "https://finnhub.io/api/v1/quote?symbol=SYM" + std::to_string(i) +
           "&token=fh-test-key&sim=body=" + std::to_string(bodyBytes);
}

class BatchManager : public HttpRequestManager
{
public:
    BatchManager(int total, int parallel, int size)
        : requests(total), inFlightMax(parallel), bodyBytes(size)
    {
    }

    void OnRequestFinished(HttpRequest& request) override
    {
        ++finished;
        if (request.statusCode == 200 && request.readCompleted &&
            request.BytesReceived() == request.contentLength &&
            request.TakeReceived().size() == static_cast<size_t>(bodyBytes))
            ++good;
        Refill();
    }

    // Adds requests until N are in flight or all have been issued.
    void Refill()
    {
        while (issued < requests && issued - finished < inFlightMax)
            Add(Url(issued++, bodyBytes));
    }

    void Add(const std::string& url)
    {
        HttpRequestOptions options;
        options.url.assign(url.begin(), url.end());
        options.userAgent.clear();
        const double start = Now();
        AddRequest(options);
        const double took = Now() - start;
        addTotalMs += took;
        addMaxMs = std::max(addMaxMs, took);
    }

    bool Idle() const { return runningRequests.empty() && closingRequests.empty(); }

    const int requests;
    const int inFlightMax;
    const int bodyBytes;
    int issued = 0;
    int finished = 0;
    int good = 0;
    double addTotalMs = 0;
    double addMaxMs = 0;
};

void WaitUntilIdle(BatchManager& manager)
{
    while (!manager.Idle())
        WaitWithMessagePump(10);
}

Figures RunOurs(int requests, int parallel, int bodyBytes)
{
    BatchManager manager(requests, parallel, bodyBytes);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double start = Now();
    manager.Refill();
    while (manager.finished < requests)
        WaitWithMessagePump(1);
    const double wall = Now() - start;
    // Let the pump destroy the requests; that is work of the batch too.
    WaitUntilIdle(manager);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return {wall, CpuMs(after) - CpuMs(before), manager.addTotalMs, manager.addMaxMs, manager.good};
}

// Four AddRequest calls made while `parallel` requests are in flight: the
// time the user-interface thread is held by a click.
double ClickHoldMs(int parallel)
{
    BatchManager manager(parallel, parallel, 1);
    manager.Refill();
    if (parallel > 0)
        WaitWithMessagePump(5);
    const double start = Now();
    for (int i = 0; i < 4; ++i)
        manager.Add(Url(100000 + i, 1));
    const double held = Now() - start;
    while (manager.finished < parallel + 4)
        WaitWithMessagePump(1);
    WaitUntilIdle(manager);
    return held;
}

Figures RunCurl(int requests, int parallel, int bodyBytes, const std::string& caFile,
                const std::string& connectTo, const std::string& configFile)
{
    {
        std::ofstream config(configFile);
        for (int i = 0; i < requests; ++i)
            config << "url = \"" << Url(i, bodyBytes) << "\"\noutput = \"/dev/null\"\n";
    }
    const std::string maxText = std::to_string(parallel);
    const double start = Now();
    const pid_t child = fork();
    if (child == 0)
    {
        std::freopen("/dev/null", "w", stderr);
        execlp("curl", "curl", "--silent", "--fail", "--parallel", "--parallel-max",
               maxText.c_str(), "--cacert", caFile.c_str(), "--connect-to", connectTo.c_str(),
               "--config", configFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double wall = Now() - start;
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok)
        std::fprintf(stderr, "curl failed (status %d)\n", status);
    return {wall, CpuMs(usage), 0, 0, ok ? requests : 0};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series
{
    int requests;
    int bodyBytes;
    std::vector<double> oursWall, oursCpu, curlWall, curlCpu, addTotal, addMax;
    int worstGood;      // of ours, over the rounds
    bool curlOk = true; // every curl run succeeded
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // curl takes at most 300 transfers at once.
    const int parallel = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 300) : 200;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    const std::string quotesim = std::getenv("QUOTESIM")
                                     ? std::getenv("QUOTESIM")
                                     : (self.parent_path().parent_path() / "quotesim").string();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_http_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string caFile = (dir / "ca.pem").string();
    const std::string portFile = (dir / "ports.txt").string();

    const pid_t server = fork();
    if (server == 0)
    {
        std::freopen(portFile.c_str(), "w", stdout);
        execl(quotesim.c_str(), quotesim.c_str(), "--ca-file", caFile.c_str(), "--http-port", "-1",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int httpsPort = 0;
    for (int tries = 0; tries < 100 && httpsPort == 0; ++tries)
    {
        usleep(50000);
        std::ifstream in(portFile);
        std::string word;
        while (in >> word)
            if (word.rfind("127.0.0.1:", 0) == 0 && word != "127.0.0.1:-1")
                httpsPort = std::atoi(word.c_str() + 10);
    }
    if (httpsPort == 0)
    {
        std::fprintf(stderr, "quotesim did not start (%s)\n", quotesim.c_str());
        kill(server, SIGTERM);
        return 1;
    }
    const std::string connectTo = "finnhub.io:443:127.0.0.1:" + std::to_string(httpsPort);
    setenv("SSL_CERT_FILE", caFile.c_str(), 1);
    setenv("BRINDLE_CONNECT_TO", connectTo.c_str(), 1);

    std::vector<Series> series = {
        {200, 1, {}, {}, {}, {}, {}, {}, 200},
        {200, 65536, {}, {}, {}, {}, {}, {}, 200},
        {1000, 1, {}, {}, {}, {}, {}, {}, 1000},
        {1000, 65536, {}, {}, {}, {}, {}, {}, 1000},
    };
    std::vector<double> clicks;
    const double firstClick = ClickHoldMs(0); // no worker thread exists yet
    RunOurs(20, parallel, 1);                 // warm-up
    for (int round = 0; round < rounds; ++round)
    {
        for (Series& s : series)
        {
            const Figures ours = RunOurs(s.requests, parallel, s.bodyBytes);
            const Figures curl = RunCurl(s.requests, parallel, s.bodyBytes, caFile, connectTo,
                                         (dir / "curl.cfg").string());
            s.worstGood = std::min(s.worstGood, ours.good);
            s.curlOk = s.curlOk && curl.good == s.requests;
            s.oursWall.push_back(ours.wallMs);
            s.oursCpu.push_back(ours.cpuMs);
            s.curlWall.push_back(curl.wallMs);
            s.curlCpu.push_back(curl.cpuMs);
            s.addTotal.push_back(ours.addTotalMs);
            s.addMax.push_back(ours.addMaxMs);
            std::printf("round %d, %4d x %5d B: ours %7.1f ms wall %7.1f ms CPU | curl %7.1f ms "
                        "wall %7.1f ms CPU\n",
                        round + 1, s.requests, s.bodyBytes, ours.wallMs, ours.cpuMs, curl.wallMs,
                        curl.cpuMs);
        }
        clicks.push_back(ClickHoldMs(parallel));
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::filesystem::remove_all(dir);

    std::printf("\nHTTPS GETs, at most %d in flight, median of %d rounds\n", parallel, rounds);
    std::printf("%-14s %10s %10s %10s %10s %7s %7s %8s %8s %6s\n", "batch", "ours wall", "ours CPU",
                "curl wall", "curl CPU", "wall x", "CPU x", "add sum", "add max", "ours ok");
    for (const Series& s : series)
    {
        const double ow = Median(s.oursWall), oc = Median(s.oursCpu);
        const double cw = Median(s.curlWall), cc = Median(s.curlCpu);
        std::printf("%4d x %5d B %8.1f ms %7.1f ms %7.1f ms %7.1f ms %6.2fx %6.2fx %5.1f ms %5.2f "
                    "ms %6d%s\n",
                    s.requests, s.bodyBytes, ow, oc, cw, cc, ow / cw, oc / cc, Median(s.addTotal),
                    Median(s.addMax), s.worstGood, s.curlOk ? "" : "  (curl failed)");
    }
    std::printf("four AddRequest calls (goal: under 16 ms): %.2f ms with %d in flight (median), "
                "%.2f ms as the program's first\n",
                Median(clicks), parallel, firstClick);
    std::printf("goal: ours within 1.2x of curl's wall time and CPU\n");
    return 0;
}
