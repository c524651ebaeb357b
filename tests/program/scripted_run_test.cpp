// The program run from a script: --print in each format, --refresh of each
// kind against quotesim over HTTPS, failures named on standard error, and
// the exit codes.
#include "platform/profile/profile_store.h"

#include "support/program_run.h"
#include "support/quotesim_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Table = std::vector<std::vector<std::string>>;

// Each line becomes one row, split at every tab, and empty cells are kept: "a\t\tb" gives {"a",
// "", "b"}. A final newline adds no extra row, because getline stops at the end of the text. An
// empty line gives a row with one empty cell.
Table SplitTsv(const std::string& text)
{
    Table table;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string>& row = table.emplace_back();
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            row.push_back(line.substr(start, tab - start));
        row.push_back(line.substr(start));
    }
    return table;
}

// RFC 4180: CR LF between records, quoted fields with doubled quotes.
// Fails the test on anything else.
Table ParseCsv(const std::string& text)
{
    // Walks the text once with i. A record ends only at CR LF, and a field ends only at a comma or
    // CR. Empty text gives an empty table.
    Table table;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    while (i < text.size())
    {
        // A field that starts with a quote is read up to its closing quote. Commas, CRs and LFs
        // inside it are kept as they are.
        if (text[i] == '"')
        {
            for (++i;; ++i)
            {
                if (i >= text.size())
                {
                    ADD_FAILURE() << "unterminated quoted field";
                    return table;
                }
                // A doubled quote adds one quote and skips its second half, so "a""b" reads as
                // a"b. Only a lone quote ends the field.
                if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
                    field.push_back(text[++i]);
                else if (text[i] == '"')
                    break;
                else
                    field.push_back(text[i]);
            }
            // Steps past the closing quote. Any characters after it, up to the next comma or CR,
            // are appended to the same field by the loop below.
            ++i;
        }
        while (i < text.size() && text[i] != ',' && text[i] != '\r')
        {
            EXPECT_NE(text[i], '\n') << "a line feed without its carriage return";
            EXPECT_NE(text[i], '"') << "a quote inside an unquoted field";
            field.push_back(text[i++]);
        }
        // A moved-from std::string is left valid but in an unspecified state, so clear() is needed
        // before the next field is read into it.
        row.push_back(std::move(field));
        field.clear();
        // A comma means another field of the same record follows, so the row stays open.
        if (i < text.size() && text[i] == ',')
        {
            ++i;
            continue;
        }
        // Anything other than a comma must be CR LF. At the end of the text, compare finds no CR
        // LF and records a failure. i then moves past the end, the loop stops, and the last row is
        // still kept.
        EXPECT_EQ(text.compare(i, 2, "\r\n"), 0) << "records end in CR LF";
        i += 2;
        table.push_back(std::move(row));
        row.clear();
    }
    return table;
}

// Records a failure and returns header.size() when the caption is missing. A valid index is
// returned only when the caption is found.
std::size_t ColumnOf(const std::vector<std::string>& header, const std::string& caption)
{
    const auto found = std::find(header.begin(), header.end(), caption);
    EXPECT_NE(found, header.end()) << caption;
    return static_cast<std::size_t>(found - header.begin());
}

// Returns the first row whose first cell is the symbol, or nullptr. The pointer refers into the
// table and stays valid only while the table lives.
const std::vector<std::string>* RowOf(const Table& table, const std::string& symbol)
{
    for (const std::vector<std::string>& row : table)
        if (!row.empty() && row[0] == symbol)
            return &row;
    return nullptr;
}

class ScriptedRunTest : public ::testing::Test
{
protected:
    // Runs after all members are built, so the folders and the environment variable already exist.
    // The key "fh-test-key" written here appears in the request paths that later tests expect.
    ScriptedRunTest()
    {
        std::filesystem::create_directories(dir / "data");
        WriteSettings(u"fh-test-key");
    }

