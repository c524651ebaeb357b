#include "portfolio/portfolio_operations.h"

#include "portfolio/portfolio_file.h"

#include <algorithm>
#include <utility>

namespace
{

// Portfolio numbers are written as unsigned decimal, whatever their sign.
unsigned AsUnsigned(int n)
{
    return static_cast<unsigned>(n);
}

std::string FolioPrefix(int n)
{
    return FolioLinePrefix(AsUnsigned(n));
}

std::string FolioTitlePrefix(int n)
{
    return std::to_string(AsUnsigned(n)) + "|FOLIO";
}

// The line's text after its first "|" (empty when it has none).
std::string_view RestAfterSeparator(std::string_view line)
{
    const size_t bar = line.find('|');
    return bar == std::string_view::npos ? std::string_view{} : line.substr(bar + 1);
}

void EraseStartingWith(TextLines& lines, const std::string& prefix)
{
    std::erase_if(lines, [&](const std::string& line) { return line.starts_with(prefix); });
}

// Typed text as field bytes: narrowed, without the bytes that would end the
// field or the line.
std::string FieldBytes(std::u16string_view text)
{
    std::string bytes = NarrowText(text);
    std::erase_if(bytes, [](char c) { return c == '|' || c == '\n' || c == '\r'; });
    return bytes;
}

} // namespace

void RemovePortfolioLines(TextLines& lines, int n)
{
    EraseStartingWith(lines, FolioPrefix(n));
}

void RemoveSecLines(TextLines& lines, int n)
{
    EraseStartingWith(lines, SecLinePrefix(AsUnsigned(n)));
}

void ShiftPortfolioNumbers(TextLines& lines, int first, int last)
{
    // Upwards: a line renumbered to p - 1 never matches a later prefix.
    for (int p = first; p <= last; ++p)
    {
        const std::string prefix = FolioPrefix(p);
        const std::string lower = std::to_string(AsUnsigned(p - 1));
        for (std::string& line : lines)
            if (line.starts_with(prefix))
                line = lower + line.substr(prefix.size() - 1);
    }
}

void SwapPortfolioNumbers(TextLines& lines, int a, int b)
{
    const std::string first = FolioPrefix(a);
    const std::string second = FolioPrefix(b);
    for (std::string& line : lines)
    {
        if (line.starts_with(first))
            line = second + std::string(RestAfterSeparator(line));
        else if (line.starts_with(second))
            line = first + std::string(RestAfterSeparator(line));
    }
}

void RegroupPortfolioLines(TextLines& lines, int lastNumber)
{
    TextLines grouped;
    grouped.reserve(lines.size());
    for (int p = 0; p <= lastNumber; ++p)
    {
        const std::string prefix = FolioPrefix(p);
        for (const std::string& line : lines)
            if (line.starts_with(prefix))
                grouped.push_back(line);
    }
    lines = std::move(grouped);
}

std::string FormatSecLine(int n, std::u16string_view symbol, std::u16string_view sharePrice,
                          std::u16string_view notes)
{
    std::string symbolBytes = FieldBytes(symbol);
    if (symbolBytes.empty())
        symbolBytes = "-";
    return SecLinePrefix(AsUnsigned(n)) + "|" + symbolBytes + "|" + FieldBytes(sharePrice) + "|" +
           FieldBytes(notes);
}

int AddPortfolio(TextLines& lines, int count)
{
    const int n = count;
    lines.push_back(FolioTitlePrefix(n) + "|NewFolio " + std::to_string(AsUnsigned(n + 1)) + "||");
    lines.push_back(SecLinePrefix(AsUnsigned(n)) +
                    "|- comment||Symbol: Not Empty. Use dash as first char for a comment row.");
    return n;
}

void DeletePortfolio(TextLines& lines, int n, int remaining)
{
    RemovePortfolioLines(lines, n);
    if (remaining > 0)
        ShiftPortfolioNumbers(lines, n + 1, remaining);
}

void MovePortfolio(TextLines& lines, int n, int m, int count)
{
    SwapPortfolioNumbers(lines, n, m);
    RegroupPortfolioLines(lines, count - 1);
}

void RenamePortfolio(TextLines& lines, int n, std::string_view name)
{
    const std::string prefix = FolioTitlePrefix(n);
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.starts_with(prefix); });
    if (it == lines.end())
        return;
    std::string bytes(name);
    std::erase_if(bytes, [](char c) { return c == '\n' || c == '\r'; });
    *it = prefix + "|" + bytes + "||";
}

std::string AddSecLine(TextLines& lines, int n)
{
    lines.push_back(SecLinePrefix(AsUnsigned(n)) + "|-||");
    return lines.back();
}

void DeleteSecLine(TextLines& lines, int n, int k)
{
    if (n < 0 || k < 0)
        return;
    const std::string prefix = SecLinePrefix(AsUnsigned(n));
    int counted = 0;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (it->starts_with(prefix) && counted++ == k)
        {
            lines.erase(it);
            return;
        }
}

void MoveSecLine(TextLines& lines, int n, int k, int delta)
{
    if (n < 0)
        return;
    const std::string prefix = SecLinePrefix(AsUnsigned(n));
    std::string* row = nullptr;
    std::string* other = nullptr;
    int counted = 0;
    for (std::string& line : lines)
    {
        if (!line.starts_with(prefix))
            continue;
        if (counted == k)
            row = &line;
        if (counted == k + delta)
            other = &line;
        ++counted;
    }
    if (row && other)
        std::swap(*row, *other);
}

void ReplaceSecLines(TextLines& lines, int n, const std::vector<SecRowTexts>& rows)
{
    RemoveSecLines(lines, n);
    for (const SecRowTexts& row : rows)
        lines.push_back(FormatSecLine(n, row.symbol, row.sharePrice, row.notes));
}
