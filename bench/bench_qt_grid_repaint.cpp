// The quote grid of 5,000 rows on the Qt backend: the screen repaint of the
// visible rows after a sort and after grouping (the list without its scroll
// bars, as a change of the rows repaints it). Goal: under 2 ms. Offscreen.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_qt_grid_repaint
#include "platform/profile/profile_store.h"
#include "platform/qt/list_view_widget.h"
#include "platform/qt/qt_backend.h"
#include "platform/ui/message_queue.h"
#include "quotes/quote_grid.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace platform;
using namespace quote_grid;

namespace
{

constexpr int kRows = 5000;

// Built once on first call and never deleted; argc and argv are static because QApplication keeps
// references to them for its whole life.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_qt_grid_repaint";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] { return new QApplication(argc, argv); }();
    return *app;
}

DataStore MakeStore()
{
    DataStore store;
    store.folioLines.push_back("1|FOLIO|Main||");
    for (int row = 0; row < kRows; ++row)
    {
        // 7919 and 5000 share no factor, so each symbol number from 0 to 4999 comes out exactly
        // once but in a scattered order, giving the sort real work: row 1 gives 2919, row 2 gives
        // 15838 % 5000 = 838.
        const int symbol = (row * 7919) % kRows;
        // Ranges from 10 (symbol % 97 == 0) to 10 + 96 × 0.37 = 45.52.
        const double last = 10 + (symbol % 97) * 0.37;
        char name[16];
        std::snprintf(name, sizeof name, "S%04d", symbol);
        char line[160];
        // Ten pipe-separated fields; the fifth is (symbol % 7) - 3, so it runs from -3 to 3 and is
        // negative for some rows.
        std::snprintf(line, sizeof line, "%s|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|14:07:09|03/05/2021|1.5",
                      name, last - 1, last + 1, last, (symbol % 7) - 3.0, last - 5, last + 6);
        store.symbolLines.push_back(line);
        // The fourth field cycles through 5 to 34 as the row number grows.
        store.folioLines.push_back("1|SEC|" + std::string(name) + "|" +
                                   std::to_string(5 + row % 30) + "|note");
    }
    return store;
}

// First argument 0: sorted by Last; otherwise grouped by that column.
void BM_QuoteGridRepaint(benchmark::State& state)
{
    App();
    // Set before the backend and cleared only after the inner block, so every window and the
    // backend are gone before the profile is.
    SetAppProfile(std::make_unique<ProfileStore>(std::filesystem::path{}, u"HKEY_CURRENT_USER"));
    {
        qt::QtBackend backend("brindle");
        const DataStore store = MakeStore();
        Window frame;
        frame.Create(CreateParams{
            .text = u"Brindle", .style = WS_POPUP | WS_CAPTION, .rect = RECT{40, 40, 1240, 840}});
        myGridCtrl grid;
        grid.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                 .rect = RECT{0, 0, 1200, 800},
                                 .parent = frame.Handle(),
                                 .id = 1003});
        grid.SetupQuoteGrid();
        // The 1 is the same number that leads every folio line made in MakeStore.
        grid.FillQuoteGrid(store, 1);
        // Either 0 or kPaid, as registered below.
        const int groupedBy = static_cast<int>(state.range(0));
        if (groupedBy == 0)
            grid.SortByColumn(kLast, true);
        else
            grid.GroupRowsByColumn(groupedBy);
        frame.ShowWindow(true);
        QWidget* widget = backend.WidgetOf(grid.Handle());
        // Lets the show, layout and first paint happen before timing, so the loop measures only
        // repaints.
        QCoreApplication::processEvents();
        // The window's repaint, or the list's painting alone into a picture.
        const bool intoImage = state.range(1) != 0;
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        // The reference cast throws std::bad_cast if the grid's widget is not a ListViewWidget;
        // only the rows area is painted in both modes.
        const QRegion rows = dynamic_cast<qt::ListViewWidget&>(*widget).RowsArea();
        for (auto _ : state)
        {
            if (intoImage)
                widget->render(&image, QPoint(), rows);
            else
                widget->repaint(rows);
        }
        state.counters["rows shown"] = grid.GetCountPerPage();
        state.SetLabel(std::string(groupedBy == 0 ? "sorted by Last" : "grouped by Paid") +
                       (intoImage ? ", into a picture" : ", on screen"));
        // Child before frame, then pending messages are handled while the backend still exists.
        grid.Destroy();
        frame.Destroy();
        PumpWaitingMessages();
    }
    SetAppProfile(nullptr);
}
// Four cases: sorted or grouped by Paid, each on screen and into a picture.
BENCHMARK(BM_QuoteGridRepaint)
    ->Args({0, 0})
    ->Args({kPaid, 0})
    ->Args({0, 1})
    ->Args({kPaid, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The 0 keeps a platform already set in the environment; this must run before App() creates
    // the QApplication.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
