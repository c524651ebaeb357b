// --history: the stored series of each symbol, oldest first, as tsv, csv or
// json, read from history.sqlite in the data folder.
#pragma once

#include "app/command_line.h"

#include <filesystem>
#include <string>
#include <vector>

struct HistoryPrint
{
    std::string output;                // for standard output
    std::vector<std::string> messages; // for the user, one line each
    int exitCode = kExitOk;            // kExitFailed when a symbol has no stored rows
};

HistoryPrint PrintHistory(const std::filesystem::path& file,
                          const std::vector<std::string>& symbols, PrintFormat format);