    // Settings that reach quotesim, pace requests 1 ms apart and would ask
    // for the index at start (a run from the command line must not).
    void WriteSettings(std::u16string_view finnHubKey)
    {
        // Writes to dir/config/brindle.reg, the folder that the config member points
        // BRINDLE_CONFIG_DIR at. The program started by Run therefore reads these values.
        platform::ProfileStore store(dir / "config" / "brindle.reg",
                                     u"HKEY_CURRENT_USER\\Software\\Brindle\\brindle");
        // Tests that rewrite the settings with another key (a free key, or an empty one) change
        // only what the program finds on its next start.
        store.WriteProfileString(u"Settings", u"FH_Apikey", finnHubKey);
        store.WriteProfileString(u"Settings", u"AV_Apikey", u"av-test-key");
        store.WriteProfileInt(u"Settings", u"AV_Pacing", 1);
        store.WriteProfileInt(u"Settings", u"AV_WaitSecs", 60);
        store.WriteProfileInt(u"Settings", u"ShowErrors", 0);
        store.WriteProfileInt(u"Settings", u"TickersOnStart", 1);
        // The three index symbols, in this order. The time-out test expects its "not requested"
        // message to list them as ^DJI, ^NDX, ^GSPC.
        store.WriteProfileString(u"Settings", u"TopSymb1", u"^DJI");
        store.WriteProfileString(u"Settings", u"TopSymb2", u"^NDX");
        store.WriteProfileString(u"Settings", u"TopSymb3", u"^GSPC");
    }

    // Run starts the program in dir/data, and a run without --data-dir reads the portfolios.txt in
    // its working directory, so this is the file the program uses.
    void WritePortfolios(const std::string& text) const { dir.Write("data/portfolios.txt", text); }

    // The working directory is dir/data. Each run is a separate process, so only files and
    // settings carry state from one run to the next.
    testing_support::ProgramOutcome Run(const std::vector<std::string>& arguments) const
    {
        return testing_support::RunProgram(BRINDLE_EXE, arguments, dir / "data", dir.Path());
    }

    // Members are built in declaration order. dir must come before config, because config's value
    // is built from dir's path. The sim member is built last.
    testing_support::TempDir dir;
    testing_support::ScopedEnv config{"BRINDLE_CONFIG_DIR", (dir / "config").string()};
    testing_support::SimEnvironment sim;
};

