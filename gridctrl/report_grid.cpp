/*
 * A report-style list control that keeps one column trait per column, in the same order as the
 * list's columns. The traits drive drawing, editing, width limits, and showing or hiding.
 * WindowProc routes messages. Header notifications go to OnHeaderNotify, which enforces resize
 * rules, stores the layout and keeps hidden columns in front after a drag. Reflected notifications
 * go to OnNotifyReflect for custom draw, display info, tips and label edits. Hidden columns sit at
 * width 0 with their width and position saved. `places` remembers every column's layout order, so
 * a column shown again returns next to its old neighbour. The display callbacks here return false,
 * so derived grids supply cell text, images, colours and fonts by overriding them.
 */
#include "gridctrl/report_grid.h"

#include "platform/ui/dialog_template.h"
#include "platform/ui/message_queue.h"

#include <algorithm>

using namespace platform;

// The base row trait is never null, because SetBaseRowTrait ignores null.
CReportGrid::CReportGrid() : baseRowTrait(std::make_unique<CRowTraitText>()) {}

CReportGrid::~CReportGrid()
{
    // Destroy while the grid's own handlers can still run.
    Destroy();
}

LRESULT CReportGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        // The base creates the window first, so the styles below apply to a live window.
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        ApplyCreateStyle();
        return result;
    }
    case WM_DESTROY:
        // Grid state and traits are cleared before the base handler tears the window down.
        OnDestroyGrid();
        return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_NOTIFY:
    {
        NMHDR& hdr = NotifyRecord<NMHDR>(lParam);
        // Only notifications from the grid's own header count. The null check stops a sender-less
        // notification from matching a header that has no handle.
        if (hdr.hwndFrom == GetHeaderCtrl()->Handle() && hdr.hwndFrom)
        {
            LRESULT result = 0;
            // A handled notification returns its own result and never reaches the base.
            if (OnHeaderNotify(NotifyRecord<NMHEADER>(lParam), result))
                return result;
        }
        return CListCtrl::WindowProc(message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
        // Never passed to the base here. OnLeftButtonDown runs the default handling itself unless
        // the click toggles an image.
        OnLeftButtonDown(wParam, PointFromLParam(lParam));
        return 0;
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The rows move away from under an open editor: the edit ends.
        EndOpenEdit();
        return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
        // Keys the grid uses are swallowed; other keys go on to the list.
        if (OnGridKeyDown(static_cast<UINT>(wParam)))
            return 0;
        return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_CHAR:
        // Every character goes to OnGridChar and none to the list.
        OnGridChar(static_cast<char16_t>(wParam));
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(PointFromLParam(lParam));
        return 0;
    default:
        return CListCtrl::WindowProc(message, wParam, lParam);
    }
}

void CReportGrid::ApplyCreateStyle()
{
    // Forces report view and clears owner draw, whatever the creation style asked for.
    ModifyStyle(LVS_TYPEMASK | LVS_OWNERDRAWFIXED, LVS_REPORT | LVS_SHOWSELALWAYS);
    ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES |
                               LVS_EX_SUBITEMIMAGES | LVS_EX_DOUBLEBUFFER);
    // No themed list look on this platform: the grid keeps its grid lines and
    // answers the empty-text request itself.
    visualStyleMode = false;
    // The tip width is applied now that the window exists.
    SetToolTipMaxWidth(tipMaxWidth);
}

void CReportGrid::OnDestroyGrid()
{
    focusColumn = -1;
    sortColumn = -1;
    sortAscending = false;
    visualStyleMode = false;
    trackingColumn = -1;
    // Clears the search, the open and closing editors, and then the traits, so a recreated window
    // starts with no traits.
    search = IncrementalSearch{};
    openEditor.reset();
    closingEditors.clear();
    columnTraits.clear();
}

// --- traits and columns -------------------------------------------------------

