/*
 * Fills and paints the quote grid. FillQuoteGrid empties the rows and three per-row vectors;
 * FormatQuoteRow then adds one row per portfolio security line. Each row's cells, colour slots,
 * stale tip and holding figures sit at one shared index, which the row keeps in its item data so
 * lookups survive sorting. After the rows come the totals, and then FollowRows, which shows or
 * hides the holding columns until a decision is made or restored. The paint and tooltip callbacks
 * find each row's data through that index.
 */
#include "quotes/quote_grid.h"

#include "gridctrl/layout_section_profiles.h"
#include "platform/text/code_page.h"
#include "portfolio/portfolio_file.h"
#include "portfolio/shares.h"
#include "quotes/quote_line.h"
#include "quotes/quote_text.h"

#include <cstdint>
#include <memory>
#include <optional>

using namespace quote_grid;

namespace
{

struct ColumnSpec
{
    std::u16string_view caption;
    int alignment; // 0 left, 1 right
    int width;
};

constexpr int kLeft = 0;
constexpr int kRight = 1;

// Columns 1 to 21, in order.
constexpr ColumnSpec kColumns[] = {
    {u"Symbol", kLeft, 60},   {u"Day Low", kRight, 60},  {u"Day High", kRight, 60},
    {u"Last", kRight, 60},    {u"Change", kRight, 60},   {u"Chng %", kRight, 60},
    {u"Paid", kRight, 60},    {u"Gain %", kRight, 60},   {u"Prv. Cls", kRight, 60},
    {u"52w. Lo", kRight, 60}, {u"52w. Hi", kRight, 60},  {u"Price Time", kRight, 60},
    {u"52w Date", kLeft, 60}, {u"Yield", kRight, 40},    {u"Notes", kLeft, 300},
    {u"D% Rng", kRight, 60},  {u"Y% Rng", kRight, 60},   {u"Shares", kRight, 60},
    {u"Value", kRight, 70},   {u"Day Gain", kRight, 60}, {u"Total Gain", kRight, 70},
};

bool IsHoldingColumn(int column)
{
    return column >= kFirstHoldingColumn && column <= kLastHoldingColumn;
}

std::string CellBytes(const myGridCtrl& grid, int row, int column)
{
    // The holding figures are parsed from these bytes, so they match to the cent what the cells
    // show.
    return NarrowText(grid.GetItemText(row, column));
}

// FormatPriceText of a field whose number is known.
std::u16string PriceText(std::string_view field, double number)
{
    // An empty field stays an empty cell rather than showing "0.00".
    if (field.empty())
        return {};
    return platform::DecodeAnsi(FormatFixed(number, 2));
}

// The place of `last` in the range [low, high]: column text "%.0f" of the
// ratio in percent, green at three quarters or more, red at a quarter or
// less.
void SetRangeCell(myGridCtrl& grid, int row, int column, double last, double low, double high,
                  platform::COLORREF& colour)
{
    // Equal bounds leave the cell empty and the colour as it was. With low 10 and high 20, a last
    // of 18 gives 0.8, "80" and the rise colour, and 12 gives 0.2, "20" and the fall colour. A
    // last below low gives a negative percent.
    if (high - low == 0)
        return;
    const double ratio = (last - low) / (high - low);
    if (ratio >= 0.75)
        colour = kRiseColour;
    else if (ratio <= 0.25)
        colour = kFallColour;
    grid.SetItemText(row, column, platform::DecodeAnsi(FormatFixed(ratio * 100, 0)));
}

} // namespace

myGridCtrl::myGridCtrl() = default;

myGridCtrl::~myGridCtrl()
{
    cellColours.clear();
}

const holdings::RowFigures* myGridCtrl::FiguresOfRow(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    const auto index = static_cast<std::size_t>(GetItemData(row));
    return index < rowFigures.size() ? &rowFigures[index] : nullptr;
}

