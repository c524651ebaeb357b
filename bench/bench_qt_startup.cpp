// Start-up to first paint of a window holding a 99-row report list view on
// the Qt backend, beside a bare Qt window of the same size in the same run,
// and the repaint of that list view. Offscreen.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_qt_startup
#include "platform/qt/qt_backend.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace platform;

namespace
{

constexpr int kRows = 99;
constexpr int kColumns = 17;
// A 662 × 257 window at (40, 40), shared by all four benchmarks so their times compare.
constexpr RECT kWindowRect{40, 40, 40 + 662, 40 + 257};

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_qt_startup";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] { return new QApplication(argc, argv); }();
    return *app;
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    // Returning false lets every event, paints included, go on to the widget as usual; the counter
    // only observes.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// Waits up to 5 ms per pass for events; it never returns if no paint arrives.
void WaitForPaint(const PaintCounter& counter)
{
    while (counter.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The reference: a plain top-level widget of the dialog's size.
class BareWindow final : public QWidget
{
public:
    // Only flags the paint; nothing is drawn, so this is the floor for a top-level window.
    void paintEvent(QPaintEvent*) override { painted = true; }
    bool painted = false;
};

void BM_BareQtWindowToFirstPaint(benchmark::State& state)
{
    App();
    for (auto _ : state)
    {
        auto window = std::make_unique<BareWindow>();
        window->setWindowTitle("Brindle");
        window->setGeometry(kWindowRect.left, kWindowRect.top, kWindowRect.Width(),
                            kWindowRect.Height());
        window->show();
        while (!window->painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Destruction, and the events it leaves queued, are kept out of the measured time.
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareQtWindowToFirstPaint)->Unit(benchmark::kMicrosecond);

// The same content with Qt alone: a window holding a QTableWidget of 99 rows
// and 17 columns.
void BM_QtTableWindowToFirstPaint(benchmark::State& state)
{
    App();
    for (auto _ : state)
    {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle("Brindle");
        window->setGeometry(kWindowRect.left, kWindowRect.top, kWindowRect.Width(),
                            kWindowRect.Height());
        // Owned by the window through its parent, so window.reset() deletes it too; its geometry
        // matches the list's RECT{10, 100, 650, 250}.
        auto* table = new QTableWidget(kRows, kColumns, window.get());
        table->setGeometry(10, 100, 640, 150);
        table->verticalHeader()->hide();
        for (int column = 0; column < kColumns; ++column)
        {
            table->setHorizontalHeaderItem(
                column, new QTableWidgetItem(QString("Column %1").arg(QChar('A' + column))));
            table->setColumnWidth(column, 60);
        }
        for (int row = 0; row < kRows; ++row)
        {
            // Column 0 is left empty, as in the list, whose column 0 has zero width.
            table->setItem(row, 1,
                           new QTableWidgetItem(QString("SYM%1").arg(QChar('A' + row % 26))));
            for (int column = 2; column < kColumns; ++column)
                table->setItem(row, column, new QTableWidgetItem("123.45"));
        }
        // Watching the viewport, where the rows are drawn; the counter outlives the window, which
        // is reset below while the counter is still in scope.
        PaintCounter counter;
        table->viewport()->installEventFilter(&counter);
        window->show();
        WaitForPaint(counter);
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QtTableWindowToFirstPaint)->Unit(benchmark::kMicrosecond);

struct ListWindow
{
    // Declared before the list, so the list is destroyed first.
    Window frame;
    CListCtrl list;

    void Create()
    {
        frame.Create(CreateParams{.text = u"Brindle",
                                  .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                  .rect = kWindowRect});
        // Set before Create so the list is made with grid lines and draggable headers.
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
        list.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE | LVS_REPORT,
                                 .rect = RECT{10, 100, 650, 250},
                                 .parent = frame.Handle(),
                                 .id = 1003});
        // A zero-width first column, then 16 right-aligned columns of 60 named Column A to Column
        // P.
        list.InsertColumn(0, u"", LVCFMT_LEFT, 0);
        for (int column = 1; column < kColumns; ++column)
            list.InsertColumn(column, u"Column " + std::u16string(1, u'A' + column - 1),
                              LVCFMT_RIGHT, 60);
        for (int row = 0; row < kRows; ++row)
        {
            // The row must exist before its other columns get text.
            list.InsertItem(row, u"");
            list.SetItemText(row, 1, u"SYM" + std::u16string(1, u'A' + row % 26));
            for (int column = 2; column < kColumns; ++column)
                list.SetItemText(row, column, u"123.45");
        }
    }
};

void BM_ListWindowToFirstPaint(benchmark::State& state)
{
    App();
    // Made once outside the loop; each window is created and destroyed while it lives.
    qt::QtBackend backend("brindle");
    for (auto _ : state)
    {
        auto window = std::make_unique<ListWindow>();
        PaintCounter counter;
        // Made hidden, the paint counter put on the list, then shown.
        window->Create();
        // Put on before ShowWindow so the first paint is counted.
        backend.WidgetOf(window->list.Handle())->installEventFilter(&counter);
        window->frame.ShowWindow(true);
        WaitForPaint(counter);
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListWindowToFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_ListViewRepaint(benchmark::State& state)
{
    App();
    qt::QtBackend backend("brindle");
    ListWindow window;
    window.Create();
    QWidget* widget = backend.WidgetOf(window.list.Handle());
    PaintCounter counter;
    widget->installEventFilter(&counter);
    window.frame.ShowWindow(true);
    // The first paint is waited for outside the loop, so each iteration measures one synchronous
    // repaint of the whole list.
    WaitForPaint(counter);
    for (auto _ : state)
        widget->repaint();
    // Reported beside the time, since the rows shown decide how much each repaint draws.
    state.counters["rows shown"] = window.list.GetCountPerPage();
}
BENCHMARK(BM_ListViewRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform already set; it must come before any benchmark creates the QApplication.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
