// Paints a chart control with QPainter in a palette's colours: the plot
// (line or candles, today's quotes, level lines, grid and axis labels) is
// drawn once into a picture kept until the chart or the size changes; the
// title and the crosshair are drawn over it in every paint, so a moving
// crosshair repaints quickly.
#pragma once

#include <QFont>
#include <QImage>
#include <QPalette>

class QPainter;

namespace platform
{
class CChartCtrl;
}

namespace platform::qt
{

class ChartPainter
{
public:
    // Paints `chart` over its whole client area.
    void Paint(QPainter& painter, const CChartCtrl& chart, const QPalette& palette,
               const QFont& font, qreal pixelRatio);

private:
    void PaintPlot(QPainter& painter, const CChartCtrl& chart, const QPalette& palette,
                   const QFont& font);
    void PaintOverlay(QPainter& painter, const CChartCtrl& chart, const QPalette& palette,
                      const QFont& font);

    QImage plot;
    unsigned plotRevision = 0;
    qint64 plotPalette = -1;
    QFont plotFont;
};

// The chart's picture as `width` by `height` pixels in the application's
// palette and font; false with a reason when it cannot be written to `path`.
bool WriteChartPng(const CChartCtrl& chart, const QString& path, QString& error);

} // namespace platform::qt
