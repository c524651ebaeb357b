// The quote grid on screen, driven with real mouse and key events: the
// header menu (columns, profiles, reset), grouping and collapsing, and
// copying to the desktop's clipboard.
#include "platform/qt/qt_test_support.h"

#include "gridctrl/layout_section_profiles.h"
#include "platform/profile/profile_store.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_task.h"
#include "quotes/quote_grid.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using namespace quote_grid;

namespace
{

// Root for every ProfileStore opened here, including the one Stored reads back with, so all of
// them see the same sections of the settings file.
const std::u16string kRoot = u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle";
// Single selection and a header that does not sort, as the quote grid is made; MakeRowsGrid leaves
// out LVS_SINGLESEL and LVS_NOSORTHEADER to get a grid that selects several rows and sorts on a
// header click.
constexpr DWORD kGridStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT |
                             LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;

// Null when no popup is open or the open one is not a QMenu; WithMenuAt relies on null after
// pumping to show that the menu closed.
QMenu* OpenMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The first action whose text matches exactly, or null, which the callers turn into an assertion
// failure naming the text.
QAction* ActionNamed(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The window with the open menu drawn where it lies on screen.
QImage WindowWithMenu(QWidget& window, QMenu& menu)
{
    const QRect windowRect = window.geometry();
    const QRect menuRect(menu.pos(), menu.size());
    // The menu can reach past the window, so the canvas spans both rectangles; each pixmap is then
    // shifted by the canvas's top-left into image coordinates.
    const QRect canvas = windowRect.united(menuRect);
    QImage image(canvas.size(), QImage::Format_ARGB32);
    // Dark grey marks the parts of the canvas that neither the window nor the menu covers.
    image.fill(Qt::darkGray);
    QPainter painter(&image);
    painter.drawPixmap(windowRect.topLeft() - canvas.topLeft(), window.grab());
    painter.drawPixmap(menuRect.topLeft() - canvas.topLeft(), menu.grab());
    return image;
}

// Each test starts with the app profile on a settings file in dir, a visible owner window and a
// quote grid filled with six rows of portfolio 1; TearDown destroys the windows before it drops
// the app profile.
class GridOnScreenTest : public qt_testing::QtTest
{
protected:
    void SetUp() override
    {
        OpenStore();
        OpenWindow();
    }
    void TearDown() override
    {
        CloseWindow();
        SetAppProfile(nullptr);
    }

    // Replaces the app-wide profile with a store on the settings file in dir; Restart calls this
    // again on the same file, so whatever a test stored is read back.
    void OpenStore() { SetAppProfile(std::make_unique<ProfileStore>(dir / "Brindle.reg", kRoot)); }

    void OpenWindow()
    {
        // The owner is a 1600 by 320 popup, and the grid fills it apart from a 10 pixel margin.
        owner = std::make_unique<Window>();
        owner->Create(CreateParams{.text = u"Quotes",
                                   .style = WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                   .rect = RECT{40, 40, 1640, 360}});
        grid = std::make_unique<myGridCtrl>();
        grid->Create(CreateParams{.style = kGridStyle,
                                  .rect = RECT{10, 10, 1590, 310},
                                  .parent = owner->Handle(),
                                  .id = 1003});
        // Columns must exist before FillQuoteGrid adds rows.
        grid->SetupQuoteGrid();
        // After SEC come the symbol, the paid price and the note; the Notes column the grouping
        // test uses is that last field, and "- Funds" is a comment row with neither a price nor a
        // note.
        store.folioLines = {
            "1|FOLIO|Main||",          "1|SEC|MSFT|250|Software", "1|SEC|JPM|120|Banks",
            "1|SEC|AAPL|140|Hardware", "1|SEC|BAC|30|Banks",      "1|SEC|- Funds||",
            "1|SEC|NVDA|200|Hardware",
        };
        // Fields in the order the grid reads them: symbol, day low, day high, last, change,
        // 52-week low and high, time, date and yield.
        store.symbolLines = {
            "MSFT|248.10|252.90|251.30|1.85|213.43|349.67|16:00|03/05/2021|0.9",
            "JPM|151.20|154.80|153.95|-0.65|91.38|161.69|16:00|03/05/2021|2.4",
            "AAPL|119.03|123.60|121.42|-2.73|71.46|145.09|16:00|03/05/2021|0.7",
            "BAC|36.35|37.40|37.06|0.42|20.91|38.45|16:00|03/05/2021|2.0",
            "NVDA|497.50|520.10|515.00|11.20|250.15|614.90|16:00|03/05/2021|0.1",
        };
        grid->FillQuoteGrid(store, 1);
        // Mouse and key events and the screen grabs all go to this widget, which stands for the
        // grid.
        widget = WidgetOf(grid->Handle());
        ASSERT_NE(widget, nullptr);
        // Lets the queued events run so that the header and cell rectangles exist before a test
        // measures them.
        QApplication::processEvents();
    }

    void CloseWindow()
    {
        // The null checks let CloseWindow run even when OpenWindow stopped early or the windows
        // are already gone.
        if (grid)
            grid->Destroy();
        grid.reset();
        if (owner)
            owner->Destroy();
        owner.reset();
        // Dispatches the messages the destroyed windows left waiting, so they are handled before
        // the next window or test.
        PumpWaitingMessages();
    }

    // The program closed and started again on the same settings file.
    void Restart()
    {
        // The windows close before OpenStore replaces the profile store; the store and the windows
        // are then rebuilt on the same file.
        CloseWindow();
        OpenStore();
        OpenWindow();
    }

    QPoint HeaderCentre(int column) const
    {
        RECT item;
        EXPECT_TRUE(grid->GetHeaderCtrl()->GetItemRect(column, item));
        // x is the middle of the header item and y half its height, so the point falls inside the
        // header row, counted from the top of the widget.
        return QPoint((item.left + item.right) / 2, item.Height() / 2);
    }
    QPoint CellCentre(int row, int column) const
    {
        RECT cell;
        EXPECT_TRUE(grid->GetSubItemRect(row, column, cell));
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    // A click as the window system delivers it (a right click there also
    // asks for the context menu).
    void Click(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        // The click is sent to the top-level window at the widget's point mapped into it, so it
        // travels the same route down to the widget that a real click takes.
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), button, keys, widget->mapTo(top, at));
    }

    // Right-clicks at `at` and, once the menu is open, runs `choose` on it.
    void WithMenuAt(QPoint at, std::function<void(QMenu&)> choose)
    {
        // Set only by the posted task, so if the menu never opened the test fails here instead of
        // passing quietly.
        bool opened = false;
        Click(Qt::RightButton, at);
        // The task runs once PumpWaitingMessages dispatches it, while the menu opened by the right
        // click is still showing.
        PostTask(
            [&]
            {
                QMenu* menu = OpenMenu();
                // A failed ASSERT inside the lambda only leaves the lambda; opened then stays
                // false and the check after the pump reports it.
                ASSERT_NE(menu, nullptr);
                opened = true;
                choose(*menu);
            });
        PumpWaitingMessages();
        EXPECT_TRUE(opened);
        // choose must close the menu; every choose in these tests does so by clicking an action,
        // triggering one or calling close.
        EXPECT_EQ(OpenMenu(), nullptr);
    }

    static void ClickAction(QMenu& menu, const QString& text)
    {
        QAction* action = ActionNamed(menu, text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        // Clicks the middle of the action's rectangle inside the menu, as a user would, instead of
        // triggering the action.
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
    }

    static void ChooseProfile(QMenu& menu, const QString& profile)
    {
        QAction* profiles = ActionNamed(menu, "Column Profiles");
        ASSERT_NE(profiles, nullptr);
        ASSERT_NE(profiles->menu(), nullptr);
        QAction* item = ActionNamed(*profiles->menu(), profile);
        ASSERT_NE(item, nullptr);
        // The submenu item is triggered directly, so its submenu does not have to be open on
        // screen.
        item->trigger();
    }

    std::u16string Stored(std::u16string_view section, std::u16string_view key) const
    {
        // Read back from the file, as the next start would.
        const ProfileStore onDisk(dir / "Brindle.reg", kRoot);
        // A second store on the same file; "<absent>" comes back when the key was never written,
        // which keeps a missing value visible in a failure message.
        return onDisk.GetProfileString(section, key, u"<absent>");
    }

    // A grid of three rows that selects several and sorts on a header
    // click, over the quote grid.
    void MakeRowsGrid(CReportGridGroups& rows)
    {
        rows.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                 .rect = RECT{10, 10, 400, 200},
                                 .parent = owner->Handle(),
                                 .id = 1004});
        // Column 0 stays hidden as it is in the quote grid, so the data sit in subitems 1 and 2
        // and the item text "r" never shows.
        rows.AddHiddenFirstColumn();
        rows.AddColumn(1, u"Symbol", 0, 80, 1);
        auto price = std::make_unique<CColumnTraitText>();
        // Sorting by value orders BAC 30.25, JPM 120.50, MSFT 250.00; sorted as text, "120.50"
        // would come before "250.00" and "30.25".
        price->numericSort = true;
        rows.AddColumn(2, u"Share Price", 1, 110, 2, std::move(price));
        const char16_t* data[][2] = {{u"MSFT", u"250.00"}, {u"JPM", u"120.50"}, {u"BAC", u"30.25"}};
        for (int row = 0; row < 3; ++row)
        {
            rows.InsertItem(row, u"r");
            rows.SetItemText(row, 1, data[row][0]);
            rows.SetItemText(row, 2, data[row][1]);
        }
        // Both grids sit at 10,10 in the owner, so the quote grid is hidden to keep it from
        // covering the smaller grid's clicks and grabs.
        grid->ShowWindow(false);
        QApplication::processEvents();
    }

