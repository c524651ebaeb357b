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

#include <unistd.h>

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

// The reports a refresh fills: a quote refresh one of the two services'.
std::vector<CBrindleDlg::BatchKind> ReportsOf(RefreshKind kind)
{
    switch (kind)
    {
    case RefreshKind::Quotes:
        return {CBrindleDlg::BatchKind::FinnHubQuotes, CBrindleDlg::BatchKind::AlphaVantage};
    case RefreshKind::FiftyTwoWeek:
        return {CBrindleDlg::BatchKind::FinnHub52Week};
    case RefreshKind::Index:
        break;
    }
    return {CBrindleDlg::BatchKind::Index};
}

// What the command line says of a symbol that did not bring data; nothing
// for one that did.
std::optional<std::string> ProblemOf(const SymbolReport& entry)
{
    switch (entry.outcome)
    {
    case SymbolOutcome::Answered:
        return std::nullopt;
    case SymbolOutcome::NoData:
        return "no data";
    case SymbolOutcome::Failed:
        return "request failed";
    case SymbolOutcome::NoAnswer:
        return "no answer";
    case SymbolOutcome::Waiting:
    case SymbolOutcome::TimedOut:
        return "timed out";
    case SymbolOutcome::Queued:
        return "not requested";
    case SymbolOutcome::Skipped:
        break;
    }
    switch (entry.skipped)
    {
    case SkipReason::Allowance:
        return "not answered, the key's allowance is spent";
    case SkipReason::KeyRefused:
        return "not answered, the key was refused";
    default:
        return "not requested";
    }
}

// "SYMBOL (STATUS, CAUSE)", each part when known.
std::string Named(const SymbolReport& entry)
{
    std::string details =
        entry.outcome == SymbolOutcome::Failed ? std::to_string(entry.status) : std::string();
    if (!entry.cause.empty())
        details += (details.empty() ? "" : ", ") + entry.cause;
    return details.empty() ? entry.symbol : entry.symbol + " (" + details + ")";
}

// Shows the dialog's allowance waits on standard error: on a terminal one
// line rewritten as the count changes, elsewhere one line per wait.
class AllowanceCountdown
{
public:
    AllowanceCountdown() : terminal(isatty(STDERR_FILENO) == 1) {}

    void Show(std::u16string_view text)
    {
        if (text.empty())
        {
            if (terminal && showing)
                Write("\r\x1b[K");
            showing = false;
            return;
        }
        const std::string line = "brindle: " + Utf16ToUtf8(std::u16string(text));
        if (terminal)
            Write("\r\x1b[K" + line);
        else if (!showing)
            Write(line + "\n");
        showing = true;
    }

private:
    static void Write(const std::string& text)
    {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }

    const bool terminal;
    bool showing = false;
};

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

    void AllowanceWait(std::u16string_view shown) override { countdown.Show(shown); }

private:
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

        std::map<CBrindleDlg::BatchKind, std::uint32_t> before;
        for (const CBrindleDlg::BatchKind report : ReportsOf(kind))
            before[report] = dialog->Report(report).serial;
        issuing = true;
        dialog->Click(ButtonOf(kind));
        issuing = false;
        // The batch this click started, if any: its report.
        std::optional<CBrindleDlg::BatchKind> started;
        for (const auto& [report, serial] : before)
            if (dialog->Report(report).serial != serial)
                started = report;

        while (started && !AllAnswered(dialog->Report(*started)) && !deadlinePassed &&
               !dialog->IsEnded())
        {
            PumpWaitingMessages();
            if (AllAnswered(dialog->Report(*started)))
                break;
            MsgWaitForInput(100);
        }
        if (started)
            reports.emplace(kind, dialog->Report(*started));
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

    // Every symbol of the batch has its answer, or never will: nothing
    // waits to go again, and no request of it is still running.
    bool AllAnswered(const BatchReport& report) const
    {
        if (dialog->ResendsWaiting())
            return false;
        for (const SymbolReport& entry : report.symbols)
            if (entry.outcome == SymbolOutcome::Waiting && dialog->FindRequest(entry.requestId))
                return false;
        return true;
    }

    // Names the symbols that brought no data, by refresh; the exit code.
    int Report()
    {
        bool anyRequested = false;
        bool anyProblem = false;
        for (RefreshKind kind : order)
        {
            std::map<std::string, std::vector<std::string>> problems;
            std::multiset<std::string> reported;
            if (const auto found = reports.find(kind); found != reports.end())
                for (const SymbolReport& entry : found->second.symbols)
                {
                    reported.insert(entry.symbol);
                    anyRequested = anyRequested || entry.requestId != 0;
                    if (const std::optional<std::string> problem = ProblemOf(entry))
                        problems[*problem].push_back(Named(entry));
                }
            for (const std::string& symbol : expected[kind])
            {
                if (const auto found = reported.find(symbol); found != reported.end())
                    reported.erase(found);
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

    std::map<RefreshKind, std::vector<std::string>> expected;
    std::vector<RefreshKind> order;
    // How each refresh's batch ended, as the dialog reported it (a later
    // refresh of the same kind keeps the first).
    std::map<RefreshKind, BatchReport> reports;
    AllowanceCountdown countdown;
    bool issuing = false;
    bool deadlinePassed = false;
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
    std::unique_ptr<ProfileStore> kept = SetAppProfile(AppProfile().DetachedCopy());

    const unsigned timeout = options.timeoutSeconds    ? *options.timeoutSeconds
                             : settings.avWaitSecs > 0 ? static_cast<unsigned>(settings.avWaitSecs)
                                                       : kDefaultTimeoutSeconds;
    ScriptedRun run(options, store, settings, timeout);
    const int status = run.Execute();
    // The day's AlphaVantage calls are counted across runs, these included.
    using namespace settings_names;
    for (const std::u16string_view name : {kAvCallsDay, kAvCallsToday})
    {
        const int value = AppProfile().GetProfileInt(kSection, name, 0);
        if (kept && kept->GetProfileInt(kSection, name, 0) != value)
            kept->WriteProfileInt(kSection, name, value);
    }
    SetAppProfile(std::move(kept));
    return status;
}
