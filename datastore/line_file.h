// The plain 8-bit text files of the data store (portfolios.txt and
// symboldata.txt) share one format: lines end with LF, CR LF or a lone CR
// (so no line holds a CR), empty lines are dropped, every other byte (NUL
// included) belongs to its line; UTF-8 byte-order marks before the first
// line (one or several, blank lines between them or not) are no part of it.
// Saving writes each line followed by one LF.
#pragma once

#include "datastore/data_store.h"
#include "platform/files/atomic_file.h"

#include <filesystem>
#include <string>
#include <string_view>

// The lines of `bytes` under the rules above.
TextLines SplitTextLines(std::string_view bytes);

// Every line followed by one LF; empty for no lines.
std::string JoinTextLines(const TextLines& lines);

// Reads `path` into `lines`. False, with `lines` untouched, when the file is
// missing, empty or cannot be read completely (a folder, no permission), or
// when memory runs out while reading it.
bool LoadTextLines(const std::filesystem::path& path, TextLines& lines);

// Replaces `path` with the joined lines; a read-only file is replaced too.
// A failure names its step and the system's error; the old file then stays
// as it was. No lines make an empty file.
platform::SaveResult SaveTextLines(const std::filesystem::path& path, const TextLines& lines);
