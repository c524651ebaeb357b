/*
 * Runs the main window's life outside the HTTP replies: the constructor binds controls and routes
 * buttons and combo changes to handlers, and OnInitDialog loads the store, fills the choosers and
 * grid, starts the market timer and restores the saved placement. The portfolio, data-source, edit
 * and setup handlers write the profile and then refresh what depends on the change. RefreshGrid
 * fills the grid, and ShowTotals and PlaceTotals then shrink the grid to leave room for the totals
 * line. Both Enter and Escape end through CloseMainWindow, which saves changed symbol data, closes
 * the charts and stores the placement before the dialog ends.
 */
#include "mainwnd/brindle_dlg.h"

#include "mainwnd/chart_windows.h"

#include "platform/process/shell_open.h"
#include "platform/profile/profile_store.h"
#include "platform/ui/clock.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/gdi.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_placement.h"
#include "portfolio/folio_edit_dlg.h"
#include "portfolio/portfolio_combo.h"
#include "portfolio/portfolio_file.h"
#include "quotes/quote_colours.h"
#include "quotes/quote_line.h"
#include "res/brindle_resources.h"
#include "res/resource.h"
#include "settings/setup_dlg.h"

#include <algorithm>
#include <optional>

using namespace platform;

namespace
{

// The chooser's texts as the program always had them (two blanks, the old
// allowance of five calls a minute), kept on purpose.
constexpr std::u16string_view kDataSources[] = {u"FinnHub", u"AlphaVantage  (5x/min)"};

} // namespace

CBrindleDlg::CBrindleDlg(DataStore& dataStore, AppSettings& appSettings)
    : CDialogEx(IDD_BRINDLE_DIALOG), store(dataStore), settings(appSettings),
      fhGate(nullptr, kFinnHubMarginMs), avGate(nullptr, kAlphaVantageMarginMs),
      icon(HICON{IDR_MAINFRAME})
{
    LoadBrindleResources();
    BindControl(IDC_QUOTE_GRID, quoteGrid);
    BindControl(IDC_DATA_SOURCE_COMBO, dataSourceCombo);
    BindControl(IDC_PORTFOLIO_COMBO, portfolioCombo);
    constexpr int captionIds[] = {IDC_INDEX_CAPTION_1, IDC_INDEX_CAPTION_2, IDC_INDEX_CAPTION_3};
    constexpr int valueIds[] = {IDC_INDEX_VALUE_1, IDC_INDEX_VALUE_2, IDC_INDEX_VALUE_3};
    constexpr int timeIds[] = {IDC_INDEX_TIME_1, IDC_INDEX_TIME_2, IDC_INDEX_TIME_3};
    // The three id arrays run in parallel, so the caption, value and time labels of index box i
    // all share index i.
    for (int i = 0; i < kIndexCount; ++i)
    {
        BindControl(captionIds[i], captionLabels[i]);
        BindControl(valueIds[i], valueLabels[i]);
        BindControl(timeIds[i], timeLabels[i]);
    }
    BindControl(IDC_STATUS, statusLabel);
    BindControl(IDC_REQUEST_TIME, requestTimeLabel);
    BindControl(IDC_MARKET_STATE, marketLabel);
    BindControl(IDC_HOLDINGS_TOTALS, totalsLabel);

    // The handlers are registered before the window exists, and the bound controls are only used
    // once OnInitDialog runs.
    OnClicked(IDC_PRICE_REFRESH, [this] { OnPriceRefresh(); });
    OnClicked(IDC_52W_REFRESH, [this] { On52WeekRefresh(); });
    OnClicked(IDC_INDEX_REFRESH, [this] { StartIndexQuotes(); });
    OnCommandFrom(IDC_PORTFOLIO_COMBO, CBN_SELCHANGE, [this] { OnPortfolioChanged(); });
    OnCommandFrom(IDC_DATA_SOURCE_COMBO, CBN_SELCHANGE, [this] { OnDataSourceChanged(); });
    OnClicked(IDC_EDIT_PORTFOLIOS, [this] { OnEditPortfolios(); });
    OnClicked(IDC_SETUP, [this] { OnSetup(); });
}

CBrindleDlg::~CBrindleDlg()
{
    // The window goes first, so that no reply of a request still running
    // reaches a dialog that is half taken down.
    Destroy();
}

