// Chart windows on screen (Qt, offscreen) against quotesim: opened from the
// grid's cell menu and Ctrl+H, the daily series fetched with "Fetch
// history", drawn small and maximised on a light and a dark palette, each
// saved as a picture.
#include "../main_dialog_fixture.h"
#include "mainwnd/chart_windows.h"
#include "platform/qt/qt_prompter.h"
#include "platform/ui/chart_ctrl.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_task.h"
#include "platform/ui/window_placement.h"
#include "qt_test_support.h"
#include "support/quotesim_env.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Link, QColor(0xf6, 0xc1, 0x77));
    return dark;
}

class ChartWindowQtTest : public qt_testing::QtTest
{
protected:
    void SetUp() override
    {
        d.WritePortfolios({{"AAPL|150.25|core holding", "-- Banks --", "JPM|120|", "MSFT|310|"}});
        d.settings.dataSource = 1; // AlphaVantage: its free key gets the daily series
        d.Open();
        d.dialog->MoveWindow(RECT{40, 40, 40 + 900, 40 + 400});
        RunFor(50);
    }

    QWidget* GridWidget() { return WidgetOf(d.dialog->GetDlgItem(IDC_QUOTE_GRID)->Handle()); }

    QPoint CellCentre(int row, int column)
    {
        RECT cell;
        EXPECT_TRUE(d.dialog->QuoteGrid().GetSubItemRect(row, column, cell));
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    // Right-clicks the cell and clicks the menu's item `text`; false when the
    // menu did not open or had no such item.
    bool ChooseFromCellMenu(int row, const QString& text, QString* items = nullptr)
    {
        QWidget* grid = GridWidget();
        QWidget* top = grid->window();
        bool chosen = false;
        // Menus on screen for this, the scripted ones again after.
        platform::qt::QtPrompter onScreen(backend->Mirror());
        struct PrompterScope
        {
            Prompter& after;
            ~PrompterScope() { SetPrompter(&after); }
        } scope{d.prompter};
        SetPrompter(&onScreen);
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, {},
                          grid->mapTo(top, CellCentre(row, quote_grid::kSymbol)));
        PostTask(
            [&]
            {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction* action : menu->actions())
                {
                    if (items)
                        *items += action->text() + "|";
                    if (action->text() == text)
                    {
                        QTest::mouseClick(menu, Qt::LeftButton, {},
                                          menu->actionGeometry(action).center());
                        chosen = true;
                    }
                }
                if (!chosen)
                    menu->close();
            });
        RunFor(50);
        return chosen;
    }

    static void RunFor(int ms) { MainDialogHarness::RunFor(ms); }

    // The pointer moved to `at` over `widget`, as the window system tells it.
    static void PointerAt(QWidget& widget, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        RunFor(30);
    }

    testing_support::SimEnvironment sim;
    MainDialogHarness d;
};

