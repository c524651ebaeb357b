/*
 * Rewrites the in-memory portfolio lines by matching their number prefix, without touching the
 * file. The anonymous helpers build those prefixes: numbers go through AsUnsigned, so FOLIO, SEC
 * and shares lines of one portfolio share the same leading "n|". The operations combine them:
 * DeletePortfolio removes a portfolio and then shifts the later numbers down, and MovePortfolio
 * swaps two numbers and then regroups the list. The row operations find rows through
 * SecLinePositions and treat a SEC line together with a matching shares line after it as one
 * block.
 */
#include "portfolio/portfolio_operations.h"

#include "portfolio/portfolio_file.h"
#include "portfolio/shares.h"

#include <algorithm>
#include <utility>

namespace
{

// Portfolio numbers are written as unsigned decimal, whatever their sign.
unsigned AsUnsigned(int n)
{
    // The cast wraps a negative number to its unsigned value, so no minus sign ever appears in a
    // prefix.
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
    // Skipping bar + 1 drops the separator itself, so callers prepend a prefix that already ends
    // in "|".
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
        // Taking the substring from prefix.size() - 1 keeps the prefix's closing "|", so with p =
        // 4 the line "4|SEC|x" becomes "3|SEC|x".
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
        // The else-if keeps a line just renumbered from a to b from being renumbered straight back
        // on the second test.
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
    // Each pass copies the lines of one number in their current order, so lines numbered above
    // lastNumber, or with no number, are never copied.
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
    // The dash marks the row as a comment row, so an empty symbol still leaves a non-empty field.
    if (symbolBytes.empty())
        symbolBytes = "-";
    return SecLinePrefix(AsUnsigned(n)) + "|" + symbolBytes + "|" + FieldBytes(sharePrice) + "|" +
           FieldBytes(notes);
}

int AddPortfolio(TextLines& lines, int count)
{
    const int n = count;
    // With count 3 this appends "3|FOLIO|NewFolio 4||", because the number counts from 0 and the
    // shown name counts from 1.
    lines.push_back(FolioTitlePrefix(n) + "|NewFolio " + std::to_string(AsUnsigned(n + 1)) + "||");
    lines.push_back(SecLinePrefix(AsUnsigned(n)) +
                    "|- comment||Symbol: Not Empty. Use dash as first char for a comment row.");
    return n;
}

void DeletePortfolio(TextLines& lines, int n, int remaining)
{
    RemovePortfolioLines(lines, n);
    // With five portfolios (0 to 4), deleting 2 leaves remaining = 4, so 3 and 4 become 2 and 3.
    // Deleting 4 gives the empty range 5..4.
    if (remaining > 0)
        ShiftPortfolioNumbers(lines, n + 1, remaining);
}

void MovePortfolio(TextLines& lines, int n, int m, int count)
{
    SwapPortfolioNumbers(lines, n, m);
    // Swapping the numbers alone leaves the lines where they were. Regrouping 0 to count - 1 puts
    // the block of each portfolio in the new order.
    RegroupPortfolioLines(lines, count - 1);
}

void RenamePortfolio(TextLines& lines, int n, std::string_view name)
{
    const std::string prefix = FolioTitlePrefix(n);
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.starts_with(prefix); });
    // Without a FOLIO line for n, the list is left unchanged.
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
    const std::vector<std::size_t> rows = SecLinePositions(lines, AsUnsigned(n));
    if (static_cast<std::size_t>(k) >= rows.size())
        return;
    const std::size_t at = rows[static_cast<std::size_t>(k)];
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(at);
    // A shares line that matches this row is erased with it. A stray one stays in place.
    lines.erase(first, first + (shares::HasLineAfter(lines, at) ? 2 : 1));
}

void MoveSecLine(TextLines& lines, int n, int k, int delta)
{
    if (n < 0)
        return;
    const std::vector<std::size_t> rows = SecLinePositions(lines, AsUnsigned(n));
    const int other = k + delta;
    if (k < 0 || other < 0 || static_cast<std::size_t>(std::max(k, other)) >= rows.size())
        return;
    // The two rows with their shares lines change places; the lines between
    // them stay in their order.
    const std::size_t low = rows[static_cast<std::size_t>(std::min(k, other))];
    const std::size_t high = rows[static_cast<std::size_t>(std::max(k, other))];
    // Each End marks one past the row's block: two lines when a matching shares line follows the
    // row, one otherwise.
    const std::size_t lowEnd = low + (shares::HasLineAfter(lines, low) ? 2 : 1);
    const std::size_t highEnd = high + (shares::HasLineAfter(lines, high) ? 2 : 1);
    // The moved range is built as the high block, then the lines between, then the low block. Its
    // length equals highEnd - low, so it fits exactly over that range. For example, low 2 with
    // shares and high 6 without gives 6, 4, 5, 2, 3.
    TextLines moved(lines.begin() + static_cast<std::ptrdiff_t>(high),
                    lines.begin() + static_cast<std::ptrdiff_t>(highEnd));
    moved.insert(moved.end(), lines.begin() + static_cast<std::ptrdiff_t>(lowEnd),
                 lines.begin() + static_cast<std::ptrdiff_t>(high));
    moved.insert(moved.end(), lines.begin() + static_cast<std::ptrdiff_t>(low),
                 lines.begin() + static_cast<std::ptrdiff_t>(lowEnd));
    std::move(moved.begin(), moved.end(), lines.begin() + static_cast<std::ptrdiff_t>(low));
}

void ReplaceSecLines(TextLines& lines, int n, const std::vector<SecRowTexts>& rows)
{
    RemoveSecLines(lines, n);
    // All of n's shares lines are removed here, stray ones included, because every row is rebuilt
    // below.
    EraseStartingWith(lines, shares::LinePrefix(AsUnsigned(n)));
    for (const SecRowTexts& row : rows)
    {
        lines.push_back(FormatSecLine(n, row.symbol, row.sharePrice, row.notes));
        // The shares line is built from the SEC line just pushed, so its number and symbol match
        // that line, as HasLineAfter requires.
        if (std::string sharesLine = shares::LineFor(lines.back(), FieldBytes(row.shares));
            !sharesLine.empty())
            lines.push_back(std::move(sharesLine));
    }
}
