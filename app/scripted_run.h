// A run from the command line (--print, --refresh): the main dialog opens
// headless on the data files and settings, clicks the refresh buttons asked
// for one after the other, waits until every answer is in or the time-out
// has passed, prints the portfolio, and closes as the user closes it, which
// writes symboldata.txt when quote data arrived.
//
// What the dialog would show in a message box goes to standard error
// instead, one line per message; a failure is answered OK (so the next one
// is reported too) and a question with the answer that issues nothing new.
// Settings are read but never written, and this run only: the index is not
// requested at start, data errors are always shown, and the data source
// and portfolio are those of the command line.
#pragma once

#include "app/command_line.h"

struct AppSettings;
struct DataStore;

// Returns the exit code.
int RunScripted(const CommandLine& options, DataStore& store, AppSettings& settings);
