#include "app/scripted_run.h"

#include "app/console.h"
#include "app/driven_dlg.h"
#include "app/grid_print.h"
#include "mainwnd/first_steps.h"
#include "platform/profile/profile_store.h"
#include "platform/text/code_page.h"
#include "platform/ui/control_codes.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/win_app.h"
#include "platform/ui/window.h"
#include "portfolio/portfolio_file.h"
#include "quotes/quote_line.h"
#include "res/resource.h"
#include "settings/app_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

using namespace platform;

namespace
{

constexpr unsigned kDefaultTimeoutSeconds = 120;

std::string_view RefreshName(RefreshKind kind)
{
    switch (kind)
    {
    case RefreshKind::Quotes:
        return "Price Refresh";
    case RefreshKind::FiftyTwoWeek:
        return "52w Refresh";
    case RefreshKind::Index:
        break;
    }
    return "index Refresh";
}

int ButtonOf(RefreshKind kind)
{
    switch (kind)
    {
    case RefreshKind::Quotes:
        return IDC_PRICE_REFRESH;
    case RefreshKind::FiftyTwoWeek:
        return IDC_52W_REFRESH;
    case RefreshKind::Index:
        break;
    }
    return IDC_INDEX_REFRESH;
}

// A message box's text as one line: its lines without their outer blanks,
// joined by a blank, with every key replaced by "***".
std::string OneLine(std::u16string text, const std::vector<std::u16string>& keys)
{
    for (const std::u16string& key : keys)
    {
        if (key.empty())
            continue;
        for (std::size_t at = text.find(key); at != std::u16string::npos;
             at = text.find(key, at + 3))
            text.replace(at, key.size(), u"***");
    }
    std::u16string line;
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string_view part = std::u16string_view(text).substr(start, end - start);
        while (!part.empty() && (part.front() == u' ' || part.front() == u'\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == u' ' || part.back() == u'\t'))
            part.remove_suffix(1);
        if (!part.empty())
        {
            if (!line.empty())
                line.push_back(u' ');
            line.append(part);
        }
        start = end + 1;
    }
    return Utf16ToUtf8(line);
}

// Answers the dialog's message boxes and writes them to standard error.
class ScriptPrompter final : public Prompter
{
public:
    explicit ScriptPrompter(std::vector<std::u16string> secretKeys)
        : previous(&CurrentPrompter()), keys(std::move(secretKeys))
    {
        SetPrompter(this);
    }
    ~ScriptPrompter() override { SetPrompter(previous); }
    ScriptPrompter(const ScriptPrompter&) = delete;
    ScriptPrompter& operator=(const ScriptPrompter&) = delete;

    int ShowMessageBox(const MessageBoxRequest& request) override
    {
        ++shown;
        const UINT buttons = request.type & MB_TYPEMASK;
        const bool question = buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
        SayToUser(OneLine(request.text, keys) + (question ? " (answered No)" : ""));
        if (onShown)
            onShown();
        return question ? IDNO : IDOK;
    }

    std::size_t shown = 0;
    std::function<void()> onShown;

private:
    Prompter* previous;
    std::vector<std::u16string> keys;
};

// Sets the run's deadline; `onDeadline` runs when it passes.
class DeadlineWindow final : public Window
{
public:
    DeadlineWindow(unsigned seconds, std::function<void()> passed) : onDeadline(std::move(passed))
    {
        Create(CreateParams{.parent = HWND_MESSAGE});
        SetTimer(Handle(), 1, seconds * 1000u);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_TIMER)
            return Window::WindowProc(message, wParam, lParam);
        KillTimer(Handle(), 1);
        onDeadline();
        return 0;
    }

private:
    std::function<void()> onDeadline;
};

enum class SlotKind
{
    FinnHubQuote,
    FinnHub52,
    AlphaVantage,
    Index
};

RefreshKind RefreshOf(SlotKind kind)
{
    switch (kind)
    {
    case SlotKind::FinnHubQuote:
    case SlotKind::AlphaVantage:
        return RefreshKind::Quotes;
    case SlotKind::FinnHub52:
        return RefreshKind::FiftyTwoWeek;
    case SlotKind::Index:
        break;
    }
    return RefreshKind::Index;
}

enum class Outcome
{
    Waiting, // no answer yet (at the end: timed out)
    Data,
    NoData,   // answered without quote data, or with a body the dialog refused
    Failed,   // a status other than 200, or a body shorter than announced
    NoStatus, // no status line at all (no connection, for example)
};

struct TrackedRequest
{
    SlotKind kind;
    std::string symbol;
    Outcome outcome = Outcome::Waiting;
    std::int32_t status = 0;
    std::string cause; // the HTTP client's words for a failure, if any
};

// "SYMBOL (STATUS, CAUSE)", each part when known.
std::string Named(const TrackedRequest& tracked, bool withStatus)
{
    std::string details = withStatus ? std::to_string(tracked.status) : std::string();
    if (!tracked.cause.empty())
        details += (details.empty() ? "" : ", ") + tracked.cause;
    return details.empty() ? tracked.symbol : tracked.symbol + " (" + details + ")";
}

// The quote time a quote line holds when its reply carried no data: "0"
// for a FinnHub quote, "0b" for a 52-week reply.
bool HoldsData(const std::optional<std::string>& line, std::string_view noDataTime)
{
    return line && SplitQuoteFields(*line)[QuoteField::priceTime] != noDataTime;
}

// The portfolio of --portfolio: its place in the chooser, or nothing.
std::optional<std::int32_t> FindPortfolio(const std::string& wanted, std::string& known)
{
    DataStore portfolios;
    LoadPortfolios(portfolios);
    EnsureDefaultPortfolio(portfolios);
    std::vector<std::string> names;
    for (const std::string& line : portfolios.folioLines)
        if (std::optional<std::string> name = FolioNameOf(line))
            names.push_back(std::move(*name));
    for (const std::string& name : names)
        known += (known.empty() ? "" : ", ") + Utf16ToUtf8(DecodeAnsi(name));

    if (!wanted.empty() &&
        std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
        const unsigned long number = wanted.size() > 9 ? names.size() : std::stoul(wanted);
        if (number < names.size())
            return static_cast<std::int32_t>(number);
        return std::nullopt;
    }
    const std::optional<std::u16string> typed = Utf8ToUtf16(wanted);
    const std::string bytes = typed ? NarrowText(*typed) : wanted;
    const auto found = std::find(names.begin(), names.end(), bytes);
    if (found == names.end())
        return std::nullopt;
    return static_cast<std::int32_t>(found - names.begin());
}

class ScriptedRun final : public CDrivenBrindleDlg::Watcher
{
public:
    ScriptedRun(const CommandLine& commandLine, DataStore& dataStore, AppSettings& appSettings,
                unsigned seconds)
        : options(commandLine), store(dataStore), settings(appSettings), timeoutSeconds(seconds),
          prompter({appSettings.fhApiKey, appSettings.avApiKey})
    {
        prompter.onShown = [this] { NoteAlphaVantageErrors(); };
    }

