// The main window on screen (Qt, offscreen) against quotesim: a refreshed
// grid and index header, and a failure message, each saved as a picture.
#include "../main_dialog_fixture.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_prompter.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/window_placement.h"
#include "qt_test_support.h"
#include "support/quotesim_env.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

// The dialog fixture with the Qt backend in place first, so that every
// window of the test gets its widget.
class MainWindowQtTest : public qt_testing::QtTest
{
protected:
    // Clicks the control through its Qt widget, so the press goes through Qt's event path as a
    // user's would. A failed ASSERT here returns only from this helper; the test still records the
    // failure.
    void ClickOnScreen(int id)
    {
        auto* button = qobject_cast<QPushButton*>(WidgetOf(d.dialog->GetDlgItem(id)->Handle()));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The distinct colours of the picture's pixels inside `rect` of `widget`.
    static std::set<QRgb> ColoursIn(QWidget& widget, const QRect& rect)
    {
        // grab(rect) paints just that area of the widget; the QImage gives pixel-by-pixel reads.
        const QImage image = widget.grab(rect).toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y) & 0xFFFFFF);
        return colours;
    }

    // Members are built in declaration order and destroyed in reverse, so the simulated service
    // exists before the harness and outlives it.
    testing_support::SimEnvironment sim;
    MainDialogHarness d;
};

TEST_F(MainWindowQtTest, RefreshedQuotesAndIndexHeader)
{
    d.WritePortfolios({{"AAPL|150.25|core holding", "MSFT|310|", "-- Banks --", "JPM|120|", "IBM",
                        "GOOG|95.5|growth", "-- Energy --", "XOM|60|dividend", "CVX"}});
    d.settings.tickersOnStart = 1;
    d.Open();
    // A fixed 1180 by 460 window at (40, 40) gives the saved picture the same size on every run.
    d.dialog->MoveWindow(RECT{40, 40, 40 + 1180, 40 + 460});
    QWidget* top = WidgetOf(d.dialog->Handle());
    ASSERT_NE(top, nullptr);
    ClickOnScreen(IDC_PRICE_REFRESH);
    // The refresh counts as done only once both the status line and the request-time field show a
    // clock time.
    ASSERT_TRUE(d.RunUntil(
        [&] { return IsClockText(d.Text(IDC_STATUS)) && IsClockText(d.Text(IDC_REQUEST_TIME)); }));
    // The condition is never true, so this always runs the full 100 ms and its result is ignored.
    d.RunUntil([] { return false; }, 100); // let the screen catch up
    EXPECT_EQ(d.dialog->QuoteGrid().GetItemText(0, quote_grid::kSymbol), u"AAPL");
    EXPECT_NE(d.dialog->QuoteGrid().GetItemText(0, quote_grid::kLast), u"");
    EXPECT_EQ(d.Text(IDC_INDEX_CAPTION_1), u"^DJI:");

    // The header's value lines are drawn in green or red on white.
    QWidget* value = WidgetOf(d.dialog->GetDlgItem(IDC_INDEX_VALUE_1)->Handle());
    ASSERT_NE(value, nullptr);
    const std::set<QRgb> colours = ColoursIn(*value, value->rect());
    EXPECT_TRUE(colours.count(0xFFFFFF));
    // Either colour passes, since the index may be up or down. For example, 0x008000 has green 128
    // > 90 with red and blue 0, and 0xFF0000 has red 255 > 200.
    EXPECT_TRUE(
        std::any_of(colours.begin(), colours.end(),
                    [](QRgb c) { return qGreen(c) > 90 && qRed(c) < 60 && qBlue(c) < 60; }) ||
        std::any_of(colours.begin(), colours.end(),
                    [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }));
    qt_testing::SaveScreenshot(*top, "main_window_quotes");
}

