// The Portfolio Config dialog driven through its own controls, with
// portfolios.txt checked on disk after it has closed.
#include "portfolio/folio_edit_dlg.h"

#include "gridctrl/cell_editor_text.h"
#include "platform/ui/button.h"
#include "platform/ui/input.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/scripted_prompter.h"
#include "platform/ui/ui_task.h"
#include "res/brindle_resources.h"
#include "res/resource.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>

using namespace platform;
using namespace testing_support;

namespace
{

// The text of grid columns 1 to 3 for one row. PrintTo narrows each char16_t to char, so that
// gtest failures print readable symbols.
struct Row
{
    std::u16string symbol;
    std::u16string price;
    std::u16string notes;
    friend bool operator==(const Row&, const Row&) = default;
    friend void PrintTo(const Row& row, std::ostream* out)
    {
        *out << std::string(row.symbol.begin(), row.symbol.end()) << "|"
             << std::string(row.price.begin(), row.price.end()) << "|"
             << std::string(row.notes.begin(), row.notes.end());
    }
};

// Three portfolios, as the dialog's lines of the form "index|kind|fields". FOLIO lines name a
// portfolio and SEC lines give a symbol, price and notes. Tech's second row is a dash-started
// comment row.
const TextLines kThree{"0|FOLIO|Tech||",  "0|SEC|IBM|120.5|blue", "0|SEC|-- banks --||",
                       "1|FOLIO|Banks||", "1|SEC|JPM||",          "2|FOLIO|Energy||",
                       "2|SEC|XOM|80|",   "2|SEC|CVX||"};

class FolioEditTest : public ::testing::Test
{
protected:
    // The working directory moves into the temp dir, so the dialog's portfolios.txt is read and
    // written there. Resources are loaded before any dialog is created.
    FolioEditTest() : inDir(dir.Path()) { LoadBrindleResources(); }

    ~FolioEditTest() override
    {
        // The dialog is destroyed, and the messages its teardown queued are drained, before the
        // prompter, store and working-directory guard are destroyed after this body.
        dialog.reset();
        PumpWaitingMessages();
    }

    // The dialog keeps hold of store and folio, so later checks of folio and store.folioLines see
    // what it changed. An active index of -1 means no portfolio is selected.
    void Open(TextLines lines, int active)
    {
        store.folioLines = std::move(lines);
        folio = active;
        dialog = std::make_unique<CFolioEditDlg>(store, folio);
        ASSERT_TRUE(dialog->CreateFromTemplate());
    }

    std::vector<std::u16string> Entries() const
    {
        std::vector<std::u16string> entries;
        for (int i = 0; i < dialog->folioList.GetCount(); ++i)
            entries.push_back(dialog->folioList.GetText(i));
        return entries;
    }

    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        // Only columns 1 to 3 are read: column 0 is hidden and column 4 holds shares.
        const CReportGridGroups& grid = dialog->rowGrid;
        for (int row = 0; row < grid.GetItemCount(); ++row)
            rows.push_back(
                Row{grid.GetItemText(row, 1), grid.GetItemText(row, 2), grid.GetItemText(row, 3)});
        return rows;
    }

    // A failed ASSERT inside a void helper ends only the helper, and the calling test goes on.
    void ClickButton(int id) { ASSERT_TRUE(dialog->GetControl<CButton>(id)->Click()); }

    void ChooseFolio(int index) { ASSERT_TRUE(dialog->folioList.ChooseItem(index)); }

    // Clicks 10 by 5 pixels inside the cell's top-left corner, so the point falls within the
    // sub-item. The press and release go through the input path, so the grid opens its editor as
    // it would for a user.
    void ClickCell(int row, int column)
    {
        RECT cell;
        ASSERT_TRUE(dialog->rowGrid.GetSubItemRect(row, column, cell));
        DeliverInput(MSG{dialog->rowGrid.Handle(), WM_LBUTTONDOWN, MK_LBUTTON,
                         MakePointParam(cell.left + 10, cell.top + 5)});
        DeliverInput(MSG{dialog->rowGrid.Handle(), WM_LBUTTONUP, 0,
                         MakePointParam(cell.left + 10, cell.top + 5)});
    }

    // dynamic_cast gives null when the grid's editor is not a CCellEditorText. The tests use null
    // to mean that no editor is open.
    CCellEditorText* Editor() const
    {
        return dynamic_cast<CCellEditorText*>(dialog->rowGrid.OpenEditor());
    }