bool CBrindleDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();

    if (CMenu* menu = GetSystemMenu(false))
    {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, IDM_HELP, u"Help...");
        if (const std::u16string about = LoadString(IDS_ABOUTBOX); !about.empty())
            menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
    SetIcon(icon, true);
    SetIcon(icon, false);

    // Portfolios are loaded before a default one is ensured, and both happen before the symbol
    // data that the grid's rows refer to.
    LoadPortfolios(store);
    EnsureDefaultPortfolio(store);
    LoadSymbolData(store);
    ApplyAllowances();
    RestoreAlphaVantageDay();
    LoadQuoteTimes();

    // This is cleared after the loads, so the close saves symbol data only when something marked
    // it changed after opening.
    symbolDataDirty = false;
    statusLabel.SetWindowText(u"");
    requestTimeLabel.SetWindowText(u"");

    for (std::u16string_view source : kDataSources)
        dataSourceCombo.AddString(source);
    // A stored source beyond the last entry falls back to the first one. For example, 5 with two
    // entries (last index 1) becomes 0.
    if (settings.dataSource > dataSourceCombo.GetCount() - 1)
        settings.dataSource = 0;
    dataSourceCombo.SetCurSel(settings.dataSource);

    quote_colours::SetChoice(settings.colours);
    InitIndexHeader();

    FillPortfolioCombo(portfolioCombo, store, settings.folio);

    quoteGrid.SetupQuoteGrid();
    // A chart request from a grid row opens that row's chart window.
    quoteGrid.onChartRow = [this](int row) { OpenChart(row); };
    RefreshGrid();

    // The market state shows without a click, and ages and auto-refresh
    // follow the clock.
    ShowMarketState();
    StartMarketStatus();
    SetTimer(Handle(), kMarketTimer, kMarketTickMs);
    ShowHistoryProblem();

    using namespace settings_names;
    std::optional<WINDOWPLACEMENT> placement;
    // With no stored bytes, or bytes that do not convert, the window opens at its first-start
    // size.
    if (const auto bytes = AppProfile().GetProfileBinary(kPlacementSection, kPlacement))
        placement = WINDOWPLACEMENT::FromBytes(*bytes);
    if (!placement)
        OpenAtFirstStartSize();
    else if (placement->flags == WPF_RESTORETOMAXIMIZED)
        platform::ShowWindow(Handle(), SW_SHOWMAXIMIZED);
    else
        MoveWindow(FitIntoWorkArea(placement->rcNormalPosition)); // the monitor may be gone
    return true;
}

// Example: the grid is 400 wide with content 560 and a 17-pixel scroll bar, so the wanted width is
// 579 and the window grows by 179. When the grid is already larger, max(0, …) keeps the window
// from shrinking.
void CBrindleDlg::OpenAtFirstStartSize()
{
    // The template's size shows five rows and cuts the last column: grow
    // the window until the grid shows every column and about twenty rows.
    constexpr int kRows = 20;
    constexpr int kBorders = 2;
    const RECT grid = quoteGrid.GetWindowRect();
    const int wantedWidth = quoteGrid.ContentWidth() + GetSystemMetrics(SM_CXVSCROLL) + kBorders;
    const int wantedHeight = quoteGrid.HeaderHeight() + kRows * quoteGrid.RowHeight() + kBorders;
    const RECT window = GetWindowRect();
    MoveWindow(CentredInWorkArea(window.Width() + std::max(0, wantedWidth - grid.Width()),
                                 window.Height() + std::max(0, wantedHeight - grid.Height())));
}

void CBrindleDlg::OnOK()
{
    CloseMainWindow();
}

void CBrindleDlg::OnCancel()
{
    CloseMainWindow();
}

void CBrindleDlg::CloseMainWindow()
{
    if (symbolDataDirty)
    {
        // The user hears of a failed save, which would lose the run's quotes
        // unseen; the close goes on.
        const SaveResult saved = SaveSymbolData(store);
        // The failure is recorded before the message, so SymbolDataSaveFailed reports it even
        // after the dialog has ended.
        symbolDataSaveFailed = !saved;
        if (!saved)
            AfxMessageBox(SymbolDataNotSavedMessage(saved), MB_OK | MB_ICONERROR);
    }
    CloseCharts();

    WINDOWPLACEMENT placement;
    if (GetWindowPlacement(Handle(), placement))
        AppProfile().WriteProfileBinary(settings_names::kPlacementSection,
                                        settings_names::kPlacement, placement.ToBytes());

    // This is set before the dialog ends, so issuing loops still waiting for their turn see it and
    // stop.
    closing = true;
    CDialogEx::OnOK();
}

void CBrindleDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of a system command id internally, so they are masked off
    // before comparing.
    switch (id & 0xFFF0)
    {
    case IDM_ABOUTBOX:
    {
        CDialogEx about(IDD_ABOUTBOX);
        about.DoModal();
        break;
    }
    case IDM_HELP:
        OpenHelp();
        break;
    default:
        CDialogEx::OnSysCommand(id, lParam);
        break;
    }
}

bool CBrindleDlg::OnHelpInfo(HELPINFO&)
{
    OpenHelp();
    return false;
}

void CBrindleDlg::OpenHelp()
{
    // Kept on purpose: a help file that cannot be opened gives no message box.
    OpenOrTellOnStandardError(kHelpFileName);
}

void CBrindleDlg::OnTimer(UINT_PTR id)
{
    if (id == kFinnHubTimer)
        OnFinnHubTimeout();
    else if (id == kAlphaVantageTimer)
        OnAlphaVantageTimeout();
    else if (id == kMarketTimer)
        OnMarketTick();
    // The base handler runs for every timer id, including the three handled above.
    CDialogEx::OnTimer(id);
}

