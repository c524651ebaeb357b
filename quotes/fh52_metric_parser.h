// FinnHub basic financials (/api/v1/stock/metric) for the 52-week range:
// the route that keys without candle access may use. The reply is a JSON
// object whose "metric" member holds, among many others in no fixed order,
// "52WeekHigh", "52WeekLow", "52WeekHighDate" and "52WeekLowDate"; members
// are read by name.
#pragma once

#include "datastore/data_store.h"
#include "http/request_slot.h"

#include <ctime>
#include <string>
#include <string_view>

// The record of a metric reply, laid out as the candle record:
// "|||||low52|high52|time b|date|" with the 52-week low and high as "%.2f"
// and the date of the high as mm/dd/yyyy (only with the high). The route carries no prices, so
// last and change stay empty. A member that is missing or not a number
// (not a "YYYY-MM-DD" date) leaves its field empty; a reply with neither a
// low nor a high (not JSON, no "metric" object) gives "|||||||0b||".
std::string FH52_MetricToRecord(std::string_view body, std::time_t now);

// Merges the line built from the slot's body into the symbol's line in
// symbolLines (its prices stay), then frees the slot.
void Parse_FH52_MetricOneGrid(RequestSlot& slot, DataStore& store, std::time_t now);
