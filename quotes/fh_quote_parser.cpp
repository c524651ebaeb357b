/*
 * Turns a quote reply into a pipe-separated record by counting commas, then either merges it into
 * the grid's symbol lines or appends it to the header's result lines. Both paths build the line
 * through QuoteLineOf, so they accept and refuse the same replies. Only the grid path frees the
 * slot.
 */
#include "quotes/fh_quote_parser.h"

#include "platform/text/code_page.h"
#include "platform/ui/message_box.h"
#include "quotes/quote_line.h"
#include "quotes/quote_text.h"

#include <array>

namespace
{

// The shortest body that can hold a quote.
constexpr std::size_t kMinimumBody = 5;

// The quote line of a slot's body, or nothing when the handler refuses it.
std::optional<std::string> QuoteLineOf(const RequestSlot& slot, std::time_t now)
{
    return AcceptedQuoteLine(slot.symbol, FH_QuoteToRecord(slot.body, now));
}

} // namespace

std::string FH_QuoteToRecord(std::string_view body, std::time_t now)
{
    if (body.size() < kMinimumBody)
        return {};
    std::array<std::string, QuoteField::count> fields;
    std::string value;
    std::size_t commas = 0;
    for (const char c : body)
    {
        if (c == '}')
            break;
        // Each colon starts a new value, so value holds every byte after the latest colon, quotes
        // and spaces included. For {"c":261.74,"h":... the first comma files "261.74".
        if (c == ':')
        {
            value.clear();
        }
        else if (c == ',')
        {
            switch (commas)
            {
            case 0:
                fields[QuoteField::last] = value;
                break;
            case 3:
                fields[QuoteField::dayHigh] = value;
                break;
            case 4:
                fields[QuoteField::dayLow] = value;
                break;
            case 6:
                fields[QuoteField::change] = value;
                break; // the previous close, for now
            default:
                break;
            }
            ++commas;
        }
        else
        {
            value += c;
        }
    }
    // After the loop, value holds the member just before the closing brace, and that is the one
    // tested against "0".
    fields[QuoteField::priceTime] = value == "0" ? std::string("0") : FormatTimeHMS(now);
    // The change slot held the previous close until here. With last "261.74" and that close
    // "260.00", the change becomes "1.74".
    fields[QuoteField::change] = FormatFixed(
        TextToNumber(fields[QuoteField::last]) - TextToNumber(fields[QuoteField::change]), 2);
    return JoinRecord(fields);
}

bool Parse_FH_OneGrid(RequestSlot& slot, DataStore& store, const ErrorDisplay& display,
                      std::time_t now)
{
    std::optional<std::string> line = QuoteLineOf(slot, now);
    if (line)
    {
        MergeSymbolLine(store, std::move(*line));
    }
    else if (display.showErrors)
    {
        platform::AfxMessageBox(u"Parse_FH_OneGrid data ERROR.  Symbol: " +
                                platform::DecodeAnsi(slot.symbol) + u" returned...\n" +
                                BodyForMessage(slot.body));
    }
    // The slot is freed whether or not the line was accepted.
    slot.Free();
    return line.has_value();
}

bool Parse_FH_Top(const RequestSlot& slot, DataStore& store, const ErrorDisplay& display,
                  std::time_t now)
{
    if (std::optional<std::string> line = QuoteLineOf(slot, now))
    {
        store.resultLines.push_back(std::move(*line));
        return true;
    }
    if (display.showErrors)
        platform::AfxMessageBox(u"Bad Return from FinnHub.\n\nSymbol:  " +
                                platform::DecodeAnsi(slot.symbol));
    return false;
}
