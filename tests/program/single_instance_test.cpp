// The program as a process: one copy per machine.
#include "app/brindle_app.h"
#include "platform/process/single_instance.h"

#include "program_probe.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using program_testing::LockHeldElsewhere;
using program_testing::WaitUntil;

// A started copy of the program (headless unless told otherwise).
class Program : public testing_support::StartedProgram
{
public:
    Program(const std::filesystem::path& workDir, const std::filesystem::path& output,
            const char* option = "--headless")
        : StartedProgram(BRINDLE_EXE,
                         option ? std::vector<std::string>{option} : std::vector<std::string>{},
                         workDir, output)
    {
        EXPECT_GT(Pid(), 0) << "the program did not start";
    }
};

TEST(SingleInstance, SecondCopyEndsAtOnceWhileFirstRuns)
{
    testing_support::TempDir dir;
    testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "config").string());
    ASSERT_FALSE(LockHeldElsewhere()) << "another Brindle runs on this machine";

    Program first(dir.Path(), dir / "first.out");
    ASSERT_TRUE(WaitUntil(LockHeldElsewhere, 10s)) << "first copy did not start";

    const auto started = Clock::now();
    Program second(dir.Path(), dir / "second.out");
    EXPECT_EQ(second.WaitExit(5s), 0);
    EXPECT_LT(Clock::now() - started, 2s);
    EXPECT_EQ(dir.Read("second.out"), "") << "the second copy shows nothing";
    EXPECT_FALSE(first.WaitExit(0ms)) << "the first copy goes on";

    // Without a display and without --headless, the copy that runs says it
    // runs headless; a second copy still says nothing at all.
    {
        testing_support::ScopedEnv noX("DISPLAY", "");
        testing_support::ScopedEnv noWayland("WAYLAND_DISPLAY", "");
        testing_support::ScopedEnv noQt("QT_QPA_PLATFORM", "");
        Program third(dir.Path(), dir / "third.out", nullptr);
        EXPECT_EQ(third.WaitExit(5s), 0);
        EXPECT_EQ(dir.Read("third.out"), "") << "the second copy prints nothing";
    }

    // Closing the first copy releases the lock for the next one.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitExit(10s), 0);
    EXPECT_FALSE(LockHeldElsewhere());
}

// SIGINT, SIGTERM and SIGHUP close the main window the way a user would:
// the close steps run (the placement is stored) and the program ends with 0.
TEST(SingleInstance, EachClosingSignalRunsTheCloseSteps)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(strsignal(signal));
        testing_support::TempDir dir;
        testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "config").string());
        ASSERT_FALSE(LockHeldElsewhere()) << "another Brindle runs on this machine";
        Program running(dir.Path(), dir / "out");
        ASSERT_TRUE(WaitUntil(LockHeldElsewhere, 10s)) << "the program did not start";
        running.Signal(signal);
        EXPECT_EQ(running.WaitExit(10s), 0);
        std::ifstream in(dir / "config" / "brindle.reg");
        const std::string settings(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(settings.find("\"WP\"=hex:"), std::string::npos) << settings;
    }
}

TEST(SingleInstance, LockIsReleasedWhenHolderDies)
{
    testing_support::TempDir dir;
    testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "config").string());
    Program first(dir.Path(), dir / "first.out");
    ASSERT_TRUE(WaitUntil(LockHeldElsewhere, 10s));
    first.Signal(SIGKILL);
    first.WaitExit(10s);
    EXPECT_TRUE(WaitUntil([] { return !LockHeldElsewhere(); }, 5s));
}

std::string ProcFile(pid_t pid, const char* name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Without a screen the program never loads Qt; with one, the Qt build of
// the program runs in its place.
TEST(SingleInstance, OnlyTheCopyOnScreenLoadsQt)
{
    testing_support::TempDir dir;
    testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "config").string());
    {
        Program headless(dir.Path(), dir / "headless.out");
        ASSERT_TRUE(WaitUntil(LockHeldElsewhere, 10s));
        EXPECT_EQ(ProcFile(headless.Pid(), "maps").find("libQt6"), std::string::npos);
        headless.Signal(SIGTERM);
        EXPECT_EQ(headless.WaitExit(10s), 0);
    }
#if BRINDLE_WITH_QT
    testing_support::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    Program onScreen(dir.Path(), dir / "screen.out", nullptr);
    ASSERT_TRUE(WaitUntil(LockHeldElsewhere, 10s));
    std::error_code error;
    const std::filesystem::path exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(onScreen.Pid()) + "/exe", error);
    EXPECT_EQ(exe.parent_path().filename(), "qt") << exe;
    EXPECT_NE(ProcFile(onScreen.Pid(), "maps").find("libQt6Widgets"), std::string::npos);
    onScreen.Signal(SIGTERM);
    EXPECT_EQ(onScreen.WaitExit(10s), 0);
#endif
}

#if BRINDLE_WITH_QT
// The first start on screen opens the offer over the main window; a closing
// signal closes both, and the program ends as usual.
TEST(SingleInstance, AClosingSignalEndsTheRunWithADialogOpen)
{
    testing_support::TempDir dir;
    testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "config").string());
    testing_support::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    ASSERT_FALSE(LockHeldElsewhere()) << "another Brindle runs on this machine";
    Program first(dir.Path(), dir / "screen.out", nullptr);
    // The grid stores its layout names as the window opens; the offer is
    // queued by then.
    ASSERT_TRUE(
        WaitUntil([&] { return std::filesystem::exists(dir / "config" / "brindle.reg"); }, 10s));
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitExit(10s), 0);
    std::ifstream in(dir / "config" / "brindle.reg");
    const std::string settings(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(settings.find("\"WP\"=hex:"), std::string::npos) << settings;
}
#endif

TEST(SingleInstance, LockInProcessRefusesSecondHolder)
{
    platform::InstanceLock first("brindle-test-lock-in-process");
    ASSERT_TRUE(first.Acquired());
    platform::InstanceLock second("brindle-test-lock-in-process");
    EXPECT_FALSE(second.Acquired());
    EXPECT_TRUE(second.AlreadyExists());
}

} // namespace
