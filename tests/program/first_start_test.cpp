// The first start on an account: told only when both the settings file and
// portfolios.txt are absent, never again once the offer was answered, and
// only for a window on screen.
#include "app/first_start.h"

#include "platform/profile/profile_store.h"
#include "settings/app_settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using platform::ProfileStore;

constexpr std::u16string_view kRoot = u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle";

struct Folders
{
    testing_support::TempDir dir;
    fs::path settingsFile = dir / "config" / "Brindle.reg";
    fs::path data = dir / "data";

    Folders()
    {
        fs::create_directories(dir / "config");
        fs::create_directories(data);
    }
    bool FirstStart() const
    {
        return IsFirstStart(ProfileStore(settingsFile, std::u16string(kRoot)), data);
    }
};

TEST(FirstStart, OnlyWhenBothTheSettingsFileAndThePortfoliosAreAbsent)
{
    struct Case
    {
        bool settingsFile;
        bool portfolios;
        bool symbolData;
        bool first;
    };
    const Case cases[] = {
        {false, false, false, true}, {false, false, true, true}, // cached quotes alone make no user
        {true, false, false, false}, {false, true, false, false}, {true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.settingsFile) + std::to_string(c.portfolios) +
                     std::to_string(c.symbolData));
        Folders f;
        if (c.settingsFile)
            f.dir.Write("config/Brindle.reg", "Windows Registry Editor Version 5.00\r\n");
        if (c.portfolios)
            f.dir.Write("data/portfolios.txt", "0|FOLIO|Default||\n");
        if (c.symbolData)
            f.dir.Write("data/symboldata.txt", "AAPL|1|2|3|4|5|6|7|8|9\n");
        EXPECT_EQ(f.FirstStart(), c.first);
    }
}

// An answer is stored in the settings, which makes the file: the next start
// is no first start, even with no portfolio saved ("Not now").
TEST(FirstStart, NeverAgainAfterAnAnswer)
{
    Folders f;
    ASSERT_TRUE(f.FirstStart());
    ProfileStore store(f.settingsFile, std::u16string(kRoot));
    ASSERT_TRUE(store.WriteProfileInt(settings_names::kSection, settings_names::kFirstRunDone, 1));
    EXPECT_FALSE(f.FirstStart());
    EXPECT_FALSE(fs::exists(f.data / "portfolios.txt"));
}

// A folder that cannot be looked into may hold the user's files: no offer.
TEST(FirstStart, WhatCannotBeToldIsNoFirstStart)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    Folders f;
    ASSERT_EQ(::chmod(f.data.c_str(), 0), 0);
    EXPECT_FALSE(f.FirstStart());
    ::chmod(f.data.c_str(), 0700);
}

// Only a window on screen makes the offer: never a run from a script, the
// demo or --headless.
TEST(FirstStart, OfferedOnlyOnScreenOutsideScriptsAndTheDemo)
{
    Folders f;
    const ProfileStore store(f.settingsFile, std::u16string(kRoot));
    struct Case
    {
        const char* name;
        CommandLine options;
        bool onScreen;
        bool offered;
    };
    const Case cases[] = {
        {"window on screen", {}, true, true},
        {"no screen found", {}, false, false},
        {"--headless", {.headless = true}, true, false},
        {"--demo", {.demo = true}, true, false},
        {"--print", {.print = PrintFormat::Tsv}, true, false},
        {"--refresh", {.refresh = {RefreshKind::Quotes}}, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffersFirstSteps(c.options, c.onScreen, store, f.data), c.offered) << c.name;
}

} // namespace