TEST_F(ScriptedRunTest, PrintsThePortfolioAsTheGridShowsItInEachFormat)
{
    // Portfolio 0 holds three SEC rows (AAPL, a comment, MSFT), so --print without --portfolio
    // must give the header plus three rows.
    WritePortfolios("0|FOLIO|Main||\n"
                    "0|SEC|AAPL|100.00|note, with \"quotes\"\n"
                    "0|SEC|-- comment --||\n"
                    "0|SEC|MSFT||\n"
                    "1|FOLIO|Second||\n"
                    "1|SEC|IBM||\n");
    // Stored quotes, so the test can print without any request. AAPL's Last is 11.00 with a change
    // of 0.50, and MSFT's change is -1.00.
    dir.Write("data/symboldata.txt", "AAPL|10.00|12.00|11.00|0.50|8.00|15.00|10:00:00||\n"
                                     "MSFT|20.00|22.00|21.00|-1.00|||10:00:01||\n");
    // The settings file is read before any run, so that afterwards the test can show no run
    // changed it.
    const std::string settingsBefore = dir.Read("config/brindle.reg");

    const testing_support::ProgramOutcome tsv = Run({"--print"});
    EXPECT_EQ(tsv.exitCode, 0);
    EXPECT_EQ(tsv.err, "");
    const Table table = SplitTsv(tsv.out);
    ASSERT_EQ(table.size(), 4u) << tsv.out;
    const std::vector<std::string>& header = table[0];
    EXPECT_EQ(header[0], "Symbol");
    for (const std::vector<std::string>& row : table)
        EXPECT_EQ(row.size(), header.size());
    EXPECT_EQ(table[1][0], "AAPL");
    EXPECT_EQ(table[1][ColumnOf(header, "Last")], "11.00");
    EXPECT_EQ(table[1][ColumnOf(header, "Notes")], "note, with \"quotes\"");
    EXPECT_EQ(table[2][0], "-- comment --");
    EXPECT_EQ(table[3][ColumnOf(header, "Change")], "-1.00");
    EXPECT_EQ(Run({"--print=tsv"}).out, tsv.out);

    const testing_support::ProgramOutcome csv = Run({"--print=csv"});
    EXPECT_EQ(csv.exitCode, 0);
    EXPECT_EQ(csv.err, "");
    // The notes contain a comma and quotes, so the CSV must quote the field and double each inner
    // quote.
    EXPECT_NE(csv.out.find("\"note, with \"\"quotes\"\"\""), std::string::npos) << csv.out;
    // Parsing the CSV strictly must give the same cells as the TSV output, so the two formats
    // carry the same data.
    EXPECT_EQ(ParseCsv(csv.out), table);

    const testing_support::ProgramOutcome json = Run({"--print=json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.err, "");
    const nlohmann::json document = nlohmann::json::parse(json.out); // throws when invalid
    EXPECT_EQ(document["portfolio"], "Main");
    EXPECT_EQ(document["columns"], header);
    // The header is not one of the JSON rows, so the three SEC rows give three entries.
    ASSERT_EQ(document["rows"].size(), 3u);
    for (std::size_t row = 0; row < 3; ++row)
    {
        EXPECT_EQ(document["rows"][row]["cells"], table[row + 1]);
        // The comment flag is true only for row 1, the "-- comment --" line.
        EXPECT_EQ(document["rows"][row]["comment"], row == 1);
        EXPECT_EQ(document["rows"][row]["colours"].size(), header.size());
    }
    const nlohmann::json& aapl = document["rows"][0]["colours"];
    EXPECT_EQ(aapl[ColumnOf(header, "Change")], "rise");
    // AAPL's Last of 11.00 is below its Paid of 100.00, so its gain is negative and coloured
    // "fall", while its 0.50 change is a "rise".
    EXPECT_EQ(aapl[ColumnOf(header, "Gain %")], "fall");
    EXPECT_TRUE(aapl[ColumnOf(header, "Symbol")].is_null());
    // Row 2 is MSFT, whose change of -1.00 must be coloured "fall".
    EXPECT_EQ(document["rows"][2]["colours"][ColumnOf(header, "Change")], "fall");
    ASSERT_EQ(document["index"].size(), 3u);
    EXPECT_EQ(document["index"][0]["caption"], " Dow Industrials:");
    EXPECT_EQ(document["index"][2]["caption"], " S&P 500:");
    for (const nlohmann::json& box : document["index"])
        for (const char* member : {"value", "time", "colour"})
            EXPECT_TRUE(box.contains(member)) << member;

    // Another portfolio by number or name; nothing of the settings changes
    // and nothing is requested, though the settings ask for the index at
    // start.
    for (const char* choice : {"--portfolio=1", "--portfolio=Second"})
    {
        // Choosing by number and by name must select the same portfolio, which holds only IBM, so
        // the output is a header plus one row.
        const testing_support::ProgramOutcome other = Run({"--print", choice});
        EXPECT_EQ(other.exitCode, 0) << choice;
        const Table rows = SplitTsv(other.out);
        ASSERT_EQ(rows.size(), 2u) << choice;
        EXPECT_EQ(rows[1][0], "IBM");
    }
    const testing_support::ProgramOutcome unknown = Run({"--print", "--portfolio=Third"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("brindle: no portfolio 'Third'"), std::string::npos) << unknown.err;
    // Only portfolios 0 and 1 exist, so number 2 is refused with exit code 2, just like an unknown
    // name.
    EXPECT_EQ(Run({"--print", "--portfolio=2"}).exitCode, 2);

    EXPECT_EQ(sim.server.RequestCount(), 0u);
    EXPECT_EQ(dir.Read("config/brindle.reg"), settingsBefore);
    // No leftover temporary file of the quote store may remain after these print-only runs.
    EXPECT_FALSE(dir.Exists("data/symboldata.txt.tmp"));
}

TEST_F(ScriptedRunTest, PrintsHoldingsAsTheGridShowsThemWithTheirTotals)
{
    // Each SHARES line follows its SEC line and names the symbol in its last field.
    WritePortfolios("0|FOLIO|Main||\n"
                    "0|SEC|AAPL|10.00|\n0|SHARES|2.5||AAPL\n"
                    "0|SEC|MSFT||\n0|SHARES|3||MSFT\n"
                    "0|SEC|KO||\n"
                    "0|SEC|VOD.L||\n0|SHARES|100||VOD.L\n"
                    "1|FOLIO|Watched||\n1|SEC|AAPL||\n");
    // KO has a price but no shares, MSFT has shares but no stored quote, and VOD.L has both.
    dir.Write("data/symboldata.txt", "AAPL|10.00|12.00|11.00|0.50|8.00|15.00|10:00:00||\n"
                                     "KO|1.00|2.00|60.00|0|||10:00:01||\n"
                                     "VOD.L|1.00|2.00|0.70|0.01|||10:00:01||\n");

    const Table table = SplitTsv(Run({"--print"}).out);
    // The header plus the four SEC rows of portfolio 0.
    ASSERT_EQ(table.size(), 5u);
    const std::vector<std::string>& header = table[0];
    const std::vector<std::string> last4(header.end() - 4, header.end());
    EXPECT_EQ(last4, (std::vector<std::string>{"Shares", "Value", "Day Gain", "Total Gain"}));
    // AAPL: 2.5 shares × 11.00 gives a value of 27.50, 2.5 × 0.50 gives a day gain of 1.25, and
    // 2.5 × (11.00 − 10.00) gives a total gain of 2.50.
    EXPECT_EQ(std::vector<std::string>(table[1].end() - 4, table[1].end()),
              (std::vector<std::string>{"2.5", "27.50", "1.25", "2.50"}));
    // MSFT holds 3 shares but has no price, so only its Shares cell is filled.
    EXPECT_EQ(std::vector<std::string>(table[2].end() - 4, table[2].end()),
              (std::vector<std::string>{"3", "", "", ""}));

    const testing_support::ProgramOutcome json = Run({"--print=json"});
    EXPECT_EQ(json.exitCode, 0);
    const nlohmann::json document = nlohmann::json::parse(json.out);
    const nlohmann::json& rows = document["rows"];
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]["shares"], 2.5);
    EXPECT_EQ(rows[0]["value"], 27.5);
    EXPECT_EQ(rows[0]["day_gain"], 1.25);
    EXPECT_EQ(rows[0]["total_gain"], 2.5);
    EXPECT_EQ(rows[1]["shares"], 3);
    for (const char* member : {"value", "day_gain", "total_gain"})
    {
        EXPECT_TRUE(rows[1][member].is_null()) << member; // no price
        EXPECT_TRUE(rows[2][member].is_null()) << member; // no shares
    }
    EXPECT_TRUE(rows[2]["shares"].is_null());
    // VOD.L's own row still shows a value: 100 shares × 0.70 = 70.
    EXPECT_EQ(rows[3]["value"], 70);
    const nlohmann::json& totals = document["totals"];
    // The totals add only AAPL, the one row counted.
    EXPECT_EQ(totals["value"], 27.5);
    EXPECT_EQ(totals["day_gain"], 1.25);
    // The day change is taken against the value before the move: 1.25 / (27.5 − 1.25) = 1.25 /
    // 26.25 ≈ 4.76 percent.
    EXPECT_EQ(totals["day_gain_percent"], 4.76);
    EXPECT_EQ(totals["total_gain"], 2.5);
    // The total gain is taken against the cost: 2.5 / (2.5 × 10.00) = 2.5 / 25 = 10 percent.
    EXPECT_EQ(totals["total_gain_percent"], 10);
    EXPECT_EQ(totals["rows_counted"], 1);
    // Two holdings are left out: MSFT for lack of a price, and VOD.L, which has a price and shares
    // but is not counted. KO holds no shares, so it is neither counted nor left out.
    EXPECT_EQ(totals["left_out"], 2);
    EXPECT_EQ(totals["left_out_without_price"], 1);
    EXPECT_EQ(totals["left_out_other_exchange"], 1);

    // Without shares the columns and the totals stay away.
    const testing_support::ProgramOutcome watched = Run({"--print=json", "--portfolio=1"});
    const nlohmann::json plain = nlohmann::json::parse(watched.out);
    EXPECT_TRUE(plain["totals"].is_null());
    // Without the four holding columns, 17 columns remain.
    EXPECT_EQ(plain["columns"].size(), 17u);
    EXPECT_TRUE(plain["rows"][0]["shares"].is_null());
}

TEST_F(ScriptedRunTest, EachRefreshAnswersWithDataAndKeepsIt)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string requestPath; // of a request for `symbol`
        std::string symbol = "AAPL";
    };
    // requestPath is a fragment that some request for symbol must contain. The index case looks
    // for ^NDX, the second index symbol.
    const Case cases[] = {
        {{"--refresh=quotes"}, "/api/v1/quote?symbol=AAPL&token=fh-test-key"},
        {{"--refresh=52w"}, "/api/v1/stock/"},
        {{"--source=alphavantage", "--refresh=quotes"},
         "/query?function=TIME_SERIES_DAILY&datatype=csv&apikey=av-test-key&symbol=AAPL"},
        {{"--refresh=index"}, "/api/v1/quote?symbol=", "^NDX"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments.back() + " " + c.arguments.front());
        // The middle SEC row is a comment, so only AAPL and MSFT are expected to be requested.
        WritePortfolios("0|FOLIO|Main||\n0|SEC|AAPL||\n0|SEC|-note--||\n0|SEC|MSFT||\n");
        // Removing the quote store makes any prices in the output, and any lines in the store
        // afterwards, the work of this run alone.
        std::filesystem::remove(dir / "data" / "symboldata.txt");
        // The server's counts accumulate across the cases in the loop, so only requests made after
        // this point are examined.
        const std::size_t before = sim.server.RequestCount();
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--print=json");

        const testing_support::ProgramOutcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.err, "");
        const std::vector<std::string> heads = sim.server.RequestHeads();
        EXPECT_TRUE(std::any_of(heads.begin() + static_cast<std::ptrdiff_t>(before), heads.end(),
                                [&c](const std::string& head)
                                {
                                    return head.find(c.requestPath) != std::string::npos &&
                                           head.find(c.symbol) != std::string::npos;
                                }));
        const nlohmann::json document = nlohmann::json::parse(outcome.out);
        const std::vector<std::string> header = document["columns"];
        // json after a refresh asks the market state too, once.
        const std::size_t marketRequests = static_cast<std::size_t>(
            std::count_if(heads.begin() + static_cast<std::ptrdiff_t>(before), heads.end(),
                          [](const std::string& head)
                          {
                              return head.find("/stock/market-status?") != std::string::npos ||
                                     head.find("function=MARKET_STATUS") != std::string::npos;
                          }));
        EXPECT_EQ(marketRequests, 1u);
        EXPECT_TRUE(document["market"].is_string());
        // Subtracting the single market-status request leaves only the requests for quotes.
        const std::size_t requests = sim.server.RequestCount() - before - marketRequests;
        if (c.arguments.back() == "--refresh=index")
        {
            // One request for each of the three index symbols in the settings.
            EXPECT_EQ(requests, 3u) << "the index only";
            EXPECT_EQ(document["index"][1]["caption"], "^NDX:");
            EXPECT_NE(document["index"][1]["value"], ":");
            // The quote store was removed before this run, so its absence shows an index refresh
            // writes nothing there.
            EXPECT_FALSE(dir.Exists("data/symboldata.txt")) << "index quotes are not kept";
            continue;
        }
        EXPECT_EQ(requests, 2u) << "the comment row is not requested";
        // A 52-week refresh fills the "52w. Hi" column rather than Last.
        const std::string last = c.arguments.back() == "--refresh=52w" ? "52w. Hi" : "Last";
        EXPECT_NE(document["rows"][0]["cells"][ColumnOf(header, last)], "");
        // Row 1 is the comment row, so row 2 is MSFT.
        EXPECT_NE(document["rows"][2]["cells"][ColumnOf(header, last)], "");
        const std::string kept = dir.Read("data/symboldata.txt");
        // AAPL must start either the file or a line, so a symbol that merely ends in "AAPL|"
        // cannot match.
        EXPECT_TRUE(kept.starts_with("AAPL|") || kept.find("\nAAPL|") != std::string::npos) << kept;
        EXPECT_NE(kept.find("MSFT|"), std::string::npos) << kept;
    }
}

