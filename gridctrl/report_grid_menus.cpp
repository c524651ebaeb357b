// The grid's context menus: where a right click goes, and the header menu
// that shows and hides columns, switches column profiles and resets the
// layout.
#include "gridctrl/layout_section_profiles.h"
#include "gridctrl/report_grid.h"

using namespace platform;

// An empty menu is never shown and gives 0. TPM_RETURNCMD makes the call return the chosen id
// instead of sending a WM_COMMAND message, and 0 means nothing was chosen.
UINT CReportGrid::TrackMenu(const CMenu& menu, POINT screenPoint)
{
    if (menu.GetMenuItemCount() == 0)
        return 0;
    const HWND self = Handle();
    const UINT command = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                             screenPoint.x, screenPoint.y, self);
    // The menu ran the message loop: the grid's window may be gone.
    return IsWindow(self) ? command : 0;
}

void CReportGrid::OnContextMenu(POINT screenPoint)
{
    // The grid takes focus before any menu opens.
    if (Handle() && GetFocus() != Handle())
        SetFocus(Handle());
    // (-1, -1) is the point of a menu opened from the keyboard, which has no place to hit-test.
    if (screenPoint == POINT{-1, -1})
    {
        OnContextMenuKeyboard(screenPoint);
        return;
    }
    POINT client = screenPoint;
    if (!ScreenToClient(Handle(), client))
        return;
    // Client rows from 0 up to the header height count as the header; the header's hit test may
    // return -1, which the header menu receives as it is.
    if (client.y >= 0 && client.y < HeaderHeight())
    {
        HDHITTESTINFO hit{.pt = client};
        OnContextMenuHeader(screenPoint, GetHeaderCtrl()->HitTest(hit));
        return;
    }
    LVHITTESTINFO hit{.pt = client};
    // A negative hit test means the click missed every cell, so it goes to the empty-area menu.
    if (SubItemHitTest(hit) < 0)
        OnContextMenuGrid(screenPoint);
    else
        OnContextMenuCell(screenPoint, hit.iItem, hit.iSubItem);
}

// Empty hooks that a derived grid can override to show its own menus.
void CReportGrid::OnContextMenuKeyboard(POINT) {}

void CReportGrid::OnContextMenuGrid(POINT) {}

void CReportGrid::OnContextMenuCell(POINT, int, int) {}

void CReportGrid::OnContextMenuHeader(POINT screenPoint, int column)
{
    CMenu menu;
    menu.CreatePopupMenu();
    BuildHeaderMenu(menu, column);
    // A dismissed menu gives 0, and no command is run.
    if (const UINT command = TrackMenu(menu, screenPoint))
        OnHeaderMenuCommand(command, column);
}

void CReportGrid::BuildHeaderMenu(CMenu& menu, int)
{
    // The separator only follows items already added by a derived class, such as "Group by".
    if (menu.GetMenuItemCount() > 0)
        menu.AppendMenu(MF_SEPARATOR);
    const int count = GetColumnCount();
    for (int column = 0; column < count; ++column)
    {
        // Columns never shown are left out; columns always shown appear checked but grayed, so
        // they cannot be hidden.
        if (IsColumnNeverShown(column))
            continue;
        UINT flags = MF_STRING;
        if (IsColumnShown(column))
            flags |= MF_CHECKED;
        if (IsColumnAlwaysShown(column))
            flags |= MF_GRAYED;
        menu.AppendMenu(flags, header_menu::kFirstColumnItem + static_cast<UINT>(column),
                        GetHeaderCtrl()->ItemText(column));
    }
    bool profileMenu = false;
    if (const auto* profiles = dynamic_cast<const CLayoutSectionProfiles*>(ColumnState()))
    {
        const std::vector<std::u16string> names = profiles->ProfileNames();
        if (!names.empty())
        {
            const std::u16string active = profiles->ActiveProfileName();
            CMenu submenu;
            submenu.CreatePopupMenu();
            // Profile ids start past the column ids at count + kProfileItemOffset; with 5 columns,
            // the third profile is 5 + kProfileItemOffset + 2. OnHeaderMenuCommand rebuilds the
            // index from the same count.
            for (std::size_t i = 0; i < names.size(); ++i)
                submenu.AppendMenu(MF_STRING | (names[i] == active ? MF_CHECKED : 0u),
                                   static_cast<UINT>(count) + header_menu::kProfileItemOffset +
                                       static_cast<UINT>(i),
                                   names[i]);
            menu.AppendMenu(MF_SEPARATOR);
            menu.AppendPopup(std::move(submenu), u"Column Profiles");
            profileMenu = true;
        }
    }
    if (const auto* defaults = dynamic_cast<const CLayoutSectionDefault*>(ColumnState());
        defaults && defaults->HasDefaults())
    {
        // Only one separator is added when the profile submenu already brought one.
        if (!profileMenu)
            menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, header_menu::kResetColumns, u"Reset columns");
    }
}

bool CReportGrid::OnHeaderMenuCommand(UINT command, int)
{
    const UINT count = static_cast<UINT>(GetColumnCount());
    // Reset is checked first, then the column range, then the profiles. Unknown commands return
    // false.
    if (command == header_menu::kResetColumns)
    {
        ResetColumnState();
        return true;
    }
    if (command >= header_menu::kFirstColumnItem && command < header_menu::kFirstColumnItem + count)
    {
        const int column = static_cast<int>(command - header_menu::kFirstColumnItem);
        // A column item toggles whether the column is shown.
        SetColumnShown(column, !IsColumnShown(column));
        return true;
    }
    const auto* profiles = dynamic_cast<const CLayoutSectionProfiles*>(ColumnState());
    if (!profiles || command < count + header_menu::kProfileItemOffset)
        return false;
    // The names are read again, and an index past the end of the current list is refused.
    const std::vector<std::u16string> names = profiles->ProfileNames();
    const std::size_t index = command - count - header_menu::kProfileItemOffset;
    if (index >= names.size())
        return false;
    SwitchColumnProfile(names[index]);
    return true;
}