    // Clicks the cell, replaces its text by typing (nothing typed clears it)
    // and ends the edit with `key`.
    void EditCell(int row, int column, std::u16string_view typed, UINT key = VK_RETURN)
    {
        ClickCell(row, column);
        ASSERT_NE(Editor(), nullptr);
        // The editor opens with its whole text selected, so Delete empties it and typing replaces
        // it.
        if (typed.empty())
            PressKey(VK_DELETE);
        else
            TypeChars(typed);
        PressKey(key);
        // Lets message boxes and posted updates from ending the edit be handled before the caller
        // checks anything.
        PumpWaitingMessages();
    }

    void Close()
    {
        // Clicking OK ends the dialog and saves portfolios.txt; the tests read the file
        // afterwards.
        ClickButton(IDOK);
        ASSERT_TRUE(dialog->IsEnded());
        EXPECT_EQ(dialog->Result(), IDOK);
    }

    std::string File() const { return dir.Read("portfolios.txt"); }

    TempDir dir;
    ScopedWorkingDir inDir;
    DataStore store;
    std::int32_t folio = 0;
    // Records each message box the dialog shows instead of displaying it. It answers Yes unless a
    // test sets another answer with Answer.
    ScriptedPrompter prompter;
    std::unique_ptr<CFolioEditDlg> dialog;
};

TEST_F(FolioEditTest, DefaultPortfolioOfAnAbsentFileIsSavedOnClose)
{
    // The lines exist only in memory, so the file is first created by the save on close.
    Open({"0|FOLIO|Default||"}, 0);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Default"}));
    EXPECT_EQ(dialog->folioList.GetCurSel(), 0);
    EXPECT_EQ(dialog->nameEdit.GetWindowText(), u"Default");
    EXPECT_EQ(dialog->rowGrid.GetItemCount(), 0);
    EXPECT_FALSE(dir.Exists("portfolios.txt"));
    Close();
    EXPECT_EQ(File(), "0|FOLIO|Default||\n");
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(FolioEditTest, OpeningShowsTheActivePortfolioWithItsColumns)
{
    Open(kThree, 2);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Tech", u"Banks", u"Energy"}));
    EXPECT_EQ(dialog->folioList.GetCurSel(), 2);
    EXPECT_EQ(dialog->nameEdit.GetWindowText(), u"Energy");
    EXPECT_EQ(Rows(), (std::vector<Row>{{u"XOM", u"80", u""}, {u"CVX", u"", u""}}));
    const CReportGridGroups& grid = dialog->rowGrid;
    // Column 0 is hidden and holds "r" for each row.
    EXPECT_EQ(grid.GetItemText(0, 0), u"r");
    EXPECT_FALSE(grid.IsColumnShown(0));
    LVCOLUMN column{.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH};
    ASSERT_TRUE(grid.GetColumn(2, column));
    EXPECT_EQ(column.text, u"Share Price ");
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    // The given widths, or the caption's own where that is wider.
    EXPECT_EQ(column.cx, std::max(70, MeasureTextWidth(u"Share Price ") + 12));
    EXPECT_EQ(grid.GetColumnWidth(1), std::max(70, MeasureTextWidth(u"Symbol") + 12));
    EXPECT_EQ(grid.GetColumnWidth(3), 500);
    EXPECT_FALSE(grid.GetExtendedStyle() & (LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP));
    EXPECT_FALSE(dialog->RowsChanged());
}

TEST_F(FolioEditTest, BadSecLinesShowAsFarAsTheyGoWithOneMessageEach)
{
    // The SEC lines with four and six fields each give one message, two in all. The well-formed
    // line gives none. Each row keeps only what the expected rows show.
    Open({"0|FOLIO|A||", "0|SEC|IBM|1", "0|SEC|MSFT|2|x|y", "0|SEC|OK||fine"}, 0);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].text, u"Bad SEC data in Portfolio's");
    EXPECT_EQ(Rows(),
              (std::vector<Row>{{u"IBM", u"", u""}, {u"MSFT", u"2", u""}, {u"OK", u"", u"fine"}}));
    // An empty line, possible only in memory, still gets its row.
    dialog->AddRowFromLine("");
    EXPECT_EQ(prompter.Boxes().size(), 3u);
    // The empty line still adds a row, so there are 4 rows and a third message.
    EXPECT_EQ(dialog->rowGrid.GetItemCount(), 4);
}

// What a cell keeps of what the user typed, and the line saved from it.
struct CellCase
{
    const char* name;
    int column;
    std::u16string typed;
    std::u16string cell;
    std::string line;
};

void PrintTo(const CellCase& c, std::ostream* out)
{
    *out << c.name;
}

