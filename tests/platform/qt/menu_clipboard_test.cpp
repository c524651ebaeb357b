// Popup menus, the system menu on a right click, and the clipboard, on
// screen.
#include "qt_test_support.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_task.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <functional>
#include <vector>

using namespace platform;

namespace
{

constexpr UINT kCopy = 10;
constexpr UINT kShown = 11;
constexpr UINT kGreyed = 12;
constexpr UINT kLast = 20;
constexpr UINT kChange = 21;

// The top level holds Copy, a checked Show grid lines, a greyed Reset columns, a separator and a
// Columns submenu. The submenu holds a checked Last and Change and is moved into its parent.
CMenu MakeMenu()
{
    CMenu columns;
    columns.AppendMenu(MF_STRING | MF_CHECKED, kLast, u"Last");
    columns.AppendMenu(MF_STRING, kChange, u"Change");
    CMenu menu;
    menu.AppendMenu(MF_STRING, kCopy, u"&Copy\tCtrl+C");
    menu.AppendMenu(MF_STRING | MF_CHECKED, kShown, u"Show grid lines");
    menu.AppendMenu(MF_STRING | MF_GRAYED, kGreyed, u"Reset columns");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendPopup(std::move(columns), u"Columns");
    return menu;
}

// Null when no popup is active or the active popup is not a QMenu, which is why every caller
// asserts on the result.
QMenu* OpenMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Compares the whole action text exactly, so the system-menu test looks up "&About Brindle..."
// with its ampersand. Returns null when nothing matches.
QAction* ActionNamed(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

class Ticker final : public Window
{
public:
    // Counts each WM_TIMER and calls onTick with the new count when a handler is set. The message
    // then goes on to Window's own handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && onTick)
            onTick(++ticks);
        return Window::WindowProc(message, wParam, lParam);
    }
    int ticks = 0;
    std::function<void(int)> onTick;
};

using MenuTest = qt_testing::QtTest;

TEST_F(MenuTest, ChosenCommandComesBackWhileTimersKeepFiring)
{
    const CMenu menu = MakeMenu();
    Ticker ticker;
    ticker.Create(CreateParams{.parent = HWND_MESSAGE});
    // Acts only on the third tick, while TrackPopupMenu is still blocking with the menu open. The
    // click on Show grid lines makes it return kShown.
    ticker.onTick = [](int tick)
    {
        if (tick != 3)
            return;
        QMenu* open = OpenMenu();
        ASSERT_NE(open, nullptr);
        QAction* shown = ActionNamed(*open, "Show grid lines");
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isChecked());
        EXPECT_FALSE(ActionNamed(*open, "Reset columns")->isEnabled());
        qt_testing::SaveScreenshot(*open, "popup_menu");
        QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(shown).center());
    };
    SetTimer(ticker.Handle(), 1, 5);
    // With TPM_RETURNCMD, the chosen command id is the return value.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, ticker.Handle()), kShown);
    EXPECT_GE(ticker.ticks, 3);
}

TEST_F(MenuTest, GreyedItemsAndEscapeChooseNothing)
{
    const CMenu menu = MakeMenu();
    // The task runs once the menu is open. Clicking the greyed item must leave the menu open, and
    // Escape then closes it, so TrackPopupMenu returns 0.
    PostTask(
        []
        {
            QMenu* open = OpenMenu();
            ASSERT_NE(open, nullptr);
            QAction* greyed = ActionNamed(*open, "Reset columns");
            QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(greyed).center());
            EXPECT_EQ(OpenMenu(), open); // still open
            QTest::keyClick(open, Qt::Key_Escape);
        });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, HWND{}), 0u);
}

TEST_F(MenuTest, SubmenuItemIsChosenThroughItsParent)
{
    const CMenu menu = MakeMenu();
    PostTask(
        []
        {
            QMenu* open = OpenMenu();
            ASSERT_NE(open, nullptr);
            QAction* columns = ActionNamed(*open, "Columns");
            ASSERT_NE(columns, nullptr);
            ASSERT_NE(columns->menu(), nullptr);
            QAction* change = ActionNamed(*columns->menu(), "Change");
            ASSERT_NE(change, nullptr);
            EXPECT_TRUE(ActionNamed(*columns->menu(), "Last")->isChecked());
            // Triggering the submenu's action directly must come back as the top-level call's
            // result, kChange.
            change->trigger();
        });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, HWND{}), kChange);
}

// A dialog whose system menu carries the program's two entries.
constexpr UINT kMenuDialog = 9102;
constexpr UINT kHelpCommand = 0x20;
constexpr UINT kAboutCommand = 0x10;

class MenuDialog final : public CDialogEx
{
public:
    MenuDialog() : CDialogEx(kMenuDialog) {}
    // After the base initialisation, appends a separator and the two program entries to the end of
    // the dialog's system menu.
    bool OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        CMenu* system = GetSystemMenu(false);
        system->AppendMenu(MF_SEPARATOR);
        system->AppendMenu(MF_STRING, kHelpCommand, u"Help...");
        system->AppendMenu(MF_STRING, kAboutCommand, u"&About Brindle...");
        return true;
    }
    void OnSysCommand(UINT id, LPARAM lParam) override
    {
        // Each system command id is recorded before the base handler runs.
        commands.push_back(id);
        CDialogEx::OnSysCommand(id, lParam);
    }
    std::vector<UINT> commands;
};

TEST_F(MenuTest, RightClickOnTheWindowOffersTheSystemMenuEntries)
{
    RegisterDialogTemplate(DialogTemplate{.id = kMenuDialog,
                                          .caption = u"Brindle",
                                          .width = 120,
                                          .height = 60,
                                          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU |
                                                   WS_THICKFRAME | WS_MINIMIZEBOX |
                                                   WS_MAXIMIZEBOX});
    MenuDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    QWidget* top = WidgetOf(dialog.Handle());
    ASSERT_NE(top, nullptr);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20),
                            top->mapToGlobal(QPoint(20, 20)));
    // The right click inside the window arrives as a context menu event. The posted task picks
    // About from the menu that opens, and OnSysCommand must then see kAboutCommand exactly once.
    QApplication::sendEvent(top, &click);
    PostTask(
        []
        {
            QMenu* open = OpenMenu();
            ASSERT_NE(open, nullptr);
            QAction* about = ActionNamed(*open, "&About Brindle...");
            ASSERT_NE(about, nullptr);
            ASSERT_NE(ActionNamed(*open, "Help..."), nullptr);
            qt_testing::SaveScreenshot(*open, "system_menu");
            QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(about).center());
        });
    PumpWaitingMessages();
    ASSERT_EQ(dialog.commands.size(), 1u);
    EXPECT_EQ(dialog.commands[0], kAboutCommand);
    dialog.Destroy();
}

using ClipboardTest = qt_testing::QtTest;

TEST_F(ClipboardTest, UnicodeTextGoesBothWays)
{
    // A tab, a CRLF and non-ASCII characters must survive the trip unchanged in both directions.
    const std::u16string text = u"MSFT\t101.25\r\nZ\u00fcrich \u20ac";
    ASSERT_TRUE(SetClipboardText(text));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), text);
    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"from Qt \u00e9"));
    EXPECT_EQ(GetClipboardText(), std::optional<std::u16string>(u"from Qt \u00e9"));
    ASSERT_TRUE(EmptyClipboard());
    // After emptying, reading gives nullopt rather than an empty string.
    EXPECT_EQ(GetClipboardText(), std::nullopt);
}

} // namespace