void myGridCtrl::SetupQuoteGrid()
{
    // The alternate rows use the classic black on light yellow; SetBaseRowTrait takes ownership of
    // the trait.
    auto rowTrait = std::make_unique<CRowTraitText>();
    rowTrait->altTextColour = platform::RGB(0, 0, 0);
    rowTrait->altBackColour = platform::RGB(255, 255, 200);
    SetBaseRowTrait(std::move(rowTrait));

    SetExtendedStyle(GetExtendedStyle() & ~platform::LVS_EX_FULLROWSELECT);

    // The hidden column takes index 0, so the visible columns are numbered 1 to 21 and
    // kColumns[column - 1] describes column `column`.
    AddHiddenFirstColumn();
    int column = 1;
    for (const ColumnSpec& def : kColumns)
    {
        AddColumn(column, def.caption, def.alignment, def.width, column);
        WidenToCaption(column);
        ++column;
    }

    // The column layout is saved under "GridConfig" in two profiles, "Default" and "Special".
    auto section = std::make_unique<CLayoutSectionAppProfile>(u"GridConfig");
    section->AddProfileName(u"Default");
    section->AddProfileName(u"Special");
    BindColumnState(std::move(section));
}

void myGridCtrl::FillQuoteGrid(const DataStore& store, unsigned folio)
{
    // One change for the whole fill rather than one per cell.
    const bool redrawWasOn = IsRedrawOn();
    // At the end the earlier redraw state is put back rather than switched on, so a caller that
    // had drawing off keeps it off.
    SetRedraw(false);
    DeleteAllItems();
    // The three vectors restart together with the rows, because each row's item data indexes them
    // from 0.
    cellColours.clear();
    rowFigures.clear();
    staleTips.clear();
    const FirstLineIndex firstLines(store.symbolLines);
    std::string key;
    for (const std::size_t position : SecLinePositions(store, folio))
    {
        const std::optional<std::string_view> symbol = SecSymbolOf(store.folioLines[position]);
        if (!symbol)
            continue;
        // The trailing bar keeps "AB" from matching the line of "ABC".
        key.assign(*symbol).append("|");
        // A security with no quote line still gets a row with its symbol and empty fields. Its
        // prices stay blank and it counts as unpriced.
        if (const std::optional<std::string_view> found = firstLines.Find(key))
            FormatQuoteRow(store, position, *found);
        else
            FormatQuoteRow(store, position, key + "||||||||"); // no quote data
    }
    // The totals must be worked out before FollowRows, which reads totals.anyShares.
    totals = holdings::Adder(rowFigures).AddUp(rowFigures);
    FollowRows();
    RegroupRows();
    SetRedraw(redrawWasOn);
}