void CReportGrid::SetBaseRowTrait(std::unique_ptr<CRowTrait> trait)
{
    if (!trait)
        return;
    baseRowTrait = std::move(trait);
    Invalidate();
}

CColumnTrait* CReportGrid::ColumnTraitAt(int column) const
{
    // An out-of-range index gives null, so every IsColumn query is false for a bad index.
    return column >= 0 && column < ColumnTraitCount()
               ? columnTraits[static_cast<std::size_t>(column)].get()
               : nullptr;
}

CColumnTrait* CReportGrid::CellTraitAt(int, int column) const
{
    // The row is ignored: each cell uses its column's trait unless a derived grid overrides this.
    return ColumnTraitAt(column);
}

bool CReportGrid::IsColumnShown(int column) const
{
    const CColumnTrait* trait = ColumnTraitAt(column);
    return trait && trait->shown;
}

bool CReportGrid::IsColumnResizable(int column) const
{
    const CColumnTrait* trait = ColumnTraitAt(column);
    return trait && trait->resizable;
}

bool CReportGrid::IsColumnAlwaysShown(int column) const
{
    const CColumnTrait* trait = ColumnTraitAt(column);
    return trait && trait->alwaysShown;
}

bool CReportGrid::IsColumnNeverShown(int column) const
{
    const CColumnTrait* trait = ColumnTraitAt(column);
    return trait && trait->neverShown;
}

int CReportGrid::FirstShownColumn() const
{
    // Walks the display order, so the result is the leftmost shown column, not the lowest index.
    // -1 when every column is hidden.
    for (int column : GetColumnOrderArray())
        if (IsColumnShown(column))
            return column;
    return -1;
}

std::vector<int> CReportGrid::ShownColumns() const
{
    std::vector<int> shown;
    for (int column : GetColumnOrderArray())
        if (IsColumnShown(column))
            shown.push_back(column);
    return shown;
}

int CReportGrid::HiddenColumnCount() const
{
    // Counts by trait, never-shown columns included.
    return static_cast<int>(std::count_if(columnTraits.begin(), columnTraits.end(),
                                          [](const auto& trait) { return !trait->shown; }));
}

void CReportGrid::AttachColumnTrait(int column, std::unique_ptr<CColumnTrait> trait)
{
    // The index is clamped to 0..count, so a bad index prepends or appends instead of failing. The
    // pointer is kept because the trait is moved into the vector.
    column = std::clamp(column, 0, ColumnTraitCount());
    CColumnTrait* attached = trait.get();
    columnTraits.insert(columnTraits.begin() + column, std::move(trait));
    attached->OnInsertColumn(*this, column);
}

int CReportGrid::AddHiddenFirstColumn()
{
    // Never shown and width 0, so SetColumnShown refuses to show it.
    auto trait = std::make_unique<CColumnTrait>();
    trait->neverShown = true;
    return AddColumn(0, u"", 0, 0, 0, std::move(trait));
}

int CReportGrid::AddColumn(int position, std::u16string_view title, int alignment, int width,
                           int dataIndex, std::unique_ptr<CColumnTrait> trait)
{
    // A null trait is replaced by a plain text trait.
    if (!trait)
        trait = std::make_unique<CColumnTraitText>();
    // Never-shown columns start hidden, at width 0.
    if (trait->neverShown)
    {
        trait->shown = false;
        width = 0;
    }
    position = std::clamp(position, 0, GetColumnCount());
    // Default widths are pixels of the template's font: wider with a wider
    // screen font. Widths the user set come later, from the column state.
    width = PixelsForDialogFont(width);
    // The trait goes in first, so that the header's notifications about the
    // new column find it.
    columnTraits.insert(columnTraits.begin() + position, std::move(trait));
    // An alignment of 1 means right; any other value means left.
    LVCOLUMN column{.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM,
                    .fmt = alignment == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT,
                    .cx = std::max(0, width),
                    .text = std::u16string(title),
                    .iSubItem = dataIndex};
    const int index = CListCtrl::InsertColumn(position, column);
    // On failure the trait inserted in advance is removed, so traits and columns stay aligned.
    if (index < 0)
    {
        columnTraits.erase(columnTraits.begin() + position);
        return -1;
    }
    // Uses the index the list returned, which may differ from the requested position.
    columnTraits[static_cast<std::size_t>(index)]->OnInsertColumn(*this, index);
    return index;
}

