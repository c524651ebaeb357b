// portfolios.txt and symboldata.txt of any bytes through the line loader
// (from a real file) and the portfolio and quote-line functions that walk
// the loaded lines. Loaded lines are never empty and hold no line break;
// joined and split again they are the same lines.
#include "datastore/line_file.h"
#include "portfolio/portfolio_file.h"
#include "quotes/quote_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The input as a file: a memory file named through /proc.
bool LoadFromFile(std::string_view bytes, TextLines& lines)
{
    static const int fd = ::memfd_create("lines", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    return LoadTextLines("/proc/self/fd/" + std::to_string(fd), lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DataStore store;
    store.folioLines = {"unchanged"};
    const bool loaded = LoadFromFile(bytes, store.folioLines);
    Check(loaded == !bytes.empty());
    if (!loaded)
        Check(store.folioLines == TextLines{"unchanged"});
    for (const std::string& line : store.folioLines)
        Check(!line.empty() && line.find_first_of("\r\n") == std::string::npos);
    Check(SplitTextLines(JoinTextLines(store.folioLines)) == store.folioLines);
    store.symbolLines = store.folioLines;

    // Portfolio walks: the portfolio numbers the lines name, and one more.
    for (unsigned folio : {0u, 1u, static_cast<unsigned>(size % 100)})
    {
        const std::string prefix = SecLinePrefix(folio);
        for (const std::string& line : SecLinesOf(store, folio))
            Check(line.starts_with(prefix));
    }
    for (const std::string& line : store.folioLines)
        if (const auto name = FolioNameOf(line))
            Check(name->find('|') == std::string::npos);
    EnsureDefaultPortfolio(store);
    Check(!store.folioLines.empty());

    // Quote lines: every line stored again, found by its symbol, merged.
    for (std::size_t i = 0; i < std::min<std::size_t>(store.symbolLines.size(), 20); ++i)
    {
        const std::string line = store.symbolLines[i];
        const QuoteFields fields = SplitQuoteFields(line);
        Check(fields[QuoteField::symbol].find('|') == std::string_view::npos);
        const std::string_view key = SymbolKeyOf(line);
        Check(line.starts_with(key));
        Check(MergeQuoteFields(line, "X|1|2|3|4|5|6|7|8|9").size() >= 9);
        if (key.ends_with('|'))
        {
            const std::string symbol(key.substr(0, key.size() - 1));
            const auto found = FindSymbolLine(store, symbol);
            Check(found && found->starts_with(key));
            MergeSymbolLine(store, symbol + "|1|2|3|4|5|6|12:00:00|7|8");
            ReplaceSymbolLine(store, line);
            Check(FindSymbolLine(store, symbol) == line);
        }
    }
    return 0;
}
