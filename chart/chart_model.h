// The chart's model: it puts a ChartInput on a chart control (the series,
// the level lines, the title), picks the bars of a range, lays out the
// axes for the control's size (readable steps, labels that never overlap)
// and describes the day under the crosshair.
#pragma once

#include "chart/chart_data.h"
#include "platform/ui/chart_ctrl.h"

#include <functional>
#include <string>
#include <vector>

namespace chart
{

// Width of a text in pixels.
using MeasureText = std::function<int(std::u16string_view)>;

// The first bar of `bars` (oldest first) inside `range` counted back from
// the last bar's day; 0 for All and for an empty series.
int FirstInRange(const std::vector<DailyBar>& bars, Range range);

// A readable step for prices from `low` to `high` with at most `maxTicks`
// ticks: 1, 2, 2.5 or 5 times a power of ten.
double PriceStep(double low, double high, int maxTicks);
// A price as a tick label with the decimals that `step` needs.
std::u16string PriceLabel(double price, double step);
// "%.2f".
std::u16string FormatPrice(double price);
// "+1.25 (+0.67%)"; the percentage is left out when `previous` is 0.
std::u16string FormatChange(double change, double previous);

// The ticks of the time axis over bars [first, first + count) of `days`:
// the first bar of each week, month, quarter... (the finest step whose
// labels fit), placed by `xOf` and kept inside [left, right]. Neighbouring
// labels are at least one label gap apart.
std::vector<platform::ChartTick> TimeTicks(const std::vector<std::int32_t>& days, int first,
                                           int count, const std::function<double(int)>& xOf,
                                           int left, int right, const MeasureText& measure);

class ChartModel
{
public:
    ChartModel();

    const ChartInput& Input() const { return input; }
    Range CurrentRange() const { return range; }

    // Puts `newInput` on `chart` in `newRange`: everything the chart shows.
    void Show(platform::CChartCtrl& chart, ChartInput newInput, Range newRange);
    // Another range of the same input.
    void SetRange(platform::CChartCtrl& chart, Range newRange);
    // Lays the axes out for the control's size and view (after a resize).
    void Layout(platform::CChartCtrl& chart) const;
    // The second title line for the crosshair's bar, or the range's
    // summary without one.
    void DescribeCrosshair(platform::CChartCtrl& chart) const;

    // The text measure (the platform's text width by default).
    void SetMeasure(MeasureText newMeasure) { measure = std::move(newMeasure); }

private:
    std::u16string Summary(const platform::CChartCtrl& chart) const;

    ChartInput input;
    std::vector<std::int32_t> days;
    Range range = Range::OneYear;
    MeasureText measure;
};

} // namespace chart
