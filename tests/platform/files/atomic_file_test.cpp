/*
 * Tests for ReplaceFileAtomically, IsSaveTemporaryName, ReadFileContent and ReadWholeFile, run
 * against real files in a fresh temporary folder per case. A save is judged by the target's final
 * content, its permission bits and owner, and by EntriesIn, which shows that no temporary file is
 * left beside it. ScopedSaveFault injects an errno at one named step of a save, and
 * ScopedFileSizeLimit makes writes fail as on a full disk. For reads, the tests tell a missing
 * file from an unreadable one and check that the output is emptied whenever nothing was read.
 */
#include "platform/files/atomic_file.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace
{

// Counts every entry in the folder, hidden temporaries included. directory_iterator skips "." and
// "..", so a result of 1 means only the target is left.
std::size_t EntriesIn(const fs::path& folder)
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ReplaceFileAtomically, CreatesAndReplaces)
{
    const TempDir dir;
    EXPECT_TRUE(platform::ReplaceFileAtomically(dir / "f.txt", "one"));
    EXPECT_EQ(dir.Read("f.txt"), "one");
    // An empty content still leaves the file in place, now empty. It is not removed.
    EXPECT_TRUE(platform::ReplaceFileAtomically(dir / "f.txt", ""));
    EXPECT_TRUE(dir.Exists("f.txt"));
    EXPECT_EQ(dir.Read("f.txt"), "");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// A file that is replaced keeps its permission bits; a new one takes the
// mode asked for, less the umask.
TEST(ReplaceFileAtomically, KeepsThePermissionBitsOfTheFileItReplaces)
{
    struct Case
    {
        const char* name;
        std::optional<mode_t> existing;
        mode_t asked;
        mode_t expected;
    };
    const Case cases[] = {
        {"private file stays private", 0600, 0644, 0600},
        {"read-only file stays read-only", 0444, 0600, 0444},
        {"group-readable file stays so", 0640, 0600, 0640},
        {"settings-like file opened up by its owner", 0644, 0600, 0644},
        {"new private file", std::nullopt, 0600, 0600},
        {"new file under the umask", std::nullopt, 0666, 0644},
    };
    // The umask is pinned so the new-file cases are fixed: 0666 & ~022 = 0644. The old mask is put
    // back after the loop.
    const mode_t previousMask = ::umask(022);
    for (const Case& c : cases)
    {
        const TempDir dir;
        if (c.existing)
        {
            dir.Write("f.txt", "old");
            ::chmod((dir / "f.txt").c_str(), *c.existing);
        }
        EXPECT_TRUE(platform::ReplaceFileAtomically(dir / "f.txt", "new", c.asked)) << c.name;
        EXPECT_EQ(dir.Read("f.txt"), "new") << c.name;
        struct stat info;
        ASSERT_EQ(::stat((dir / "f.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected) << c.name;
    }
    ::umask(previousMask);
}

TEST(ReplaceFileAtomically, KeepsTheOwnerOfTheFileItReplaces)
{
    // IgnoresPermissions stands for running as root here, since only root may chown. The ids 4321
    // and 4322 need not belong to any real user or group.
    if (!IgnoresPermissions())
        GTEST_SKIP() << "only root may give a file to another user";
    const TempDir dir;
    dir.Write("f.txt", "old");
    ASSERT_EQ(::chown((dir / "f.txt").c_str(), 4321, 4322), 0);
    EXPECT_TRUE(platform::ReplaceFileAtomically(dir / "f.txt", "new"));
    struct stat info;
    ASSERT_EQ(::stat((dir / "f.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
}

TEST(ReplaceFileAtomically, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const TempDir dir;
    dir.Write("f.txt", "old");
    {
        // Writes are capped at 10 bytes, so the 1000-byte write fails with EFBIG, reported as
        // "File too large".
        const ScopedFileSizeLimit diskFull(10);
        const platform::SaveResult result =
            platform::ReplaceFileAtomically(dir / "f.txt", std::string(1000, 'x'));
        EXPECT_FALSE(result);
        EXPECT_EQ(result.Describe(), "write: File too large");
    }
    EXPECT_EQ(dir.Read("f.txt"), "old");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// Each step of a save can fail. The old file stays whole (but where only
// the folder's sync failed, after the rename), the temporary file goes, no
// later step runs, and the step and the system's text are reported.
TEST(ReplaceFileAtomically, EachFailedStepIsReportedAndLeavesNoTemporary)
{
    using platform::SaveStep;
    struct Case
    {
        SaveStep step;
        int error;
        const char* described;
        const char* content;
    };
    const Case cases[] = {
        {SaveStep::resolve, ELOOP, "link: Too many levels of symbolic links", "old"},
        {SaveStep::open, EACCES, "open: Permission denied", "old"},
        {SaveStep::write, ENOSPC, "write: No space left on device", "old"},
        {SaveStep::fsync, EIO, "fsync: Input/output error", "old"},
        {SaveStep::close, EDQUOT, "close: Disk quota exceeded", "old"},
        {SaveStep::rename, EROFS, "rename: Read-only file system", "old"},
        {SaveStep::folderSync, EIO, "folder fsync: Input/output error", "new"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(platform::SaveStepName(c.step));
        const TempDir dir;
        dir.Write("f.txt", "old");
        std::vector<SaveStep> asked;
        {
            // The hook is asked before each step and logs the order. A nonzero return is the errno
            // that step fails with, and zero lets it run.
            const platform::ScopedSaveFault fault(
                [&](SaveStep step)
                {
                    asked.push_back(step);
                    return step == c.step ? c.error : 0;
                });
            const platform::SaveResult result =
                platform::ReplaceFileAtomically(dir / "f.txt", "new");
            EXPECT_FALSE(result);
            EXPECT_EQ(result.failedStep, c.step);
            EXPECT_EQ(result.error, c.error);
            EXPECT_EQ(result.Describe(), c.described);
        }
        ASSERT_FALSE(asked.empty());
        // The step that failed must be the last one asked about. In the folderSync case the
        // content is already "new", because the rename has happened.
        EXPECT_EQ(asked.back(), c.step) << "no step runs after the one that failed";
        EXPECT_EQ(dir.Read("f.txt"), c.content);
        EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "the temporary file is gone";
    }

    // Without a fault every step runs, in order, and the save is done.
    const TempDir dir;
    std::vector<SaveStep> asked;
    const platform::ScopedSaveFault none(
        [&](SaveStep step)
        {
            asked.push_back(step);
            return 0;
        });
    const platform::SaveResult result = platform::ReplaceFileAtomically(dir / "f.txt", "new");
    EXPECT_TRUE(result);
    EXPECT_EQ(result.Describe(), "");
    EXPECT_EQ(asked, (std::vector<SaveStep>{SaveStep::resolve, SaveStep::open, SaveStep::write,
                                            SaveStep::fsync, SaveStep::close, SaveStep::rename,
                                            SaveStep::folderSync}));
    EXPECT_EQ(dir.Read("f.txt"), "new");
}

// With no folder, the temporary cannot be opened, so the failure comes at open. With a directory
// at the target, only the rename fails (EISDIR), and the directory survives.
TEST(ReplaceFileAtomically, FailsOnAMissingFolderOrAFolderInTheWay)
{
    const TempDir dir;
    EXPECT_EQ(platform::ReplaceFileAtomically(dir / "missing" / "f.txt", "x").Describe(),
              "open: No such file or directory");
    fs::create_directory(dir / "f.txt");
    EXPECT_EQ(platform::ReplaceFileAtomically(dir / "f.txt", "x").Describe(),
              "rename: Is a directory");
    EXPECT_TRUE(fs::is_directory(dir / "f.txt"));
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// The link itself must stay, and the file it names gets the new content.
TEST(ReplaceFileAtomically, SavingThroughALinkReplacesTheFileItNames)
{
    const TempDir dir;
    fs::create_directory(dir / "real");
    dir.Write("real/f.txt", "old");
    fs::create_symlink("real/f.txt", dir / "link.txt");
    EXPECT_TRUE(platform::ReplaceFileAtomically(dir / "link.txt", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(dir.Read("real/f.txt"), "new");
}

TEST(ReplaceFileAtomically, RefusesLinksThatLeadNowhere)
{
    struct Case
    {
        const char* name;
        const char* linkTo;
    };
    const Case cases[] = {
        {"dangling link", "missing.txt"},
        {"link to itself", "link.txt"},
        {"loop of two links", "other.txt"},
        {"link into a missing folder", "missing/f.txt"},
    };
    for (const Case& c : cases)
    {
        const TempDir dir;
        // other.txt always points at link.txt, so the case where link.txt names other.txt makes a
        // loop of two. The count of 2 means no temporary and no new file were left.
        fs::create_symlink(c.linkTo, dir / "link.txt");
        fs::create_symlink("link.txt", dir / "other.txt");
        EXPECT_FALSE(platform::ReplaceFileAtomically(dir / "link.txt", "new")) << c.name;
        EXPECT_TRUE(fs::is_symlink(dir / "link.txt")) << c.name;
        EXPECT_EQ(fs::read_symlink(dir / "link.txt"), c.linkTo) << c.name;
        EXPECT_EQ(EntriesIn(dir.Path()), 2u) << c.name;
    }
}

// A hard link is a second name of the old file: it keeps the old content.
TEST(ReplaceFileAtomically, BreaksHardLinks)
{
    const TempDir dir;
    dir.Write("f.txt", "old");
    fs::create_hard_link(dir / "f.txt", dir / "alias.txt");
    // The rename gives f.txt a new inode, so alias.txt keeps the old one and its content.
    EXPECT_TRUE(platform::ReplaceFileAtomically(dir / "f.txt", "new"));
    EXPECT_EQ(dir.Read("f.txt"), "new");
    EXPECT_EQ(dir.Read("alias.txt"), "old");
}

TEST(ReplaceFileAtomically, WorksForTheLongestFileNames)
{
    const TempDir dir;
    // 255 bytes is the usual longest name. A temporary in the ".<name>.brindle-<pid>-<hex>.tmp"
    // form would be longer than that, yet the save must still succeed and leave one entry.
    const std::string name(255, 'n');
    EXPECT_TRUE(platform::ReplaceFileAtomically(dir / name, "x"));
    EXPECT_EQ(dir.Read(name), "x");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(IsSaveTemporaryName, KnowsItsOwnNamesOnly)
{
    struct Case
    {
        std::string_view name;
        bool expected;
    };
    // The cases require a leading dot, a non-empty name, a decimal pid other than 0, non-empty
    // lowercase hex and a ".tmp" ending.
    const Case cases[] = {
        {".portfolios.txt.brindle-1234-00ff00ff00ff00ff.tmp", true},
        {".x.brindle-1-a.tmp", true},
        {"portfolios.txt", false},
        {"portfolios.txt.tmp", false},
        {"portfolios.txt.tmp-1234-5678", false},
        {".portfolios.txt.brindle-12x4-00ff.tmp", false},
        {".portfolios.txt.brindle--00ff.tmp", false},
        {".portfolios.txt.brindle-0-00ff.tmp", false},
        {".portfolios.txt.brindle-1234-00FF.tmp", false},
        {".portfolios.txt.brindle-1234-.tmp", false},
        {".brindle-1234-00ff.tmp", false},
        {".portfolios.txt.brindle-1234-00ff", false},
        {"x.brindle-1234-00ff.tmp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsSaveTemporaryName(c.name), c.expected) << c.name;
}

// A process id that no process has (the child has ended and been reaped).
pid_t EndedProcessId()
{
    // The child exits at once and is reaped, so its pid belongs to no running process, at least
    // until the system hands it out again.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(ReplaceFileAtomically, RemovesTemporariesOfEndedSavesOnly)
{
    const TempDir dir;
    const std::string dead = std::to_string(EndedProcessId());
    const std::string alive = std::to_string(::getpid());
    struct File
    {
        std::string name;
        bool removed;
    };
    // The old ".tmp-<pid>-" form is cleared only for the target's own name, and only when its pid
    // has ended. The new form is cleared for any target unless it is locked.
    const File files[] = {
        {".f.txt.brindle-" + dead + "-0123456789abcdef.tmp", true},
        {".other.txt.brindle-" + dead + "-1.tmp", true},
        {".other.txt.brindle-" + alive + "-2.tmp", true}, // no lock held: not being written
        {".f.txt.brindle-" + alive + "-3.tmp", false},    // locked below: a save under way
        {"f.txt.tmp-" + dead + "-123456", true},          // left by earlier versions
        {"f.txt.tmp-" + alive + "-123456", false},
        {"other.txt.tmp-" + dead + "-123456", false}, // earlier names: only the target's
        {"f.txt.tmp", false},
        {"f.txt.brindle-" + dead + "-1.tmp", false},
    };
    for (const File& file : files)
        dir.Write(file.name, std::string(1000, 'x'));
    // An exclusive flock on this file marks a save in progress, and a read-only descriptor is
    // enough to take the lock. The lock is held across the save of f.txt that does the cleanup.
    const int writing = ::open((dir / files[3].name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writing, 0);
    ASSERT_EQ(::flock(writing, LOCK_EX), 0);

    EXPECT_TRUE(platform::ReplaceFileAtomically(dir / "f.txt", "new"));
    ::close(writing);
    for (const File& file : files)
        EXPECT_EQ(dir.Exists(file.name), !file.removed) << file.name;
    EXPECT_EQ(dir.Read("f.txt"), "new");
}

TEST(ReadFileContent, TellsAMissingFileFromOneThatCannotBeRead)
{
    const TempDir dir;
    dir.Write("f.txt", "content");
    fs::create_directory(dir / "folder");
    fs::create_symlink("missing.txt", dir / "dangling");
    fs::create_symlink("loop", dir / "loop");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    struct Case
    {
        const char* name;
        platform::ReadOutcome expected;
    };
    const Case cases[] = {
        {"f.txt", platform::ReadOutcome::read},
        {"missing.txt", platform::ReadOutcome::missing},
        {"dangling", platform::ReadOutcome::missing},
        {"loop", platform::ReadOutcome::failed},
        {"folder", platform::ReadOutcome::failed},
        {"fifo", platform::ReadOutcome::failed},
        {"f.txt/below", platform::ReadOutcome::failed},
    };
    for (const Case& c : cases)
    {
        // The content is seeded first, so each failure must clear it, not just leave it as it was.
        std::string content = "stale";
        EXPECT_EQ(platform::ReadFileContent(dir / c.name, content), c.expected) << c.name;
        EXPECT_EQ(content, c.expected == platform::ReadOutcome::read ? "content" : "") << c.name;
    }
    // chmod 0 does not stop root from reading, so this case runs only for other users.
    if (!IgnoresPermissions())
    {
        ::chmod((dir / "f.txt").c_str(), 0);
        std::string content;
        EXPECT_EQ(platform::ReadFileContent(dir / "f.txt", content), platform::ReadOutcome::failed);
    }
}

TEST(ReadWholeFile, ReadsRegularFilesOnly)
{
    const TempDir dir;
    // An embedded NUL must survive, so the result is all 3 bytes.
    dir.Write("f.txt", std::string("a\0b", 3));
    EXPECT_EQ(platform::ReadWholeFile(dir / "f.txt"), std::string("a\0b", 3));
    dir.Write("empty.txt", "");
    EXPECT_EQ(platform::ReadWholeFile(dir / "empty.txt"), "");
    EXPECT_EQ(platform::ReadWholeFile(dir / "missing.txt"), std::nullopt);
    fs::create_directory(dir / "folder.txt");
    EXPECT_EQ(platform::ReadWholeFile(dir / "folder.txt"), std::nullopt);
}

TEST(ReadWholeFile, AFifoIsNotWaitedOn)
{
    const TempDir dir;
    // No writer ever opens this fifo, so opening it for reading would block. The call must give
    // nullopt instead of waiting.
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
    EXPECT_EQ(platform::ReadWholeFile(dir / "fifo.txt"), std::nullopt);
}

} // namespace
