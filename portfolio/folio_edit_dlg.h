// The Portfolio Config dialog (template 132): the user creates, deletes,
// renames and reorders portfolios, and edits the rows of the active one in
// place in a grid. It works on folioLines directly; cell edits stay in the
// grid until they are written back (CommitRows), which every handler that
// leaves the rows does first. However it closes ("Close", Escape, the close
// box), it writes the rows back, regroups the lines and saves
// portfolios.txt, and ends with the OK result.
#pragma once

#include "datastore/data_store.h"
#include "gridctrl/report_grid_groups.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"

#include <cstdint>
#include <string>
#include <string_view>

class CFolioEditDlg : public platform::CDialogEx
{
public:
    // The most characters of a portfolio name.
    static constexpr int kNameChars = 30;

    // `activeFolio` is the setting of the active portfolio, changed as the
    // selection changes.
    CFolioEditDlg(DataStore& dataStore, std::int32_t& activeFolio, platform::HWND ownerWindow = {});

    bool OnInitDialog() override;
    // Both close the dialog, saving.
    void OnOK() override;
    void OnCancel() override;
    // F1: the help file.
    bool OnHelpInfo(platform::HELPINFO& info) override;

    // Appends the rows of portfolio n to the grid (which callers empty
    // first); the rows are then as folioLines has them.
    void LoadRows(int n);
    // Appends one grid row from a SEC line and the shares it holds; a line
    // without exactly four separators shows as far as it goes, with a
    // message.
    void AddRowFromLine(std::string_view line, std::string_view sharesText = {});
    // Writes edited rows back into folioLines as the active portfolio's.
    void CommitRows();

    // The handlers, as the controls call them.
    void OnFolioSelChange();
    void OnSetName();
    void OnFolioUp();
    void OnFolioDown();
    void OnFolioNew();
    void OnFolioDelete();
    void OnAddRow();
    void OnDeleteRow();
    void OnRowUp();
    void OnRowDown();

    bool RowsChanged() const { return rowsChanged; }

    platform::CListBox folioList;
    CReportGridGroups rowGrid;
    platform::CEdit nameEdit;

private:
    // The end of a cell edit, after the grid has stored an accepted text.
    bool OnRowGridNotify(platform::LPARAM lParam, platform::LRESULT& answer);
    // A typed number of shares: stored in its shortest form, or refused
    // with a message that names it, the cell keeping its old text.
    void AcceptShares(int row, const std::u16string& typed);
    void FillFolioList();
    void SetUpRowGrid();
    void MoveFolio(int delta);
    void MoveRow(int delta);
    // The steps of "New" after its write-back.
    void AddNewPortfolio();
    void CloseDialog();
    void FocusRow(int row);

    DataStore& store;
    std::int32_t& folio;
    bool rowsChanged = false;
    std::u16string textBeforeEdit;
};
