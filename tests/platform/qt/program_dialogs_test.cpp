// The Setup and Portfolio Config dialogs on screen, driven with real Qt
// mouse and key events: the in-place cell editor is a line edit over the
// cell, the edit styles apply as the user types, labels' "&" letters move
// the focus, and Tab reaches every control of Setup.
#include "qt_test_support.h"

#include "gridctrl/cell_editor_text.h"
#include "platform/profile/profile_store.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/scripted_prompter.h"
#include "portfolio/folio_edit_dlg.h"
#include "res/brindle_resources.h"
#include "res/resource.h"
#include "settings/setup_dlg.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace platform;
using testing_support::ScopedWorkingDir;
using testing_support::TempDir;

namespace
{

class ProgramDialogsTest : public qt_testing::QtTest
{
protected:
    // Runs before the constructors of the derived fixtures, so their dialogs can be created from
    // the program's templates.
    ProgramDialogsTest() { LoadBrindleResources(); }

    // Runs what Qt posted to the layer, and what the layer answered.
    static void Settle()
    {
        // Each round runs Qt's queued events and then the layer's waiting messages, so an answer
        // one side posts to the other in round one is run in round two; a chain of more than three
        // such hops would still be queued when Settle returns.
        for (int i = 0; i < 3; ++i)
        {
            QApplication::processEvents();
            PumpWaitingMessages();
        }
    }

    QWidget* Widget(const CDialogEx& dialog, int id) const
    {
        // The id must name a control of the dialog, since GetDlgItem's result is used without a
        // check; the result is the Qt widget behind that control's handle.
        return WidgetOf(dialog.GetDlgItem(id)->Handle());
    }
};

// ---- Portfolio Config ----------------------------------------------------------

class FolioOnScreenTest : public ProgramDialogsTest
{
protected:
    // inDir can be built from dir because dir is declared first and so already exists; with the
    // working directory in the temporary one, the dialog's portfolios.txt is written where the
    // Close test reads it.
    FolioOnScreenTest() : inDir(dir.Path())
    {
        // Portfolio 0 is Tech, so with folio 0 the grid's row 0 is IBM and row 1 is CVX; the JPM
        // line of portfolio 1 must come back unchanged when the file is written.
        store.folioLines = {"0|FOLIO|Tech||", "0|SEC|IBM|120.5|blue", "0|SEC|CVX||",
                            "1|FOLIO|Banks||", "1|SEC|JPM||"};
        dialog = std::make_unique<CFolioEditDlg>(store, folio);
        EXPECT_TRUE(dialog->CreateFromTemplate());
        // Made the active window so that focus, and with it the keys the tests send, go to the
        // dialog's widgets.
        QApplication::setActiveWindow(WidgetOf(dialog->Handle()));
        Settle();
    }
    ~FolioOnScreenTest() override
    {
        // The dialog goes first, and its last messages are run while the store and the temporary
        // directory still exist.
        dialog.reset();
        Settle();
    }

    QWidget* GridWidget() const { return WidgetOf(dialog->rowGrid.Handle()); }

    QPoint CellCentre(int row, int column) const
    {
        RECT cell;
        dialog->rowGrid.GetSubItemRect(row, column, cell);
        // The centre in the grid widget's coordinates, where the click is sent: a cell from (10,
        // 20) to (110, 40) gives (60, 30).
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    // A real click on the cell, then the editor's line edit.
    QLineEdit* ClickCell(int row, int column)
    {
        QTest::mouseClick(GridWidget(), Qt::LeftButton, {}, CellCentre(row, column));
        // The click reaches the grid as Qt events, and the layer has opened the editor only after
        // settling; a missing editor and one that is not a QLineEdit both give null.
        Settle();
        Window* editor = dialog->rowGrid.OpenEditor();
        return editor ? qobject_cast<QLineEdit*>(WidgetOf(editor->Handle())) : nullptr;
    }

    TempDir dir;
    ScopedWorkingDir inDir;
    ScriptedPrompter prompter;
    DataStore store;
    std::int32_t folio = 0;
    std::unique_ptr<CFolioEditDlg> dialog;
};

TEST_F(FolioOnScreenTest, ClickTypeEnterStoresTheUpperCasedSymbol)
{
    QLineEdit* editor = ClickCell(0, 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), GridWidget());
    // Symbol cells take at most 30 characters and note cells 255, as the Escape test checks.
    EXPECT_EQ(editor->maxLength(), 30);
    EXPECT_EQ(editor->text(), QString("IBM"));
    // The old text is selected whole, so the first key typed replaces it.
    EXPECT_EQ(editor->selectedText(), QString("IBM"));
    // Over the cell it edits.
    RECT cell;
    dialog->rowGrid.GetSubItemRect(0, 1, cell);
    EXPECT_TRUE(editor->geometry().contains(CellCentre(0, 1)));
    // The editor lies over the cell's centre and ends at or before the cell's right edge.
    EXPECT_LE(editor->geometry().right(), cell.right);

