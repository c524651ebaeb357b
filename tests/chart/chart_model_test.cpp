#include "chart/chart_model.h"

#include "platform/ui/input.h"
#include "platform/ui/notify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace chart;
using namespace platform;

namespace
{

// Monday to Friday from `from`, `count` of them, closes rising by 0.5 a
// day from 100; with open, high and low when `candles`.
std::vector<DailyBar> Weekdays(std::int32_t from, int count, bool candles = false)
{
    std::vector<DailyBar> bars;
    for (std::int32_t day = from; static_cast<int>(bars.size()) < count; ++day)
    {
        const unsigned weekday = DateOf(day).weekday;
        if (weekday == 0 || weekday == 6)
            continue;
        DailyBar bar{.day = day, .close = 100 + 0.5 * static_cast<double>(bars.size())};
        if (candles)
        {
            bar.open = bar.close - 0.25;
            bar.high = bar.close + 1;
            bar.low = bar.close - 1;
        }
        bars.push_back(bar);
    }
    return bars;
}

std::string Narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

// Seven pixels a character, as the headless backend measures.
int Measure(std::u16string_view text)
{
    return static_cast<int>(text.size()) * 7;
}

// A parent that counts the chart's notifications.
class Parent : public Window
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            codes.push_back(static_cast<UINT>(wParam >> 16));
        return Window::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> codes;
};

class ChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.Create(CreateParams{.rect = RECT{0, 0, 900, 500}});
        chart.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE,
                                  .rect = RECT{0, 0, 800, 400},
                                  .parent = parent.Handle(),
                                  .id = 10});
        model.SetMeasure(Measure);
    }
    ChartInput Input(int bars, bool candles = false)
    {
        return ChartInput{.symbol = u"AAPL",
                          .bars = Weekdays(DayNumber(2024, 1, 1), bars, candles)};
    }

    Parent parent;
    CChartCtrl chart;
    ChartModel model;
};

} // namespace