// A free FinnHub key is refused candles: the symbols get their 52-week
// range from the metric route, and the run counts that as data.
TEST_F(ScriptedRunTest, FreeKeyGetsTheYearRangeFromTheMetricRoute)
{
    // Overwrites only the FinnHub key. The other settings written by the constructor stay as they
    // were.
    WriteSettings(u"fh-free-key");
    WritePortfolios("0|FOLIO|Main||\n0|SEC|AAPL||\n0|SEC|MSFT||\n0|SEC|GOOG||\n");
    const testing_support::ProgramOutcome outcome = Run({"--refresh=52w", "--print=json"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    int candles = 0;
    int metric = 0;
    for (const std::string& head : sim.server.RequestHeads())
    {
        candles += head.starts_with("GET /api/v1/stock/candle?") ? 1 : 0;
        metric += head.starts_with("GET /api/v1/stock/metric?") ? 1 : 0;
    }
    // At least one candle request is tried, and at most one for each symbol. The metric route must
    // then be asked once for each of the three symbols.
    EXPECT_GE(candles, 1);
    EXPECT_LE(candles, 3);
    EXPECT_EQ(metric, 3);
    const nlohmann::json document = nlohmann::json::parse(outcome.out);
    const std::vector<std::string> header = document["columns"];
    const std::size_t high = ColumnOf(header, "52w. Hi");
    // All three rows must get a 52-week high, even though candles were refused.
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(document["rows"][row]["cells"][high], "") << row;
}

// AlphaVantage says the key's allowance is spent: its sentence is told
// once, the run ends with 3 and names the symbol.
TEST_F(ScriptedRunTest, SpentAllowanceIsToldOnce)
{
    WritePortfolios("0|FOLIO|Main||\n0|SEC|AAPL||\n0|SEC|LIM~limit||\n0|SEC|MSFT||\n");
    const testing_support::ProgramOutcome outcome =
        Run({"--source=alphavantage", "--refresh=quotes", "--print"});
    EXPECT_EQ(outcome.exitCode, 3);
    const std::string sentence = "Our standard API rate limit is 25 requests per day.";
    const std::size_t first = outcome.err.find(sentence);
    EXPECT_NE(first, std::string::npos) << outcome.err;
    // find and rfind return the same position only when the sentence appears exactly once.
    EXPECT_EQ(first, outcome.err.rfind(sentence)) << outcome.err;
    EXPECT_NE(outcome.err.find("LIM~limit"), std::string::npos) << outcome.err;
}

TEST_F(ScriptedRunTest, FailuresAndSymbolsWithoutDataAreNamedAndTheRestIsPrinted)
{
    // The same failing portfolio is run through each kind of refresh that works on symbols.
    const std::vector<std::vector<std::string>> cases = {
        {"--refresh=quotes"},
        {"--refresh=52w"},
        {"--source=alphavantage", "--refresh=quotes"},
    };
    for (const std::vector<std::string>& c : cases)
    {
        SCOPED_TRACE(c.back() + " " + c.front());
        WritePortfolios("0|FOLIO|Main||\n0|SEC|AAPL||\n0|SEC|ZZZZ~empty||\n"
                        "0|SEC|NOPE~status=404||\n0|SEC|MSFT||\n");
        std::filesystem::remove(dir / "data" / "symboldata.txt");
        std::vector<std::string> arguments = c;
        arguments.push_back("--print");

        const testing_support::ProgramOutcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exitCode, 3);
        EXPECT_NE(outcome.err.find("ZZZZ~empty"), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("NOPE~status=404"), std::string::npos) << outcome.err;
        // "test-key" is common to both "fh-test-key" and "av-test-key", so its absence shows that
        // neither key reached standard error.
        EXPECT_EQ(outcome.err.find("test-key"), std::string::npos) << "keys are never shown";
        std::istringstream lines(outcome.err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.starts_with("brindle: ")) << line;

        const Table table = SplitTsv(outcome.out);
        // The header plus all four SEC rows: symbols that failed are still printed, just without
        // data.
        ASSERT_EQ(table.size(), 5u) << outcome.out;
        const std::size_t last =
            ColumnOf(table[0], c.back() == "--refresh=52w" ? "52w. Hi" : "Last");
        for (const char* symbol : {"AAPL", "MSFT"})
        {
            const std::vector<std::string>* row = RowOf(table, symbol);
            ASSERT_NE(row, nullptr) << symbol;
            EXPECT_NE(row->at(last), "") << symbol << " is printed with its data";
        }
        // The quote store is written even though some requests failed, so MSFT's quote is kept.
        EXPECT_NE(dir.Read("data/symboldata.txt").find("MSFT|"), std::string::npos);
    }
}

// A request that failed in the HTTP client is named with the client's cause.
TEST_F(ScriptedRunTest, FailedRequestsAreNamedWithTheirCause)
{
    WritePortfolios("0|FOLIO|Main||\n0|SEC|AAPL~short||\n0|SEC|MSFT||\n");
    const testing_support::ProgramOutcome outcome = Run({"--refresh=quotes"});
    EXPECT_EQ(outcome.exitCode, 3);
    // The message gives the refresh, the symbol, then the HTTP status and the client's cause in
    // parentheses.
    EXPECT_NE(outcome.err.find("brindle: Price Refresh: request failed: AAPL~short (200, the body "
                               "ended short)\n"),
              std::string::npos)
        << outcome.err;
}

TEST_F(ScriptedRunTest, NothingThatCanBeRequestedEndsWithFour)
{
    // Portfolio Notes holds only a comment row, so it has nothing that can be requested.
    WritePortfolios("0|FOLIO|Main||\n0|SEC|AAPL||\n1|FOLIO|Notes||\n1|SEC|-only a comment||\n");
    struct Case
    {
        std::vector<std::string> arguments;
        std::string said; // a line on standard error
    };
    // The first case has no symbols to request. The second asks AlphaVantage for a 52-week
    // refresh, which is refused. Both must end with 4 and print nothing.
    const Case cases[] = {
        {{"--refresh=quotes", "--portfolio=Notes"},
         "No symbols in this portfolio: add some with Edit"},
        {{"--refresh=52w", "--source=alphavantage"}, "Data Source must be FunnHub for this."},
    };
    for (const Case& c : cases)
    {
        const testing_support::ProgramOutcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 4) << c.arguments.front();
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("brindle: " + c.said + "\n"), std::string::npos) << outcome.err;
    }

    // An empty FinnHub key is written over the one set by the constructor.
    WriteSettings(u"");
    const testing_support::ProgramOutcome blank = Run({"--refresh=quotes", "--print"});
    EXPECT_EQ(blank.exitCode, 4);
    EXPECT_TRUE(blank.err.starts_with("brindle: FinnHub API Key is Blank.  (use Setup) Get your "
                                      "Free Key at: finnhub.io/register\n"))
        << "one line per message: " << blank.err;
    // The header and AAPL are printed even though the refresh could not start.
    EXPECT_EQ(SplitTsv(blank.out).size(), 2u) << "the portfolio is printed all the same";
    // The count covers the whole test, so none of these runs may have sent any request.
    EXPECT_EQ(sim.server.RequestCount(), 0u);
}

