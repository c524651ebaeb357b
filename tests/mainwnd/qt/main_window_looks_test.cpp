// The main window, Setup and Portfolio Config on screen at the scale
// factors of today's screens (1, 1.5 and 2, on a 1400 by 900 pixel screen)
// under a light and a dark desktop palette, saved as pictures. Each scale
// needs its own process (Qt reads QT_SCALE_FACTOR once); CTest runs every
// test alone.
#include "../main_dialog_fixture.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_placement.h"
#include "portfolio/folio_edit_dlg.h"
#include "qt_test_support.h"
#include "settings/setup_dlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

// Runs what Qt posted to the layer, and what the layer answered.
void Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        QApplication::processEvents();
        platform::PumpWaitingMessages();
    }
}

constexpr int kScreenWidth = 1400;
constexpr int kScreenHeight = 900;

// Chooses the scale and the screen before the process's QApplication is
// made; a process that already has one at another scale cannot test this.
struct ScreenAtScale
{
    explicit ScreenAtScale(double scale)
    {
        if (QApplication::instance())
            return;
        const std::filesystem::path config =
            std::filesystem::temp_directory_path() /
            ("brindle-screen-" + std::to_string(getpid()) + ".json");
        std::ofstream(config) << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": )"
                              << kScreenWidth << R"(, "height": )" << kScreenHeight
                              << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
        char text[32];
        std::snprintf(text, sizeof text, "%g", scale);
        setenv("QT_SCALE_FACTOR", text, 1);
        qt_testing::EnsureApplication();
        std::filesystem::remove(config);
    }
};

QPalette DarkPalette()
{
    QPalette dark;
    const QColor window(0x3a, 0x3a, 0x3a);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor text(0xe8, 0xe8, 0xe8);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xc4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return dark;
}

class MainWindowLooksTest : public ::testing::TestWithParam<double>
{
protected:
    MainWindowLooksTest() : screen(GetParam()) {}

    void SetUp() override
    {
        const double ratio = qApp->devicePixelRatio();
        const QSize pixels = QGuiApplication::primaryScreen()->geometry().size() * ratio;
        if (std::abs(ratio - GetParam()) > 0.01 || pixels != QSize(kScreenWidth, kScreenHeight))
            GTEST_SKIP() << "this process shows windows at scale " << ratio << " on a "
                         << pixels.width() << " by " << pixels.height()
                         << " screen; run the test alone (as CTest does)";
        backend = std::make_unique<platform::qt::QtBackend>("brindle");
        light = QApplication::palette();
    }
    void TearDown() override
    {
        if (backend)
            QApplication::setPalette(light);
        Settle();
    }

    std::string Name(const std::string& what, bool dark) const
    {
        char scale[16];
        std::snprintf(scale, sizeof scale, "%g", GetParam());
        std::string name = what + "_scale" + scale + (dark ? "_dark" : "_light");
        for (char& c : name)
            if (c == '.')
                c = '_';
        return name;
    }

    QImage Grab(HWND hwnd)
    {
        Settle();
        QWidget* widget = backend->WidgetOf(hwnd);
        return widget ? widget->grab().toImage() : QImage();
    }

    ScreenAtScale screen;
    std::unique_ptr<platform::qt::QtBackend> backend;
    QPalette light;
    MainDialogHarness d;
};

