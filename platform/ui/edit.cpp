/*
 * Implements CEdit's single-line editing with the selection kept as an anchor and a caret, which
 * GetSel puts in order. Every text change goes through SetText, or through OnTextChanged when the
 * text is set from outside; both rescroll and tell the parent EN_UPDATE, then EN_CHANGE. Typed
 * input from WM_CHAR, TypeText and Paste passes through InsertTyped, which filters it by style and
 * cuts it to the limit and, without ES_AUTOHSCROLL or ES_MULTILINE, to the visible width. Keys
 * from WM_KEYDOWN go to HandleKey; any message not taken goes on to Window::WindowProc.
 */
#include "platform/ui/edit.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/input.h"

#include <algorithm>

namespace platform
{

namespace
{
// Stands in for "no limit" when SetLimitText is given 0 or less.
constexpr int kLargestLimit = 0x7FFFFFFE;
// Subtracted twice in VisibleChars, once for each side.
constexpr int kBorder = 2; // the sunken edge on each side

// Only ASCII a to z change; every other character, accented ones included, passes unchanged.
char16_t ToUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}
char16_t ToLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
} // namespace

// The anchor lies after the caret when a selection was extended leftward; for example, anchor 5
// and caret 2 give start 2 and end 5.
void CEdit::GetSel(int& start, int& end) const
{
    start = std::min(anchor, caret);
    end = std::max(anchor, caret);
}

std::pair<int, int> CEdit::GetSel() const
{
    return {std::min(anchor, caret), std::max(anchor, caret)};
}

// Both ends are clamped to the length, so SetSel(3, -1) on 10 characters gives anchor 3 and caret
// 10. A negative start only moves the anchor onto the caret.
void CEdit::SetSel(int start, int end, bool noScroll)
{
    const int length = TextLength();
    if (start < 0)
    {
        anchor = caret;
    }
    else
    {
        if (end < 0 || end > length)
            end = length;
        anchor = std::min(start, length);
        caret = end;
    }
    if (!noScroll)
        ScrollToCaret();
    NotifyChanged(WindowChange::Content);
}

// The limit does not apply here. Replacing 2..5 with "ab" puts the caret at 2 + 2 = 4.
void CEdit::ReplaceSel(std::u16string_view replacement)
{
    const auto [start, end] = GetSel();
    std::u16string current = GetWindowText();
    current.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), replacement);
    SetText(std::move(current), start + static_cast<int>(replacement.size()));
}

// Text already longer than the new limit is kept; only later typing is held to it.
void CEdit::SetLimitText(int newLimit)
{
    limit = newLimit <= 0 ? kLargestLimit : newLimit;
    NotifyChanged(WindowChange::Content);
}

void CEdit::SetMargins(int left, int right)
{
    leftMargin = std::max(0, left);
    rightMargin = std::max(0, right);
    ScrollToCaret();
    NotifyChanged(WindowChange::Content);
}

bool CEdit::SetReadOnly(bool readOnly)
{
    // Clears ES_READONLY when false and sets it when true; the result is always true.
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    return true;
}

int CEdit::VisibleChars() const
{
    // For example, a width of 100 with no margins gives (100 - 4) / 6 = 16. A field too narrow
    // gives 0.
    const int width = GetWindowRect().Width() - 2 * kBorder - leftMargin - rightMargin;
    return std::max(0, width / kAverageCharWidth);
}

void CEdit::SetText(std::u16string newText, int newCaret)
{
    // Raised so that OnTextChanged, if SetWindowText calls it, does not reset the caret this
    // method places.
    settingText = true;
    SetWindowText(std::move(newText));
    settingText = false;
    anchor = caret = std::clamp(newCaret, 0, TextLength());
    ScrollToCaret();
    NotifyChanged(WindowChange::Content);
    NotifyParent(*this, EN_UPDATE);
    NotifyParent(*this, EN_CHANGE);
}

// Runs after any change of the window text; when SetText made the change, it returns at once.
void CEdit::OnTextChanged()
{
    if (settingText)
        return;
    // Text set from outside: the caret goes to the start.
    anchor = caret = 0;
    firstVisible = 0;
    NotifyChanged(WindowChange::Content);
    NotifyParent(*this, EN_UPDATE);
    NotifyParent(*this, EN_CHANGE);
}

void CEdit::ScrollToCaret()
{
    // At least 1, so a zero-width field still follows the caret. With 16 visible characters, caret
    // 20 and firstVisible 0 give firstVisible 4.
    const int visible = std::max(1, VisibleChars());
    if (caret < firstVisible)
        firstVisible = caret;
    else if (caret > firstVisible + visible)
        firstVisible = caret - visible;
    firstVisible = std::clamp(firstVisible, 0, TextLength());
}

std::u16string CEdit::FilterTyped(DWORD style, std::u16string_view typed)
{
    std::u16string accepted;
    for (char16_t c : typed)
    {
        // The ES_NUMBER test comes first, so a digit-only field drops letters before the case is
        // changed. ES_UPPERCASE wins when both case styles are set.
        if ((style & ES_NUMBER) && (c < u'0' || c > u'9'))
            continue;
        if (c < 0x20)
            continue;
        accepted.push_back((style & ES_UPPERCASE)   ? ToUpper(c)
                           : (style & ES_LOWERCASE) ? ToLower(c)
                                                    : c);
    }
    return accepted;
}

