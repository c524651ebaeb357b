// A chart window of ten years of daily closes (2,520 trading days, range
// All) on the Qt backend: from the menu's command to the first painted
// chart (the history read from history.sqlite, the window made, the chart
// laid out and painted), goal under 50 ms; and a repaint while the
// crosshair moves, goal under 4 ms. Offscreen.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_qt_chart
#include "mainwnd/chart_windows.h"
#include "mainwnd/history/market_time.h"
#include "platform/profile/profile_store.h"
#include "platform/qt/qt_backend.h"
#include "platform/ui/message_queue.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace platform;

namespace
{

constexpr int kDays = 2520;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_qt_chart";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] { return new QApplication(argc, argv); }();
    return *app;
}

// A history file with ten years of AAPL's daily bars, a trending walk.
std::filesystem::path MakeHistory()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-chart-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "history.sqlite";
    std::filesystem::remove(file);
    history::HistoryStore store(file);
    history::Reply reply{.symbol = "AAPL"};
    double close = 40;
    std::int64_t day = history::DaysFromCivil({2016, 1, 4});
    for (int i = 0; i < kDays; ++day)
    {
        if (!history::IsWeekday(day))
            continue;
        const double open = close;
        close =
            std::max(1.0, close * (1 + 0.0006 + 0.015 * std::sin(i * 0.37) * std::cos(i * 0.011)));
        reply.bars.push_back(history::Bar{.time = history::SessionClose(day),
                                          .open = open,
                                          .high = std::max(open, close) * 1.01,
                                          .low = std::min(open, close) * 0.99,
                                          .close = close,
                                          .source = std::string(history::kAlphaVantage),
                                          .kind = history::BarKind::Day});
        ++i;
    }
    store.Store(reply, history::SessionClose(day));
    return file;
}

struct Setup
{
    Setup()
    {
        App();
        SetAppProfile(
            std::make_unique<ProfileStore>(std::filesystem::path{}, u"HKEY_CURRENT_USER"));
        backend = std::make_unique<qt::QtBackend>("brindle");
        file = MakeHistory();
        charts = std::make_unique<ChartWindows>(
            settings, [] { return 1; },
            [](std::u16string_view symbol) -> std::optional<ChartWindows::Row>
            { return ChartWindows::Row{.symbol = std::u16string(symbol), .paid = 90.5}; },
            file);
    }
    ~Setup()
    {
        charts.reset();
        PumpWaitingMessages();
        backend.reset();
        SetAppProfile(nullptr);
        std::filesystem::remove_all(file.parent_path());
    }
    // What the menu's command does, then the window's first paint.
    chart::CChartWnd& OpenAndPaint()
    {
        chart::CChartWnd* window = charts->Open(ChartWindows::Row{.symbol = u"AAPL", .paid = 90.5});
        window->MoveWindow(RECT{40, 40, 40 + 1100, 40 + 700});
        window->ChooseRange(chart::Range::All);
        QWidget* widget = backend->WidgetOf(window->Chart().Handle());
        if (!widget->isVisible())
            std::abort(); // the window must be on screen to be measured
        // Its paint, into a picture: the offscreen screen may skip a repaint.
        picture = QImage(widget->size(), QImage::Format_ARGB32_Premultiplied);
        widget->render(&picture);
        return *window;
    }

    AppSettings settings;
    std::unique_ptr<qt::QtBackend> backend;
    std::filesystem::path file;
    std::unique_ptr<ChartWindows> charts;
    QImage picture;
};

void BM_ChartOpenToFirstPaint(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state)
    {
        chart::CChartWnd& window = setup.OpenAndPaint();
        benchmark::DoNotOptimize(window.Chart().Bars().size());
        state.PauseTiming();
        window.OnCancel();
        PumpWaitingMessages();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["days"] = kDays;
}
BENCHMARK(BM_ChartOpenToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ChartCrosshairRepaint(benchmark::State& state)
{
    Setup setup;
    chart::CChartWnd& window = setup.OpenAndPaint();
    const bool candles = state.range(0) != 0;
    window.SetCandles(candles);
    QWidget* widget = setup.backend->WidgetOf(window.Chart().Handle());
    widget->render(&setup.picture);
    CChartCtrl& chart = window.Chart();
    int index = chart.ViewFirst();
    for (auto _ : state)
    {
        // The pointer moves to the next day: the crosshair, its text, a paint.
        index = index + 7 < chart.ViewFirst() + chart.ViewCount() ? index + 7 : chart.ViewFirst();
        chart.PointerMoved(POINT{static_cast<int>(chart.XOf(index)), chart.PlotRect().top + 10});
        widget->render(&setup.picture);
    }
    state.SetLabel(candles ? "candles" : "line");
    window.OnCancel();
    PumpWaitingMessages();
}
BENCHMARK(BM_ChartCrosshairRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