    int Execute()
    {
        dialog = std::make_unique<CDrivenBrindleDlg>(store, settings, this, [this] { Steps(); });
        // The market state costs a call: asked only when json prints it
        // after a refresh (a run that only prints requests nothing).
        dialog->WatchMarket(options.print == PrintFormat::Json && !options.refresh.empty());
        CWinApp* app = AfxGetApp();
        if (app)
            app->mainWindow = dialog.get(); // a termination signal closes it
        dialog->DoModal();
        if (app)
            app->mainWindow = nullptr;
        const bool notSaved = dialog->SymbolDataSaveFailed();
        dialog.reset();

        if (!output.empty())
        {
            std::fwrite(output.data(), 1, output.size(), stdout);
            if (std::fflush(stdout) != 0)
            {
                SayToUser(std::string("cannot write standard output: ") + std::strerror(errno));
                return kExitFailed;
            }
        }
        const int reported = Report();
        // The message box has named the file and the reason already.
        return notSaved ? kExitNotSaved : reported;
    }

    void BeforeReply(const HttpRequest& request) override
    {
        reply.reset();
        const std::optional<SlotKind> kind = FindSlot(request.requestId);
        if (!kind)
            return; // the dialog ignores it too
        Track(request.requestId, *kind);
        reply = Reply{request.requestId, prompter.shown, store.resultLines.size()};
    }