void myGridCtrl::FormatQuoteRow(const DataStore& store, std::size_t secLinePosition,
                                std::string_view quoteLine)
{
    const int row = GetItemCount();
    InsertItem(row, u"r");
    // The row's colours are found through its item data, so that they stay
    // with the row when the grid sorts it.
    SetItemData(row, static_cast<platform::LPARAM>(cellColours.size()));
    // newRowColours is copied as the row's starting colours. The index given to SetItemData is the
    // slot this push creates, and staleTips and rowFigures get their entries at the same index.
    cellColours.push_back(newRowColours);
    staleTips.emplace_back();

    const QuoteFields fields = SplitQuoteFields(quoteLine);
    const auto number = [&fields](std::size_t field) { return TextToNumber(fields[field]); };

    SetItemText(row, kSymbol, platform::DecodeAnsi(fields[QuoteField::symbol]));
    const double dayLow = number(QuoteField::dayLow);
    const double dayHigh = number(QuoteField::dayHigh);
    const double last = number(QuoteField::last);
    SetItemText(row, kDayLow, PriceText(fields[QuoteField::dayLow], dayLow));
    SetItemText(row, kDayHigh, PriceText(fields[QuoteField::dayHigh], dayHigh));
    SetItemText(row, kLast, PriceText(fields[QuoteField::last], last));

    const double change = number(QuoteField::change);
    // Last 110.00 with change 2.50 gives a previous close of 107.50. It is shown only when above
    // 0, so a row without a quote leaves the cell empty.
    const double previousClose = last - change;
    if (previousClose > 0)
        SetItemText(row, kPreviousClose, platform::DecodeAnsi(FormatFixed(previousClose, 2)));

    const double low52 = number(QuoteField::low52);
    const double high52 = number(QuoteField::high52);
    SetItemText(row, kLow52, PriceText(fields[QuoteField::low52], low52));
    SetItemText(row, kHigh52, PriceText(fields[QuoteField::high52], high52));

    SetItemText(row, kPriceTime, platform::DecodeAnsi(fields[QuoteField::priceTime]));
    // The date with a two-digit year: 03/05/2021 shows as 03/05/21.
    std::u16string date = platform::DecodeAnsi(fields[QuoteField::dataDate]);
    // A date of four characters or fewer is shown as it is.
    if (date.size() > 4)
        date.erase(date.size() - 4, 2);
    SetItemText(row, kDate52, date);

    // A yield of 0 leaves the cell empty.
    if (const double yield = number(QuoteField::yield); yield != 0)
        SetItemText(row, kYield, PriceText(fields[QuoteField::yield], yield));

    // No change leaves Change and Chng % empty and uncoloured. Otherwise the percent is of the
    // previous close: 2.50 on 107.50 shows 2.33.
    if (change != 0)
    {
        SetSignedCell(row, kChange, change);
        SetSignedCell(row, kChangePercent, change / previousClose * 100);
    }

    // The portfolio entry: n|SEC|symbol|price paid|notes.
    const std::string_view secLine = secLinePosition < store.folioLines.size()
                                         ? std::string_view(store.folioLines[secLinePosition])
                                         : std::string_view();
    // Field 3 of the security line is the price paid. A position past the end gives an empty line,
    // so there is no price paid and no notes.
    const double paid = TextToNumber(SplitQuoteFields(secLine)[3]);
    const std::size_t lastBar = secLine.rfind('|');
    // The notes are the text after the last bar, or the whole line when there is no bar.
    const std::string_view notes =
        lastBar == std::string_view::npos ? secLine : secLine.substr(lastBar + 1);
    SetItemText(row, kNotes, platform::DecodeAnsi(notes));
    if (paid != 0)
    {
        SetItemText(row, kPaid, platform::DecodeAnsi(FormatFixed(paid, 2)));
        // Gain % also needs a last price. Paid 100 and last 110 give 10.00 in the rise colour.
        if (last != 0)
            SetSignedCell(row, kGainPercent, (last - paid) / paid * 100);
    }

    // cellColours.back() is this row's slot, since nothing was pushed after it. SetRangeCell
    // writes its colour into the slot of its column.
    RowColours& colours = cellColours.back();
    SetRangeCell(*this, row, kDayRange, last, dayLow, dayHigh, colours[kDayRange]);
    SetRangeCell(*this, row, kYearRange, last, low52, high52, colours[kYearRange]);

    // The holding, from what the row shows.
    const std::string sharesText = secLinePosition < store.folioLines.size()
                                       ? shares::OfSecLine(store.folioLines, secLinePosition)
                                       : std::string();
    // The figures are read from the Last, Change and Paid cells just written, so those must be set
    // first. An entry is added on every path, which keeps rowFigures parallel to cellColours.
    holdings::RowFigures& figures = rowFigures.emplace_back(
        holdings::FiguresOf(fields[QuoteField::symbol], sharesText, CellBytes(*this, row, kLast),
                            CellBytes(*this, row, kChange), CellBytes(*this, row, kPaid)));
    // Without shares the Shares, Value and gain cells stay empty; without a price only Shares is
    // filled.
    if (!figures.shares)
        return;
    SetItemText(row, kShares, platform::DecodeAnsi(shares::Format(*figures.shares)));
    if (!figures.priced)
        return;
    SetItemText(row, kValue, platform::DecodeAnsi(holdings::FormatCents(figures.value)));
    const auto signedCell = [&](int column, holdings::Cents amount)
    {
        // Unlike SetSignedCell, a zero amount still prints "0.00", just without a colour.
        if (amount != 0)
            colours[static_cast<std::size_t>(column)] = amount > 0 ? kRiseColour : kFallColour;
        SetItemText(row, column, platform::DecodeAnsi(holdings::FormatCents(amount)));
    };
    signedCell(kDayGain, figures.dayGain);
    // Total Gain is filled only when a price was paid.
    if (const std::optional<holdings::Cents> gain = figures.TotalGain())
        signedCell(kTotalGain, *gain);
}

