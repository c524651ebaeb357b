/*
 * Keeps the header's items in `items` by insertion index and, separately, their left-to-right
 * display order in `order`, a list of those indices that insert, delete and reorder keep a
 * permutation of 0..n-1. Geometry (GetItemRect, HitTest, DropPosition) walks `order`, adding
 * widths from -scrollOffset. Width changes from SetItem and from divider tracking both go through
 * ChangeWidth, which lets the parent refuse or adjust them through WM_NOTIFY. Mouse messages drive
 * two gestures: tracking a divider (trackItem) or pressing an item (pressItem, dragging), which
 * ends in a click or a drag to a new position. Each visible change goes through Changed, which
 * also tells the owning list view.
 */
#include "platform/ui/header_ctrl.h"

#include "platform/ui/list_view.h"
#include "platform/ui/message_queue.h"

#include <algorithm>
#include <cstdlib>

namespace platform
{

namespace
{
// How close to a divider a point must be to grab it, and how far the mouse
// must move before a pressed item starts to be dragged.
constexpr int kDividerZone = 4;
constexpr int kDragThreshold = 5;
} // namespace

LRESULT CHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
        OnButtonDown(PointFromLParam(lParam), false);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnButtonDown(PointFromLParam(lParam), true);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(PointFromLParam(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(PointFromLParam(lParam));
        return 0;
    default:
        return Window::WindowProc(message, wParam, lParam);
    }
}

int CHeaderCtrl::InsertItem(int index, const HDITEM& item)
{
    // Clamped, so an index past the end appends and a negative one prepends.
    index = std::clamp(index, 0, GetItemCount());
    Item stored;
    if (item.mask & HDI_TEXT)
        stored.text = item.text;
    if (item.mask & HDI_FORMAT)
        stored.fmt = item.fmt;
    if (item.mask & HDI_WIDTH)
        stored.width = std::max(0, item.cxy);
    if (item.mask & HDI_LPARAM)
        stored.lParam = item.lParam;
    items.insert(items.begin() + index, std::move(stored));
    // Display entries naming this index or a later one now name one higher, so `order` keeps
    // pointing at the same items. Example: order {1,0} with an insertion at 1 becomes {2,0} here,
    // then {2,1,0} once the new index goes in at position 1.
    for (int& column : order)
        if (column >= index)
            ++column;
    // Without HDI_ORDER the new item's display position equals its index; an iOrder past the end
    // appends it.
    int position = (item.mask & HDI_ORDER) ? item.iOrder : index;
    position = std::clamp(position, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + position, index);
    Changed();
    return index;
}

bool CHeaderCtrl::DeleteItem(int index)
{
    if (!Valid(index))
        return false;
    items.erase(items.begin() + index);
    // Removes the item from the display order, then closes the gap so `order` again holds exactly
    // 0..n-1.
    std::erase(order, index);
    for (int& column : order)
        if (column > index)
            --column;
    // A gesture on the deleted item is abandoned, so the next mouse-up has nothing to finish.
    if (trackItem == index)
        trackItem = -1;
    if (pressItem == index)
    {
        pressItem = -1;
        dragging = false;
    }
    Changed();
    return true;
}

bool CHeaderCtrl::GetItem(int index, HDITEM& item) const
{
    if (!Valid(index))
        return false;
    // Only the fields named in the mask are written; the rest of `item` keeps what the caller put
    // there. HDI_ORDER is answered from `order`, not from the stored item.
    const Item& stored = items[Checked(index)];
    if (item.mask & HDI_TEXT)
        item.text = stored.text;
    if (item.mask & HDI_FORMAT)
        item.fmt = stored.fmt;
    if (item.mask & HDI_WIDTH)
        item.cxy = stored.width;
    if (item.mask & HDI_LPARAM)
        item.lParam = stored.lParam;
    if (item.mask & HDI_ORDER)
        item.iOrder = IndexToOrder(index);
    return true;
}

bool CHeaderCtrl::SetItem(int index, const HDITEM& item)
{
    if (!Valid(index))
        return false;
    Item& stored = items[Checked(index)];
    bool changed = false;
    if ((item.mask & HDI_TEXT) && stored.text != item.text)
    {
        stored.text = item.text;
        changed = true;
    }
    if ((item.mask & HDI_FORMAT) && stored.fmt != item.fmt)
    {
        stored.fmt = item.fmt;
        changed = true;
    }
    // lParam is not shown, so changing it alone does not call Changed.
    if (item.mask & HDI_LPARAM)
        stored.lParam = item.lParam;
    if (changed)
        Changed();
    // Width goes through ChangeWidth so the parent can refuse it; a refusal returns false after
    // text and format are already applied and skips the order change.
    if (item.mask & HDI_WIDTH)
        if (!ChangeWidth(index, item.cxy))
            return false;
    if ((item.mask & HDI_ORDER) && IndexToOrder(index) != item.iOrder)
    {
        // Moves the item by taking it out and reinserting it at the clamped position. Example:
        // order {0,1,2} with item 0 set to iOrder 2 becomes {1,2}, then {1,2,0}.
        std::vector<int> newOrder = order;
        std::erase(newOrder, index);
        const int position = std::clamp(item.iOrder, 0, static_cast<int>(newOrder.size()));
        newOrder.insert(newOrder.begin() + position, index);
        SetOrderArray(newOrder);
    }
    return true;
}

// Announces the change, lets the parent refuse or adjust it, applies it.
bool CHeaderCtrl::ChangeWidth(int index, int width)
{
    // The parent gets a pointer to this record and may rewrite cxy; a nonzero reply refuses the
    // change.
    HDITEM change{.mask = HDI_WIDTH, .cxy = std::max(0, width)};
    if (Notify(HDN_ITEMCHANGING, index, &change) != 0)
        return false;
    // The parent ran during the notification and may have deleted items, so the index is checked
    // again.
    if (!Valid(index))
        return false;
    Item& stored = items[Checked(index)];
    // A negative width coming back from the parent is also stored as 0.
    const int newWidth = std::max(0, change.cxy);
    // No HDN_ITEMCHANGED and no repaint when the final width equals the stored one.
    if (stored.width == newWidth)
        return true;
    stored.width = newWidth;
    Changed();
    HDITEM changed{.mask = HDI_WIDTH, .cxy = newWidth};
    Notify(HDN_ITEMCHANGED, index, &changed);
    return true;
}

bool CHeaderCtrl::SetOrderArray(std::span<const int> newOrder)
{
    // Accepts only a permutation of 0..n-1: a wrong length, an out-of-range index or a duplicate
    // leaves `order` untouched and returns false.
    if (newOrder.size() != items.size())
        return false;
    std::vector<bool> seen(items.size(), false);
    for (int column : newOrder)
    {
        if (!Valid(column) || seen[Checked(column)])
            return false;
        seen[Checked(column)] = true;
    }
    // The same order succeeds without a repaint.
    if (std::equal(order.begin(), order.end(), newOrder.begin(), newOrder.end()))
        return true;
    order.assign(newOrder.begin(), newOrder.end());
    Changed();
    return true;
}

// Positions outside 0..n-1 give -1.
int CHeaderCtrl::OrderToIndex(int position) const
{
    return position >= 0 && position < static_cast<int>(order.size())
               ? order[static_cast<std::size_t>(position)]
               : -1;
}

int CHeaderCtrl::IndexToOrder(int index) const
{
    // A linear search over `order`; an index not present gives -1.
    const auto it = std::find(order.begin(), order.end(), index);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

bool CHeaderCtrl::GetItemRect(int index, RECT& itemRect) const
{
    if (!Valid(index))
        return false;
    // Left edges add up in display order from -scrollOffset, so a scrolled header gives negative
    // lefts; each rect spans the full control height. Example: item 0 width 40 and item 1 width 60
    // displayed as {1,0} with scrollOffset 10 put item 0 at left 50.
    int x = -scrollOffset;
    for (int column : order)
    {
        const int width = items[Checked(column)].width;
        if (column == index)
        {
            itemRect = RECT{x, 0, x + width, height};
            return true;
        }
        x += width;
    }
    return false;
}

int CHeaderCtrl::TotalWidth() const
{
    // Sums every width, zero-width items included, without regard to scrolling.
    int total = 0;
    for (const Item& item : items)
        total += item.width;
    return total;
}

int CHeaderCtrl::HitTest(HDHITTESTINFO& info) const
{
    info.flags = 0;
    info.iItem = -1;
    const POINT p = info.pt;
    if (p.y < 0 || p.y >= height)
    {
        info.flags = HHT_NOWHERE;
        return -1;
    }
    // A divider first: the closest right edge within reach. Hidden (zero
    // width) items share their edge with a neighbour; the widest one wins.
    int best = -1;
    // Right edges within kDividerZone pixels are candidates; on equal distance a later item with
    // nonzero width, or any item after a zero-width best, takes over. Example: widths 50 and 0 put
    // both edges at 50; at x 51 both are 1 away and the 50-wide item stays best.
    int bestDistance = kDividerZone;
    int x = -scrollOffset;
    for (int column : order)
    {
        const int width = items[Checked(column)].width;
        x += width;
        const int distance = std::abs(p.x - x);
        if (distance > bestDistance)
            continue;
        if (best < 0 || distance < bestDistance || width > 0 || items[Checked(best)].width == 0)
        {
            best = column;
            bestDistance = distance;
        }
    }
    // A candidate exactly kDividerZone away is recorded but rejected here, so the grab zone
    // reaches 3 pixels either side of an edge.
    if (best >= 0 && bestDistance < kDividerZone)
    {
        info.flags = HHT_ONDIVIDER;
        info.iItem = best;
        return best;
    }
    x = -scrollOffset;
    // Items cover half-open spans [left, left+width), so a zero-width item is never hit on its
    // body.
    for (int column : order)
    {
        const int width = items[Checked(column)].width;
        if (p.x >= x && p.x < x + width)
        {
            info.flags = HHT_ONHEADER;
            info.iItem = column;
            return column;
        }
        x += width;
    }
    // Left of the first item's left edge (also on an empty header) reports HHT_TOLEFT; right of
    // the last item reports HHT_NOWHERE.
    info.flags = p.x < -scrollOffset ? HHT_TOLEFT : HHT_NOWHERE;
    return -1;
}

void CHeaderCtrl::SetHeight(int pixels)
{
    if (pixels == height)
        return;
    // Negative heights are stored as 0.
    height = std::max(0, pixels);
    Changed();
}

void CHeaderCtrl::SetScrollOffset(int pixels)
{
    if (pixels == scrollOffset)
        return;
    // Any offset is accepted, negative ones and ones past TotalWidth included.
    scrollOffset = pixels;
    Changed();
}

LRESULT CHeaderCtrl::Notify(UINT code, int index, HDITEM* item)
{
    NMHEADER header{.hdr = {Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), code},
                    .iItem = index,
                    .pitem = item};
    // With no window yet the reply is 0, which each caller reads as consent.
    if (!Handle())
        return 0;
    // Sent synchronously, so the parent's reply and any edits it makes through `item` are in place
    // when this returns.
    return SendMessage(GetParent(), WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()),
                       NotifyParam(header));
}

