/*
 * Implements the chart control's state changes, geometry and input. Each setter stores its value
 * and calls Changed, which bumps the plot revision unless only the title or crosshair changed,
 * then reports a content change. Geometry derives from the client rectangle: a title band, then
 * the plot, leaving room on the right for price labels and below for time labels. XOf, YOf and
 * IndexAt all go through PlotRect and SlotWidth, so painting and hit testing agree. Pointer and
 * keys move the crosshair only through SetCrosshair, which keeps it inside the view and notifies
 * the parent.
 */
#include "platform/ui/chart_ctrl.h"

#include "platform/ui/control_codes.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/input.h"
#include "platform/ui/notify.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

constexpr int kMargin = 8;
constexpr int kTickGap = 6;   // between the plot and a price label
constexpr int kPageBars = 21; // about a month of trading days

ChartImageWriter& ImageWriter()
{
    static ChartImageWriter writer;
    return writer;
}

} // namespace

void SetChartImageWriter(ChartImageWriter writer)
{
    ImageWriter() = std::move(writer);
}

bool WriteChartImage(const CChartCtrl& chart, const std::string& path, std::string& error)
{
    // An empty std::function means no backend has put a writer in place.
    if (!ImageWriter())
    {
        error = "this run cannot draw pictures (no screen backend)";
        return false;
    }
    return ImageWriter()(chart, path, error);
}

LRESULT CChartCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_GETDLGCODE:
        // Asking for the arrows makes them reach OnKeyDown rather than move the dialog's focus.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_MOUSEMOVE:
        PointerMoved(PointFromLParam(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        // A click takes the focus so later arrow keys reach this control, then places the
        // crosshair as a move would.
        if (GetFocus() != Handle())
            SetFocus(Handle());
        PointerMoved(PointFromLParam(lParam));
        return 0;
    case WM_SIZE:
        // Tick positions and priceLabelWidth depend on the size, so the parent is told to compute
        // the axes again.
        NotifyParent(*this, CHN_RESIZED);
        return 0;
    default:
        return Window::WindowProc(message, wParam, lParam);
    }
}

void CChartCtrl::SetSeries(std::vector<ChartBar> newBars)
{
    bars = std::move(newBars);
    // The view becomes the whole series and the crosshair goes, since its index may not exist in
    // the new bars.
    viewFirst = 0;
    viewCount = static_cast<int>(bars.size());
    crosshair = -1;
    crosshairText.clear();
    Changed();
}

void CChartCtrl::SetIntraday(std::vector<double> prices)
{
    intraday = std::move(prices);
    Changed();
}

void CChartCtrl::SetLevels(std::vector<ChartLevel> newLevels)
{
    levels = std::move(newLevels);
    Changed();
}

void CChartCtrl::SetView(int first, int count)
{
    const int size = static_cast<int>(bars.size());
    // Example: with 100 bars, SetView(90, 30) gives first 90 and count 10; SetView(-5, 3) gives 0
    // and 3.
    viewFirst = std::clamp(first, 0, size);
    viewCount = std::clamp(count, 0, size - viewFirst);
    if (crosshair >= 0 && (crosshair < viewFirst || crosshair >= viewFirst + viewCount))
        SetCrosshair(-1);
    Changed();
}

void CChartCtrl::SetStyle(ChartStyle newStyle)
{
    style = newStyle;
    Changed();
}

bool CChartCtrl::DrawsCandles() const
{
    if (style != ChartStyle::Candles || viewCount == 0)
        return false;
    const auto first = bars.begin() + viewFirst;
    return std::all_of(first, first + viewCount,
                       [](const ChartBar& bar) { return bar.HasCandle(); });
}

void CChartCtrl::SetAxes(ChartAxes newAxes)
{
    axes = std::move(newAxes);
    Changed();
}

void CChartCtrl::SetTitle(std::u16string newTitle, std::u16string newSubtitle)
{
    title = std::move(newTitle);
    subtitle = std::move(newSubtitle);
    // The title lies outside the plot, so the plot revision stays and a kept plot picture still
    // holds.
    Changed(false);
}

void CChartCtrl::SetMessage(std::u16string newMessage)
{
    messageText = std::move(newMessage);
    Changed();
}

void CChartCtrl::SetColours(COLORREF rise, COLORREF fall)
{
    riseColour = rise;
    fallColour = fall;
    Changed();
}

void CChartCtrl::SetTitleChange(std::u16string change, int sign)
{
    titleChange = std::move(change);
    titleTrend = sign;
    Changed(false);
}

