/*
 * Holds the per-column behaviour of a report grid: drawing, whether a cell may be edited, and sort
 * order. The base trait hides cells when the column is not shown, offers no editor and sorts text
 * without regard to ASCII case. CColumnTraitText adds column colours plus per-cell colours and
 * fonts asked from the grid, and can also sort by leading whole numbers. CompareRows fetches each
 * cell's text and passes it to the virtual CompareCells, which a trait overrides to change the
 * order.
 */
#include "gridctrl/column_trait.h"

#include "gridctrl/report_grid.h"

#include <algorithm>

using namespace platform;

namespace
{
// The longest cell text compared when rows are sorted.
constexpr std::size_t kCompareChars = 255;
} // namespace

// Only ASCII A–Z are folded. When one text is a prefix of the other, the shorter sorts first: "ab"
// against "ABC" gives -1, and "abc" against "ABD" gives -1 at the third unit.
int CompareTextNoCase(std::u16string_view left, std::u16string_view right)
{
    const auto fold = [](char16_t unit)
    { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit; };
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        const char16_t a = fold(left[i]);
        const char16_t b = fold(right[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

namespace
{
// The leading whole number of a text as its sign (-1, 0, 1) and its digits
// without leading zeros, so that numbers of any length compare exactly.
struct LeadingNumber
{
    int sign = 0;
    std::u16string_view digits;
};

// Blanks and tabs, then one sign, then leading zeros are skipped. For example, "  -007x" gives
// sign -1 and digits "7". When no digit follows the zeros, sign is 0, so "-0", "abc" and "" all
// read as zero.
LeadingNumber ReadLeadingNumber(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    while (i < text.size() && text[i] == u'0')
        ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    const std::u16string_view digits = text.substr(start, i - start);
    return LeadingNumber{digits.empty() ? 0 : negative ? -1 : 1, digits};
}
} // namespace

// For example, "-12" against "-9": both signs are -1, so the two digit runs of equal sign are
// compared by length first (2 > 1 gives magnitude 1), and the negative sign turns that into -1,
// putting -12 before -9.
int CompareLeadingIntegers(std::u16string_view left, std::u16string_view right)
{
    const LeadingNumber a = ReadLeadingNumber(left);
    const LeadingNumber b = ReadLeadingNumber(right);
    if (a.sign != b.sign)
        return a.sign < b.sign ? -1 : 1;
    // Same sign: the longer run of digits is the larger magnitude.
    int magnitude = 0;
    if (a.digits.size() != b.digits.size())
        magnitude = a.digits.size() < b.digits.size() ? -1 : 1;
    else if (const int order = a.digits.compare(b.digits); order != 0)
        magnitude = order < 0 ? -1 : 1;
    return a.sign < 0 ? -magnitude : magnitude;
}

CColumnTrait::~CColumnTrait() = default;

void CColumnTrait::OnInsertColumn(CReportGrid&, int) {}

void CColumnTrait::DrawCell(CReportGrid&, NMLVCUSTOMDRAW& draw, LRESULT& result)
{
    // Hidden columns get CDRF_SKIPDEFAULT, so their cells are not painted.
    if (draw.nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && !shown)
        result = CDRF_SKIPDEFAULT;
}

int CColumnTrait::OnEditClick(CReportGrid&, int, int, POINT, bool)
{
    return 0;
}

std::shared_ptr<Window> CColumnTrait::CreateEditor(CReportGrid&, int, int, POINT)
{
    return nullptr;
}

bool CColumnTrait::IsCellLocked(const CReportGrid&, int, int) const
{
    // By default a cell is locked exactly when its column is not editable; the row and column are
    // not consulted.
    return !editable;
}

void CColumnTrait::OnEditEnd(CReportGrid&, int, int) {}

int CColumnTrait::CompareCells(std::u16string_view left, std::u16string_view right,
                               bool ascending) const
{
    const int result = CompareTextNoCase(left, right);
    return ascending ? result : -result;
}

// Texts that match in their first kCompareChars (255) units compare equal, even when they differ
// later.
int CColumnTrait::CompareRows(const CReportGrid& grid, int leftRow, int rightRow, int column,
                              bool ascending) const
{
    // Stored texts are compared in place; the owner's are fetched.
    std::u16string leftHeld;
    std::u16string rightHeld;
    const auto textOf = [&](int row, std::u16string& held) -> std::u16string_view
    {
        if (!grid.IsItemTextCallback(row, column))
            return grid.StoredItemText(row, column).substr(0, kCompareChars);
        // Callback text is fetched into a string owned by the caller, so the returned view stays
        // valid until CompareCells returns.
        held = grid.GetItemText(row, column);
        return std::u16string_view(held).substr(0, kCompareChars);
    };
    return CompareCells(textOf(leftRow, leftHeld), textOf(rightRow, rightHeld), ascending);
}

void CColumnTraitText::DrawCell(CReportGrid& grid, NMLVCUSTOMDRAW& draw, LRESULT& result)
{
    switch (draw.nmcd.dwDrawStage)
    {
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
    {
        if (!shown)
        {
            result = CDRF_SKIPDEFAULT;
            return;
        }
        // The incoming colours and font are saved so that post-paint can restore them; otherwise
        // the next subitem would start from this column's settings.
        savedTextColour = draw.clrText;
        savedBackColour = draw.clrTextBk;
        savedFont = draw.font;
        if (columnTextColour != kNoColour)
            draw.clrText = columnTextColour;
        if (columnBackColour != kNoColour)
            draw.clrTextBk = columnBackColour;
        const int row = static_cast<int>(draw.nmcd.dwItemSpec);
        COLORREF text = draw.clrText;
        COLORREF back = draw.clrTextBk;
        if (grid.OnCellColour(row, draw.iSubItem, text, back))
        {
            draw.clrText = text;
            draw.clrTextBk = back;
        }
        // The font is kept in a member because draw.font points at it after this function returns.
        if (grid.OnCellFont(row, draw.iSubItem, cellFont))
        {
            draw.font = &cellFont;
            result |= CDRF_NEWFONT;
        }
        // Post-paint is requested so that the restoring step runs for this subitem.
        result |= CDRF_NOTIFYPOSTPAINT;
        return;
    }
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
        draw.clrText = savedTextColour;
        draw.clrTextBk = savedBackColour;
        draw.font = savedFont;
        return;
    default:
        return;
    }
}

int CColumnTraitText::CompareCells(std::u16string_view left, std::u16string_view right,
                                   bool ascending) const
{
    if (!numericSort)
        return CColumnTrait::CompareCells(left, right, ascending);
    // Text without a leading number reads as zero, so it sorts together with "0".
    const int result = CompareLeadingIntegers(left, right);
    return ascending ? result : -result;
}
