/*
 * Draws a price chart control with QPainter, with every colour derived from the palette so light
 * and dark themes both read well. Paint keeps the static plot (message or grid, ticks, level
 * lines, series and today's quotes) in a cached image and redraws it only when the pixel size, the
 * chart's plot revision, the palette's cache key or the font changes. The title lines and
 * crosshair are painted fresh over that image on every call, so moving the crosshair never
 * repaints the plot. WriteChartPng runs the same painting once, at a pixel ratio of 1, into an
 * image saved as PNG.
 */
#include "platform/qt/chart_painter.h"

#include "platform/qt/conversions.h"
#include "platform/qt/text.h"
#include "platform/ui/chart_ctrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace platform::qt
{

namespace
{

// Pixels between the plot's edge and its tick labels; half of it is the length of a time tick
// mark.
constexpr int kTickGap = 6;

// A colour between two, `share` of the way from `from` to `to`.
QColor Mix(const QColor& from, const QColor& to, double share)
{
    // Blends each channel linearly: share 0 gives `from`, share 1 gives `to`, and 0.5 of black and
    // white gives mid grey. fromRgbF's default alpha makes the result opaque whatever the inputs'
    // alpha.
    return QColor::fromRgbF(
        static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// Paid levels take the link colour pulled 15% toward the text colour. The 52-week high and low
// break out of the switch into the shared grey, 45% of the way from text to base.
QColor LevelColour(ChartLevelKind kind, const QPalette& palette)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    switch (kind)
    {
    case ChartLevelKind::Paid:
        return Mix(palette.color(QPalette::Link), text, 0.15);
    case ChartLevelKind::High52:
    case ChartLevelKind::Low52:
        break;
    }
    return Mix(text, base, 0.45);
}

// The series' line colour: the palette's highlight, kept apart from the
// background on any palette.
QColor LineColour(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

// A rise or fall colour readable on `base`: on a dark background, the
// colour is lightened until it stands out.
QColor OnBase(const QColor& colour, const QColor& base)
{
    // Keeps the colour on a light background (lightness at least 0.5) or when the colour is
    // already light enough; only a dark colour on a dark background is pushed 45% toward white.
    if (base.lightnessF() >= 0.5 || colour.lightnessF() >= 0.45)
        return colour;
    return Mix(colour, Qt::white, 0.45);
}

// A negative width is raised to 0 before eliding, so a box narrower than nothing yields an empty
// or fully elided string.
QString Elided(const QFontMetrics& metrics, const std::u16string& text, int width)
{
    return metrics.elidedText(ToQString(text), Qt::ElideRight, std::max(width, 0));
}

} // namespace

// The cache holds device pixels: a 400×300 client at ratio 2.0 gives an 800×600 image. Setting the
// image's device pixel ratio lets PaintPlot draw in the chart's logical coordinates. The font is
// part of the key because label widths depend on it.
void ChartPainter::Paint(QPainter& painter, const CChartCtrl& chart, const QPalette& palette,
                         const QFont& font, qreal pixelRatio)
{
    const RECT client = chart.GetClientRect();
    const QSize size(client.Width(), client.Height());
    const QSize pixels = size * pixelRatio;
    if (plot.size() != pixels || plotRevision != chart.PlotRevision() ||
        plotPalette != palette.cacheKey() || plotFont != font)
    {
        plot = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        plot.setDevicePixelRatio(pixelRatio);
        // The cached format has alpha, so it is filled with the base colour first; otherwise
        // unpainted parts of the plot would be transparent.
        plot.fill(palette.color(QPalette::Base));
        QPainter plotPainter(&plot);
        PaintPlot(plotPainter, chart, palette, font);
        plotRevision = chart.PlotRevision();
        plotPalette = palette.cacheKey();
        plotFont = font;
    }
    // Thanks to its device pixel ratio the image covers exactly the logical client area when drawn
    // at the origin.
    painter.drawImage(QPoint(0, 0), plot);
    PaintOverlay(painter, chart, palette, font);
}

void ChartPainter::PaintPlot(QPainter& painter, const CChartCtrl& chart, const QPalette& palette,
                             const QFont& font)
{
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    const QColor grid = Mix(base, text, 0.12);
    const QColor axis = Mix(base, text, 0.35);
    const QRect plotRect = ToQRect(chart.PlotRect());
    const RECT client = chart.GetClientRect();

    // A message takes the place of the whole plot: it is wrapped and centred below the title,
    // inset 16 pixels at the sides and 8 at top and bottom, and nothing else is drawn.
    if (!chart.Message().empty())
    {
        const QRect area = QRect(0, chart.TitleRect().bottom, client.Width(),
                                 client.Height() - chart.TitleRect().bottom)
                               .adjusted(16, 8, -16, -8);
        painter.setPen(text);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, ToQString(chart.Message()));
        return;
    }
    // With no bars in view or a plot under 2 pixels in either direction, only the background
    // remains.
    if (chart.ViewCount() == 0 || plotRect.width() < 2 || plotRect.height() < 2)
        return;

    const ChartAxes& axes = chart.Axes();
    const int line = metrics.height();
    // Grid lines and price labels at the right.
    for (const ChartTick& tick : axes.price)
    {
        const int y = static_cast<int>(std::lround(chart.YOf(tick.at)));
        painter.setPen(grid);
        painter.drawLine(plotRect.left(), y, plotRect.right(), y);
        painter.setPen(text);
        // Each price label's box starts kTickGap right of the plot, runs to the client's right
        // edge and is one text line tall, centred on its grid line.
        painter.drawText(QRect(plotRect.right() + kTickGap, y - line / 2,
                               client.Width() - plotRect.right() - kTickGap, line),
                         Qt::AlignLeft | Qt::AlignVCenter, ToQString(tick.label));
    }
    // Time ticks and their labels below the plot, centred on their day.
    for (const ChartTick& tick : axes.time)
    {
        const int x = static_cast<int>(std::lround(chart.XOf(tick.at)));
        painter.setPen(grid);
        painter.drawLine(x, plotRect.top(), x, plotRect.bottom());
        painter.setPen(axis);
        painter.drawLine(x, plotRect.bottom(), x, plotRect.bottom() + kTickGap / 2);
        const QString label = ToQString(tick.label);
        const int width = metrics.horizontalAdvance(label);
        painter.setPen(text);
        // The label box is the text's width plus one pixel of slack on each side, centred on the
        // tick's x.
        painter.drawText(QRect(x - width / 2 - 1, plotRect.bottom() + kTickGap, width + 2, line),
                         Qt::AlignCenter, label);
    }
    // Only the bottom and right edges get axis lines; the right one separates the plot from the
    // price labels.
    painter.setPen(axis);
    painter.drawLine(plotRect.bottomLeft(), plotRect.bottomRight());
    painter.drawLine(plotRect.topRight(), plotRect.bottomRight());

    // Level lines, dashed, labelled at their left end; a level beyond the
    // axis is named at the edge it lies past.
    painter.save();
    painter.setClipRect(plotRect.adjusted(0, 0, 1, 1));
    // Levels beyond the axis get labels stacked one text line apart: above ones down from the top,
    // below ones up from the bottom. With a 14-pixel line, the first above sits at top+2 and the
    // second at top+16; the first below at bottom−16.
    int aboveCount = 0;
    int belowCount = 0;
    for (const ChartLevel& level : chart.Levels())
    {
        const QColor colour = LevelColour(level.kind, palette);
        QString label = ToQString(level.label);
        int y = 0;
        if (level.value > axes.high)
        {
            // A level above or below the axis gets an arrow on its label and no dashed line.
            label += QStringLiteral(" \u2191");
            y = plotRect.top() + 2 + line * aboveCount++;
        }
        else if (level.value < axes.low)
        {
            label += QStringLiteral(" \u2193");
            y = plotRect.bottom() - 2 - line * (1 + belowCount++);
        }
        else
        {
            const int at = static_cast<int>(std::lround(chart.YOf(level.value)));
            painter.setPen(QPen(colour, 1, Qt::DashLine));
            painter.drawLine(plotRect.left(), at, plotRect.right(), at);
            // Above the line, or below it where the top is too close.
            y = at - line - 1 < plotRect.top() ? at + 1 : at - line - 1;
        }
        const int width = metrics.horizontalAdvance(label);
        // Labels start 4 pixels inside the plot, padded by 6 pixels, on the background at 80%
        // opacity so lines beneath show faintly.
        const QRect box(plotRect.left() + 4, y, width + 6, line);
        QColor back = base;
        back.setAlphaF(0.8f);
        painter.fillRect(box, back);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignCenter, label);
    }
    painter.restore();

    // The series: a line of the closes or candles.
    painter.save();
    // The series' clip reaches one pixel past the top, right and bottom, so antialiased strokes at
    // those edges keep their outer pixels.
    painter.setClipRect(plotRect.adjusted(0, -1, 1, 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int first = chart.ViewFirst();
    const int count = chart.ViewCount();
    const auto& bars = chart.Bars();
    const QColor rise = OnBase(ToQColor(chart.RiseColour()), base);
    const QColor fall = OnBase(ToQColor(chart.FallColour()), base);
    const double slot = chart.SlotWidth();
    if (chart.DrawsCandles())
    {
        // Upright lines and boxes: sharp without antialiasing, and quick.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The body is 70% of a slot and at least 1 pixel, but is filled only from 2 pixels up: a
        // slot of 10 gives a 7-pixel body, while a slot of 2.5 gives 1.75 and leaves just the
        // high–low line.
        const double body = std::max(1.0, slot * 0.7);
        for (int i = first; i < first + count; ++i)
        {
            const ChartBar& bar = bars[static_cast<std::size_t>(i)];
            // An unchanged day counts as a rise.
            const QColor& colour = bar.close >= bar.open ? rise : fall;
            const double x = chart.XOf(i);
            painter.setPen(colour);
            painter.drawLine(QPointF(x, chart.YOf(bar.high)), QPointF(x, chart.YOf(bar.low)));
            const double top = chart.YOf(std::max(bar.open, bar.close));
            const double bottom = chart.YOf(std::min(bar.open, bar.close));
            // The body's height is at least 1 pixel, so a day whose open equals its close still
            // shows a flat bar.
            if (body >= 2)
                painter.fillRect(QRectF(x - body / 2, top, body, std::max(bottom - top, 1.0)),
                                 colour);
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
    }
    else
    {
        // Where days are closer than two pixels, each pixel column keeps its
        // first, lowest, highest and last close: the same line, far fewer
        // points to draw.
        QPolygonF points;
        // At most four points per pixel column plus two, and never more than the bars in view.
        points.reserve(std::min(count, plotRect.width() * 4 + 2));
        const bool dense = slot < 2;
        for (int i = first; i < first + count;)
        {
            const double x = chart.XOf(i);
            if (!dense)
            {
                points.append(QPointF(x, chart.YOf(bars[static_cast<std::size_t>(i)].close)));
                ++i;
                continue;
            }
            // The inner loop runs `last` over every bar whose truncated x lands in this column,
            // keeping the indices of the lowest and highest close; strict comparisons keep the
            // earliest on ties.
            const int column = static_cast<int>(x);
            int low = i;
            int high = i;
            int last = i;
            for (; last < first + count && static_cast<int>(chart.XOf(last)) == column; ++last)
            {
                const double close = bars[static_cast<std::size_t>(last)].close;
                if (close < bars[static_cast<std::size_t>(low)].close)
                    low = last;
                if (close > bars[static_cast<std::size_t>(high)].close)
                    high = last;
            }
            // The four indices are in time order (first ≤ earlier extreme ≤ later extreme ≤ last),
            // so equal ones are always neighbours and skipping repeats suffices. Bars i..i+3 with
            // the high at i and the low at i+2 give {i, i, i+2, i+3}: three points.
            int keep[] = {i, std::min(low, high), std::max(low, high), last - 1};
            for (int k = 0; k < 4; ++k)
                if (k == 0 || keep[k] != keep[k - 1])
                    points.append(
                        QPointF(chart.XOf(keep[k]),
                                chart.YOf(bars[static_cast<std::size_t>(keep[k])].close)));
            // Bar i always falls in its own column, so `last` has moved past it and the loop
            // advances.
            i = last;
        }
        // A soft fill under the line, then the line.
        QColor fill = LineColour(palette);
        fill.setAlphaF(0.12f);
        QPolygonF area = points;
        // The fill polygon closes down to the plot's bottom under the last and first points;
        // `points` is not empty because at least one bar is in view.
        area.append(QPointF(points.back().x(), plotRect.bottom()));
        area.append(QPointF(points.front().x(), plotRect.bottom()));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPolygon(area);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        // A dense line is drawn one pixel wide (the quick cosmetic pen).
        QPen pen(LineColour(palette), dense ? 0 : 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPolyline(points);
    }
    // Today's quotes in the slot after the last bar.
    const auto& intraday = chart.Intraday();
    if (intraday.size() >= 2)
    {
        // Today's quotes spread evenly over one slot, starting half a slot right of the last bar's
        // centre: five quotes in an 8-pixel slot sit at offsets 0, 2, 4, 6 and 8. At least two are
        // needed so the divisor size−1 is not zero.
        const double left = chart.XOf(first + count - 1) + chart.SlotWidth() * 0.5;
        const double width = chart.SlotWidth();
        QPolygonF points;
        for (std::size_t i = 0; i < intraday.size(); ++i)
            points.append(QPointF(left + width * static_cast<double>(i) /
                                             static_cast<double>(intraday.size() - 1),
                                  chart.YOf(intraday[i])));
        // The intraday line takes the rise colour when the latest quote is at or above the last
        // bar's close.
        const bool up = intraday.back() >= bars[static_cast<std::size_t>(first + count - 1)].close;
        painter.setPen(QPen(up ? rise : fall, 1.6));
        painter.drawPolyline(points);
    }
    painter.restore();
}

void ChartPainter::PaintOverlay(QPainter& painter, const CChartCtrl& chart, const QPalette& palette,
                                const QFont& font)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    const QRect title = ToQRect(chart.TitleRect());
    const QFontMetrics metrics(font);
    const int line = metrics.height();
    painter.save();
    // Clipping is off so the overlay can reach outside the plot, over the title and the margins.
    painter.setClipping(false);

    // Title line: the symbol and last price in bold, then the change.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    painter.setFont(bold);
    painter.setPen(text);
    const QString heading = Elided(boldMetrics, chart.Title(), title.width());
    painter.drawText(QRect(title.left(), title.top(), title.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter, heading);
    // The change starts two normal-font spaces after the bold heading and is drawn only if the
    // heading left room for it; its colour follows the sign of TitleTrend.
    const int used =
        boldMetrics.horizontalAdvance(heading) + metrics.horizontalAdvance(QStringLiteral("  "));
    painter.setFont(font);
    if (!chart.TitleChange().empty() && used < title.width())
    {
        const int trend = chart.TitleTrend();
        painter.setPen(trend > 0   ? OnBase(ToQColor(chart.RiseColour()), base)
                       : trend < 0 ? OnBase(ToQColor(chart.FallColour()), base)
                                   : text);
        painter.drawText(QRect(title.left() + used, title.top(), title.width() - used, line),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         Elided(metrics, chart.TitleChange(), title.width() - used));
    }
    // The subtitle goes on the second line, in text colour 20% toward the background.
    painter.setPen(Mix(text, base, 0.2));
    painter.drawText(QRect(title.left(), title.top() + line, title.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     Elided(metrics, chart.Subtitle(), title.width()));

    // The crosshair: lines through the day's close, its price at the right
    // and its date below, in reversed colours.
    const int index = chart.Crosshair();
    const QRect plotRect = ToQRect(chart.PlotRect());
    if (index >= 0 && chart.Message().empty() && plotRect.width() > 1)
    {
        // The index is used directly into Bars, so Crosshair must be negative or a valid bar
        // index.
        const ChartBar& bar = chart.Bars()[static_cast<std::size_t>(index)];
        const int x = static_cast<int>(std::lround(chart.XOf(index)));
        const int y = static_cast<int>(std::lround(chart.YOf(bar.close)));
        QColor hair = text;
        hair.setAlphaF(0.6f);
        painter.setPen(QPen(hair, 1, Qt::DashLine));
        painter.drawLine(x, plotRect.top(), x, plotRect.bottom());
        painter.drawLine(plotRect.left(), y, plotRect.right(), y);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(base, 1.5));
        painter.setBrush(LineColour(palette));
        painter.drawEllipse(QPointF(x, y), 3.5, 3.5);
        painter.setRenderHint(QPainter::Antialiasing, false);

        const QString price = QString::number(bar.close, 'f', 2);
        // The price box is as wide as the margin right of the plot, or the text's width plus 6
        // pixels where that is wider.
        const int priceWidth = std::max(metrics.horizontalAdvance(price) + 6,
                                        chart.GetClientRect().right - plotRect.right() - 1);
        const QRect priceBox(plotRect.right() + 1, y - line / 2, priceWidth, line);
        painter.fillRect(priceBox, text);
        painter.setPen(base);
        painter.drawText(priceBox, Qt::AlignCenter, price);

        const std::u16string& readout = chart.CrosshairText();
        // The date is the readout's start, up to the first wide gap.
        const std::size_t gap = readout.find(u"   ");
        // Without a three-space run, find gives npos and the whole readout becomes the date.
        const QString date = ToQString(readout.substr(0, gap));
        const int dateWidth = metrics.horizontalAdvance(date) + 8;
        // The date box is centred on the crosshair but clamped so it stays within the client's
        // width.
        const int dateLeft =
            std::clamp(x - dateWidth / 2, 0, std::max(0, chart.GetClientRect().right - dateWidth));
        const QRect dateBox(dateLeft, plotRect.bottom() + kTickGap, dateWidth, line);
        if (!date.isEmpty())
        {
            painter.fillRect(dateBox, text);
            // The pen is still the background colour set for the price, so the date is drawn in
            // reversed colours too.
            painter.drawText(dateBox, Qt::AlignCenter, date);
        }
    }
    painter.restore();
}

// A fresh ChartPainter paints with the application palette and font, so no cached image carries
// over. On failure returns false and sets `error`.
bool WriteChartPng(const CChartCtrl& chart, const QString& path, QString& error)
{
    const RECT client = chart.GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
    {
        error = QStringLiteral("the picture has no size");
        return false;
    }
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    const QPalette palette = QApplication::palette();
    image.fill(palette.color(QPalette::Base));
    {
        QPainter painter(&image);
        ChartPainter chartPainter;
        // The painter's scope closes before saving, so the painting is finished when the image is
        // written.
        chartPainter.Paint(painter, chart, palette, QApplication::font(), 1.0);
    }
    if (!image.save(path, "PNG"))
    {
        error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

} // namespace platform::qt