    void AfterReply(const HttpRequest& request) override
    {
        if (dialog->MovedToMetric(request.requestId))
        {
            // Refused candles: the symbol's metric request, sent while the
            // dialog handled this reply or later, answers for it.
            requests.erase(request.requestId);
            return;
        }
        if (!reply || reply->id != request.requestId)
            return;
        TrackedRequest& tracked = requests.at(request.requestId);
        if (FindSlot(request.requestId))
        {
            // The failure path keeps the slot busy.
            tracked.outcome = Outcome::Failed;
            tracked.status = request.statusCode;
            tracked.cause = request.FailureCause().text;
            return;
        }
        const bool messageShown = prompter.shown > reply->boxesBefore;
        bool data = false;
        switch (tracked.kind)
        {
        case SlotKind::FinnHubQuote:
            data = !messageShown && HoldsData(FindSymbolLine(store, tracked.symbol), "0");
            break;
        case SlotKind::FinnHub52:
        {
            const std::optional<std::string> line = FindSymbolLine(store, tracked.symbol);
            data = HoldsData(line, "0b") && !SplitQuoteFields(*line)[QuoteField::high52].empty();
            break;
        }
        case SlotKind::AlphaVantage:
            NoteAlphaVantageErrors();
            allowanceSpent = allowanceSpent || dialog->AlphaVantageBatch().avAllowanceSpent;
            data = !alphaVantageErrors.contains(tracked.symbol);
            break;
        case SlotKind::Index:
            data = !messageShown && store.resultLines.size() > reply->resultLines &&
                   HoldsData(store.resultLines.back(), "0");
            break;
        }
        tracked.outcome = data ? Outcome::Data : Outcome::NoData;
    }

    void NoStatus(const HttpRequest& request) override
    {
        if (const std::optional<SlotKind> kind = FindSlot(request.requestId))
        {
            TrackedRequest& tracked = Track(request.requestId, *kind);
            tracked.outcome = Outcome::NoStatus;
            tracked.cause = request.FailureCause().text;
        }
    }

private:
    struct Reply
    {
        std::int32_t id = 0;
        std::size_t boxesBefore = 0;
        std::size_t resultLines = 0;
    };

    // The run itself, inside the dialog's modal loop once it has opened.
    void Steps()
    {
        {
            DeadlineWindow deadline(timeoutSeconds, [this] { OnDeadline(); });
            for (RefreshKind kind : options.refresh)
                Refresh(kind);
            while (dialog->MarketStatusPending() && !deadlinePassed && !dialog->IsEnded())
            {
                PumpWaitingMessages();
                MsgWaitForInput(20);
            }
        }
        interrupted = dialog->IsEnded() && !closedByRun;
        if (interrupted)
            return; // closed by a signal: nothing more is shown
        if (!options.refresh.empty())
            dialog->RefreshGrid(); // what arrived, also of batches that have not ended
        if (options.print != PrintFormat::None)
            output = PrintPortfolio(*dialog, options.print);
        Close();
    }