void myGridCtrl::FollowRows()
{
    // Once holdingColumnsDecided is set, the holding columns stay as they are.
    if (holdingColumnsDecided)
        return;
    const bool show = totals.anyShares;
    std::vector<int> order = GetColumnOrderArray();
    bool changed = false;
    for (int column = kFirstHoldingColumn; column <= kLastHoldingColumn; ++column)
    {
        CColumnTrait* trait = ColumnTraitAt(column);
        if (!trait || trait->shown == show)
            continue;
        changed = true;
        std::erase(order, column);
        // A shown column goes to the end of the order with its saved width, or with the kColumns
        // width when none was saved. A hidden column keeps its width in the trait, gets width 0
        // and moves to the front.
        if (show)
        {
            trait->shown = true;
            SetColumnWidthInternal(column, trait->savedWidth > 0 ? trait->savedWidth
                                                                 : kColumns[column - 1].width);
            order.push_back(column);
        }
        else
        {
            trait->savedWidth = GetColumnWidth(column);
            trait->savedPosition = -1;
            SetColumnWidthInternal(column, 0);
            trait->shown = false;
            order.insert(order.begin(), column);
        }
    }
    // The order and places are rewritten only when some column actually changed.
    if (!changed)
        return;
    SetColumnOrderArray(order);
    ResetPlaces();
}

void myGridCtrl::RestoreColumnState(CLayoutSection& section)
{
    CReportGridGroups::RestoreColumnState(section);
    // The flag is read after the base restore. So FollowRows can override the restored layout only
    // while no decision was stored.
    holdingColumnsDecided = section.BoolValueOf(kHoldingColumnsKey, false);
    FollowRows();
}

void myGridCtrl::StoreColumnState(CLayoutSection& section)
{
    CReportGridGroups::StoreColumnState(section);
    // Only true is ever written; a missing key reads back as false.
    if (holdingColumnsDecided)
        section.SetBoolValue(kHoldingColumnsKey, true);
}

bool myGridCtrl::SetColumnShown(int column, bool show)
{
    // Any call on a holding column, to show or to hide it, ends the automatic placing.
    if (IsHoldingColumn(column))
        holdingColumnsDecided = true;
    return CReportGridGroups::SetColumnShown(column, show);
}

bool myGridCtrl::GroupRowsByColumn(int column)
{
    const bool grouped = CReportGridGroups::GroupRowsByColumn(column);
    // Subtitles are written only when the grouping took place.
    if (grouped)
        ShowGroupValues();
    return grouped;
}

void myGridCtrl::ShowGroupValues()
{
    // A single Adder over all rows, so a group's value follows the same exchange rule as the
    // totals line. Each group scans every row, and a group without a counted row gets an empty
    // subtitle.
    const holdings::Adder adder(rowFigures);
    for (const int groupId : GroupIds())
    {
        bool any = false;
        holdings::Cents value = 0;
        for (int row = 0; row < GetItemCount(); ++row)
        {
            const holdings::RowFigures* figures = FiguresOfRow(row);
            if (GroupIdOfRow(row) != groupId || !figures || !adder.Counts(*figures))
                continue;
            any = true;
            value += figures->value;
        }
        SetGroupSubtitle(groupId,
                         any ? platform::DecodeAnsi("Value " + holdings::FormatCents(value))
                             : std::u16string());
    }
}

