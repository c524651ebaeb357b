// A 99-symbol FinnHub batch of the main window against quotesim (in this
// process, over HTTPS on loopback) with 100 ms pacing:
//
//  - the time from the click on "Price Refresh" to the end of the batch
//    (the status shows the time), against the pacing floor of 99 x 100 ms;
//    goal: at most the floor + 1 % + one round trip;
//  - while the batch is paced, the delay between a message posted to the
//    user-interface thread (as input is) and its handling, sampled every
//    2 ms from another thread; goal: under 16 ms at every point of the batch.
//
// The same rounds again with the quote history on (every reply stored in
// history.sqlite as it arrives): the same goals.
//
// Last, the same 99 pauses and probe with no request at all: what the
// machine itself adds to both figures (scheduling of a busy or virtual
// machine), to read the rounds against.
//
//   build/bench/bench_quote_batch [rounds]
#include "http/request_manager.h"
#include "mainwnd/brindle_dlg.h"
#include "mainwnd/history/history_store.h"
#include "platform/profile/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/scripted_prompter.h"
#include "platform/ui/window.h"
#include "quote_sim.h"
#include "res/resource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

// Takes the probe messages and keeps the longest delay per tenth of the
// batch's pacing floor since the click.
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
        if (measuring)
        {
            const auto tenth = static_cast<size_t>(std::clamp(MsSince(start) / 990.0, 0.0, 9.0));
            worst[tenth] = std::max(worst[tenth], delayMs);
            ++samples;
        }
        return 0;
    }

    bool measuring = false;
    Clock::time_point start;
    std::vector<double> worst = std::vector<double>(10, 0.0);
    long samples = 0;
};

struct Round
{
    // The longest delay of the whole round; 0 when nothing was probed.
    double MaxDelayMs() const
    {
        return worstDelayMs.empty() ? 0.0
                                    : *std::max_element(worstDelayMs.begin(), worstDelayMs.end());
    }

    double batchMs = 0;
    std::vector<double> worstDelayMs;
    long samples = 0;
};

