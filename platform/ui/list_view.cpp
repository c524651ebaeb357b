// The list view itself: its window procedure and notifications, styles,
// columns, rows with their cells, item state and sorting.
#include "platform/ui/list_view.h"

#include "platform/ui/dialog_template.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"

#include <algorithm>
#include <numeric>

namespace platform
{

namespace
{

// Padding around a cell's text when a column is sized to its content.
constexpr int kAutoSizePadding = 12;
// Notches of the mouse wheel and rows per notch.
constexpr int kWheelDelta = 120;
constexpr int kRowsPerNotch = 3;

// Dialog templates make list views of this class.
const bool registered = []
{
    // Runs during this file's static initialization; the factory returns a new CListCtrl for each
    // control made under kListViewClass.
    RegisterControlClass(kListViewClass, [] { return std::make_unique<CListCtrl>(); });
    return true;
}();

// A function-local static, so the hook exists on first use whatever the order of static
// initialization; it stays empty until SetTextWidthFunction installs one.
TextWidthFunction& TextWidth()
{
    static TextWidthFunction measure;
    return measure;
}

} // namespace

void SetTextWidthFunction(TextWidthFunction measure)
{
    TextWidth() = std::move(measure);
}

// Example: without a hook, a four-character text measures 28.
int MeasureTextWidth(std::u16string_view text, const CellFont* font)
{
    if (const TextWidthFunction& measure = TextWidth())
        return measure(text, font);
    // Without real fonts: an average character of the dialog font.
    return static_cast<int>(text.size()) * 7;
}

// Linking the header back lets its Changed reach OnHeaderChanged on this object.
CListCtrl::CListCtrl()
{
    header.owner = this;
}

CListCtrl::~CListCtrl()
{
    // The link is cut before Destroy so header changes during teardown do not call back into this
    // object.
    header.owner = nullptr;
    Destroy();
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        const RECT client = GetClientRect();
        DWORD headerStyle = WS_CHILD | HDS_FULLDRAG;
        // The header is always created: LVS_NOCOLUMNHEADER only leaves it hidden, LVS_NOSORTHEADER
        // takes away HDS_BUTTONS and so its click notifications, and LVS_EX_HEADERDRAGDROP adds
        // HDS_DRAGDROP so columns can be dragged.
        if (!(GetStyle() & LVS_NOCOLUMNHEADER))
            headerStyle |= WS_VISIBLE;
        if (!(GetStyle() & LVS_NOSORTHEADER))
            headerStyle |= HDS_BUTTONS;
        if (extendedStyle & LVS_EX_HEADERDRAGDROP)
            headerStyle |= HDS_DRAGDROP;
        header.Create(CreateParams{.style = headerStyle,
                                   .rect = RECT{0, 0, client.right, header.Height()},
                                   .parent = Handle()});
        return 0;
    }
    case WM_SIZE:
    {
        const RECT client = GetClientRect();
        // The header stays at the top, spanning the client width at its own height; the scroll is
        // then clamped to the new size.
        header.MoveWindow(RECT{0, 0, client.right, header.Height()});
        ClampScroll();
        return 0;
    }
    case WM_NOTIFY:
    {
        const NMHDR& hdr = NotifyRecord<NMHDR>(lParam);
        // The handle check keeps a header that was never created from matching a notification
        // whose sender is null.
        if (hdr.hwndFrom == header.Handle() && header.Handle())
        {
            if (hdr.code == HDN_ITEMCLICK)
            {
                const NMHEADER& click = NotifyRecord<NMHEADER>(lParam);
                // A header click becomes LVN_COLUMNCLICK with iSubItem set to the clicked header
                // item's index, not its display position.
                NMLISTVIEW column{.hdr = {.code = LVN_COLUMNCLICK}, .iSubItem = click.iItem};
                NotifyParent(column.hdr);
                return 0;
            }
            // Other header notifications go on to the list's parent.
            return SendMessage(GetParent(), WM_NOTIFY, wParam, lParam);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        DefaultButtonDown(message, wParam, PointFromLParam(lParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        // Moves and releases reach the header only while it tracks a divider or holds a press, so
        // a gesture continues after the mouse leaves the header strip. The header sits at the
        // client origin, so points need no translation.
        if (header.trackItem >= 0 || header.pressItem >= 0)
            return header.WindowProc(message, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
    {
        // The signed high word holds the wheel delta. Example: +120 scrolls by -3 rows' height,
        // -240 by +6; integer division turns part-notches below 120 into no scroll.
        const int delta = static_cast<std::int16_t>(HIWORD(wParam));
        Scroll(0, -delta / kWheelDelta * kRowsPerNotch * rowHeight);
        return 0;
    }
    case WM_KEYDOWN:
    {
        // The parent hears about the key before the list acts on it.
        NMLVKEYDOWN key{.hdr = {.code = LVN_KEYDOWN}, .wVKey = static_cast<UINT>(wParam)};
        NotifyParent(key.hdr);
        OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    {
        NMHDR hdr{.code = message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS};
        NotifyParent(hdr);
        // Repaints after the focus change.
        Changed();
        return 0;
    }
    default:
        return Window::WindowProc(message, wParam, lParam);
    }
}

// Handles nothing, so NotifyParent always goes on to the parent.
bool CListCtrl::OnNotifyReflect(NMHDR&, LRESULT&)
{
    return false;
}

LRESULT CListCtrl::NotifyParent(NMHDR& hdr)
{
    hdr.hwndFrom = Handle();
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    LRESULT result = 0;
    if (OnNotifyReflect(hdr, result))
        return result;
    // paintParent, when set, takes the notification instead of the window parent. The record goes
    // to WindowProc directly rather than through SendMessage; with no target the result is 0.
    Window* target = paintParent ? paintParent : FromHandle(GetParent());
    return target ? target->WindowProc(WM_NOTIFY, hdr.idFrom, NotifyParam(hdr)) : 0;
}

// --- styles and colours -------------------------------------------------

void CListCtrl::SetExtendedStyle(DWORD newStyle)
{
    if (newStyle == extendedStyle)
        return;
    extendedStyle = newStyle;
    // Keeps the header's HDS_DRAGDROP bit matching LVS_EX_HEADERDRAGDROP; ModifyStyle's first
    // argument removes bits and its second adds them.
    header.ModifyStyle((newStyle & LVS_EX_HEADERDRAGDROP) ? 0 : HDS_DRAGDROP,
                       (newStyle & LVS_EX_HEADERDRAGDROP) ? HDS_DRAGDROP : 0);
    Changed();
}

void CListCtrl::ModifyExtendedStyle(DWORD remove, DWORD add)
{
    // Removal happens first, so a bit in both `remove` and `add` ends up set.
    SetExtendedStyle((extendedStyle & ~remove) | add);
}

COLORREF CListCtrl::GetTextColor() const
{
    // An unset colour is looked up on each read, so it follows the system colour.
    return textColour.value_or(GetSysColor(COLOR_WINDOWTEXT));
}

COLORREF CListCtrl::GetTextBkColor() const
{
    return textBackColour.value_or(GetSysColor(COLOR_WINDOW));
}

COLORREF CListCtrl::GetBkColor() const
{
    return backColour.value_or(GetSysColor(COLOR_WINDOW));
}

void CListCtrl::SetTextColor(COLORREF colour)
{
    textColour = colour;
    Changed();
}

void CListCtrl::SetTextBkColor(COLORREF colour)
{
    textBackColour = colour;
    Changed();
}

void CListCtrl::SetBkColor(COLORREF colour)
{
    backColour = colour;
    Changed();
}

// --- columns ---------------------------------------------------------------

namespace
{
// The header item that a column description asks for; the justification
// of its format joins the other format bits `keptFormat`.
HDITEM HeaderItemOf(const LVCOLUMN& column, int keptFormat)
{
    // Only fields named in the column mask are copied into the header item.
    HDITEM item;
    if (column.mask & LVCF_TEXT)
    {
        item.mask |= HDI_TEXT;
        item.text = column.text;
    }
    if (column.mask & LVCF_FMT)
    {
        item.mask |= HDI_FORMAT;
        item.fmt = keptFormat | (column.fmt & LVCFMT_JUSTIFYMASK);
    }
    if (column.mask & LVCF_WIDTH)
    {
        item.mask |= HDI_WIDTH;
        item.cxy = column.cx;
    }
    if (column.mask & LVCF_ORDER)
    {
        item.mask |= HDI_ORDER;
        item.iOrder = column.iOrder;
    }
    return item;
}
} // namespace

int CListCtrl::InsertColumn(int index, const LVCOLUMN& column)
{
    // Negative indices fail; larger ones append.
    if (index < 0)
        return -1;
    index = std::min(index, GetColumnCount());
    const HDITEM item = HeaderItemOf(column, 0);
    // Without LVCF_SUBITEM the column's subitem defaults to its index.
    columnSubItems.insert(columnSubItems.begin() + index,
                          (column.mask & LVCF_SUBITEM) ? column.iSubItem : index);
    // Rows with cells past the insertion point get an empty cell so later cells keep their
    // columns; shorter rows need nothing, since a missing cell reads as empty.
    for (Row& row : rows)
        if (static_cast<int>(row.cells.size()) > index)
            row.cells.insert(row.cells.begin() + index, Cell{});
    header.InsertItem(index, item);
    return index;
}

int CListCtrl::InsertColumn(int index, std::u16string_view heading, int format, int width,
                            int subItem)
{
    LVCOLUMN column{.mask = LVCF_TEXT | LVCF_FMT, .fmt = format, .text = std::u16string(heading)};
    // A negative width or subItem leaves that field out of the mask: the width stays unset and the
    // subitem defaults to the index.
    if (width >= 0)
    {
        column.mask |= LVCF_WIDTH;
        column.cx = width;
    }
    if (subItem >= 0)
    {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = subItem;
    }
    return InsertColumn(index, column);
}

bool CListCtrl::DeleteColumn(int column)
{
    if (!ValidColumn(column))
        return false;
    // Cells of the column go only from rows long enough to hold one; the header then drops its
    // item, which renumbers its display order.
    columnSubItems.erase(columnSubItems.begin() + column);
    for (Row& row : rows)
        if (static_cast<int>(row.cells.size()) > column)
            row.cells.erase(row.cells.begin() + column);
    header.DeleteItem(column);
    ClampScroll();
    return true;
}

bool CListCtrl::GetColumn(int column, LVCOLUMN& info) const
{
    if (!ValidColumn(column))
        return false;
    if (info.mask & LVCF_TEXT)
        info.text = header.ItemText(column);
    // Only the justification bits of the header format are reported.
    if (info.mask & LVCF_FMT)
        info.fmt = header.ItemFormat(column) & LVCFMT_JUSTIFYMASK;
    if (info.mask & LVCF_WIDTH)
        info.cx = header.ItemWidth(column);
    if (info.mask & LVCF_SUBITEM)
        info.iSubItem = columnSubItems[static_cast<std::size_t>(column)];
    if (info.mask & LVCF_ORDER)
        info.iOrder = header.IndexToOrder(column);
    return true;
}

bool CListCtrl::SetColumn(int column, const LVCOLUMN& info)
{
    if (!ValidColumn(column))
        return false;
    // The subitem is stored even if the header then refuses the rest.
    if (info.mask & LVCF_SUBITEM)
        columnSubItems[static_cast<std::size_t>(column)] = info.iSubItem;
    // Non-justification bits already on the header item are kept; only the justification comes
    // from `info`.
    const HDITEM item = HeaderItemOf(info, header.ItemFormat(column) & ~HDF_JUSTIFYMASK);
    return header.SetItem(column, item);
}

int CListCtrl::GetColumnWidth(int column) const
{
    return ValidColumn(column) ? header.ItemWidth(column) : 0;
}

int CListCtrl::AutoSizeWidth(int column, bool useHeader) const
{
    int widest = 0;
    // Callback cells are measured by asking the owner for each row's text. Example: a widest text
    // of 70 pixels gives 82.
    for (int row = 0; row < GetItemCount(); ++row)
        widest = std::max(widest, MeasureTextWidth(CellText(row, column, FindCell(row, column))));
    if (useHeader)
        widest = std::max(widest, MeasureTextWidth(header.ItemText(column)));
    return widest + kAutoSizePadding;
}

bool CListCtrl::SetColumnWidth(int column, int width)
{
    if (!ValidColumn(column))
        return false;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutoSizeWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
    // Goes through the header's SetItem, so the parent can veto or adjust the width.
    return header.SetItem(column, HDITEM{.mask = HDI_WIDTH, .cxy = width});
}

bool CListCtrl::SetColumnOrderArray(std::span<const int> order)
{
    return header.SetOrderArray(order);
}

// --- rows ------------------------------------------------------------------

CListCtrl::Cell& CListCtrl::CellAt(int row, int column)
{
    // Grows the row's cells so the column exists; the row must be valid.
    Row& stored = rows[static_cast<std::size_t>(row)];
    if (static_cast<int>(stored.cells.size()) <= column)
        stored.cells.resize(static_cast<std::size_t>(column) + 1);
    return stored.cells[static_cast<std::size_t>(column)];
}

const CListCtrl::Cell* CListCtrl::FindCell(int row, int column) const
{
    // Null means the cell was never stored; the row must be valid.
    const Row& stored = rows[static_cast<std::size_t>(row)];
    return column >= 0 && column < static_cast<int>(stored.cells.size())
               ? &stored.cells[static_cast<std::size_t>(column)]
               : nullptr;
}

std::u16string_view CListCtrl::CellText(int row, int column, const Cell* cell) const
{
    if (!cell)
        return {};
    if (!cell->textCallback)
        return cell->text;
    // Ask the owner; the answer lives in the reused request record.
    dispInfo.hdr.code = LVN_GETDISPINFO;
    dispInfo.item.mask = LVIF_TEXT;
    dispInfo.item.iItem = row;
    dispInfo.item.iSubItem = column;
    dispInfo.item.lParam = rows[static_cast<std::size_t>(row)].data;
    dispInfo.item.text.clear();
    dispInfo.item.cchTextMax = 260;
    // const_cast because the owner is asked from inside a const query.
    const_cast<CListCtrl*>(this)->NotifyParent(dispInfo.hdr);
    // The returned view points into `dispInfo`, so it holds only until the next callback query.
    // Longer answers are cut to cchTextMax - 1 characters: 300 come back as 259.
    if (static_cast<int>(dispInfo.item.text.size()) >= dispInfo.item.cchTextMax)
        dispInfo.item.text.resize(static_cast<std::size_t>(dispInfo.item.cchTextMax - 1));
    return dispInfo.item.text;
}

int CListCtrl::InsertItem(int index, std::u16string_view itemText)
{
    LVITEM item{.mask = LVIF_TEXT, .iItem = index, .text = std::u16string(itemText)};
    return InsertItem(item);
}

int CListCtrl::InsertItem(int index, TextCallbackMarker)
{
    LVITEM item{.mask = LVIF_TEXT, .iItem = index, .textCallback = true};
    return InsertItem(item);
}

int CListCtrl::InsertItem(const LVITEM& item)
{
    // Negative indices fail; larger ones append.
    if (item.iItem < 0)
        return -1;
    const int index = std::min(item.iItem, GetItemCount());
    Row row;
    if (item.mask & LVIF_PARAM)
        row.data = item.lParam;
    if (item.mask & LVIF_GROUPID)
        row.groupId = item.iGroupId;
    // Cell 0 is created only when text or image is given; other columns stay absent until set.
    if (item.mask & (LVIF_TEXT | LVIF_IMAGE))
    {
        row.cells.resize(1);
        if (item.mask & LVIF_TEXT)
        {
            row.cells[0].text = item.text;
            row.cells[0].textCallback = item.textCallback;
        }
        if (item.mask & LVIF_IMAGE)
            row.cells[0].image = item.iImage;
    }
    rows.insert(rows.begin() + index, std::move(row));
    // Focus and selection mark at or after the new row shift so they name the same rows.
    if (focusedRow >= index)
        ++focusedRow;
    if (selectionMark >= index)
        ++selectionMark;
    // State is applied after insertion through SetItemState, so focus and single-selection rules
    // hold and LVN_ITEMCHANGED carries the final index.
    if (item.mask & LVIF_STATE)
        SetItemState(index, item.state, item.stateMask);
    LayoutChanged();
    return index;
}

bool CListCtrl::DeleteItem(int row)
{
    if (!ValidRow(row))
        return false;
    NMLISTVIEW deleted{.hdr = {.code = LVN_DELETEITEM},
                       .iItem = row,
                       .lParam = rows[static_cast<std::size_t>(row)].data};
    // LVN_DELETEITEM goes out while the row still exists, with its data; the handler may change
    // the rows, so the index is checked again.
    NotifyParent(deleted.hdr);
    if (!ValidRow(row))
        return false;
    rows.erase(rows.begin() + row);
    if (focusedRow == row)
        focusedRow = -1;
    else if (focusedRow > row)
        --focusedRow;
    if (selectionMark == row)
        selectionMark = -1;
    else if (selectionMark > row)
        --selectionMark;
    ClampScroll();
    LayoutChanged();
    return true;
}

bool CListCtrl::DeleteAllItems()
{
    // A single LVN_DELETEALLITEMS stands for every row, with no per-row notification; focus, mark
    // and scroll reset, and the call always succeeds.
    NMLISTVIEW all{.hdr = {.code = LVN_DELETEALLITEMS}, .iItem = -1};
    NotifyParent(all.hdr);
    rows.clear();
    focusedRow = -1;
    selectionMark = -1;
    scrollY = 0;
    LayoutChanged();
    return true;
}

bool CListCtrl::SetItemText(int row, int column, std::u16string_view cellText)
{
    if (!ValidRow(row) || !ValidColumn(column))
        return false;
    Cell& cell = CellAt(row, column);
    // Setting the same plain text again returns without a repaint; setting text always turns the
    // callback off.
    if (!cell.textCallback && cell.text == cellText)
        return true;
    cell.text.assign(cellText);
    cell.textCallback = false;
    Changed();
    return true;
}

bool CListCtrl::SetItemText(int row, int column, TextCallbackMarker)
{
    if (!ValidRow(row) || !ValidColumn(column))
        return false;
    Cell& cell = CellAt(row, column);
    // The stored text is dropped; reads now ask the owner through LVN_GETDISPINFO.
    cell.text.clear();
    cell.textCallback = true;
    Changed();
    return true;
}

bool CListCtrl::IsItemTextCallback(int row, int column) const
{
    if (!ValidRow(row))
        return false;
    const Cell* cell = FindCell(row, column);
    return cell && cell->textCallback;
}

std::u16string CListCtrl::GetItemText(int row, int column) const
{
    if (!ValidRow(row) || !ValidColumn(column))
        return {};
    return std::u16string(CellText(row, column, FindCell(row, column)));
}

std::u16string_view CListCtrl::StoredItemText(int row, int column) const
{
    // Returns the stored text without asking the owner: empty for a callback cell or an absent
    // one.
    if (!ValidRow(row))
        return {};
    const Cell* cell = FindCell(row, column);
    return cell ? std::u16string_view(cell->text) : std::u16string_view();
}

bool CListCtrl::GetItem(LVITEM& item) const
{
    if (!ValidRow(item.iItem))
        return false;
    const Row& row = rows[static_cast<std::size_t>(item.iItem)];
    const Cell* cell = FindCell(item.iItem, item.iSubItem);
    // Does not ask the owner: a callback cell reports empty text with textCallback set. A missing
    // cell reports image -1.
    if (item.mask & LVIF_TEXT)
    {
        item.textCallback = cell && cell->textCallback;
        item.text = cell && !cell->textCallback ? cell->text : std::u16string();
    }
    if (item.mask & LVIF_IMAGE)
        item.iImage = cell ? cell->image : -1;
    if (item.mask & LVIF_PARAM)
        item.lParam = row.data;
    if (item.mask & LVIF_STATE)
        item.state = row.state & item.stateMask;
    if (item.mask & LVIF_GROUPID)
        item.iGroupId = row.groupId;
    return true;
}

bool CListCtrl::SetItem(const LVITEM& item)
{
    if (!ValidRow(item.iItem))
        return false;
    // The column is checked only when text or image is set; a row-only change works with any
    // iSubItem.
    if (item.mask & (LVIF_TEXT | LVIF_IMAGE))
    {
        if (!ValidColumn(item.iSubItem))
            return false;
        Cell& cell = CellAt(item.iItem, item.iSubItem);
        if (item.mask & LVIF_TEXT)
        {
            cell.text = item.textCallback ? std::u16string() : item.text;
            cell.textCallback = item.textCallback;
        }
        if (item.mask & LVIF_IMAGE)
            cell.image = item.iImage;
    }
    Row& row = rows[static_cast<std::size_t>(item.iItem)];
    if (item.mask & LVIF_PARAM)
        row.data = item.lParam;
    if (item.mask & LVIF_GROUPID)
        SetItemGroupId(item.iItem, item.iGroupId);
    if (item.mask & LVIF_STATE)
        SetItemState(item.iItem, item.state, item.stateMask);
    // Repaints even when nothing changed.
    Changed();
    return true;
}

int CListCtrl::GetItemImage(int row, int column) const
{
    if (!ValidRow(row))
        return -1;
    const Cell* cell = FindCell(row, column);
    return cell ? cell->image : -1;
}

LPARAM CListCtrl::GetItemData(int row) const
{
    return ValidRow(row) ? rows[static_cast<std::size_t>(row)].data : 0;
}

bool CListCtrl::SetItemData(int row, LPARAM data)
{
    if (!ValidRow(row))
        return false;
    rows[static_cast<std::size_t>(row)].data = data;
    return true;
}

// --- state -----------------------------------------------------------------

UINT CListCtrl::GetItemState(int row, UINT mask) const
{
    return ValidRow(row) ? rows[static_cast<std::size_t>(row)].state & mask : 0;
}

void CListCtrl::ChangeState(int row, UINT newState)
{
    Row& stored = rows[static_cast<std::size_t>(row)];
    const UINT oldState = stored.state;
    // An unchanged state sends nothing.
    if (oldState == newState)
        return;
    stored.state = newState;
    // `focusedRow` follows the LVIS_FOCUSED bit set or cleared here.
    if (newState & LVIS_FOCUSED)
        focusedRow = row;
    else if (focusedRow == row)
        focusedRow = -1;
    // LVN_ITEMCHANGED carries both the old and the new state, with the row's data.
    NMLISTVIEW changed{.hdr = {.code = LVN_ITEMCHANGED},
                       .iItem = row,
                       .uNewState = newState,
                       .uOldState = oldState,
                       .uChanged = LVIF_STATE,
                       .lParam = stored.data};
    NotifyParent(changed.hdr);
    Changed();
}

bool CListCtrl::SetItemState(int row, UINT state, UINT mask)
{
    // Row -1 applies the change to every row.
    if (row == -1)
    {
        // Focus belongs to one row at most, and so does the selection of a
        // single-selection list: those can only be taken off all rows.
        UINT eachMask = mask;
        if (state & mask & LVIS_FOCUSED)
            eachMask &= ~LVIS_FOCUSED;
        if ((state & mask & LVIS_SELECTED) && (GetStyle() & LVS_SINGLESEL))
            eachMask &= ~LVIS_SELECTED;
        // Example: on an LVS_SINGLESEL list, state and mask LVIS_SELECTED give eachMask 0 and
        // change no row, while state 0 with that mask deselects every row.
        for (int each = 0; each < GetItemCount(); ++each)
            ChangeState(each, (rows[static_cast<std::size_t>(each)].state & ~eachMask) |
                                  (state & eachMask));
        return true;
    }
    if (!ValidRow(row))
        return false;
    // Setting focus first takes it off the previously focused row; in a single-selection list,
    // selecting first deselects every other row. Each of these sends LVN_ITEMCHANGED, whose
    // handlers may delete rows, hence the second check.
    if (state & mask & LVIS_FOCUSED)
        if (focusedRow >= 0 && focusedRow != row && ValidRow(focusedRow))
            ChangeState(focusedRow,
                        rows[static_cast<std::size_t>(focusedRow)].state & ~LVIS_FOCUSED);
    if ((state & mask & LVIS_SELECTED) && (GetStyle() & LVS_SINGLESEL))
        for (int other = 0; other < GetItemCount(); ++other)
            if (other != row && (rows[static_cast<std::size_t>(other)].state & LVIS_SELECTED))
                ChangeState(other, rows[static_cast<std::size_t>(other)].state & ~LVIS_SELECTED);
    if (!ValidRow(row))
        return false;
    ChangeState(row, (rows[static_cast<std::size_t>(row)].state & ~mask) | (state & mask));
    return true;
}

bool CListCtrl::GetCheck(int row) const
{
    // State image 2 reads as checked and 1 as unchecked; a row with state image 0 also reads as
    // unchecked.
    return GetItemState(row, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

bool CListCtrl::SetCheck(int row, bool check)
{
    return SetItemState(row, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CListCtrl::GetNextItem(int start, int flags) const
{
    // With LVNI_FOCUSED the answer is the focused row, only if it comes after `start` and, with
    // LVNI_SELECTED, is also selected.
    if (flags & LVNI_FOCUSED)
    {
        const bool selectedToo =
            !(flags & LVNI_SELECTED) || GetItemState(focusedRow, LVIS_SELECTED);
        return focusedRow > start && selectedToo ? focusedRow : -1;
    }
    // Otherwise the first row after `start` (-1 begins at row 0) that is selected, or simply the
    // next row without LVNI_SELECTED.
    for (int row = std::max(0, start + 1); row < GetItemCount(); ++row)
        if (!(flags & LVNI_SELECTED) || (rows[static_cast<std::size_t>(row)].state & LVIS_SELECTED))
            return row;
    return -1;
}

int CListCtrl::GetSelectedCount() const
{
    return static_cast<int>(std::count_if(
        rows.begin(), rows.end(), [](const Row& row) { return (row.state & LVIS_SELECTED) != 0; }));
}

void CListCtrl::SelectOnly(int row)
{
    // Other rows are cleared directly, so even a multi-selection list ends with at most this row
    // selected; an invalid row just clears the selection.
    for (int other = 0; other < GetItemCount(); ++other)
        if (other != row && (rows[static_cast<std::size_t>(other)].state & LVIS_SELECTED))
            ChangeState(other, rows[static_cast<std::size_t>(other)].state & ~LVIS_SELECTED);
    if (ValidRow(row))
        SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CListCtrl::FocusRow(int row)
{
    if (ValidRow(row))
        SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
}

bool CListCtrl::SortItemsEx(const std::function<int(int, int)>& compare)
{
    // Owner-data lists hold no rows to sort.
    if (GetStyle() & LVS_OWNERDATA)
        return false;
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts row indices rather than rows, so `compare` receives the rows' positions before the
    // sort; stable_sort keeps rows that compare equal in their order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    int newFocus = -1;
    int newMark = -1;
    // Focus and selection mark follow their rows. Example: a new order {2,0,1} moves a focus on
    // row 0 to row 1.
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        if (order[i] == focusedRow)
            newFocus = static_cast<int>(i);
        if (order[i] == selectionMark)
            newMark = static_cast<int>(i);
        sorted.push_back(std::move(rows[static_cast<std::size_t>(order[i])]));
    }
    rows = std::move(sorted);
    focusedRow = newFocus;
    selectionMark = newMark;
    LayoutChanged();
    return true;
}

} // namespace platform