class FolioCellTest : public FolioEditTest, public ::testing::WithParamInterface<CellCase>
{
};

// Each case edits one cell of the single IBM row. It checks the text that the cell keeps and the
// SEC or SHARES lines that the close writes.
TEST_P(FolioCellTest, TypedTextIsFilteredAndSaved)
{
    const CellCase& c = GetParam();
    Open({"0|FOLIO|A||", "0|SEC|IBM|120|blue"}, 0);
    EditCell(0, c.column, c.typed);
    EXPECT_TRUE(dialog->RowsChanged());
    EXPECT_EQ(dialog->rowGrid.GetItemText(0, c.column), c.cell);
    Close();
    EXPECT_EQ(File(), "0|FOLIO|A||\n" + c.line + "\n");
}

// Symbols are upper-cased unless they start with a dash. An empty symbol becomes "-No Blanks". A
// bar shows in the cell but is dropped from the saved line, since bars separate the fields. Price
// keeps digits and one dot, so "$7.5.0" gives "7.50". Shares go to a separate SHARES line after
// the SEC line, with the symbol last. The number is written in its shortest form, so " 012.500 "
// gives "12.5".
INSTANTIATE_TEST_SUITE_P(
    Folio, FolioCellTest,
    ::testing::Values(
        CellCase{"symbol_upper_cased", 1, u"msft", u"MSFT", "0|SEC|MSFT|120|blue"},
        CellCase{"comment_kept_as_typed", 1, u"-x", u"-x", "0|SEC|-x|120|blue"},
        CellCase{"empty_symbol", 1, u"", u"-No Blanks", "0|SEC|-No Blanks|120|blue"},
        CellCase{"symbol_with_bar", 1, u"a|b", u"A|B", "0|SEC|AB|120|blue"},
        CellCase{"price_filtered", 2, u"$7.5.0", u"7.50", "0|SEC|IBM|7.50|blue"},
        CellCase{"price_letters", 2, u"abc", u"", "0|SEC|IBM||blue"},
        CellCase{"price_empty", 2, u"", u"", "0|SEC|IBM||blue"},
        CellCase{"notes_as_typed", 3, u"Some notes, here", u"Some notes, here",
                 "0|SEC|IBM|120|Some notes, here"},
        CellCase{"shares_whole", 4, u"100", u"100", "0|SEC|IBM|120|blue\n0|SHARES|100||IBM"},
        CellCase{"shares_fraction_shortest", 4, u" 012.500 ", u"12.5",
                 "0|SEC|IBM|120|blue\n0|SHARES|12.5||IBM"},
        CellCase{"shares_six_decimals", 4, u".000001", u"0.000001",
                 "0|SEC|IBM|120|blue\n0|SHARES|0.000001||IBM"},
        CellCase{"shares_zero", 4, u"0", u"0", "0|SEC|IBM|120|blue\n0|SHARES|0||IBM"}),
    [](const ::testing::TestParamInfo<CellCase>& p) { return p.param.name; });

TEST_F(FolioEditTest, SharesShowBetweenPriceAndNotesAndGoWithTheirRow)
{
    Open({"0|FOLIO|A||", "0|SEC|IBM|120|blue", "0|SHARES|10||IBM", "0|SEC|KO||", "0|SHARES|3||PEP"},
         0);
    const CReportGridGroups& grid = dialog->rowGrid;
    EXPECT_EQ(grid.GetHeaderCtrl()->ItemText(4), u"Shares");
    // Column 4 is shown between price and notes.
    EXPECT_EQ(grid.GetColumnOrderArray(), (std::vector<int>{0, 1, 2, 4, 3}));
    EXPECT_EQ(grid.GetItemText(0, 4), u"10");
    // SHARES lines attach to rows by symbol. PEP has no row, so its line fills no cell but stays
    // in the store.
    EXPECT_EQ(grid.GetItemText(1, 4), u""); // PEP's shares are not KO's
    // Opening and escaping an editor focuses KO's row without editing it, so Row Up moves KO above
    // IBM. IBM's shares go with IBM's row.
    ClickCell(1, 1);
    PressKey(VK_ESCAPE);
    ClickButton(IDC_ROW_UP);
    EXPECT_EQ(grid.GetItemText(0, 4), u"");
    EXPECT_EQ(grid.GetItemText(1, 4), u"10");
    EXPECT_EQ(store.folioLines, (TextLines{"0|FOLIO|A||", "0|SEC|KO||", "0|SEC|IBM|120|blue",
                                           "0|SHARES|10||IBM", "0|SHARES|3||PEP"}));
    // This edits KO's shares and then deletes the focused KO row. Only IBM's row and shares are
    // saved, and PEP's line, which has no row, is not written.
    EditCell(0, 4, u"7");
    ClickButton(IDC_DELETE_ROW);
    Close();
    EXPECT_EQ(File(), "0|FOLIO|A||\n0|SEC|IBM|120|blue\n0|SHARES|10||IBM\n");
}