int CReportGrid::InsertColumn(int index, const LVCOLUMN& column)
{
    // A negative index is refused; an index past the end appends.
    if (index < 0)
        return -1;
    const int position = std::min(index, GetColumnCount());
    columnTraits.insert(columnTraits.begin() + position, std::make_unique<CColumnTraitText>());
    const int inserted = CListCtrl::InsertColumn(position, column);
    if (inserted < 0)
    {
        columnTraits.erase(columnTraits.begin() + position);
        return -1;
    }
    columnTraits[static_cast<std::size_t>(inserted)]->OnInsertColumn(*this, inserted);
    return inserted;
}

bool CReportGrid::DeleteColumn(int column)
{
    if (!CListCtrl::DeleteColumn(column))
        return false;
    // The trait goes only after the list has deleted the column, which keeps the two in step.
    if (column < ColumnTraitCount())
        columnTraits.erase(columnTraits.begin() + column);
    // The focus column follows the deletion. Example: with focus 4, deleting column 2 moves focus
    // to 3, and deleting column 4 clears it to -1.
    if (focusColumn == column)
        focusColumn = -1;
    else if (focusColumn > column)
        --focusColumn;
    return true;
}

void CReportGrid::SetFocusColumn(int column)
{
    focusColumn = column;
    Invalidate();
}

void CReportGrid::SetEmptyText(std::u16string textToShow)
{
    emptyText = std::move(textToShow);
    Invalidate();
}

void CReportGrid::SetCellFont(std::optional<CellFont> font)
{
    cellFont = std::move(font);
    Invalidate();
}

void CReportGrid::ScrollColumnIntoView(int column)
{
    RECT clientRect;
    if (!GetHeaderCtrl()->GetItemRect(column, clientRect))
        return;
    const RECT client = GetClientRect();
    // A header item left of the view scrolls by its negative left edge. One past the right edge
    // scrolls by the overhang, but not past its own left edge. Example: item 500..700 in a
    // 600-wide client scrolls by min(500, 100) = 100.
    if (clientRect.left < 0)
        Scroll(clientRect.left, 0);
    else if (clientRect.right > client.right)
        Scroll(std::min(clientRect.left, clientRect.right - client.right), 0);
}

bool CReportGrid::FitColumnWidth(int column, bool includeHeader)
{
    return SetColumnWidth(column, includeHeader ? LVSCW_AUTOSIZE_USEHEADER : LVSCW_AUTOSIZE);
}

void CReportGrid::WidenToCaption(int column)
{
    // Fits to the contents and header, then puts back the old width if fitting made the column
    // narrower, so this only ever widens.
    const int given = GetColumnWidth(column);
    SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    if (GetColumnWidth(column) < given)
        SetColumnWidth(column, given);
}

void CReportGrid::ShowSortIndicator(int column, bool ascending)
{
    CHeaderCtrl& headerCtrl = *GetHeaderCtrl();
    for (int index = 0; index < headerCtrl.GetItemCount(); ++index)
    {
        // Clears both sort arrows from every item and sets one arrow on the chosen column. A
        // column of -1 clears them all.
        int format = headerCtrl.ItemFormat(index) & ~(HDF_SORTUP | HDF_SORTDOWN);
        if (index == column)
            format |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        headerCtrl.SetItem(index, HDITEM{.mask = HDI_FORMAT, .fmt = format});
    }
}

