// Quote lines: one symbol's quote data as 8-bit text of ten fields joined
// by "|" (symbol|dayLow|dayHigh|last|change|low52|high52|priceTime|
// dataDate|yield). DataStore::symbolLines holds one per symbol and is kept
// in symboldata.txt in the working directory.
#pragma once

#include "datastore/data_store.h"
#include "platform/files/atomic_file.h"

#include <array>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Positions of the fields in a quote line.
namespace QuoteField
{
inline constexpr std::size_t symbol = 0;
inline constexpr std::size_t dayLow = 1;
inline constexpr std::size_t dayHigh = 2;
inline constexpr std::size_t last = 3;
inline constexpr std::size_t change = 4;
inline constexpr std::size_t low52 = 5;
inline constexpr std::size_t high52 = 6;
inline constexpr std::size_t priceTime = 7;
inline constexpr std::size_t dataDate = 8;
inline constexpr std::size_t yield = 9;
inline constexpr std::size_t count = 10;
} // namespace QuoteField

using QuoteFields = std::array<std::string_view, QuoteField::count>;

inline constexpr const char* kSymbolDataFileName = "symboldata.txt";

// The ten fields of a line, split at every "|": fields the line lacks are
// empty, fields beyond the tenth are left out. The views point into `line`.
QuoteFields SplitQuoteFields(std::string_view line);

// The key that finds a line's stored line: its text up to and including the
// first "|" (the whole line when it holds none).
std::string_view SymbolKeyOf(std::string_view line);

// Reads symboldata.txt into symbolLines. False, with symbolLines untouched,
// when the file is missing, empty or unreadable.
bool LoadSymbolData(DataStore& store);

// Writes symbolLines to symboldata.txt; done when all of it was written,
// else the step that failed and the system's error.
platform::SaveResult SaveSymbolData(const DataStore& store);

// What the user is told of a failed save of symboldata.txt: the file, with
// its folder, and the system's reason.
std::u16string SymbolDataNotSavedMessage(const platform::SaveResult& saved);

// A symbol's stored line is the first line that begins with its key (the
// symbol followed by "|", byte for byte, case-sensitive); later lines of
// the same key are left-overs that the next store of the symbol removes.

// The position in `lines` of the first line that begins with `key`, or
// lines.size() when there is none.
std::size_t FirstLineOfKey(const TextLines& lines, std::string_view key);

// The same answer for many keys at once: built in one pass over the lines,
// so that filling a grid finds every row's line without scanning the lines
// per row. Holds a reference to `lines`, which must not change meanwhile.
class FirstLineIndex
{
public:
    explicit FirstLineIndex(const TextLines& stored);

    // The first line that begins with `key` (a symbol followed by "|").
    std::optional<std::string_view> Find(std::string_view key) const;

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

    // The slot that holds `key`, or the empty one where it would go.
    std::size_t SlotIndex(std::string_view key) const;

    const TextLines& lines;
    std::vector<std::size_t> slots; // open addressing over line positions
};

// The stored line of `symbol`, or nothing.
std::optional<std::string> FindSymbolLine(const DataStore& store, std::string_view symbol);

// Stores `newLine` whole as the line of its symbol: it takes the place of
// the first stored line of that symbol, later ones are removed, and it is
// appended when there was none. An empty line changes nothing.
void ReplaceSymbolLine(DataStore& store, std::string newLine);

// As ReplaceSymbolLine, but the first stored line becomes
// MergeQuoteFields(stored, newLine). Used for FinnHub quotes.
void MergeSymbolLine(DataStore& store, std::string newLine);

// A FinnHub quote merged into a stored line, always ten fields. When the new
// line's priceTime is empty or "0" it carries no data and only priceTime
// becomes "0"; otherwise dayLow, dayHigh, last, change and priceTime are
// taken from it and the other fields stay.
std::string MergeQuoteFields(std::string_view existing, std::string_view newLine);

// As ReplaceSymbolLine, but the first stored line becomes
// MergeFiftyTwoWeekFields(stored, newLine). Used for 52-week values that
// come without prices.
void MergeFiftyTwoWeekLine(DataStore& store, std::string newLine);

// 52-week values merged into a stored line, always ten fields: low52,
// high52, priceTime and dataDate are taken from the new line as a set (so
// a row never shows the values of two replies side by side); the prices,
// the day range and yield stay.
std::string MergeFiftyTwoWeekFields(std::string_view existing, std::string_view newLine);

// The local time of day of `moment` as "%H:%M:%S" (for example 14:07:09),
// following the TZ in force. Empty for a moment the C library cannot break
// down. Quote lines hold it as is.
std::string FormatTimeHMS(std::time_t moment);

// FormatTimeHMS as window text.
std::u16string FormatTimeHMSText(std::time_t moment);
