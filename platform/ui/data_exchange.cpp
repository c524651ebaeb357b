/*
 * Carries values between a dialog's controls and its variables. Each DDX_ function first returns
 * when the exchange has already failed, then prepares its control so a later failure can point at
 * it; loading writes the value into the control, saving reads it back. A read or check that fails
 * shows a message box and calls Fail, which focuses the last prepared control, so every later step
 * of the same exchange does nothing.
 */
#include "platform/ui/data_exchange.h"

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace platform
{

namespace
{

bool IsBlank(char16_t c)
{
    // The same six blanks that isspace accepts in the C locale.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// A "%d" conversion of at most the first 63 characters; beyond the range
// of int the nearest end of it.
std::optional<int> ScanInteger(std::u16string_view text)
{
    // Only the first 63 characters count; digits beyond them are ignored.
    text = text.substr(0, 63);
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const size_t digitsStart = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(value * 10 + (text[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    // No digits (empty text, blanks, a lone sign, a letter first) means no integer.
    if (i == digitsStart)
        return std::nullopt;
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::u16string Decimal(int value)
{
    // to_string gives ASCII digits and a sign only, so widening each char to a code unit is exact.
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

std::u16string FormatMessage2(std::u16string_view pattern, std::u16string_view first,
                              std::u16string_view second)
{
    std::u16string out;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // Only %1 and %2 are replaced; any other % stays, and inserted text is not scanned again.
        if (pattern[i] == u'%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == u'1' || pattern[i + 1] == u'2'))
        {
            out += pattern[i + 1] == u'1' ? first : second;
            ++i;
        }
        else
        {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

Window* CDataExchange::PrepareCtrl(int id)
{
    Window* control = dialog.GetDlgItem(id);
    // Remembered even when no control has this id, so a Fail after it focuses nothing.
    lastControl = id;
    lastIsEdit = false;
    return control;
}

Window* CDataExchange::PrepareEditCtrl(int id)
{
    Window* control = PrepareCtrl(id);
    lastIsEdit = true;
    return control;
}

void CDataExchange::Fail()
{
    failed = true;
    if (Window* control = dialog.GetDlgItem(lastControl))
    {
        SetFocus(control->Handle());
        if (lastIsEdit)
            SendMessage(control->Handle(), EM_SETSEL, 0, -1);
    }
}

void DDX_Text(CDataExchange& dx, int id, std::u16string& value)
{
    if (dx.Failed())
        return;
    Window* control = dx.PrepareEditCtrl(id);
    // A missing control skips the value without failing the exchange.
    if (!control)
        return;
    if (dx.IsSaving())
        value = control->GetWindowText();
    else
        control->SetWindowText(value);
}

void DDX_Text(CDataExchange& dx, int id, int& value)
{
    if (dx.Failed())
        return;
    Window* control = dx.PrepareEditCtrl(id);
    if (!control)
        return;
    if (!dx.IsSaving())
    {
        control->SetWindowText(Decimal(value));
        return;
    }
    const std::optional<int> read = ScanInteger(control->GetWindowText());
    if (!read)
    {
        AfxMessageBox(u"Enter an integer.");
        dx.Fail();
        return;
    }
    value = *read;
}

void DDV_MinMaxInt(CDataExchange& dx, int value, int minValue, int maxValue)
{
    // Checks only when saving after earlier steps succeeded, on the value the preceding DDX_Text
    // stored.
    if (dx.Failed() || !dx.IsSaving() || (value >= minValue && value <= maxValue))
        return;
    AfxMessageBox(FormatMessage2(u"Enter an integer between %1 and %2.", Decimal(minValue),
                                 Decimal(maxValue)));
    dx.Fail();
}

void DDX_Check(CDataExchange& dx, int id, int& value)
{
    if (dx.Failed())
        return;
    // A control that is not a button is skipped like a missing one.
    auto* button = dynamic_cast<CButton*>(dx.PrepareCtrl(id));
    if (!button)
        return;
    if (dx.IsSaving())
    {
        value = button->GetCheck();
        return;
    }
    // Loading an out-of-range state also writes 0 back into the variable.
    if (value < 0 || value > 2)
        value = 0;
    button->SetCheck(value);
}

void DDX_CBIndex(CDataExchange& dx, int id, int& index)
{
    if (dx.Failed())
        return;
    auto* combo = dynamic_cast<CComboBox*>(dx.PrepareCtrl(id));
    if (!combo)
        return;
    if (dx.IsSaving())
        index = combo->GetCurSel();
    else
        combo->SetCurSel(index);
}

void DDX_LBIndex(CDataExchange& dx, int id, int& index)
{
    if (dx.Failed())
        return;
    auto* list = dynamic_cast<CListBox*>(dx.PrepareCtrl(id));
    if (!list)
        return;
    if (dx.IsSaving())
        index = list->GetCurSel();
    else
        list->SetCurSel(index);
}

} // namespace platform
