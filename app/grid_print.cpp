/*
 * Reads the main dialog's controls into a plain snapshot, then writes that snapshot as tsv, csv or
 * json text. ReadDialog walks the quote grid row by row over its shown columns and asks the dialog
 * for each symbol's quote time and staleness. It also copies the three index boxes and the market
 * text. The writers only format the snapshot and never touch the dialog again. The json writer
 * builds its text by hand from small helpers, each returning one JSON value or null.
 */
#include "app/grid_print.h"

#include "mainwnd/brindle_dlg.h"
#include "mainwnd/color_static.h"
#include "mainwnd/history/market_time.h"
#include "platform/text/code_page.h"
#include "portfolio/shares.h"
#include "quotes/quote_grid.h"
#include "quotes/quote_text.h"
#include "res/resource.h"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

using namespace platform;

namespace
{

// One grid row as shown: cells and colours run in parallel with the portfolio's captions, one
// entry per shown column.
struct ShownRow
{
    std::vector<std::u16string> cells;
    std::vector<std::optional<COLORREF>> colours; // text colours of the cells' own
    bool comment = false;
    std::optional<std::int64_t> quoteTime; // the time the quote is for
    bool stale = false;
    holdings::RowFigures figures;
};

// One index box; colour is the value's text colour, later written as rise, fall or neither.
struct IndexBox
{
    std::u16string caption;
    std::u16string value;
    std::u16string time;
    COLORREF colour = 0;
};

struct ShownPortfolio
{
    std::u16string name;
    std::vector<std::u16string> captions;
    std::vector<ShownRow> rows;
    std::array<IndexBox, 3> boxes;
    std::string market; // the market state's text
    holdings::Totals totals;
};

ShownPortfolio ReadDialog(CBrindleDlg& dialog)
{
    ShownPortfolio shown;
    if (const Window* combo = dialog.GetDlgItem(IDC_PORTFOLIO_COMBO))
        shown.name = combo->GetWindowText();

    // The grid's colour callbacks are what its drawing asks too.
    myGridCtrl* grid = dialog.GetControl<myGridCtrl>(IDC_QUOTE_GRID);
    // The same column list serves the captions and every row, so each row's cells line up with the
    // captions.
    const std::vector<int> columns = grid->ShownColumns();
    for (int column : columns)
        shown.captions.emplace_back(grid->GetHeaderCtrl()->ItemText(column));
    for (int row = 0; row < grid->GetItemCount(); ++row)
    {
        ShownRow& line = shown.rows.emplace_back();
        const std::u16string symbol = grid->GetItemText(row, quote_grid::kSymbol);
        // A symbol cell beginning with '-' marks a comment row; no quote is looked up for it, so
        // its time stays empty and stale stays false.
        line.comment = symbol.starts_with(u'-');
        if (!line.comment)
        {
            // The dialog's lookups take the symbol in its narrow code page, hence EncodeAnsi.
            line.quoteTime = dialog.QuoteTime(EncodeAnsi(symbol));
            line.stale = dialog.QuoteIsStale(EncodeAnsi(symbol));
        }
        if (const holdings::RowFigures* figures = grid->FiguresOfRow(row))
            line.figures = *figures;
        for (int column : columns)
        {
            line.cells.push_back(grid->GetItemText(row, column));
            // All-ones is the sentinel for an untouched colour. A cell counts as coloured only
            // when the callback returns true and has replaced the text colour, so one that sets
            // only the background gives nullopt.
            constexpr COLORREF kNone = 0xFFFFFFFF;
            COLORREF text = kNone;
            COLORREF back = kNone;
            const bool own = grid->OnCellColour(row, column, text, back) && text != kNone;
            line.colours.push_back(own ? std::optional<COLORREF>(text) : std::nullopt);
        }
    }

    shown.totals = grid->Totals();

    // The three id arrays run in parallel with boxes: index i picks the caption, value and time
    // controls of box i.
    constexpr int captionIds[] = {IDC_INDEX_CAPTION_1, IDC_INDEX_CAPTION_2, IDC_INDEX_CAPTION_3};
    constexpr int valueIds[] = {IDC_INDEX_VALUE_1, IDC_INDEX_VALUE_2, IDC_INDEX_VALUE_3};
    constexpr int timeIds[] = {IDC_INDEX_TIME_1, IDC_INDEX_TIME_2, IDC_INDEX_TIME_3};
    for (std::size_t i = 0; i < shown.boxes.size(); ++i)
    {
        IndexBox& box = shown.boxes[i];
        box.caption = dialog.GetDlgItem(captionIds[i])->GetWindowText();
        const CColorStatic* value = dialog.GetControl<CColorStatic>(valueIds[i]);
        box.value = value->GetWindowText();
        // Kept so that json can name the value's colour as rise or fall.
        box.colour = value->textColour;
        box.time = dialog.GetDlgItem(timeIds[i])->GetWindowText();
    }
    shown.market = dialog.MarketText();
    return shown;
}

std::string Utf8(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

std::string Tsv(const ShownPortfolio& shown)
{
    // Each cell passes through AppendTableCell into one UTF-16 line; the line is converted to
    // UTF-8 once, at its end.
    const auto line = [](const std::vector<std::u16string>& cells)
    {
        std::u16string text;
        for (std::size_t i = 0; i < cells.size(); ++i)
        {
            if (i > 0)
                text.push_back(u'\t');
            AppendTableCell(text, cells[i]);
        }
        return Utf8(text) + "\n";
    };
    std::string out = line(shown.captions);
    for (const ShownRow& row : shown.rows)
        out += line(row.cells);
    return out;
}

std::string Csv(const ShownPortfolio& shown)
{
    const auto line = [](const std::vector<std::u16string>& cells)
    {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i)
        {
            if (i > 0)
                text.push_back(',');
            const std::string cell = Utf8(cells[i]);
            // Only a cell holding a comma, quote, CR or LF is quoted, with each quote doubled: a"b
            // becomes "a""b", while ab is written as is.
            if (cell.find_first_of(",\"\r\n") == std::string::npos)
            {
                text += cell;
                continue;
            }
            text.push_back('"');
            for (const char c : cell)
            {
                if (c == '"')
                    text.push_back('"');
                text.push_back(c);
            }
            text.push_back('"');
        }
        return text + "\r\n";
    };
    std::string out = line(shown.captions);
    for (const ShownRow& row : shown.rows)
        out += line(row.cells);
    return out;
}

std::string JsonString(std::u16string_view text)
{
    std::string out = "\"";
    // Escaping works on UTF-8 bytes. Bytes of multi-byte characters are 0x80 or above and pass
    // through unchanged, so only ASCII quotes, backslashes and control bytes are altered.
    for (const char c : Utf8(text))
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            }
            else
            {
                out.push_back(c);
            }
        }
    }
    return out + "\"";
}