    // Keeps the settings file for the whole test, across Restart as well.
    testing_support::TempDir dir;
    DataStore store;
    std::unique_ptr<Window> owner;
    std::unique_ptr<myGridCtrl> grid;
    // Not owned: it points at the widget of the grid that is currently open, and each OpenWindow
    // sets it again.
    QWidget* widget = nullptr;
};

// Unticking Chng % in the header menu hides the column at width 0 and writes the layout to the
// file before the restart; the new grid reads it back and shows the item unticked.
TEST_F(GridOnScreenTest, UntickedColumnStaysHiddenAfterARestart)
{
    ASSERT_TRUE(grid->IsColumnShown(kChangePercent));
    WithMenuAt(HeaderCentre(kLast),
               [this](QMenu& menu)
               {
                   QAction* change = ActionNamed(menu, "Chng %");
                   ASSERT_NE(change, nullptr);
                   EXPECT_TRUE(change->isChecked());
                   EXPECT_NE(ActionNamed(menu, "Group by: Last"), nullptr);
                   EXPECT_NE(ActionNamed(menu, "Reset columns"), nullptr);
                   // Saves a picture of the open menu drawn over the window, built by
                   // WindowWithMenu.
                   qt_testing::SaveImage(WindowWithMenu(*widget->window(), menu),
                                         "grid_header_menu");
                   ClickAction(menu, "Chng %");
               });
    EXPECT_FALSE(grid->IsColumnShown(kChangePercent));
    EXPECT_EQ(grid->GetColumnWidth(kChangePercent), 0);
    EXPECT_EQ(Stored(u"GridConfig__Default", u"ColumnCount"), u"16");

    Restart();
    EXPECT_FALSE(grid->IsColumnShown(kChangePercent));
    EXPECT_TRUE(grid->IsColumnShown(kChange));
    WithMenuAt(HeaderCentre(kLast),
               [](QMenu& menu)
               {
                   QAction* change = ActionNamed(menu, "Chng %");
                   ASSERT_NE(change, nullptr);
                   EXPECT_FALSE(change->isChecked());
                   // This menu is only looked at, so it is closed for WithMenuAt's final check.
                   menu.close();
               });
}