    void Refresh(RefreshKind kind)
    {
        std::vector<std::string>& asked = expected[kind];
        if (kind == RefreshKind::Index)
        {
            for (const std::u16string& symbol : settings.topSymbols)
                if (!symbol.empty())
                    asked.push_back(NarrowText(symbol));
        }
        else
        {
            CBrindleDlg::SymbolQueue queue;
            std::int32_t count = 0;
            dialog->CollectSymbols(queue, count);
            for (std::int32_t i = 0; i < count; ++i)
                asked.push_back(NarrowText(queue[static_cast<std::size_t>(i)]));
        }
        order.push_back(kind);
        if (dialog->IsEnded() || deadlinePassed)
            return; // its symbols count as not requested

        issuing = true;
        dialog->Click(ButtonOf(kind));
        issuing = false;
        // Requests still out after issuing; those answered meanwhile are
        // known already.
        for (const SlotKind slots :
             {SlotKind::FinnHubQuote, SlotKind::FinnHub52, SlotKind::AlphaVantage, SlotKind::Index})
            if (RefreshOf(slots) == kind)
                for (const RequestSlot& slot : SlotsOf(slots))
                    if (slot.IsBusy())
                        Track(slot.requestId, slots);

        while (!AllAnswered() && !deadlinePassed && !dialog->IsEnded())
        {
            PumpWaitingMessages();
            if (AllAnswered())
                break;
            MsgWaitForInput(100);
        }
    }

    void OnDeadline()
    {
        deadlinePassed = true;
        // Issuing goes on between its pauses: closing is what stops it.
        if (issuing)
            Close();
    }

