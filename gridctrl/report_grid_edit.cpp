// In-cell editing: the entry points that open a cell's editor (a click, F2,
// Space on an image, or the owner), and the end of an edit as the grid
// handles it before its parent.
#include "gridctrl/report_grid.h"

#include "gridctrl/cell_editor_text.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"

#include <algorithm>

using namespace platform;

// Ctrl or Shift held leaves the click to row selection and returns 0, as does a cell without a
// trait or a locked cell; otherwise the column's trait decides what the click does. GetKeyState is
// negative while the key is down.
int CReportGrid::OnEditClick(int row, int column, POINT point, bool doubleClick)
{
    if (GetKeyState(static_cast<int>(VK_CONTROL)) < 0 ||
        GetKeyState(static_cast<int>(VK_SHIFT)) < 0)
        return 0;
    CColumnTrait* trait = CellTraitAt(row, column);
    if (!trait || trait->IsCellLocked(*this, row, column))
        return 0;
    return trait->OnEditClick(*this, row, column, point, doubleClick);
}

// Returns nullptr for a cell without a trait or for a locked cell, and BeginCellEdit then gives
// up.
std::shared_ptr<Window> CReportGrid::OnCreateEditor(int row, int column, POINT point)
{
    CColumnTrait* trait = CellTraitAt(row, column);
    if (!trait || trait->IsCellLocked(*this, row, column))
        return nullptr;
    return trait->CreateEditor(*this, row, column, point);
}

bool CReportGrid::OnEditDone(int row, int column, Window*, const LVITEM* result)
{
    if (CColumnTrait* trait = CellTraitAt(row, column))
        trait->OnEditEnd(*this, row, column);
    // The trait hears of the end in every case. The result counts only when it carries text or an
    // image other than -1, so a null result, as after the parent refuses, gives false.
    return result &&
           ((result->mask & LVIF_TEXT) || ((result->mask & LVIF_IMAGE) && result->iImage != -1));
}

Window* CReportGrid::BeginCellEdit(int row, int column, POINT point)
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return nullptr;
    // One editor at a time: one still open ends first, accepted.
    if (auto* open = dynamic_cast<CCellEditorText*>(openEditor.get()))
        open->EndEdit(true);
    // The row count is read again after the open editor has ended, before a new editor is made for
    // the row.
    if (row >= GetItemCount())
        return nullptr;
    std::shared_ptr<Window> editor = OnCreateEditor(row, column, point);
    if (!editor || !editor->IsCreated())
        return nullptr;
    // Recorded before the parent is told, so that a parent that ends the edit during the
    // notification is caught by the check below.
    openEditor = editor;
    NMLVDISPINFO info{
        .hdr = {.code = LVN_BEGINLABELEDIT},
        .item = {.mask = LVIF_PARAM, .iItem = row, .iSubItem = column, .lParam = GetItemData(row)}};
    // A parent that returns 1 refuses the edit. The editor moves to closingEditors, which keeps it
    // alive until ReleaseEditor, and it is closed by a posted WM_CLOSE rather than at once.
    if (NotifyParent(info.hdr) == 1)
    {
        OnEditDone(row, column, editor.get(), nullptr);
        closingEditors.push_back(std::move(openEditor));
        openEditor.reset();
        PostMessage(editor->Handle(), WM_CLOSE, 0, 0);
        return nullptr;
    }
    if (openEditor != editor || !editor->IsCreated())
        return nullptr; // the parent ended it meanwhile
    editor->ShowWindow(true);
    SetFocus(editor->Handle());
    return editor.get();
}

// Stores an accepted result: text only where the grid keeps its own texts (not owner data, not a
// callback cell), and an image only when it is not -1. Focus then returns to the grid if the
// editor had it, and the editor is parked in closingEditors.
bool CReportGrid::OnEndLabelEdit(NMLVDISPINFO& info)
{
    const int row = info.item.iItem;
    const int column = info.item.iSubItem;
    if (row >= 0 && row < GetItemCount() && column >= 0 && column < GetColumnCount() &&
        OnEditDone(row, column, openEditor.get(), &info.item))
    {
        if ((info.item.mask & LVIF_TEXT) && !(GetStyle() & LVS_OWNERDATA) &&
            !IsItemTextCallback(row, column))
            SetItemText(row, column, info.item.text);
        if ((info.item.mask & LVIF_IMAGE) && info.item.iImage != -1)
            SetItem(LVITEM{
                .mask = LVIF_IMAGE, .iItem = row, .iSubItem = column, .iImage = info.item.iImage});
    }
    if (openEditor)
    {
        if (openEditor->IsCreated() && GetFocus() == openEditor->Handle() && Handle())
            SetFocus(Handle());
        closingEditors.push_back(std::move(openEditor));
        openEditor.reset();
    }
    // The parent hears of it too, and finds the new text in the cell.
    return false;
}

void CReportGrid::EndOpenEdit()
{
    if (openEditor && openEditor->IsCreated() && GetFocus() == openEditor->Handle() && Handle())
        SetFocus(Handle());
}

// Drops the grid's references to this editor, matched by address, from closingEditors and from
// openEditor.
void CReportGrid::ReleaseEditor(const Window& editor)
{
    std::erase_if(closingEditors,
                  [&](const std::shared_ptr<Window>& held) { return held.get() == &editor; });
    if (openEditor.get() == &editor)
        openEditor.reset();
}
