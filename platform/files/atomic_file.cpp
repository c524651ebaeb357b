#include "platform/files/atomic_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform
{

namespace
{

// Closes the descriptor unless it was handed on.
class Fd
{
public:
    explicit Fd(int descriptor) : fd(descriptor) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd; }
    // Closes now and reports whether the close succeeded.
    bool Close()
    {
        const int result = ::close(fd);
        fd = -1;
        return result == 0;
    }
    // Hands the descriptor on; this object no longer closes it.
    int Release()
    {
        const int handed = fd;
        fd = -1;
        return handed;
    }

private:
    int fd;
};

constexpr std::string_view kTempMark = ".brindle-";
constexpr std::string_view kTempEnd = ".tmp";
// Room left in a file name (255 bytes) for the target's name.
constexpr size_t kMaxTargetPart = 200;

bool AllOf(std::string_view text, bool (*accept)(char))
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!accept(c))
            return false;
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// The writer's process id in a temporary file name
// ".<name>.brindle-<pid>-<random>.tmp", or nothing for any other name.
std::optional<pid_t> WriterOfTemporary(std::string_view name)
{
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTempEnd))
        return std::nullopt;
    name.remove_suffix(kTempEnd.size());
    const size_t dash = name.rfind('-');
    if (dash == std::string_view::npos || !AllOf(name.substr(dash + 1), IsHexDigit))
        return std::nullopt;
    name = name.substr(0, dash);
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt;
    const std::string_view digits = name.substr(mark + kTempMark.size());
    pid_t pid = 0;
    if (!AllOf(digits, IsDigit) ||
        std::from_chars(digits.data(), digits.data() + digits.size(), pid).ec != std::errc() ||
        pid <= 0)
        return std::nullopt;
    return pid;
}

// The writer's process id in a temporary file name of earlier versions,
// "<target>.tmp-<pid>-<digits>", for that one target only.
std::optional<pid_t> WriterOfOldTemporary(std::string_view name, std::string_view target)
{
    const std::string_view mark = ".tmp-";
    if (!name.starts_with(target) || name.substr(target.size()).substr(0, mark.size()) != mark)
        return std::nullopt;
    name.remove_prefix(target.size() + mark.size());
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || !AllOf(name.substr(dash + 1), IsDigit))
        return std::nullopt;
    pid_t pid = 0;
    if (!AllOf(name.substr(0, dash), IsDigit) ||
        std::from_chars(name.data(), name.data() + dash, pid).ec != std::errc() || pid <= 0)
        return std::nullopt;
    return pid;
}

bool ProcessIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporary file `name` in the open folder `dir` when its
// writer has ended: a live writer holds a lock on it. The file is removed
// while the lock is held, so a writer that had just created it and waits
// for the lock finds it gone and picks another name. A file this process
// may not open is judged by the process id in its name.
void RemoveIfWriterEnded(int dir, const char* name, pid_t pid)
{
    Fd file(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
    {
        if (errno == EACCES && ProcessIsGone(pid))
            ::unlinkat(dir, name, 0);
        return;
    }
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // The name must still be the file that was locked.
    struct stat opened, named;
    if (::fstat(file.Get(), &opened) == 0 &&
        ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino)
        ::unlinkat(dir, name, 0);
}

// Removes temporary files in `folder` left by saves that were cut short
// (the process was killed or the machine stopped).
void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view target)
{
    const int dirFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir)
    {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string_view name = entry->d_name;
        if (const auto pid = WriterOfTemporary(name))
        {
            RemoveIfWriterEnded(dirFd, entry->d_name, *pid);
        }
        else if (const auto oldPid = WriterOfOldTemporary(name, target))
        {
            if (ProcessIsGone(*oldPid))
                ::unlinkat(dirFd, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// 0, or the error number of the write that failed.
int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO; // a write that makes no progress would loop for ever
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

// Opens a new, locked file with a unique temporary name beside `target`;
// -1 with errno set on failure.
int CreateTemporary(const std::filesystem::path& target, mode_t mode, std::filesystem::path& name)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string base = "." + target.filename().string().substr(0, kMaxTargetPart);
    base += kTempMark;
    base += std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char number[17];
        std::snprintf(number, sizeof number, "%016llx", static_cast<unsigned long long>(random()));
        name = target.parent_path() / (base + number + std::string(kTempEnd));
        Fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.Get() < 0)
        {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Another process's clean-up may have taken the file away between the
        // open and the lock: then try another name.
        struct stat info;
        if (::flock(fd.Get(), LOCK_EX) != 0 || ::fstat(fd.Get(), &info) != 0)
        {
            const int error = errno;
            ::unlink(name.c_str());
            errno = error;
            return -1;
        }
        if (info.st_nlink == 0)
            continue;
        return fd.Release();
    }
    errno = EEXIST;
    return -1;
}

// 0, or the error number of the failed open, sync or close of the folder.
int SyncFolder(const std::filesystem::path& folder)
{
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0 || ::fsync(dir.Get()) != 0 || !dir.Close())
        return errno;
    return 0;
}

// The file to replace: `path` itself, or for a symbolic link the file it
// leads to, so that saving through a link updates that file instead of
// putting a plain file in place of the link. Nothing for a link that leads
// nowhere or into a loop.
std::optional<std::filesystem::path> FileToReplace(const std::filesystem::path& path, int& failure)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error)
    {
        failure = error.value();
        return std::nullopt;
    }
    return target;
}

thread_local std::function<int(SaveStep)> injectedFault;