LRESULT CBrindleDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUERYDRAGICON)
        return static_cast<LRESULT>(icon.id);
    // The colours are reapplied, but the message still goes on to the base window procedure.
    if (message == WM_SYSCOLORCHANGE)
        ApplyColourScheme();
    return CDialogEx::WindowProc(message, wParam, lParam);
}

void CBrindleDlg::ApplyColourScheme()
{
    quote_colours::SetChoice(settings.colours);
    // The controls may not exist yet when the message arrives, so only existing windows are
    // touched.
    if (quoteGrid.Handle())
        quoteGrid.ApplyColourScheme();
    for (auto* labels : {&captionLabels, &valueLabels, &timeLabels})
        for (CColorStatic& label : *labels)
            if (label.Handle())
                label.Redraw();
}

void CBrindleDlg::OnPortfolioChanged()
{
    const std::int32_t old = settings.folio;
    settings.folio = portfolioCombo.GetCurSel();
    // The profile is written even when the choice is unchanged, but the grid is refilled only on a
    // real change.
    AppProfile().WriteProfileInt(settings_names::kSection, settings_names::kFolio, settings.folio);
    if (settings.folio != old)
        RefreshGrid();
}

void CBrindleDlg::OnDataSourceChanged()
{
    // Only the empty grid's advice changes now; the next batch reads the new source from the
    // settings.
    settings.dataSource = dataSourceCombo.GetCurSel();
    AppProfile().WriteProfileInt(settings_names::kSection, settings_names::kDataSrc,
                                 settings.dataSource);
    UpdateEmptyGridText();
}

void CBrindleDlg::OnEditPortfolios()
{
    // It always saves and ends with OK; whatever it did is taken up here.
    CFolioEditDlg folios(store, settings.folio, Handle());
    folios.DoModal();
    // After the editor closes, the current portfolio is written and the combo is rebuilt from the
    // store, because the editor may have changed both.
    AppProfile().WriteProfileInt(settings_names::kSection, settings_names::kFolio, settings.folio);
    FillPortfolioCombo(portfolioCombo, store, settings.folio);
    RefreshGrid();
    GotoDlgCtrl(&quoteGrid);
}

void CBrindleDlg::OnSetup(int focusId)
{
    // The new settings take effect where they are next read; only an empty
    // grid's advice follows the key at once.
    CSetUp setup(settings, AppProfile(), Handle());
    if (focusId != 0)
        setup.FocusOnOpen(focusId);
    setup.DoModal();
    ApplyColourScheme();
    UpdateEmptyGridText();
    GotoDlgCtrl(&quoteGrid);
}

void CBrindleDlg::RefreshGrid()
{
    // The fill comes before the stale marks and the totals, because both of those read the rows
    // and totals that the fill produced.
    UpdateEmptyGridText();
    quoteGrid.FillQuoteGrid(store, static_cast<unsigned>(settings.folio));
    MarkStaleRows();
    ShowTotals();
}

void CBrindleDlg::ShowTotals()
{
    const holdings::Totals& totals = quoteGrid.Totals();
    // With no shares in any row, the text is cleared and the label is hidden, so PlaceTotals
    // leaves the grid at its full height.
    totalsLabel.SetWindowText(totals.anyShares ? holdings::TotalsText(totals) : u"");
    if (totalsLabel.IsWindowVisible() != totals.anyShares)
        totalsLabel.ShowWindow(totals.anyShares);
    // A restored-size OnSize reruns the layout and PlaceTotals with the new label state. It is
    // skipped while minimized.
    if (!IsIconic())
        OnSize(SIZE_RESTORED, 0, 0);
}

void CBrindleDlg::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED)
        PlaceTotals();
}

// Example: a label 300 wide and 20 high with its top at 500, holding text 340 wide, moves up to
// top 480, and the grid's bottom becomes 478.
void CBrindleDlg::PlaceTotals()
{
    if (!totalsLabel.IsWindowVisible())
        return;
    // One line as the layout placed it; a text too long for it wraps onto a
    // second line above, taken from the grid.
    RECT totalsRect = totalsLabel.GetWindowRect();
    if (MeasureTextWidth(totalsLabel.GetWindowText()) > totalsRect.Width())
    {
        totalsRect.top -= totalsRect.Height();
        totalsLabel.MoveWindow(totalsRect);
    }
    RECT gridRect = quoteGrid.GetWindowRect();
    // The grid's bottom never rises above its top, so a tall totals line cannot give the grid a
    // negative height.
    gridRect.bottom = std::max(gridRect.top, totalsRect.top - 2);
    quoteGrid.MoveWindow(gridRect);
}

void CBrindleDlg::SetStatusTime(std::u16string_view prefix)
{
    // The status becomes the prefix followed by the current wall time as hours, minutes and
    // seconds.
    statusLabel.SetWindowText(std::u16string(prefix) +
                              FormatTimeHMSText(CurrentClock().WallTime()));
}

ErrorDisplay CBrindleDlg::Display() const
{
    // An auto-refresh never opens a message box.
    return ErrorDisplay{.showErrors = settings.showErrors != 0 && !autoRefreshing,
                        .avShowDetail = settings.avShowDetail != 0};
}