void CReportGrid::SetColumnWidthInternal(int column, int width)
{
    // Saves and restores the flag, so nested calls stay internal. While it is set, the header's
    // width handlers neither refuse the change nor store it.
    const bool was = internalWidthChange;
    internalWidthChange = true;
    SetColumnWidth(column, width);
    internalWidthChange = was;
}

void CReportGrid::StoreLayout()
{
    // With no column state there is nothing to store.
    if (columnState)
        StoreColumnState(*columnState);
}

// --- showing and hiding ---------------------------------------------------------

void CReportGrid::SyncPlaces()
{
    // `places` holds every column, hidden ones included, in layout order; `display` is the order
    // on screen.
    const std::vector<int> display = GetColumnOrderArray();
    const auto shownOnly = [this](const std::vector<int>& order)
    {
        std::vector<int> shown;
        for (int column : order)
            if (IsColumnShown(column))
                shown.push_back(column);
        return shown;
    };
    std::vector<int> sorted = places;
    std::sort(sorted.begin(), sorted.end());
    // `places` must be a permutation of 0..n-1 to be used. For example, after a column is added
    // its size is wrong, and it is rebuilt from the display order.
    bool valid = sorted.size() == display.size();
    for (std::size_t i = 0; valid && i < sorted.size(); ++i)
        valid = sorted[i] == static_cast<int>(i);
    // Someone else reordered the shown columns: the places of the hidden
    // ones are unknown from here on.
    if (!valid || shownOnly(places) != shownOnly(display))
        places = display;
}

void CReportGrid::ApplyDisplayOrder(const std::vector<int>& newOrder, int movedColumn)
{
    SyncPlaces();
    // The moved column takes its place right before the shown column that
    // now follows it on screen, or at the end.
    const auto it = std::find(newOrder.begin(), newOrder.end(), movedColumn);
    int follower = -1;
    // Looks after the moved column for the first shown column. Example: with new order 2, 0, 3, 1,
    // where 0 is moved and 3 is shown, column 0 goes just before 3 in `places`.
    for (auto next = it == newOrder.end() ? it : it + 1; next != newOrder.end(); ++next)
        if (IsColumnShown(*next))
        {
            follower = *next;
            break;
        }
    // The moved column is taken out before the follower is looked up, so it cannot be found as its
    // own place.
    std::erase(places, movedColumn);
    const auto at = follower < 0 ? places.end() : std::find(places.begin(), places.end(), follower);
    places.insert(at, movedColumn);
    // `places` is updated before the real order, so the next SyncPlaces sees matching shown orders
    // and keeps it.
    SetColumnOrderArray(newOrder);
}

