/*
 * Tests how AppSettings are read from a ProfileStore, how pasted API keys are trimmed, and how a
 * window placement record is turned into bytes and back. Reading a store that holds nothing gives
 * the defaults. Stored values come back exactly as written, even when they are out of range. The
 * AV timeout and pacing entries also show up in the FH fields. A placement record is exactly 44
 * bytes, and FromBytes rejects every other length.
 */
#include "settings/app_settings.h"

#include "platform/profile/profile_store.h"
#include "platform/ui/window_placement.h"

#include <gtest/gtest.h>

using platform::ProfileStore;

namespace
{

// The empty first argument gives a store with nothing under the root, which the defaults test
// relies on.
ProfileStore MemoryStore()
{
    return ProfileStore({}, u"HKEY_CURRENT_USER\\Software\\Brindle\\T");
}

TEST(AppSettings, DefaultsOnAFreshMachine)
{
    // Nothing is stored, so every field below is the reader's default.
    const AppSettings s = ReadAppSettings(MemoryStore());
    EXPECT_EQ(s.folio, 0);
    EXPECT_EQ(s.dataSource, 0);
    EXPECT_EQ(s.fhApiKey, u"");
    EXPECT_EQ(s.avApiKey, u"");
    EXPECT_EQ(s.showErrors, 1);
    EXPECT_EQ(s.tickersOnStart, 0);
    EXPECT_EQ(s.avWaitSecs, 120);
    EXPECT_EQ(s.fhWaitSecs, 120);
    EXPECT_EQ(s.avPacingMs, 500);
    EXPECT_EQ(s.fhPacingMs, 500);
    EXPECT_EQ(s.avShowDetail, 0);
    EXPECT_EQ(s.keepRecent, 0);
    EXPECT_EQ(s.topSource, 0);
    // Each of the three top symbols defaults to an empty string.
    for (const auto& symbol : s.topSymbols)
        EXPECT_EQ(symbol, u"");
    // The free allowances of the services.
    EXPECT_EQ(s.fhPerMinute, 60);
    EXPECT_EQ(s.avPerDay, 25);
    EXPECT_EQ(s.colours, 0);
}

TEST(AppSettings, StoredValuesAreTakenWithoutRangeChecks)
{
    ProfileStore store = MemoryStore();
    using namespace settings_names;
    // A negative folio and a source index of 5 are written on purpose to show that the reader
    // clamps nothing.
    store.WriteProfileInt(kSection, kFolio, -1);
    store.WriteProfileInt(kSection, kDataSrc, 5);
    store.WriteProfileString(kSection, kFhApiKey, u"fh key");
    store.WriteProfileString(kSection, kAvApiKey, u"AVKEY");
    store.WriteProfileInt(kSection, kShowErrors, 0);
    store.WriteProfileInt(kSection, kTickersOnStart, 1);
    store.WriteProfileInt(kSection, kAvWaitSecs, 0);
    store.WriteProfileInt(kSection, kAvPacing, 70000);
    store.WriteProfileInt(kSection, kAvShowDetail, 1);
    store.WriteProfileInt(kSection, kKeepRecent, 1);
    store.WriteProfileInt(kSection, kTopSrcKey, -1);
    store.WriteProfileString(kSection, kTopSymb[0], u"^DJI");
    store.WriteProfileString(kSection, kTopSymb[2], u"SPY");
    store.WriteProfileInt(kSection, kFhPerMinute, 0);
    store.WriteProfileInt(kSection, kAvPerDay, -3);

    const AppSettings s = ReadAppSettings(store);
    EXPECT_EQ(s.folio, -1);
    EXPECT_EQ(s.dataSource, 5);
    EXPECT_EQ(s.fhApiKey, u"fh key");
    EXPECT_EQ(s.avApiKey, u"AVKEY");
    EXPECT_EQ(s.showErrors, 0);
    EXPECT_EQ(s.tickersOnStart, 1);
    // The FH wait and pacing were never written, yet they equal the AV values stored above.
    EXPECT_EQ(s.avWaitSecs, 0);
    EXPECT_EQ(s.fhWaitSecs, 0);
    EXPECT_EQ(s.avPacingMs, 70000);
    EXPECT_EQ(s.fhPacingMs, 70000);
    EXPECT_EQ(s.avShowDetail, 1);
    EXPECT_EQ(s.keepRecent, 1);
    EXPECT_EQ(s.topSource, -1);
    EXPECT_EQ(s.topSymbols[0], u"^DJI");
    // The second symbol was never written and stays empty, so each symbol entry is read on its
    // own.
    EXPECT_EQ(s.topSymbols[1], u"");
    EXPECT_EQ(s.topSymbols[2], u"SPY");
    EXPECT_EQ(s.fhPerMinute, 0);
    EXPECT_EQ(s.avPerDay, -3);
}

TEST(AppSettings, TrimmedKeyDropsOnlyWhatSurroundsTheKey)
{
    // Each pair is a pasted text and what is kept. No-break space, zero-width space and byte order
    // mark count as trimmable, but a blank or tab inside the key stays.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"", u""},
        {u" \r\n\t\v\f\u00A0\u200B\uFEFF", u""},
        {u"abc", u"abc"},
        {u"\n abc \r\n", u"abc"},
        {u"\u00A0a b\tc\u200B", u"a b\tc"},
        {u"x", u"x"},
        {u" x", u"x"},
    };
    for (const auto& [pasted, kept] : cases)
        EXPECT_EQ(TrimmedKey(pasted), kept);
}

TEST(WindowPlacementRecord, RoundTripsThroughItsFortyFourBytes)
{
    platform::WINDOWPLACEMENT wp;
    wp.flags = platform::WPF_RESTORETOMAXIMIZED;
    wp.showCmd = platform::SW_SHOWMAXIMIZED;
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {-8, -31};
    wp.rcNormalPosition = {100, 200, 762, 457};
    // The record is eleven 4-byte fields, 11 × 4 = 44. Byte 0 holds the length, byte 4 the flags
    // (2 here), and byte 12 the low byte of ptMinPosition.x, where -1 gives 0xff. Byte 28 is
    // rcNormalPosition.left, 100.
    const auto bytes = wp.ToBytes();
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[12], 0xff); // little-endian -1
    EXPECT_EQ(bytes[28], 100);
    EXPECT_EQ(platform::WINDOWPLACEMENT::FromBytes(bytes), wp);
}

TEST(WindowPlacementRecord, AnyOtherSizeIsUnreadable)
{
    // Sizes just below and above 44, plus zero and double, are all refused, so FromBytes checks
    // for the exact length.
    for (size_t size : {0u, 43u, 45u, 88u})
        EXPECT_FALSE(platform::WINDOWPLACEMENT::FromBytes(std::vector<std::uint8_t>(size, 0)))
            << size;
}

} // namespace
