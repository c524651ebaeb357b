// Reading a file whole, and replacing one so that it is never left truncated:
// the new bytes go to a temporary file in the same folder, which is flushed
// to disk and renamed over the target. A failure at any step removes the
// temporary file and leaves the old file as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform
{

// Replaces `path` with `bytes`.
// - A new file gets `mode` (before the umask); a file that is replaced keeps
//   its permission bits (a read-only one is replaced all the same and stays
//   read-only) and, where this process may give it, its owner and group.
// - A symbolic link is followed and the file it names is replaced; a link
//   that leads nowhere or into a loop is refused (false), never replaced by
//   a plain file.
// - Other hard links to the old file keep the old content: the new file is a
//   new inode, so the link is broken. That is the price of never showing a
//   half-written file.
// - The temporary file is named ".<name>.brindle-<pid>-<random>.tmp" and is
//   locked while it is written. Each save first removes such files in the
//   folder whose writer no longer runs (a process killed in mid-save).
// False on any failure. Then the old file is as it was, except when only the
// final sync of the folder failed: the new content is in place but may not
// survive a crash, so the save does not count as done.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes,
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
// or a file too big to hold all count as `failed`.
ReadOutcome ReadFileContent(const std::filesystem::path& path, std::string& content);

// The whole content of a regular file, or nothing when it is missing or
// cannot be read (as above).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

} // namespace platform