TEST_F(MainWindowQtTest, HoldingsWithTheirTotalsAndAPortfolioWithout)
{
    // Portfolio 0 ("Held") has SHARES lines for its symbols. Portfolio 1 ("Watched") has none,
    // which is what hides the totals line later.
    d.dir.Write("portfolios.txt",
                "0|FOLIO|Held||\n"
                "0|SEC|AAPL|150.25|core holding\n0|SHARES|40||AAPL\n"
                "0|SEC|MSFT|310|\n0|SHARES|12.5||MSFT\n"
                "0|SEC|-- Banks --||\n"
                "0|SEC|JPM|120|\n0|SHARES|30||JPM\n"
                "0|SEC|IBM||\n"
                "0|SEC|VOD.L|0.95|London\n0|SHARES|1000||VOD.L\n"
                "0|SEC|XOM|60|no quote yet\n0|SHARES|20||XOM\n"
                "1|FOLIO|Watched||\n1|SEC|AAPL|150.25|core holding\n1|SEC|MSFT|310|\n"
                "1|SEC|IBM||\n");
    // Every held symbol has a quote except XOM, so one holding has no price.
    d.dir.Write("symboldata.txt", "AAPL|181.10|184.20|183.35|2.15|124.17|199.62|15:59:58||\n"
                                  "MSFT|326.50|331.80|327.73|-3.02|245.61|366.78|15:59:59||\n"
                                  "JPM|145.02|147.10|146.38|0.87|123.11|159.38|15:59:57||\n"
                                  "IBM|139.80|141.55|140.71|0.41|115.55|153.21|15:59:59||\n"
                                  "VOD.L|0.71|0.73|0.72|-0.01|||16:35:01||\n");
    d.Open();
    d.dialog->MoveWindow(RECT{40, 40, 40 + 1180, 40 + 460});
    QWidget* top = WidgetOf(d.dialog->Handle());
    ASSERT_NE(top, nullptr);
    d.RunUntil([] { return false; }, 100);
    QWidget* totals = WidgetOf(d.dialog->GetDlgItem(IDC_HOLDINGS_TOTALS)->Handle());
    ASSERT_NE(totals, nullptr);
    EXPECT_TRUE(totals->isVisible());
    const RECT gridRect = d.dialog->GetDlgItem(IDC_QUOTE_GRID)->GetWindowRect();
    const RECT oneLine = d.dialog->GetDlgItem(IDC_HOLDINGS_TOTALS)->GetWindowRect();
    // The totals line lies wholly below the grid and does not overlap it.
    EXPECT_LT(gridRect.bottom, oneLine.top);
    // Brings the total-gain column into view, so the picture shows it.
    d.dialog->GetControl<myGridCtrl>(IDC_QUOTE_GRID)->ScrollColumnIntoView(quote_grid::kTotalGain);
    d.RunUntil([] { return false; }, 100);
    qt_testing::SaveScreenshot(*top, "main_window_holdings");

    // At the window's first size the long line wraps onto a second line.
    d.dialog->MoveWindow(RECT{40, 40, 40 + 662, 40 + 257});
    d.RunUntil([] { return false; }, 100);
    const RECT wrapped = d.dialog->GetDlgItem(IDC_HOLDINGS_TOTALS)->GetWindowRect();
    EXPECT_LT(d.dialog->GetDlgItem(IDC_QUOTE_GRID)->GetWindowRect().bottom, wrapped.top);
    // At 662 pixels wide the totals text takes exactly two lines, so its control is twice the
    // height measured at 1180 wide.
    EXPECT_EQ(wrapped.Height(), 2 * oneLine.Height());
    qt_testing::SaveScreenshot(*top, "main_window_holdings_first_size");

    // Item 1 is the "Watched" portfolio, which has no holdings.
    d.dialog->GetControl<CComboBox>(IDC_PORTFOLIO_COMBO)->ChooseItem(1);
    d.RunUntil([] { return false; }, 100);
    EXPECT_FALSE(totals->isVisible());
    qt_testing::SaveScreenshot(*top, "main_window_without_holdings");
}

TEST_F(MainWindowQtTest, FailureMessage)
{
    // The checks at the end expect the third symbol's request to fail with code 503.
    d.WritePortfolios({{"AAPL", "MSFT", "BAD~status=503"}});
    d.Open();
    // Message boxes on screen for this test, the scripted ones again after.
    platform::qt::QtPrompter onScreen(backend->Mirror());
    struct PrompterScope
    {
        Prompter& after;
        ~PrompterScope() { SetPrompter(&after); }
    } scope{d.prompter};
    SetPrompter(&onScreen);
    std::u16string shown;
    // The box runs its own modal loop, so the test can act on it only from a timer. Every 20 ms
    // the timer looks for an active modal message box. On the first one it records the text, saves
    // the picture and clicks OK, which ends that loop. Once text is recorded, later boxes are left
    // alone.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box || !shown.empty())
                             return;
                         shown = box->text().toStdU16String();
                         qt_testing::SaveScreenshot(*box, "main_window_failure");
                         QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                     });
    watch.start(20);
    ClickOnScreen(IDC_PRICE_REFRESH);
    ASSERT_TRUE(d.RunUntil([&] { return !shown.empty(); }));
    // The expected text has two blanks after "Code:".
    EXPECT_TRUE(shown.starts_with(u"Request Failed, Code:  503"));
    EXPECT_NE(shown.find(u"Symbol: BAD~status=503"), std::u16string::npos);
}

} // namespace
