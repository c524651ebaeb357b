// The paint interface of the list view: what a paint pass draws into. A
// backend puts the cells, header items and group headers on screen; tests
// record them.
#pragma once

#include "platform/ui/win_types.h"

#include <string>
#include <string_view>

namespace platform
{

// A font a custom-draw handler selects for a row or a cell. Height in
// pixels (0: the list's own); weight 400 normal, 700 bold.
struct CellFont
{
    std::u16string face;
    int height = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const CellFont&, const CellFont&) = default;
};

// One cell as a paint pass hands it over, with its final colours.
struct PaintedCell
{
    int row = -1;
    int subItem = -1; // column index
    RECT rect;        // in the list's client area
    std::u16string_view text;
    int format = 0; // LVCFMT_* alignment of the column
    int image = -1;
    COLORREF textColour = 0; // as drawn, selection highlight included
    COLORREF backColour = 0;
    bool highlighted = false;       // drawn with the selection colours
    const CellFont* font = nullptr; // nullptr: the list's font
    int checkState = -1;            // a check box before the text: 0 clear, 1 ticked
};

// What a paint pass draws into: the device context of this layer.
class PaintTarget
{
public:
    virtual ~PaintTarget() = default;
    virtual void Cell(const PaintedCell&) {}
    // A dotted focus rectangle.
    virtual void FocusRect(const RECT&) {}
    // The text of an empty list, centred in `rect`.
    virtual void EmptyText(std::u16string_view, const RECT&) {}
    // A header item (column index) at `rect`; format carries the sort arrows.
    virtual void HeaderItem(int /*column*/, const RECT&, std::u16string_view /*text*/,
                            int /*format*/)
    {
    }
    // A group's header band; its collapse button (when the group can
    // collapse) lies at GroupButtonRect of the band.
    virtual void GroupHeader(int /*groupId*/, const RECT&, std::u16string_view /*header*/,
                             UINT /*state*/)
    {
    }
};
using HDC = PaintTarget*;

// Where the small parts of a list lie: a group's collapse button at the left
// of its header band, a row's check box at the left of its first cell (the
// text follows it). Painting and hit testing use the same places.
inline constexpr int kGroupButtonSize = 16;
inline constexpr int kCheckBoxSize = 13;
inline constexpr int kPartMargin = 4;

constexpr RECT GroupButtonRect(const RECT& band)
{
    const int top = band.top + (band.Height() - kGroupButtonSize) / 2;
    return RECT{band.left + kPartMargin, top, band.left + kPartMargin + kGroupButtonSize,
                top + kGroupButtonSize};
}

constexpr RECT CheckBoxRect(const RECT& cell)
{
    const int top = cell.top + (cell.Height() - kCheckBoxSize) / 2;
    return RECT{cell.left + kPartMargin, top, cell.left + kPartMargin + kCheckBoxSize,
                top + kCheckBoxSize};
}

inline void DrawFocusRect(HDC hdc, const RECT& rect)
{
    if (hdc)
        hdc->FocusRect(rect);
}

} // namespace platform
