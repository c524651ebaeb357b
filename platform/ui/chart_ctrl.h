// The price chart control: it holds what a chart shows (the series of
// trading days, the part of it in view, the axes' ticks and labels, level
// lines, the title texts, a message instead of a plot) and its crosshair,
// which the pointer and the arrow keys move. Its owner computes the axes
// and texts; the control keeps the geometry that painting and hit testing
// share, so a backend draws it and tests read it without a screen.
#pragma once

#include "platform/ui/window.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace platform
{

inline constexpr std::string_view kChartClass = "BrindleChart";

// Notification codes the chart sends its parent (WM_COMMAND).
inline constexpr UINT CHN_CROSSHAIR = 1; // the crosshair moved, or went
inline constexpr UINT CHN_RESIZED = 2;   // the control's size changed: lay the axes out again

// One trading day; open, high and low are NaN where unknown.
struct ChartBar
{
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    double open = kUnknown;
    double high = kUnknown;
    double low = kUnknown;
    double close = 0;
    // True when open, high and low are all known, so a candle can be drawn.
    bool HasCandle() const { return open == open && high == high && low == low; }
};

enum class ChartStyle
{
    Line,
    Candles
};

// A labelled place on an axis: a bar index (time axis) or a price.
struct ChartTick
{
    double at = 0;
    std::u16string label;
    friend bool operator==(const ChartTick&, const ChartTick&) = default;
};

// What a level line stands for; a backend picks its colour from it.
enum class ChartLevelKind
{
    Paid,
    High52,
    Low52
};

// A labelled horizontal line. A level outside the price axis is not drawn
// as a line; its label shows at the edge it lies beyond.
struct ChartLevel
{
    ChartLevelKind kind = ChartLevelKind::Paid;
    double value = 0;
    std::u16string label;
};

struct ChartAxes
{
    double low = 0; // the price axis, bottom to top
    double high = 1;
    std::vector<ChartTick> time;  // at: bar index of the series
    std::vector<ChartTick> price; // at: price
    int priceLabelWidth = 0;      // the widest price label, pixels
};

class CChartCtrl : public Window
{
public:
    std::string_view ClassName() const override { return kChartClass; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The whole series, oldest first; the view and crosshair are reset.
    void SetSeries(std::vector<ChartBar> bars);
    const std::vector<ChartBar>& Bars() const { return bars; }
    // Today's quotes, oldest first: drawn after the last bar when there are
    // several.
    void SetIntraday(std::vector<double> prices);
    const std::vector<double>& Intraday() const { return intraday; }
    void SetLevels(std::vector<ChartLevel> newLevels);
    const std::vector<ChartLevel>& Levels() const { return levels; }

    // The bars in view: `count` bars from `first` (clamped to the series).
    // A crosshair outside the view goes.
    void SetView(int first, int count);
    int ViewFirst() const { return viewFirst; }
    int ViewCount() const { return viewCount; }

    void SetStyle(ChartStyle newStyle);
    ChartStyle Style() const { return style; }
    // Candles are drawn when chosen and every bar in view has them.
    bool DrawsCandles() const;

    void SetAxes(ChartAxes newAxes);
    const ChartAxes& Axes() const { return axes; }

    // The title area: the symbol with its last price and change, and a
    // second line (what the crosshair points at, else a summary).
    void SetTitle(std::u16string title, std::u16string subtitle);
    const std::u16string& Title() const { return title; }
    const std::u16string& Subtitle() const { return subtitle; }
    // Shown in place of a plot when not empty (no history, a comment row).
    void SetMessage(std::u16string text);
    const std::u16string& Message() const { return messageText; }

    // Rises and falls (candles, the change in the title).
    void SetColours(COLORREF rise, COLORREF fall);
    COLORREF RiseColour() const { return riseColour; }
    COLORREF FallColour() const { return fallColour; }
    // The change after the title's price, drawn as a rise (sign 1), a fall
    // (-1) or neither (0).
    void SetTitleChange(std::u16string text, int sign);
    const std::u16string& TitleChange() const { return titleChange; }
    int TitleTrend() const { return titleTrend; }

    // The crosshair: a bar index of the series, -1 for none. Moving it
    // tells the parent CHN_CROSSHAIR.
    int Crosshair() const { return crosshair; }
    void SetCrosshair(int index);
    // What the crosshair points at, as its owner describes it.
    void SetCrosshairText(std::u16string readout) { crosshairText = std::move(readout); }
    const std::u16string& CrosshairText() const { return crosshairText; }

    // Geometry, the same for painting and hit testing. The line height is
    // that of the dialog font.
    static int LineHeight();
    RECT TitleRect() const;
    RECT PlotRect() const;
    // Pixel of a bar index (its centre) and of a price.
    double XOf(double index) const;
    double YOf(double price) const;
    // The bar in view nearest to `x`; -1 when none is in view.
    int IndexAt(int x) const;
    // The width of one bar's slot, pixels.
    double SlotWidth() const;

    // Input: the pointer at `point` (client coordinates) moves the
    // crosshair; leaving the control takes it away.
    void PointerMoved(POINT point);
    void PointerLeft();

    // Counts the changes of what lies under the title and the crosshair (the
    // series, view, style, axes, levels, message, colours), so a backend can
    // keep a picture of the plot between them.
    unsigned PlotRevision() const { return plotRevision; }

private:
    void Changed(bool plot = true)
    {
        if (plot)
            ++plotRevision;
        NotifyChanged(WindowChange::Content);
    }
    void OnKeyDown(UINT vk);

    std::vector<ChartBar> bars;
    std::vector<double> intraday;
    std::vector<ChartLevel> levels;
    int viewFirst = 0;
    int viewCount = 0;
    ChartStyle style = ChartStyle::Line;
    ChartAxes axes;
    std::u16string title;
    std::u16string subtitle;
    std::u16string messageText;
    COLORREF riseColour = RGB(0, 127, 0);
    COLORREF fallColour = RGB(255, 0, 0);
    std::u16string titleChange;
    int titleTrend = 0;
    int crosshair = -1;
    std::u16string crosshairText;
    unsigned plotRevision = 1;
};

// Writes a chart's picture, at the control's size, as a PNG file. A backend
// that draws puts its writer in place; without one, or when the file cannot
// be written, false with the reason in `error`.
using ChartImageWriter =
    std::function<bool(const CChartCtrl&, const std::string& path, std::string& error)>;
void SetChartImageWriter(ChartImageWriter writer);
bool WriteChartImage(const CChartCtrl& chart, const std::string& path, std::string& error);

} // namespace platform