TEST_F(ChartWindowQtTest, MenuOpensAChartThatFetchesItsHistoryAndDrawsOnAnyPaletteAndSize)
{
    QString items;
    ASSERT_TRUE(ChooseFromCellMenu(0, "Chart AAPL...", &items)) << items.toStdString();
    std::vector<chart::CChartWnd*> windows = d.dialog->Charts().Windows();
    ASSERT_EQ(windows.size(), 1u);
    chart::CChartWnd& window = *windows[0];
    EXPECT_EQ(window.GetWindowText(), u"AAPL - Brindle");
    QWidget* top = WidgetOf(window.Handle());
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isWindow());
    window.MoveWindow(RECT{60, 60, 60 + 560, 60 + 380});
    RunFor(50);
    // No history yet: the window says so, and how to get it.
    EXPECT_NE(window.Chart().Message().find(u"No price history of AAPL"), std::u16string::npos);
    qt_testing::SaveScreenshot(*top, "chart_no_history");

    auto* fetch =
        qobject_cast<QPushButton*>(WidgetOf(window.GetDlgItem(chart::IDC_CHART_FETCH)->Handle()));
    ASSERT_NE(fetch, nullptr);
    QTest::mouseClick(fetch, Qt::LeftButton);
    ASSERT_TRUE(
        MainDialogHarness::RunUntil([&] { return window.Status().starts_with(u"Stored "); }))
        << std::string(window.Status().begin(), window.Status().end());
    EXPECT_TRUE(window.Chart().Message().empty());
    EXPECT_GE(window.Chart().Bars().size(), 60u);
    ASSERT_EQ(window.Chart().Levels().size(), 1u); // the price paid
    EXPECT_EQ(window.Chart().Levels()[0].value, 150.25);

    // The pointer over the plot puts the crosshair on the day under it.
    QWidget* plot = WidgetOf(window.Chart().Handle());
    ASSERT_NE(plot, nullptr);
    const int target = window.Chart().ViewFirst() + window.Chart().ViewCount() / 2;
    const QPoint at(static_cast<int>(window.Chart().XOf(target)),
                    (window.Chart().PlotRect().top + window.Chart().PlotRect().bottom) / 2);
    PointerAt(*plot, at);
    EXPECT_EQ(window.Chart().Crosshair(), target);
    EXPECT_FALSE(window.Chart().CrosshairText().empty());

    const QPalette light = QApplication::palette();
    struct Shot
    {
        const char* name;
        bool dark;
        bool maximised;
        bool candles;
    } shots[] = {
        {"chart_light_small", false, false, false},
        {"chart_light_maximised", false, true, false},
        {"chart_dark_small", true, false, true},
        {"chart_dark_maximised", true, true, false},
    };
    for (const Shot& shot : shots)
    {
        QApplication::setPalette(shot.dark ? DarkPalette() : light);
        window.SetCandles(shot.candles);
        platform::ShowWindow(window.Handle(), shot.maximised ? SW_SHOWMAXIMIZED : SW_RESTORE);
        if (!shot.maximised)
            window.MoveWindow(RECT{60, 60, 60 + 460, 60 + 320});
        RunFor(80);
        // Labels of the time axis never touch, at this size too.
        const auto& ticks = window.Chart().Axes().time;
        for (std::size_t i = 1; i < ticks.size(); ++i)
            EXPECT_GT(window.Chart().XOf(ticks[i].at) - window.Chart().XOf(ticks[i - 1].at),
                      (MeasureTextWidth(ticks[i].label) + MeasureTextWidth(ticks[i - 1].label)) /
                          2.0)
                << shot.name;
        PointerAt(*plot, QPoint(plot->width() * 2 / 3, plot->height() / 2));
        qt_testing::SaveScreenshot(*top, shot.name);
    }
    QApplication::setPalette(light);
    platform::ShowWindow(window.Handle(), SW_RESTORE);

    // The range chooser narrows the days in view.
    const int all = window.Chart().ViewCount();
    window.ChooseRange(chart::Range::OneMonth);
    EXPECT_LT(window.Chart().ViewCount(), all);
    EXPECT_LE(window.Chart().ViewCount(), 23);

    // Closing keeps its placement for the next chart window.
    window.MoveWindow(RECT{100, 90, 100 + 500, 90 + 340});
    SendMessage(window.Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    RunFor(20);
    EXPECT_TRUE(d.dialog->Charts().Windows().empty());
    ASSERT_TRUE(ChooseFromCellMenu(2, "Chart JPM..."));
    ASSERT_EQ(d.dialog->Charts().Windows().size(), 1u);
    EXPECT_EQ(d.dialog->Charts().Windows()[0]->GetWindowRect(), (RECT{100, 90, 600, 430}));
}

TEST_F(ChartWindowQtTest, CommentRowsOfferNoChartAndCtrlHSaysWhyInItsWindow)
{
    QString items;
    EXPECT_FALSE(ChooseFromCellMenu(1, "Chart -- Banks --...", &items));
    EXPECT_TRUE(items.isEmpty()) << items.toStdString(); // no menu for a comment row
    EXPECT_TRUE(d.dialog->Charts().Windows().empty());

    // Ctrl+H on the focused comment row opens a window that says why it is empty.
    QWidget* grid = GridWidget();
    QTest::mouseClick(grid->window()->windowHandle(), Qt::LeftButton, {},
                      grid->mapTo(grid->window(), CellCentre(1, quote_grid::kSymbol)));
    RunFor(20);
    QTest::keyClick(grid, Qt::Key_H, Qt::ControlModifier);
    RunFor(50);
    ASSERT_EQ(d.dialog->Charts().Windows().size(), 1u);
    chart::CChartWnd& window = *d.dialog->Charts().Windows()[0];
    EXPECT_NE(window.Chart().Message().find(u"comment"), std::u16string::npos);
    EXPECT_FALSE(window.GetDlgItem(chart::IDC_CHART_FETCH)->IsWindowEnabled());
    qt_testing::SaveScreenshot(*WidgetOf(window.Handle()), "chart_comment_row");

    // Two charts at once, the second beside the first.
    QTest::mouseClick(grid->window()->windowHandle(), Qt::LeftButton, {},
                      grid->mapTo(grid->window(), CellCentre(3, quote_grid::kSymbol)));
    RunFor(20);
    QTest::keyClick(grid, Qt::Key_H, Qt::ControlModifier);
    RunFor(50);
    ASSERT_EQ(d.dialog->Charts().Windows().size(), 2u);
    EXPECT_EQ(d.dialog->Charts().Windows()[1]->GetWindowText(), u"MSFT - Brindle");
    // The main window's close closes them too.
    d.Close();
    RunFor(20);
    EXPECT_TRUE(d.dialog->Charts().Windows().empty());
}

} // namespace
