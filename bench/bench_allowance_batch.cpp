// Batches of the main window against quotesim keeping the free allowances
// (in this process, over HTTPS on loopback), with the default settings:
//
//  - a 99-symbol FinnHub batch (60 calls a minute, 30 a second);
//  - a 20-symbol AlphaVantage batch (a second between calls).
//
// For each: the time from the click on "Price Refresh" to the end of the
// batch against the allowance floor (when the pause before each request and
// the allowance let the last call go at the earliest), goal within 2 %; the
// answers refused for too many calls (429 or "Information"), goal 0; and
// the longest delay of a message posted to the user-interface thread during
// the batch, sampled every 2 ms from another thread, goal under 16 ms.
//
//   build/bench/bench_allowance_batch
#include "mainwnd/brindle_dlg.h"
#include "platform/profile/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/scripted_prompter.h"
#include "platform/ui/window.h"
#include "quote_sim.h"
#include "res/resource.h"
#include "settings/app_settings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace
{

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

// Keeps the longest delay of the probe messages it is posted.
class ProbeWindow final : public Window
{
public:
    static constexpr UINT kProbe = WM_APP + 7;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kProbe)
            return Window::WindowProc(message, wParam, lParam);
        const double delayMs =
            static_cast<double>(NowUs() - static_cast<std::int64_t>(lParam)) / 1000.0;
        worstMs = std::max(worstMs, delayMs);
        return 0;
    }

    double worstMs = 0;
};

// When the last of `calls` calls may go at the earliest: the first after
// the pause before every request (`pacingMs`), each later one that pause
// and at least `spacingMs` after the one before, at most `perMinute` in any
// 60 s and `perSecond` in any second (0: no limit).
double AllowanceFloorMs(int calls, double pacingMs, double spacingMs, int perMinute, int perSecond)
{
    std::vector<double> at;
    for (int k = 0; k < calls; ++k)
    {
        double t = k == 0 ? pacingMs : at.back() + std::max(pacingMs, spacingMs);
        if (perMinute > 0 && k >= perMinute)
            t = std::max(t, at[static_cast<size_t>(k - perMinute)] + 60'000.0);
        if (perSecond > 0 && k >= perSecond)
            t = std::max(t, at[static_cast<size_t>(k - perSecond)] + 1'000.0);
        at.push_back(t);
    }
    return at.empty() ? 0.0 : at.back();
}

struct Result
{
    double batchMs = 0;
    double worstDelayMs = 0;
};

Result RunBatch(int source, int count, ProbeWindow& probe)
{
    {
        std::ofstream folios("portfolios.txt", std::ios::trunc);
        folios << "0|FOLIO|Bench||\n";
        for (int i = 0; i < count; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "A%03d", i);
            folios << "0|SEC|" << name << "||\n";
        }
    }
    std::filesystem::remove("symboldata.txt");
    DataStore store;
    AppSettings settings = ReadAppSettings(AppProfile()); // the defaults
    settings.fhApiKey = u"fh-free-key";
    settings.avApiKey = u"av-test-key";
    settings.dataSource = source;
    settings.fhWaitSecs = settings.avWaitSecs = 300;
    CBrindleDlg dialog(store, settings);
    dialog.CreateFromTemplate();

    std::atomic<bool> probing{true};
    probe.worstMs = 0;
    std::thread poster(
        [&]
        {
            while (probing.load())
            {
                PostMessage(probe.Handle(), ProbeWindow::kProbe, 0, static_cast<LPARAM>(NowUs()));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    const auto start = Clock::now();
    dialog.GetControl<CButton>(IDC_PRICE_REFRESH)->Click();
    for (;;)
    {
        PumpWaitingMessages();
        const std::u16string status = dialog.GetDlgItem(IDC_STATUS)->GetWindowText();
        if (status.size() == 8 && status[2] == u':')
            break;
        MsgWaitForInput(1);
    }
    Result result;
    result.batchMs = MsSince(start);
    probing = false;
    poster.join();
    PumpWaitingMessages();
    result.worstDelayMs = probe.worstMs;
    return result;
}

} // namespace

int main()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("bench-allowance-batch-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    quotesim::Server server(quotesim::Config{.caFile = (dir / "ca.pem").string(),
                                             .finnHubPerMinute = 60,
                                             .finnHubPerSecond = 30,
                                             .alphaVantageSpacingMs = 1000});
    setenv("SSL_CERT_FILE", (dir / "ca.pem").c_str(), 1);
    setenv("BRINDLE_CONNECT_TO", server.ConnectTo().c_str(), 1);
    SetAppProfile(std::make_unique<ProfileStore>(dir / "Brindle.reg",
                                                 u"HKEY_CURRENT_USER\\Software\\Brindle\\Bench"));
    ScriptedPrompter prompter; // a message box would be a failure: none is expected
    ProbeWindow probe;
    probe.Create(CreateParams{.parent = HWND_MESSAGE});

    const AppSettings defaults = ReadAppSettings(AppProfile());
    struct Case
    {
        const char* name;
        int source;
        int count;
        double floorMs;
    };
    const Case cases[] = {
        {"99-symbol FinnHub batch", 0, 99,
         AllowanceFloorMs(99, defaults.fhPacingMs, 0, defaults.fhPerMinute, 30)},
        {"20-symbol AlphaVantage batch", 1, 20,
         AllowanceFloorMs(20, defaults.avPacingMs, 1000, 0, 0)},
    };
    // Warm-up, not measured: the TLS context and the first threads. Asked of
    // AlphaVantage, whose next batch comes long after, so that FinnHub's
    // minute starts empty as for a program just started.
    RunBatch(1, 1, probe);
    bool met = true;
    for (const Case& c : cases)
    {
        const size_t refusedBefore = server.TooManyCalls();
        const Result result = RunBatch(c.source, c.count, probe);
        const size_t refused = server.TooManyCalls() - refusedBefore;
        const double over = (result.batchMs - c.floorMs) / c.floorMs * 100;
        std::printf("%s: click to end %.1f ms, allowance floor %.1f ms (+%.2f %%); refused "
                    "calls %zu; longest message delay %.2f ms\n",
                    c.name, result.batchMs, c.floorMs, over, refused, result.worstDelayMs);
        met = met && over <= 2.0 && refused == 0 && result.worstDelayMs < 16.0;
    }
    std::printf("messages shown: %zu\n", prompter.Boxes().size());
    std::printf("goals %s\n", met && prompter.Boxes().empty() ? "met" : "NOT met");

    probe.Destroy();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}
