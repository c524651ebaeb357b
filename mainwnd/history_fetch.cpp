/*
 * Fetches a symbol's daily series on request, from FinnHub candles or the AlphaVantage daily CSV,
 * and keeps it in the history store. Fetch queues a Job and calls TryIssue. TryIssue sends each
 * waiting job whose service gate allows a request; otherwise it arms a one-shot timer on a hidden
 * window that calls TryIssue again. When a request finishes or times out, its job is found by
 * request id and the reply is read and stored. End then removes the job and gives its report the
 * last Progress.
 */
#include "mainwnd/history_fetch.h"

#include "http/retry_delay.h"
#include "mainwnd/history/reply_readers.h"
#include "mainwnd/request_addresses.h"
#include "platform/text/code_page.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_queue.h"
#include "quotes/av_daily_parser.h"

#include <algorithm>

using namespace platform;

namespace
{

constexpr std::time_t kTenYears = 3653 * 86400;
constexpr UINT_PTR kGateTimer = 1;

std::u16string Count(std::uint64_t value)
{
    // Digits are ASCII, so widening each char gives the UTF-16 text.
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// A message of several lines as one line of a status text.
std::u16string OneLine(const std::u16string& text)
{
    std::u16string line;
    for (const char16_t c : text)
    {
        // Runs of spaces and line breaks become one space; leading ones are dropped and a trailing
        // one is removed below. Example: "a", a CRLF, a space and "b" give "a b".
        const bool blank = c == u'\n' || c == u'\r' || c == u' ';
        if (!blank)
            line += c;
        else if (!line.empty() && line.back() != u' ')
            line += u' ';
    }
    while (!line.empty() && line.back() == u' ')
        line.pop_back();
    return line;
}

std::u16string ServiceName(bool finnHub)
{
    return finnHub ? u"FinnHub" : u"AlphaVantage";
}

} // namespace

// A hidden window whose timer tries the waiting fetches again.
class HistoryFetcher::TimerWindow final : public Window
{
public:
    explicit TimerWindow(HistoryFetcher& owner) : fetcher(owner)
    {
        // HWND_MESSAGE makes a message-only window: it receives timer messages but is never shown.
        Create(CreateParams{.parent = HWND_MESSAGE});
    }
    ~TimerWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_TIMER || wParam != kGateTimer)
            return Window::WindowProc(message, wParam, lParam);
        // Killing the timer at once makes it one-shot; TryIssue sets it again while any job still
        // waits.
        KillTimer(Handle(), kGateTimer);
        fetcher.TryIssue();
        return 0;
    }

private:
    HistoryFetcher& fetcher;
};