TEST_F(FolioEditTest, BadSharesAreRefusedWithAMessageAndTheCellKeepsItsNumber)
{
    Open({"0|FOLIO|A||", "0|SEC|IBM|120|blue", "0|SHARES|10||IBM"}, 0);
    // Letters, a negative, seven decimals, a thousands comma, an exponent and two dots are each
    // refused.
    const std::u16string bad[] = {u"abc", u"-3", u"1.1234567", u"1,000", u"1e3", u"2.5.1"};
    for (const std::u16string& typed : bad)
    {
        EditCell(0, 4, typed);
        EXPECT_EQ(dialog->rowGrid.GetItemText(0, 4), u"10");
        ASSERT_FALSE(prompter.Boxes().empty());
        const std::u16string& text = prompter.Boxes().back().text;
        // The message quotes the typed text, states the 6-decimal limit and names the value the
        // cell keeps.
        EXPECT_NE(text.find(u"\"" + typed + u"\" is not a number of shares"), std::u16string::npos);
        EXPECT_NE(text.find(u"at most 6 decimals"), std::u16string::npos);
        EXPECT_NE(text.find(u"keeps 10"), std::u16string::npos);
    }
    EXPECT_EQ(prompter.Boxes().size(), std::size(bad));
    EXPECT_FALSE(dialog->RowsChanged());
    // Clearing the shares is accepted and counts as a change. A bad entry after that says the cell
    // stays empty, and no SHARES line is saved for it.
    EditCell(0, 4, u"");
    EXPECT_TRUE(dialog->RowsChanged());
    EditCell(0, 4, u"x");
    EXPECT_NE(prompter.Boxes().back().text.find(u"stays empty"), std::u16string::npos);
    Close();
    EXPECT_EQ(File(), "0|FOLIO|A||\n0|SEC|IBM|120|blue\n");
}

TEST_F(FolioEditTest, EscapeOrAnUnchangedTextLeavesTheCellAndNothingPending)
{
    // The symbol in the file is lower-case. An Enter with the text unchanged leaves it lower-case,
    // which shows that no edit was stored.
    Open({"0|FOLIO|A||", "0|SEC|ibm|1|"}, 0);
    EditCell(0, 1, u"msft", VK_ESCAPE);
    EXPECT_FALSE(dialog->IsEnded()); // Escape went to the editor, not the dialog
    EXPECT_EQ(dialog->rowGrid.GetItemText(0, 1), u"ibm");
    EXPECT_FALSE(dialog->RowsChanged());
    ClickCell(0, 1);
    PressKey(VK_RETURN);
    EXPECT_FALSE(dialog->IsEnded());
    EXPECT_EQ(dialog->rowGrid.GetItemText(0, 1), u"ibm"); // not upper-cased: no edit
    EXPECT_FALSE(dialog->RowsChanged());
}

TEST_F(FolioEditTest, TheCellEditorsTakeThirtyAndTwoHundredFiftyFiveCharacters)
{
    Open({"0|FOLIO|A||", "0|SEC|IBM||"}, 0);
    // Symbol and price take 30 characters and notes take 255. Each editor opens with its whole
    // text selected.
    for (const auto& [column, limit] : {std::pair{1, 30}, std::pair{2, 30}, std::pair{3, 255}})
    {
        ClickCell(0, column);
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->GetLimitText(), limit);
        EXPECT_EQ(Editor()->GetSel(),
                  (std::pair{0, static_cast<int>(Editor()->GetWindowText().size())}));
        PressKey(VK_ESCAPE);
    }
}