bool CReportGrid::SetColumnShown(int column, bool show)
{
    CColumnTrait* trait = ColumnTraitAt(column);
    if (!trait)
        return false;
    // Refuses to hide always-shown columns and to show never-shown ones.
    if ((!show && trait->alwaysShown) || (show && trait->neverShown))
        return false;
    // Hiding a hidden column again would forget its saved width.
    if (trait->shown == show)
        return false;

    // Drawing is off while the width and order change in several steps.
    SetRedraw(false);
    const std::vector<int> order = GetColumnOrderArray();
    const int position =
        static_cast<int>(std::find(order.begin(), order.end(), column) - order.begin());
    std::vector<int> newOrder = order;
    newOrder.erase(newOrder.begin() + position);
    int target = 0;
    if (!show)
    {
        // `places` is synced while the column still counts as shown, so SyncPlaces compares orders
        // that match.
        SyncPlaces();
        // A savedPosition of -1 marks a column that has never been hidden here; hiding sets it.
        trait->savedPosition = position;
        trait->savedWidth = GetColumnWidth(column);
        // An internal change, so the header's width guard lets the width drop to 0.
        SetColumnWidthInternal(column, 0);
        trait->shown = false;
    }
    else
    {
        const int size = static_cast<int>(newOrder.size());
        // Counts the hidden columns at the front of the order; a shown column never goes among
        // them.
        int hiddenPrefix = 0;
        while (hiddenPrefix < size &&
               !IsColumnShown(newOrder[static_cast<std::size_t>(hiddenPrefix)]))
            ++hiddenPrefix;
        // With no saved position, the column's own index limits how far it moves right over hidden
        // columns. The clamp below still keeps it after the leading hidden ones.
        if (trait->savedPosition < 0)
        {
            trait->savedPosition = column;
            target = position;
            while (target < trait->savedPosition && target < size &&
                   !IsColumnShown(newOrder[static_cast<std::size_t>(target)]))
                ++target;
        }
        else
        {
            // Back before the shown column that followed it when it was
            // hidden (or has taken that place since), so that columns come
            // back where they were in whatever order they are shown again.
            SyncPlaces();
            // With no shown column after it in `places`, it goes to the end.
            target = size;
            const auto self = std::find(places.begin(), places.end(), column);
            for (auto next = self == places.end() ? self : self + 1; next != places.end(); ++next)
                if (*next != column && IsColumnShown(*next))
                {
                    target = static_cast<int>(std::find(newOrder.begin(), newOrder.end(), *next) -
                                              newOrder.begin());
                    break;
                }
        }
        // Never before the leading hidden columns.
        target = std::clamp(target, hiddenPrefix, size);
        trait->shown = true;
        SetColumnWidthInternal(column, trait->savedWidth);
    }
    // When hiding, target stays 0, so the column moves to the front and joins the hidden columns
    // there.
    newOrder.insert(newOrder.begin() + target, column);
    // The column keeps its place among the others: only the screen changes.
    SetColumnOrderArray(newOrder);
    // Stored once, after the width and order are final.
    StoreLayout();
    SetRedraw(true);
    return true;
}

// --- notifications --------------------------------------------------------------

bool CReportGrid::OnHeaderNotify(NMHEADER& notify, LRESULT& result)
{
    const int column = notify.iItem;
    CColumnTrait* trait = ColumnTraitAt(column);
    switch (notify.hdr.code)
    {
    case HDN_BEGINTRACK:
        // Dragging the divider of an unknown, hidden or fixed-width column is cancelled by
        // answering 1.
        if (!trait || !trait->shown || !trait->resizable)
        {
            result = 1;
            return true;
        }
        trackingColumn = column;
        return false;
    case HDN_ITEMCHANGING:
        // Internal width changes pass unchecked, so hiding (width 0) and restoring work even on
        // fixed columns.
        if (!notify.pitem || !(notify.pitem->mask & HDI_WIDTH) || !trait || internalWidthChange)
            return false;
        if (column == trackingColumn)
        {
            // -1 means no limit. Example: with a minWidth of 40, a drag to 20 is held at 40.
            if (trait->minWidth != -1)
                notify.pitem->cxy = std::max(notify.pitem->cxy, trait->minWidth);
            if (trait->maxWidth != -1)
                notify.pitem->cxy = std::min(notify.pitem->cxy, trait->maxWidth);
            return false;
        }
        // Other width changes are refused for fixed columns, and for hidden columns unless the
        // width stays 0.
        if (!trait->resizable || (!trait->shown && notify.pitem->cxy != 0))
        {
            result = 1;
            return true;
        }
        return false;
    case HDN_ITEMCHANGED:
        // A width change by program code is stored at once; a drag at its end.
        if (notify.pitem && (notify.pitem->mask & HDI_WIDTH) && column != trackingColumn &&
            !internalWidthChange)
            StoreLayout();
        return false;
    case HDN_ENDTRACK:
        // A drag's width is stored once, when the drag ends.
        trackingColumn = -1;
        StoreLayout();
        return false;
    case HDN_DIVIDERDBLCLICK:
        // Focus goes to the grid, then the column fits its contents without the header. Returning
        // true keeps the list's own autosize from running.
        if (Handle())
            SetFocus(Handle());
        FitColumnWidth(column, false);
        result = 0;
        return true;
    case HDN_ENDDRAG:
    {
        // A dragged column forgets the sort and the focus cell and lands
        // after the hidden columns.
        sortColumn = -1;
        sortAscending = false;
        focusColumn = -1;
        if (!notify.pitem || !trait)
            return false;
        // The drop position is clamped to after the hidden columns. Example: with two hidden
        // columns, a drop at 0 lands at 2.
        std::vector<int> order = GetColumnOrderArray();
        std::erase(order, column);
        int hiddenPrefix = 0;
        while (hiddenPrefix < static_cast<int>(order.size()) &&
               !IsColumnShown(order[static_cast<std::size_t>(hiddenPrefix)]))
            ++hiddenPrefix;
        const int target =
            std::clamp(notify.pitem->iOrder, hiddenPrefix, static_cast<int>(order.size()));
        order.insert(order.begin() + target, column);
        // Updates `places` first, then the list's real order.
        ApplyDisplayOrder(order, column);
        Invalidate();
        result = 1; // the order is in place already
        return true;
    }
    default:
        return false;
    }
}

