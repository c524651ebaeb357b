// Notifications of the report list view and its header: the records a
// control passes with WM_NOTIFY, their codes, the custom-draw stages and the
// style bits of the list view. Values are those the system's code was
// written against.
#pragma once

#include "platform/ui/paint_target.h"
#include "platform/ui/win_types.h"

#include <string>

namespace platform
{

// Every notification starts with this record.
struct NMHDR
{
    // Has no default value; records built with designated initializers, as in NotifyClick, get it
    // value-initialized unless the sender sets it.
    HWND hwndFrom;
    UINT_PTR idFrom = 0;
    // Tells the receiver which record type follows the header.
    UINT code = 0;
};

// Notification codes are negative numbers carried in an unsigned field.
constexpr UINT NotifyCode(int code)
{
    // Example: -2 becomes 0xFFFFFFFE when UINT is 32 bits. Compare received codes with these
    // constants, not with negative ints.
    return static_cast<UINT>(code);
}

// Common codes.
inline constexpr UINT NM_CLICK = NotifyCode(-2);
inline constexpr UINT NM_DBLCLK = NotifyCode(-3);
inline constexpr UINT NM_RCLICK = NotifyCode(-5);
inline constexpr UINT NM_RDBLCLK = NotifyCode(-6);
inline constexpr UINT NM_SETFOCUS = NotifyCode(-7);
inline constexpr UINT NM_KILLFOCUS = NotifyCode(-8);
// For the list view, this code carries an NMLVCUSTOMDRAW.
inline constexpr UINT NM_CUSTOMDRAW = NotifyCode(-12);

// List-view codes.
inline constexpr UINT LVN_ITEMCHANGING = NotifyCode(-100);
inline constexpr UINT LVN_ITEMCHANGED = NotifyCode(-101);
inline constexpr UINT LVN_INSERTITEM = NotifyCode(-102);
inline constexpr UINT LVN_DELETEITEM = NotifyCode(-103);
inline constexpr UINT LVN_DELETEALLITEMS = NotifyCode(-104);
inline constexpr UINT LVN_COLUMNCLICK = NotifyCode(-108);
inline constexpr UINT LVN_BEGINDRAG = NotifyCode(-109);
inline constexpr UINT LVN_ITEMACTIVATE = NotifyCode(-114);
inline constexpr UINT LVN_KEYDOWN = NotifyCode(-155);
inline constexpr UINT LVN_GETINFOTIP = NotifyCode(-158);
inline constexpr UINT LVN_BEGINLABELEDIT = NotifyCode(-175);
inline constexpr UINT LVN_ENDLABELEDIT = NotifyCode(-176);
inline constexpr UINT LVN_GETDISPINFO = NotifyCode(-177);
inline constexpr UINT LVN_LINKCLICK = NotifyCode(-184);
inline constexpr UINT LVN_GETEMPTYMARKUP = NotifyCode(-187);

// Header codes.
inline constexpr UINT HDN_BEGINDRAG = NotifyCode(-310);
inline constexpr UINT HDN_ENDDRAG = NotifyCode(-311);
inline constexpr UINT HDN_ITEMCHANGING = NotifyCode(-320);
inline constexpr UINT HDN_ITEMCHANGED = NotifyCode(-321);
inline constexpr UINT HDN_ITEMCLICK = NotifyCode(-322);
inline constexpr UINT HDN_ITEMDBLCLICK = NotifyCode(-323);
inline constexpr UINT HDN_DIVIDERDBLCLICK = NotifyCode(-325);
inline constexpr UINT HDN_BEGINTRACK = NotifyCode(-326);
inline constexpr UINT HDN_ENDTRACK = NotifyCode(-327);
inline constexpr UINT HDN_TRACK = NotifyCode(-328);

// Custom-draw stages.
inline constexpr DWORD CDDS_PREPAINT = 0x00000001;
inline constexpr DWORD CDDS_POSTPAINT = 0x00000002;
inline constexpr DWORD CDDS_ITEM = 0x00010000;
inline constexpr DWORD CDDS_SUBITEM = 0x00020000;
// A row stage is 0x10001 or 0x10002. OR-ing in CDDS_SUBITEM gives 0x30001 or 0x30002 for a cell.
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;

// Custom-draw answers.
inline constexpr LRESULT CDRF_DODEFAULT = 0x00;
inline constexpr LRESULT CDRF_NEWFONT = 0x02;
// Lets the handler draw the stage itself. The list then skips its own drawing and any post-paint
// for that stage.
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
// Shares bit 0x20 with CDRF_NOTIFYITEMDRAW. In a pre-paint answer it asks for row notifications;
// in a row's answer, for cell notifications.
inline constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;

// Item state during custom draw.
inline constexpr UINT CDIS_SELECTED = 0x0001;
inline constexpr UINT CDIS_FOCUS = 0x0010;
inline constexpr UINT CDIS_HOT = 0x0040;

// Colour values with a meaning of their own.
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
// As a background, PaintCell treats this and CLR_NONE alike, as the list's own colour. As a text
// colour, only this value does so.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

struct NMCUSTOMDRAW
{
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    // The whole client area for the pass stages, the row bounds for row stages, and the column's
    // rectangle for cells.
    RECT rc;
    UINT_PTR dwItemSpec = 0; // the row
    UINT uItemState = 0;     // CDIS_*
    // The row's stored data.
    LPARAM lItemlParam = 0;
};

struct NMLVCUSTOMDRAW
{
    NMCUSTOMDRAW nmcd;
    // Reset to CLR_DEFAULT for each row. A handler sets it to override the list's colour.
    COLORREF clrText = CLR_DEFAULT;
    COLORREF clrTextBk = CLR_DEFAULT;
    // The cell's column index; 0 for the row stages.
    int iSubItem = 0;
    // The font the handler selects with CDRF_NEWFONT (nullptr: the list's).
    const CellFont* font = nullptr;
};

// List-view items.
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIF_GROUPID = 0x0100;

inline constexpr UINT LVIS_FOCUSED = 0x0001;
// A row can hold both bits at once.
inline constexpr UINT LVIS_SELECTED = 0x0002;
// The state image of a row: with check boxes 1 is unchecked, 2 checked.
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// Example: index 2 gives 0x2000, the value PaintCell compares against to find checked rows.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT index)
{
    return index << 12;
}

inline constexpr int LVNI_ALL = 0x0000;
inline constexpr int LVNI_FOCUSED = 0x0001;
inline constexpr int LVNI_SELECTED = 0x0002;

inline constexpr int I_IMAGECALLBACK = -1;
inline constexpr int I_IMAGENONE = -2;
// The negative values mark callbacks or absence, never real ids.
inline constexpr int I_GROUPIDCALLBACK = -1;
inline constexpr int I_GROUPIDNONE = -2;

struct LVITEM
{
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    std::u16string text;       // LVIF_TEXT: in, or out for a display request
    bool textCallback = false; // LVIF_TEXT in: the owner supplies the text
    int cchTextMax = 0;        // longest text a display request may give
    int iImage = -1;
    LPARAM lParam = 0;
    // A new item belongs to no group by default.
    int iGroupId = I_GROUPIDNONE;
};

struct NMLISTVIEW
{
    NMHDR hdr;
    // -1 means no row.
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};

// Clicks (NM_CLICK, NM_DBLCLK, NM_RCLICK, LVN_ITEMACTIVATE).
inline constexpr UINT LVKF_ALT = 0x0001;
inline constexpr UINT LVKF_CONTROL = 0x0002;
inline constexpr UINT LVKF_SHIFT = 0x0004;

// NotifyClick fills iItem, iSubItem, ptAction, lParam and uKeyFlags; the three state fields stay
// 0.
struct NMITEMACTIVATE
{
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};

// LVN_GETDISPINFO and the label-edit notifications.
struct NMLVDISPINFO
{
    NMHDR hdr;
    LVITEM item;
};

struct NMLVKEYDOWN
{
    NMHDR hdr;
    UINT wVKey = 0;
    UINT flags = 0;
};

// LVN_GETINFOTIP: the handler fills `text`.
struct NMLVGETINFOTIP
{
    NMHDR hdr;
    DWORD dwFlags = 0;
    std::u16string text;
    // GetToolTipText sets this to 1024 and cuts text to one character less.
    int cchTextMax = 0;
    int iItem = -1;
    int iSubItem = 0;
    LPARAM lParam = 0;
};

// LVN_GETEMPTYMARKUP: the handler fills `markup` and returns TRUE.
inline constexpr DWORD EMF_CENTERED = 0x00000001;
// GetEmptyText cuts the empty-list markup to one character less than this, 2083.
inline constexpr int L_MAX_URL_LENGTH = 2084;
struct NMLVEMPTYMARKUP
{
    NMHDR hdr;
    DWORD dwFlags = 0;
    std::u16string markup;
};

// Hit testing.
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
inline constexpr UINT LVHT_ABOVE = 0x0008;
inline constexpr UINT LVHT_BELOW = 0x0010;
inline constexpr UINT LVHT_TORIGHT = 0x0020;
inline constexpr UINT LVHT_TOLEFT = 0x0040;
// When this flag is set, iGroup names the band. DefaultButtonDown handles it before any row test.
inline constexpr UINT LVHT_EX_GROUP_HEADER = 0x10000000;
// Set together with LVHT_EX_GROUP_HEADER; a single press here toggles a collapsible group.
inline constexpr UINT LVHT_EX_GROUP_COLLAPSE = 0x40000000; // its collapse button

struct LVHITTESTINFO
{
    POINT pt;
    UINT flags = 0;
    // -1 when the point is on no row.
    int iItem = -1;
    int iSubItem = -1;
    int iGroup = -1; // group id under the point
};

// Columns.
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr UINT LVCF_ORDER = 0x0020;

inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
// Alignment values equal HDF_LEFT, HDF_RIGHT and HDF_CENTER.
inline constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

// Widths SetColumnWidth computes itself.
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

struct LVCOLUMN
{
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    std::u16string text;
    int iSubItem = 0;
    int iOrder = 0;
};

// Groups.
inline constexpr UINT LVGF_HEADER = 0x0001;
inline constexpr UINT LVGF_FOOTER = 0x0002;
inline constexpr UINT LVGF_STATE = 0x0004;
inline constexpr UINT LVGF_ALIGN = 0x0008;
inline constexpr UINT LVGF_GROUPID = 0x0010;
inline constexpr UINT LVGF_SUBTITLE = 0x0100;
inline constexpr UINT LVGF_TASK = 0x0200;
inline constexpr UINT LVGF_DESCRIPTIONTOP = 0x0400;
inline constexpr UINT LVGF_DESCRIPTIONBOTTOM = 0x0800;

inline constexpr UINT LVGS_NORMAL = 0x00;
inline constexpr UINT LVGS_COLLAPSED = 0x01;
inline constexpr UINT LVGS_HIDDEN = 0x02;
// Without this flag, neither the collapse button nor a double-click collapses the group.
inline constexpr UINT LVGS_COLLAPSIBLE = 0x08;

inline constexpr UINT LVGA_HEADER_LEFT = 0x01;
inline constexpr UINT LVGA_HEADER_CENTER = 0x02;
inline constexpr UINT LVGA_HEADER_RIGHT = 0x04;

struct LVGROUP
{
    UINT mask = 0;
    std::u16string header;
    std::u16string footer;
    std::u16string subtitle;
    std::u16string task;
    std::u16string descriptionTop;
    std::u16string descriptionBottom;
    int iGroupId = 0;
    // Only the bits set here are read from or written to `state`.
    UINT stateMask = 0;
    UINT state = 0;
    UINT uAlign = 0;
};

// List-view window styles.
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
// Turns off Ctrl-toggling, Shift ranges and group-band selection; a press then selects a single
// row.
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
// Unfocused selections are then drawn in button colours instead of being hidden.
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr DWORD LVS_ALIGNLEFT = 0x0800;
inline constexpr DWORD LVS_OWNERDATA = 0x1000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;

// List-view extended styles.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
inline constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x00000002;
// Space then ticks boxes, and column 0 draws a box from the row's state image.
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
inline constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x00000010;
// Without this, only subitem 0 of a selected row is highlighted.
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
inline constexpr DWORD LVS_EX_INFOTIP = 0x00000400;
inline constexpr DWORD LVS_EX_LABELTIP = 0x00004000;
inline constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;

// Header items.
inline constexpr UINT HDI_WIDTH = 0x0001;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;
inline constexpr UINT HDI_LPARAM = 0x0008;
inline constexpr UINT HDI_ORDER = 0x0080;

inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
// PaintRowList keeps only these bits of a header item's format, so sort arrows don't reach cell
// alignment.
inline constexpr int HDF_JUSTIFYMASK = 0x0003;
inline constexpr int HDF_SORTDOWN = 0x0200;
inline constexpr int HDF_SORTUP = 0x0400;

// Header window styles.
inline constexpr DWORD HDS_BUTTONS = 0x0002;
inline constexpr DWORD HDS_DRAGDROP = 0x0040;
inline constexpr DWORD HDS_FULLDRAG = 0x0080;

struct HDITEM
{
    UINT mask = 0;
    // The item's width in pixels.
    int cxy = 0;
    std::u16string text;
    int fmt = HDF_LEFT;
    LPARAM lParam = 0;
    // The item's position in display order.
    int iOrder = 0;
};

struct NMHEADER
{
    NMHDR hdr;
    // -1 when no item is involved.
    int iItem = -1;
    int iButton = 0;
    HDITEM* pitem = nullptr;
};

inline constexpr UINT HHT_NOWHERE = 0x0001;
inline constexpr UINT HHT_ONHEADER = 0x0002;
inline constexpr UINT HHT_ONDIVIDER = 0x0004;
inline constexpr UINT HHT_TORIGHT = 0x0800;
inline constexpr UINT HHT_TOLEFT = 0x1000;

struct HDHITTESTINFO
{
    POINT pt;
    UINT flags = 0;
    // -1 when the point is on no item.
    int iItem = -1;
};

// Mouse message details: the key flags in wParam and the point in lParam.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;

// Each coordinate is cut to 16 bits, with x in the low half and y in the high half. Example: x =
// -5 packs as 0xFFFB.
constexpr LPARAM MakePointParam(int x, int y)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(x) & 0xFFFF) |
                               ((static_cast<std::uint32_t>(y) & 0xFFFF) << 16));
}
// The 16-bit halves are sign-extended, so 0xFFFB returns to -5. Only values from -32768 to 32767
// survive a round trip: x = 70000 comes back as 4464.
constexpr POINT PointFromLParam(LPARAM lParam)
{
    return POINT{static_cast<std::int16_t>(lParam & 0xFFFF),
                 static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}

// The record a notification's lParam points to.
template <typename Record> Record& NotifyRecord(LPARAM lParam)
{
    // lParam must hold the address of a live Record of exactly this type, as NotifyParam produces.
    return *reinterpret_cast<Record*>(lParam);
}
template <typename Record> LPARAM NotifyParam(Record& record)
{
    // The record must stay alive until the receiver has finished with the message.
    return reinterpret_cast<LPARAM>(&record);
}

} // namespace platform
