// The first start of the program on an account: the one run that offers a
// new user the way to an API key and symbols.
#pragma once

#include "app/command_line.h"

#include <filesystem>

namespace platform
{
class ProfileStore;
}

// True when neither the settings file of `settings` nor portfolios.txt in
// `dataFolder` exists, and no earlier offer was answered. Anything that
// cannot be told for sure counts as not the first start.
bool IsFirstStart(const platform::ProfileStore& settings, const std::filesystem::path& dataFolder);

// Whether this run makes the offer: a window on screen only, never a run
// from a script, the demo or a --headless run.
bool OffersFirstSteps(const CommandLine& options, bool onScreen,
                      const platform::ProfileStore& settings,
                      const std::filesystem::path& dataFolder);
