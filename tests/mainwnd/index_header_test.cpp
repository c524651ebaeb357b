// The market index header end to end against quotesim: the three boxes,
// their colours and texts, a failed index request, and the requests made
// while the main window opens.
#include "main_dialog_fixture.h"

#include "market_data.h"
#include "platform/text/code_page.h"
#include "platform/ui/static_ctrl.h"
#include "quotes/av_daily_parser.h"
#include "quotes/fh_quote_parser.h"
#include "quotes/quote_line.h"
#include "quotes/quote_text.h"
#include "support/quotesim_env.h"

#include <regex>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

constexpr int kCaptions[] = {IDC_INDEX_CAPTION_1, IDC_INDEX_CAPTION_2, IDC_INDEX_CAPTION_3};
constexpr int kValues[] = {IDC_INDEX_VALUE_1, IDC_INDEX_VALUE_2, IDC_INDEX_VALUE_3};
constexpr int kTimes[] = {IDC_INDEX_TIME_1, IDC_INDEX_TIME_2, IDC_INDEX_TIME_3};

// What a box shows for a quote line: the value text and its colour.
struct BoxValue
{
    std::u16string text;
    COLORREF colour;
};

BoxValue ValueOf(const std::string& line)
{
    const QuoteFields fields = SplitQuoteFields(line);
    const double last = TextToNumber(fields[QuoteField::last]);
    const double change = TextToNumber(fields[QuoteField::change]);
    const double percent = change == 0 ? 0 : change / (last - change) * 100;
    const COLORREF colour = change == 0 ? kBlack : change > 0 ? kGreen : kRed;
    return {DecodeAnsi(FormatFixed(last, 2) + "   -   " + FormatFixed(change, 2) + ", " +
                       FormatFixed(percent, 2) + "%"),
            colour};
}

std::string ExpectedLine(const std::string& symbol, int source)
{
    const std::time_t now = std::time(nullptr);
    const std::string plain = symbol.substr(0, symbol.find('~'));
    if (source == 1)
        return symbol + AV_DailyToRecord(quotesim::AlphaVantageCsv(plain, now));
    if (symbol.find("~empty") != std::string::npos)
        return symbol + FH_QuoteToRecord(quotesim::FinnHubEmptyQuoteJson(), now);
    return symbol + FH_QuoteToRecord(quotesim::FinnHubQuoteJson(plain, now), now);
}

class IndexHeaderTest : public MainDialogTest
{
protected:
    COLORREF ValueColour(int box) { return QueryControlColours(Item(kValues[box])).text; }

    bool HeaderUpdated() const { return IsClockText(Text(IDC_REQUEST_TIME)); }

    // Box `box` shows `symbol` as quotesim answers it.
    void ExpectBox(int box, const std::string& symbol, int source)
    {
        SCOPED_TRACE(symbol);
        EXPECT_EQ(Text(kCaptions[box]), DecodeAnsi(symbol) + u":");
        const BoxValue expected = ValueOf(ExpectedLine(symbol, source));
        EXPECT_EQ(Text(kValues[box]), expected.text);
        EXPECT_EQ(ValueColour(box), expected.colour);
        EXPECT_EQ(QueryControlColours(Item(kValues[box])).fill, kWhite);
        if (source == 1)
            EXPECT_EQ(Text(kTimes[box]), u""); // daily series carry no time
        else if (symbol.find("~empty") != std::string::npos)
            EXPECT_EQ(Text(kTimes[box]), u"0");
        else
            EXPECT_TRUE(IsClockText(Text(kTimes[box])));
    }

    testing_support::SimEnvironment sim;
};

