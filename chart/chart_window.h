// A chart window: one top-level window per symbol with its price chart, a
// range chooser, a line/candles switch, "Fetch history" and a status line
// for its progress. Where its data come from, how it fetches and where its
// placement is kept is its owner's, given as services.
#pragma once

#include "chart/chart_model.h"
#include "platform/ui/button.h"
#include "platform/ui/chart_ctrl.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/window_placement.h"

#include <functional>
#include <optional>
#include <string>

namespace chart
{

inline constexpr platform::UINT IDD_CHART = 160;
inline constexpr int IDC_CHART = 1600;
inline constexpr int IDC_CHART_RANGE = 1601;
inline constexpr int IDC_CHART_CANDLES = 1602;
inline constexpr int IDC_CHART_FETCH = 1603;
inline constexpr int IDC_CHART_STATUS = 1604;

// Registers the chart window's template (once is enough; again is harmless).
void RegisterChartTemplate();

class CChartWnd : public platform::CDialogEx
{
public:
    struct Services
    {
        // What the chart shows for the symbol now (history, quote, levels).
        std::function<ChartInput(std::u16string_view symbol)> load;
        // "Fetch history" was clicked; unset: the button is disabled.
        std::function<void(CChartWnd&)> fetch;
        // The window is closing: its placement to keep for the next one.
        std::function<void(const platform::WINDOWPLACEMENT&)> keepPlacement;
        // The window is gone; the owner may let go of it (later, from the loop).
        std::function<void(CChartWnd&)> closed;
    };

    CChartWnd(std::u16string symbol, Services services, Range range = Range::OneYear);
    ~CChartWnd() override;

    // Creates the window, titled with the symbol, at `placement` when given,
    // and shows the chart. False when it could not be created.
    bool Open(const std::optional<platform::WINDOWPLACEMENT>& placement);
    // Reads the data again and shows them, keeping range and style.
    void Reload();
    // The status line (progress while fetching, its outcome).
    void SetStatus(std::u16string text);
    std::u16string Status() const;
    // The fetch button is greyed while a fetch is under way.
    void SetFetching(bool fetching);

    const std::u16string& Symbol() const { return symbol; }
    const ChartModel& Model() const { return model; }
    platform::CChartCtrl& Chart() { return chart; }
    const platform::CChartCtrl& Chart() const { return chart; }

    // Input, as the controls give it: another range, candles on or off.
    void ChooseRange(Range range);
    void SetCandles(bool candles);

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;

private:
    std::u16string symbol;
    Services services;
    Range initialRange;
    ChartModel model;
    platform::CChartCtrl chart;
    bool closing = false;
};

} // namespace chart
