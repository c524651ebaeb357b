/*
 * Runs the portfolio configuration dialog over the DataStore's folioLines and the active portfolio
 * number, both held by reference. The list box shows one entry per FOLIO line, its index being the
 * portfolio number, and the grid shows the SEC rows of the portfolio in folio. Cell edits are
 * cleaned up in the notify handler and marked in rowsChanged; CommitRows writes them to
 * folioLines, and the handlers that switch, reload or reorder rows call it before they change
 * folioLines or folio, so that edits reach the portfolio they were made in. Closing commits,
 * regroups and saves.
 */
#include "portfolio/folio_edit_dlg.h"

#include "gridctrl/column_trait_edit.h"
#include "platform/process/shell_open.h"
#include "platform/text/case_fold.h"
#include "platform/text/code_page.h"
#include "platform/ui/message_box.h"
#include "portfolio/portfolio_file.h"
#include "portfolio/portfolio_operations.h"
#include "portfolio/shares.h"
#include "res/resource.h"

#include <algorithm>

using namespace platform;

namespace
{

// Grid subitem numbers; subitem 0 is the grid's hidden first column.
constexpr int kSymbolColumn = 1;
constexpr int kPriceColumn = 2;
constexpr int kNotesColumn = 3;
// Shown between the price and the notes.
constexpr int kSharesColumn = 4;
// The data columns in subitem order, used where every cell of a row is widened, copied or swapped.
constexpr int kRowColumns[] = {kSymbolColumn, kPriceColumn, kNotesColumn, kSharesColumn};
// The most characters the editor accepts in a symbol, price or shares cell, and in a notes cell.
constexpr int kCellChars = 30;
constexpr int kNotesChars = 255;

// A typed symbol in upper case. A letter whose upper case lies outside the
// 8-bit range a line keeps (ÿ, µ) stays as typed, so that storing the line
// cannot turn it into another character.
std::u16string SymbolUpperCase(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& c : upper)
        if (const char16_t u = UpperCaseUnit(c); c > 0xFF || u <= 0xFF)
            c = u;
    return upper;
}

// The digits and the first "." of a typed price, in order.
std::u16string PriceDigits(std::u16string_view text)
{
    std::u16string kept;
    bool point = false;
    // "$1,234.5.6" keeps 1, 2, 3, 4, the first ".", 5 and 6, giving "1234.56"; a text with no
    // digit and no point gives an empty string.
    for (char16_t c : text)
    {
        if (c >= u'0' && c <= u'9')
            kept.push_back(c);
        else if (c == u'.' && !point)
        {
            kept.push_back(c);
            point = true;
        }
    }
    return kept;
}

} // namespace

CFolioEditDlg::CFolioEditDlg(DataStore& dataStore, std::int32_t& activeFolio, HWND ownerWindow)
    : CDialogEx(IDD_FOLIO_EDIT, ownerWindow), store(dataStore), folio(activeFolio)
{
    // Binds the three controls and routes each button, the list's selection change and the grid's
    // notifications to their handlers.
    BindControl(IDC_FOLIO_LIST, folioList);
    BindControl(IDC_ROW_GRID, rowGrid);
    BindControl(IDC_FOLIO_NAME, nameEdit);
    OnCommandFrom(IDC_FOLIO_LIST, LBN_SELCHANGE, [this] { OnFolioSelChange(); });
    OnClicked(IDC_SET_NAME, [this] { OnSetName(); });
    OnClicked(IDC_FOLIO_UP, [this] { OnFolioUp(); });
    OnClicked(IDC_FOLIO_DOWN, [this] { OnFolioDown(); });
    OnClicked(IDC_FOLIO_NEW, [this] { OnFolioNew(); });
    OnClicked(IDC_FOLIO_DELETE, [this] { OnFolioDelete(); });
    OnClicked(IDC_ADD_ROW, [this] { OnAddRow(); });
    OnClicked(IDC_DELETE_ROW, [this] { OnDeleteRow(); });
    OnClicked(IDC_ROW_UP, [this] { OnRowUp(); });
    OnClicked(IDC_ROW_DOWN, [this] { OnRowDown(); });
    OnNotifyFrom(IDC_ROW_GRID, [this](LPARAM lParam, LRESULT& answer)
                 { return OnRowGridNotify(lParam, answer); });
}

