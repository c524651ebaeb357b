// Keyboard navigation of a dialog: the Tab order, the default button, the
// dialog keys (Tab, Enter, Escape, F1) before the controls see them, and
// Alt with a letter that a control's text marks with "&".
#include "platform/ui/dialog.h"

#include "platform/ui/button.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"

#include <algorithm>

namespace platform
{

int CDialogEx::GetDefID() const
{
    // An explicit SetDefID wins; otherwise the first child whose IsDefaultButton is true, else
    // IDOK, even when no such control exists.
    if (defId != 0)
        return defId;
    for (HWND child : Children())
        if (auto* button = dynamic_cast<CButton*>(FromHandle(child));
            button && button->IsDefaultButton())
            return button->GetDlgCtrlID();
    return IDOK;
}

std::vector<Window*> CDialogEx::TabStops() const
{
    std::vector<Window*> stops;
    // Recomputed on each call in Children order, so hiding or disabling a control takes it out of
    // the Tab order at once.
    for (HWND child : Children())
        if (Window* control = FromHandle(child); control && control->IsWindowVisible() &&
                                                 control->IsWindowEnabled() &&
                                                 (control->GetStyle() & WS_TABSTOP))
            stops.push_back(control);
    return stops;
}

Window* CDialogEx::DirectChildOf(HWND handle) const
{
    // Climbs parents until it reaches a child of this dialog; a top-level window on the way, or an
    // unknown handle, gives nullptr.
    for (Window* window = FromHandle(handle); window;)
    {
        if (window->GetParent() == Handle())
            return window;
        if (window->IsTopLevel())
            return nullptr;
        window = FromHandle(window->GetParent());
    }
    return nullptr;
}

void CDialogEx::GotoDlgCtrl(Window* control)
{
    if (!control)
        return;
    SetFocus(control->Handle());
    // Controls reporting DLGC_HASSETSEL get their whole text selected.
    if (SendMessage(control->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control->Handle(), EM_SETSEL, 0, -1);
}

void CDialogEx::NextDlgCtrl()
{
    const std::vector<Window*> stops = TabStops();
    if (stops.empty())
        return;
    Window* current = DirectChildOf(GetFocus());
    auto it = std::find(stops.begin(), stops.end(), current);
    // Wraps around: with stops A, B, C and the focus on C, Tab goes to A; a focus outside the
    // stops also goes to A.
    GotoDlgCtrl(it == stops.end() || std::next(it) == stops.end() ? stops.front() : *std::next(it));
}

void CDialogEx::PrevDlgCtrl()
{
    const std::vector<Window*> stops = TabStops();
    if (stops.empty())
        return;
    Window* current = DirectChildOf(GetFocus());
    auto it = std::find(stops.begin(), stops.end(), current);
    // Shift+Tab from the first stop, or from outside the stops, goes to the last one.
    GotoDlgCtrl(it == stops.end() || it == stops.begin() ? stops.back() : *std::prev(it));
}

bool CDialogEx::HandleDialogKey(const MSG& msg)
{
    const UINT vk = static_cast<UINT>(msg.wParam);
    if (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE && vk != VK_F1)
        return false;
    // Keys sent to the dialog window itself query no control; otherwise the focused window reports
    // through WM_GETDLGCODE which keys it keeps.
    const LRESULT wants = msg.hwnd == Handle() ? 0
                                               : SendMessage(msg.hwnd, WM_GETDLGCODE, vk,
                                                             reinterpret_cast<LPARAM>(&msg));
    switch (vk)
    {
    case VK_TAB:
        // Returning false lets the key go on to the control.
        if (wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return false;
        if (GetKeyState(static_cast<int>(VK_SHIFT)) < 0)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return true;
    case VK_RETURN:
    {
        if (wants & DLGC_WANTALLKEYS)
            return false;
        // A focused push button takes Enter for itself; any other focus sends the default button's
        // command.
        int id = GetDefID();
        if (auto* focused = dynamic_cast<CButton*>(DirectChildOf(msg.hwnd));
            focused && focused->IsPushButton())
            id = focused->GetDlgCtrlID();
        Window* button = GetDlgItem(id);
        // A disabled target swallows the key without sending a command.
        if (button && !button->IsWindowEnabled())
            return true;
        // Sent even when no such control exists, with lParam 0, so IDOK still reaches OnOK.
        SendMessage(Handle(), WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED),
                    button ? static_cast<LPARAM>(button->Handle().id) : 0);
        return true;
    }
    case VK_ESCAPE:
    {
        if (wants & DLGC_WANTALLKEYS)
            return false;
        Window* cancel = GetDlgItem(IDCANCEL);
        if (cancel && !cancel->IsWindowEnabled())
            return true;
        SendMessage(Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    cancel ? static_cast<LPARAM>(cancel->Handle().id) : 0);
        return true;
    }
    default:
    {
        // F1: the HELPINFO, passed by address, names the focused direct child, or the dialog when
        // there is none.
        Window* focused = DirectChildOf(msg.hwnd);
        HELPINFO info{focused ? focused->GetDlgCtrlID() : 0, focused ? focused->Handle() : Handle(),
                      POINT{}};
        SendMessage(Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return true;
    }
    }
}

namespace
{

// The letter a control's text marks with "&" ("&&" is a literal "&"),
// upper-cased; 0 for none.
char16_t MnemonicOf(std::u16string_view text)
{
    // Stops before the last character, so a trailing "&" marks nothing. "Save &As" gives 'A' and
    // "Fish && &Chips" gives 'C'; only ASCII lower case is raised.
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1] >= u'a' && text[i + 1] <= u'z'
                       ? static_cast<char16_t>(text[i + 1] - u'a' + u'A')
                       : text[i + 1];
        // Skips the second "&" of a literal pair.
        ++i;
    }
    return 0;
}

bool HasMnemonics(const Window& control)
{
    // Static texts without SS_NOPREFIX, and buttons (group boxes among them), are the only
    // controls searched.
    const std::string_view kind = control.ClassName();
    if (kind == kStaticClass)
        return (control.GetStyle() & SS_NOPREFIX) == 0;
    return kind == kButtonClass;
}

} // namespace

bool CDialogEx::HandleMnemonic(UINT vk)
{
    // Only the virtual keys A to Z and 0 to 9, which equal their upper-case characters.
    const bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
    if (!letter)
        return false;
    // The first control marked with the letter, after the focus and around.
    const std::vector<HWND>& controls = Children();
    const Window* current = DirectChildOf(GetFocus());
    const auto focused =
        current ? std::find(controls.begin(), controls.end(), current->Handle()) : controls.end();
    // The search starts after the focused control and wraps: with five controls and the focus at
    // index 2 it tries 3, 4, 0, 1, 2.
    const size_t start =
        focused == controls.end() ? 0 : static_cast<size_t>(focused - controls.begin()) + 1;
    for (size_t step = 0; step < controls.size(); ++step)
    {
        const size_t index = (start + step) % controls.size();
        Window* control = FromHandle(controls[index]);
        if (!control || !control->IsWindowVisible() || !control->IsWindowEnabled() ||
            !HasMnemonics(*control) || MnemonicOf(control->GetWindowText()) != vk)
            continue;
        auto* button = dynamic_cast<CButton*>(control);
        // A group box is a CButton but is not clicked; it passes the focus on as a label does.
        if (button && button->GetButtonType() != BS_GROUPBOX)
        {
            button->Click();
            return true;
        }
        // A label or a group box: the focus goes to the control after it.
        const std::vector<Window*> stops = TabStops();
        // Looks only forward, without wrapping; when no later Tab stop exists, the key is still
        // consumed.
        for (size_t next = index + 1; next < controls.size(); ++next)
        {
            Window* candidate = FromHandle(controls[next]);
            if (std::find(stops.begin(), stops.end(), candidate) != stops.end())
            {
                GotoDlgCtrl(candidate);
                return true;
            }
        }
        return true;
    }
    return false;
}

bool CDialogEx::PreTranslateMessage(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || !IsCreated())
        return false;
    // Mnemonics come first; an Alt key with no matching control falls through to the dialog keys.
    if (GetKeyState(static_cast<int>(VK_MENU)) < 0 && HandleMnemonic(static_cast<UINT>(msg.wParam)))
        return true;
    return HandleDialogKey(msg);
}

} // namespace platform
