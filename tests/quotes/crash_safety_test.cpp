// Saves cut short by kill -9: a child process saves portfolios.txt,
// symboldata.txt and the settings file over and over, each save a new
// generation of the content, and is killed at a random moment. Every file
// must then hold one whole generation, and the next save must leave no
// temporary file behind.
#include "platform/files/atomic_file.h"
#include "platform/profile/profile_store.h"
#include "portfolio/portfolio_file.h"
#include "quotes/quote_line.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr std::u16string_view kRoot = u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle";
constexpr int kMaxKills = 300;
constexpr auto kTimeBudget = std::chrono::seconds(15);

// Lines large enough that a save takes a while, each carrying the
// generation, so that a mix of two generations shows.
TextLines LinesOf(int generation, int count, const char* kind)
{
    TextLines lines;
    const std::string tag = std::to_string(generation);
    for (int i = 0; i < count; ++i)
        lines.push_back(std::to_string(i % 50) + "|" + kind + "|SYM" + std::to_string(i) + "|" +
                        tag + "|" + std::string(40, static_cast<char>('a' + generation % 26)));
    lines.push_back("END|" + tag);
    return lines;
}

platform::ProfileStore::Bytes BytesOf(int generation)
{
    platform::ProfileStore::Bytes bytes(32 * 1024, static_cast<std::uint8_t>(generation));
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(generation >> (8 * i));
    return bytes;
}

int GenerationOfBytes(const platform::ProfileStore::Bytes& bytes)
{
    int generation = 0;
    for (int i = 3; i >= 0; --i)
        generation = (generation << 8) | bytes[i];
    return bytes == BytesOf(generation) ? generation : -1;
}

// The generation a line file holds whole, or -1.
int GenerationOfLines(const TextLines& lines, int count, const char* kind)
{
    if (lines.empty() || !lines.back().starts_with("END|"))
        return -1;
    const int generation = std::atoi(lines.back().c_str() + 4);
    return lines == LinesOf(generation, count, kind) ? generation : -1;
}

constexpr int kFolioLines = 2000;
constexpr int kSymbolLines = 4000;

void SaveGeneration(int generation, platform::ProfileStore& settings)
{
    DataStore store;
    store.folioLines = LinesOf(generation, kFolioLines, "SEC");
    store.symbolLines = LinesOf(generation, kSymbolLines, "Q");
    // Whether a save is cut short is what the parent checks.
    SavePortfolios(store);
    static_cast<void>(SaveSymbolData(store));
    settings.WriteProfileBinary(u"Crash", u"Data", BytesOf(generation));
}

// The child: saves generation after generation until it is killed.
[[noreturn]] void SaveForEver(int firstGeneration, const fs::path& settingsFile)
{
    platform::ProfileStore settings(settingsFile, std::u16string(kRoot));
    for (int generation = firstGeneration;; ++generation)
        SaveGeneration(generation, settings);
}

size_t EntriesIn(const fs::path& folder)
{
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(CrashSafety, SavesKilledAtRandomLeaveEveryFileWhole)
{
    const TempDir dir;
    const testing_support::ScopedWorkingDir inDir(dir.Path());
    const fs::path settingsFile = dir / "Brindle.reg";
    {
        platform::ProfileStore settings(settingsFile, std::u16string(kRoot));
        ASSERT_TRUE(settings.WriteProfileString(u"Settings", u"FH_Apikey", u"kept"));
        SaveGeneration(0, settings);
    }

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicroseconds(0, 30000);
    const auto start = std::chrono::steady_clock::now();
    int kills = 0, leftTemporary = 0, changed = 0;
    int last[3] = {0, 0, 0}; // portfolios, symbol data, settings
    while (kills < kMaxKills && std::chrono::steady_clock::now() - start < kTimeBudget)
    {
        const int firstGeneration = (kills + 1) * 1000;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForEver(firstGeneration, settingsFile);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ++kills;
        if (EntriesIn(dir.Path()) > 3)
            ++leftTemporary;

        DataStore store;
        ASSERT_TRUE(LoadPortfolios(store)) << "kill " << kills;
        ASSERT_TRUE(LoadSymbolData(store)) << "kill " << kills;
        const int folio = GenerationOfLines(store.folioLines, kFolioLines, "SEC");
        const int symbols = GenerationOfLines(store.symbolLines, kSymbolLines, "Q");
        const platform::ProfileStore settings(settingsFile, std::u16string(kRoot));
        const auto bytes = settings.GetProfileBinary(u"Crash", u"Data");
        ASSERT_TRUE(bytes) << "kill " << kills;
        const int data = GenerationOfBytes(*bytes);
        // Each file holds one whole generation: the one it held before
        // this child ran, or one the child saved.
        const int now[3] = {folio, symbols, data};
        for (int file = 0; file < 3; ++file)
        {
            ASSERT_TRUE(now[file] == last[file] || now[file] >= firstGeneration)
                << "kill " << kills << ", file " << file << ": generation " << now[file];
            changed += now[file] != last[file];
            last[file] = now[file];
        }
        ASSERT_EQ(settings.GetProfileString(u"Settings", u"FH_Apikey"), u"kept");
    }
    std::printf("%d kills in %.1f s: %d left a temporary file, %d file changes seen\n", kills,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                leftTemporary, changed);

    // The next save of each file removes what the killed saves left.
    platform::ProfileStore settings(settingsFile, std::u16string(kRoot));
    SaveGeneration(1, settings);
    EXPECT_EQ(EntriesIn(dir.Path()), 3u);
    EXPECT_GT(kills, 0);
}

} // namespace