std::u16string myGridCtrl::FormatPriceText(std::string_view field)
{
    return PriceText(field, TextToNumber(field));
}

void myGridCtrl::SetSignedCell(int row, int column, double value)
{
    // A zero leaves the cell empty and its colour slot as it was.
    if (value == 0)
        return;
    if (value > 0)
        SetCellColour(row, column, kRiseColour);
    else if (value < 0)
        SetCellColour(row, column, kFallColour);
    SetItemText(row, column, platform::DecodeAnsi(FormatFixed(value, 2)));
}

std::optional<std::size_t> myGridCtrl::IndexOfRow(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return std::nullopt;
    const auto index = static_cast<std::size_t>(GetItemData(row));
    // The index is checked against cellColours only. staleTips has one entry per slot as well, so
    // it is indexed the same way.
    return index < cellColours.size() ? std::optional<std::size_t>(index) : std::nullopt;
}

myGridCtrl::RowColours* myGridCtrl::ColoursOfRow(int row)
{
    const std::optional<std::size_t> index = IndexOfRow(row);
    return index ? &cellColours[*index] : nullptr;
}

void myGridCtrl::SetRowStale(int row, std::u16string tooltip)
{
    // An empty tooltip makes the row fresh again, since IsRowStale tests for text.
    if (const std::optional<std::size_t> index = IndexOfRow(row))
        staleTips[*index] = std::move(tooltip);
}

bool myGridCtrl::IsRowStale(int row) const
{
    const std::optional<std::size_t> index = IndexOfRow(row);
    return index && !staleTips[*index].empty();
}

platform::COLORREF myGridCtrl::MutedTextColour() const
{
    return platform::RGB(128, 128, 128);
}

bool myGridCtrl::OnCellTooltip(int row, int column, std::u16string& tip)
{
    const std::optional<std::size_t> index = IndexOfRow(row);
    // A row that is not stale keeps the base class's tooltip.
    if (!index || staleTips[*index].empty())
        return CReportGridGroups::OnCellTooltip(row, column, tip);
    tip = staleTips[*index];
    return true;
}

void myGridCtrl::SetCellColour(int row, int column, platform::COLORREF colour)
{
    RowColours* colours = ColoursOfRow(row);
    // A row without an index, or a column past the row's slots, is ignored.
    if (colours && column >= 0 && static_cast<std::size_t>(column) < colours->size())
        (*colours)[static_cast<std::size_t>(column)] = colour;
}

bool myGridCtrl::OnCellColour(int row, int column, platform::COLORREF& cellText,
                              platform::COLORREF& cellBack)
{
    // The Symbol column always takes its own background, before any stale or stored colour is
    // looked at.
    if (column == kSymbol)
    {
        cellBack = symbolColumnBackColour;
        return true;
    }
    const RowColours* colours = ColoursOfRow(row);
    if (!colours || column < 0 || static_cast<std::size_t>(column) >= colours->size())
        return false;
    // An old quote's prices: muted, rises and falls included.
    if (IsRowStale(row) && (column == kDayLow || column == kDayHigh || column == kLast ||
                            column == kChange || column == kChangePercent))
    {
        cellText = MutedTextColour();
        return true;
    }
    const platform::COLORREF colour = (*colours)[static_cast<std::size_t>(column)];
    // A slot of 0 means the cell has no colour of its own and takes the default. Since RGB(0, 0,
    // 0) is also 0, a stored black falls to the default too.
    if (colour == 0)
        return false;
    cellText = colour;
    return true;
}

bool myGridCtrl::OnRowColour(int row, platform::COLORREF& /*textColour*/,
                             platform::COLORREF& rowBack)
{
    // A symbol starting with '-' marks a comment row, which gets the comment background; other
    // rows keep the default.
    if (!GetItemText(row, kSymbol).starts_with(u'-'))
        return false;
    rowBack = commentRowBackColour;
    return true;
}