void CChartCtrl::SetCrosshair(int index)
{
    // Any index outside the view, -1 included, means no crosshair; an unchanged index sends
    // nothing.
    if (index < viewFirst || index >= viewFirst + viewCount)
        index = -1;
    if (index == crosshair)
        return;
    crosshair = index;
    if (index < 0)
        crosshairText.clear();
    NotifyParent(*this, CHN_CROSSHAIR);
    Changed(false);
}

int CChartCtrl::LineHeight()
{
    // Eight dialog units tall, but never under 8 pixels.
    return std::max(DialogUnitsToPixelsY(8), 8);
}

RECT CChartCtrl::TitleRect() const
{
    const RECT client = GetClientRect();
    // Two lines high; the right edge stays at least at kMargin when the client is tiny.
    return RECT{kMargin, kMargin, std::max(kMargin, client.right - kMargin),
                kMargin + 2 * LineHeight()};
}

RECT CChartCtrl::PlotRect() const
{
    const RECT client = GetClientRect();
    const int line = LineHeight();
    RECT plot{kMargin, TitleRect().bottom + line,
              client.right - kMargin - kTickGap - axes.priceLabelWidth,
              client.bottom - kMargin - line - kTickGap};
    // Keeps width and height non-negative when the client is smaller than the margins.
    plot.right = std::max(plot.right, plot.left);
    plot.bottom = std::max(plot.bottom, plot.top);
    return plot;
}

double CChartCtrl::SlotWidth() const
{
    // Two or more intraday quotes take one extra slot after the last bar. Example: 20 bars in
    // view, a plot 338 wide: 21 slots of about 16.1 pixels.
    const int slots = viewCount + (intraday.size() >= 2 ? 1 : 0);
    return slots > 0 ? static_cast<double>(PlotRect().Width()) / slots : 0.0;
}

double CChartCtrl::XOf(double index) const
{
    // Bar centres sit half a slot in, so bar viewFirst lands at left plus half a slot.
    return PlotRect().left + (index - viewFirst + 0.5) * SlotWidth();
}

double CChartCtrl::YOf(double price) const
{
    const RECT plot = PlotRect();
    const double span = axes.high - axes.low;
    // A flat or inverted axis puts every price on the middle line rather than dividing by zero.
    if (span <= 0)
        return plot.top + plot.Height() / 2.0;
    // Higher prices go up: low maps to the plot's bottom, high to its top.
    return plot.bottom - (price - axes.low) / span * plot.Height();
}

int CChartCtrl::IndexAt(int x) const
{
    const double slot = SlotWidth();
    if (viewCount == 0 || slot <= 0)
        return -1;
    // Floor of the slot offset, clamped so the intraday slot or a point past either end picks the
    // nearest bar in view. Example: slot 16, left 8, x 50 gives offset 2.
    const int offset = static_cast<int>(std::floor((x - PlotRect().left) / slot));
    return viewFirst + std::clamp(offset, 0, viewCount - 1);
}

void CChartCtrl::PointerMoved(POINT point)
{
    // While a message replaces the plot, the pointer moves no crosshair.
    if (!messageText.empty())
        return;
    const RECT plot = PlotRect();
    if (point.y < plot.top || point.y >= plot.bottom || point.x < plot.left ||
        point.x >= plot.right)
    {
        PointerLeft();
        return;
    }
    SetCrosshair(IndexAt(point.x));
}

void CChartCtrl::PointerLeft()
{
    SetCrosshair(-1);
}

void CChartCtrl::OnKeyDown(UINT vk)
{
    if (viewCount == 0 || !messageText.empty())
        return;
    const int last = viewFirst + viewCount - 1;
    // Without a crosshair the keys start from the last bar in view; Left and Right then only show
    // it there.
    const int at = crosshair >= 0 ? crosshair : last;
    int next = at;
    switch (vk)
    {
    case VK_LEFT:
        next = crosshair >= 0 ? at - 1 : last;
        break;
    case VK_RIGHT:
        next = crosshair >= 0 ? at + 1 : last;
        break;
    case VK_PRIOR:
        // Page keys jump kPageBars bars; the clamp below stops them at the view's ends.
        next = at - kPageBars;
        break;
    case VK_NEXT:
        next = at + kPageBars;
        break;
    case VK_HOME:
        next = viewFirst;
        break;
    case VK_END:
        next = last;
        break;
    default:
        // Other keys leave the crosshair as it is.
        return;
    }
    SetCrosshair(std::clamp(next, viewFirst, last));
}

} // namespace platform
