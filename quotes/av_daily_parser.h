// AlphaVantage daily series responses: CSV text, a header line and then one
// line per day, newest first; columns are taken by position (date 0, high 2,
// low 3, close 4), not by header name.
#pragma once

#include "datastore/data_store.h"
#include "http/request_slot.h"
#include "quotes/error_display.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The main dialog's counts of the running AlphaVantage batch.
struct AvBatchCounters
{
    std::int32_t avSymbolCount = 0; // requests of the batch not yet answered
    std::int32_t avErrorCount = 0;  // data errors in the batch
    std::u16string avErrorText;     // symbols with data errors, ", "-separated
    // The service's own sentence when it said the key's allowance is spent
    // (kept for the summary, like the error count), and whether that came
    // in the running batch.
    std::u16string avNotice;
    bool avAllowanceSpent = false;
};

// The sentence of a reply that is a JSON object with an "Information" or
// "Note" member: AlphaVantage's word that the key's allowance for the day
// or the minute is spent. Nothing for any other body.
std::optional<std::u16string> AV_AllowanceNotice(std::string_view body);

// The record of a daily series body: empty when the body is empty or its
// first line (with its line feed) is shorter than 5 bytes, else
// "|low|high|close|change||||mm/dd/yyyy|" from the newest day, change being
// its close minus the close of the day before, "%.2f" (empty without that
// day).
std::string AV_DailyToRecord(std::string_view body);

// A daily series for the grid: replaces the symbol's line in symbolLines,
// or counts a data error (and shows it when AV_ShowDetail and ShowErrors are
// both on); then frees the slot and counts the request as answered. A JSON
// object is never a series: it is a data error, and an allowance notice is
// kept in the counters.
void Parse_AV_OneGrid(RequestSlot& slot, DataStore& store, const ErrorDisplay& display,
                      AvBatchCounters& counters);

// A daily series for the index header: appends the line to resultLines, or
// shows the bad return (a JSON object included) when ShowErrors is on. The
// slot stays as it is.
void Parse_AV_Top(const RequestSlot& slot, DataStore& store, const ErrorDisplay& display);