bool CFolioEditDlg::OnInitDialog()
{
    // The list is filled before the grid is set up, and the columns exist before LoadRows puts
    // text into them.
    CDialogEx::OnInitDialog();
    FillFolioList();
    SetUpRowGrid();
    LoadRows(folio);
    return true;
}

void CFolioEditDlg::FillFolioList()
{
    folioList.ResetContent();
    // A line without "|FOLIO|" adds no entry, so an entry's index counts only the FOLIO lines
    // before it; the name box shows the entry whose index equals folio.
    for (const std::string& line : store.folioLines)
        if (const std::optional<std::string> name = FolioNameOf(line))
        {
            const int index = folioList.AddString(DecodeAnsi(*name));
            if (index == folio)
                nameEdit.SetWindowText(folioList.GetText(index));
        }
    folioList.SetCurSel(folio);
}

void CFolioEditDlg::SetUpRowGrid()
{
    rowGrid.ModifyExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP, 0);
    rowGrid.AddHiddenFirstColumn();
    const auto editable = [](int maxChars)
    {
        auto trait = std::make_unique<CColumnTraitEdit>();
        trait->editOnFirstClick = true;
        trait->maxChars = maxChars;
        return trait;
    };
    rowGrid.AddColumn(kSymbolColumn, u"Symbol", 0, 70, kSymbolColumn, editable(kCellChars));
    rowGrid.AddColumn(kPriceColumn, u"Share Price ", 1, 70, kPriceColumn, editable(kCellChars));
    rowGrid.AddColumn(kNotesColumn, u"Notes", 0, 500, kNotesColumn, editable(kNotesChars));
    rowGrid.AddColumn(kSharesColumn, u"Shares", 1, 70, kSharesColumn, editable(kCellChars));
    // Shows shares before notes while the subitem numbers stay 1 to 4, so the code addresses cells
    // by subitem, not by shown position.
    constexpr int kShownOrder[] = {0, kSymbolColumn, kPriceColumn, kSharesColumn, kNotesColumn};
    rowGrid.SetColumnOrderArray(kShownOrder);
    for (const int column : kRowColumns)
        rowGrid.WidenToCaption(column);
}

void CFolioEditDlg::LoadRows(int n)
{
    // Each SEC line of portfolio n, in list order, becomes one row, with the shares text that
    // shares::OfSecLine finds for it.
    for (const std::size_t position : SecLinePositions(store, static_cast<unsigned>(n)))
        AddRowFromLine(store.folioLines[position], shares::OfSecLine(store.folioLines, position));
    rowGrid.RegroupRows();
    // The grid now matches folioLines, so there is nothing to write back.
    rowsChanged = false;
}

void CFolioEditDlg::AddRowFromLine(std::string_view line, std::string_view sharesText)
{
    // The row is added before the line is checked, so even a bad line leaves a row, with its
    // shares.
    const int row = rowGrid.InsertItem(rowGrid.GetItemCount(), u"r");
    rowGrid.SetItemText(row, kSharesColumn, DecodeAnsi(sharesText));
    if (line.empty())
    {
        AfxMessageBox(u"Bad SEC data in Portfolio's");
        return;
    }
    // Counts "|" separators: in "0|SEC|ABC|12.5|note" field 3 is ABC and field 4 is 12.5, and
    // after the fourth separator field is 5 with "note" in the buffer. Any other count of
    // separators ends with the message.
    int field = 1;
    std::string buffer;
    for (const char c : line)
    {
        if (c != '|')
        {
            buffer.push_back(c);
            continue;
        }
        if (field == 3)
            rowGrid.SetItemText(row, kSymbolColumn, DecodeAnsi(buffer));
        else if (field == 4)
            rowGrid.SetItemText(row, kPriceColumn, DecodeAnsi(buffer));
        buffer.clear();
        ++field;
    }
    if (field == 5)
        rowGrid.SetItemText(row, kNotesColumn, DecodeAnsi(buffer));
    else
        AfxMessageBox(u"Bad SEC data in Portfolio's");
}

