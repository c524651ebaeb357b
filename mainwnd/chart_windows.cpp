#include "mainwnd/chart_windows.h"

#include "chart/chart_source.h"
#include "http/retry_delay.h"
#include "mainwnd/history/reply_readers.h"
#include "mainwnd/request_addresses.h"
#include "platform/profile/profile_store.h"
#include "platform/text/code_page.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_task.h"
#include "quotes/av_daily_parser.h"

#include <algorithm>

using namespace platform;

namespace
{

constexpr std::time_t kTenYears = 3653 * 86400;
constexpr int kCascade = 24;
constexpr std::uint32_t kFetchTimeoutMs = 60'000; // pixels between windows opened at the same place

bool Succeeded(const HttpRequest& request)
{
    if (request.statusCode != 200)
        return false;
    if (request.contentLength == 0 && request.readCompleted.load())
        return true;
    return request.contentLength == request.BytesReceived();
}

std::u16string Count(std::size_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

ChartWindows::ChartWindows(const AppSettings& appSettings, std::function<int()> dataSource,
                           RowOf rows, std::filesystem::path file)
    : settings(appSettings), source(std::move(dataSource)), rowOf(std::move(rows)),
      historyFile(std::move(file))
{
    // A free key's allowances (the services' own figures).
    ownFinnHubGate.SetWindows({{60, 60'000}, {30, 1'000}});
    ownAlphaVantageGate.SetWindows({{1, 1'000}});
    ownAlphaVantageGate.SetPerDay(25);
}

ChartWindows::~ChartWindows()
{
    CloseAll();
}

void ChartWindows::UseGates(AllowanceGate* finnHub, AllowanceGate* alphaVantage)
{
    finnHubGate = finnHub ? finnHub : &ownFinnHubGate;
    alphaVantageGate = alphaVantage ? alphaVantage : &ownAlphaVantageGate;
}

AllowanceGate& ChartWindows::GateOf(bool finnHub)
{
    return finnHub ? *finnHubGate : *alphaVantageGate;
}

history::HistoryStore& ChartWindows::History()
{
    if (!store)
        store = std::make_unique<history::HistoryStore>(historyFile);
    return *store;
}

chart::ChartInput ChartWindows::Load(std::u16string_view symbol)
{
    chart::ChartInput input{.symbol = std::u16string(symbol)};
    if (const std::optional<Row> row = rowOf ? rowOf(symbol) : std::nullopt)
    {
        input.commentRow = row->comment;
        input.paid = row->paid;
        input.last = row->last;
        input.change = row->change;
        input.high52 = row->high52;
        input.low52 = row->low52;
    }
    if (!input.commentRow)
        chart::AddHistory(input, History(), EncodeAnsi(symbol));
    return input;
}

chart::CChartWnd* ChartWindows::Open(const Row& row)
{
    chart::CChartWnd::Services services;
    services.load = [this](std::u16string_view symbol) { return Load(symbol); };
    if (!row.comment)
        services.fetch = [this](chart::CChartWnd& window) { StartFetch(window); };
    services.keepPlacement = [](const WINDOWPLACEMENT& placement)
    {
        AppProfile().WriteProfileBinary(settings_names::kPlacementSection,
                                        settings_names::kChartPlacement, placement.ToBytes());
    };
    services.closed = [this](chart::CChartWnd& window)
    {
        // Let go of it once its own handlers have returned.
        PostTask(
            [this, gone = &window]
            {
                std::erase_if(fetches, [gone](const Fetch& fetch)
                              { return fetch.requestId == 0 && fetch.symbol == gone->Symbol(); });
                std::erase_if(windows, [gone](const auto& owned) { return owned.get() == gone; });
            });
    };
    auto window = std::make_unique<chart::CChartWnd>(row.symbol, std::move(services));
    std::optional<WINDOWPLACEMENT> placement;
    if (const auto bytes = AppProfile().GetProfileBinary(settings_names::kPlacementSection,
                                                         settings_names::kChartPlacement))
        placement = WINDOWPLACEMENT::FromBytes(*bytes);
    if (placement)
    {
        // A window already at that place: the new one goes a little lower
        // and to the right, so that both can be seen.
        RECT& rect = placement->rcNormalPosition;
        for (bool moved = true; moved;)
        {
            moved = false;
            for (const auto& open : windows)
                if (open->IsCreated() && open->GetWindowRect().left == rect.left &&
                    open->GetWindowRect().top == rect.top)
                {
                    rect = RECT{rect.left + kCascade, rect.top + kCascade, rect.right + kCascade,
                                rect.bottom + kCascade};
                    moved = true;
                }
        }
    }
    if (!window->Open(placement))
        return nullptr;
    windows.push_back(std::move(window));
    return windows.back().get();
}

void ChartWindows::CloseAll()
{
    for (const auto& window : windows)
        if (window->IsCreated())
            window->OnCancel();
    for (const Fetch& fetch : fetches)
        if (fetch.requestId != 0)
            DeleteRequest(fetch.requestId);
    fetches.clear();
}

std::vector<chart::CChartWnd*> ChartWindows::Windows() const
{
    std::vector<chart::CChartWnd*> open;
    for (const auto& window : windows)
        if (window->IsCreated())
            open.push_back(window.get());
    return open;
}

chart::CChartWnd* ChartWindows::WindowOf(std::u16string_view symbol) const
{
    for (const auto& window : windows)
        if (window->IsCreated() && window->Symbol() == symbol)
            return window.get();
    return nullptr;
}

void ChartWindows::StartFetch(chart::CChartWnd& window)
{
    const bool finnHub = (source ? source() : 0) == 0;
    const std::u16string& key = finnHub ? settings.fhApiKey : settings.avApiKey;
    if (IsBlank(key))
    {
        window.SetStatus(finnHub ? FinnHubKeyBlankMessage(false) : AlphaVantageKeyBlankMessage());
        return;
    }
    if (std::any_of(fetches.begin(), fetches.end(),
                    [&](const Fetch& fetch) { return fetch.symbol == window.Symbol(); }))
        return; // one at a time per symbol
    fetches.push_back(Fetch{window.Symbol(), finnHub});
    window.SetFetching(true);
    window.OnTimerId(kGateTimer,
                     [this, handle = window.Handle()]
                     {
                         KillTimer(handle, kGateTimer);
                         for (const auto& open : windows)
                             if (open->Handle() == handle)
                                 TryIssue(*open);
                     });
    TryIssue(window);
}

void ChartWindows::TryIssue(chart::CChartWnd& window)
{
    const auto fetch = std::find_if(fetches.begin(), fetches.end(),
                                    [&](const Fetch& f)
                                    { return f.symbol == window.Symbol() && f.requestId == 0; });
    if (fetch == fetches.end())
        return;
    AllowanceGate& gate = GateOf(fetch->finnHub);
    const std::u16string service = fetch->finnHub ? u"FinnHub" : u"AlphaVantage";
    if (!gate.DayAllows())
    {
        const std::u16string symbol = fetch->symbol;
        fetches.erase(fetch);
        Finish(symbol, u"Today's " + service +
                           u" allowance is spent; it renews at midnight UTC. Nothing was asked.");
        return;
    }
    if (const std::uint64_t waitMs = gate.WaitMs())
    {
        window.SetStatus(u"Waiting for the " + service + u" allowance: " +
                         Count((waitMs + 999) / 1000) + u" s...");
        SetTimer(window.Handle(), kGateTimer,
                 static_cast<UINT>(std::min<std::uint64_t>(waitMs, 1000)));
        return;
    }
    gate.Record();
    const std::u16string url =
        fetch->finnHub
            ? FinnHubCandleUrl(fetch->symbol, settings.fhApiKey,
                               CurrentClock().WallTime() - kTenYears, CurrentClock().WallTime())
            : AlphaVantageDailyUrl(fetch->symbol, settings.avApiKey);
    HttpRequestOptions options = QuoteRequestOptions(url);
    options.timeoutMs = kFetchTimeoutMs;
    fetch->requestId = AddRequest(options);
    window.SetStatus(u"Asking " + service + u" for the daily series of " + fetch->symbol + u"...");
}

void ChartWindows::Finish(std::u16string_view symbol, std::u16string status)
{
    if (chart::CChartWnd* window = WindowOf(symbol))
    {
        window->SetFetching(false);
        window->SetStatus(std::move(status));
    }
}

void ChartWindows::OnRequestTimeout(HttpRequest& request)
{
    const auto fetch =
        std::find_if(fetches.begin(), fetches.end(),
                     [&](const Fetch& f) { return f.requestId == request.requestId; });
    if (fetch == fetches.end())
        return;
    const std::u16string symbol = fetch->symbol;
    const bool finnHub = fetch->finnHub;
    fetches.erase(fetch);
    DeleteRequest(request.requestId);
    Finish(symbol, (finnHub ? u"FinnHub" : u"AlphaVantage") +
                       std::u16string(u" did not answer within a minute: nothing was stored."));
}

void ChartWindows::OnRequestFinished(HttpRequest& request)
{
    const auto fetch =
        std::find_if(fetches.begin(), fetches.end(),
                     [&](const Fetch& f) { return f.requestId == request.requestId; });
    if (fetch == fetches.end())
        return;
    const Fetch done = *fetch;
    fetches.erase(fetch);
    const std::u16string service = done.finnHub ? u"FinnHub" : u"AlphaVantage";
    const std::time_t now = CurrentClock().WallTime();
    if (request.statusCode == 429)
    {
        GateOf(done.finnHub)
            .BlockFor(1000ull * RetryDelaySeconds(request.retryAfter, request.rateLimitReset, now));
        Finish(done.symbol, service + u" says too many requests: try again in a minute.");
        return;
    }
    if (done.finnHub && request.statusCode == 403)
    {
        Finish(done.symbol, u"Your FinnHub key has no access to daily candles. AlphaVantage "
                            u"gives the daily series to a free key: choose it as the Data "
                            u"Source and fetch again.");
        return;
    }
    if (!Succeeded(request))
    {
        Finish(done.symbol, u"No answer from " + service + u" (status " +
                                Count(static_cast<std::size_t>(std::max(request.statusCode, 0))) +
                                u"): nothing was stored.");
        return;
    }
    const std::string body = request.TakeReceived();
    const std::string symbol = EncodeAnsi(done.symbol);
    if (!done.finnHub)
        if (const std::optional<std::u16string> notice = AV_AllowanceNotice(body))
        {
            GateOf(false).SpendDay();
            Finish(done.symbol, u"AlphaVantage: " + *notice);
            return;
        }
    const history::Reply reply = done.finnHub ? history::ReadFinnHubCandles(symbol, body, now)
                                              : history::ReadAlphaVantageDaily(symbol, body, now);
    if (reply.bars.empty())
    {
        Finish(done.symbol, service + u" has no daily series of " + done.symbol + u".");
        return;
    }
    if (!History().Store(reply, now))
    {
        const std::optional<std::string> problem = History().TakeProblem();
        Finish(done.symbol, u"The history could not be stored" +
                                (problem ? u": " + DecodeAnsi(*problem) : std::u16string(u".")));
        return;
    }
    // Every open chart of the symbol shows the new days.
    for (const auto& window : windows)
        if (window->IsCreated() && window->Symbol() == done.symbol)
            window->Reload();
    Finish(done.symbol, u"Stored " + Count(reply.bars.size()) + u" days from " + service + u".");
}
