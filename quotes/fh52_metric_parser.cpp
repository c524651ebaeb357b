/*
 * Turns a JSON metric reply into a quote record that holds only the 52-week low, the 52-week high,
 * the date of the high and the time of the fetch. Every reply that is not usable yields the same
 * fixed record. Parse_FH52_MetricOneGrid puts the slot's symbol in front of that record, merges it
 * into the store and frees the slot.
 */
#include "quotes/fh52_metric_parser.h"

#include "quotes/quote_line.h"
#include "quotes/quote_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>

namespace
{

constexpr std::string_view kNoDataRecord = "|||||||0b||";

using Json = nlohmann::json;

// A member that holds a finite number.
std::optional<double> NumberMember(const Json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end() || !member->is_number())
        return std::nullopt;
    const double value = member->get<double>();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsDigits(std::string_view text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

// "YYYY-MM-DD" (a time may follow after "T" or a blank) as "MM/DD/YYYY";
// empty for anything else.
std::string DateMember(const Json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string())
        return {};
    const std::string& text = member->get_ref<const std::string&>();
    if (text.size() < 10 || (text.size() > 10 && text[10] != 'T' && text[10] != ' '))
        return {};
    const std::string_view view(text);
    const std::string_view year = view.substr(0, 4);
    const std::string_view month = view.substr(5, 2);
    const std::string_view day = view.substr(8, 2);
    if (view[4] != '-' || view[7] != '-' || !IsDigits(year) || !IsDigits(month) || !IsDigits(day))
        return {};
    const int monthNumber = (month[0] - '0') * 10 + (month[1] - '0');
    const int dayNumber = (day[0] - '0') * 10 + (day[1] - '0');
    if (monthNumber < 1 || monthNumber > 12 || dayNumber < 1 || dayNumber > 31)
        return {};
    return std::string(month) + "/" + std::string(day) + "/" + std::string(year);
}

} // namespace

std::string FH52_MetricToRecord(std::string_view body, std::time_t now)
{
    // Parsing with exceptions off yields a discarded value on malformed text, which fails
    // is_object below.
    const Json reply = Json::parse(body.begin(), body.end(), nullptr, false);
    if (!reply.is_object())
        return std::string(kNoDataRecord);
    const auto metric = reply.find("metric");
    if (metric == reply.end() || !metric->is_object())
        return std::string(kNoDataRecord);

    const std::optional<double> low = NumberMember(*metric, "52WeekLow");
    const std::optional<double> high = NumberMember(*metric, "52WeekHigh");
    // One of the two numbers is enough to build a record. The no-data record is used only when
    // both are missing or not finite.
    if (!low && !high)
        return std::string(kNoDataRecord);
    std::array<std::string, QuoteField::count> fields;
    if (low)
        fields[QuoteField::low52] = FormatFixed(*low, 2);
    if (high)
    {
        fields[QuoteField::high52] = FormatFixed(*high, 2);
        // The date is the date of the high, so it is read only when a high was found.
        fields[QuoteField::dataDate] = DateMember(*metric, "52WeekHighDate");
    }
    // The priceTime field gets the time of the fetch followed by "b", the same suffix that the
    // no-data record carries after its "0".
    fields[QuoteField::priceTime] = FormatTimeHMS(now) + "b";
    return JoinRecord(fields);
}

void Parse_FH52_MetricOneGrid(RequestSlot& slot, DataStore& store, std::time_t now)
{
    // The record starts with "|", so putting the symbol in front of it gives a full line for the
    // merge.
    MergeFiftyTwoWeekLine(store, slot.symbol + FH52_MetricToRecord(slot.body, now));
    slot.Free();
}