// "rise", "fall" or null: the grid's and the header's two colours of a change.
std::string JsonColour(std::optional<COLORREF> colour)
{
    // Comparing an empty optional with a colour is false, so an empty colour and any third colour
    // both give null.
    if (colour == quote_grid::kRiseColour)
        return "\"rise\"";
    if (colour == quote_grid::kFallColour)
        return "\"fall\"";
    return "null";
}

// write turns one item into its JSON text; items are joined with ", ", and an empty vector gives
// [].
template <class Item, class Write>
std::string JsonArray(const std::vector<Item>& items, Write write)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i > 0 ? ", " : "") + write(items[i]);
    return out + "]";
}

// A figure in cents as a JSON number, or null.
std::string JsonCents(std::optional<holdings::Cents> cents)
{
    return cents ? holdings::FormatCents(*cents) : "null";
}

std::string JsonPercent(std::optional<double> percent)
{
    return percent ? FormatFixed(*percent, 2) : "null";
}

// A row's "shares", "value", "day_gain" and "total_gain", as the grid shows
// them; null where it shows nothing.
std::string JsonHolding(const holdings::RowFigures& row)
{
    const auto priced = [&row](holdings::Cents cents)
    { return row.priced ? std::optional<holdings::Cents>(cents) : std::nullopt; };
    // Begins with a comma because it is spliced into the row object after the colours.
    return ", \"shares\": " + (row.shares ? shares::Format(*row.shares) : "null") +
           ", \"value\": " + JsonCents(priced(row.value)) +
           ", \"day_gain\": " + JsonCents(priced(row.dayGain)) +
           ", \"total_gain\": " + JsonCents(row.TotalGain());
}

