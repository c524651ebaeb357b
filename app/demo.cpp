/*
 * Sets up a demo run inside a folder of its own. Constructing a DemoEnvironment makes a fresh
 * temporary folder, writes the demo portfolios with their shares lines into it, starts the
 * simulated quote server with demo keys and its CA file there, then points the settings, data,
 * certificate and connection environment variables at the folder and the server. A failure in any
 * step releases the server, removes the folder and rethrows; the destructor does the same cleanup.
 * WriteSettings is called on its own and puts the demo keys and display settings into a profile
 * store.
 */
#include "app/demo.h"

#include "datastore/line_file.h"
#include "platform/profile/profile_store.h"
#include "portfolio/portfolio_file.h"
#include "portfolio/shares.h"
#include "settings/app_settings.h"
#include "tools/quotesim/quote_sim.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace
{

constexpr std::u16string_view kFinnHubKey = u"demo-finnhub-key";
constexpr std::u16string_view kAlphaVantageKey = u"demo-alphavantage-key";

std::string Ascii(std::u16string_view text)
{
    // Each UTF-16 unit is narrowed to one char, which keeps the text intact only for ASCII, as
    // both demo keys are.
    return std::string(text.begin(), text.end());
}

// Three portfolios of twenty well-known symbols, with prices paid, notes
// and a comment row; the shares held follow below.
const TextLines kDemoPortfolios = {
    "0|FOLIO|Technology||",
    "0|SEC|AAPL|185.00|iPhone, Mac and services",
    "0|SEC|MSFT|380.50|",
    "0|SEC|GOOGL|140.00|Alphabet class A",
    "0|SEC|AMZN||",
    "0|SEC|META||",
    "0|SEC|NFLX|690.00|",
    "0|SEC|-- Chip makers --||",
    "0|SEC|NVDA|95.00|bought on the \"AI\" news",
    "0|SEC|AMD||",
    "0|SEC|INTC|31.00|",
    "1|FOLIO|Dividends||",
    "1|SEC|KO|58.00|",
    "1|SEC|PEP||",
    "1|SEC|JNJ|162.00|",
    "1|SEC|PG||",
    "1|SEC|XOM||",
    "1|SEC|VZ||",
    "2|FOLIO|Watch List||",
    "2|SEC|JPM||",
    "2|SEC|V||",
    "2|SEC|WMT||",
    "2|SEC|DIS||",
    "2|SEC|TSLA||",
};

// Shares held in the first two demo portfolios (the watch list holds none),
// so that the demo shows the holding columns and their totals.
constexpr std::pair<std::string_view, std::string_view> kDemoShares[] = {
    {"0|SEC|AAPL|", "40"},   {"0|SEC|MSFT|", "25"},  {"0|SEC|GOOGL|", "30"}, {"0|SEC|AMZN|", "20"},
    {"0|SEC|NVDA|", "12.5"}, {"0|SEC|INTC|", "150"}, {"1|SEC|KO|", "120"},   {"1|SEC|PEP|", "35"},
    {"1|SEC|JNJ|", "40"},    {"1|SEC|PG|", "45"},    {"1|SEC|XOM|", "60"},   {"1|SEC|VZ|", "180"},
};

// The demo portfolios with each holding row's shares line after it.
TextLines DemoPortfolios()
{
    TextLines lines;
    for (const std::string& line : kDemoPortfolios)
    {
        lines.push_back(line);
        // A shares line follows each row whose start matches a key; the closing '|' of each key
        // stops AAPL from matching a longer symbol such as AAPLX.
        for (const auto& [row, held] : kDemoShares)
            if (line.starts_with(row))
                lines.push_back(shares::LineFor(line, held));
    }
    return lines;
}

std::filesystem::path MakeTemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR counts only when absolute. mkdtemp replaces the six X's inside the buffer, so the
    // returned path names the folder actually made, readable by the user only.
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/brindle-demo-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder for the demo: " +
                                 std::string(std::strerror(errno)));
    return pattern;
}

void SetEnvironment(const char* name, const std::string& value)
{
    if (::setenv(name, value.c_str(), 1) != 0)
        throw std::runtime_error(std::string("cannot set ") + name);
}

} // namespace

// When the folder cannot be made the exception leaves with nothing to undo; every later failure is
// undone in the catch below.
DemoEnvironment::DemoEnvironment() : folder(MakeTemporaryFolder())
{
    try
    {
        if (!SaveTextLines(folder / kPortfolioFileName, DemoPortfolios()))
            throw std::runtime_error("cannot write the demo portfolios in " + folder.string());
        server = std::make_unique<quotesim::Server>(
            quotesim::Config{.httpPort = -1,
                             .caFile = (folder / "quotesim-ca.pem").string(),
                             .finnHubKey = Ascii(kFinnHubKey),
                             .alphaVantageKey = Ascii(kAlphaVantageKey),
                             // One row shows what a quote that stopped trading looks like.
                             .staleSymbols = {"INTC"}});
        // The settings, and anything that follows the desktop's folders,
        // stay inside the demo folder.
        SetEnvironment("BRINDLE_CONFIG_DIR", (folder / "settings").string());
        SetEnvironment("XDG_CONFIG_HOME", (folder / "settings").string());
        SetEnvironment("XDG_DATA_HOME", (folder / "data").string());
        SetEnvironment("SSL_CERT_FILE", (folder / "quotesim-ca.pem").string());
        // Set last, since it asks the server made above.
        SetEnvironment("BRINDLE_CONNECT_TO", server->ConnectTo());
    }
    catch (...)
    {
        server.reset();
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing in place of the exception
        // being rethrown.
        std::filesystem::remove_all(folder, ignored);
        throw;
    }
}

DemoEnvironment::~DemoEnvironment()
{
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The two keys written are the same strings handed to the simulated server, and the three top
// symbols fill the index header; the application calls this after OffersFirstSteps has read the
// profile.
void DemoEnvironment::WriteSettings(platform::ProfileStore& store)
{
    using namespace settings_names;
    store.WriteProfileString(kSection, kFhApiKey, kFinnHubKey);
    store.WriteProfileString(kSection, kAvApiKey, kAlphaVantageKey);
    store.WriteProfileInt(kSection, kShowErrors, 1);
    store.WriteProfileInt(kSection, kTickersOnStart, 1);
    store.WriteProfileInt(kSection, kAvWaitSecs, 30);
    store.WriteProfileInt(kSection, kAvPacing, 100);
    store.WriteProfileInt(kSection, kTopSrcKey, 0);
    store.WriteProfileString(kSection, kTopSymb[0], u"^DJI");
    store.WriteProfileString(kSection, kTopSymb[1], u"^NDX");
    store.WriteProfileString(kSection, kTopSymb[2], u"^GSPC");
}
