// Reading a file whole, and replacing one so that it is never left truncated:
// the new bytes go to a temporary file in the same folder, which is flushed
// to disk and renamed over the target. A failure at any step removes the
// temporary file and leaves the old file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform
{

// The steps of a save, in the order they run.
enum class SaveStep
{
    resolve,    // following a symbolic link to the file it names
    open,       // creating the temporary file beside the target
    write,      // writing the bytes to it
    fsync,      // flushing it to the disk
    close,      // closing it
    rename,     // putting it in the target's place
    folderSync, // flushing the folder, so that the new name lasts
};

// The step as messages name it: "open", "write", "fsync", "close",
// "rename", "folder fsync" ("link" for resolve).
std::string_view SaveStepName(SaveStep step);

// How a save ended: done, or the step that failed and the system's error.
struct [[nodiscard]] SaveResult
{
    std::optional<SaveStep> failedStep; // nothing when the file was replaced
    int error = 0;                      // the error number of the failure

    explicit operator bool() const { return !failedStep; }
    // The system's text for the error, as "No space left on device".
    std::string ErrorText() const;
    // The step and the error, as "write: No space left on device"; empty
    // when the save was done.
    std::string Describe() const;
};

// For tests: while one lives, every save on this thread asks it before each
// step; a non-zero error number makes that step fail with that error (a
// close still closes the file).
class ScopedSaveFault
{
public:
    explicit ScopedSaveFault(std::function<int(SaveStep)> fault);
    ~ScopedSaveFault();
    ScopedSaveFault(const ScopedSaveFault&) = delete;
    ScopedSaveFault& operator=(const ScopedSaveFault&) = delete;

private:
    std::function<int(SaveStep)> previous;
};

// Replaces `path` with `bytes`.
// - A new file gets `mode` (before the umask); a file that is replaced keeps
//   its permission bits (a read-only one is replaced all the same and stays
//   read-only) and, where this process may give it, its owner and group.
// - A symbolic link is followed and the file it names is replaced; a link
//   that leads nowhere or into a loop is refused, never replaced by a plain
//   file.
// - Other hard links to the old file keep the old content: the new file is a
//   new inode, so the link is broken. That is the price of never showing a
//   half-written file.
// - The temporary file is named ".<name>.brindle-<pid>-<random>.tmp" and is
//   locked while it is written. Each save first removes such files in the
//   folder whose writer no longer runs (a process killed in mid-save).
// A failure names its step and error. Then the old file is as it was and the
// temporary file is gone, except when only the final sync of the folder
// failed: the new content is in place but may not survive a crash, so the
// save does not count as done.
SaveResult ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 mode_t mode = 0644);

// Whether `name` (a file name without folder) is a temporary file of
// ReplaceFileAtomically.
bool IsSaveTemporaryName(std::string_view name);

enum class ReadOutcome
{
    read,    // the whole content is in hand
    missing, // no file of that name (ENOENT)
    failed,  // there is something, but it could not be read whole
};

// Reads a regular file whole into `content` (left empty unless read). A
// folder, a FIFO, a file without read permission, an I/O error, a short read
// or a file too big to hold all count as `failed`, with errno telling which.
ReadOutcome ReadFileContent(const std::filesystem::path& path, std::string& content);

// The whole content of a regular file, or nothing when it is missing or
// cannot be read (as above).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

} // namespace platform