// Hiding Notes changes only the Default layout: Special shows Notes, going back to Default hides
// it again, and a reset of the active Default profile shows it once more.
TEST_F(GridOnScreenTest, ProfilesSwitchBackAndForthAndResetRestoresTheDefaults)
{
    grid->SetColumnShown(kNotes, false);
    WithMenuAt(HeaderCentre(kSymbol), [](QMenu& menu) { ChooseProfile(menu, "Special"); });
    EXPECT_TRUE(grid->IsColumnShown(kNotes)); // nothing stored for "Special" yet
    EXPECT_EQ(Stored(u"GridConfig", u"ActiveProfile"), u"Special");
    WithMenuAt(HeaderCentre(kSymbol),
               [](QMenu& menu)
               {
                   QMenu* profiles = ActionNamed(menu, "Column Profiles")->menu();
                   EXPECT_TRUE(ActionNamed(*profiles, "Special")->isChecked());
                   EXPECT_FALSE(ActionNamed(*profiles, "Default")->isChecked());
                   ChooseProfile(menu, "Default");
               });
    EXPECT_FALSE(grid->IsColumnShown(kNotes));

    WithMenuAt(HeaderCentre(kSymbol), [](QMenu& menu) { ClickAction(menu, "Reset columns"); });
    EXPECT_TRUE(grid->IsColumnShown(kNotes));
    // The reset layout knows the holding columns after the seventeen.
    EXPECT_EQ(Stored(u"GridConfig__Default", u"ColumnCount"), u"21");
}

