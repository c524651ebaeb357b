// The chart control on screen: painted by a ChartPainter in the widget's
// palette; the pointer's moves and its leaving go back to the control,
// which moves the crosshair.
#include "platform/qt/chart_painter.h"
#include "platform/qt/control_adapters.h"
#include "platform/qt/window_mirror.h"
#include "platform/ui/chart_ctrl.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/notify.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace platform::qt
{

namespace
{

// Holds only the control's handle and looks the control up again on each paint, so a handle that
// no longer names a chart leaves the widget unpainted.
class ChartWidget final : public QWidget
{
public:
    ChartWidget(HWND handle, WindowMirror& windowMirror, QWidget* parent)
        : QWidget(parent), hwnd(handle), mirror(windowMirror)
    {
        // Mouse tracking delivers moves with no button held, which the crosshair needs to follow
        // the pointer.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // The paint fills the whole rectangle itself before the chart is drawn, so Qt need not
        // erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto* chart = dynamic_cast<const CChartCtrl*>(FromHandle(hwnd));
        if (!chart)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        chartPainter.Paint(painter, *chart, palette(), font(), devicePixelRatioF());
        // The dotted focus frame goes over the plot and its overlay; focusInEvent and
        // focusOutEvent request a repaint so it appears and goes as the focus moves.
        if (hasFocus())
        {
            QColor focus = palette().color(QPalette::Highlight);
            painter.setPen(QPen(focus, 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override { Post(WM_MOUSEMOVE, *event); }
    void mousePressEvent(QMouseEvent* event) override
    {
        setFocus(Qt::MouseFocusReason);
        if (event->button() == Qt::LeftButton)
            Post(WM_LBUTTONDOWN, *event);
    }
    void leaveEvent(QEvent*) override
    {
        // Runs on the layer's side, where the window behind the handle is taken to be a
        // CChartCtrl.
        mirror.PostToWindow(hwnd,
                            [](Window& window) { static_cast<CChartCtrl&>(window).PointerLeft(); });
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    void Post(UINT message, const QMouseEvent& event)
    {
        // The position in widget coordinates, rounded to whole pixels, is packed into the point
        // parameter; wParam carries no button or key flags.
        const QPoint p = event.position().toPoint();
        PostMessage(hwnd, message, 0, MakePointParam(p.x(), p.y()));
    }

    HWND hwnd;
    WindowMirror& mirror;
    ChartPainter chartPainter;
};

class ChartAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window& window, QWidget* parent, WindowMirror& mirror) override
    {
        return new ChartWidget(window.Handle(), mirror, parent);
    }
    // Any change in the control only schedules a repaint; the painter decides whether its kept
    // plot picture can be reused.
    void SyncContent(Window&, QWidget& widget) override { widget.update(); }
};

} // namespace

std::unique_ptr<ControlAdapter> MakeChartAdapter()
{
    return std::make_unique<ChartAdapter>();
}

} // namespace platform::qt