// Posts a probe message every 2 ms from another thread while it lives, and
// hands the delays seen to a round at the end.
class ProbePoster
{
public:
    explicit ProbePoster(ProbeWindow& target) : probe(target)
    {
        probe.start = Clock::now();
        probe.measuring = true;
        poster = std::thread(
            [this]
            {
                while (probing.load())
                {
                    PostMessage(probe.Handle(), ProbeWindow::kProbe, 0,
                                static_cast<LPARAM>(NowUs()));
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
    }
    ProbePoster(const ProbePoster&) = delete;
    ProbePoster& operator=(const ProbePoster&) = delete;
    ~ProbePoster() { Stop(); }

    void FinishInto(Round& round)
    {
        Stop();
        PumpWaitingMessages();
        probe.measuring = false;
        round.worstDelayMs = probe.worst;
        round.samples = probe.samples;
        probe.worst.assign(10, 0.0);
        probe.samples = 0;
    }

private:
    void Stop()
    {
        probing = false;
        if (poster.joinable())
            poster.join();
    }

    ProbeWindow& probe;
    std::atomic<bool> probing{true};
    std::thread poster;
};

std::string Symbol(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "B%03d", i);
    return name;
}

// One batch of `count` symbols with `pacingMs`; the probe measures input
// delays meanwhile when given.
Round RunBatch(int count, int pacingMs, ProbeWindow* probe,
               history::HistoryStore* history = nullptr)
{
    {
        std::ofstream folios("portfolios.txt", std::ios::trunc);
        folios << "0|FOLIO|Bench||\n";
        for (int i = 0; i < count; ++i)
            folios << "0|SEC|" << Symbol(i) << "||\n";
    }
    std::filesystem::remove("symboldata.txt");
    DataStore store;
    AppSettings settings;
    settings.fhApiKey = u"fh-test-key";
    settings.fhPacingMs = settings.avPacingMs = pacingMs;
    settings.fhWaitSecs = settings.avWaitSecs = 60;
    CBrindleDlg dialog(store, settings);
    dialog.SetHistory(history);
    dialog.CreateFromTemplate();

    std::optional<ProbePoster> poster;
    if (probe)
        poster.emplace(*probe);
    const auto start = Clock::now();
    dialog.GetControl<CButton>(IDC_PRICE_REFRESH)->Click();
    // Messages from the engine's threads are handled while waiting for
    // input; the end is looked for every millisecond, so that it is seen
    // when it happens.
    for (;;)
    {
        PumpWaitingMessages();
        const std::u16string status = dialog.GetDlgItem(IDC_STATUS)->GetWindowText();
        if (status.size() == 8 && status[2] == u':')
            break;
        MsgWaitForInput(1);
    }
    Round round;
    round.batchMs = MsSince(start);
    if (poster)
        poster->FinishInto(round);
    return round;
}

// The machine's own floor, with the same probe: the batch's 99 pauses of
// 100 ms alone, with no request, timed the same way.
Round RunPausesAlone(ProbeWindow& probe)
{
    ProbePoster poster(probe);
    const auto start = Clock::now();
    for (int i = 0; i < 99; ++i)
        WaitWithMessagePump(100);
    Round round;
    round.batchMs = MsSince(start);
    poster.FinishInto(round);
    return round;
}

void PrintRound(const char* name, const Round& round, double floorMs)
{
    const double worst = round.MaxDelayMs();
    std::printf("%s: click to end %.1f ms (floor + %.2f %%); input delay max %.2f ms over %ld "
                "samples; per tenth of the batch:",
                name, round.batchMs, (round.batchMs - floorMs) / floorMs * 100, worst,
                round.samples);
    for (double w : round.worstDelayMs)
        std::printf(" %.1f", w);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench-quote-batch-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    quotesim::Server server(quotesim::Config{.caFile = (dir / "ca.pem").string()});
    setenv("SSL_CERT_FILE", (dir / "ca.pem").c_str(), 1);
    setenv("BRINDLE_CONNECT_TO", server.ConnectTo().c_str(), 1);
    SetAppProfile(std::make_unique<ProfileStore>(dir / "Brindle.reg",
                                                 u"HKEY_CURRENT_USER\\Software\\Brindle\\Bench"));
    ScriptedPrompter prompter; // a message box would be a failure: none is expected

    // One round trip: a one-symbol batch without its pause.
    RunBatch(1, 1, nullptr); // warm-up: TLS context, first threads
    double roundTripMs = 1e9;
    for (int i = 0; i < 5; ++i)
        roundTripMs = std::min(roundTripMs, RunBatch(1, 1, nullptr).batchMs - 1.0);

    ProbeWindow probe;
    probe.Create(CreateParams{.parent = HWND_MESSAGE});
    constexpr double kFloorMs = 99 * 100.0;
    std::printf("99-symbol FinnHub batch, 100 ms pacing; floor %.0f ms, one round trip %.1f ms, "
                "goal <= %.1f ms\n",
                kFloorMs, roundTripMs, kFloorMs * 1.01 + roundTripMs);
    bool met = true;
    for (int r = 0; r < rounds; ++r)
    {
        const Round round = RunBatch(99, 100, &probe);
        PrintRound(("round " + std::to_string(r + 1)).c_str(), round, kFloorMs);
        met = met && round.batchMs <= kFloorMs * 1.01 + roundTripMs && round.MaxDelayMs() < 16.0;
    }
    {
        history::HistoryStore history(dir / "history.sqlite");
        for (int r = 0; r < rounds; ++r)
        {
            const Round round = RunBatch(99, 100, &probe, &history);
            PrintRound(("round " + std::to_string(r + 1) + " with the history").c_str(), round,
                       kFloorMs);
            met =
                met && round.batchMs <= kFloorMs * 1.01 + roundTripMs && round.MaxDelayMs() < 16.0;
        }
    }
    // What the machine itself adds: the same pauses and probe, no requests.
    PrintRound("pauses alone, no request", RunPausesAlone(probe), kFloorMs);
    std::printf("messages shown: %zu\n", prompter.Boxes().size());
    std::printf("goals %s\n", met && prompter.Boxes().empty() ? "met" : "NOT met");

    probe.Destroy();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}