TEST_P(MainWindowLooksTest, WindowsFitTheScreenUnderBothPalettes)
{
    // The screen's work area in the layer's (logical) pixels.
    const RECT area = GetScreenWorkArea();
    EXPECT_EQ(area.Width(), static_cast<int>(kScreenWidth / GetParam()));
    EXPECT_EQ(area.Height(), static_cast<int>(kScreenHeight / GetParam()));

    d.WritePortfolios({{"AAPL|150.25|core holding", "MSFT|310|", "-- Banks --", "JPM|120|", "IBM",
                        "GOOG|95.5|growth", "XOM|60|dividend", "CVX"}});
    d.dir.Write("symboldata.txt",
                "AAPL|229.10|232.80|231.40|2.75|164.08|237.23|15:59:58|03/05/2025|0.44\n"
                "MSFT|405.2|411.9|409.12|-3.10|309.45|468.35|15:59:59|03/05/2025|0.72\n"
                "JPM|198.5|201.25|200.01|0.85|135.19|205.88|15:59:57|03/05/2025|2.3\n"
                "IBM|181.0|184.4|183.35|-0.45|135.87|199.18|15:59:59|03/05/2025|3.6\n"
                "GOOG|160.1|163.0|162.08|1.12|120.21|191.75|15:59:58|03/05/2025|\n"
                "XOM|112.4|114.0|113.77|-1.33|95.77|123.75|15:59:56|03/05/2025|3.3\n");
    d.settings.topSymbols = {u"^DJI", u"^NDX", u"^GSPC"};
    d.Open();
    const HWND main = d.dialog->Handle();

    // A first start: every column and about twenty rows, within the work
    // area, centred in it.
    const RECT opened = d.dialog->GetWindowRect();
    EXPECT_GE(opened.left, area.left);
    EXPECT_GE(opened.top, area.top);
    EXPECT_LE(opened.right, area.right);
    EXPECT_LE(opened.bottom, area.bottom);
    EXPECT_NEAR(opened.left - area.left, area.right - opened.right, 1);

    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? DarkPalette() : light);
        const QImage shown = Grab(main);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.width(), static_cast<int>(opened.Width() * GetParam() + 0.5));
        qt_testing::SaveImage(shown, Name("looks_main", dark));

        CSetUp setup(d.settings, AppProfile(), main);
        ASSERT_TRUE(setup.CreateFromTemplate());
        const RECT s = setup.GetWindowRect();
        const RECT m = d.dialog->GetWindowRect();
        // Centred on its owner and inside the work area.
        EXPECT_NEAR((s.left + s.right) / 2, (m.left + m.right) / 2, 1);
        EXPECT_GE(s.left, area.left);
        EXPECT_LE(s.right, area.right);
        qt_testing::SaveImage(Grab(setup.Handle()), Name("looks_setup", dark));
        setup.Destroy();

        std::int32_t folio = 0;
        CFolioEditDlg folios(d.store, folio, main);
        ASSERT_TRUE(folios.CreateFromTemplate());
        qt_testing::SaveImage(Grab(folios.Handle()), Name("looks_portfolio_config", dark));
        folios.Destroy();
    }

    // Back to the light palette: the window looks as it did before the
    // dark one, to the pixel.
    QApplication::setPalette(light);
    const QImage before = Grab(main);
    QApplication::setPalette(DarkPalette());
    Grab(main);
    QApplication::setPalette(light);
    EXPECT_EQ(Grab(main), before);
}

std::string ScaleName(const ::testing::TestParamInfo<double>& scale)
{
    return scale.param == 1.0 ? "x1" : scale.param == 1.5 ? "x1_5" : "x2";
}

INSTANTIATE_TEST_SUITE_P(Scales, MainWindowLooksTest, ::testing::Values(1.0, 1.5, 2.0), ScaleName);

} // namespace

namespace
{

// At a 12 point screen font the default column widths, the dialog units
// and so every caption grow with the font: no default-width column cuts a
// value of the demo's kind and no button's caption is clipped.
TEST(MainWindowFontTest, AtTwelvePointNothingIsCut)
{
    qt_testing::EnsureApplication();
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(12);
    QApplication::setFont(large);
    {
        platform::qt::QtBackend backend("brindle");
        MainDialogHarness d;
        d.WritePortfolios({{"AAPL|150.25|core holding", "BRK.B|412.5|", "NVDA|98.75|"}});
        d.dir.Write(
            "symboldata.txt",
            "AAPL|229.10|232.80|231.40|2.75|164.08|237.23|15:59:58|03/05/2025|0.44\n"
            "BRK.B|4051.20|4119.90|4109.12|-31.10|3309.45|4268.35|15:59:59|03/05/2025|\n"
            "NVDA|1201.50|1252.25|1240.01|-12.85|435.19|1255.88|15:59:57|03/05/2025|0.03\n");
        d.Open();
        const myGridCtrl& grid = d.dialog->QuoteGrid();
        QWidget* gridWidget = backend.WidgetOf(grid.Handle());
        ASSERT_NE(gridWidget, nullptr);
        const QFontMetrics metrics(gridWidget->font());
        constexpr int kPadding = 2 * 6; // the cell's padding on both sides
        for (int row = 0; row < grid.GetItemCount(); ++row)
            for (int column = 1; column <= 17; ++column)
            {
                if (column == quote_grid::kNotes)
                    continue; // a note may be as long as its writer likes
                const QString text = QString::fromStdU16String(grid.GetItemText(row, column));
                EXPECT_LE(metrics.horizontalAdvance(text) + kPadding, grid.GetColumnWidth(column))
                    << "row " << row << " column " << column << ": " << text.toStdString();
            }
        for (const int id : {IDC_PRICE_REFRESH, IDC_52W_REFRESH, IDC_INDEX_REFRESH, IDC_SETUP,
                             IDC_EDIT_PORTFOLIOS})
        {
            QWidget* button = backend.WidgetOf(d.dialog->GetDlgItem(id)->Handle());
            ASSERT_NE(button, nullptr);
            const QString caption =
                QString::fromStdU16String(d.dialog->GetDlgItem(id)->GetWindowText());
            EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(caption) + 4, button->width())
                << caption.toStdString();
        }
        qt_testing::SaveScreenshot(*backend.WidgetOf(d.dialog->Handle()), "looks_main_12pt");
    }
    QApplication::setFont(before);
}

} // namespace
