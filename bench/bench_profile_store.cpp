// Reading the settings file: a real one (a few sections, a window placement
// and a grid layout), and damaged ones of about 1 MiB: one value wrapped
// over thousands of lines, and many short lines the store cannot read.
// Each must read in well under a second.
#include "platform/profile/profile_store.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr std::u16string_view kRoot = u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle";

std::string RealFile()
{
    platform::ProfileStore store({}, std::u16string(kRoot));
    store.WriteProfileString(u"Settings", u"FH_Apikey", u"c0ffee0123456789abcdef");
    store.WriteProfileString(u"Settings", u"AV_Apikey", u"ABCDEFGH12345678");
    for (const char16_t* name : {u"ShowErrors", u"TickersOnStart", u"AV_WaitSecs", u"AV_Pacing",
                                 u"AV_ShowDetail", u"Keep_Recient", u"TopSrcKey", u"Folio"})
        store.WriteProfileInt(u"Settings", name, 1);
    store.WriteProfileBinary(u"ScreenPosition", u"WP", platform::ProfileStore::Bytes(44, 0x2c));
    for (const char16_t* profile : {u"GridConfig\\Default", u"GridConfig\\Special"})
        for (int column = 0; column < 40; ++column)
            store.WriteProfileString(profile,
                                     u"Column" + std::u16string(1, u'A' + column % 26) +
                                         std::u16string(1, u'a' + column / 26),
                                     u"120,1,3");
    return store.Serialize();
}

// A 1 MiB value followed by 5,000 continuation lines.
std::string LongWrappedValue()
{
    std::string text = "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\n\"WP\"=hex:";
    for (int i = 0; i < (1 << 20) / 3; ++i)
        text += "0a,";
    for (int i = 0; i < 5000; ++i)
        text += "\\\n  0b,";
    return text + "0c\n";
}

// 1 MiB of short lines, none of them readable.
std::string ManyUnreadableLines()
{
    std::string text = "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\n";
    for (int i = 0; text.size() < (1 << 20); ++i)
        text += "\"V" + std::to_string(i) + "\"=hex(b):zz\n";
    return text;
}

void ReadFile(benchmark::State& state, const std::string& text)
{
    platform::ProfileStore store({}, std::u16string(kRoot));
    for (auto _ : state)
    {
        store.Parse(text);
        benchmark::DoNotOptimize(store);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ReadRealFile(benchmark::State& state)
{
    ReadFile(state, RealFile());
}
BENCHMARK(BM_ReadRealFile)->Unit(benchmark::kMicrosecond);

void BM_ReadLongWrappedValue(benchmark::State& state)
{
    ReadFile(state, LongWrappedValue());
}
BENCHMARK(BM_ReadLongWrappedValue)->Unit(benchmark::kMillisecond);

void BM_ReadManyUnreadableLines(benchmark::State& state)
{
    ReadFile(state, ManyUnreadableLines());
}
BENCHMARK(BM_ReadManyUnreadableLines)->Unit(benchmark::kMillisecond);

void BM_WriteRealFile(benchmark::State& state)
{
    platform::ProfileStore store({}, std::u16string(kRoot));
    store.Parse(RealFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Serialize());
}
BENCHMARK(BM_WriteRealFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
