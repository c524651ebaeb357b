#include "quotes/av_daily_parser.h"

#include "platform/text/code_page.h"
#include "platform/ui/message_box.h"
#include "quotes/quote_line.h"
#include "quotes/quote_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

namespace
{

// The shortest header line (with its line feed) of a usable body.
constexpr std::size_t kMinimumHeader = 5;

// Columns of a data line.
constexpr std::size_t kDateColumn = 0;
constexpr std::size_t kHighColumn = 2;
constexpr std::size_t kLowColumn = 3;
constexpr std::size_t kCloseColumn = 4;

// 2021-03-05 (or any value of at least ten bytes laid out so) as 03/05/2021.
std::string DateText(std::string_view value)
{
    if (value.size() < 10)
        return {};
    std::string date;
    date.append(value.substr(5, 2)).append("/").append(value.substr(8, 2)).append("/");
    date.append(value.substr(0, 4));
    return date;
}

// The longest notice kept for a message box, in characters.
constexpr std::size_t kNoticeLimit = 1024;

// The body as a JSON object; nothing for anything else. A series never
// starts with a brace, so only such bodies are read as JSON.
std::optional<nlohmann::json> JsonObjectOf(std::string_view body)
{
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || body[first] != '{')
        return std::nullopt;
    nlohmann::json reply = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!reply.is_object())
        return std::nullopt;
    return reply;
}

// A JSON object (an error, a notice) is refused whatever its layout: one
// written on a single line would otherwise pass for a series of empty
// fields and wipe the symbol's stored line.
std::optional<std::string> DailyLineOf(const RequestSlot& slot)
{
    if (JsonObjectOf(slot.body))
        return std::nullopt;
    return AcceptedQuoteLine(slot.symbol, AV_DailyToRecord(slot.body));
}

// Walks one CSV line from `at` to its line feed or the end of the body,
// skipping CR bytes, and hands every value that a comma ends to
// `cell(column, value)`, which returns false to stop. The last value of the
// line (not followed by a comma) is never handed on. Returns where the walk
// stopped: the line feed, the end of the body, or the stopping comma.
template <typename Cell> std::size_t WalkCsvLine(std::string_view body, std::size_t at, Cell cell)
{
    std::string value;
    std::size_t column = 0;
    for (; at < body.size() && body[at] != '\n'; ++at)
    {
        const char c = body[at];
        if (c == '\r')
            continue;
        if (c != ',')
        {
            value += c;
            continue;
        }
        if (!cell(column, value))
            break;
        value.clear();
        ++column;
    }
    return at;
}

} // namespace

std::string AV_DailyToRecord(std::string_view body)
{
    if (body.empty())
        return {};
    const std::size_t headerEnd = body.find('\n');
    const std::size_t dataStart = headerEnd == std::string_view::npos ? body.size() : headerEnd + 1;
    if (dataStart < kMinimumHeader)
        return {};

    std::array<std::string, QuoteField::count> fields;
    const std::size_t end = WalkCsvLine(body, dataStart,
                                        [&](std::size_t column, const std::string& value)
                                        {
                                            switch (column)
                                            {
                                            case kDateColumn:
                                                fields[QuoteField::dataDate] = DateText(value);
                                                break;
                                            case kHighColumn:
                                                fields[QuoteField::dayHigh] = value;
                                                break;
                                            case kLowColumn:
                                                fields[QuoteField::dayLow] = value;
                                                break;
                                            case kCloseColumn:
                                                fields[QuoteField::last] = value;
                                                break;
                                            default:
                                                break;
                                            }
                                            return true;
                                        });

    // The day before: only its close is read, for the change.
    if (end < body.size())
        WalkCsvLine(body, end + 1,
                    [&](std::size_t column, const std::string& value)
                    {
                        if (column != kCloseColumn)
                            return true;
                        fields[QuoteField::change] = FormatFixed(
                            TextToNumber(fields[QuoteField::last]) - TextToNumber(value), 2);
                        return false;
                    });
    return JoinRecord(fields);
}

std::optional<std::u16string> AV_AllowanceNotice(std::string_view body)
{
    const std::optional<nlohmann::json> reply = JsonObjectOf(body);
    if (!reply)
        return std::nullopt;
    for (const char* name : {"Information", "Note"})
    {
        const auto member = reply->find(name);
        if (member == reply->end() || !member->is_string())
            continue;
        const std::string& sentence = member->get_ref<const std::string&>();
        std::u16string text =
            platform::Utf8ToUtf16(sentence).value_or(platform::DecodeAnsi(sentence));
        if (text.size() > kNoticeLimit)
        {
            // Cut before a character, not inside its surrogate pair.
            const bool pairCut =
                text[kNoticeLimit - 1] >= 0xD800 && text[kNoticeLimit - 1] < 0xDC00;
            text = text.substr(0, kNoticeLimit - (pairCut ? 1 : 0)) + u"...";
        }
        return text;
    }
    return std::nullopt;
}

void Parse_AV_OneGrid(RequestSlot& slot, DataStore& store, const ErrorDisplay& display,
                      AvBatchCounters& counters)
{
    if (std::optional<std::u16string> notice = AV_AllowanceNotice(slot.body))
    {
        counters.avAllowanceSpent = true;
        if (counters.avNotice.empty())
            counters.avNotice = std::move(*notice);
    }
    if (std::optional<std::string> line = DailyLineOf(slot))
    {
        ReplaceSymbolLine(store, std::move(*line));
    }
    else
    {
        const std::u16string symbol = platform::DecodeAnsi(slot.symbol);
        ++counters.avErrorCount;
        if (!counters.avErrorText.empty())
            counters.avErrorText += u", ";
        counters.avErrorText += symbol;
        if (display.avShowDetail)
        {
            const std::u16string detail = u"AV DATA ERROR return.  Symbol: " + symbol +
                                          u" returned...\n" + BodyForMessage(slot.body);
            if (display.showErrors)
                platform::AfxMessageBox(detail);
        }
    }
    slot.Free();
    --counters.avSymbolCount;
}

void Parse_AV_Top(const RequestSlot& slot, DataStore& store, const ErrorDisplay& display)
{
    if (std::optional<std::string> line = DailyLineOf(slot))
        store.resultLines.push_back(std::move(*line));
    else if (display.showErrors)
        platform::AfxMessageBox(u"Bad Return from AlphaVantage.\n\nSymbol:  " +
                                platform::DecodeAnsi(slot.symbol));
}
