// FinnHub quote responses: one JSON object whose member values are taken by
// position (counted by the commas between members), not by name.
#pragma once

#include "datastore/data_store.h"
#include "http/request_slot.h"
#include "quotes/error_display.h"

#include <ctime>
#include <string>
#include <string_view>

// The record of a quote body: empty for a body shorter than 5 bytes, else
// "|dayLow|dayHigh|last|change|||priceTime||". The values at comma counts 0
// (current price), 3 (high), 4 (low) keep the service's digits; change is
// current price minus the value at count 6 (previous close), "%.2f".
// priceTime is `now` as local time of day, or "0" when the last value is exactly
// "0" (a quote without data).
std::string FH_QuoteToRecord(std::string_view body, std::time_t now);

// A quote for the grid: merges the symbol's line into symbolLines, or shows
// the data error when ShowErrors is on; then frees the slot. True when the
// reply gave a quote line.
bool Parse_FH_OneGrid(RequestSlot& slot, DataStore& store, const ErrorDisplay& display,
                      std::time_t now);

// A quote for the index header: appends the line to resultLines, or shows
// the bad return when ShowErrors is on. The slot stays as it is. True when
// a line was appended.
bool Parse_FH_Top(const RequestSlot& slot, DataStore& store, const ErrorDisplay& display,
                  std::time_t now);
