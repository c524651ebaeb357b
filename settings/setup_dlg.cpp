/*
 * The Setup dialog edits the application's AppSettings by reference and saves them to the
 * ProfileStore. Its member fields are a staging copy. OnInitDialog loads them from the settings
 * and pushes them into the controls. OnOK reads the controls back through DoDataExchange with
 * range checks, copies the fields into the settings, writes the store and closes. Because a
 * refused number stops before any copy, the settings stay unchanged until every check passes.
 * FocusOnOpen only takes effect when it is called before the dialog opens.
 */
#include "settings/setup_dlg.h"

#include "platform/profile/profile_store.h"
#include "platform/text/code_page.h"
#include "platform/ui/combo_box.h"
#include "res/resource.h"

using namespace platform;

namespace
{
// Upper bounds handed to DDV_MinMaxInt; a typed value above one of them, such as a 700-second
// wait, is refused.
constexpr int kMaxWaitSecs = 600;
constexpr int kMaxPacingMs = 6000;
constexpr int kMaxAllowance = 10000;
constexpr int kMaxMinutes = 1440; // quote age and auto-refresh: a day at most
// The order of these ids matches the indices of topSymbols and of kTopSymb.
constexpr std::array<int, 3> kSymbolEdits = {IDC_TOP_SYMBOL_1, IDC_TOP_SYMBOL_2, IDC_TOP_SYMBOL_3};
} // namespace

CSetUp::CSetUp(AppSettings& appSettings, ProfileStore& settingsStore, HWND ownerWindow)
    : CDialogEx(IDD_SETUP, ownerWindow), settings(appSettings), store(settingsStore)
{
}

void CSetUp::FocusOnOpen(int id)
{
    // 0 means no choice, so OnInitDialog keeps the framework's default focus.
    focusOnOpen = id;
}

bool CSetUp::OnInitDialog()
{
    // The controls must hold their values before the focus moves onto one of them.
    ExchangeSettings(false);
    // An id that is not in the template gives no control, and the default focus is kept.
    if (Window* control = focusOnOpen != 0 ? GetDlgItem(focusOnOpen) : nullptr)
    {
        GotoDlgCtrl(control);
        // False tells the framework the focus was set here; true lets it focus the first control
        // in tab order.
        return false;
    }
    return true;
}

void CSetUp::DoDataExchange(CDataExchange& dx)
{
    // Read in this order; the first refusal stops the rest.
    DDX_Text(dx, IDC_FH_APIKEY, fhApiKey);
    DDX_Text(dx, IDC_AV_APIKEY, avApiKey);
    DDX_Check(dx, IDC_SHOW_ERRORS, showErrors);
    DDX_Check(dx, IDC_TICKERS_ON_START, tickersOnStart);
    DDX_Text(dx, IDC_WAIT_SECS, avWaitSecs);
    DDV_MinMaxInt(dx, avWaitSecs, 0, kMaxWaitSecs);
    DDX_Text(dx, IDC_PACING, avPacingMs);
    DDV_MinMaxInt(dx, avPacingMs, 0, kMaxPacingMs);
    DDX_Check(dx, IDC_SHOW_DETAIL, avShowDetail);
    DDX_Check(dx, IDC_KEEP_RECENT, keepRecent);
    for (size_t i = 0; i < kSymbolEdits.size(); ++i)
        DDX_Text(dx, kSymbolEdits[i], topSymbols[i]);
    DDX_CBIndex(dx, IDC_TOP_SOURCE, topSource);
    DDX_Text(dx, IDC_FH_PER_MINUTE, fhPerMinute);
    DDV_MinMaxInt(dx, fhPerMinute, 0, kMaxAllowance);
    DDX_Text(dx, IDC_AV_PER_DAY, avPerDay);
    DDV_MinMaxInt(dx, avPerDay, 0, kMaxAllowance);
    // Quote age and auto-refresh.
    DDX_Text(dx, IDC_STALE_MINUTES, staleMinutes);
    // Unlike the other numbers, quote age must be at least 1 minute, while 0 stays allowed for
    // auto-refresh.
    DDV_MinMaxInt(dx, staleMinutes, 1, kMaxMinutes);
    DDX_Text(dx, IDC_AUTO_REFRESH_MINS, autoRefreshMins);
    DDV_MinMaxInt(dx, autoRefreshMins, 0, kMaxMinutes);
    DDX_CBIndex(dx, IDC_COLOURS, colours);
}