bool CEdit::InsertTyped(std::u16string_view typed)
{
    if (IsReadOnly())
        return false;
    std::u16string accepted = FilterTyped(GetStyle(), typed);
    const auto [start, end] = GetSel();
    // Room counts against the text kept outside the selection. With limit 10, length 8 and a
    // 2-character selection, kept is 6 and room is 4, so typing "abcdef" inserts "abcd" and sends
    // EN_MAXTEXT.
    const int kept = TextLength() - (end - start);
    int room = limit - kept;
    // A field never given a size has no width to stop at.
    if (!(GetStyle() & (ES_AUTOHSCROLL | ES_MULTILINE)) && GetWindowRect().Width() > 0)
        room = std::min(room, VisibleChars() - kept);
    // Room can be negative when programmatic text already passes the limit or the width.
    room = std::max(room, 0);
    const bool cut = static_cast<int>(accepted.size()) > room;
    if (cut)
        accepted.resize(static_cast<size_t>(room));
    if (!accepted.empty())
        ReplaceSel(accepted);
    if (cut)
        NotifyParent(*this, EN_MAXTEXT);
    return !accepted.empty();
}

bool CEdit::TypeText(std::u16string_view typed)
{
    // The field takes the focus before the text goes in, as typing would give it.
    if (!AcceptsInput(*this))
        return false;
    if (GetFocus() != Handle())
        SetFocus(Handle());
    return InsertTyped(typed);
}

void CEdit::Copy()
{
    const auto [start, end] = GetSel();
    // Nothing is copied from a password field.
    if (start == end || (GetStyle() & ES_PASSWORD))
        return;
    SetClipboardText(std::u16string_view(GetWindowText())
                         .substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

void CEdit::Cut()
{
    // A read-only field neither copies nor clears.
    if (IsReadOnly())
        return;
    Copy();
    Clear();
}

void CEdit::Paste()
{
    if (std::optional<std::u16string> pasted = GetClipboardText())
    {
        // A single line takes the pasted text's first line; line breaks
        // before it (a line copied whole from a page) are left out.
        std::u16string_view lines(*pasted);
        // When the text holds nothing but line breaks, find_first_not_of gives npos and the min
        // trims it all, leaving an empty view.
        lines.remove_prefix(std::min(lines.find_first_not_of(u"\r\n"), lines.size()));
        InsertTyped(lines.substr(0, lines.find_first_of(u"\r\n")));
    }
}

void CEdit::Clear()
{
    const auto [start, end] = GetSel();
    if (start != end && !IsReadOnly())
        ReplaceSel(u"");
}

bool CEdit::HandleKey(UINT vk)
{
    // A negative GetKeyState means the key is down.
    const bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
    const bool control = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
    const int length = TextLength();
    // With Shift held only the caret moves, so the selection grows from the fixed anchor.
    auto moveCaret = [&](int to)
    {
        to = std::clamp(to, 0, length);
        if (shift)
            caret = to;
        else
            anchor = caret = to;
        ScrollToCaret();
        NotifyChanged(WindowChange::Content);
    };
    const auto [start, end] = GetSel();
    switch (vk)
    {
    case VK_LEFT:
        // Without Shift, a selection collapses to its left end instead of moving one step.
        moveCaret(!shift && start != end ? start : caret - 1);
        return true;
    case VK_RIGHT:
        moveCaret(!shift && start != end ? end : caret + 1);
        return true;
    case VK_HOME:
        moveCaret(0);
        return true;
    case VK_END:
        moveCaret(length);
        return true;
    // With no selection, one character is selected first: before the caret for Backspace, at it
    // for Delete. For example, caret 3 with Backspace selects 2..3 and leaves the caret at 2.
    case VK_BACK:
    case VK_DELETE:
        // The key is still reported as handled, so it goes no further.
        if (IsReadOnly())
            return true;
        if (start == end)
        {
            const int from = vk == VK_BACK ? start - 1 : start;
            if (from < 0 || from >= length)
                return true;
            anchor = from;
            caret = from + 1;
        }
        ReplaceSel(u"");
        return true;
    default:
        break;
    }
    // The shortcuts below need Control held; otherwise the key passes on to the base window
    // procedure.
    if (!control)
        return false;
    switch (vk)
    {
    case 'A':
        SetSel(0, -1);
        return true;
    case 'C':
    case VK_INSERT:
        Copy();
        return true;
    case 'X':
        Cut();
        return true;
    case 'V':
        Paste();
        return true;
    default:
        return false;
    }
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((GetStyle() & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    case EM_SETSEL:
        // The int casts let -1 through, so -1 as the end means the end of the text.
        SetSel(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_CHAR:
        // Control characters are handled as keys through WM_KEYDOWN, not as text.
        if (wParam >= 0x20)
            InsertTyped(std::u16string(1, static_cast<char16_t>(wParam)));
        return 0;
    case WM_KEYDOWN:
        if (HandleKey(static_cast<UINT>(wParam)))
            return 0;
        break;
    case WM_SETFOCUS:
        NotifyParent(*this, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(*this, EN_KILLFOCUS);
        return 0;
    case WM_SIZE:
        // A new width changes how many characters fit, so the scroll position is fixed before the
        // base class sees the message.
        ScrollToCaret();
        break;
    default:
        break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

} // namespace platform
