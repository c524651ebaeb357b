#include "datastore/line_file.h"

#include "platform/files/atomic_file.h"

#include <algorithm>
#include <new>

TextLines SplitTextLines(std::string_view bytes)
{
    // Marks and blank lines before the first line go together: an editor
    // that adds a mark to a marked file leaves two, and a mark after blank
    // lines is no more text than one at the start.
    for (;;)
    {
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        else if (bytes.starts_with('\n') || bytes.starts_with('\r'))
            bytes.remove_prefix(1);
        else
            break;
    }
    // No room is set aside per line break: a file of nothing but line
    // breaks would ask for memory for lines that are then dropped.
    TextLines lines;
    while (!bytes.empty())
    {
        const size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string_view piece = bytes.substr(0, end);
        // Most pieces hold no CR; one that does is cut there (CR LF and
        // CR-only line ends).
        for (size_t cr = piece.find('\r'); cr != std::string_view::npos; cr = piece.find('\r'))
        {
            if (cr > 0)
                lines.emplace_back(piece.substr(0, cr));
            piece.remove_prefix(cr + 1);
        }
        if (!piece.empty())
            lines.emplace_back(piece);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return lines;
}

std::string JoinTextLines(const TextLines& lines)
{
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 1;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines)
    {
        bytes += line;
        bytes += '\n';
    }
    return bytes;
}

bool LoadTextLines(const std::filesystem::path& path, TextLines& lines)
{
    try
    {
        const std::optional<std::string> bytes = platform::ReadWholeFile(path);
        if (!bytes || bytes->empty())
            return false;
        lines = SplitTextLines(*bytes);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false; // `lines` is only replaced by a list made whole
    }
}

platform::SaveResult SaveTextLines(const std::filesystem::path& path, const TextLines& lines)
{
    return platform::ReplaceFileAtomically(path, JoinTextLines(lines));
}
