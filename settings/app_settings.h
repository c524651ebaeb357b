// The settings the application object holds, and their names in the
// settings store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{
class ProfileStore;
}

struct AppSettings
{
    std::int32_t folio = 0;
    std::int32_t dataSource = 0;
    std::u16string fhApiKey;
    std::u16string avApiKey;
    std::int32_t showErrors = 0;
    std::int32_t tickersOnStart = 0;
    std::int32_t avWaitSecs = 0;
    std::int32_t avPacingMs = 0;
    std::int32_t avShowDetail = 0;
    std::int32_t keepRecent = 0;
    std::int32_t fhWaitSecs = 0; // start-up copy of avWaitSecs
    std::int32_t fhPacingMs = 0; // start-up copy of avPacingMs
    std::int32_t topSource = 0;
    std::array<std::u16string, 3> topSymbols;
    // How many calls the services allow: FinnHub in any rolling minute,
    // AlphaVantage in a UTC day; 0 means no limit.
    std::int32_t fhPerMinute = 0;
    std::int32_t avPerDay = 0;
    // Quote age and auto-refresh.
    std::int32_t staleMinutes = 20;   // a quote older than this while the market is open is stale
    std::int32_t autoRefreshMins = 0; // a Price Refresh every N minutes while it trades; 0: off
    std::int32_t colours = 0;         // rise and fall: 0 green and red, 1 blue and orange
};

namespace settings_names
{
inline constexpr std::u16string_view kSection = u"Settings";
inline constexpr std::u16string_view kFolio = u"Folio";
inline constexpr std::u16string_view kDataSrc = u"DataSrc";
inline constexpr std::u16string_view kFhApiKey = u"FH_Apikey";
inline constexpr std::u16string_view kAvApiKey = u"AV_Apikey";
inline constexpr std::u16string_view kShowErrors = u"ShowErrors";
inline constexpr std::u16string_view kTickersOnStart = u"TickersOnStart";
inline constexpr std::u16string_view kAvWaitSecs = u"AV_WaitSecs";
inline constexpr std::u16string_view kAvPacing = u"AV_Pacing";
inline constexpr std::u16string_view kAvShowDetail = u"AV_ShowDetail";
// Misspelt on purpose: the name existing settings are stored under.
inline constexpr std::u16string_view kKeepRecent = u"Keep_Recient";
inline constexpr std::u16string_view kTopSrcKey = u"TopSrcKey";
inline constexpr std::array<std::u16string_view, 3> kTopSymb = {u"TopSymb1", u"TopSymb2",
                                                                u"TopSymb3"};
inline constexpr std::u16string_view kFhPerMinute = u"FH_PerMinute";
inline constexpr std::u16string_view kAvPerDay = u"AV_PerDay";
// AlphaVantage calls made on one UTC day (yyyymmdd), kept across runs.
inline constexpr std::u16string_view kAvCallsDay = u"AV_CallsDay";
inline constexpr std::u16string_view kAvCallsToday = u"AV_CallsToday";
inline constexpr int kDefaultFhPerMinute = 60;
inline constexpr int kDefaultAvPerDay = 25;
inline constexpr std::u16string_view kStaleMinutes = u"StaleMinutes";
inline constexpr std::u16string_view kAutoRefreshMins = u"AutoRefreshMins";
inline constexpr std::u16string_view kColours = u"Colours";
// 1 once the first-start offer has had an answer.
inline constexpr std::u16string_view kFirstRunDone = u"FirstRunDone";
inline constexpr std::u16string_view kPlacementSection = u"ScreenPosition";
inline constexpr std::u16string_view kPlacement = u"WP";
// The placement of the chart window closed last, in kPlacementSection.
inline constexpr std::u16string_view kChartPlacement = u"ChartWP";
} // namespace settings_names

// An API key as pasted, without the blanks, tabs and line breaks around it
// (web pages add no-break and zero-width spaces too); inside it nothing
// changes.
std::u16string TrimmedKey(std::u16string_view key);

// Reads every setting from `store` in the order the program always has,
// with the defaults for absent values and no range checks. The FinnHub
// time-out and pause are start-up copies of the AlphaVantage values.
AppSettings ReadAppSettings(const platform::ProfileStore& store);
