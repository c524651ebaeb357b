// `brindle --print=json` of a 99-row portfolio from the cached quote data,
// as a whole process (start, settings, both files, the headless main
// dialog, the grid, json on standard output, exit), side by side with
// `cat` of the same two files: the floor of starting a process that reads
// them. Wall-clock times; the goal for the program is under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;

constexpr int kRows = 99;

void Check(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(what);
}

// Runs `argv` in the working directory with standard output to /dev/null;
// true when it exits with 0.
bool RunQuietly(const std::vector<const char*>& argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const char* argument : argv)
        args.push_back(const_cast<char*>(argument));
    args.push_back(nullptr);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void WriteFiles()
{
    std::ofstream portfolios("portfolios.txt", std::ios::binary);
    std::ofstream quotes("symboldata.txt", std::ios::binary);
    portfolios << "0|FOLIO|Ninety-nine||\n1|FOLIO|Other||\n";
    for (int i = 0; i < kRows; ++i)
    {
        const std::string symbol = "SY" + std::to_string(100 + i);
        portfolios << "0|SEC|" << symbol << "|" << 100 + i << ".25|bought in March\n";
        quotes << symbol << "|148.96|151.23|150.01|" << (i % 2 ? "-" : "") << "1.05|120.00|180.00|"
               << "15:59:58|03/05/2021|1.2\n";
    }
    Check(portfolios.good() && quotes.good(), "cannot write the files");
}

void BM_BrindlePrintJson(benchmark::State& state)
{
    for (auto _ : state)
        Check(RunQuietly({BRINDLE_EXE, "--print=json"}), "brindle --print=json failed");
}
BENCHMARK(BM_BrindlePrintJson)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatBothFiles(benchmark::State& state)
{
    for (auto _ : state)
        Check(RunQuietly({"/bin/cat", "portfolios.txt", "symboldata.txt"}), "cat failed");
}
BENCHMARK(BM_CatBothFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The files and an empty settings folder live in a folder of their own,
    // made the working directory; no screen is opened.
    std::string pattern = (fs::temp_directory_path() / "brindle-bench-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    const fs::path previous = fs::current_path();
    fs::current_path(pattern);
    setenv("BRINDLE_CONFIG_DIR", (fs::path(pattern) / "settings").c_str(), 1);
    WriteFiles();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::current_path(previous);
    fs::remove_all(pattern);
    return 0;
}
