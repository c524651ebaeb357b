// Where portfolios.txt and symboldata.txt live: the working directory, a
// folder named on the command line, or the desktop's data folder for the
// user. The files are opened by their plain names, so the chosen folder
// becomes the working directory.
#pragma once

#include <filesystem>
#include <string>

// ${XDG_DATA_HOME:-~/.local/share}/Brindle (a relative XDG_DATA_HOME is
// ignored, as the base directory rules say).
std::filesystem::path DesktopDataFolder();

// Makes `folder` the working directory. With `create`, a missing folder is
// made (and any missing folder above it), readable by the user only. False
// with a message for the user in `error`.
bool EnterDataFolder(const std::filesystem::path& folder, bool create, std::string& error);