TEST(ChartDates, RangesCountCalendarMonthsBackFromTheLastTradingDay)
{
    // Weekdays from Mon 2 Jan 2023 to Tue 31 Mar 2026 (the last bar).
    std::vector<DailyBar> bars = Weekdays(DayNumber(2023, 1, 2), 5000);
    while (bars.back().day > DayNumber(2026, 3, 31))
        bars.pop_back();
    struct Case
    {
        Range range;
        std::int32_t firstDay;
    } cases[] = {
        {Range::OneMonth, DayNumber(2026, 3, 2)},    // after Sat 28 Feb (31 Mar less a month)
        {Range::ThreeMonths, DayNumber(2026, 1, 1)}, // after Wed 31 Dec
        {Range::SixMonths, DayNumber(2025, 10, 1)},  {Range::OneYear, DayNumber(2025, 4, 1)},
        {Range::All, DayNumber(2023, 1, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bars[FirstInRange(bars, c.range)].day, c.firstDay) << Narrow(RangeName(c.range));
    // A series shorter than the range shows whole; an empty one has none.
    const std::vector<DailyBar> few = Weekdays(DayNumber(2026, 3, 30), 2);
    EXPECT_EQ(FirstInRange(few, Range::OneYear), 0);
    EXPECT_EQ(FirstInRange({}, Range::OneMonth), 0);
}

TEST(ChartDates, NamesAndDays)
{
    EXPECT_EQ(ParseRange("1m"), Range::OneMonth);
    EXPECT_EQ(ParseRange("ALL"), Range::All);
    EXPECT_EQ(ParseRange("1Y"), Range::OneYear);
    EXPECT_EQ(ParseRange("2Y"), std::nullopt);
    EXPECT_EQ(ParseRange(""), std::nullopt);
    EXPECT_EQ(Narrow(FormatDay(DayNumber(2025, 3, 4))), "Tue 4 Mar 2025");
    EXPECT_EQ(Narrow(FormatDay(DayNumber(1969, 12, 31))), "Wed 31 Dec 1969");
    EXPECT_EQ(DayNumber(1970, 1, 1), 0);
}

TEST(ChartAxes, PriceStepsAreReadable)
{
    struct Case
    {
        double low, high;
        int maxTicks;
        double step;
    } cases[] = {
        {0, 10, 5, 2.5},          {0, 10, 4, 5},
        {183.2, 199.7, 6, 2.5},   {183.2, 199.7, 20, 1},
        {0.012, 0.019, 4, 0.002}, {1000, 9000, 3, 2500},
        {100, 100, 5, 1},         {99.99, 100.01, 1, 0.02},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PriceStep(c.low, c.high, c.maxTicks), c.step)
            << c.low << ".." << c.high << " in " << c.maxTicks;
    EXPECT_EQ(Narrow(PriceLabel(185, 5)), "185");
    EXPECT_EQ(Narrow(PriceLabel(2.5, 0.5)), "2.5");
    EXPECT_EQ(Narrow(PriceLabel(0.125, 0.025)), "0.125");
    EXPECT_EQ(Narrow(PriceLabel(-1e-12, 0.5)), "0.0");
    EXPECT_EQ(Narrow(FormatChange(1.25, 125)), "+1.25 (+1.00%)");
    EXPECT_EQ(Narrow(FormatChange(-2, 0)), "-2.00");
}

// At every size from a stamp to a wide screen, and for every range, the
// time labels lie inside the plot and never touch.
TEST(ChartAxes, TimeLabelsNeverOverlapAtAnySize)
{
    const std::vector<DailyBar> bars = Weekdays(DayNumber(2016, 1, 4), 2520);
    std::vector<std::int32_t> days;
    for (const DailyBar& bar : bars)
        days.push_back(bar.day);
    for (const Range range : kRanges)
    {
        const int first = FirstInRange(bars, range);
        const int count = static_cast<int>(bars.size()) - first;
        for (int width = 40; width <= 2600; width += 37)
        {
            const auto xOf = [&](int index) { return (index - first + 0.5) * width / count; };
            const std::vector<ChartTick> ticks =
                TimeTicks(days, first, count, xOf, 0, width, Measure);
            for (std::size_t i = 0; i < ticks.size(); ++i)
            {
                const double x = xOf(static_cast<int>(ticks[i].at));
                const double half = Measure(ticks[i].label) / 2.0;
                EXPECT_GE(x - half, 0) << Narrow(RangeName(range)) << " at " << width;
                EXPECT_LE(x + half, width) << Narrow(RangeName(range)) << " at " << width;
                if (i > 0)
                {
                    const double before = xOf(static_cast<int>(ticks[i - 1].at));
                    EXPECT_GT(x - half, before + Measure(ticks[i - 1].label) / 2.0)
                        << Narrow(RangeName(range)) << " at " << width;
                }
            }
            if (width >= 400)
            {
                EXPECT_GE(ticks.size(), 2u) << Narrow(RangeName(range)) << " at " << width;
            }
        }
    }
}

TEST(ChartAxes, TimeLabelsFollowTheRange)
{
    const std::vector<DailyBar> bars = Weekdays(DayNumber(2016, 1, 4), 2520);
    std::vector<std::int32_t> days;
    for (const DailyBar& bar : bars)
        days.push_back(bar.day);
    const auto labels = [&](Range range, int width)
    {
        const int first = FirstInRange(bars, range);
        const int count = static_cast<int>(bars.size()) - first;
        std::vector<std::string> texts;
        for (const ChartTick& tick : TimeTicks(
                 days, first, count, [&](int i) { return (i - first + 0.5) * width / count; }, 0,
                 width, Measure))
            texts.push_back(Narrow(tick.label));
        return texts;
    };
    // A month in weeks (the first trading day of each), a year in months
    // with January as its year, ten years in years.
    const std::vector<std::string> month = labels(Range::OneMonth, 800);
    ASSERT_FALSE(month.empty());
    EXPECT_NE(month[0].find(' '), std::string::npos) << month[0];
    const std::vector<std::string> year = labels(Range::OneYear, 1200);
    EXPECT_NE(std::find(year.begin(), year.end(), "2025"), year.end());
    EXPECT_NE(std::find(year.begin(), year.end(), "Jul"), year.end());
    const std::vector<std::string> all = labels(Range::All, 800);
    EXPECT_NE(std::find(all.begin(), all.end(), "2020"), all.end());
}

TEST_F(ChartTest, WithoutHistoryOrForACommentRowTheChartSaysSo)
{
    model.Show(chart, ChartInput{.symbol = u"MSFT"}, Range::OneYear);
    EXPECT_NE(Narrow(chart.Message()).find("No price history of MSFT"), std::string::npos);
    EXPECT_EQ(chart.ViewCount(), 0);
    EXPECT_TRUE(chart.Axes().time.empty());
    // Neither keys nor the pointer put a crosshair on nothing.
    chart.WindowProc(WM_KEYDOWN, VK_LEFT, 0);
    chart.PointerMoved(POINT{400, 200});
    EXPECT_EQ(chart.Crosshair(), -1);

    model.Show(chart, ChartInput{.symbol = u"Tech stocks", .commentRow = true}, Range::All);
    EXPECT_NE(Narrow(chart.Message()).find("comment"), std::string::npos);
    // History arriving later replaces the message with the plot.
    model.Show(chart, Input(30), Range::OneMonth);
    EXPECT_TRUE(chart.Message().empty());
    EXPECT_GT(chart.ViewCount(), 15);
}

TEST_F(ChartTest, RangesChooseTheBarsInViewAndThePriceAxisFitsThem)
{
    model.Show(chart, Input(600), Range::All);
    EXPECT_EQ(chart.ViewFirst(), 0);
    EXPECT_EQ(chart.ViewCount(), 600);
    model.SetRange(chart, Range::OneMonth);
    EXPECT_GE(chart.ViewCount(), 19);
    EXPECT_LE(chart.ViewCount(), 23);
    EXPECT_EQ(chart.ViewFirst() + chart.ViewCount(), 600);
    // The closes in view (rising by 0.5 a day) lie inside the axis, with
    // readable ticks in between, every one labelled inside the plot.
    const ChartAxes& axes = chart.Axes();
    const double firstClose = chart.Bars()[chart.ViewFirst()].close;
    EXPECT_LT(axes.low, firstClose);
    EXPECT_GT(axes.high, 399.5);
    EXPECT_GT(axes.low, firstClose - 2);
    ASSERT_GE(axes.price.size(), 3u);
    for (const ChartTick& tick : axes.price)
    {
        EXPECT_GE(tick.at, axes.low);
        EXPECT_LE(tick.at, axes.high);
        EXPECT_LE(Measure(tick.label), axes.priceLabelWidth);
    }
    EXPECT_NE(Narrow(chart.Subtitle()).find("1M: "), std::string::npos) << Narrow(chart.Subtitle());
}

TEST_F(ChartTest, PointerAndKeysMoveTheCrosshairAndTheTitleDescribesItsDay)
{
    model.Show(chart, Input(300), Range::ThreeMonths);
    parent.codes.clear();
    const int last = chart.ViewFirst() + chart.ViewCount() - 1;
    const int target = last - 10;
    chart.WindowProc(WM_MOUSEMOVE, 0,
                     MakePointParam(static_cast<int>(chart.XOf(target)), chart.PlotRect().top + 5));
    EXPECT_EQ(chart.Crosshair(), target);
    ASSERT_FALSE(parent.codes.empty());
    EXPECT_EQ(parent.codes.back(), CHN_CROSSHAIR);
    model.DescribeCrosshair(chart);
    const std::string expected =
        Narrow(FormatDay(chart.Bars().size() ? Input(300).bars[target].day : 0)) + "   Close " +
        Narrow(FormatPrice(chart.Bars()[target].close)) + "   +0.50 (+";
    EXPECT_EQ(Narrow(chart.Subtitle()).substr(0, expected.size()), expected);

    struct Step
    {
        UINT key;
        int expected;
    } steps[] = {
        {VK_RIGHT, target + 1},
        {VK_LEFT, target},
        {VK_END, last},
        {VK_RIGHT, last},
        {VK_HOME, chart.ViewFirst()},
        {VK_LEFT, chart.ViewFirst()},
        {VK_NEXT, chart.ViewFirst() + 21},
        {VK_PRIOR, chart.ViewFirst()},
    };
    for (const Step& step : steps)
    {
        chart.WindowProc(WM_KEYDOWN, step.key, 0);
        EXPECT_EQ(chart.Crosshair(), step.expected) << "key " << step.key;
    }
    // Leaving the plot takes the crosshair away; the title sums the range up.
    chart.WindowProc(WM_MOUSEMOVE, 0, MakePointParam(2, 2));
    EXPECT_EQ(chart.Crosshair(), -1);
    model.DescribeCrosshair(chart);
    EXPECT_EQ(Narrow(chart.Subtitle()).substr(0, 4), "3M: ");
    // Without a crosshair, the first arrow key puts it on the last day; a
    // narrower range drops a crosshair that falls out of view.
    chart.WindowProc(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(chart.Crosshair(), last);
    chart.WindowProc(WM_KEYDOWN, VK_HOME, 0);
    model.SetRange(chart, Range::OneMonth);
    EXPECT_EQ(chart.Crosshair(), -1);
}

TEST_F(ChartTest, CandlesOnlyWhereEveryBarInViewHasThem)
{
    ChartInput input = Input(60, true);
    model.Show(chart, input, Range::All);
    chart.SetStyle(ChartStyle::Candles);
    EXPECT_TRUE(chart.DrawsCandles());
    model.Layout(chart);
    EXPECT_LT(chart.Axes().low, chart.Bars()[0].low); // the axis takes the lows and highs
    input.bars[0].open = DailyBar::kUnknown;
    model.Show(chart, input, Range::All);
    chart.SetStyle(ChartStyle::Candles);
    EXPECT_FALSE(chart.DrawsCandles());
    // Out of view, the bar without them does not matter.
    model.SetRange(chart, Range::OneMonth);
    EXPECT_TRUE(chart.DrawsCandles());
}

TEST_F(ChartTest, TitleLevelsAndIntraday)
{
    ChartInput input = Input(40);
    input.paid = 90;
    input.high52 = 125.5;
    input.low52 = 0; // not known
    input.intraday = {119.0, 119.8, 118.7};
    model.Show(chart, input, Range::All);
    EXPECT_EQ(Narrow(chart.Title()), "AAPL  118.70");
    // The change from the last close (119.50) to today's last quote.
    EXPECT_EQ(Narrow(chart.TitleChange()), "-0.80 (-0.67%)");
    EXPECT_EQ(chart.TitleTrend(), -1);
    ASSERT_EQ(chart.Levels().size(), 2u);
    EXPECT_EQ(Narrow(chart.Levels()[0].label), "Paid 90.00");
    EXPECT_EQ(Narrow(chart.Levels()[1].label), "52-week high 125.50");
    EXPECT_EQ(chart.Intraday().size(), 3u);
    EXPECT_LE(chart.Axes().low, 118.7);
    // The intraday quotes take a slot after the last bar.
    EXPECT_LT(chart.XOf(39) + chart.SlotWidth() / 2, chart.PlotRect().right - 1);

    // A single quote of today is no intraday line; the quote's own change wins.
    input.intraday = {120.0};
    input.last = 120.0;
    input.change = 0.5;
    model.Show(chart, input, Range::All);
    EXPECT_TRUE(chart.Intraday().empty());
    EXPECT_EQ(Narrow(chart.TitleChange()), "+0.50 (+0.42%)");
    EXPECT_EQ(chart.TitleTrend(), 1);
}

TEST_F(ChartTest, AResizeAsksForTheAxesAgainAndTinySizesStaySane)
{
    model.Show(chart, Input(2500), Range::All);
    parent.codes.clear();
    chart.MoveWindow(RECT{0, 0, 30, 20});
    ASSERT_FALSE(parent.codes.empty());
    EXPECT_EQ(parent.codes.back(), CHN_RESIZED);
    model.Layout(chart);
    const RECT plot = chart.PlotRect();
    EXPECT_GE(plot.Width(), 0);
    EXPECT_GE(plot.Height(), 0);
    EXPECT_TRUE(chart.Axes().time.empty());
    EXPECT_LE(chart.Axes().price.size(), 1u);
}
