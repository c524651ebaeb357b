/*
 * Builds the dialog templates of the application in code and registers them, with one string,
 * through LoadBrindleResources: the about box, the main window, setup, portfolio editing and first
 * steps. Each builder returns a DialogTemplate whose controls are made by the LText, PushButton,
 * EditText and similar helpers. The small helpers here take a ControlTemplate by value, change one
 * part of it and return the copy, so they can be nested around a control inside the list.
 * Registration runs once, however often LoadBrindleResources is called.
 */
#include "res/brindle_resources.h"

#include "platform/ui/dialog_template.h"
#include "res/resource.h"
#include "res/sign_up_pages.h"

#include <mutex>

using namespace platform;

namespace
{

// List view styles, as the templates need them.
constexpr DWORD kListReport = 0x0001;
// The two grids are report list views with single selection and no sort header; only the portfolio
// row grid adds label editing.
constexpr DWORD kListSingleSelect = 0x0004;
constexpr DWORD kListEditLabels = 0x0200;
constexpr DWORD kListNoSortHeader = 0x8000;

// The style of every dialog here except the main window, which has its own resizable style.
constexpr DWORD kModalDialog = DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Pads the rate notes of the key labels in Setup with spaces.
std::u16string Blanks(size_t count)
{
    return std::u16string(count, u' ');
}

ControlTemplate HiddenDisabled(ControlTemplate control)
{
    // Clears the visible bit and sets the disabled one, so the control is neither shown nor
    // reachable from the keyboard.
    control.style = (control.style & ~WS_VISIBLE) | WS_DISABLED;
    return control;
}

ControlTemplate Hidden(ControlTemplate control)
{
    // Only clears the visible bit: the control stays enabled and can be shown later, as the
    // holdings totals line is.
    control.style &= ~WS_VISIBLE;
    return control;
}

ControlTemplate Anchored(ControlTemplate control, Anchor anchor)
{
    // Returns a copy with the anchor set, like the other helpers, so it can wrap a control in
    // place.
    control.anchor = anchor;
    return control;
}

// The line under a key field that says where a free key comes from, the
// address as one types it into a browser (no scheme, no "www.").
ControlTemplate KeyHint(int id, std::u16string_view page, int y)
{
    for (std::u16string_view prefix : {u"https://", u"www."})
        if (page.starts_with(prefix))
            page.remove_prefix(prefix.size());
    // SS_NOPREFIX makes an "&" in the address show as itself instead of as a mnemonic.
    return LText(id, u"Free key: " + std::u16string(page), 19, y, 160, 8, SS_NOPREFIX);
}

// BRINDLE_VERSION is joined to the caption by literal concatenation, so it has to be a UTF-16
// string literal.
DialogTemplate AboutBox()
{
    return DialogTemplate{
        .id = IDD_ABOUTBOX,
        .caption = u"About Brindle",
        .width = 210,
        .height = 62,
        .style = kModalDialog,
        .controls = {
            LText(IDC_STATIC, u"Brindle, Version " BRINDLE_VERSION, 42, 14, 114, 8, SS_NOPREFIX),
            LText(IDC_STATIC, u"Stock quotes from FinnHub and AlphaVantage", 42, 26, 160, 8),
            DefPushButton(IDOK, u"OK", 153, 41, 50, 14, WS_GROUP),
        }};
}

// The only dialog here that can be resized (thick frame, minimize and maximize boxes) and shown as
// an application window. The anchors on its Setup button, grid and totals line say how they follow
// its size.
DialogTemplate MainDialog()
{
    // The portfolio and data source combos are drop-downs with an editable field that scrolls
    // sideways.
    constexpr DWORD kCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    // The index values and times lie inside the rectangles of the index captions, for example the
    // caption at 21,7 sized 108 by 24 and its value at 22,20, and all of them get this extended
    // style.
    constexpr DWORD kTransparent = WS_EX_TRANSPARENT;
    // The grid spans y 68 to 151 and the totals line spans 142 to 151, so when it is shown the
    // totals line covers the last 9 units of the grid.
    return DialogTemplate{
        .id = IDD_BRINDLE_DIALOG,
        .caption = u"Brindle",
        .width = 441,
        .height = 158,
        .style = DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                 WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
        .exStyle = WS_EX_APPWINDOW,
        .controls = {
            LText(IDC_INDEX_CAPTION_1, u" Dow Industrials:", 21, 7, 108, 24, 0, WS_EX_STATICEDGE),
            LText(IDC_INDEX_CAPTION_2, u" Nasdaq 100:", 131, 7, 108, 24, 0, WS_EX_STATICEDGE),
            LText(IDC_INDEX_CAPTION_3, u" S&P 500:", 241, 7, 108, 24, SS_NOPREFIX,
                  WS_EX_STATICEDGE),
            RText(IDC_INDEX_VALUE_1, u":", 22, 20, 106, 10, 0, kTransparent),
            RText(IDC_INDEX_VALUE_2, u":", 132, 20, 106, 10, 0, kTransparent),
            RText(IDC_INDEX_VALUE_3, u":", 242, 20, 106, 10, 0, kTransparent),
            RText(IDC_INDEX_TIME_1, u"", 84, 8, 44, 9, 0, kTransparent),
            RText(IDC_INDEX_TIME_2, u"", 194, 8, 44, 9, 0, kTransparent),
            RText(IDC_INDEX_TIME_3, u"", 304, 8, 44, 9, 0, kTransparent),
            PushButton(IDC_INDEX_REFRESH, u"Refresh", 356, 18, 36, 12),
            LText(IDC_REQUEST_TIME, u"req time", 359, 8, 48, 8),
            Anchored(PushButton(IDC_SETUP, u"Setup", 396, 6, 38, 12), Anchor{.moveX = 100}),
            LText(IDC_STATIC, u"Portfolio:", 15, 38, 35, 10),
            ComboBox(IDC_PORTFOLIO_COMBO, 53, 37, 123, 12, kCombo),
            PushButton(IDC_EDIT_PORTFOLIOS, u"Edit", 179, 37, 23, 12),
            LText(IDC_STATIC, u"Data Source:", 247, 38, 50, 10),
            ComboBox(IDC_DATA_SOURCE_COMBO, 298, 37, 123, 12, kCombo),
            PushButton(IDC_PRICE_REFRESH, u"Price Refresh", 7, 52, 54, 12),
            PushButton(IDC_52W_REFRESH, u"52w Refresh", 87, 52, 57, 12),
            LText(IDC_STATUS, u"Info", 250, 54, 182, 8),
            LText(IDC_MARKET_STATE, u"", 150, 54, 96, 8, SS_NOPREFIX),
            Anchored(Control(IDC_QUOTE_GRID, std::string(kListViewClass), u"", 7, 68, 425, 83,
                             kListReport | kListSingleSelect | kListNoSortHeader | WS_BORDER |
                                 WS_VISIBLE | WS_TABSTOP),
                     Anchor{.sizeX = 100, .sizeY = 100}),
            // Over the bottom of the grid, hidden until a row holds shares;
            // the dialog then shortens the grid to make room.
            Anchored(Hidden(LText(IDC_HOLDINGS_TOTALS, u"", 7, 142, 425, 9, SS_NOPREFIX)),
                     Anchor{.moveY = 100, .sizeX = 100}),
        }};
}

// Only the stale-after and auto-refresh edits accept digits alone (ES_NUMBER); the wait, pacing
// and allowance edits accept any text. The Keep Most Recent box is built but hidden and disabled.
DialogTemplate SetupDialog()
{
    // Setup is the only dialog here that has both OK and Cancel; OK is its default button.
    return DialogTemplate{
        .id = IDD_SETUP,
        .caption = u"Setup",
        .width = 325,
        .height = 263,
        .style = kModalDialog,
        .controls = {
            GroupBox(u" API Keys: ", 7, 6, 174, 84),
            LText(IDC_STATIC, u"FinnHub:" + Blanks(20) + u"( 60 - sym/min. )", 19, 18, 147, 8),
            EditText(IDC_FH_APIKEY, 19, 30, 150, 14, ES_AUTOHSCROLL),
            KeyHint(IDC_FH_KEY_HINT, kFinnHubSignUp, 45),
            LText(IDC_STATIC, u"Alpha Vantage:" + Blanks(10) + u"(  5 - sym/min. )", 19, 54, 146,
                  8),
            EditText(IDC_AV_APIKEY, 19, 66, 150, 14, ES_AUTOHSCROLL),
            KeyHint(IDC_AV_KEY_HINT, kAlphaVantageKeyPage, 81),
            GroupBox(u" FH + AV Delay Handling: ", 192, 6, 126, 84),
            EditText(IDC_WAIT_SECS, 204, 25, 24, 14),
            LText(IDC_STATIC, u"Error Timeout Seconds\n(Zero = No Timeout)", 232, 24, 78, 18),
            EditText(IDC_PACING, 204, 49, 24, 14),
            LText(IDC_STATIC, u"PerCall Pacing Delay\n(in Milliseconds)", 232, 48, 78, 18),
            CheckBox(IDC_SHOW_DETAIL, u"Show Error Detail", 220, 72, 92, 10),
            CheckBox(IDC_TICKERS_ON_START, u"Get Top 3 on Startup (Key Required)", 18, 94, 128, 21,
                     BS_MULTILINE),
            CheckBox(IDC_SHOW_ERRORS, u"Show Data Retrieval Errors", 192, 98, 108, 10),
            HiddenDisabled(
                CheckBox(IDC_KEEP_RECENT, u"Keep Most Recent (by Day)", 192, 111, 108, 10)),
            ComboBox(IDC_TOP_SOURCE, 17, 116, 70, 30, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP,
                     {u"FinnHub", u"AlphaVantage"}),
            LText(IDC_STATIC, u"API Key to Use", 91, 118, 57, 8),
            LText(IDC_STATIC, u"Symbols to use on Top:", 17, 139, 79, 8),
            EditText(IDC_TOP_SYMBOL_1, 97, 138, 30, 14),
            EditText(IDC_TOP_SYMBOL_2, 136, 138, 30, 14),
            EditText(IDC_TOP_SYMBOL_3, 175, 138, 30, 14),
            // The colours of rises and falls.
            GroupBox(u" Colours: ", 212, 112, 106, 31),
            ComboBox(IDC_COLOURS, 219, 124, 92, 40, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                     {u"Green and red", u"Blue and orange"}),
            // How often the services may be called; a label's mnemonic
            // reaches the edit after it.
            GroupBox(u" Allowances: ", 7, 160, 311, 36),
            LText(IDC_STATIC, u"&FinnHub calls a minute\n(0 = no limit)", 19, 172, 88, 18),
            EditText(IDC_FH_PER_MINUTE, 108, 174, 30, 14),
            LText(IDC_STATIC, u"&AlphaVantage calls a day\n(0 = no limit)", 168, 172, 96, 18),
            EditText(IDC_AV_PER_DAY, 266, 174, 30, 14),
            // Quote age and auto-refresh.
            GroupBox(u" Quote Age: ", 7, 200, 311, 36),
            LText(IDC_STATIC, u"Stale after\n(minutes)", 19, 212, 88, 18),
            EditText(IDC_STALE_MINUTES, 108, 214, 30, 14, ES_NUMBER),
            LText(IDC_STATIC, u"Auto-refresh every\n(minutes, 0 = off)", 168, 212, 96, 18),
            EditText(IDC_AUTO_REFRESH_MINS, 266, 214, 30, 14, ES_NUMBER),
            PushButton(IDCANCEL, u"Cancel", 243, 243, 36, 14),
            DefPushButton(IDOK, u"OK", 282, 243, 36, 14),
        }};
}

// The Up and Down buttons beside the list move portfolios, and those beside the grid move rows.
// The grid lets its labels be edited in place.
DialogTemplate FolioEditDialog()
{
    // Close carries IDOK and is the default button; the dialog has no cancel button.
    return DialogTemplate{
        .id = IDD_FOLIO_EDIT,
        .caption = u"Portfolio Config",
        .width = 331,
        .height = 296,
        .style = kModalDialog,
        .controls = {
            GroupBox(u"Portfolios:", 7, 7, 317, 79),
            ListBox(IDC_FOLIO_LIST, 60, 15, 175, 51, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
            PushButton(IDC_FOLIO_UP, u"Up", 30, 24, 23, 9),
            PushButton(IDC_FOLIO_DOWN, u"Down", 30, 47, 23, 9),
            PushButton(IDC_FOLIO_NEW, u"New", 261, 24, 34, 9),
            PushButton(IDC_FOLIO_DELETE, u"Delete", 261, 47, 34, 9),
            RText(IDC_STATIC, u"Name:", 27, 71, 31, 8),
            EditText(IDC_FOLIO_NAME, 60, 69, 134, 14, ES_AUTOHSCROLL),
            PushButton(IDC_SET_NAME, u"Set Name", 198, 69, 37, 13),
            Control(IDC_ROW_GRID, std::string(kListViewClass), u"", 37, 92, 287, 175,
                    kListReport | kListSingleSelect | kListEditLabels | kListNoSortHeader |
                        WS_BORDER | WS_VISIBLE | WS_TABSTOP),
            PushButton(IDC_ROW_UP, u"Up", 10, 113, 23, 9),
            PushButton(IDC_ROW_DOWN, u"Down", 10, 133, 23, 9),
            PushButton(IDC_ADD_ROW, u"Add Row", 40, 272, 49, 11),
            PushButton(IDC_DELETE_ROW, u"Delete Row", 107, 272, 49, 11),
            DefPushButton(IDOK, u"Close", 295, 277, 29, 12),
        }};
}

// Offered once, on the first start of a fresh account.
DialogTemplate FirstStepsDialog()
{
    // The default button leads to entering an API key. "Not now" carries IDCANCEL, the same id as
    // Cancel in Setup.
    return DialogTemplate{
        .id = IDD_FIRST_STEPS,
        .caption = u"Welcome to Brindle",
        .width = 262,
        .height = 86,
        .style = kModalDialog,
        .controls = {
            LText(IDC_FIRST_STEPS_TEXT,
                  u"Brindle shows stock quotes from FinnHub or AlphaVantage for the symbols of "
                  u"your portfolios. It needs a free API key of one of them, entered in Setup, "
                  u"and the symbols you follow, added with Edit.\n\nTo see it at work first, "
                  u"without a key, start it as:  brindle --demo",
                  10, 8, 242, 48, SS_NOPREFIX),
            DefPushButton(IDC_ENTER_API_KEY, u"Enter API key...", 10, 64, 70, 14, WS_GROUP),
            PushButton(IDC_ADD_SYMBOLS, u"Add symbols...", 86, 64, 70, 14),
            PushButton(IDCANCEL, u"Not now", 202, 64, 50, 14),
        }};
}

} // namespace

// std::call_once runs the registrations once, even for calls made at the same time. If a
// registration throws, the flag stays unset and the next call tries again.
void LoadBrindleResources()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Each template is registered under its own .id, so the dialogs can be
                       // opened by IDD_ABOUTBOX, IDD_BRINDLE_DIALOG and the other ids.
                       RegisterDialogTemplate(AboutBox());
                       RegisterDialogTemplate(MainDialog());
                       RegisterDialogTemplate(SetupDialog());
                       RegisterDialogTemplate(FolioEditDialog());
                       RegisterDialogTemplate(FirstStepsDialog());
                       // The only string registered: the caption of the about item, where "&"
                       // marks its mnemonic.
                       RegisterString(IDS_ABOUTBOX, u"&About Brindle...");
                   });
}