    void Close()
    {
        if (dialog->IsEnded())
            return;
        closedByRun = true;
        SendMessage(dialog->Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }

    std::span<const RequestSlot> SlotsOf(SlotKind kind) const
    {
        switch (kind)
        {
        case SlotKind::FinnHubQuote:
            return dialog->FinnHubQuoteSlots();
        case SlotKind::FinnHub52:
            return dialog->FinnHub52Slots();
        case SlotKind::AlphaVantage:
            return dialog->AlphaVantageSlots();
        case SlotKind::Index:
            break;
        }
        return dialog->IndexSlots();
    }

    // The kind of slot that holds request `id`, searched as the dialog does.
    std::optional<SlotKind> FindSlot(std::int32_t id) const
    {
        for (const SlotKind kind :
             {SlotKind::FinnHubQuote, SlotKind::Index, SlotKind::FinnHub52, SlotKind::AlphaVantage})
            for (const RequestSlot& slot : SlotsOf(kind))
                if (slot.requestId == id)
                    return kind;
        return std::nullopt;
    }

    TrackedRequest& Track(std::int32_t id, SlotKind kind)
    {
        const auto [entry, added] = requests.try_emplace(id, TrackedRequest{kind, {}});
        if (added)
            for (const RequestSlot& slot : SlotsOf(kind))
                if (slot.requestId == id)
                    entry->second.symbol = slot.symbol;
        return entry->second;
    }

    // Every request still waiting for its answer has gone: answered,
    // dropped, or its slot freed by the dialog's own time-out.
    bool AllAnswered()
    {
        // Metric requests of symbols refused candles go out after the
        // batch's own: they are waited for as well.
        if (expected.contains(RefreshKind::FiftyTwoWeek))
        {
            if (dialog->MetricRequestsWaiting())
                return false;
            for (const RequestSlot& slot : dialog->FinnHub52Slots())
                if (slot.IsBusy() && !dialog->MovedToMetric(slot.requestId))
                    Track(slot.requestId, SlotKind::FinnHub52);
        }
        for (const auto& [id, tracked] : requests)
            if (tracked.outcome == Outcome::Waiting && FindSlot(id) && dialog->FindRequest(id))
                return false;
        return true;
    }

    // The dialog's list of AlphaVantage data errors is emptied when it has
    // been shown at the end of a batch: it is read whenever it may be full.
    void NoteAlphaVantageErrors()
    {
        if (!dialog)
            return;
        std::u16string_view list = dialog->AlphaVantageBatch().avErrorText;
        while (!list.empty())
        {
            const std::size_t comma = list.find(u", ");
            alphaVantageErrors.insert(NarrowText(list.substr(0, comma)));
            list =
                comma == std::u16string_view::npos ? std::u16string_view() : list.substr(comma + 2);
        }
    }

    // Names the symbols that brought no data, by refresh; the exit code.
    int Report()
    {
        bool anyRequested = !requests.empty();
        bool anyProblem = false;
        for (RefreshKind kind : order)
        {
            std::map<std::string, std::vector<std::string>> problems;
            std::multiset<std::string> requested;
            for (const auto& [id, tracked] : requests)
            {
                if (RefreshOf(tracked.kind) != kind)
                    continue;
                requested.insert(tracked.symbol);
                switch (tracked.outcome)
                {
                case Outcome::Data:
                    break;
                case Outcome::NoData:
                    problems["no data"].push_back(tracked.symbol);
                    break;
                case Outcome::Failed:
                    problems["request failed"].push_back(Named(tracked, true));
                    break;
                case Outcome::NoStatus:
                    problems["no answer"].push_back(Named(tracked, false));
                    break;
                case Outcome::Waiting:
                    // AlphaVantage ends a batch whose key's allowance is spent.
                    problems[tracked.kind == SlotKind::AlphaVantage && allowanceSpent
                                 ? "not answered, the key's allowance is spent"
                                 : "timed out"]
                        .push_back(tracked.symbol);
                    break;
                }
            }
            for (const std::string& symbol : expected[kind])
            {
                if (const auto found = requested.find(symbol); found != requested.end())
                    requested.erase(found);
                else
                    problems["not requested"].push_back(symbol);
            }
            for (const auto& [problem, symbols] : problems)
            {
                std::string line = std::string(RefreshName(kind)) + ": " + problem + ": ";
                for (std::size_t i = 0; i < symbols.size(); ++i)
                    line += (i > 0 ? ", " : "") + Utf16ToUtf8(DecodeAnsi(symbols[i]));
                SayToUser(line);
                anyProblem = true;
            }
        }
        if (interrupted)
        {
            SayToUser("stopped by a signal before every answer was in");
            return kExitFailed;
        }
        if (options.refresh.empty())
            return kExitOk;
        if (!anyRequested)
        {
            // A blank key has said so already; an empty portfolio says what
            // the window's status line says.
            if (prompter.shown == 0)
                SayToUser(Utf16ToUtf8(kNoSymbolsText));
            return kExitNothingRequested;
        }
        return anyProblem ? kExitFailed : kExitOk;
    }

    const CommandLine& options;
    DataStore& store;
    AppSettings& settings;
    const unsigned timeoutSeconds;
    ScriptPrompter prompter;
    std::unique_ptr<CDrivenBrindleDlg> dialog;

    std::map<std::int32_t, TrackedRequest> requests;
    std::map<RefreshKind, std::vector<std::string>> expected;
    std::vector<RefreshKind> order;
    std::set<std::string> alphaVantageErrors;
    std::optional<Reply> reply;
    bool issuing = false;
    bool deadlinePassed = false;
    bool allowanceSpent = false; // AlphaVantage said the key's allowance is spent
    bool closedByRun = false;
    bool interrupted = false;
    std::string output;
};

} // namespace

int RunScripted(const CommandLine& options, DataStore& store, AppSettings& settings)
{
    if (options.portfolio)
    {
        std::string known;
        const std::optional<std::int32_t> folio = FindPortfolio(*options.portfolio, known);
        if (!folio)
        {
            SayToUser("no portfolio '" + *options.portfolio + "' (there are: " + known + ")");
            return kExitUsage;
        }
        settings.folio = *folio;
    }
    if (options.source)
        settings.dataSource = *options.source;
    settings.tickersOnStart = 0; // the index is requested only when asked for
    settings.showErrors = 1;     // a data error must be heard of

    // What the dialog writes to the settings (the placement, the column
    // layout) stays in memory.
    SetAppProfile(AppProfile().DetachedCopy());

    const unsigned timeout = options.timeoutSeconds    ? *options.timeoutSeconds
                             : settings.avWaitSecs > 0 ? static_cast<unsigned>(settings.avWaitSecs)
                                                       : kDefaultTimeoutSeconds;
    ScriptedRun run(options, store, settings, timeout);
    return run.Execute();
}
