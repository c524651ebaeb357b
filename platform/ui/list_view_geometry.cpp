// Geometry of the list view: row positions (in group view after the
// group layout), scrolling, item rectangles and hit testing.
#include "platform/ui/list_view.h"

#include <algorithm>

namespace platform
{

// With LVS_NOCOLUMNHEADER the rows start at client y 0. BodyTop returns this value, so every row
// position, scroll limit and hit test moves with it.
int CListCtrl::HeaderHeight() const
{
    return (GetStyle() & LVS_NOCOLUMNHEADER) ? 0 : header.Height();
}

// The height is kept at 1 or more because it divides scroll positions and hit-test offsets. The
// scroll goes back to 0 because, outside group view, scrollY must be a whole number of rows. For
// example, 40 is a whole number of rows at height 20 but not at height 30.
void CListCtrl::SetRowHeight(int pixels)
{
    rowHeight = std::max(1, pixels);
    scrollY = 0;
    LayoutChanged();
}

void CListCtrl::SetGroupHeaderHeight(int pixels)
{
    groupHeaderHeight = std::max(1, pixels);
    LayoutChanged();
}

// Builds and caches content positions. Each group, in display order, gets a header band, then its
// rows in row order. For example, with a header of 28, a row height of 20 and rows 0:A, 1:B, 2:A,
// group A starts at 0, rows 0 and 2 sit at 28 and 48, group B starts at 68, row 1 sits at 96, and
// the height is 116.
const CListCtrl::GroupLayout& CListCtrl::Layout() const
{
    if (layoutValid)
        return layout;
    // The rows of each group in row order, linked through `next`: one walk
    // over the rows, however many groups there are.
    constexpr int kNone = -1;
    std::vector<int> first(groups.size(), kNone);
    std::vector<int> last(groups.size(), kNone);
    std::vector<int> next(rows.size(), kNone);
    int lastId = I_GROUPIDNONE;
    int lastGroup = -1;
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        const int id = rows[r].groupId;
        // FindGroup runs only when the id differs from the previous row's, so a run of rows in one
        // group costs one lookup. The first row always looks up, because lastGroup starts at -1.
        if (id != lastId || lastGroup < 0)
        {
            lastId = id;
            lastGroup = FindGroup(id);
        }
        if (lastGroup < 0)
            continue;
        const std::size_t g = static_cast<std::size_t>(lastGroup);
        // Adds row r to the end of group g's chain, linking it from the group's previous last row.
        if (first[g] == kNone)
            first[g] = static_cast<int>(r);
        else
            next[static_cast<std::size_t>(last[g])] = static_cast<int>(r);
        last[g] = static_cast<int>(r);
    }
    // Rows without a known group, and rows of collapsed groups, keep -1 and stay out of `order`.
    layout.rowTop.assign(rows.size(), -1);
    layout.groupTop.assign(groups.size(), 0);
    layout.order.clear();
    int y = 0;
    for (std::size_t g = 0; g < groups.size(); ++g)
    {
        layout.groupTop[g] = y;
        y += groupHeaderHeight;
        // A collapsed group keeps its header band but places none of its rows.
        if (groups[g].info.state & LVGS_COLLAPSED)
            continue;
        for (int r = first[g]; r != kNone; r = next[static_cast<std::size_t>(r)])
        {
            layout.rowTop[static_cast<std::size_t>(r)] = y;
            layout.order.push_back(r);
            y += rowHeight;
        }
    }
    // This total is what ContentHeight reports in group view.
    layout.height = y;
    layoutValid = true;
    return layout;
}

// groupTop rises strictly, because each group adds at least one pixel of header, so upper_bound
// applies. With tops {0, 68} and a header of 28, y 70 gives group 1, while y 40 lies under group
// 0's header and gives -1.
int CListCtrl::GroupHeaderAt(int contentY) const
{
    const std::vector<int>& tops = Layout().groupTop;
    // The last group whose header starts at or above the point.
    const auto after = std::upper_bound(tops.begin(), tops.end(), contentY);
    if (after == tops.begin())
        return -1;
    const int index = static_cast<int>(after - tops.begin()) - 1;
    return contentY < tops[static_cast<std::size_t>(index)] + groupHeaderHeight ? index : -1;
}