HistoryFetcher::HistoryFetcher(const AppSettings& appSettings,
                               std::function<history::HistoryStore&()> historyStore)
    : settings(appSettings), store(std::move(historyStore)),
      timer(std::make_unique<TimerWindow>(*this))
{
    // A free key's allowances, as the services state them.
    ownFinnHubGate.SetWindows({{60, 60'000}, {30, 1'000}});
    ownAlphaVantageGate.SetWindows({{1, 1'000}});
    ownAlphaVantageGate.SetPerDay(25);
}

HistoryFetcher::~HistoryFetcher()
{
    // The timer window goes first, so no timer message reaches TryIssue while the jobs are taken
    // down; then every request still under way is deleted.
    timer.reset();
    for (const Job& job : jobs)
        if (job.requestId != 0)
            DeleteRequest(job.requestId);
}

void HistoryFetcher::UseGates(AllowanceGate* finnHub, AllowanceGate* alphaVantage)
{
    // A null gate selects the fetcher's own gate, so callers may pass shared gates or null.
    finnHubGate = finnHub ? finnHub : &ownFinnHubGate;
    alphaVantageGate = alphaVantage ? alphaVantage : &ownAlphaVantageGate;
}

AllowanceGate& HistoryFetcher::GateOf(bool finnHub)
{
    return finnHub ? *finnHubGate : *alphaVantageGate;
}

bool HistoryFetcher::Busy(std::u16string_view symbol) const
{
    // Only jobs with a report count: a job that Forget left running no longer blocks a new fetch
    // of its symbol.
    return std::any_of(jobs.begin(), jobs.end(),
                       [symbol](const Job& job) { return job.symbol == symbol && job.report; });
}

void HistoryFetcher::Forget(std::u16string_view symbol)
{
    // A waiting fetch goes; one under way keeps its request, unheard.
    std::erase_if(jobs,
                  [symbol](const Job& job) { return job.symbol == symbol && job.requestId == 0; });
    // A job under way stays in the list, so OnRequestFinished still finds it by its request id and
    // stores its reply; only its report is dropped.
    for (Job& job : jobs)
        if (job.symbol == symbol)
            job.report = nullptr;
}

bool HistoryFetcher::Fetch(std::u16string symbol, bool finnHub, Report report)
{
    // Returns false only when the symbol is already being fetched. A blank key is reported at once
    // and counts as handled, with no job queued.
    if (Busy(symbol))
        return false;
    const std::u16string& key = finnHub ? settings.fhApiKey : settings.avApiKey;
    if (IsBlank(key))
    {
        if (report)
            report(Progress{
                symbol,
                OneLine(finnHub ? FinnHubKeyBlankMessage(false) : AlphaVantageKeyBlankMessage()),
                true, false});
        return true;
    }
    jobs.push_back(Job{std::move(symbol), finnHub, std::move(report)});
    TryIssue();
    return true;
}

void HistoryFetcher::TryIssue()
{
    std::uint64_t soonest = 0;
    // `i` advances only for jobs that stay: End erases the current job, and the next one then sits
    // at the same index.
    for (std::size_t i = 0; i < jobs.size();)
    {
        Job& job = jobs[i];
        if (job.requestId != 0)
        {
            ++i;
            continue;
        }
        AllowanceGate& gate = GateOf(job.finnHub);
        const std::u16string service = ServiceName(job.finnHub);
        // A spent day allowance ends the job without sending any request.
        if (!gate.DayAllows())
        {
            End(i, u"Today's " + service +
                       u" allowance is spent; it renews at midnight UTC. Nothing was asked.");
            continue;
        }
        if (const std::uint64_t waitMs = gate.WaitMs())
        {
            if (job.report)
                job.report(Progress{job.symbol, u"Waiting for the " + service + u" allowance: " +
                                                    Count((waitMs + 999) / 1000) + u" s..."});
            // Keeps the shortest wait among the waiting jobs, for the timer below.
            soonest = soonest == 0 ? waitMs : std::min(soonest, waitMs);
            ++i;
            continue;
        }
        // The gate records the request before it is sent, so later jobs in this same loop see it
        // counted.
        gate.Record();
        const std::time_t now = CurrentClock().WallTime();
        HttpRequestOptions options = QuoteRequestOptions(
            job.finnHub ? FinnHubCandleUrl(job.symbol, settings.fhApiKey, now - kTenYears, now)
                        : AlphaVantageDailyUrl(job.symbol, settings.avApiKey));
        options.timeoutMs = kTimeoutMs;
        job.requestId = AddRequest(options);
        if (job.report)
            job.report(Progress{job.symbol, u"Asking " + service + u" for the daily series of " +
                                                job.symbol + u"..."});
        ++i;
    }
    // A countdown in whole seconds: a second at most between tries.
    if (soonest != 0)
        SetTimer(timer->Handle(), kGateTimer,
                 static_cast<UINT>(std::min<std::uint64_t>(soonest, 1000)));
}

void HistoryFetcher::End(std::size_t index, std::u16string text, bool stored)
{
    // The job is moved out and erased before its report runs, so a report that calls Fetch or
    // Forget changes the vector without leaving a dangling reference.
    Job job = std::move(jobs[index]);
    jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
    if (job.report)
        job.report(Progress{job.symbol, std::move(text), true, stored});
}

void HistoryFetcher::OnRequestTimeout(HttpRequest& request)
{
    const auto job = std::find_if(jobs.begin(), jobs.end(),
                                  [&](const Job& j) { return j.requestId == request.requestId; });
    // A request whose job is no longer listed is ignored.
    if (job == jobs.end())
        return;
    const std::u16string service = ServiceName(job->finnHub);
    // The request is deleted before End, because the job, and its id, go with End.
    DeleteRequest(request.requestId);
    End(static_cast<std::size_t>(job - jobs.begin()),
        service + u" did not answer within a minute: nothing was stored.");
}

void HistoryFetcher::OnRequestFinished(HttpRequest& request)
{
    const auto found = std::find_if(jobs.begin(), jobs.end(),
                                    [&](const Job& j) { return j.requestId == request.requestId; });
    if (found == jobs.end())
        return;
    const std::size_t index = static_cast<std::size_t>(found - jobs.begin());
    const bool finnHub = found->finnHub;
    // Copies are taken because End erases the job that `found` points to.
    const std::u16string symbol = found->symbol;
    const std::u16string service = ServiceName(finnHub);
    const std::time_t now = CurrentClock().WallTime();
    if (request.statusCode == 429)
    {
        // A 429 blocks the gate for the service's stated retry delay, converted to milliseconds,
        // so queued jobs for that service wait instead of asking again.
        GateOf(finnHub).BlockFor(
            1000ull * RetryDelaySeconds(request.retryAfter, request.rateLimitReset, now));
        End(index, service + u" says there were too many requests: try again in a minute.");
        return;
    }
    // Only a FinnHub 403 gets this advice; an AlphaVantage 403 falls through to the checks below.
    if (finnHub && request.statusCode == 403)
    {
        End(index, u"Your FinnHub key cannot get daily candles. AlphaVantage gives the daily "
                   u"series to a free key: choose it as the Data Source and fetch again.");
        return;
    }
    if (!request.ArrivedWhole())
    {
        End(index, u"No whole answer from " + service + u" (status " +
                       Count(static_cast<std::uint64_t>(std::max(request.statusCode, 0))) +
                       u"): nothing was stored.");
        return;
    }
    const std::string body = request.TakeReceived();
    if (!finnHub)
        if (const std::optional<std::u16string> notice = AV_AllowanceNotice(body))
        {
            // An allowance notice marks the day as spent, so later AlphaVantage jobs end at
            // DayAllows without asking.
            GateOf(false).SpendDay();
            End(index, u"AlphaVantage: " + *notice);
            return;
        }
    // The readers take narrow text, so the symbol is converted with EncodeAnsi first.
    const std::string narrow = EncodeAnsi(symbol);
    const history::Reply reply = finnHub ? history::ReadFinnHubCandles(narrow, body, now)
                                         : history::ReadAlphaVantageDaily(narrow, body, now);
    if (reply.bars.empty())
    {
        End(index, service + u" has no daily series of " + symbol + u".");
        return;
    }
    history::HistoryStore& history = store();
    if (!history.Store(reply, now))
    {
        // TakeProblem gives each kind of problem only once per store, so a repeated failure may
        // end the message with just a full stop.
        const std::optional<std::string> problem = history.TakeProblem();
        End(index, u"The history could not be stored" +
                       (problem ? u": " + DecodeAnsi(*problem) : std::u16string(u".")));
        return;
    }
    // The count is every bar the reader produced, not the rows the store newly added.
    End(index, u"Stored " + Count(reply.bars.size()) + u" days from " + service + u".", true);
}