// Quotes that arrived but could not be kept end the run with 5, whatever
// else happened, and the message names the file and the system's reason.
TEST_F(ScriptedRunTest, QuotesThatCannotBeSavedEndWithFive)
{
    struct Case
    {
        const char* name;
        std::function<void()> spoil; // makes the save fail
        const char* reason;
        const char* portfolio;
        bool asRootToo; // root may write into a read-only folder
    };
    // The first two cases put a folder where the file should go. The second adds a failing
    // request, which alone would give 3, yet the exit code must still be 5. The third makes the
    // data folder readable and searchable but not writable.
    const Case cases[] = {
        {"a folder in the file's place",
         [this] { std::filesystem::create_directory(dir / "data" / "symboldata.txt"); },
         "Is a directory", "0|FOLIO|Main||\n0|SEC|AAPL||\n", true},
        {"a failed request too",
         [this] { std::filesystem::create_directory(dir / "data" / "symboldata.txt"); },
         "Is a directory", "0|FOLIO|Main||\n0|SEC|AAPL||\n0|SEC|BAD~status=500||\n", true},
        {"a read-only data folder",
         [this]
         {
             std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
         },
         "Permission denied", "0|FOLIO|Main||\n0|SEC|AAPL||\n", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cases that root could still write through are skipped when running as root.
        if (!c.asRootToo && ::geteuid() == 0)
            continue;
        // The previous case may have left the folder read-only or a directory in the file's place.
        // Permissions are restored before remove_all, so the clean-up can take place.
        std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir / "data" / "symboldata.txt");
        WritePortfolios(c.portfolio);
        c.spoil();
        const testing_support::ProgramOutcome outcome = Run({"--refresh=quotes"});
        // Write permission is restored right after the run, so the next case, and the TempDir's
        // own clean-up, can change the folder.
        std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_all);
        EXPECT_EQ(outcome.exitCode, 5) << outcome.err;
        const std::string path = (dir / "data" / "symboldata.txt").string();
        // The message holds the full path, then the system's text for the error.
        EXPECT_NE(
            outcome.err.find("brindle: Unable to save the quote data to " + path + ": " + c.reason),
            std::string::npos)
            << outcome.err;
    }
}