// The error a test injects before `step`, or 0.
int InjectedFault(SaveStep step)
{
    return injectedFault ? injectedFault(step) : 0;
}

// Runs one step: the injected error when there is one, else `run`'s error
// number (0 for success).
template <typename Run> int RunStep(SaveStep step, Run run)
{
    if (const int injected = InjectedFault(step))
        return injected;
    return run();
}

SaveResult Failed(SaveStep step, int error)
{
    return SaveResult{step, error != 0 ? error : EIO};
}

} // namespace

std::string_view SaveStepName(SaveStep step)
{
    switch (step)
    {
    case SaveStep::resolve:
        return "link";
    case SaveStep::open:
        return "open";
    case SaveStep::write:
        return "write";
    case SaveStep::fsync:
        return "fsync";
    case SaveStep::close:
        return "close";
    case SaveStep::rename:
        return "rename";
    case SaveStep::folderSync:
        break;
    }
    return "folder fsync";
}

std::string SaveResult::ErrorText() const
{
    return std::system_category().message(error);
}

std::string SaveResult::Describe() const
{
    if (!failedStep)
        return {};
    return std::string(SaveStepName(*failedStep)) + ": " + ErrorText();
}

ScopedSaveFault::ScopedSaveFault(std::function<int(SaveStep)> fault)
    : previous(std::exchange(injectedFault, std::move(fault)))
{
}

ScopedSaveFault::~ScopedSaveFault()
{
    injectedFault = std::move(previous);
}

bool IsSaveTemporaryName(std::string_view name)
{
    return WriterOfTemporary(name).has_value();
}

SaveResult ReplaceFileAtomically(const std::filesystem::path& given, std::string_view bytes,
                                 mode_t mode)
{
    int resolveError = InjectedFault(SaveStep::resolve);
    const std::optional<std::filesystem::path> found =
        resolveError != 0 ? std::nullopt : FileToReplace(given, resolveError);
    if (!found)
        return Failed(SaveStep::resolve, resolveError);
    const std::filesystem::path& path = *found;
    RemoveStaleTemporaries(path.parent_path(), path.filename().string());

    // A file that is replaced passes on its permission bits and owner.
    struct stat old;
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::filesystem::path temporary;
    const int openError = InjectedFault(SaveStep::open);
    Fd fd(openError != 0 ? -1 : CreateTemporary(path, replacing ? 0600 : mode, temporary));
    if (fd.Get() < 0)
        return Failed(SaveStep::open, openError != 0 ? openError : errno);
    // Every failure from here to the rename removes the temporary file.
    const auto fail = [&temporary](SaveStep step, int error)
    {
        ::unlink(temporary.c_str());
        return Failed(step, error);
    };
    // The lock stays until the rename is done, so that no other save takes
    // this file for one left behind.
    const Fd lock(::dup(fd.Get()));
    if (lock.Get() < 0)
        return fail(SaveStep::open, errno);
    if (replacing)
    {
        struct stat made;
        if (::fstat(fd.Get(), &made) == 0 &&
            (made.st_uid != old.st_uid || made.st_gid != old.st_gid))
            (void)::fchown(fd.Get(), old.st_uid, old.st_gid); // allowed for root only
        if (::fchmod(fd.Get(), old.st_mode & 07777) != 0)
            return fail(SaveStep::open, errno);
    }
    if (const int error = RunStep(SaveStep::write, [&] { return WriteAll(fd.Get(), bytes); }))
        return fail(SaveStep::write, error);
    if (const int error =
            RunStep(SaveStep::fsync, [&] { return ::fsync(fd.Get()) == 0 ? 0 : errno; }))
        return fail(SaveStep::fsync, error);
    // An injected close failure still closes the file.
    const int closeError = fd.Close() ? 0 : errno;
    if (const int error = RunStep(SaveStep::close, [&] { return closeError; }))
        return fail(SaveStep::close, error);
    if (const int error =
            RunStep(SaveStep::rename,
                    [&] { return ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno; }))
        return fail(SaveStep::rename, error);
    // The rename is done; a failed folder sync means it may not survive a
    // crash, so the save is not reported as a success.
    if (const int error =
            RunStep(SaveStep::folderSync, [&] { return SyncFolder(path.parent_path()); }))
        return Failed(SaveStep::folderSync, error);
    return {};
}

ReadOutcome ReadFileContent(const std::filesystem::path& path, std::string& content)
{
    content.clear();
    // Without O_NONBLOCK a FIFO of that name would block the open until a
    // writer comes; regular files read the same either way.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0)
        return errno == ENOENT ? ReadOutcome::missing : ReadOutcome::failed;
    struct stat info;
    if (::fstat(fd.Get(), &info) != 0)
        return ReadOutcome::failed;
    if (!S_ISREG(info.st_mode))
    {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return ReadOutcome::failed;
    }
    try
    {
        content.resize(static_cast<size_t>(info.st_size));
    }
    catch (const std::exception&)
    {
        errno = EFBIG;
        return ReadOutcome::failed; // too big to hold
    }
    size_t done = 0;
    while (done < content.size())
    {
        const ssize_t got = ::read(fd.Get(), content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            if (got == 0)
                errno = EIO;
            std::string().swap(content);
            return ReadOutcome::failed; // an error or a short read
        }
        done += static_cast<size_t>(got);
    }
    return ReadOutcome::read;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    std::string content;
    if (ReadFileContent(path, content) != ReadOutcome::read)
        return std::nullopt;
    return content;
}

} // namespace platform