// The totals line's figures; null when no row holds shares.
std::string JsonTotals(const holdings::Totals& totals)
{
    if (!totals.anyShares)
        return "null";
    return "{\"value\": " + holdings::FormatCents(totals.value) +
           ", \"day_gain\": " + holdings::FormatCents(totals.dayGain) +
           ", \"day_gain_percent\": " + JsonPercent(totals.DayGainPercent()) +
           ", \"total_gain\": " + holdings::FormatCents(totals.totalGain) +
           ", \"total_gain_percent\": " + JsonPercent(totals.TotalGainPercent()) +
           ", \"rows_counted\": " + std::to_string(totals.counted) +
           ", \"left_out\": " + std::to_string(totals.LeftOut()) +
           ", \"left_out_without_price\": " + std::to_string(totals.withoutPrice) +
           ", \"left_out_other_exchange\": " + std::to_string(totals.otherExchange) + "}";
}

std::string Json(const ShownPortfolio& shown)
{
    // The market text is a narrow string, decoded before escaping.
    std::string out = "{\n  \"portfolio\": " + JsonString(shown.name) + ",\n";
    out += "  \"market\": " + JsonString(DecodeAnsi(shown.market)) + ",\n";
    out += "  \"columns\": " + JsonArray(shown.captions, JsonString) + ",\n";
    out += "  \"rows\": [";
    for (std::size_t i = 0; i < shown.rows.size(); ++i)
    {
        const ShownRow& row = shown.rows[i];
        // Each element goes on its own indented line; the first is preceded by a line break only.
        out += i > 0 ? ",\n    " : "\n    ";
        out += "{\"comment\": ";
        out += row.comment ? "true" : "false";
        out += ", \"cells\": " + JsonArray(row.cells, JsonString);
        out += ", \"colours\": " + JsonArray(row.colours, JsonColour);
        out += JsonHolding(row.figures);
        out += ", \"quote_time\": " +
               (row.quoteTime ? "\"" + history::FormatIsoUtc(*row.quoteTime) + "\"" : "null");
        out += ", \"stale\": ";
        out += row.stale ? "true}" : "false}";
    }
    // An empty list closes on the same line, as "rows": [], while a filled list closes on its own
    // indented line.
    out += shown.rows.empty() ? "],\n" : "\n  ],\n";
    out += "  \"totals\": " + JsonTotals(shown.totals) + ",\n";
    out += "  \"index\": [";
    for (std::size_t i = 0; i < shown.boxes.size(); ++i)
    {
        const IndexBox& box = shown.boxes[i];
        out += i > 0 ? ",\n    " : "\n    ";
        out += "{\"caption\": " + JsonString(box.caption) +
               ", \"value\": " + JsonString(box.value) + ", \"time\": " + JsonString(box.time) +
               ", \"colour\": " + JsonColour(box.colour) + "}";
    }
    // The boxes array always has three entries, so unlike rows it always closes on its own line.
    return out + "\n  ]\n}\n";
}

} // namespace

// The dialog is read once whatever the format is; None gives an empty string.
std::string PrintPortfolio(CBrindleDlg& dialog, PrintFormat format)
{
    const ShownPortfolio shown = ReadDialog(dialog);
    switch (format)
    {
    case PrintFormat::Csv:
        return Csv(shown);
    case PrintFormat::Json:
        return Json(shown);
    case PrintFormat::Tsv:
        return Tsv(shown);
    case PrintFormat::None:
        break;
    }
    return {};
}