bool CSetUp::ExchangeSettings(bool save)
{
    if (!save)
    {
        fhApiKey = settings.fhApiKey;
        avApiKey = settings.avApiKey;
        showErrors = settings.showErrors;
        tickersOnStart = settings.tickersOnStart;
        avWaitSecs = settings.avWaitSecs;
        avPacingMs = settings.avPacingMs;
        avShowDetail = settings.avShowDetail;
        keepRecent = settings.keepRecent;
        topSymbols = settings.topSymbols;
        topSource = settings.topSource;
        fhPerMinute = settings.fhPerMinute;
        avPerDay = settings.avPerDay;
        staleMinutes = settings.staleMinutes;
        autoRefreshMins = settings.autoRefreshMins;
        // Any stored value other than 1, such as 2 or -1, loads as 0, so the colours combo always
        // gets index 0 or 1.
        colours = settings.colours == 1 ? 1 : 0;
        return UpdateData(false);
    }
    // A refused number returns false here, before any field reaches the settings.
    if (!UpdateData(true))
        return false;
    // A pasted key often brings a blank or a line break along.
    fhApiKey = TrimmedKey(fhApiKey);
    avApiKey = TrimmedKey(avApiKey);
    settings.fhApiKey = fhApiKey;
    settings.avApiKey = avApiKey;
    settings.showErrors = showErrors;
    settings.tickersOnStart = tickersOnStart;
    // Only the AlphaVantage time-out and pacing change here; fhWaitSecs and fhPacingMs keep their
    // start-up copies.
    settings.avWaitSecs = avWaitSecs;
    settings.avPacingMs = avPacingMs;
    settings.avShowDetail = avShowDetail;
    settings.keepRecent = keepRecent;
    settings.topSource = topSource;
    settings.fhPerMinute = fhPerMinute;
    settings.avPerDay = avPerDay;
    settings.colours = colours == 1 ? 1 : 0;
    for (size_t i = 0; i < topSymbols.size(); ++i)
    {
        // The field is updated as well as the setting, so both hold the upper-cased symbol.
        topSymbols[i] = UpperCaseAnsi(topSymbols[i]);
        settings.topSymbols[i] = topSymbols[i];
    }
    settings.staleMinutes = staleMinutes;
    settings.autoRefreshMins = autoRefreshMins;
    return true;
}

void CSetUp::OnOK()
{
    // On a refused number the dialog stays open and nothing is written.
    if (!ExchangeSettings(true))
        return;
    // The settings are written before the dialog closes, while the store is still in reach.
    WriteSettings();
    EndDialog(IDOK);
}

void CSetUp::WriteSettings() const
{
    // A failed write leaves the value in memory for the rest of the run.
    using namespace settings_names;
    store.WriteProfileString(kSection, kFhApiKey, settings.fhApiKey);
    store.WriteProfileString(kSection, kAvApiKey, settings.avApiKey);
    store.WriteProfileInt(kSection, kShowErrors, settings.showErrors);
    store.WriteProfileInt(kSection, kTickersOnStart, settings.tickersOnStart);
    store.WriteProfileInt(kSection, kAvWaitSecs, settings.avWaitSecs);
    store.WriteProfileInt(kSection, kAvPacing, settings.avPacingMs);
    store.WriteProfileInt(kSection, kAvShowDetail, settings.avShowDetail);
    store.WriteProfileInt(kSection, kKeepRecent, settings.keepRecent);
    store.WriteProfileInt(kSection, kTopSrcKey, settings.topSource);
    // Symbol i is stored under kTopSymb[i], the same name ReadAppSettings reads it from.
    for (size_t i = 0; i < settings.topSymbols.size(); ++i)
        store.WriteProfileString(kSection, kTopSymb[i], settings.topSymbols[i]);
    store.WriteProfileInt(kSection, kFhPerMinute, settings.fhPerMinute);
    store.WriteProfileInt(kSection, kAvPerDay, settings.avPerDay);
    store.WriteProfileInt(kSection, kStaleMinutes, settings.staleMinutes);
    store.WriteProfileInt(kSection, kAutoRefreshMins, settings.autoRefreshMins);
    store.WriteProfileInt(kSection, kColours, settings.colours);
}