void CFolioEditDlg::CommitRows()
{
    // With nothing edited since the last load or write-back, folioLines is left alone.
    if (!rowsChanged)
        return;
    std::vector<SecRowTexts> rows;
    // Rows are read in grid order, so a reordering done in the grid is written as it stands.
    for (int row = 0; row < rowGrid.GetItemCount(); ++row)
        rows.push_back(SecRowTexts{
            rowGrid.GetItemText(row, kSymbolColumn), rowGrid.GetItemText(row, kPriceColumn),
            rowGrid.GetItemText(row, kNotesColumn), rowGrid.GetItemText(row, kSharesColumn)});
    // Writes to the portfolio in folio, so folio must still name the portfolio the rows came from.
    ReplaceSecLines(store.folioLines, folio, rows);
    rowsChanged = false;
}

bool CFolioEditDlg::OnRowGridNotify(LPARAM lParam, LRESULT& answer)
{
    auto& info = NotifyRecord<NMLVDISPINFO>(lParam);
    if (info.hdr.code == LVN_BEGINLABELEDIT)
    {
        // What a refused entry gives back.
        textBeforeEdit = rowGrid.GetItemText(info.item.iItem, info.item.iSubItem);
        // Zero lets the edit begin.
        answer = 0;
        return true;
    }
    // Any other notification is left unhandled.
    if (info.hdr.code != LVN_ENDLABELEDIT)
        return false;
    answer = 0;
    // Only an accepted, changed text; the grid holds it in the cell already.
    if (!(info.item.mask & LVIF_TEXT))
        return true;
    const int row = info.item.iItem;
    const std::u16string typed = rowGrid.GetItemText(row, info.item.iSubItem);
    // A shares edit sets rowsChanged only when it is accepted, unlike the other columns.
    if (info.item.iSubItem == kSharesColumn)
    {
        AcceptShares(row, typed);
        return true;
    }
    rowsChanged = true;
    switch (info.item.iSubItem)
    {
    case kSymbolColumn:
        // An empty symbol becomes the "-No Blanks" marker, and a symbol starting with "-" is kept
        // as typed, not upper-cased.
        if (typed.empty())
            rowGrid.SetItemText(row, kSymbolColumn, u"-No Blanks");
        else if (typed[0] != u'-')
            rowGrid.SetItemText(row, kSymbolColumn, SymbolUpperCase(typed));
        break;
    case kPriceColumn:
        // A non-empty price is cut to digits and one point, which can leave the cell empty; notes,
        // and an emptied price, stay as they are.
        if (!typed.empty())
            rowGrid.SetItemText(row, kPriceColumn, PriceDigits(typed));
        break;
    default:
        break;
    }
    return true;
}

void CFolioEditDlg::AcceptShares(int row, const std::u16string& typed)
{
    // Only spaces and tabs, or nothing, clear the cell, and clearing counts as an edit.
    if (typed.find_first_not_of(u" \t") == std::u16string::npos)
    {
        rowGrid.SetItemText(row, kSharesColumn, u"");
        rowsChanged = true;
        return;
    }
    if (const std::optional<std::int64_t> held = shares::Parse(typed))
    {
        // The parsed value is shown in the form shares::Format gives for it.
        rowGrid.SetItemText(row, kSharesColumn, DecodeAnsi(shares::Format(*held)));
        rowsChanged = true;
        return;
    }
    // The cell keeps what it held; the message shows what was typed.
    rowGrid.SetItemText(row, kSharesColumn, textBeforeEdit);
    std::u16string kept = textBeforeEdit.empty() ? u"stays empty" : u"keeps " + textBeforeEdit;
    AfxMessageBox(u"\"" + typed +
                      u"\" is not a number of shares.\n\nEnter the shares held as a number of 0 "
                      u"or more, with at most 6 decimals (for example 25 or 0.125). The cell " +
                      kept + u".",
                  MB_OK | MB_ICONEXCLAMATION);
}

