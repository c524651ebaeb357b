/*
 * Starts the built program with posix_spawn and either waits for it or returns a handle that
 * leaves it running. RunProgram sends standard output and error to two files in the output folder,
 * reads them once the child has ended, and then deletes them. StartedProgram sends both streams to
 * one file that the caller names. Its destructor kills and reaps the child unless WaitExit has
 * already seen it end. Both report a death by signal as 128 plus the signal number.
 */
#include "support/program_run.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Passed to posix_spawn so that the child inherits the test's environment as it stands at spawn
// time.
extern char** environ;

namespace testing_support
{

namespace
{

// A file that is missing or cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// argv for `program`: its own path, the arguments, the closing null.
std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments)
{
    // The pointers point into `program` and `arguments`, so those must outlive the vector; the
    // casts only match the char* array that posix_spawn takes.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& workDir,
                          const std::filesystem::path& outputDir)
{
    const std::filesystem::path outPath = outputDir / "program.out";
    const std::filesystem::path errPath = outputDir / "program.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a child that reads it sees end of file at once instead of
    // waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The child changes to workDir before exec, so the test's own working directory stays as it
    // was.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    const std::vector<char*> argv = ArgumentVector(program, arguments);
    pid_t pid = -1;
    ProgramOutcome outcome;
    // When the spawn fails, nothing is waited for and exitCode keeps its default of -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by SIGKILL (9) gives 128 + 9 = 137.
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = ReadAll(outPath);
    outcome.err = ReadAll(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return outcome;
}

StartedProgram::StartedProgram(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::filesystem::path& workDir,
                               const std::filesystem::path& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0644);
    // Descriptor 2 becomes a copy of 1, so error output lands in the same file, in the order it
    // was written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    const std::vector<char*> argv = ArgumentVector(program, arguments);
    // pid goes back to -1 on failure, which makes WaitExit, Signal and the destructor do nothing.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

StartedProgram::~StartedProgram()
{
    // exited prevents a second kill and waitpid on a child that WaitExit has already reaped.
    if (pid > 0 && !exited)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

std::optional<int> StartedProgram::WaitExit(std::chrono::milliseconds limit)
{
    if (pid <= 0)
        return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + limit;
    // This is a do-while, so a zero limit still checks once; otherwise it polls every 10 ms
    // without blocking.
    do
    {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
        {
            exited = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

void StartedProgram::Signal(int signal) const
{
    if (pid > 0)
        ::kill(pid, signal);
}

} // namespace testing_support
