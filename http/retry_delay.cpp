/*
 * Turns the headers of a 429 reply into a wait in seconds. RetryDelaySeconds reads Retry-After
 * first, as plain seconds or as an HTTP date compared with `now`. Otherwise it reads the reset
 * header as a Unix time. Usable checks every result, so a negative wait, or one over five minutes,
 * becomes the 60-second default. ParseHttpDate splits the text into words and tells the three date
 * forms apart by word count, with helpers for digits, month names and clock times.
 */
#include "http/retry_delay.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t kDefaultSeconds = 60;
// Five minutes is 300 seconds; a longer wait is replaced by the default of 60, not shortened to
// 300.
constexpr std::int64_t kLongestSeconds = 5 * 60;

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A whole text of decimal digits (no sign), or nothing.
std::optional<std::int64_t> Digits(std::string_view text)
{
    // At most 18 digits always fit in int64, whose largest value has 19 digits.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a leading minus for a signed type, so "-5" would read as -5 without the
    // check on the first character.
    if (error != std::errc() || end != text.data() + text.size() || text.front() == '-' ||
        text.front() == '+')
        return std::nullopt;
    return value;
}

std::uint32_t Usable(std::int64_t seconds)
{
    // A wait of 0 stays 0, and both 301 and -1 become 60.
    if (seconds < 0 || seconds > kLongestSeconds)
        return kDefaultSeconds;
    return static_cast<std::uint32_t>(seconds);
}

int MonthOf(std::string_view name)
{
    static constexpr std::array<std::string_view, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (name == kMonths[i])
            return static_cast<int>(i);
    return -1;
}

// "hh:mm:ss" into `parts`.
bool ReadTime(std::string_view text, std::tm& parts)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return false;
    const auto hour = Digits(text.substr(0, 2));
    const auto minute = Digits(text.substr(3, 2));
    const auto second = Digits(text.substr(6, 2));
    // A second of 60 is allowed, for a leap second.
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60)
        return false;
    parts.tm_hour = static_cast<int>(*hour);
    parts.tm_min = static_cast<int>(*minute);
    parts.tm_sec = static_cast<int>(*second);
    return true;
}

} // namespace

std::optional<std::time_t> ParseHttpDate(std::string_view text)
{
    // Commas and the hyphens of the old form separate words like blanks.
    std::vector<std::string_view> words;
    // Only commas and hyphens become blanks; colons stay, so "08:49:37" remains one word for
    // ReadTime.
    std::string spaced(Trimmed(text));
    for (char& c : spaced)
        if (c == ',' || c == '-')
            c = ' ';
    std::string_view rest = spaced;
    while (!rest.empty())
    {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        // find returns npos when no blank is left, and min makes the last word run to the end of
        // the text.
        const std::size_t end = std::min(rest.find(' '), rest.size());
        words.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }

    // -1 where a part is missing or unreadable.
    const auto number = [](std::string_view word) { return Digits(word).value_or(-1); };
    std::tm parts{};
    std::int64_t dayOfMonth = -1;
    std::int64_t year = -1;
    int month = -1;
    bool timeRead = false;
    if (words.size() == 6 && words[5] == "GMT")
    {
        // "Sun, 06 Nov 1994 08:49:37 GMT" or "Sunday, 06-Nov-94 08:49:37 GMT"
        dayOfMonth = number(words[1]);
        month = MonthOf(words[2]);
        year = number(words[3]);
        // A two-digit year below 70 is placed in the 2000s, so 05 gives 2005 and 94 gives 1994;
        // any length other than 2 or 4 is rejected.
        if (year >= 0 && words[3].size() == 2)
            year += year < 70 ? 2000 : 1900;
        else if (words[3].size() != 4)
            year = -1;
        timeRead = ReadTime(words[4], parts);
    }
    else if (words.size() == 5)
    {
        // "Sun Nov  6 08:49:37 1994"
        month = MonthOf(words[1]);
        // The asctime form pads a one-digit day with a second blank; the word split skips runs of
        // blanks, so "6" arrives as one word.
        dayOfMonth = number(words[2]);
        timeRead = ReadTime(words[3], parts);
        year = words[4].size() == 4 ? number(words[4]) : -1;
    }
    if (month < 0 || !timeRead || dayOfMonth < 1 || dayOfMonth > 31 || year < 1970 || year > 9999)
        return std::nullopt;
    parts.tm_mday = static_cast<int>(dayOfMonth);
    parts.tm_mon = month;
    parts.tm_year = static_cast<int>(year - 1900);
    // timegm reads the fields as UTC. The weekday word is never read, so it does not have to match
    // the date.
    return timegm(&parts);
}

std::uint32_t RetryDelaySeconds(std::optional<std::string_view> retryAfter,
                                std::optional<std::string_view> rateLimitReset, std::time_t now)
{
    if (retryAfter)
    {
        const std::string_view value = Trimmed(*retryAfter);
        if (const auto seconds = Digits(value))
            return Usable(*seconds);
        // A date in the past gives a negative difference, which Usable turns into 60.
        if (const auto date = ParseHttpDate(value))
            return Usable(static_cast<std::int64_t>(*date - now));
        // Retry-After, when present, decides alone: an unreadable value gives 60 without looking
        // at the reset header.
        return kDefaultSeconds;
    }
    if (rateLimitReset)
    {
        if (const auto reset = Digits(Trimmed(*rateLimitReset)))
            return Usable(*reset - static_cast<std::int64_t>(now));
        return kDefaultSeconds;
    }
    return kDefaultSeconds;
}