    QTest::keyClicks(editor, "msft");
    Settle();
    // The editor still shows the lower-case letters; upper-casing happens when the text is stored.
    EXPECT_EQ(dialog->rowGrid.OpenEditor()->GetWindowText(), u"msft");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(dialog->rowGrid.GetItemText(0, 1), u"MSFT");
    EXPECT_EQ(dialog->rowGrid.OpenEditor(), nullptr);
    EXPECT_FALSE(dialog->IsEnded()); // Enter was the editor's
    // The grid's rows now differ from those read, unlike after Escape.
    EXPECT_TRUE(dialog->RowsChanged());
}

TEST_F(FolioOnScreenTest, EscapeRestoresTheOldText)
{
    // IBM's note "blue": a cell with text, so a cleared cell would show.
    QLineEdit* editor = ClickCell(0, 3);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 255);
    // Everything is selected, so the typed word replaces "blue" rather than joining it.
    editor->selectAll();
    QTest::keyClicks(editor, "forgotten");
    Settle();
    QTest::keyClick(editor, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(dialog->rowGrid.GetItemText(0, 3), u"blue");
    EXPECT_EQ(dialog->rowGrid.OpenEditor(), nullptr);
    EXPECT_FALSE(dialog->IsEnded());
    // Nothing was stored, so the rows still count as unchanged.
    EXPECT_FALSE(dialog->RowsChanged());
}

TEST_F(FolioOnScreenTest, ClickingCloseWithAnEditorOpenSavesTheTypedText)
{
    QLineEdit* editor = ClickCell(1, 3);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "typed note");
    Settle();
    qt_testing::SaveScreenshot(*WidgetOf(dialog->Handle()), "portfolio_config_editing");
    // Close is the IDOK button; clicking it while the editor is open must first commit the typed
    // note, then end the dialog and write the file.
    QTest::mouseClick(static_cast<QPushButton*>(Widget(*dialog, IDOK)), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(dialog->IsEnded());
    // Only CVX's line changes, its last, empty field taking the note; every other line is written
    // back as it was read, each ending in a newline.
    EXPECT_EQ(dir.Read("portfolios.txt"), "0|FOLIO|Tech||\n0|SEC|IBM|120.5|blue\n"
                                          "0|SEC|CVX||typed note\n1|FOLIO|Banks||\n1|SEC|JPM||\n");
}

// ---- Setup ------------------------------------------------------------------------

class SetupOnScreenTest : public ProgramDialogsTest
{
protected:
    // store is declared before settings, so ReadAppSettings reads a store that is already built;
    // both live under the temporary directory.
    SetupOnScreenTest()
        : store(dir / "Brindle.reg", u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle"),
          settings(ReadAppSettings(store))
    {
        // Known values, set before the dialog is made from them.
        settings.fhApiKey = u"fh-key";
        settings.topSymbols = {u"^DJI", u"^NDX", u"^GSPC"};
        dialog = std::make_unique<CSetUp>(settings, store);
        EXPECT_TRUE(dialog->CreateFromTemplate());
        QApplication::setActiveWindow(WidgetOf(dialog->Handle()));
        Settle();
    }
    ~SetupOnScreenTest() override
    {
        dialog.reset();
        Settle();
    }

    TempDir dir;
    ProfileStore store;
    AppSettings settings;
    ScriptedPrompter prompter;
    std::unique_ptr<CSetUp> dialog;
};

TEST_F(SetupOnScreenTest, TabReachesEveryControlInOrder)
{
    // Starts with the control that has the layer's focus when the dialog opens; thirteen Tabs then
    // give fourteen ids, and the last must be the first again, showing the order wraps.
    std::vector<int> order{FromHandle(GetFocus())->GetDlgCtrlID()};
    for (int i = 0; i < 13; ++i)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The key goes to the widget that Qt itself has focused, as a real key press would.
        QTest::keyClick(focused, Qt::Key_Tab);
        Settle();
        order.push_back(FromHandle(GetFocus())->GetDlgCtrlID());
        // Qt's focus must agree with the layer's: it is either the control's own widget or a
        // widget inside it.
        EXPECT_TRUE(WidgetOf(GetFocus())->hasFocus() ||
                    WidgetOf(GetFocus())->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_FH_APIKEY, IDC_AV_APIKEY, IDC_WAIT_SECS, IDC_PACING,
                                       IDC_SHOW_DETAIL, IDC_TICKERS_ON_START, IDC_SHOW_ERRORS,
                                       IDC_TOP_SOURCE, IDC_TOP_SYMBOL_1, IDC_TOP_SYMBOL_2,
                                       IDC_TOP_SYMBOL_3, IDCANCEL, IDOK, IDC_FH_APIKEY}));
}

