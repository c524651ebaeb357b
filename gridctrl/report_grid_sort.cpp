// Sorting the rows by a click on a column's header.
#include "gridctrl/report_grid.h"

#include "platform/ui/window.h"

using namespace platform;

bool CReportGrid::SortByColumn(int column, bool ascending)
{
    // An owner-data grid is never sorted here; false also keeps OnColumnClick from showing a sort
    // arrow.
    if (GetStyle() & LVS_OWNERDATA)
        return false;
    const CColumnTrait* trait = ColumnTraitAt(column);
    if (!trait)
        return false;
    // An empty grid counts as sorted, so a header click still shows the arrow.
    if (GetItemCount() == 0)
        return true;
    return SortItemsEx([&](int left, int right)
                       { return trait->CompareRows(*this, left, right, column, ascending); });
}

void CReportGrid::OnColumnClick(int column)
{
    if (Handle() && GetFocus() != Handle())
        SetFocus(Handle());
    const CColumnTrait* trait = ColumnTraitAt(column);
    if (!trait || !trait->sortable)
        return;
    // A second click on the same column reverses the order; a click on another column starts
    // ascending.
    if (column == sortColumn)
    {
        sortAscending = !sortAscending;
    }
    else
    {
        sortColumn = column;
        sortAscending = true;
    }
    if (SortByColumn(column, sortAscending))
        ShowSortIndicator(column, sortAscending);
}
