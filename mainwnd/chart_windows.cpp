/*
 * Owns the chart windows the main dialog opens and wires each one to services: loading a symbol's
 * chart input from its grid row and the history store, fetching its daily series, saving where the
 * window was left, and dropping it once it has closed. The store is the one set by UseHistory when
 * there is one, else a store this object opens from its file on first use. Fetch progress goes to
 * every open window of the symbol, not only the one that asked. Work posted for later holds a weak
 * pointer to the lifetime token and does nothing once this object is gone.
 */
#include "mainwnd/chart_windows.h"

#include "chart/chart_source.h"
#include "platform/profile/profile_store.h"
#include "platform/text/code_page.h"
#include "platform/ui/ui_task.h"

#include <algorithm>

using namespace platform;

namespace
{

constexpr int kCascade = 24; // pixels between windows opened at the same place

} // namespace

// The fetcher is given a lambda that calls History() and not a store, so whatever store UseHistory
// has set by the time it calls the lambda is the one it uses.
ChartWindows::ChartWindows(const AppSettings& appSettings, std::function<int()> source, RowOf rows,
                           std::filesystem::path file)
    : dataSource(std::move(source)), rowOf(std::move(rows)), historyFile(std::move(file)),
      fetcher(appSettings, [this]() -> history::HistoryStore& { return History(); })
{
}

// Closing here makes each window post its closed task; the lifetime token dies with this object,
// so those tasks find their weak pointer expired and return without touching the vector.
ChartWindows::~ChartWindows()
{
    CloseAll();
}

// A store set by UseHistory comes first; otherwise the own store is made from historyFile on the
// first call and kept from then on.
history::HistoryStore& ChartWindows::History()
{
    if (sharedStore)
        return *sharedStore;
    if (!store)
        store = std::make_unique<history::HistoryStore>(historyFile);
    return *store;
}

// When the row lookup finds no grid row for the symbol, the grid figures keep the ChartInput
// defaults and only the history is added.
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
    // Comment rows get no bars; the store is asked with the symbol narrowed through EncodeAnsi.
    if (!input.commentRow)
        chart::AddHistory(input, History(), EncodeAnsi(symbol));
    return input;
}

chart::CChartWnd* ChartWindows::Open(const Row& row)
{
    chart::CChartWnd::Services services;
    services.load = [this](std::u16string_view symbol) { return Load(symbol); };
    // A comment row's window gets no fetch service, so it has nothing to fetch with.
    if (!row.comment)
        services.fetch = [this](chart::CChartWnd& window) { StartFetch(window); };
    // The placement is written to one profile entry, so the next window opens where the last one
    // saved.
    services.keepPlacement = [](const WINDOWPLACEMENT& placement)
    {
        AppProfile().WriteProfileBinary(settings_names::kPlacementSection,
                                        settings_names::kChartPlacement, placement.ToBytes());
    };
    // Erasing the window directly would destroy it while its own code is still running; posting
    // waits until its handlers have returned.
    services.closed = [this](chart::CChartWnd& window)
    {
        // Let go of it once its own handlers have returned.
        PostTask(
            [this, gone = &window, alive = std::weak_ptr<int>(lifetime)]
            {
                if (alive.expired())
                    return;
                // The fetch is forgotten only when no other open window shows the same symbol;
                // passing the closing window as besides leaves it out of the search.
                if (!WindowOf(gone->Symbol(), gone))
                    fetcher.Forget(gone->Symbol());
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
        // Passes repeat until none moves the rectangle, since a shift can land on another window's
        // corner: with windows at (100,50) and (124,74) and a saved corner of (100,50), the new
        // window ends at (148,98).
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
    // A window whose Open fails is never added, and its unique_ptr destroys it on return.
    if (!window->Open(placement))
        return nullptr;
    windows.push_back(std::move(window));
    return windows.back().get();
}

// Windows stay in the vector here; each one is erased by the task its closed service posts.
void ChartWindows::CloseAll()
{
    for (const auto& window : windows)
        if (window->IsCreated())
            window->OnCancel();
}

std::vector<chart::CChartWnd*> ChartWindows::Windows() const
{
    std::vector<chart::CChartWnd*> open;
    for (const auto& window : windows)
        if (window->IsCreated())
            open.push_back(window.get());
    return open;
}

chart::CChartWnd* ChartWindows::WindowOf(std::u16string_view symbol,
                                         const chart::CChartWnd* besides) const
{
    for (const auto& window : windows)
        if (window.get() != besides && window->IsCreated() && window->Symbol() == symbol)
            return window.get();
    return nullptr;
}

void ChartWindows::StartFetch(chart::CChartWnd& window)
{
    // With no source callback, source 0 is used.
    const bool finnHub = (dataSource ? dataSource() : 0) == 0;
    const bool started =
        fetcher.Fetch(window.Symbol(), finnHub,
                      [this](const HistoryFetcher::Progress& progress)
                      {
                          // Every open chart of the symbol hears of it, and shows the new
                          // days once they are stored.
                          for (const auto& open : windows)
                          {
                              // Windows of other symbols and windows not yet created or already
                              // closed are skipped.
                              if (!open->IsCreated() || open->Symbol() != progress.symbol)
                                  continue;
                              // A window reloads from the store only when this progress reports
                              // stored rows.
                              if (progress.stored)
                                  open->Reload();
                              open->SetFetching(!progress.done);
                              open->SetStatus(progress.text);
                          }
                      });
    // When Fetch does not start, only the asking window hears, and the text says the symbol's
    // series is being fetched.
    if (!started)
        window.SetStatus(u"The daily series of " + window.Symbol() + u" is being fetched.");
}