void CFolioEditDlg::OnFolioSelChange()
{
    // Written back while folio still names the old portfolio; changing folio first would store the
    // rows under the new one.
    CommitRows();
    folio = folioList.GetCurSel();
    nameEdit.SetWindowText(folioList.GetText(folio));
    rowGrid.DeleteAllItems();
    LoadRows(folio);
}

void CFolioEditDlg::OnSetName()
{
    const int selected = folioList.GetCurSel();
    if (selected < 0)
        return;
    // Only the active portfolio can be renamed, since the grid and folio belong to it.
    if (selected != folio)
    {
        AfxMessageBox(u"Selection is not the ActiveFolio");
        return;
    }
    const std::u16string typed = nameEdit.GetWindowText();
    // Cut to kNameChars code units and narrowed to bytes; the edit and the list then show those
    // bytes decoded, which is what the file will hold.
    const std::string name =
        NarrowText(std::u16string_view(typed).substr(0, static_cast<size_t>(kNameChars)));
    const std::u16string shown = DecodeAnsi(name);
    nameEdit.SetWindowText(shown);
    folioList.DeleteString(selected);
    folioList.InsertString(selected, shown);
    folioList.SetCurSel(selected);
    RenamePortfolio(store.folioLines, selected, name);
}

void CFolioEditDlg::MoveFolio(int delta)
{
    const int selected = folioList.GetCurSel();
    const int count = folioList.GetCount();
    // With three entries, moving the first up or the last down is refused.
    if (selected < 0 || selected + delta < 0 || selected + delta > count - 1)
        return;
    // The rows shown move with their portfolio; pending edits stay pending.
    MovePortfolio(store.folioLines, selected, selected + delta, count);
    // folio follows the moved portfolio, and FillFolioList selects it again.
    folio = selected + delta;
    FillFolioList();
}

void CFolioEditDlg::OnFolioUp()
{
    MoveFolio(-1);
}

void CFolioEditDlg::OnFolioDown()
{
    MoveFolio(1);
}

void CFolioEditDlg::AddNewPortfolio()
{
    // The list entry reads "NewFolio " and n + 1, and the grid's single row comes from the last
    // line of folioLines.
    const int n = AddPortfolio(store.folioLines, folioList.GetCount());
    const int index = folioList.AddString(u"NewFolio " + DecodeAnsi(std::to_string(n + 1)));
    folioList.SetCurSel(index);
    nameEdit.SetWindowText(folioList.GetText(index));
    rowGrid.DeleteAllItems();
    AddRowFromLine(store.folioLines.back());
    rowGrid.RegroupRows();
    // Set last, once the grid shows the new portfolio's row.
    folio = n;
}

void CFolioEditDlg::OnFolioNew()
{
    // Pending edits go to the old portfolio before folio moves to the new one.
    CommitRows();
    AddNewPortfolio();
}

void CFolioEditDlg::OnFolioDelete()
{
    int selected = folioList.GetCurSel();
    if (selected < 0)
        return;
    if (AfxMessageBox(folioList.GetText(selected) +
                          u"\n\nSure you want to:\nDELETE this PortFolio?",
                      MB_YESNO) != IDYES)
        return;
    // Pending edits are dropped rather than committed, since their portfolio is gone.
    RemovePortfolioLines(store.folioLines, selected);
    rowsChanged = false; // the deleted portfolio's pending edits go with it
    rowGrid.DeleteAllItems();
    folioList.DeleteString(selected);
    const int remaining = folioList.GetCount();
    // When the last portfolio is deleted, a new one takes its place, so the dialog always has one.
    if (remaining == 0)
    {
        AddNewPortfolio();
        return;
    }
    // Renumbers the portfolios after the deleted one, which now sit one place earlier in the list.
    ShiftPortfolioNumbers(store.folioLines, selected + 1, remaining);
    // Deleting the last of three leaves two, and the selection moves to index 1.
    if (selected == remaining)
        selected = remaining - 1;
    folioList.SetCurSel(selected);
    LoadRows(selected);
    nameEdit.SetWindowText(folioList.GetText(selected));
    folio = selected;
}

