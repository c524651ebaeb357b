// The Portfolio Config dialog on screen, driven with real Qt mouse and key
// events: the in-place cell editor is a line edit over the cell.
#include "qt_test_support.h"

#include "gridctrl/cell_editor_text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/scripted_prompter.h"
#include "portfolio/folio_edit_dlg.h"
#include "res/brindle_resources.h"
#include "res/resource.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace platform;
using testing_support::ScopedWorkingDir;
using testing_support::TempDir;

namespace
{

// Resources loaded for the program's dialog templates.
class ProgramDialogsTest : public qt_testing::QtTest
{
protected:
    // The base constructor runs before the derived one, so the resources are loaded before
    // FolioOnScreenTest builds the dialog from its template.
    ProgramDialogsTest() { LoadBrindleResources(); }
};

class FolioOnScreenTest : public ProgramDialogsTest
{
protected:
    // dir is declared before inDir, so the directory exists when inDir is built from its path. The
    // dialog's save on close is expected in dir, where the close test reads portfolios.txt.
    FolioOnScreenTest() : inDir(dir.Path())
    {
        // Portfolio 0 has two rows: IBM, whose price and "blue" note the tests read back, and CVX,
        // which has empty cells.
        store.folioLines = {"0|FOLIO|Tech||", "0|SEC|IBM|120.5|blue", "0|SEC|CVX||",
                            "1|FOLIO|Banks||", "1|SEC|JPM||"};
        dialog = std::make_unique<CFolioEditDlg>(store, folio);
        EXPECT_TRUE(dialog->CreateFromTemplate());
        // The dialog is made the active window and pending events are processed before any test
        // sends clicks or keys.
        QApplication::setActiveWindow(WidgetOf(dialog->Handle()));
        Settle();
    }
    ~FolioOnScreenTest() override
    {
        // The dialog is destroyed and its leftover events are processed while the store and the
        // directory it refers to still exist.
        dialog.reset();
        Settle();
    }

    QWidget* GridWidget() const { return WidgetOf(dialog->rowGrid.Handle()); }

    // The middle of the cell's part that the grid shows: a wide last column
    // runs on past the grid's right edge.
    QPoint CellCentre(int row, int column) const
    {
        RECT cell;
        dialog->rowGrid.GetSubItemRect(row, column, cell);
        // The right edge is clamped to 20 pixels inside the grid. For a cell spanning x 300..900
        // in a 600-pixel grid, right = 580 and the click lands at x = 440, on the visible part.
        const int right = std::min<int>(cell.right, GridWidget()->width() - 20);
        return QPoint((cell.left + right) / 2, (cell.top + cell.bottom) / 2);
    }

    // A real click on the cell, then the editor's line edit.
    QLineEdit* ClickCell(int row, int column)
    {
        QTest::mouseClick(GridWidget(), Qt::LeftButton, {}, CellCentre(row, column));
        Settle();
        // Null when the click opened no editor, and the helper then returns nullptr too.
        Window* editor = dialog->rowGrid.OpenEditor();
        return editor ? qobject_cast<QLineEdit*>(WidgetOf(editor->Handle())) : nullptr;
    }

    TempDir dir;
    ScopedWorkingDir inDir;
    ScriptedPrompter prompter;
    DataStore store;
    // The portfolio number the dialog edits: 0, "Tech".
    std::int32_t folio = 0;
    std::unique_ptr<CFolioEditDlg> dialog;
};

TEST_F(FolioOnScreenTest, ClickTypeEnterStoresTheUpperCasedSymbol)
{
    QLineEdit* editor = ClickCell(0, 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), GridWidget());
    // The symbol editor limits input to 30 characters and opens with the old text selected, so
    // typed keys replace it.
    EXPECT_EQ(editor->maxLength(), 30);
    EXPECT_EQ(editor->text(), QString("IBM"));
    EXPECT_EQ(editor->selectedText(), QString("IBM"));
    // Over the cell it edits.
    RECT cell;
    dialog->rowGrid.GetSubItemRect(0, 1, cell);
    EXPECT_TRUE(editor->geometry().contains(CellCentre(0, 1)));
    // The editor lies inside the cell's rectangle and does not reach into the next column.
    EXPECT_LE(editor->geometry().right(), cell.right);

    QTest::keyClicks(editor, "msft");
    Settle();
    EXPECT_EQ(dialog->rowGrid.OpenEditor()->GetWindowText(), u"msft");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(dialog->rowGrid.GetItemText(0, 1), u"MSFT");
    EXPECT_EQ(dialog->rowGrid.OpenEditor(), nullptr);
    // Return closes the editor and upper-cases the stored symbol without ending the dialog, and
    // the edit marks the rows as changed.
    EXPECT_FALSE(dialog->IsEnded()); // Enter was the editor's
    EXPECT_TRUE(dialog->RowsChanged());
}

TEST_F(FolioOnScreenTest, SharesAreTypedBetweenPriceAndNotes)
{
    // The Shares cell stands right of the price, left of the notes.
    RECT price;
    RECT sharesCell;
    RECT notes;
    dialog->rowGrid.GetSubItemRect(0, 2, price);
    dialog->rowGrid.GetSubItemRect(0, 4, sharesCell);
    dialog->rowGrid.GetSubItemRect(0, 3, notes);
    EXPECT_EQ(sharesCell.left, price.right);
    EXPECT_EQ(notes.left, sharesCell.right);
    QLineEdit* editor = ClickCell(0, 4);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "12.50");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    // "12.50" is stored in its shortest form, "12.5", as shares::Format writes it.
    EXPECT_EQ(dialog->rowGrid.GetItemText(0, 4), u"12.5");
    editor = ClickCell(1, 4);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "0.125");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    // A fractional "0.125" is accepted, and the prompter shows no message box about it.
    EXPECT_TRUE(prompter.Boxes().empty());
    qt_testing::SaveScreenshot(*WidgetOf(dialog->Handle()), "folio_edit_shares");
}

TEST_F(FolioOnScreenTest, EscapeRestoresTheOldText)
{
    // IBM's note "blue": a cell with text, so a cleared cell would show.
    QLineEdit* editor = ClickCell(0, 3);
    ASSERT_NE(editor, nullptr);
    // The notes column allows 255 characters, while the symbol column allows 30.
    EXPECT_EQ(editor->maxLength(), 255);
    editor->selectAll();
    QTest::keyClicks(editor, "forgotten");
    Settle();
    QTest::keyClick(editor, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(dialog->rowGrid.GetItemText(0, 3), u"blue");
    EXPECT_EQ(dialog->rowGrid.OpenEditor(), nullptr);
    EXPECT_FALSE(dialog->IsEnded());
    // Escape puts "blue" back and does not count as a change.
    EXPECT_FALSE(dialog->RowsChanged());
}

TEST_F(FolioOnScreenTest, ClickingCloseWithAnEditorOpenSavesTheTypedText)
{
    QLineEdit* editor = ClickCell(1, 3);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "typed note");
    Settle();
    qt_testing::SaveScreenshot(*WidgetOf(dialog->Handle()), "portfolio_config_editing");
    // The OK button ends the dialog even with an editor open. The typed note is committed first,
    // so it appears on the CVX line of the saved file, with each line ended by "\n".
    QTest::mouseClick(static_cast<QPushButton*>(Widget(*dialog, IDOK)), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(dialog->IsEnded());
    EXPECT_EQ(dir.Read("portfolios.txt"), "0|FOLIO|Tech||\n0|SEC|IBM|120.5|blue\n"
                                          "0|SEC|CVX||typed note\n1|FOLIO|Banks||\n1|SEC|JPM||\n");
}

} // namespace
