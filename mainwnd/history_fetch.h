// Fetches a symbol's daily series into the quote history, once per ask:
// AlphaVantage's TIME_SERIES_DAILY (compact, what a free key gets) or
// FinnHub's daily candles (refused to free keys: the progress then says so
// and names AlphaVantage). Every call waits for the service's allowance
// gate first, reporting the wait; the reply is stored as one transaction.
#pragma once

#include "http/allowance_gate.h"
#include "http/request_manager.h"
#include "mainwnd/history/history_store.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"

#include <functional>
#include <string>
#include <vector>

class HistoryFetcher final : public HttpRequestManager
{
public:
    struct Progress
    {
        std::u16string symbol;
        std::u16string text; // for the user: the wait, the request, the outcome
        bool done = false;
        bool stored = false; // done, and days were stored
    };
    using Report = std::function<void(const Progress&)>;

    HistoryFetcher(const AppSettings& settings, std::function<history::HistoryStore&()> store);
    ~HistoryFetcher() override;

    // Starts fetching `symbol` from FinnHub or AlphaVantage; `report` hears
    // of every step, the last one with `done`. False (and nothing reported)
    // while the symbol is being fetched already.
    bool Fetch(std::u16string symbol, bool finnHub, Report report);
    bool Busy(std::u16string_view symbol) const;
    // Forgets the fetches of the symbol: nothing more is reported of them.
    // A reply on its way is still stored.
    void Forget(std::u16string_view symbol);

    // The gates every call to the services goes through (a gate of its
    // own for each, with a free key's allowance, unless given).
    void UseGates(AllowanceGate* finnHub, AllowanceGate* alphaVantage);

    void OnRequestFinished(HttpRequest& request) override;
    void OnRequestTimeout(HttpRequest& request) override;

    static constexpr std::uint32_t kTimeoutMs = 60'000;

private:
    struct Job
    {
        std::u16string symbol;
        bool finnHub = false;
        Report report;
        std::int32_t requestId = 0; // 0 while it waits for the gate
    };
    class TimerWindow;

    void TryIssue();
    void End(std::size_t index, std::u16string text, bool stored = false);
    AllowanceGate& GateOf(bool finnHub);

    const AppSettings& settings;
    std::function<history::HistoryStore&()> store;
    std::vector<Job> jobs;
    std::unique_ptr<TimerWindow> timer;
    AllowanceGate ownFinnHubGate;
    AllowanceGate ownAlphaVantageGate;
    AllowanceGate* finnHubGate = &ownFinnHubGate;
    AllowanceGate* alphaVantageGate = &ownAlphaVantageGate;
};