void CFolioEditDlg::FocusRow(int row)
{
    rowGrid.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    rowGrid.SetFocusColumn(kSymbolColumn);
}

void CFolioEditDlg::OnAddRow()
{
    // The new line goes into folioLines at once while other grid edits stay pending; the grid row
    // is appended and its symbol cell opened for editing.
    AddRowFromLine(AddSecLine(store.folioLines, folio));
    rowGrid.RegroupRows();
    const int last = rowGrid.GetItemCount() - 1;
    rowGrid.EnsureVisible(last);
    FocusRow(last);
    rowGrid.BeginCellEdit(last, kSymbolColumn, POINT{-1, -1});
}

void CFolioEditDlg::OnDeleteRow()
{
    int row = rowGrid.GetNextItem(-1, LVNI_FOCUSED);
    if (row < 0)
        return;
    const int selected = folioList.GetCurSel();
    // Written back first so the focused row's index matches the SEC line it deletes; the grid is
    // then rebuilt from folioLines.
    CommitRows();
    if (selected >= 0)
        DeleteSecLine(store.folioLines, selected, row);
    rowGrid.DeleteAllItems();
    LoadRows(selected);
    if (rowGrid.GetItemCount() == 0)
    {
        // A portfolio never shows without a row.
        OnAddRow();
        return;
    }
    // Deleting row 2 of three leaves rows 0 and 1, and focus goes to row 1.
    row = std::min(row, rowGrid.GetItemCount() - 1);
    FocusRow(row);
    rowGrid.EnsureVisible(row);
}

void CFolioEditDlg::MoveRow(int delta)
{
    const int row = rowGrid.GetNextItem(-1, LVNI_FOCUSED);
    const int other = row + delta;
    if (row < 0 || other < 0 || other >= rowGrid.GetItemCount())
        return;
    // Written back before the line moves; the grid then swaps the two rows' texts itself instead
    // of reloading, which leaves it equal to folioLines.
    CommitRows();
    MoveSecLine(store.folioLines, folioList.GetCurSel(), row, delta);
    for (const int column : kRowColumns)
    {
        const std::u16string mine = rowGrid.GetItemText(row, column);
        rowGrid.SetItemText(row, column, rowGrid.GetItemText(other, column));
        rowGrid.SetItemText(other, column, mine);
    }
    FocusRow(other);
    // Up also shows the row above the moved one.
    const int shown = delta < 0 ? row - 2 : other;
    if (shown >= 0)
        rowGrid.EnsureVisible(shown);
}

void CFolioEditDlg::OnRowUp()
{
    MoveRow(-1);
}

void CFolioEditDlg::OnRowDown()
{
    MoveRow(1);
}

void CFolioEditDlg::CloseDialog()
{
    // The selected entry becomes the active portfolio setting before its rows are written back.
    folio = folioList.GetCurSel();
    CommitRows();
    // Called with the last list index.
    RegroupPortfolioLines(store.folioLines, folioList.GetCount() - 1);
    // The program's own text, "PortFolio" and all, kept byte for byte.
    if (!SavePortfolios(store))
        AfxMessageBox(u"Unable to Save PortFolio info to Disk File.");
    // The dialog ends with IDOK even when saving failed.
    EndDialog(IDOK);
}

void CFolioEditDlg::OnOK()
{
    CloseDialog();
}

void CFolioEditDlg::OnCancel()
{
    CloseDialog();
}

bool CFolioEditDlg::OnHelpInfo(HELPINFO&)
{
    OpenOrTellOnStandardError(kHelpFileName); // no message box, as in the main window
    // True marks F1 as handled.
    return true;
}
