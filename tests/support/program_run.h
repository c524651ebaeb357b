// Runs the built program as a process and collects what it printed: for the
// tests of tests/program and the benchmarks. The child gets the test's own
// environment (set what it needs with ScopedEnv first).
#pragma once

#include <filesystem>
#include <string>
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

} // namespace testing_support
