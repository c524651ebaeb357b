/*
 * Builds the in-memory settings from the store's "Settings" section, and strips the blanks around
 * a pasted API key; the Setup dialog uses that trimming before it saves both keys.
 */
#include "settings/app_settings.h"

#include "platform/profile/profile_store.h"

AppSettings ReadAppSettings(const platform::ProfileStore& store)
{
    using namespace settings_names;
    // Both lambdas fix the store and section, so each line below names only its key and, for
    // numbers, its default.
    auto number = [&](std::u16string_view name, int defaultValue)
    { return store.GetProfileInt(kSection, name, defaultValue); };
    auto text = [&](std::u16string_view name) { return store.GetProfileString(kSection, name); };

    AppSettings s;
    s.folio = number(kFolio, 0);
    s.dataSource = number(kDataSrc, 0);
    s.fhApiKey = text(kFhApiKey);
    s.avApiKey = text(kAvApiKey);
    s.showErrors = number(kShowErrors, 1);
    s.tickersOnStart = number(kTickersOnStart, 0);
    // One stored value fills both fields; for example, an absent AV_WaitSecs gives 120 to
    // avWaitSecs and fhWaitSecs alike.
    s.avWaitSecs = s.fhWaitSecs = number(kAvWaitSecs, 120);
    s.avPacingMs = s.fhPacingMs = number(kAvPacing, 500);
    s.avShowDetail = number(kAvShowDetail, 0);
    s.keepRecent = number(kKeepRecent, 0);
    s.topSource = number(kTopSrcKey, 0);
    for (size_t i = 0; i < s.topSymbols.size(); ++i)
        s.topSymbols[i] = text(kTopSymb[i]);
    s.fhPerMinute = number(kFhPerMinute, kDefaultFhPerMinute);
    s.avPerDay = number(kAvPerDay, kDefaultAvPerDay);
    s.staleMinutes = number(kStaleMinutes, 20);
    s.autoRefreshMins = number(kAutoRefreshMins, 0);
    s.colours = number(kColours, 0);
    return s;
}

std::u16string TrimmedKey(std::u16string_view key)
{
    constexpr std::u16string_view kAround = u" \t\r\n\v\f\u00A0\u200B\uFEFF";
    const std::size_t first = key.find_first_not_of(kAround);
    // An empty or all-blank key returns here, before find_last_not_of could yield npos.
    if (first == std::u16string_view::npos)
        return {};
    return std::u16string(key.substr(first, key.find_last_not_of(kAround) - first + 1));
}
