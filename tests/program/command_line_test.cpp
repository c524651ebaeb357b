// The program's command line: what it prints where, and its exit codes.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{

struct Outcome
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with `arguments` and waits for it.
Outcome RunProgram(const std::vector<std::string>& arguments)
{
    testing_support::TempDir dir;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
    std::vector<char*> argv{const_cast<char*>(BRINDLE_EXE)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    Outcome outcome;
    if (posix_spawn(&pid, BRINDLE_EXE, &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = dir.Read("out");
    outcome.err = dir.Read("err");
    return outcome;
}

TEST(CommandLine, InformationalOptionsAndMistakes)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        bool usageOnStdout;
        bool usageOnStderr;
    };
    const Case cases[] = {
        {{"--help"}, 0, true, false},           {{"--headless", "--help"}, 0, true, false},
        {{"--bogus"}, 2, false, true},          {{"extra"}, 2, false, true},
        {{"--headless", "-x"}, 2, false, true},
    };
    for (const Case& c : cases)
    {
        const Outcome outcome = RunProgram(c.arguments);
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out.starts_with("usage: brindle"), c.usageOnStdout) << outcome.out;
        EXPECT_EQ(outcome.err.find("usage: brindle") != std::string::npos, c.usageOnStderr)
            << outcome.err;
        if (c.usageOnStderr)
        {
            EXPECT_NE(outcome.err.find(c.arguments.back()), std::string::npos)
                << "the message names the option it did not know";
        }
    }
}

TEST(CommandLine, VersionIsTheBuildsOwn)
{
    const Outcome outcome = RunProgram({"--version"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "brindle " BRINDLE_VERSION "\n");
    EXPECT_EQ(outcome.err, "");
}

} // namespace