TEST_F(ScriptedRunTest, ARunNeverWaitsLongerThanItsTimeOut)
{
    WritePortfolios("0|FOLIO|Main||\n0|SEC|AAPL||\n0|SEC|HANG~silent||\n");
    const auto started = std::chrono::steady_clock::now();
    const testing_support::ProgramOutcome outcome =
        Run({"--refresh=quotes", "--refresh=index", "--timeout=1", "--print"});
    // 8000 ms leaves room for the program to start and write its output, while still showing that
    // the silent request did not hold the run.
    EXPECT_LT(testing_support::ElapsedMs(started), 8000);
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_NE(outcome.err.find("brindle: Price Refresh: timed out: HANG~silent\n"),
              std::string::npos)
        << outcome.err;
    // The index refresh never started, and its three symbols are named in the order of the
    // settings.
    EXPECT_NE(outcome.err.find("brindle: index Refresh: not requested: ^DJI, ^NDX, ^GSPC\n"),
              std::string::npos)
        << "what the time-out left out is named too: " << outcome.err;
    const Table table = SplitTsv(outcome.out);
    // The header plus AAPL and the hanging symbol. AAPL still gets its price.
    ASSERT_EQ(table.size(), 3u) << outcome.out;
    EXPECT_NE(table[1][ColumnOf(table[0], "Last")], "");
}

} // namespace