TEST_F(SetupOnScreenTest, ScreenshotShowsEveryTextWhole)
{
    QWidget* top = WidgetOf(dialog->Handle());
    // The multi-line check box wraps its text inside its own height.
    auto* tickers = qobject_cast<QCheckBox*>(Widget(*dialog, IDC_TICKERS_ON_START));
    ASSERT_NE(tickers, nullptr);
    ASSERT_TRUE(tickers->hasHeightForWidth());
    // A needed height above one line's height means the text wraps to more than one line at the
    // box's width, and the next check means all of those lines fit.
    EXPECT_GT(tickers->heightForWidth(tickers->width()), tickers->fontMetrics().height());
    EXPECT_LE(tickers->heightForWidth(tickers->width()), tickers->height());
    qt_testing::SaveScreenshot(*top, "setup");
}

// ---- any edit: styles and labels ----------------------------------------------------

constexpr UINT kStyledDialog = 9151;
constexpr int kUpper = 401;
constexpr int kLower = 402;
constexpr int kDigits = 403;
constexpr int kLabel = 404;

TEST_F(ProgramDialogsTest, CaseAndDigitStylesApplyAsTheUserTypes)
{
    // A template made for this test alone: the label comes just before the lower-case field, which
    // is where its "&L" moves the focus.
    DialogTemplate t{.id = kStyledDialog, .caption = u"Styles", .width = 200, .height = 80};
    t.controls = {
        EditText(kUpper, 4, 4, 100, 12, ES_UPPERCASE | ES_AUTOHSCROLL),
        LText(kLabel, u"&Lower:", 4, 20, 30, 8),
        EditText(kLower, 40, 20, 100, 12, ES_LOWERCASE | ES_AUTOHSCROLL),
        EditText(kDigits, 4, 36, 100, 12, ES_NUMBER),
    };
    // Registered under its id so that CDialogEx can be created from it like the program's own
    // templates.
    RegisterDialogTemplate(std::move(t));
    CDialogEx dialog(kStyledDialog);
    ASSERT_TRUE(dialog.CreateFromTemplate());
    Settle();
    // Each field gets mixed input: letters are upper- or lower-cased, and in the digits field
    // everything but digits is dropped, so "4a5.6" shows "456".
    for (const auto& [id, typed, shown] :
         {std::tuple{kUpper, "msft Inc", "MSFT INC"}, std::tuple{kLower, "MiXeD", "mixed"},
          std::tuple{kDigits, "4a5.6", "456"}})
    {
        auto* edit = qobject_cast<QLineEdit*>(Widget(dialog, id));
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, typed);
        EXPECT_EQ(edit->text(), QString(shown)); // on screen at once
        Settle();
        // After settling, the layer's text agrees with what the widget shows.
        EXPECT_EQ(dialog.GetDlgItem(id)->GetWindowText(), QString(shown).toStdU16String());
    }
    // A label's "&" letter with Alt moves the focus to the field after it.
    SetFocus(dialog.GetDlgItem(kDigits)->Handle());
    Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    Settle();
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(kLower)->Handle());
    EXPECT_TRUE(Widget(dialog, kLower)->hasFocus());
    EXPECT_EQ(dialog.GetDlgItem(kLower)->GetWindowText(), u"mixed"); // no "l" typed
    dialog.Destroy();
}

} // namespace
