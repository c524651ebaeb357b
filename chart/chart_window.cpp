/*
 * A resizable dialog with a range list, a candles box, a fetch button, a status line and the chart
 * control, built from a template it registers. It owns a ChartModel and the CChartCtrl it drives.
 * User actions and the control's notifications go to the model, which updates the control.
 * Loading, fetching, keeping the placement and closing go through optional callbacks in Services,
 * and each call checks that its callback is set.
 */
#include "chart/chart_window.h"

#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_task.h"

#include <algorithm>

using namespace platform;

namespace chart
{

void RegisterChartTemplate()
{
    constexpr DWORD kRangeCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    std::vector<std::u16string> ranges;
    // The list follows kRanges order, so a list index is also an index into kRanges.
    for (const Range range : kRanges)
        ranges.emplace_back(RangeName(range));
    auto anchored = [](ControlTemplate control, Anchor anchor)
    {
        control.anchor = anchor;
        return control;
    };
    // Anchors let the status line widen and the chart grow both ways with the window. The controls
    // in the top row keep their place.
    RegisterDialogTemplate(
        DialogTemplate{.id = IDD_CHART,
                       .caption = u"Chart",
                       .width = 400,
                       .height = 250,
                       .style = DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                       .exStyle = WS_EX_APPWINDOW,
                       .controls = {
                           LText(IDC_STATIC, u"&Range:", 7, 8, 26, 10),
                           ComboBox(IDC_CHART_RANGE, 34, 6, 40, 80, kRangeCombo, ranges),
                           CheckBox(IDC_CHART_CANDLES, u"&Candles", 84, 7, 44, 10),
                           PushButton(IDC_CHART_FETCH, u"&Fetch history", 134, 6, 60, 13),
                           anchored(LText(IDC_CHART_STATUS, u"", 7, 23, 386, 10, SS_NOPREFIX),
                                    Anchor{.sizeX = 100}),
                           anchored(Control(IDC_CHART, std::string(kChartClass), u"", 0, 35, 400,
                                            215, WS_VISIBLE | WS_TABSTOP),
                                    Anchor{.sizeX = 100, .sizeY = 100}),
                       }});
}

CChartWnd::CChartWnd(std::u16string chartSymbol, Services chartServices, Range range)
    : CDialogEx(IDD_CHART), symbol(std::move(chartSymbol)), services(std::move(chartServices)),
      initialRange(range)
{
    // Binds the member control to the dialog's chart control id.
    BindControl(IDC_CHART, chart);
}

CChartWnd::~CChartWnd()
{
    // Destroys the window only if it was created.
    if (IsCreated())
        Destroy();
}

bool CChartWnd::Open(const std::optional<WINDOWPLACEMENT>& placement)
{
    // Registers the template before creating the dialog from it.
    RegisterChartTemplate();
    SetOwner(HWND{});
    if (!CreateFromTemplate())
        return false;
    // Applies a saved placement after creation.
    if (placement)
        SetWindowPlacement(Handle(), *placement);
    return true;
}

bool CChartWnd::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetWindowText(symbol + u" - Brindle");
    if (auto* combo = GetControl<CComboBox>(IDC_CHART_RANGE))
    {
        // Looks up the initial range's position in kRanges, which is also its row in the list.
        const auto at = std::find(std::begin(kRanges), std::end(kRanges), initialRange);
        combo->SetCurSel(static_cast<int>(at - std::begin(kRanges)));
    }
    OnCommandFrom(IDC_CHART_RANGE, CBN_SELCHANGE,
                  [this]
                  {
                      const int index = GetControl<CComboBox>(IDC_CHART_RANGE)->GetCurSel();
                      // A selection outside kRanges, such as -1 for none, is ignored.
                      if (index >= 0 && index < static_cast<int>(std::size(kRanges)))
                          ChooseRange(kRanges[index]);
                  });
    OnClicked(IDC_CHART_CANDLES,
              [this] { SetCandles(GetControl<CButton>(IDC_CHART_CANDLES)->GetCheck() != 0); });
    OnClicked(IDC_CHART_FETCH,
              [this]
              {
                  if (services.fetch)
                      services.fetch(*this);
              });
    // Disables the button when there is no fetch callback.
    if (!services.fetch)
        if (Window* fetch = GetDlgItem(IDC_CHART_FETCH))
            fetch->EnableWindow(false);
    // Without a loader, the input holds only the symbol, which brings up the no-history message.
    model.Show(chart, services.load ? services.load(symbol) : ChartInput{.symbol = symbol},
               initialRange);
    GotoDlgCtrl(&chart);
    // Returns false after GotoDlgCtrl has placed the focus itself.
    return false;
}

