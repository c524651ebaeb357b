/*
 * Holds the in-place text editor that a report grid places over one cell, and drives its single
 * end. Keyboard, focus and mouse-wheel input arrive through PreTranslateMessage and WindowProc,
 * and each of them calls EndEdit. EndEdit sends LVN_ENDLABELEDIT to the grid's parent through the
 * grid, then posts WM_CLOSE to the editor. WM_CLOSE destroys the window and hands the object back
 * to the grid with ReleaseEditor. The ended flag makes every path after the first do nothing, and
 * a shared pointer keeps the object alive until each handler returns.
 */
#include "gridctrl/cell_editor_text.h"

#include "gridctrl/report_grid.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"

using namespace platform;

CCellEditorText::CCellEditorText(int editRow, int editColumn) : row(editRow), column(editColumn) {}

void CCellEditorText::FillText(std::u16string cellText)
{
    SetWindowText(std::move(cellText));
    // Once the text is filled in, every later change counts as the user's; without this call, the
    // first change is not counted.
    firstChange = false;
}

void CCellEditorText::OnTextChanged()
{
    CEdit::OnTextChanged();
    // Only the first change notification is passed over; each later one marks the edit as
    // modified.
    if (firstChange)
        firstChange = false;
    else
        modified = true;
}

void CCellEditorText::EndEdit(bool accept)
{
    if (ended)
        return;
    ended = true;
    // The grid forgets the editor while the parent hears of the end; the
    // object stays until this call is over.
    const std::shared_ptr<CCellEditorText> self = weak_from_this().lock();
    std::u16string typed = GetWindowText();
    ShowWindow(false);
    NMLVDISPINFO info{.hdr = {.code = LVN_ENDLABELEDIT},
                      .item = {.iItem = row, .iSubItem = column}};
    // Without LVIF_TEXT in the mask, the parent gets the row and column but no text, which covers
    // both a cancel and an accepted edit that changed nothing.
    if (accept && modified)
    {
        info.item.mask = LVIF_TEXT;
        info.item.text = std::move(typed);
    }
    if (auto* grid = dynamic_cast<CReportGrid*>(FromHandle(GetParent())))
        grid->NotifyParent(info.hdr);
    // Closing is posted rather than done here, so the window and the object outlive the calls that
    // are still on the stack.
    if (IsCreated())
        PostMessage(Handle(), WM_CLOSE, 0, 0);
}

bool CCellEditorText::PreTranslateMessage(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || ended)
        return false;
    const std::shared_ptr<CCellEditorText> self = weak_from_this().lock();
    switch (msg.wParam)
    {
    case VK_RETURN:
        // A multi-line field that wants Enter keeps the key as a line break.
        if (GetStyle() & ES_WANTRETURN)
            return false;
        EndEdit(true);
        return true;
    case VK_ESCAPE:
        EndEdit(false);
        return true;
    case VK_TAB:
    {
        // The key goes on to the dialog, from the grid, which has the focus
        // back by now.
        const HWND grid = GetParent();
        EndEdit(true);
        // The Tab is passed on again as though the grid had received it, so that dialog navigation
        // moves on from the grid.
        platform::PreTranslateMessage(MSG{grid, msg.message, msg.wParam, msg.lParam});
        return true;
    }
    default:
        return false;
    }
}

LRESULT CCellEditorText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // ReleaseEditor during WM_CLOSE may drop the grid's hold; this keeps the object alive until
    // the handler returns.
    const std::shared_ptr<CCellEditorText> self = weak_from_this().lock();
    switch (message)
    {
    case WM_KILLFOCUS:
    {
        // Focus handling finishes before the edit is accepted.
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        EndEdit(true);
        return result;
    }
    case WM_MOUSEWHEEL:
        EndEdit(true);
        // The wheel ends the edit, and the message still reaches the edit control.
        break;
    case WM_CLOSE:
    {
        // The grid lets go of the object once its window is gone.
        const HWND grid = GetParent();
        // The parent handle is read before Destroy, while the window still has a parent.
        Destroy();
        if (auto* owner = dynamic_cast<CReportGrid*>(FromHandle(grid)))
            owner->ReleaseEditor(*this);
        return 0;
    }
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