// Every way of closing saves the same way and ends with the OK result.
class FolioCloseTest : public FolioEditTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(FolioCloseTest, SavesTheEditedRows)
{
    // This edits JPM in Banks, portfolio 1, and then closes one of four ways. Every way must save
    // BAC upper-cased under index 1 and keep all the names as they were.
    Open(kThree, 1);
    EditCell(0, 1, u"bac");
    const std::string way = GetParam();
    if (way == "Close")
        ClickButton(IDOK);
    else if (way == "Escape")
        PressKey(VK_ESCAPE, 0, dialog->folioList.Handle());
    else if (way == "CloseBox")
        SendMessage(dialog->Handle(), WM_CLOSE, 0, 0);
    else // Enter in the name edit closes without renaming
    {
        dialog->nameEdit.SetSel(0, -1);
        dialog->nameEdit.TypeText(u"Renamed");
        PressKey(VK_RETURN, 0, dialog->nameEdit.Handle());
    }
    ASSERT_TRUE(dialog->IsEnded());
    EXPECT_EQ(dialog->Result(), IDOK);
    EXPECT_EQ(folio, 1);
    EXPECT_EQ(File(), "0|FOLIO|Tech||\n0|SEC|IBM|120.5|blue\n0|SEC|-- banks --||\n"
                      "1|FOLIO|Banks||\n1|SEC|BAC||\n"
                      "2|FOLIO|Energy||\n2|SEC|XOM|80|\n2|SEC|CVX||\n");
}

INSTANTIATE_TEST_SUITE_P(Folio, FolioCloseTest,
                         ::testing::Values("Close", "Escape", "CloseBox", "EnterInName"));

TEST_F(FolioEditTest, ClickingCloseWithAnEditorOpenSavesTheTypedText)
{
    Open({"0|FOLIO|A||", "0|SEC|IBM||"}, 0);
    ClickCell(0, 3);
    TypeChars(u"typed note");
    ASSERT_NE(Editor(), nullptr);
    Close();
    EXPECT_EQ(File(), "0|FOLIO|A||\n0|SEC|IBM||typed note\n");
}

TEST_F(FolioEditTest, SelectingAnotherPortfolioWritesBackTheRowsAndLoadsItsOwn)
{
    Open(kThree, 0);
    // Tech's first price is edited before another portfolio is chosen.
    EditCell(0, 2, u"99");
    ChooseFolio(2);
    EXPECT_EQ(folio, 2);
    EXPECT_EQ(dialog->nameEdit.GetWindowText(), u"Energy");
    EXPECT_EQ(Rows(), (std::vector<Row>{{u"XOM", u"80", u""}, {u"CVX", u"", u""}}));
    // Loading another portfolio's rows clears the changed state.
    EXPECT_FALSE(dialog->RowsChanged());
    // Written back as the rows of portfolio 0, now at the end of the list.
    EXPECT_EQ(store.folioLines.back(), "0|SEC|-- banks --||");
    EXPECT_EQ(store.folioLines[store.folioLines.size() - 2], "0|SEC|IBM|99|blue");
}

// Rows grouped by the user stay in groups, and so in sight, when another
// portfolio's rows are loaded and when a row is added.
TEST_F(FolioEditTest, GroupedRowsStayGroupedWhenRowsAreLoadedOrAdded)
{
    Open(kThree, 0);
    // Groups the rows by column 3, the Notes column.
    ASSERT_TRUE(dialog->rowGrid.GroupRowsByColumn(3)); // by Notes
    const auto everyRowGrouped = [&]
    {
        for (int row = 0; row < dialog->rowGrid.GetItemCount(); ++row)
            if (dialog->rowGrid.GroupIdOfRow(row) == I_GROUPIDNONE)
                return false;
        return true;
    };
    ChooseFolio(2);
    EXPECT_EQ(dialog->rowGrid.GetItemCount(), 2);
    EXPECT_TRUE(everyRowGrouped());
    ClickButton(IDC_ADD_ROW);
    EXPECT_EQ(dialog->rowGrid.GetItemCount(), 3);
    EXPECT_TRUE(everyRowGrouped());
}

TEST_F(FolioEditTest, NewAddsNamedPortfolioWithItsCommentRow)
{
    Open({"0|FOLIO|A||", "0|SEC|IBM||", "1|FOLIO|B||"}, 0);
    EditCell(0, 1, u"ge");
    // The new name's number is the count of portfolios after the add: here 3, and 2 or 1 in the
    // tests below. The new portfolio gets one comment row and becomes active.
    ClickButton(IDC_FOLIO_NEW);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"A", u"B", u"NewFolio 3"}));
    EXPECT_EQ(dialog->folioList.GetCurSel(), 2);
    EXPECT_EQ(dialog->nameEdit.GetWindowText(), u"NewFolio 3");
    EXPECT_EQ(Rows(), (std::vector<Row>{{u"- comment", u"",
                                         u"Symbol: Not Empty. Use dash as first char for a "
                                         u"comment row."}}));
    EXPECT_EQ(folio, 2);
    Close();
    EXPECT_EQ(File(), "0|FOLIO|A||\n0|SEC|GE||\n1|FOLIO|B||\n2|FOLIO|NewFolio 3||\n"
                      "2|SEC|- comment||Symbol: Not Empty. Use dash as first char for a comment "
                      "row.\n");
}