void CHeaderCtrl::Changed()
{
    NotifyChanged(WindowChange::Content);
    // `owner` is set by a list view that holds this header, so it can react to each change.
    if (owner)
        owner->OnHeaderChanged();
}

// The display position an item dropped at `x` takes.
int CHeaderCtrl::DropPosition(int x) const
{
    int left = -scrollOffset;
    int position = 0;
    // Returns the position of the first nonzero-width item whose right edge lies beyond x;
    // zero-width items are never chosen. Past the end gives the last position, -1 when there are
    // no items. Example: widths 50, 0, 30 with scrollOffset 0 and x 60 give position 2.
    for (int column : order)
    {
        const int width = items[Checked(column)].width;
        if (width > 0 && x < left + width)
            return position;
        left += width;
        ++position;
    }
    return static_cast<int>(order.size()) - 1;
}

void CHeaderCtrl::OnButtonDown(POINT point, bool doubleClick)
{
    HDHITTESTINFO hit{.pt = point};
    const int index = HitTest(hit);
    // A press that hits nothing starts no gesture.
    if (index < 0)
        return;
    if (hit.flags & HHT_ONDIVIDER)
    {
        // A double-click on a divider only notifies; it never starts tracking.
        if (doubleClick)
        {
            Notify(HDN_DIVIDERDBLCLICK, index, nullptr);
            return;
        }
        HDITEM item{.mask = HDI_WIDTH, .cxy = items[Checked(index)].width};
        // A nonzero reply to HDN_BEGINTRACK vetoes tracking.
        if (Notify(HDN_BEGINTRACK, index, &item) != 0)
            return;
        // OnMouseMove derives each later width from these starting values, not from the previous
        // step.
        trackItem = index;
        trackStartX = point.x;
        trackStartWidth = items[Checked(index)].width;
        return;
    }
    if (doubleClick)
    {
        Notify(HDN_ITEMDBLCLICK, index, nullptr);
        return;
    }
    // A press only arms a click or a drag; nothing is sent until the mouse moves far enough or is
    // released.
    pressItem = index;
    pressX = point.x;
    dragging = false;
}

