// Opening a file with the desktop's program: the caller never waits for the
// opener, the finished opener leaves no zombie, and an opener that cannot
// start is reported.
#include "platform/process/shell_open.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace
{

// Whether `done` came true within a generous bound; it is checked every
// couple of milliseconds, as a process's effects show up.
template <typename Done> bool Eventually(Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Children of this process that ended and were not reaped.
int Zombies()
{
    int zombies = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent* entry = ::readdir(proc))
    {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after ")".
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 >= line.size())
            continue;
        const char state = line[close + 2];
        const long parent = std::strtol(line.c_str() + close + 4, nullptr, 10);
        if (state == 'Z' && parent == ::getpid())
            ++zombies;
    }
    ::closedir(proc);
    return zombies;
}

class ShellOpenTest : public ::testing::Test
{
protected:
    // An xdg-open of `script` lines on the PATH.
    void InstallOpener(const std::string& script)
    {
        std::filesystem::create_directories(dir / "bin");
        dir.Write("bin/xdg-open", "#!/bin/sh\n" + script);
        std::filesystem::permissions(dir / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    }

    TempDir dir;
    ScopedEnv path{"PATH", (dir / "bin").string() + ":/usr/bin:/bin"};
};

TEST_F(ShellOpenTest, ReturnsWhileTheOpenerRunsAndLeavesNoZombie)
{
    ASSERT_EQ(::mkfifo((dir / "go").c_str(), 0600), 0);
    const std::string folder = dir.Path().string();
    // The opener says it started, then waits until the test lets it go.
    InstallOpener("echo \"$1\" > \"" + folder + "/started\"\ntimeout 30 cat \"" + folder +
                  "/go\" > /dev/null\necho done > \"" + folder + "/ended\"\n");

    EXPECT_TRUE(platform::ShellOpen("Brindle.chm"));
    EXPECT_TRUE(Eventually([&] { return dir.Read("started") == "Brindle.chm\n"; }));
    EXPECT_FALSE(dir.Exists("ended")) << "the opener is still waiting";

    const int go = ::open((dir / "go").c_str(), O_WRONLY);
    ASSERT_GE(go, 0);
    ::close(go);
    EXPECT_TRUE(Eventually([&] { return dir.Exists("ended"); }));
    EXPECT_TRUE(Eventually([] { return Zombies() == 0; })) << "the ended opener is reaped";
}

TEST_F(ShellOpenTest, AnOpenerThatFailsStillCountsAsStarted)
{
    InstallOpener("exit 3\n");
    EXPECT_TRUE(platform::ShellOpen("Brindle.chm"));
    EXPECT_TRUE(Eventually([] { return Zombies() == 0; }));
}

TEST_F(ShellOpenTest, AnOpenerThatCannotStartIsReported)
{
    const ScopedEnv nowhere("PATH", (dir / "empty").string());
    const platform::ShellOpenResult opened = platform::ShellOpen("Brindle.chm");
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.Describe("Brindle.chm"),
              "cannot start xdg-open for Brindle.chm: No such file or directory");
}

} // namespace