TEST_F(FolioEditTest, DeleteAsksAndNoKeepsEverything)
{
    Open(kThree, 1);
    // The next message box is answered No.
    prompter.Answer(IDNO);
    ClickButton(IDC_FOLIO_DELETE);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, u"Banks\n\nSure you want to:\nDELETE this PortFolio?");
    EXPECT_EQ(prompter.Boxes()[0].Buttons(), (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(store.folioLines, kThree);
    EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(FolioEditTest, DeletingTheOnlyPortfolioLeavesNewFolio1)
{
    Open({"0|FOLIO|Only||", "0|SEC|IBM||"}, 0);
    EditCell(0, 1, u"lost");
    // Deleting the only portfolio drops its edited row and leaves a fresh "NewFolio 1" with a
    // comment row.
    ClickButton(IDC_FOLIO_DELETE); // Yes by default
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"NewFolio 1"}));
    EXPECT_EQ(dialog->folioList.GetCurSel(), 0);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].symbol, u"- comment");
    Close();
    EXPECT_EQ(File(), "0|FOLIO|NewFolio 1||\n0|SEC|- comment||Symbol: Not Empty. Use dash as "
                      "first char for a comment row.\n");
}

TEST_F(FolioEditTest, DeletingSelectsTheEntryThatTakesItsPlaceOrTheNewLast)
{
    Open(kThree, 0);
    // Portfolios are renumbered after a delete, so Banks becomes index 0. Deleting the last entry
    // then selects the new last one.
    ClickButton(IDC_FOLIO_DELETE);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Banks", u"Energy"}));
    EXPECT_EQ(dialog->folioList.GetCurSel(), 0);
    EXPECT_EQ(dialog->nameEdit.GetWindowText(), u"Banks");
    EXPECT_EQ(Rows(), (std::vector<Row>{{u"JPM", u"", u""}}));
    EXPECT_EQ(folio, 0);
    ChooseFolio(1);
    ClickButton(IDC_FOLIO_DELETE);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Banks"}));
    EXPECT_EQ(dialog->folioList.GetCurSel(), 0);
    EXPECT_EQ(folio, 0);
    Close();
    EXPECT_EQ(File(), "0|FOLIO|Banks||\n0|SEC|JPM||\n");
}

TEST_F(FolioEditTest, SetNameCutsToThirtyCharactersEverywhere)
{
    Open(kThree, 1);
    const std::u16string longName = u"A name that is far longer than thirty";
    dialog->nameEdit.SetSel(0, -1);
    dialog->nameEdit.TypeText(longName);
    ClickButton(IDC_SET_NAME);
    const std::u16string cut = longName.substr(0, 30);
    EXPECT_EQ(dialog->nameEdit.GetWindowText(), cut);
    EXPECT_EQ(Entries()[1], cut);
    EXPECT_EQ(dialog->folioList.GetCurSel(), 1);
    EXPECT_EQ(store.folioLines[3], "1|FOLIO|" + std::string(cut.begin(), cut.end()) + "||");
}

TEST_F(FolioEditTest, SetNameOnAnEntryThatIsNotTheActivePortfolioIsRefused)
{
    Open(kThree, 1);
    // SetCurSel sends no notification, so the list's selection and the active folio differ, and
    // Set Name refuses with a message.
    dialog->folioList.SetCurSel(0); // no notification: folio stays 1
    ClickButton(IDC_SET_NAME);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, u"Selection is not the ActiveFolio");
    EXPECT_EQ(store.folioLines, kThree);
}

TEST_F(FolioEditTest, MovesAtTheEndsChangeNothing)
{
    Open(kThree, 0);
    // Up on the first portfolio and Down on the last one change nothing. The same holds for rows
    // at the ends of the grid.
    ClickButton(IDC_FOLIO_UP);
    ChooseFolio(2);
    ClickButton(IDC_FOLIO_DOWN);
    EXPECT_EQ(store.folioLines, kThree);
    ClickCell(0, 3);
    PressKey(VK_ESCAPE);
    ClickButton(IDC_ROW_UP);
    ClickCell(1, 3);
    PressKey(VK_ESCAPE);
    ClickButton(IDC_ROW_DOWN);
    EXPECT_EQ(store.folioLines, kThree);
    EXPECT_EQ(Rows(), (std::vector<Row>{{u"XOM", u"80", u""}, {u"CVX", u"", u""}}));
}

