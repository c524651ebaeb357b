// Redraw of the list view and its paint pass through the custom-draw
// stages.
#include "platform/ui/list_view.h"

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"

#include <algorithm>
#include <numeric>

namespace platform
{

void CListCtrl::Changed()
{
    // While redraw is off, changes are only recorded. Otherwise each change is reported at once as
    // a content change.
    if (!redraw)
    {
        changedWhileOff = true;
        return;
    }
    NotifyChanged(WindowChange::Content);
}

void CListCtrl::LayoutChanged()
{
    // Marks the stored layout invalid, then reports through Changed, so the report is also
    // deferred while redraw is off.
    layoutValid = false;
    Changed();
}

void CListCtrl::OnHeaderChanged()
{
    // Before the window exists there is nothing to clamp or redraw.
    if (!IsCreated())
        return;
    // Resizing or reordering columns can change the content width, so the scroll offset is clamped
    // before the redraw.
    ClampScroll();
    Changed();
}

void CListCtrl::SetRedraw(bool on)
{
    if (redraw == on)
        return;
    redraw = on;
    // Switching redraw back on always reports one content change, whether or not changedWhileOff
    // was set. Switching it off reports nothing.
    if (on)
    {
        changedWhileOff = false;
        NotifyChanged(WindowChange::Content);
    }
}

// The row range is ignored: the whole content is reported changed and the call always returns
// true.
bool CListCtrl::RedrawItems(int, int)
{
    Changed();
    return true;
}

std::u16string CListCtrl::GetEmptyText()
{
    // The parent is asked only when the list has no rows.
    if (!rows.empty())
        return {};
    NMLVEMPTYMARKUP markup{.hdr = {.code = LVN_GETEMPTYMARKUP}};
    // A zero answer from the parent means no empty text is shown.
    if (!NotifyParent(markup.hdr))
        return {};
    // Markup is cut to L_MAX_URL_LENGTH - 1 characters. Example: 3000 characters become 2083.
    if (markup.markup.size() >= static_cast<std::size_t>(L_MAX_URL_LENGTH))
        markup.markup.resize(static_cast<std::size_t>(L_MAX_URL_LENGTH) - 1);
    return std::move(markup.markup);
}

std::u16string CListCtrl::GetToolTipText(POINT point)
{
    LVHITTESTINFO hit{.pt = point};
    // No tip is shown where the point falls on no cell.
    if (SubItemHitTest(hit) < 0)
        return {};
    NMLVGETINFOTIP tip{.hdr = {.code = LVN_GETINFOTIP},
                       .cchTextMax = 1024,
                       .iItem = hit.iItem,
                       .iSubItem = hit.iSubItem,
                       .lParam = rows[static_cast<std::size_t>(hit.iItem)].data};
    // The parent's return value is ignored. An unfilled text gives an empty tip. Longer text is
    // cut to cchTextMax - 1, that is 1023 characters.
    NotifyParent(tip.hdr);
    if (static_cast<int>(tip.text.size()) >= tip.cchTextMax)
        tip.text.resize(static_cast<std::size_t>(tip.cchTextMax - 1));
    return std::move(tip.text);
}

void CListCtrl::Paint(HDC hdc)
{
    if (!hdc)
        return;
    const RECT client = GetClientRect();
    // Header items are drawn in display order, and only those with a width that overlaps the
    // client area horizontally.
    if (HeaderHeight() > 0)
        for (int column : header.GetOrderArray())
        {
            RECT clientRect;
            header.GetItemRect(column, clientRect);
            if (clientRect.right > 0 && clientRect.left < client.right && clientRect.Width() > 0)
                hdc->HeaderItem(column, clientRect, header.ItemText(column),
                                header.ItemFormat(column));
        }
    // With no rows, only the header and the empty text are drawn.
    if (rows.empty())
    {
        const std::u16string emptyText = GetEmptyText();
        if (!emptyText.empty())
            hdc->EmptyText(emptyText, RECT{0, BodyTop(), client.right, client.bottom});
        return;
    }
    const int top = BodyTop();
    if (!groupView)
    {
        // Example: rowHeight 20, scrollY 40, body height 100. The first row is 2, five rows are
        // visible (the count rounds up), so rows 2 to 6 are painted.
        const int first = scrollY / rowHeight;
        const int visible = (client.bottom - top + rowHeight - 1) / rowHeight;
        PaintRows(hdc, first, std::min(GetItemCount(), first + visible));
        return;
    }
    // Only what lies in the visible band: groups and shown rows are laid
    // out from the top down.
    const GroupLayout& lines = Layout();
    const int bandTop = scrollY;
    const int bandBottom = scrollY + (client.bottom - top);
    // Needs groupTop in ascending order; it yields the first group whose header ends below
    // bandTop. Example: header height 24, bandTop 100. A group at 80 (ending at 104) is painted;
    // one at 76 (ending at 100) is skipped.
    const auto firstGroup =
        std::upper_bound(lines.groupTop.begin(), lines.groupTop.end(), bandTop - groupHeaderHeight);
    // Bands stretch to the content's right edge when that lies beyond the client area, so they
    // cover scrolled-in columns.
    const int right = std::max(client.right, ContentWidth() - scrollX);
    for (auto it = firstGroup; it != lines.groupTop.end() && *it < bandBottom; ++it)
    {
        // groups and groupTop share their index.
        const Group& group = groups[static_cast<std::size_t>(it - lines.groupTop.begin())];
        const int y = *it + top - scrollY;
        // A subtitle shows after the header text, on the same line.
        const std::u16string headerText = group.info.subtitle.empty()
                                              ? group.info.header
                                              : group.info.header + u"   " + group.info.subtitle;
        hdc->GroupHeader(group.info.iGroupId, RECT{-scrollX, y, right, y + groupHeaderHeight},
                         headerText, group.info.state);
    }
    std::vector<int> shown;
    // Rows follow display order from the first one shown at bandTop. The loop stops at the first
    // row whose top lies at or below the band's bottom.
    for (std::size_t position = FirstShownFrom(bandTop);
         position < lines.order.size() &&
         lines.rowTop[static_cast<std::size_t>(lines.order[position])] < bandBottom;
         ++position)
        shown.push_back(lines.order[position]);
    PaintRowList(hdc, shown);
}

void CListCtrl::PaintRows(HDC hdc, int first, int last)
{
    // The range is clamped to the list, and an empty range paints nothing.
    first = std::max(0, first);
    last = std::min(last, GetItemCount());
    if (first >= last)
        return;
    std::vector<int> list(static_cast<std::size_t>(last - first));
    std::iota(list.begin(), list.end(), first);
    if (groupView)
        std::erase_if(list, [&](int row) { return RowTop(row) == kHiddenRow; });
    PaintRowList(hdc, list);
}

// What stays the same for every row of one paint pass.
struct CListCtrl::PaintPass
{
    // A column's place in display order.
    struct Column
    {
        int index;
        int left;
        int right;
        int format;
    };

