/*
 * Keeps the drawing layer's process-wide state: a table of 32 system colours held as atomics,
 * brush handles numbered from a counter and mapped to their colours under a mutex, and metrics a
 * backend may set. The colours start as the light set of DefaultSysColor; SetSysColors and
 * ResetSysColors overwrite entries. SysColorsDark and ContrastRatio compare relative luminance
 * computed from sRGB channels. CBrush wraps one handle and deletes the brush it holds before
 * creating another.
 */
#include "platform/ui/gdi.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace platform
{

namespace
{
struct Brushes
{
    std::mutex mutex;
    std::unordered_map<std::uint32_t, COLORREF> live;
    // Starts at 1 so that 0 stays the null handle; each new brush takes the next number.
    std::uint32_t next = 1;
};

Brushes& TheBrushes()
{
    // A function-local static is built on first use, and C++ makes that first build thread-safe.
    static Brushes brushes;
    return brushes;
}
// The layer's own light system colours.
COLORREF DefaultSysColor(int index)
{
    // Indexes not named here, COLOR_WINDOWTEXT among them, start as black.
    switch (index)
    {
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    default:
        return RGB(0, 0, 0);
    }
}

constexpr int kSysColorCount = 32;

// The colours in use: any thread reads them.
struct SysColorTable
{
    SysColorTable()
    {
        // Atomics cannot be copied, so each entry is stored one at a time.
        for (int i = 0; i < kSysColorCount; ++i)
            colours[static_cast<std::size_t>(i)].store(DefaultSysColor(i));
    }
    std::array<std::atomic<COLORREF>, kSysColorCount> colours;
};

std::array<std::atomic<COLORREF>, kSysColorCount>& SysColors()
{
    static SysColorTable table;
    return table.colours;
}

double Linear(unsigned channel)
{
    // Turns an sRGB channel into linear light: 0 gives 0 and 255 gives 1.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

COLORREF GetSysColor(int index)
{
    // An index outside the table reads as black instead of indexing past it.
    if (index < 0 || index >= kSysColorCount)
        return RGB(0, 0, 0);
    // Relaxed order is enough because each entry is read on its own, with no order against the
    // others.
    return SysColors()[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

void SetSysColors(int count, const int* indexes, const COLORREF* colours)
{
    // Entries with an index outside the table are skipped; a count of 0 or less changes nothing.
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] < kSysColorCount)
            SysColors()[static_cast<std::size_t>(indexes[i])].store(colours[i],
                                                                    std::memory_order_relaxed);
}

void ResetSysColors()
{
    for (int i = 0; i < kSysColorCount; ++i)
        SysColors()[static_cast<std::size_t>(i)].store(DefaultSysColor(i),
                                                       std::memory_order_relaxed);
}

bool SysColorsDark()
{
    // With the defaults, white window and black text, this is false.
    return RelativeLuminance(GetSysColor(COLOR_WINDOW)) <
           RelativeLuminance(GetSysColor(COLOR_WINDOWTEXT));
}

double RelativeLuminance(COLORREF colour)
{
    return 0.2126 * Linear(GetRValue(colour)) + 0.7152 * Linear(GetGValue(colour)) +
           0.0722 * Linear(GetBValue(colour));
}

double ContrastRatio(COLORREF first, COLORREF second)
{
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    // Black against white gives (1 + 0.05) / (0 + 0.05) = 21; a colour against itself gives 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    Brushes& brushes = TheBrushes();
    std::lock_guard lock(brushes.mutex);
    const std::uint32_t id = brushes.next++;
    brushes.live.emplace(id, colour);
    return HBRUSH{id};
}

bool DeleteObject(HBRUSH brush)
{
    Brushes& brushes = TheBrushes();
    std::lock_guard lock(brushes.mutex);
    // False for a null, unknown or already deleted handle.
    return brushes.live.erase(brush.id) != 0;
}

std::optional<COLORREF> BrushColour(HBRUSH brush)
{
    Brushes& brushes = TheBrushes();
    std::lock_guard lock(brushes.mutex);
    auto it = brushes.live.find(brush.id);
    if (it == brushes.live.end())
        return std::nullopt;
    return it->second;
}

bool CBrush::CreateSolidBrush(COLORREF colour)
{
    // The old brush is freed first, so replacing one does not keep it alive.
    DeleteObject();
    handle = platform::CreateSolidBrush(colour);
    return static_cast<bool>(handle);
}

bool CBrush::DeleteObject()
{
    if (!handle)
        return false;
    platform::DeleteObject(handle);
    handle = HBRUSH{};
    return true;
}

namespace
{
// Metrics a backend set; 0: the layer's own.
std::array<std::atomic<int>, 64> setMetrics{};
} // namespace

void SetSystemMetric(int index, int value)
{
    // A value of 0 or less makes GetSystemMetrics fall back to its own numbers.
    if (index >= 0 && index < static_cast<int>(setMetrics.size()))
        setMetrics[static_cast<std::size_t>(index)] = value;
}

int GetSystemMetrics(int index)
{
    // Only a value above 0 that a backend set overrides the defaults below.
    if (index >= 0 && index < static_cast<int>(setMetrics.size()))
        if (const int set = setMetrics[static_cast<std::size_t>(index)]; set > 0)
            return set;
    switch (index)
    {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

} // namespace platform