TEST_F(FolioEditTest, CellEditsCarriedByAPortfolioMoveAreSavedUnderItsNewNumber)
{
    Open(kThree, 1);
    EditCell(0, 3, u"moved");
    // Moving Banks up swaps the portfolio numbers. Its pending notes edit is saved under index 0.
    ClickButton(IDC_FOLIO_UP);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Banks", u"Tech", u"Energy"}));
    EXPECT_EQ(dialog->folioList.GetCurSel(), 0);
    EXPECT_EQ(folio, 0);
    EXPECT_EQ(dialog->nameEdit.GetWindowText(), u"Banks");
    EXPECT_TRUE(dialog->RowsChanged());
    Close();
    EXPECT_EQ(File(), "0|FOLIO|Banks||\n0|SEC|JPM||moved\n1|FOLIO|Tech||\n1|SEC|IBM|120.5|blue\n"
                      "1|SEC|-- banks --||\n2|FOLIO|Energy||\n2|SEC|XOM|80|\n2|SEC|CVX||\n");
}

TEST_F(FolioEditTest, RowMovesExchangeRowsInGridAndLines)
{
    Open({"0|FOLIO|A||", "0|SEC|A1||", "0|SEC|A2||", "0|SEC|A3||"}, 0);
    ClickCell(2, 3);
    PressKey(VK_ESCAPE);
    ClickButton(IDC_ROW_UP);
    EXPECT_EQ(Rows()[1].symbol, u"A3");
    EXPECT_EQ(Rows()[2].symbol, u"A2");
    // Focus follows the moved row and goes to column 1.
    EXPECT_EQ(dialog->rowGrid.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(dialog->rowGrid.FocusColumn(), 1);
    EXPECT_EQ(store.folioLines,
              (TextLines{"0|FOLIO|A||", "0|SEC|A1||", "0|SEC|A3||", "0|SEC|A2||"}));
    ClickButton(IDC_ROW_DOWN);
    EXPECT_EQ(store.folioLines,
              (TextLines{"0|FOLIO|A||", "0|SEC|A1||", "0|SEC|A2||", "0|SEC|A3||"}));
    EXPECT_EQ(dialog->rowGrid.GetNextItem(-1, LVNI_FOCUSED), 2);
}

TEST_F(FolioEditTest, AddRowOpensTheEditorOnItsSymbol)
{
    Open({"0|FOLIO|A||", "0|SEC|IBM||"}, 0);
    ClickButton(IDC_ADD_ROW);
    // The new row's line is "0|SEC|-||" and its editor opens on the symbol with "-" selected.
    // Nothing counts as changed until the typed text is stored.
    EXPECT_EQ(store.folioLines.back(), "0|SEC|-||");
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[1], (Row{u"-", u"", u""}));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->Row(), 1);
    EXPECT_EQ(Editor()->Column(), 1);
    EXPECT_EQ(Editor()->GetSel(), (std::pair{0, 1}));
    EXPECT_EQ(dialog->rowGrid.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_FALSE(dialog->RowsChanged());
    TypeChars(u"t");
    PressKey(VK_RETURN);
    Close();
    EXPECT_EQ(File(), "0|FOLIO|A||\n0|SEC|IBM||\n0|SEC|T||\n");
}

TEST_F(FolioEditTest, DeletingTheOnlyRowLeavesANewRowWithItsEditorOpen)
{
    Open({"0|FOLIO|A||", "0|SEC|IBM||", "1|FOLIO|B||"}, 0);
    ClickCell(0, 2);
    PressKey(VK_ESCAPE);
    // Deleting the only row adds a "-" row in its place, with its editor open on row 0.
    ClickButton(IDC_DELETE_ROW);
    EXPECT_EQ(Rows(), (std::vector<Row>{{u"-", u"", u""}}));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->Row(), 0);
    Close();
    EXPECT_EQ(File(), "0|FOLIO|A||\n0|SEC|-||\n1|FOLIO|B||\n");
}

