// The market index header: three boxes for three index symbols, each with
// its last price, change and percent coloured by the change, and the time
// the data arrived.
#include "mainwnd/brindle_dlg.h"

#include "mainwnd/request_addresses.h"
#include "platform/text/code_page.h"
#include "platform/ui/clock.h"
#include "platform/ui/message_box.h"
#include "quotes/quote_line.h"
#include "quotes/quote_text.h"

#include <string>
#include <string_view>

using namespace platform;

namespace
{

// White is the background of every header box; green and red colour a rise or fall, and black an
// unchanged value.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 127, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Copies each byte into one char16_t, so it only suits ASCII text such as formatted numbers;
// symbols and times go through DecodeAnsi instead.
std::u16string Widen(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// What one index line shows. Fields a line lacks keep the values of the
// line before.
struct IndexValues
{
    std::string symbol;
    double last = 0;
    double change = 0;
    std::string priceTime;

    // Splits at each '|' and walks the field indices from 0 up to QuoteField::priceTime, keeping
    // four of them and skipping the rest; it returns as soon as no bar is left, so a short line
    // leaves the later fields as they were.
    void Read(std::string_view line)
    {
        for (std::size_t field = 0; field <= QuoteField::priceTime; ++field)
        {
            const std::size_t bar = line.find('|');
            // With no bar left, substr(0, npos) takes the rest of the line as the last field.
            const std::string_view text = line.substr(0, bar);
            switch (field)
            {
            case QuoteField::symbol:
                symbol = text;
                break;
            case QuoteField::last:
                last = TextToNumber(text);
                break;
            case QuoteField::change:
                change = TextToNumber(text);
                break;
            case QuoteField::priceTime:
                priceTime = text;
                break;
            default:
                break;
            }
            if (bar == std::string_view::npos)
                return;
            // Drops the field and its bar, so the next index reads the next field.
            line.remove_prefix(bar + 1);
        }
    }
};

} // namespace

// Every caption, value and time label gets a white background; only the first value label is then
// set to red. Quotes start at once only when tickersOnStart is nonzero.
void CBrindleDlg::InitIndexHeader()
{
    for (auto* labels : {&captionLabels, &valueLabels, &timeLabels})
        for (CColorStatic& label : *labels)
        {
            label.SetBackColour(kWhite);
            label.Redraw();
        }
    valueLabels[0].textColour = kRed;
    valueLabels[0].Redraw();
    if (settings.tickersOnStart != 0)
        StartIndexQuotes();
}

void CBrindleDlg::StartIndexQuotes()
{
    // Source 1 means AlphaVantage, and any other value means FinnHub. A blank key for the chosen
    // service shows a message, and the boxes are neither cleared nor asked.
    const std::int32_t source = TopSource();
    if (source == 0 && IsBlank(settings.fhApiKey))
    {
        AfxMessageBox(FinnHubKeyBlankMessage(true));
        return;
    }
    if (source == 1 && IsBlank(settings.avApiKey))
    {
        AfxMessageBox(AlphaVantageKeyBlankMessage());
        return;
    }
    for (int i = 0; i < kIndexCount; ++i)
    {
        captionLabels[i].SetWindowText(u"");
        valueLabels[i].SetWindowText(u"");
        timeLabels[i].SetWindowText(u"");
    }
    requestTimeLabel.SetWindowText(u"Working..");
    // The count of boxes still to answer starts again from zero for each batch.
    topPending = 0;
    BatchReport& report = ReportOf(BatchKind::Index);
    report.Start({});
    const Service service = source == 1 ? Service::AlphaVantage : Service::FinnHub;
    // The refusal flag is cleared before every FinnHub batch.
    if (service == Service::FinnHub)
        fh.keyRefused = false;
    // Every box to ask for counts at once, as the header has always
    // counted, even when the allowance makes a request wait.
    std::array<bool, kIndexCount> wanted{};
    for (int i = 0; i < kIndexCount; ++i)
    {
        // Nothing to ask, or an earlier request still unanswered.
        wanted[i] = !IsBlank(settings.topSymbols[static_cast<size_t>(i)]) &&
                    !topSlots[static_cast<size_t>(i)].IsBusy();
        topPending += wanted[i] ? 1 : 0;
    }
    // The lambda below tells WaitForTurn whether indexStops has moved since the batch began. When
    // WaitForTurn returns false, the remaining boxes are not sent, and topPending still counts
    // them.
    const std::uint32_t stopsBefore = indexStops;
    for (int i = 0; i < kIndexCount; ++i)
    {
        if (!wanted[i])
            continue;
        const std::u16string& symbol = settings.topSymbols[static_cast<size_t>(i)];
        RequestSlot& slot = topSlots[static_cast<size_t>(i)];
        // No pause, but the service's allowance: a wait only when it is spent.
        if (!WaitForTurn(service, 0, [&] { return indexStops != stopsBefore; }))
            return;
        // The slot may have become busy during the wait, so that box is taken back out of
        // topPending.
        if (slot.IsBusy())
        {
            --topPending;
            continue;
        }
        // AlphaVantage's daily allowance is checked before each request. Once it is spent, a
        // notice is shown and none of the remaining boxes is asked.
        if (service == Service::AlphaVantage && !avGate.DayAllows())
        {
            AfxMessageBox(AlphaVantageDaySpentNotice());
            return;
        }
        // FinnHub is asked for a quote, and AlphaVantage for its daily series. The report then
        // records the slot's symbol under its request id.
        SendRequest(service, slot,
                    source == 1 ? AlphaVantageDailyUrl(symbol, settings.avApiKey)
                                : FinnHubQuoteUrl(symbol, settings.fhApiKey),
                    symbol);
        report.Add(slot.symbol, slot.requestId);
    }
}

// One IndexValues is reused for all lines, so the carry-over happens across result lines. Each
// line is matched to a box by its decoded symbol, and lines for symbols not in topSymbols are
// skipped. For example, last 105 and change 5 give percent 5 / (105 - 5) * 100 = 5.00, shown green
// as "105.00   -   5.00, 5.00%".
void CBrindleDlg::UpdateIndexHeader()
{
    IndexValues values;
    for (const std::string& line : store.resultLines)
    {
        values.Read(line);
        double percent = 0;
        COLORREF colour = kBlack;
        // A zero change keeps black text and a percent of 0.
        if (values.change != 0)
        {
            colour = values.change > 0 ? kGreen : kRed;
            percent = values.change / (values.last - values.change) * 100;
        }
        const std::u16string valueText = Widen(FormatFixed(values.last, 2)) + u"   -   " +
                                         Widen(FormatFixed(values.change, 2)) + u", " +
                                         Widen(FormatFixed(percent, 2)) + u"%";
        const std::u16string symbol = DecodeAnsi(values.symbol);
        int i = 0;
        while (i < kIndexCount && settings.topSymbols[static_cast<size_t>(i)] != symbol)
            ++i;
        if (i == kIndexCount)
            continue;
        captionLabels[i].SetWindowText(symbol + u":");
        valueLabels[i].SetWindowText(valueText);
        valueLabels[i].textColour = colour;
        valueLabels[i].Redraw();
        timeLabels[i].SetWindowText(DecodeAnsi(values.priceTime));
    }
    // The wall-clock time replaces the "Working.." text set when the batch started.
    requestTimeLabel.SetWindowText(FormatTimeHMSText(CurrentClock().WallTime()));
}