bool CReportGrid::OnNotifyReflect(NMHDR& hdr, LRESULT& result)
{
    switch (hdr.code)
    {
    case NM_CUSTOMDRAW:
    {
        NMLVCUSTOMDRAW& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(hdr);
        result = CDRF_DODEFAULT;
        switch (draw.nmcd.dwDrawStage)
        {
        case CDDS_PREPAINT:
            // Set before the rows draw. LVN_GETEMPTYMARKUP sets it again when the list asks for
            // its empty text.
            emptyTextShowing = GetItemCount() == 0;
            result = CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            // Asks for per-cell stages and a post-paint per row; the row trait may still change
            // the result.
            result = CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
            OnCustomDrawRow(draw, result);
            break;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
            // Both the pre-paint and the post-paint of each cell go here. OnCustomDrawCell gives
            // the row trait only the pre-paint.
            OnCustomDrawCell(draw, result);
            break;
        case CDDS_ITEMPOSTPAINT:
            OnCustomDrawRow(draw, result);
            break;
        default:
            break;
        }
        return true;
    }
    case LVN_GETDISPINFO:
    {
        NMLVDISPINFO& info = reinterpret_cast<NMLVDISPINFO&>(hdr);
        bool answered = false;
        // Text and image are asked for separately; either answer marks the notification handled.
        if (info.item.mask & LVIF_TEXT)
            answered |= OnCellText(info.item.iItem, info.item.iSubItem, info.item.text);
        if (info.item.mask & LVIF_IMAGE)
            answered |= OnCellImage(info.item.iItem, info.item.iSubItem, info.item.iImage);
        result = 0;
        return answered;
    }
    case LVN_GETINFOTIP:
    {
        NMLVGETINFOTIP& tip = reinterpret_cast<NMLVGETINFOTIP&>(hdr);
        std::u16string cellText;
        if (OnCellTooltip(tip.iItem, tip.iSubItem, cellText))
        {
            // Tip text is cut to kTipMaxChars code units.
            if (cellText.size() > static_cast<std::size_t>(kTipMaxChars))
                cellText.resize(static_cast<std::size_t>(kTipMaxChars));
            tip.text = std::move(cellText);
        }
        result = 0;
        return true;
    }
    case LVN_BEGINLABELEDIT:
        // The list's own label editing never starts; the grid's editor does.
        if (openEditor)
            return false;
        result = 1;
        return true;
    case LVN_ENDLABELEDIT:
        return OnEndLabelEdit(reinterpret_cast<NMLVDISPINFO&>(hdr));
    case LVN_COLUMNCLICK:
        // The parent hears of the click too.
        OnColumnClick(reinterpret_cast<NMLISTVIEW&>(hdr).iSubItem);
        // Returns false, so the notification still reaches the parent.
        return false;
    case LVN_GETEMPTYMARKUP:
    {
        NMLVEMPTYMARKUP& markup = reinterpret_cast<NMLVEMPTYMARKUP&>(hdr);
        // Centred empty text; a result of 1 tells the list that markup has been supplied.
        markup.dwFlags = EMF_CENTERED;
        markup.markup = emptyText;
        emptyTextShowing = true;
        result = 1;
        return true;
    }
    default:
        return false;
    }
}