// After grouping by Notes, index 1 is Banks and index 2 is Hardware, the order in which the notes
// first appear among MSFT, JPM, AAPL, BAC and NVDA.
TEST_F(GridOnScreenTest, GroupedByAColumnAGroupCollapsesOnItsButton)
{
    WithMenuAt(HeaderCentre(kNotes), [](QMenu& menu) { ClickAction(menu, "Group by: Notes"); });
    ASSERT_TRUE(grid->IsGroupViewEnabled());
    // Software, Banks, Hardware and the watch list's empty note.
    ASSERT_EQ(grid->GetGroupCount(), 4);
    const std::vector<int> ids = grid->GroupIds();
    EXPECT_EQ(grid->GroupHeaderText(ids[1]), u"Banks");

    RECT band;
    ASSERT_TRUE(grid->GetGroupRect(ids[1], band));
    // The point clicked is the middle of the collapse button that GroupButtonRect places inside
    // the Banks band; the same click toggles the group again further down.
    const RECT button = GroupButtonRect(band);
    Click(Qt::LeftButton,
          QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    PumpWaitingMessages();
    EXPECT_EQ(grid->GetGroupState(ids[1], LVGS_COLLAPSED), LVGS_COLLAPSED);
    // JPM and BAC are hidden; the Hardware group moved up under Banks.
    RECT hardware;
    ASSERT_TRUE(grid->GetGroupRect(ids[2], hardware));
    // Hardware's band now starts exactly where the Banks band, read before the click, ends.
    EXPECT_EQ(hardware.top, band.bottom);

    qt_testing::SaveScreenshot(*widget, "grid_grouped");
    // The collapsed group's band and the open ones carry their headers'
    // text: dark pixels in each band.
    const QImage image = widget->grab().toImage();
    // Counts pixels with lightness below 140 in a strip from 20 to 200 pixels past the band's left
    // edge (cut off at the image width), over the band's full height.
    const auto darkIn = [&](const RECT& r)
    {
        int dark = 0;
        for (int x = r.left + 20; x < std::min<int>(r.left + 200, image.width()); ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (image.pixelColor(x, y).lightness() < 140)
                    ++dark;
        return dark;
    };
    EXPECT_GT(darkIn(band), 10);
    EXPECT_GT(darkIn(hardware), 10);

    // A second click opens it again.
    Click(Qt::LeftButton,
          QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    PumpWaitingMessages();
    EXPECT_EQ(grid->GetGroupState(ids[1], LVGS_COLLAPSED), 0u);
}

// Ctrl+C writes a header line and the selected rows to the clipboard, with tabs between cells and
// CRLF between lines.
TEST_F(GridOnScreenTest, ControlCPutsTheRowsOnTheDesktopClipboard)
{
    // The quote grid selects one row: a click on its symbol, then Left
    // takes the focus off the cell so that the whole row is copied.
    Click(Qt::LeftButton, CellCentre(2, kSymbol));
    PumpWaitingMessages();
    QTest::keyClick(widget, Qt::Key_Left);
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
    PumpWaitingMessages();
    // Exactly two parts means a header and one row, with no CRLF after the last line.
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Symbol\tDay Low\tDay High\tLast\tChange\tChng %"));
    // Chng % is -2.20 because the previous close is 121.42 + 2.73 = 124.15 and -2.73 / 124.15 x
    // 100 = -2.199.
    EXPECT_TRUE(lines[1].startsWith("AAPL\t119.03\t123.60\t121.42\t-2.73\t-2.20"));
    // Sixteen tabs make seventeen cells: columns 1 to 17, without hidden column 0 and without the
    // holding columns, since no row holds shares.
    EXPECT_EQ(lines[1].count('\t'), 16);

    // A grid that selects several rows: a click and a Shift+click.
    CReportGridGroups rows;
    MakeRowsGrid(rows);
    QWidget* rowsWidget = WidgetOf(rows.Handle());
    ASSERT_NE(rowsWidget, nullptr);
    RECT first;
    RECT second;
    rows.GetSubItemRect(0, 1, first);
    rows.GetSubItemRect(1, 1, second);
    QTest::mouseClick(rowsWidget, Qt::LeftButton, {}, QPoint(first.left + 5, first.top + 5));
    PumpWaitingMessages();
    QTest::mouseClick(rowsWidget, Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(second.left + 5, second.top + 5));
    PumpWaitingMessages();
    QTest::keyClick(rowsWidget, Qt::Key_Left); // the whole rows, not the focus cell
    QTest::keyClick(rowsWidget, Qt::Key_C, Qt::ControlModifier);
    PumpWaitingMessages();
    EXPECT_EQ(rows.GetSelectedCount(), 2);
    // The Shift+click extends the selection from MSFT to JPM; the text again has no CRLF after the
    // last row.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Symbol\tShare Price\r\nMSFT\t250.00\r\nJPM\t120.50");
    rows.Destroy();
}

// The first click on Share Price sorts by value, ascending; the second reverses the order, and the
// header's picture changes each time.
TEST_F(GridOnScreenTest, HeaderClickSortsAndDrawsTheArrow)
{
    CReportGridGroups rows;
    MakeRowsGrid(rows);
    QWidget* rowsWidget = WidgetOf(rows.Handle());
    ASSERT_NE(rowsWidget, nullptr);
    RECT item;
    ASSERT_TRUE(rows.GetHeaderCtrl()->GetItemRect(2, item));
    const QRect itemRect(item.left, item.top, item.Width(), item.Height());
    const QImage before = rowsWidget->grab(itemRect).toImage();
    QTest::mouseClick(rowsWidget, Qt::LeftButton, {}, itemRect.center());
    PumpWaitingMessages();
    EXPECT_EQ(rows.GetItemText(0, 1), u"BAC");
    EXPECT_EQ(rows.GetItemText(2, 1), u"MSFT");
    const QImage ascending = rowsWidget->grab(itemRect).toImage();
    EXPECT_NE(ascending, before); // the arrow is there
    qt_testing::SaveScreenshot(*rowsWidget, "grid_sorted");
    QTest::mouseClick(rowsWidget, Qt::LeftButton, {}, itemRect.center());
    PumpWaitingMessages();
    EXPECT_EQ(rows.GetItemText(0, 1), u"MSFT");
    EXPECT_NE(rowsWidget->grab(itemRect).toImage(), ascending); // it turned
    rows.Destroy();
}

} // namespace