void CHeaderCtrl::OnMouseMove(POINT point)
{
    if (trackItem >= 0)
    {
        // Example: pressing at x 200 on a 100-wide divider and moving to 170 asks for width 70;
        // each step goes through ChangeWidth, so the parent may refuse or adjust it, and widths
        // below 0 become 0.
        ChangeWidth(trackItem, trackStartWidth + point.x - trackStartX);
        return;
    }
    // A drag starts only with HDS_DRAGDROP and at least kDragThreshold pixels of horizontal
    // movement; a refused HDN_BEGINDRAG drops the press, so the release sends no click either.
    if (pressItem >= 0 && !dragging && (GetStyle() & HDS_DRAGDROP) &&
        std::abs(point.x - pressX) >= kDragThreshold)
    {
        HDITEM item{.mask = HDI_ORDER, .iOrder = IndexToOrder(pressItem)};
        if (Notify(HDN_BEGINDRAG, pressItem, &item) != 0)
            pressItem = -1;
        else
            dragging = true;
    }
}

void CHeaderCtrl::OnButtonUp(POINT point)
{
    if (trackItem >= 0)
    {
        // trackItem is cleared before HDN_ENDTRACK; the width reported is the last one applied.
        const int index = trackItem;
        trackItem = -1;
        HDITEM item{.mask = HDI_WIDTH, .cxy = items[Checked(index)].width};
        Notify(HDN_ENDTRACK, index, &item);
        return;
    }
    const int index = pressItem;
    pressItem = -1;
    if (index < 0)
        return;
    if (dragging)
    {
        dragging = false;
        // DropPosition proposes the display position; the parent may rewrite iOrder, and a zero
        // reply applies it through SetItem once the item is known to still exist.
        HDITEM item{.mask = HDI_ORDER, .iOrder = DropPosition(point.x)};
        if (Notify(HDN_ENDDRAG, index, &item) == 0 && Valid(index))
            SetItem(index, HDITEM{.mask = HDI_ORDER, .iOrder = item.iOrder});
        return;
    }
    // A click is reported only when the release hits the pressed item, its own divider included,
    // and the header has HDS_BUTTONS.
    HDHITTESTINFO hit{.pt = point};
    if (HitTest(hit) == index && (GetStyle() & HDS_BUTTONS))
        Notify(HDN_ITEMCLICK, index, nullptr);
}

} // namespace platform