void CReportGrid::OnCustomDrawRow(NMLVCUSTOMDRAW& draw, LRESULT& result)
{
    // The same row trait handles both the row's pre-paint and its post-paint.
    baseRowTrait->DrawRow(*this, draw, result);
}

void CReportGrid::OnCustomDrawCell(NMLVCUSTOMDRAW& draw, LRESULT& result)
{
    // The row trait sees each cell's pre-paint first, so its row settings apply. The cell's trait
    // then draws on top of them.
    if (draw.nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
        baseRowTrait->DrawRow(*this, draw, result);
    if (CColumnTrait* trait = CellTraitAt(static_cast<int>(draw.nmcd.dwItemSpec), draw.iSubItem))
        trait->DrawCell(*this, draw, result);
}

// --- mouse ----------------------------------------------------------------------

void CReportGrid::OnLeftButtonDown(WPARAM keys, POINT point)
{
    LVHITTESTINFO hit{.pt = point};
    // Clicks on the header, or on no cell, get only the default handling.
    if (point.y < HeaderHeight() || SubItemHitTest(hit) < 0)
    {
        DefaultButtonDown(WM_LBUTTONDOWN, keys, point);
        return;
    }
    // Taking the focus ends an edit open elsewhere, which may change the
    // rows: the cell is found again.
    if (Handle() && GetFocus() != Handle())
        SetFocus(Handle());
    // Hit-tests again after the focus change. A miss now does nothing, not even the default
    // handling.
    if (SubItemHitTest(hit) < 0)
        return;
    const int row = hit.iItem;
    const int column = hit.iSubItem;
    const int answer = OnEditClick(row, column, point, false);
    // An answer of 2 (an image click) skips the default handling, so the image toggles without
    // changing the selection. Answers 0 and 1 select as usual.
    if (answer != 2)
    {
        DefaultButtonDown(WM_LBUTTONDOWN, keys, point);
        focusColumn = column;
        // Without full-row select, a row that is not yet focused gets the focus here. It is also
        // selected alone unless Ctrl or Shift is held.
        if (!(GetExtendedStyle() & LVS_EX_FULLROWSELECT) && GetNextItem(-1, LVNI_FOCUSED) != row)
        {
            SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
            if (!(keys & (MK_CONTROL | MK_SHIFT)))
            {
                SetItemState(-1, 0, LVIS_SELECTED);
                SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            }
        }
        RedrawItems(row, row);
    }
    // Any nonzero answer begins an edit at the click point.
    if (answer != 0)
        BeginCellEdit(row, column, point);
}

// --- display callbacks ----------------------------------------------------------

bool CReportGrid::OnCellText(int, int, std::u16string&)
{
    // Returning false leaves the display request unanswered by the grid.
    return false;
}

bool CReportGrid::OnCellImage(int, int, int&)
{
    return false;
}

bool CReportGrid::OnCellTooltip(int row, int column, std::u16string& tipText)
{
    // Cells out of range show no tip; otherwise the tip is the cell's text.
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return false;
    tipText = GetItemText(row, column);
    return true;
}

bool CReportGrid::OnCellColour(int, int, COLORREF&, COLORREF&)
{
    // The colour and font callbacks below return false too, so no cell or row gets its own colour
    // or font here.
    return false;
}

bool CReportGrid::OnCellFont(int, int, CellFont&)
{
    return false;
}

bool CReportGrid::OnRowColour(int, COLORREF&, COLORREF&)
{
    return false;
}

bool CReportGrid::OnRowFont(int, CellFont&)
{
    return false;
}
