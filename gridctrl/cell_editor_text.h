// The in-place text editor of one grid cell: an edit field over the cell.
// Enter accepts (and is used up), Escape cancels (used up), Tab accepts and
// goes on to the dialog, a turn of the mouse wheel or the loss of the focus
// accepts. Ending, once, tells the grid's parent LVN_ENDLABELEDIT, with the
// text only when the edit was accepted and the text was changed, and then
// asks the editor to close; the grid holds the editor until it has closed.
#pragma once

#include "platform/ui/edit.h"

#include <memory>
#include <string>

class CCellEditorText : public platform::CEdit, public std::enable_shared_from_this<CCellEditorText>
{
public:
    CCellEditorText(int row, int column);

    int Row() const { return row; }
    int Column() const { return column; }
    bool IsEnded() const { return ended; }
    bool IsModified() const { return modified; }

    // Puts the cell's text in: the change that filling in makes is not the
    // user's.
    void FillText(std::u16string cellText);

    // Ends the edit, accepting or cancelling; only the first call counts.
    void EndEdit(bool accept);

    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;
    bool PreTranslateMessage(const platform::MSG& msg) override;

protected:
    void OnTextChanged() override;

private:
    int row;
    int column;
    bool ended = false;
    bool modified = false;
    bool firstChange = true;
};
