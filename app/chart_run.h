// A run that draws a chart to a PNG file (--chart, --png): the symbol's
// quote history in the data folder, drawn without a window at the size and
// range asked for. The demo fetches the symbol's daily series from its
// simulated services first.
#pragma once

#include "app/command_line.h"

struct AppSettings;

// Returns the exit code: 0 written, 3 no history, 4 not drawn or written.
int RunChart(const CommandLine& options, const AppSettings& settings);
