// Runs the built program as a process and collects what it printed: for the
// tests of tests/program and the benchmarks. The child gets the test's own
// environment (set what it needs with ScopedEnv first).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support
{

struct ProgramOutcome
{
    int exitCode = -1; // 128 + the signal when it was killed
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` in `workDir` and waits for it; its
// standard output and error go to files in `outputDir`.
ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& workDir,
                          const std::filesystem::path& outputDir);

// A started copy of `program`, left running; killed at the end if it still
// runs. Its standard output and error both go to `output`.
class StartedProgram
{
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workDir, const std::filesystem::path& output);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // The exit status (128 + the signal) once the process has ended within
    // `limit`.
    std::optional<int> WaitExit(std::chrono::milliseconds limit);
    void Signal(int signal) const;
    pid_t Pid() const { return pid; }

private:
    pid_t pid = -1;
    bool exited = false;
};

} // namespace testing_support
