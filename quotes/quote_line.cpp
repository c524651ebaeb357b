/*
 * Keeps DataStore::symbolLines, the stored quote lines: it splits lines into their ten fields and
 * joins them back, finds a symbol's line by its key, and stores new lines whole or by merging
 * chosen fields into the stored one. Lookups either scan the lines with FirstLineOfKey or go
 * through FirstLineIndex, a hash table built once over the lines. Every store goes through
 * StoreSymbolLine, which first calls KeepFirstLineOf, so afterwards exactly one line begins with
 * the new line's key. Loading and saving pass the lines to the line-file helpers, and the rest
 * formats times and the save-failure message.
 */
#include "quotes/quote_line.h"

#include "datastore/line_file.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace
{

// Removes every line that begins with `key` except the first, which it
// gives (the end when there is none).
TextLines::iterator KeepFirstLineOf(TextLines& lines, std::string_view key)
{
    // The same prefix test as FirstLineOfKey, so the line kept as first and the lines removed use
    // one rule.
    const auto matches = [key](const std::string& line) { return line.starts_with(key); };
    // When nothing matches, FirstLineOfKey gives lines.size(), so this is end() and nothing is
    // erased.
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(FirstLineOfKey(lines, key));
    if (first != lines.end())
        lines.erase(std::remove_if(std::next(first), lines.end(), matches), lines.end());
    return first;
}

// Stores `newLine` for its symbol: the first stored line of the symbol
// becomes combine(stored, newLine), later ones are removed, and the new
// line is appended when there was none. An empty line changes nothing.
template <typename Combine>
void StoreSymbolLine(DataStore& store, std::string newLine, Combine combine)
{
    // Without this return the key of "" would be "", which every line begins with, so every line
    // but the first would be erased.
    if (newLine.empty())
        return;
    TextLines& lines = store.symbolLines;
    // For example, "IBM|1|2" gives the key "IBM|", which matches "IBM|..." but not "IBMX|...".
    const auto first = KeepFirstLineOf(lines, SymbolKeyOf(newLine));
    if (first == lines.end())
        lines.push_back(std::move(newLine));
    else
        *first = combine(*first, std::move(newLine));
}

// Always writes all ten fields with nine bars, even when trailing fields are empty: splitting
// "A|1" and joining gives "A|1||||||||".
std::string JoinFields(const QuoteFields& fields)
{
    std::string joined;
    for (std::size_t i = 0; i < QuoteField::count; ++i)
    {
        if (i > 0)
            joined += '|';
        joined += fields[i];
    }
    return joined;
}

} // namespace

// Each pass takes the text up to the next bar. When no bar is left, the rest becomes the last
// field taken and the loop stops, so "A|1|2" fills symbol, dayLow and dayHigh and leaves the
// others empty.
QuoteFields SplitQuoteFields(std::string_view line)
{
    QuoteFields fields{};
    for (std::size_t i = 0; i < QuoteField::count; ++i)
    {
        const std::size_t bar = line.find('|');
        fields[i] = line.substr(0, bar);
        if (bar == std::string_view::npos)
            break;
        line.remove_prefix(bar + 1);
    }
    return fields;
}

std::string_view SymbolKeyOf(std::string_view line)
{
    const std::size_t bar = line.find('|');
    // The bar is kept in the key so that "AB|" never matches a line of "ABC".
    return bar == std::string_view::npos ? line : line.substr(0, bar + 1);
}

bool LoadSymbolData(DataStore& store)
{
    return LoadTextLines(kSymbolDataFileName, store.symbolLines);
}

platform::SaveResult SaveSymbolData(const DataStore& store)
{
    return SaveTextLines(kSymbolDataFileName, store.symbolLines);
}

std::u16string SymbolDataNotSavedMessage(const platform::SaveResult& saved)
{
    // An error from absolute is ignored, and the message then shows an empty path.
    std::error_code ignored;
    const std::string path =
        std::filesystem::absolute(std::filesystem::path(kSymbolDataFileName), ignored).string();
    const std::string text =
        "Unable to save the quote data to " + path + ": " + saved.ErrorText() + " (" +
        std::string(platform::SaveStepName(saved.failedStep.value_or(platform::SaveStep::write))) +
        ").\nThe quotes received since the start are not kept.";
    // Text that is not valid UTF-8 is decoded as ANSI instead.
    return platform::Utf8ToUtf16(text).value_or(platform::DecodeAnsi(text));
}

std::size_t FirstLineOfKey(const TextLines& lines, std::string_view key)
{
    const auto first =
        std::find_if(lines.begin(), lines.end(),
                     [key](const std::string& line) { return line.starts_with(key); });
    return static_cast<std::size_t>(first - lines.begin());
}