// AlphaVantage's calls of the day are counted across runs from the command
// line too: the second run sends nothing and says why.
TEST_F(ScriptedRunTest, AlphaVantageDayCountHoldsAcrossRuns)
{
    {
        // The store lives in its own block, so it is gone before the program is started.
        platform::ProfileStore store(dir / "config" / "brindle.reg",
                                     u"HKEY_CURRENT_USER\\Software\\Brindle\\brindle");
        store.WriteProfileInt(u"Settings", u"AV_PerDay", 2);
    }
    // Three symbols against an allowance of two calls a day, so the first run can send only two
    // requests.
    WritePortfolios("0|FOLIO|Main||\n0|SEC|AAPL||\n0|SEC|MSFT||\n0|SEC|IBM||\n");
    const testing_support::ProgramOutcome first =
        Run({"--source=alphavantage", "--refresh=quotes"});
    EXPECT_EQ(first.exitCode, 3);
    EXPECT_NE(first.err.find("brindle: Price Refresh: not answered, the key's allowance is "
                             "spent: AAPL\n"),
              std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("AlphaVantage allows 2 calls a day"), std::string::npos) << first.err;
    // Exactly two requests, the allowance and no more.
    EXPECT_EQ(sim.server.RequestCount(), 2u);

    const testing_support::ProgramOutcome second =
        Run({"--source=alphavantage", "--refresh=quotes"});
    // The allowance is already used up, so the second run sends nothing and ends with 4. The
    // server's count stays at 2.
    EXPECT_EQ(second.exitCode, 4);
    EXPECT_NE(second.err.find("AlphaVantage allows 2 calls a day"), std::string::npos)
        << second.err;
    EXPECT_EQ(sim.server.RequestCount(), 2u);
    const platform::ProfileStore reread(dir / "config" / "brindle.reg",
                                        u"HKEY_CURRENT_USER\\Software\\Brindle\\brindle");
    // The count is read back from the settings file that the runs wrote, with 0 given only if the
    // entry is missing.
    EXPECT_EQ(reread.GetProfileInt(u"Settings", u"AV_CallsToday", 0), 2);
}
namespace
{

TEST_F(ScriptedRunTest, HistoryPrintsWhatTheRefreshesKept)
{
    WritePortfolios("0|FOLIO|Main||\n0|SEC|AAPL||\n0|SEC|MSFT||\n");
    // Nothing stored yet: every symbol is named, and no file is started.
    const testing_support::ProgramOutcome none = Run({"--history=AAPL"});
    // Asking for history before any refresh ends with 3 and must not create the history database.
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_EQ(none.err, "brindle: no stored history for AAPL\n");
    EXPECT_FALSE(dir.Exists("data/history.sqlite"));

    // One refresh from each source stores AAPL and MSFT, so the history below holds rows from
    // both.
    ASSERT_EQ(Run({"--refresh=quotes"}).exitCode, 0);
    ASSERT_EQ(Run({"--source=alphavantage", "--refresh=quotes"}).exitCode, 0);

    const testing_support::ProgramOutcome tsv = Run({"--history=MSFT"});
    EXPECT_EQ(tsv.exitCode, 0);
    EXPECT_EQ(tsv.err, "");
    const Table rows = SplitTsv(tsv.out);
    ASSERT_GE(rows.size(), 90u) << "the daily series, every day of it";
    EXPECT_EQ(rows[0], (std::vector<std::string>{"symbol", "time", "open", "high", "low", "close",
                                                 "volume", "source"}));
    // Times are compared as text, and no later row may sort before the one above it.
    for (std::size_t i = 2; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1][1], rows[i][1]) << "oldest first";
    // The first, oldest row comes from AlphaVantage's daily series and carries a volume.
    EXPECT_EQ(rows[1][7], "alphavantage");
    EXPECT_NE(rows[1][6], "");
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const std::vector<std::string>& row)
                            { return row[7] == "finnhub" && row[6].empty(); }))
        << "the FinnHub quote, without a volume";

    // A list of two symbols: AAPL is printed, and NONE is only named on standard error, which
    // gives exit code 3.
    const testing_support::ProgramOutcome json = Run({"--history=AAPL,NONE", "--print=json"});
    EXPECT_EQ(json.exitCode, 3);
    EXPECT_EQ(json.err, "brindle: no stored history for NONE\n");
    const nlohmann::json document = nlohmann::json::parse(json.out);
    ASSERT_GE(document["history"].size(), 90u);
    EXPECT_EQ(document["history"][0]["symbol"], "AAPL");
    EXPECT_TRUE(document["history"][0]["close"].is_number());

    const testing_support::ProgramOutcome csv = Run({"--history=AAPL", "--print=csv"});
    EXPECT_EQ(csv.exitCode, 0);
    // CSV history uses the same CR LF record ends as the portfolio CSV.
    EXPECT_TRUE(csv.out.starts_with("symbol,time,open,high,low,close,volume,source\r\n"));

    // An empty name between the commas is refused with exit code 2.
    EXPECT_EQ(Run({"--history=AAPL,,MSFT"}).exitCode, 2);
}

} // namespace
