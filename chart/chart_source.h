// The chart's input from the quote history: a day's bar where the history
// has one, else the day's last quote (which carries the day's open, high
// and low so far); the quotes of the newest day without a bar are today's
// intraday quotes when there are several.
#pragma once

#include "chart/chart_data.h"
#include "mainwnd/history/history_store.h"

#include <string_view>
#include <vector>

namespace chart
{

// The daily bars and intraday quotes of `rows` (oldest first, as the
// store reads them) into `input`.
void AddHistory(ChartInput& input, const std::vector<history::Bar>& rows);

// The symbol's history from `store`, with the 52-week figures it keeps
// where `input` has none of its own.
void AddHistory(ChartInput& input, history::HistoryStore& store, std::string_view symbol);

} // namespace chart