FirstLineIndex::FirstLineIndex(const TextLines& stored) : lines(stored)
{
    // The size is a power of two at least twice the line count, so the table is at most half full
    // and has an empty slot to end each probe. For 20 lines: 16 < 40, 32 < 40, 64 slots.
    std::size_t size = 16;
    while (size < stored.size() * 2)
        size *= 2;
    slots.assign(size, kEmpty);
    for (std::size_t position = 0; position < stored.size(); ++position)
    {
        const std::string_view key = SymbolKeyOf(stored[position]);
        if (!key.ends_with('|'))
            continue; // a line without "|" belongs to no symbol
        // SlotIndex gives either the slot of an earlier line with the same key or the empty slot
        // where the key goes.
        std::size_t& slot = slots[SlotIndex(key)];
        if (slot == kEmpty)
            slot = position; // a later duplicate does not displace the first
    }
}

std::optional<std::string_view> FirstLineIndex::Find(std::string_view key) const
{
    const std::size_t position = slots[SlotIndex(key)];
    if (position == kEmpty)
        return std::nullopt;
    return std::string_view(lines[position]);
}

std::size_t FirstLineIndex::SlotIndex(std::string_view key) const
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // Because the size is a power of two, masking wraps the linear probe around the table.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask)
    {
        // The key ends with its only "|", so a line that begins with it has
        // it as its own key.
        if (slots[i] == kEmpty || lines[slots[i]].starts_with(key))
            return i;
    }
}

std::optional<std::string> FindSymbolLine(const DataStore& store, std::string_view symbol)
{
    std::string key(symbol);
    key += '|';
    const std::size_t position = FirstLineOfKey(store.symbolLines, key);
    if (position == store.symbolLines.size())
        return std::nullopt;
    return store.symbolLines[position];
}

void ReplaceSymbolLine(DataStore& store, std::string newLine)
{
    // The combine ignores the stored line, so the new line takes its place whole.
    StoreSymbolLine(store, std::move(newLine),
                    [](const std::string&, std::string line) { return line; });
}

void MergeSymbolLine(DataStore& store, std::string newLine)
{
    StoreSymbolLine(store, std::move(newLine),
                    [](const std::string& stored, std::string line)
                    { return MergeQuoteFields(stored, line); });
}

std::string MergeQuoteFields(std::string_view existing, std::string_view newLine)
{
    QuoteFields fields = SplitQuoteFields(existing);
    const QuoteFields incoming = SplitQuoteFields(newLine);
    const std::string_view time = incoming[QuoteField::priceTime];
    // A time of "0" counts as no data, the same as an empty one.
    if (time.empty() || time == "0")
    {
        fields[QuoteField::priceTime] = "0";
    }
    else
    {
        // The symbol, low52, high52, dataDate and yield stay from the stored line. The views point
        // into the two parameters and are copied out by JoinFields.
        for (const std::size_t i : {QuoteField::dayLow, QuoteField::dayHigh, QuoteField::last,
                                    QuoteField::change, QuoteField::priceTime})
            fields[i] = incoming[i];
    }
    return JoinFields(fields);
}

void MergeFiftyTwoWeekLine(DataStore& store, std::string newLine)
{
    StoreSymbolLine(store, std::move(newLine),
                    [](const std::string& stored, std::string line)
                    { return MergeFiftyTwoWeekFields(stored, line); });
}

std::string MergeFiftyTwoWeekFields(std::string_view existing, std::string_view newLine)
{
    QuoteFields fields = SplitQuoteFields(existing);
    const QuoteFields incoming = SplitQuoteFields(newLine);
    // The symbol, the day's prices, change and yield are kept from the stored line.
    for (const std::size_t i :
         {QuoteField::low52, QuoteField::high52, QuoteField::priceTime, QuoteField::dataDate})
        fields[i] = incoming[i];
    return JoinFields(fields);
}

std::string FormatTimeHMS(std::time_t moment)
{
    // localtime_r alone may keep the zone it saw first; tzset picks up TZ.
    tzset();
    std::tm local{};
    // When the time cannot be broken down, an empty string is returned rather than a partial time.
    if (localtime_r(&moment, &local) == nullptr)
        return {};
    char text[16];
    // strftime returns 0 when the text does not fit. Sixteen bytes hold the eight characters of
    // "%H:%M:%S" and the terminator.
    const std::size_t length = std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return std::string(text, length);
}

std::u16string FormatTimeHMSText(std::time_t moment)
{
    return platform::DecodeAnsi(FormatTimeHMS(moment));
}