// partition_point needs the predicate to be true and then false along `order`; this holds because
// rowTop increases in display order. The result is order.size() when every shown row ends at or
// above y.
std::size_t CListCtrl::FirstShownFrom(int contentY) const
{
    const GroupLayout& lines = Layout();
    // Shown rows lie in display order from the top down.
    const auto found = std::partition_point(
        lines.order.begin(), lines.order.end(),
        [&](int row)
        { return lines.rowTop[static_cast<std::size_t>(row)] + rowHeight <= contentY; });
    return static_cast<std::size_t>(found - lines.order.begin());
}

// The first row ending below y holds y only if it starts at or above it. Otherwise y lies in a
// group header or an empty gap.
int CListCtrl::ShownRowAt(int contentY) const
{
    const GroupLayout& lines = Layout();
    const std::size_t position = FirstShownFrom(contentY);
    if (position >= lines.order.size())
        return -1;
    const int row = lines.order[position];
    return lines.rowTop[static_cast<std::size_t>(row)] <= contentY ? row : -1;
}

// Outside group view every row is shown, with no header bands.
int CListCtrl::ContentHeight() const
{
    return groupView ? Layout().height : GetItemCount() * rowHeight;
}

// In group view the row must be a valid index, because rowTop is indexed directly. kHiddenRow is
// INT_MIN / 2, so adding a row height to it cannot overflow.
int CListCtrl::RowTop(int row) const
{
    if (!groupView)
        return BodyTop() + row * rowHeight - scrollY;
    const int top = Layout().rowTop[static_cast<std::size_t>(row)];
    return top < 0 ? kHiddenRow : BodyTop() + top - scrollY;
}

// Outside group view the vertical limit is rounded up to a whole row, so the last row can be
// scrolled fully into view. For example, 10 rows of 20 with a page of 130 give a limit of 70,
// which rounds up to 80.
void CListCtrl::ClampScroll()
{
    const RECT client = GetClientRect();
    const int pageHeight = std::max(0, client.bottom - BodyTop());
    int maxY = std::max(0, ContentHeight() - pageHeight);
    if (!groupView)
        maxY = (maxY + rowHeight - 1) / rowHeight * rowHeight;
    const int maxX = std::max(0, ContentWidth() - client.right);
    const int newX = std::clamp(scrollX, 0, maxX);
    const int newY = std::clamp(scrollY, 0, maxY);
    scrollX = newX;
    scrollY = newY;
    // Keeps the headings' offset equal to the cells' offset.
    header.SetScrollOffset(scrollX);
}

// Outside group view dy is truncated toward zero to whole rows, so 35 and -35 become 20 and -20 at
// a row height of 20. Changed fires only if the clamped position really moved; the result is
// always true.
bool CListCtrl::Scroll(int dx, int dy)
{
    if (!groupView)
        dy = dy / rowHeight * rowHeight;
    const int oldX = scrollX;
    const int oldY = scrollY;
    scrollX += dx;
    scrollY += dy;
    ClampScroll();
    if (scrollX != oldX || scrollY != oldY)
        Changed();
    return true;
}

int CListCtrl::GetTopIndex() const
{
    if (rows.empty())
        return 0;
    // Capped at the last row, since the scroll limit can round past the content.
    if (!groupView)
        return std::min(scrollY / rowHeight, GetItemCount() - 1);
    const GroupLayout& lines = Layout();
    const std::size_t position = FirstShownFrom(scrollY);
    // This is the first row whose bottom is below the scroll, or 0 when no row is shown.
    return position < lines.order.size() ? lines.order[position] : 0;
}

int CListCtrl::GetCountPerPage() const
{
    // Counts whole rows only, and ignores group headers. For example, a bottom of 230 and a header
    // of 24 give 206 / 20 = 10.
    return std::max(0, (GetClientRect().bottom - BodyTop()) / rowHeight);
}

bool CListCtrl::EnsureVisible(int row)
{
    if (!ValidRow(row))
        return false;
    const int top = RowTop(row);
    // A row that group view does not show cannot be scrolled to.
    if (top == kHiddenRow)
        return false;
    const int bodyTop = BodyTop();
    const int bottom = GetClientRect().bottom;
    if (top < bodyTop)
        Scroll(0, top - bodyTop);
    else if (top + rowHeight > bottom)
    {
        int delta = top + rowHeight - bottom;
        if (!groupView)
            delta = (delta + rowHeight - 1) / rowHeight * rowHeight;
        Scroll(0, delta);
    }
    return true;
}

bool CListCtrl::GetItemRect(int row, RECT& itemRect, int part) const
{
    if (!ValidRow(row))
        return false;
    const int top = RowTop(row);
    if (part == LVIR_BOUNDS)
    {
        // The whole row spans all columns, starting at -scrollX in client coordinates.
        itemRect = RECT{-scrollX, top, ContentWidth() - scrollX, top + rowHeight};
        return true;
    }
    // The label: the cell of the first column.
    return GetSubItemRect(row, 0, itemRect, part);
}

