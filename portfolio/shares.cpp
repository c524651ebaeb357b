#include "portfolio/shares.h"

#include "portfolio/portfolio_file.h"

namespace shares
{

namespace
{

constexpr std::string_view kKind = "|SHARES|";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The portfolio number of a line with its separator: "12|" of "12|SEC|...".
std::string_view NumberPrefix(std::string_view line)
{
    const std::size_t bar = line.find('|');
    return bar == std::string_view::npos ? std::string_view{} : line.substr(0, bar + 1);
}

// The shares field and symbol of a shares line of the portfolio whose
// number prefix is `number`; false for any other line.
bool SplitLine(std::string_view line, std::string_view number, std::string_view& sharesField,
               std::string_view& symbol)
{
    if (number.empty() || !line.starts_with(number) ||
        !line.substr(number.size() - 1).starts_with(kKind))
        return false;
    const std::string_view rest = line.substr(number.size() - 1 + kKind.size());
    const std::size_t bar = rest.find("||");
    if (bar == std::string_view::npos)
        return false;
    sharesField = rest.substr(0, bar);
    symbol = rest.substr(bar + 2);
    return sharesField.find('|') == std::string_view::npos;
}

// The shares field of the line after the SEC line at `position`, when that
// line is the SEC line's shares line. Shares live on a line of their own
// because the SEC line has no room: its notes run to the end of the line,
// and its price field is shown as it stands; so the SEC line stays as
// programs without shares read and write it (see shares.h).
std::optional<std::string_view> MatchingField(const TextLines& lines, std::size_t position)
{
    if (position + 1 >= lines.size())
        return std::nullopt;
    const std::string_view secLine = lines[position];
    const std::optional<std::string_view> secSymbol = SecSymbolOf(secLine);
    std::string_view sharesField;
    std::string_view symbol;
    if (!secSymbol || !SplitLine(lines[position + 1], NumberPrefix(secLine), sharesField, symbol) ||
        symbol != *secSymbol)
        return std::nullopt;
    return sharesField;
}

} // namespace

std::optional<std::int64_t> Parse(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int wholeDigits = 0;
    int decimals = 0;
    bool point = false;
    for (const char c : text)
    {
        if (c == '.' && !point)
        {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (point)
        {
            if (++decimals > kDecimals)
                return std::nullopt;
            fraction = fraction * 10 + digit;
        }
        else
        {
            // Leading zeros are no digits of the number.
            if ((wholeDigits > 0 || digit != 0) && ++wholeDigits > kWholeDigits)
                return std::nullopt;
            whole = whole * 10 + digit;
        }
    }
    if (text.empty() || text == ".")
        return std::nullopt;
    for (int d = decimals; d < kDecimals; ++d)
        fraction *= 10;
    return whole * kPerShare + fraction;
}

std::optional<std::int64_t> Parse(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t c : text)
    {
        if (c > 0x7F)
            return std::nullopt;
        bytes.push_back(static_cast<char>(c));
    }
    return Parse(bytes);
}

std::string Format(std::int64_t millionths)
{
    std::string text = std::to_string(millionths / kPerShare);
    std::int64_t fraction = millionths % kPerShare;
    if (fraction == 0)
        return text;
    std::string decimals = std::to_string(fraction + kPerShare).substr(1);
    while (decimals.back() == '0')
        decimals.pop_back();
    return text + "." + decimals;
}

std::string LinePrefix(unsigned folioNumber)
{
    return FolioLinePrefix(folioNumber) + std::string(kKind.substr(1));
}

std::string LineFor(std::string_view secLine, std::string_view sharesText)
{
    if (sharesText.empty())
        return {};
    const std::string_view number = NumberPrefix(secLine);
    const std::string_view symbol = SecSymbolOf(secLine).value_or(std::string_view{});
    return std::string(number.substr(0, number.size() - 1)) + std::string(kKind) +
           std::string(sharesText) + "||" + std::string(symbol);
}

std::string OfSecLine(const TextLines& lines, std::size_t position)
{
    return std::string(MatchingField(lines, position).value_or(std::string_view{}));
}

bool HasLineAfter(const TextLines& lines, std::size_t position)
{
    return MatchingField(lines, position).has_value();
}

} // namespace shares
