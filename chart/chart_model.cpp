/*
 * Turns a ChartInput into what the chart control shows and keeps the axes readable. Show moves the
 * input in and fills the control's series, level lines, title and message, then hands over to
 * SetRange. SetRange sets the view from FirstInRange and then runs Layout and DescribeCrosshair.
 * Layout finds the price span of the bars in view, picks a price step and measures the labels. It
 * sets the axes once so the control can size its plot, then places the time labels in that plot
 * with TimeTicks. The days vector mirrors input.bars index for index, so time ticks and summaries
 * can look up a bar's day.
 */
#include "chart/chart_model.h"

#include "chart/chart_colours.h"
#include "platform/ui/list_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace platform;

namespace chart
{

namespace
{

// Widens each byte into its own code unit, which is right for the ASCII that snprintf produces
// here.
std::u16string Widen(const char* text)
{
    std::u16string wide;
    for (; *text; ++text)
        wide += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return wide;
}

// Formats one double into a 64-byte buffer; snprintf truncates anything longer.
std::u16string Format(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return Widen(buffer);
}

// Goes through %.0f so that years share the single double formatter.
std::u16string YearText(int year)
{
    return Format("%.0f", static_cast<double>(year));
}

// "4 Mar 2025".
std::u16string ShortDay(std::int32_t day)
{
    const CalendarDate date = DateOf(day);
    return Format("%.0f ", date.day) + std::u16string(MonthName(date.month)) + u" " +
           YearText(date.year);
}

// Rounds toward minus infinity, unlike plain division. FloorDiv(-1, 7) is -((1 + 6) / 7) = -1,
// where -1 / 7 would give 0. Days before the epoch therefore fall into the correct week. b must be
// positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

enum class Unit
{
    Week,
    Month,
    Year
};

// A candidate tick spacing: one tick at each new period of `unit` whose period number is a
// multiple of `every`.
struct TimeStep
{
    Unit unit;
    int every;
};

// Ordered finest first. TimeTicks tries the steps in this order and returns the first one whose
// labels all fit.
constexpr TimeStep kTimeSteps[] = {{Unit::Week, 1},  {Unit::Month, 1}, {Unit::Month, 2},
                                   {Unit::Month, 3}, {Unit::Month, 6}, {Unit::Year, 1},
                                   {Unit::Year, 2},  {Unit::Year, 5},  {Unit::Year, 10},
                                   {Unit::Year, 25}, {Unit::Year, 100}};

// The period a day falls in: weeks start on Monday (day 4 was one).
std::int64_t PeriodOf(std::int32_t day, Unit unit)
{
    switch (unit)
    {
    case Unit::Week:
        // Day 4 + 3 = 7 gives week 1, and days 4 to 10 share it. Day 3 gives 6 / 7 = 0, the week
        // before.
        return FloorDiv(static_cast<std::int64_t>(day) + 3, 7);
    case Unit::Month:
    {
        const CalendarDate date = DateOf(day);
        // Months are counted continuously across years, so `every` 3 picks quarters. January's
        // number, year * 12, is divisible by 3, and so are those of April, July and October.
        return static_cast<std::int64_t>(date.year) * 12 + (date.month - 1);
    }
    case Unit::Year:
        break;
    }
    // Years are their own numbers, so `every` 5 keeps the years divisible by 5.
    return DateOf(day).year;
}

std::u16string TickLabel(std::int32_t day, Unit unit)
{
    const CalendarDate date = DateOf(day);
    switch (unit)
    {
    case Unit::Week:
        return Format("%.0f ", date.day) + std::u16string(MonthName(date.month));
    case Unit::Month:
        // A month tick in January shows the year instead, which marks where a new year starts.
        if (date.month != 1)
            return std::u16string(MonthName(date.month));
        break;
    case Unit::Year:
        break;
    }
    return YearText(date.year);
}

// A tick candidate: its bar index, its x in pixels, and its label width. The width stays 0 until
// the tick count is known to be small enough to measure.
struct Placed
{
    int index;
    double x;
    int width;
};

// Keeps the ticks whose labels lie inside [left, right]; with `greedy`,
// also drops each one that would touch the one kept before it. Without it,
// false when any two touch.
bool Fit(std::vector<Placed>& ticks, int left, int right, int gap, bool greedy)
{
    std::vector<Placed> kept;
    for (const Placed& tick : ticks)
    {
        // A centred label that would stick out past either edge is dropped in both modes.
        if (tick.x - tick.width / 2.0 < left || tick.x + tick.width / 2.0 > right)
            continue;
        // Two centred labels touch when their centres are closer than half their widths together
        // plus the gap. For example, widths 30 and 40 with a gap of 10 need 45 pixels between
        // centres.
        if (!kept.empty() && tick.x - kept.back().x < (kept.back().width + tick.width) / 2.0 + gap)
        {
            if (!greedy)
                return false;
            continue;
        }
        kept.push_back(tick);
    }
    // On success the input is replaced even in strict mode, so a caller that needs the original
    // must copy it first.
    ticks = std::move(kept);
    return true;
}

} // namespace

int FirstInRange(const std::vector<DailyBar>& bars, Range range)
{
    // All shows the whole series. An empty series has no last day to count back from.
    if (bars.empty() || range == Range::All)
        return 0;
    int months = 12;
    switch (range)
    {
    case Range::OneMonth:
        months = 1;
        break;
    case Range::ThreeMonths:
        months = 3;
        break;
    case Range::SixMonths:
        months = 6;
        break;
    default:
        break;
    }
    using namespace std::chrono;
    const year_month_day last{sys_days{days{bars.back().day}}};
    // Counts back whole calendar months from the last bar's day, not a number of bars.
    year_month_day start = last - std::chrono::months{months};
    if (!start.ok()) // 31 March less a month: the last day of February
        start = start.year() / start.month() / std::chrono::last;
    const auto from = static_cast<std::int32_t>(sys_days{start}.time_since_epoch().count());
    // upper_bound returns the first bar strictly after `from`, so a bar lying exactly on the start
    // day is left out of the view.
    const auto it =
        std::upper_bound(bars.begin(), bars.end(), from,
                         [](std::int32_t day, const DailyBar& bar) { return day < bar.day; });
    // Clamped to the last index so that the view holds at least one bar.
    return static_cast<int>(
        std::min(it - bars.begin(), static_cast<std::ptrdiff_t>(bars.size()) - 1));
}

double PriceStep(double low, double high, int maxTicks)
{
    const double span = high - low;
    // A flat or inverted span, or no room for any tick, gets the span itself or 1 as its step.
    if (!(span > 0) || maxTicks < 1)
        return span > 0 ? span : 1.0;
    // Starts from the power of ten at or below span / maxTicks. For a span of 37 with 5 ticks that
    // is 7.4, so the power is 1.
    double power = std::pow(10.0, std::floor(std::log10(span / maxTicks)));
    for (int round = 0; round < 3; ++round, power *= 10)
        for (const double factor : {1.0, 2.0, 2.5, 5.0})
        {
            const double step = factor * power;
            // Counts the multiples of step from low to high inclusive. With low 0 and high 37,
            // step 5 gives 8 ticks, too many for 5. The next round's step of 10 gives 4.
            if (std::floor(high / step) - std::ceil(low / step) + 1 <= maxTicks)
                return step;
        }
    // Once all twelve candidates fail, returns the power the loop has grown to, a thousand times
    // the starting one.
    return power;
}

std::u16string PriceLabel(double price, double step)
{
    // Adds decimals until step times 10^decimals is whole, up to 6. Step 5 needs none, 2.5 needs 1
    // and 0.25 needs 2.
    int decimals = 0;
    while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                     std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    char format[16];
    // Builds a format such as %.2f from that count.
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    if (std::fabs(price) < step / 2) // no "-0"
        price = 0;
    return Format(format, price);
}

std::u16string FormatPrice(double price)
{
    return Format("%.2f", price);
}

std::u16string FormatChange(double change, double previous)
{
    // For example, a change of 1.25 on a previous price of 187.5 reads "+1.25 (+0.67%)".
    std::u16string text = Format("%+.2f", change);
    if (previous != 0)
        text += u" (" + Format("%+.2f", change / previous * 100) + u"%)";
    return text;
}

std::vector<ChartTick> TimeTicks(const std::vector<std::int32_t>& days, int first, int count,
                                 const std::function<double(int)>& xOf, int left, int right,
                                 const MeasureText& measure)
{
    // The gap between labels is the width of "MM", and at least 8 pixels.
    const int gap = std::max(measure(u"MM"), 8);
    const int end = std::min(first + count, static_cast<int>(days.size()));
    // When no step fits whole, the finest one with the labels that fit.
    std::vector<ChartTick> fallback;
    bool fellBack = false;
    for (const TimeStep& step : kTimeSteps)
    {
        std::vector<Placed> ticks;
        bool tooMany = false;
        // Each candidate is compared with the day before it, so a tick lands on the first bar of a
        // new period. The loop starts at 1 or later because of that comparison, which means bar 0
        // never gets a tick.
        for (int i = std::max(first, 1); i < end && !tooMany; ++i)
        {
            const std::int64_t period = PeriodOf(days[i], step.unit);
            if (period == PeriodOf(days[i - 1], step.unit) || period % step.every != 0)
                continue;
            ticks.push_back(Placed{i, xOf(i), 0});
            // Gives up on a step once gaps alone would overflow the width, before any text is
            // measured.
            tooMany = static_cast<int>(ticks.size()) * gap > right - left;
        }
        if (tooMany)
            continue;
        // Labels are measured only for steps that survive the count check.
        for (Placed& tick : ticks)
            tick.width = measure(TickLabel(days[tick.index], step.unit));
        if (ticks.empty())
            continue;
        std::vector<Placed> fitted = ticks;
        // Whole means every tick of this step fits without touching and at least one tick lies
        // inside the edges.
        const bool whole = Fit(fitted, left, right, gap, false) && !fitted.empty();
        // Only the first step that fits in part becomes the fallback, so a finer step wins when no
        // step fits whole.
        if (!whole && fellBack)
            continue;
        if (!whole)
            Fit(ticks, left, right, gap, true);
        std::vector<ChartTick> result;
        for (const Placed& tick : whole ? fitted : ticks)
            result.push_back(
                ChartTick{static_cast<double>(tick.index), TickLabel(days[tick.index], step.unit)});
        if (whole)
            return result;
        fallback = std::move(result);
        fellBack = true;
    }
    // Empty when no step produced any tick.
    return fallback;
}

ChartModel::ChartModel() : measure([](std::u16string_view text) { return MeasureTextWidth(text); })
{
}

void ChartModel::Show(CChartCtrl& chart, ChartInput newInput, Range newRange)
{
    // days is rebuilt from the new input so its indices match the series handed to the control.
    input = std::move(newInput);
    days.clear();
    std::vector<ChartBar> bars;
    bars.reserve(input.bars.size());
    days.reserve(input.bars.size());
    for (const DailyBar& bar : input.bars)
    {
        days.push_back(bar.day);
        bars.push_back(ChartBar{bar.open, bar.high, bar.low, bar.close});
    }
    const RiseFall colours = RiseFallColours();
    chart.SetColours(colours.rise, colours.fall);
    chart.SetSeries(std::move(bars));
    // Fewer than two intraday quotes draw nothing, so the intraday list is cleared.
    chart.SetIntraday(input.intraday.size() >= 2 ? input.intraday : std::vector<double>{});

    std::vector<ChartLevel> levels;
    // Zero or negative levels draw no line.
    if (input.paid && *input.paid > 0)
        levels.push_back({ChartLevelKind::Paid, *input.paid, u"Paid " + FormatPrice(*input.paid)});
    if (input.high52 && *input.high52 > 0)
        levels.push_back(
            {ChartLevelKind::High52, *input.high52, u"52-week high " + FormatPrice(*input.high52)});
    if (input.low52 && *input.low52 > 0)
        levels.push_back(
            {ChartLevelKind::Low52, *input.low52, u"52-week low " + FormatPrice(*input.low52)});
    chart.SetLevels(std::move(levels));

    // The title: the quote's last price and change, else the last two closes.
    std::optional<double> last = input.last;
    std::optional<double> change = input.change;
    // The last price falls back first to the newest intraday quote, then to the last close.
    if (!last && !input.intraday.empty())
        last = input.intraday.back();
    if (!last && !input.bars.empty())
        last = input.bars.back().close;
    if (!change && last && input.bars.size() >= 2)
    {
        // When the last price came from the last bar, that bar is today, so the change is taken
        // against the bar before it. For closes 10 then 11, the change is 11 - 10 = 1. Otherwise
        // the last bar counts as the previous close.
        const bool todayIsLastBar = !input.last && input.intraday.empty();
        const double previous = input.bars[input.bars.size() - (todayIsLastBar ? 2 : 1)].close;
        change = *last - previous;
    }
    std::u16string title = input.symbol;
    if (last)
        title += u"  " + FormatPrice(*last);
    std::u16string changeText;
    int sign = 0;
    if (last && change)
    {
        // The previous price for the percentage is recovered as last minus change.
        changeText = FormatChange(*change, *last - *change);
        sign = *change > 0 ? 1 : (*change < 0 ? -1 : 0);
    }
    chart.SetTitleChange(std::move(changeText), sign);

    if (input.commentRow)
        chart.SetMessage(u"This row is a comment: it has no prices to chart.");
    else if (input.bars.empty())
        chart.SetMessage(u"No price history of " + input.symbol +
                         u" yet. \"Fetch history\" asks the quote service for its daily closes.");
    else
        chart.SetMessage({});
    chart.SetTitle(std::move(title), {});
    // SetRange also lays out the axes and describes the crosshair, so Show leaves the chart
    // complete.
    SetRange(chart, newRange);
}

void ChartModel::SetRange(CChartCtrl& chart, Range newRange)
{
    range = newRange;
    const int first = FirstInRange(input.bars, range);
    // The view runs from `first` to the newest bar.
    chart.SetView(first, static_cast<int>(input.bars.size()) - first);
    Layout(chart);
    DescribeCrosshair(chart);
}

void ChartModel::Layout(CChartCtrl& chart) const
{
    ChartAxes axes;
    const int first = chart.ViewFirst();
    const int count = chart.ViewCount();
    if (count == 0)
    {
        chart.SetAxes(axes);
        return;
    }
    // Candles span from low to high, while a line spans only the closes.
    const bool candles = chart.DrawsCandles();
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    for (int i = first; i < first + count; ++i)
    {
        const ChartBar& bar = chart.Bars()[static_cast<std::size_t>(i)];
        low = std::min(low, candles ? bar.low : bar.close);
        high = std::max(high, candles ? bar.high : bar.close);
    }
    // Intraday quotes widen the span as well.
    for (const double price : chart.Intraday())
    {
        low = std::min(low, price);
        high = std::max(high, price);
    }
    const double span = high - low;
    // Adds 6% of the span on each side. A flat series is padded by 1% of its price, with 0.01 at
    // least, so closes all at 50 give an axis from 49.5 to 50.5.
    const double pad = span > 0 ? span * 0.06 : std::max(std::fabs(high) * 0.01, 0.01);
    axes.low = low - pad;
    axes.high = high + pad;
    // Prices that are all non-negative are never padded below zero.
    if (low >= 0 && axes.low < 0)
        axes.low = 0;

    const int line = CChartCtrl::LineHeight();
    const int plotHeight = chart.PlotRect().Height();
    // Allows one tick per two lines of plot height, and at least one. A 300-pixel plot with
    // 15-pixel lines allows 10.
    const int maxTicks = std::max(plotHeight / (line * 2), 1);
    const double step = PriceStep(axes.low, axes.high, maxTicks);
    // Starts at the first multiple of step at or above the low. The tiny allowance keeps a tick on
    // the high despite rounding in the repeated additions.
    for (double tick = std::ceil(axes.low / step) * step; tick <= axes.high + step * 1e-9;
         tick += step)
    {
        axes.price.push_back(ChartTick{tick, PriceLabel(tick, step)});
        axes.priceLabelWidth = std::max(axes.priceLabelWidth, measure(axes.price.back().label));
    }
    // The crosshair's price shows there too, with two decimals.
    axes.priceLabelWidth = std::max(
        {axes.priceLabelWidth, measure(FormatPrice(axes.high)), measure(FormatPrice(axes.low))});
    // A price label is as tall as a line: ticks too close for that go.
    std::vector<ChartTick> spaced;
    // Ticks are spaced by their share of the price span times the plot height. Any tick closer
    // than a line plus 2 pixels to the last one kept is dropped.
    for (const ChartTick& tick : axes.price)
        if (spaced.empty() || (axes.high - axes.low) <= 0 ||
            (tick.at - spaced.back().at) / (axes.high - axes.low) * plotHeight >= line + 2)
            spaced.push_back(tick);
    axes.price = std::move(spaced);
    chart.SetAxes(axes); // the price labels' width sets the plot's

    // Read again because the first SetAxes moved the plot's left edge.
    const RECT plot = chart.PlotRect();
    // Lets the last time label hang up to half a wide label past the plot's right edge.
    const int overhang = std::max(measure(u"MMM") / 2, 0);
    axes.time = TimeTicks(
        days, first, count, [&chart](int index) { return chart.XOf(index); }, plot.left,
        plot.right + overhang, measure);
    chart.SetAxes(std::move(axes));
}

std::u16string ChartModel::Summary(const CChartCtrl& chart) const
{
    const int first = chart.ViewFirst();
    const int count = chart.ViewCount();
    if (count == 0)
        return {};
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    // The summary's low and high come from closes only, whatever the drawing style.
    for (int i = first; i < first + count; ++i)
    {
        low = std::min(low, chart.Bars()[static_cast<std::size_t>(i)].close);
        high = std::max(high, chart.Bars()[static_cast<std::size_t>(i)].close);
    }
    return std::u16string(RangeName(range)) + u": " + ShortDay(days[first]) + u" to " +
           ShortDay(days[first + count - 1]) + u"   Low " + FormatPrice(low) + u"   High " +
           FormatPrice(high);
}

void ChartModel::DescribeCrosshair(CChartCtrl& chart) const
{
    const int index = chart.Crosshair();
    // With no bar under the crosshair, the second title line shows the range summary instead.
    if (index < 0 || index >= static_cast<int>(input.bars.size()))
    {
        chart.SetCrosshairText({});
        chart.SetTitle(chart.Title(), Summary(chart));
        return;
    }
    const DailyBar& bar = input.bars[static_cast<std::size_t>(index)];
    std::u16string text = FormatDay(bar.day) + u"   Close " + FormatPrice(bar.close);
    // The first bar has no previous close, so it shows no change.
    if (index > 0)
    {
        const double previous = input.bars[static_cast<std::size_t>(index - 1)].close;
        text += u"   " + FormatChange(bar.close - previous, previous);
    }
    // x == x is false only for NaN, so open, high and low appear only when all three are known.
    if (bar.open == bar.open && bar.high == bar.high && bar.low == bar.low)
        text += u"   Open " + FormatPrice(bar.open) + u"   High " + FormatPrice(bar.high) +
                u"   Low " + FormatPrice(bar.low);
    chart.SetCrosshairText(text);
    // The same text goes to the crosshair and to the title's second line.
    chart.SetTitle(chart.Title(), std::move(text));
}

} // namespace chart