TEST_F(IndexHeaderTest, RefreshFillsTheThreeBoxesFromEitherService)
{
    struct Case
    {
        const char* name;
        int topSource;
        std::array<std::u16string, 3> symbols;
    };
    const Case cases[] = {
        {"FinnHub", 0, {u"^DJI", u"^NDX", u"^GSPC"}},
        {"AlphaVantage", 1, {u"DIA", u"QQQ", u"SPY"}},
        // The Setup chooser stores -1 when nothing is chosen: FinnHub.
        {"no source chosen", -1, {u"^DJI", u"^NDX", u"^GSPC"}},
        // Stored in lower case, requested and matched as stored; a quote
        // without change shows 0.00 twice, in black.
        {"lower case and no change", 0, {u"aapl", u"ZERO~empty", u"^GSPC"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings.topSource = c.topSource;
        settings.topSymbols = c.symbols;
        store = DataStore{};
        Open();
        Click(IDC_INDEX_REFRESH);
        // AlphaVantage's requests go a second apart: replies may have come
        // while the later ones waited.
        if (c.topSource != 1)
        {
            EXPECT_EQ(Text(IDC_REQUEST_TIME), u"Working..");
            EXPECT_EQ(dialog->IndexPending(), 3);
        }
        ASSERT_TRUE(RunUntil([&] { return HeaderUpdated(); }));
        const int source = c.topSource == 1 ? 1 : 0;
        for (int box = 0; box < 3; ++box)
            ExpectBox(box, EncodeAnsi(c.symbols[static_cast<size_t>(box)]), source);
        EXPECT_EQ(dialog->IndexPending(), 0);
        EXPECT_EQ(store.resultLines.size(), 3u);
        EXPECT_TRUE(store.symbolLines.empty());
        EXPECT_FALSE(dialog->SymbolDataDirty());
        EXPECT_EQ(Text(IDC_STATUS), u""); // index replies leave the status alone
        EXPECT_TRUE(prompter.Boxes().empty());
        dialog.reset();
    }
}

// A failed index request keeps its slot busy: the header is not updated for
// that refresh, and the next refresh skips that box.
TEST_F(IndexHeaderTest, OneFailedRequestHoldsBackTheHeader)
{
    settings.topSymbols = {u"^DJI", u"^NDX~status=500", u"^GSPC"};
    Open();
    Click(IDC_INDEX_REFRESH);
    ASSERT_TRUE(RunUntil(
        [&]
        {
            return prompter.Boxes().size() == 1 && !dialog->IndexSlots()[0].IsBusy() &&
                   !dialog->IndexSlots()[2].IsBusy();
        }));
    EXPECT_EQ(prompter.Boxes()[0].text,
              u"Request Failed, Code:  500 \n\n400 = Bad Request\n401 = Unauthorized\n429 = Too "
              u"Many Requests\n500 = Internal Server Error\n503 = Service Unavailable.\n\nSymbol: "
              u"\n\nPress Cancel to cancel remaining requests.\n");
    EXPECT_EQ(dialog->IndexPending(), 1);
    EXPECT_EQ(Text(IDC_REQUEST_TIME), u"Working..");
    for (int box = 0; box < 3; ++box)
        EXPECT_EQ(Text(kCaptions[box]), u""); // emptied, not filled

    Click(IDC_INDEX_REFRESH);
    EXPECT_EQ(dialog->IndexPending(), 2); // the busy box is skipped
    ASSERT_TRUE(RunUntil([&] { return HeaderUpdated(); }));
    ExpectBox(0, "^DJI", 0);
    EXPECT_EQ(Text(kCaptions[1]), u"");
    EXPECT_EQ(Text(kValues[1]), u"");
    ExpectBox(2, "^GSPC", 0);
    EXPECT_EQ(store.resultLines.size(), 4u);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

// A second Refresh while the first one's requests are out finds every box
// busy and counts none; the late replies then take the count below 0, so
// the header is not filled until a Refresh finds the boxes free again.
TEST_F(IndexHeaderTest, ASecondRefreshWhileTheFirstIsOutWaitsForTheThird)
{
    settings.topSymbols = {u"^DJI~delay=200", u"^NDX~delay=200", u"^GSPC~delay=200"};
    Open();
    Click(IDC_INDEX_REFRESH);
    EXPECT_EQ(dialog->IndexPending(), 3);
    Click(IDC_INDEX_REFRESH);
    EXPECT_EQ(dialog->IndexPending(), 0);
    ASSERT_TRUE(RunUntil([&] { return dialog->IndexPending() == -3; }));
    EXPECT_EQ(Text(IDC_REQUEST_TIME), u"Working..");
    EXPECT_EQ(Text(kCaptions[0]), u"");

    Click(IDC_INDEX_REFRESH);
    EXPECT_EQ(dialog->IndexPending(), 3);
    ASSERT_TRUE(RunUntil([&] { return HeaderUpdated(); }));
    ExpectBox(0, "^DJI~delay=200", 0);
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(IndexHeaderTest, TickersOnStartRequestTheHeaderWhileTheWindowOpens)
{
    settings.tickersOnStart = 1;
    Open();
    EXPECT_EQ(Text(IDC_REQUEST_TIME), u"Working..");
    ASSERT_TRUE(RunUntil([&] { return HeaderUpdated(); }));
    ExpectBox(0, "^DJI", 0);
    ExpectBox(1, "^NDX", 0);
    ExpectBox(2, "^GSPC", 0);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// With the chosen key blank the message comes while the window opens, before
// it is shown, and the boxes keep their template texts.
TEST_F(IndexHeaderTest, TickersOnStartWithABlankKeySayHowToGetOne)
{
    settings.tickersOnStart = 1;
    settings.fhApiKey.clear();
    bool shownBeforeWindow = false;
    prompter.Answer(
        [&](const MessageBoxRequest&)
        {
            const HWND main = FindWindowByCaption(u"Brindle");
            shownBeforeWindow = !main || !FromHandle(main)->IsWindowVisible();
            return IDOK;
        });
    Open();
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, u"FinnHub API Key is Blank.  (use Setup)\n\nGet your Free "
                                        u"Key at:\nhttps://finnhub.io/register");
    EXPECT_TRUE(shownBeforeWindow);
    EXPECT_EQ(Text(IDC_INDEX_CAPTION_1), u" Dow Industrials:");
    EXPECT_EQ(Text(IDC_INDEX_VALUE_1), u":");
    EXPECT_EQ(ValueColour(0), kRed);
    EXPECT_EQ(Text(IDC_REQUEST_TIME), u"");
    RunFor(200);
    EXPECT_EQ(sim.server.RequestCount(), 0u);
}

} // namespace
