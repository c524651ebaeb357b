// What a screen reader is offered, in-process: the quote grid as a table
// (shown columns with their captions, cells, the selected row, the focus
// cell and the symbol heading each row) and the names of Setup's controls.
#include "../main_dialog_fixture.h"
#include "platform/ui/list_view.h"
#include "qt_test_support.h"
#include "settings/setup_dlg.h"

#include <QAccessible>
#include <QWidget>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

class MainWindowReaderTest : public qt_testing::QtTest
{
protected:
    QString Name(QWidget* widget) const
    {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        return reader ? reader->text(QAccessible::Name) : QString();
    }

    MainDialogHarness d;
};

TEST_F(MainWindowReaderTest, TheGridIsATableOfItsShownColumns)
{
    d.WritePortfolios({{"AAPL|150.25|core holding", "MSFT|310|"}});
    d.dir.Write("symboldata.txt",
                "AAPL|229.10|232.80|231.40|2.75|164.08|237.23|15:59:58|03/05/2025|0.44\n");
    d.Open();
    myGridCtrl& grid = const_cast<myGridCtrl&>(d.dialog->QuoteGrid());
    QWidget* widget = WidgetOf(grid.Handle());
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Table);
    QAccessibleTableInterface* table = reader->tableInterface();
    ASSERT_NE(table, nullptr);

    // The hidden label column is left out.
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->columnCount(), 17);
    EXPECT_EQ(table->columnDescription(0), "Symbol");
    EXPECT_EQ(table->columnDescription(3), "Last");
    QAccessibleInterface* last = table->cellAt(0, 3);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->role(), QAccessible::Cell);
    EXPECT_EQ(last->text(QAccessible::Name), "231.40");
    QAccessibleTableCellInterface* cell = last->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rowIndex(), 0);
    EXPECT_EQ(cell->columnIndex(), 3);
    ASSERT_EQ(cell->columnHeaderCells().size(), 1);
    EXPECT_EQ(cell->columnHeaderCells().front()->text(QAccessible::Name), "Last");
    ASSERT_EQ(cell->rowHeaderCells().size(), 1);
    EXPECT_EQ(cell->rowHeaderCells().front()->text(QAccessible::Name), "AAPL");
    EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name), "MSFT");
    EXPECT_EQ(table->cellAt(2, 0), nullptr);
    // Header row first, then the rows: a reader walking the children meets
    // the captions, then the cells.
    EXPECT_EQ(reader->childCount(), 3 * 17);
    EXPECT_EQ(reader->child(0)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(reader->indexOfChild(last), 17 + 3);

    // The selected row and the focused one.
    grid.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(table->selectedRows(), QList<int>{1});
    EXPECT_TRUE(table->isRowSelected(1));
    QAccessibleInterface* focused = reader->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 1);
    EXPECT_TRUE(focused->tableCellInterface()->isSelected());

    // Refilled with other rows, the table follows.
    d.WritePortfolios({{"IBM"}});
    grid.DeleteAllItems();
    grid.InsertItem(0, u"r");
    grid.SetItemText(0, 1, u"IBM");
    Settle();
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), "IBM");
}

TEST_F(MainWindowReaderTest, EveryControlOfSetupHasAName)
{
    d.Open();
    CSetUp setup(d.settings, AppProfile(), d.dialog->Handle());
    ASSERT_TRUE(setup.CreateFromTemplate());
    Settle();
    const auto name = [&](int id) { return Name(WidgetOf(setup.GetDlgItem(id)->Handle())); };
    EXPECT_EQ(name(IDC_FH_APIKEY), "FinnHub: ( 60 - sym/min. )");
    EXPECT_EQ(name(IDC_AV_APIKEY), "Alpha Vantage: ( 5 - sym/min. )");
    EXPECT_EQ(name(IDC_WAIT_SECS), "Error Timeout Seconds (Zero = No Timeout)");
    EXPECT_EQ(name(IDC_PACING), "PerCall Pacing Delay (in Milliseconds)");
    for (const int id : {IDC_TOP_SYMBOL_1, IDC_TOP_SYMBOL_2, IDC_TOP_SYMBOL_3})
        EXPECT_EQ(name(id), "Symbols to use on Top");
    EXPECT_EQ(name(IDOK), "OK");
    EXPECT_EQ(name(IDC_SHOW_ERRORS), "Show Data Retrieval Errors");
    // Buttons are read without their mnemonic marks.
    EXPECT_EQ(Name(WidgetOf(d.dialog->GetDlgItem(IDC_PRICE_REFRESH)->Handle())), "Price Refresh");
    setup.Destroy();
}

} // namespace
