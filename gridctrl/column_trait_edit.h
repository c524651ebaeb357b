// A column whose cells the user edits in place: a click (the first one with
// editOnFirstClick, otherwise one on the focus cell) or F2 opens a
// CCellEditorText over the cell, with the column's edit style and text
// limit.
#pragma once

#include "gridctrl/column_trait_image.h"

class CCellEditorText;

class CColumnTraitEdit : public CColumnTraitImage
{
public:
    // Window styles of the editor: a border, the selection kept visible and
    // horizontal scrolling.
    static constexpr platform::DWORD kDefaultEditStyle = 0x00800000 | 0x100 | 0x80;

    // 1 for a single click on a valid cell with editOnFirstClick, or on the
    // focus cell of the focused row; otherwise as the image column decides.
    int OnEditClick(CReportGrid& grid, int row, int column, platform::POINT point,
                    bool doubleClick) override;
    // The text editor from the keyboard or for a point in the cell's text
    // area; the image handling for a point on its image; otherwise none.
    std::shared_ptr<platform::Window> CreateEditor(CReportGrid& grid, int row, int column,
                                                   platform::POINT point) override;
    // The editor over the cell's text area, filled with the cell's text,
    // all of it selected.
    virtual std::shared_ptr<platform::Window> CreateTextEditor(CReportGrid& grid, int row,
                                                               int column);
    // Makes the editor window, a child of the grid; none when it cannot be
    // created.
    virtual std::shared_ptr<CCellEditorText> CreateEditorWindow(CReportGrid& grid, int row,
                                                                int column, platform::DWORD style,
                                                                const platform::RECT& rect);

    bool editOnFirstClick = false;
    platform::DWORD editStyle = kDefaultEditStyle;
    int maxChars = -1;
};