    // The target every row and cell is drawn into.
    HDC hdc;
    // True only when the list window exists and has the focus.
    bool focused;
    // Selected rows are highlighted only when the list is focused or has LVS_SHOWSELALWAYS.
    bool showSelection;
    bool fullRow;
    bool checkBoxes;
    COLORREF highlightText;
    COLORREF highlightBack;
    std::vector<Column> columns;
    // In client coordinates, after horizontal scrolling.
    int right; // where the last column ends
    // Set from the pre-paint answer's CDRF_NOTIFYITEMDRAW bit.
    bool notifyRows;
    // One record reused for every stage of the pass. Its fields are rewritten before each
    // notification.
    NMLVCUSTOMDRAW draw;
    // Reused for every cell; PaintCell sets each field it draws with.
    PaintedCell cell;
};

void CListCtrl::PaintRowList(HDC hdc, std::span<const int> rowList)
{
    if (!hdc)
        return;
    // paintParent holds the parent only while the pass runs; it is reset to null at the end.
    paintParent = FromHandle(GetParent());
    PaintPass pass{};
    pass.hdc = hdc;
    pass.focused = GetFocus() == Handle() && Handle();
    pass.showSelection = pass.focused || (GetStyle() & LVS_SHOWSELALWAYS);
    pass.fullRow = (extendedStyle & LVS_EX_FULLROWSELECT) != 0;
    pass.checkBoxes = (extendedStyle & LVS_EX_CHECKBOXES) != 0;
    // Focused selections use the highlight colours; unfocused ones, shown through
    // LVS_SHOWSELALWAYS, use button text on button face.
    pass.highlightText = GetSysColor(pass.focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    pass.highlightBack = GetSysColor(pass.focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    pass.columns.reserve(header.GetOrderArray().size());
    // Column edges start at -scrollX and add widths in display order. Example: scrollX 30, widths
    // 100 and 50 give [-30, 70], [70, 120], and right = 120.
    int x = -scrollX;
    for (int index : header.GetOrderArray())
    {
        const int width = header.ItemWidth(index);
        pass.columns.push_back(
            PaintPass::Column{index, x, x + width, header.ItemFormat(index) & HDF_JUSTIFYMASK});
        x += width;
    }
    pass.right = x;

    const RECT client = GetClientRect();
    NMLVCUSTOMDRAW& draw = pass.draw;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.hdc = hdc;
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    draw.nmcd.rc = client;
    // A CDRF_SKIPDEFAULT answer to pre-paint means no rows are painted and no post-paint is sent.
    const LRESULT control = NotifyParent(draw.nmcd.hdr);
    if (!(control & CDRF_SKIPDEFAULT))
    {
        pass.notifyRows = (control & CDRF_NOTIFYITEMDRAW) != 0;
        for (int row : rowList)
            PaintRow(pass, row);
        if (control & CDRF_NOTIFYPOSTPAINT)
        {
            draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
            draw.nmcd.rc = client;
            NotifyParent(draw.nmcd.hdr);
        }
    }
    paintParent = nullptr;
}

void CListCtrl::PaintRow(PaintPass& pass, int row)
{
    NMLVCUSTOMDRAW& draw = pass.draw;
    const Row& stored = rows[static_cast<std::size_t>(row)];
    // All coordinates come from RowTop, so the same code serves flat view and group view.
    const int top = RowTop(row);
    const RECT bounds{-scrollX, top, pass.right, top + rowHeight};
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = static_cast<UINT_PTR>(row);
    draw.nmcd.uItemState = ((stored.state & LVIS_SELECTED) ? CDIS_SELECTED : 0u) |
                           ((stored.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0u);
    draw.nmcd.lItemlParam = stored.data;
    draw.nmcd.rc = bounds;
    // Colours and font are reset for each row, so one row's custom-draw choices don't carry over
    // to the next.
    draw.clrText = CLR_DEFAULT;
    draw.clrTextBk = CLR_DEFAULT;
    draw.iSubItem = 0;
    draw.font = nullptr;
    // Without item notifications, the row is drawn with default handling.
    const LRESULT item = pass.notifyRows ? NotifyParent(draw.nmcd.hdr) : CDRF_DODEFAULT;
    if (item & CDRF_SKIPDEFAULT)
        return;
    // The row's state as the parent left it, for each of its cells.
    const UINT rowState = draw.nmcd.uItemState;
    for (std::size_t column = 0; column < pass.columns.size(); ++column)
        PaintCell(pass, row, column, rowState, (item & CDRF_NOTIFYSUBITEMDRAW) != 0);
    // The focus rectangle is drawn only when the row has the focus state and the list itself has
    // focus.
    if ((rowState & CDIS_FOCUS) && pass.focused)
        pass.hdc->FocusRect(bounds);
    if (item & CDRF_NOTIFYPOSTPAINT)
    {
        // uItemState and rc are restored, because the cell stages overwrote them.
        draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        draw.nmcd.uItemState = rowState;
        draw.nmcd.rc = bounds;
        draw.iSubItem = 0;
        NotifyParent(draw.nmcd.hdr);
    }
}

// Draws one cell: sends its sub-item pre-paint, fills pass.cell from the row, the column and the
// parent's answer, draws it, then sends post-paint when asked.
void CListCtrl::PaintCell(PaintPass& pass, int row, std::size_t columnAt, UINT rowState,
                          bool notifyCells)
{
    NMLVCUSTOMDRAW& draw = pass.draw;
    const PaintPass::Column& column = pass.columns[columnAt];
    const int top = RowTop(row);
    // Colours a cell handler sets stay in draw for the row's later cells, because they are reset
    // only once per row.
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    draw.nmcd.uItemState = rowState;
    draw.nmcd.rc = RECT{column.left, top, column.right, top + rowHeight};
    draw.iSubItem = column.index;
    const LRESULT sub = notifyCells ? NotifyParent(draw.nmcd.hdr) : CDRF_DODEFAULT;
    if (sub & CDRF_SKIPDEFAULT)
        return;
    const Row& stored = rows[static_cast<std::size_t>(row)];
    const Cell* storedCell = FindCell(row, column.index);
    PaintedCell& cell = pass.cell;
    cell.row = row;
    cell.subItem = column.index;
    cell.rect = draw.nmcd.rc;
    cell.text = CellText(row, column.index, storedCell);
    cell.format = column.format;
    cell.image = storedCell ? storedCell->image : -1;
    cell.font = draw.font;
    // -1 means no check box. Otherwise the value is 1 when the state image is 2 (checked) and 0
    // when it is not. Only subitem 0 carries a box, wherever that column is in display order.
    cell.checkState = column.index == 0 && pass.checkBoxes
                          ? ((stored.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2))
                          : -1;
    // Uses the state after the cell notification, so the parent can clear CDIS_SELECTED to
    // suppress the highlight. Without full-row select, only subitem 0 is highlighted.
    cell.highlighted = (draw.nmcd.uItemState & CDIS_SELECTED) && pass.showSelection &&
                       (pass.fullRow || column.index == 0);
    if (cell.highlighted)
    {
        cell.textColour = pass.highlightText;
        cell.backColour = pass.highlightBack;
    }
    else
    {
        // The colours the parent chose for the row or this cell, else the list's.
        cell.textColour = draw.clrText == CLR_DEFAULT ? textColour : draw.clrText;
        // A background of CLR_NONE falls back to the list's own background, as CLR_DEFAULT does.
        cell.backColour = draw.clrTextBk == CLR_DEFAULT || draw.clrTextBk == CLR_NONE
                              ? textBackColour
                              : draw.clrTextBk;
    }
    pass.hdc->Cell(cell);
    if (sub & CDRF_NOTIFYPOSTPAINT)
    {
        draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
        NotifyParent(draw.nmcd.hdr);
    }
}

} // namespace platform