bool CListCtrl::GetSubItemRect(int row, int column, RECT& cellRect, int part) const
{
    if (!ValidRow(row) || !ValidColumn(column))
        return false;
    RECT columnRect;
    header.GetItemRect(column, columnRect);
    const int top = RowTop(row);
    cellRect = RECT{columnRect.left, top, columnRect.right, top + rowHeight};
    if (part == LVIR_BOUNDS)
        return true;
    // A cell that shows an image has it at its left, the text after it.
    const bool showsImage =
        GetItemImage(row, column) >= 0 && (column == 0 || (extendedStyle & LVS_EX_SUBITEMIMAGES));
    const int imageRight =
        std::min(cellRect.right, cellRect.left + (showsImage ? kSmallImageWidth : 0));
    if (part == LVIR_ICON)
        cellRect.right = imageRight;
    else
        cellRect.left = imageRight;
    return true;
}

// Returns the row, or -1 when the point is outside the body, in a group header or on no cell.
int CListCtrl::HitTest(LVHITTESTINFO& info) const
{
    SubItemHitTest(info);
    return info.iItem;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO& info) const
{
    info.flags = 0;
    info.iItem = -1;
    info.iSubItem = -1;
    info.iGroup = -1;
    const POINT p = info.pt;
    const RECT client = GetClientRect();
    // These flags combine, so a point above and to the left of the body gets both. Any of them
    // ends the test with nothing hit. A point over the header counts as above.
    if (p.y < BodyTop())
        info.flags |= LVHT_ABOVE;
    if (p.y >= client.bottom)
        info.flags |= LVHT_BELOW;
    if (p.x < 0)
        info.flags |= LVHT_TOLEFT;
    if (p.x >= client.right)
        info.flags |= LVHT_TORIGHT;
    if (info.flags)
        return -1;

    int row = -1;
    if (!groupView)
    {
        // p.y is at least BodyTop here, so the division never sees a negative value. For example,
        // y 70, a header of 24, a scroll of 40 and a row height of 20 give row 86 / 20 = 4.
        const int candidate = (p.y - BodyTop() + scrollY) / rowHeight;
        if (ValidRow(candidate))
            row = candidate;
    }
    else
    {
        const int contentY = p.y - BodyTop() + scrollY;
        // A group header hit reports the group's id and no row. The collapse flag is added only
        // for a collapsible group whose button holds the point.
        if (const int g = GroupHeaderAt(contentY); g >= 0)
        {
            info.flags = LVHT_EX_GROUP_HEADER;
            info.iGroup = groups[static_cast<std::size_t>(g)].info.iGroupId;
            RECT band;
            if ((groups[static_cast<std::size_t>(g)].info.state & LVGS_COLLAPSIBLE) &&
                GetGroupRect(info.iGroup, band) && GroupButtonRect(band).Contains(p))
                info.flags |= LVHT_EX_GROUP_COLLAPSE;
            return -1;
        }
        row = ShownRowAt(contentY);
    }
    if (row < 0)
    {
        info.flags = LVHT_NOWHERE;
        return -1;
    }
    // Columns are walked in display order from -scrollX, so `x` ends at the left edge of the
    // column that was hit.
    HDHITTESTINFO column{.pt = POINT{p.x, 0}};
    int x = -scrollX;
    for (int index : header.GetOrderArray())
    {
        const int width = header.ItemWidth(index);
        if (p.x >= x && p.x < x + width)
        {
            column.iItem = index;
            break;
        }
        x += width;
    }
    // No column held the point, so it lies right of the last column.
    if (column.iItem < 0)
    {
        info.flags = LVHT_NOWHERE;
        return -1;
    }
    info.iItem = row;
    info.iSubItem = column.iItem;
    info.iGroup = groupView ? rows[static_cast<std::size_t>(row)].groupId : -1;
    info.flags = LVHT_ONITEMLABEL;
    const int top = RowTop(row);
    // The check box is tested at column 0's displayed position, so it stays hittable after the
    // columns are reordered.
    if (column.iItem == 0 && (extendedStyle & LVS_EX_CHECKBOXES) &&
        CheckBoxRect(RECT{x, top, x + header.ItemWidth(0), top + rowHeight}).Contains(p))
        info.flags = LVHT_ONITEMSTATEICON;
    return row;
}

} // namespace platform