TEST_F(FolioEditTest, DeletingTheLastRowFocusesTheNewLastRow)
{
    Open({"0|FOLIO|A||", "0|SEC|A1||", "0|SEC|A2||", "0|SEC|A3||"}, 0);
    EditCell(0, 3, u"kept");
    ClickCell(2, 3);
    PressKey(VK_ESCAPE);
    ClickButton(IDC_DELETE_ROW); // no question asked
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(Rows(), (std::vector<Row>{{u"A1", u"", u"kept"}, {u"A2", u"", u""}}));
    // Focus goes to the new last row, row 1, in column 1.
    EXPECT_EQ(dialog->rowGrid.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(dialog->rowGrid.FocusColumn(), 1);
}

TEST_F(FolioEditTest, WithoutASelectionPortfolioButtonsDoNothingAndStrayRowsAreDropped)
{
    // With -1 active, nothing is selected and no rows are shown.
    Open(kThree, -1);
    EXPECT_EQ(dialog->folioList.GetCurSel(), LB_ERR);
    EXPECT_EQ(dialog->rowGrid.GetItemCount(), 0);
    ClickButton(IDC_FOLIO_UP);
    ClickButton(IDC_FOLIO_DOWN);
    ClickButton(IDC_FOLIO_DELETE);
    ClickButton(IDC_SET_NAME);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(store.folioLines, kThree);
    // A row added with no portfolio active belongs to none.
    ClickButton(IDC_ADD_ROW);
    // -1 written as an unsigned 32-bit index is 4294967295. Such a row belongs to no portfolio and
    // is gone from the store after the close.
    EXPECT_EQ(store.folioLines.back(), "4294967295|SEC|-||");
    PressKey(VK_ESCAPE);
    Close();
    EXPECT_EQ(folio, -1);
    EXPECT_EQ(store.folioLines, kThree);
}

// A save that fails shows its message, still closes, and keeps every edit
// in memory for a later save.
TEST_F(FolioEditTest, FailedSaveShowsItsMessageAndLosesNothing)
{
    Open({"0|FOLIO|A||", "0|SEC|IBM||"}, 0);
    EditCell(0, 1, u"msft");
    ClickButton(IDC_FOLIO_NEW);
    {
        std::unique_ptr<ScopedFileSizeLimit> full;
        std::filesystem::perms before{};
        // Where permission bits do not stop writes, an 8-byte file size limit makes the save fail.
        // Otherwise the directory is left with owner read and execute only, so the file cannot be
        // created.
        if (IgnoresPermissions())
            full = std::make_unique<ScopedFileSizeLimit>(8); // as a full disk
        else
        {
            before = std::filesystem::status(dir.Path()).permissions();
            std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
        }
        Close();
        // The permissions are put back so that the second save in this test can write the file.
        if (!full)
            std::filesystem::permissions(dir.Path(), before);
    }
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, u"Unable to Save PortFolio info to Disk File.");
    EXPECT_FALSE(dir.Exists("portfolios.txt"));
    const TextLines expected{"0|FOLIO|A||", "0|SEC|MSFT||", "1|FOLIO|NewFolio 2||",
                             "1|SEC|- comment||Symbol: Not Empty. Use dash as first char for a "
                             "comment row."};
    EXPECT_EQ(store.folioLines, expected);
    EXPECT_EQ(folio, 1);

    // The next close of the dialog saves them.
    dialog = std::make_unique<CFolioEditDlg>(store, folio);
    ASSERT_TRUE(dialog->CreateFromTemplate());
    Close();
    EXPECT_EQ(File(), "0|FOLIO|A||\n0|SEC|MSFT||\n1|FOLIO|NewFolio 2||\n1|SEC|- comment||Symbol: "
                      "Not Empty. Use dash as first char for a comment row.\n");
}

// F1 opens the help file with the desktop's program and counts as handled.
TEST_F(FolioEditTest, F1OpensTheHelpFile)
{
    const std::filesystem::path bin = dir / "bin";
    std::filesystem::create_directory(bin);
    dir.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + (dir / "opened").string() + "\"\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
    Open(kThree, 0);
    PressKey(VK_F1, 0, dialog->folioList.Handle());
    // The opener runs on its own; the dialog does not wait for it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 2 ms for at most 20 seconds, since the opener runs separately from the dialog.
    while (dir.Read("opened").empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(dir.Read("opened"), "Brindle.chm\n");
    EXPECT_FALSE(dialog->IsEnded());
}

// Run modally as the main window does: Enter with no editor open closes.
TEST_F(FolioEditTest, ModalRunClosesOnEnterWithTheOkResult)
{
    store.folioLines = kThree;
    folio = 0;
    CFolioEditDlg modal(store, folio);
    // The posted task runs once DoModal's loop handles messages. It chooses Banks and presses
    // Enter, which ends the dialog with IDOK and saves the file.
    PostTask(
        [&]
        {
            modal.folioList.ChooseItem(1);
            PressKey(VK_RETURN, 0, modal.folioList.Handle());
        });
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(folio, 1);
    EXPECT_TRUE(dir.Exists("portfolios.txt"));
}

} // namespace