void CChartWnd::Reload()
{
    // The style is saved and put back around Show. Layout then runs again because candles and a
    // line cover different price spans.
    const ChartStyle kept = chart.Style();
    model.Show(chart, services.load ? services.load(symbol) : ChartInput{.symbol = symbol},
               model.CurrentRange());
    chart.SetStyle(kept);
    model.Layout(chart);
}

void CChartWnd::SetStatus(std::u16string status)
{
    if (Window* line = GetDlgItem(IDC_CHART_STATUS))
        line->SetWindowText(std::move(status));
}

std::u16string CChartWnd::Status() const
{
    const Window* status = GetDlgItem(IDC_CHART_STATUS);
    return status ? status->GetWindowText() : std::u16string();
}

void CChartWnd::SetFetching(bool fetching)
{
    // The button also stays disabled while no fetch callback exists.
    if (Window* fetch = GetDlgItem(IDC_CHART_FETCH))
        fetch->EnableWindow(!fetching && services.fetch);
}

void CChartWnd::ChooseRange(Range range)
{
    model.SetRange(chart, range);
    // Also called from outside the list, so it keeps the list selection in step.
    if (auto* combo = GetControl<CComboBox>(IDC_CHART_RANGE))
    {
        const auto at = std::find(std::begin(kRanges), std::end(kRanges), range);
        combo->SetCurSel(static_cast<int>(at - std::begin(kRanges)));
    }
}

void CChartWnd::SetCandles(bool candles)
{
    chart.SetStyle(candles ? ChartStyle::Candles : ChartStyle::Line);
    // Lays out again because candles span from low to high while a line spans only closes.
    model.Layout(chart);
    if (auto* box = GetControl<CButton>(IDC_CHART_CANDLES))
        box->SetCheck(candles ? 1 : 0);
    // The control can still draw a line after candles are asked for. The status line then says
    // why.
    if (candles && !chart.DrawsCandles() && chart.ViewCount() > 0)
        SetStatus(u"Candles need the open, high and low of every day in view: shown as a line.");
}

LRESULT CChartWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Chart notifications arrive as WM_COMMAND with the control's id in lParam and the code in the
    // high word of wParam.
    if (message == WM_COMMAND && lParam == static_cast<LPARAM>(chart.Handle().id))
    {
        const UINT code = static_cast<UINT>(wParam >> 16);
        if (code == CHN_CROSSHAIR)
        {
            model.DescribeCrosshair(chart);
            return 0;
        }
        if (code == CHN_RESIZED)
        {
            model.Layout(chart);
            return 0;
        }
    }
    return CDialogEx::WindowProc(message, wParam, lParam);
}

void CChartWnd::OnCancel()
{
    // Runs once; later calls return at once.
    if (closing)
        return;
    closing = true;
    WINDOWPLACEMENT placement;
    // The placement is kept before the window is destroyed.
    if (services.keepPlacement && GetWindowPlacement(Handle(), placement))
        services.keepPlacement(placement);
    EndDialog(IDCANCEL);
    Destroy();
    // The closed callback is told last, after the window is gone.
    if (services.closed)
        services.closed(*this);
}

} // namespace chart
