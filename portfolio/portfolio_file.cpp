/*
 * Loads and saves the portfolio lines through the line-file helpers and finds FOLIO and SEC lines
 * by their text. A portfolio's lines are matched by the "n|" text at their start, and names and
 * symbols are the field after a marker.
 */
#include "portfolio/portfolio_file.h"

#include "datastore/line_file.h"

bool LoadPortfolios(DataStore& store)
{
    return LoadTextLines(kPortfolioFileName, store.folioLines);
}

void EnsureDefaultPortfolio(DataStore& store)
{
    // Only an empty list gets the default FOLIO line, for portfolio 0.
    if (store.folioLines.empty())
        store.folioLines.emplace_back("0|FOLIO|Default||");
}

bool SavePortfolios(const DataStore& store)
{
    return static_cast<bool>(SaveTextLines(kPortfolioFileName, store.folioLines));
}

std::optional<std::string> FolioNameOf(std::string_view line)
{
    constexpr std::string_view marker = "|FOLIO|";
    const size_t at = line.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = line.substr(at + marker.size());
    // "2|FOLIO|Growth||" gives "Growth"; "2|FOLIO|Growth" with no closing "|" gives the same.
    return std::string(rest.substr(0, rest.find('|')));
}

std::string FolioLinePrefix(unsigned folioNumber)
{
    return std::to_string(folioNumber) + "|";
}

std::string SecLinePrefix(unsigned folioNumber)
{
    // "1|SEC" never matches an "11|SEC" line, whose second character is "1", not "|".
    return std::to_string(folioNumber) + "|SEC";
}

std::vector<std::size_t> SecLinePositions(const DataStore& store, unsigned folioNumber)
{
    return SecLinePositions(store.folioLines, folioNumber);
}

std::vector<std::size_t> SecLinePositions(const TextLines& lines, unsigned folioNumber)
{
    const std::string prefix = SecLinePrefix(folioNumber);
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].starts_with(prefix))
            positions.push_back(i);
    }
    return positions;
}

std::optional<std::string_view> SecSymbolOf(std::string_view secLine)
{
    constexpr std::string_view kSecMarker = "|SEC|";
    const std::size_t marker = secLine.find(kSecMarker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    const std::string_view symbol = secLine.substr(marker + kSecMarker.size());
    // "0|SEC|ABC|12.5|" gives "ABC".
    return symbol.substr(0, symbol.find('|'));
}

TextLines SecLinesOf(const DataStore& store, unsigned folioNumber)
{
    TextLines lines;
    for (const std::size_t position : SecLinePositions(store, folioNumber))
        lines.push_back(store.folioLines[position]);
    return lines;
}

std::string NarrowText(std::u16string_view text)
{
    std::string bytes(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(text[i] & 0xFF));
    return bytes;
}
