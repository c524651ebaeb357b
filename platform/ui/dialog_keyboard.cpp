// Keyboard navigation of a dialog: the Tab order, the default button, and
// the dialog keys (Tab, Enter, Escape, F1) before the controls see them.
#include "platform/ui/dialog.h"

#include "platform/ui/button.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"

#include <algorithm>

namespace platform
{

int CDialogEx::GetDefID() const
{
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
    for (HWND child : Children())
        if (Window* control = FromHandle(child); control && control->IsWindowVisible() &&
                                                 control->IsWindowEnabled() &&
                                                 (control->GetStyle() & WS_TABSTOP))
            stops.push_back(control);
    return stops;
}

Window* CDialogEx::DirectChildOf(HWND hwnd) const
{
    for (Window* window = FromHandle(hwnd); window;)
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
    GotoDlgCtrl(it == stops.end() || std::next(it) == stops.end() ? stops.front() : *std::next(it));
}

void CDialogEx::PrevDlgCtrl()
{
    const std::vector<Window*> stops = TabStops();
    if (stops.empty())
        return;
    Window* current = DirectChildOf(GetFocus());
    auto it = std::find(stops.begin(), stops.end(), current);
    GotoDlgCtrl(it == stops.end() || it == stops.begin() ? stops.back() : *std::prev(it));
}

bool CDialogEx::HandleDialogKey(const MSG& msg)
{
    const UINT vk = static_cast<UINT>(msg.wParam);
    if (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE && vk != VK_F1)
        return false;
    const LRESULT wants = msg.hwnd == Handle() ? 0
                                               : SendMessage(msg.hwnd, WM_GETDLGCODE, vk,
                                                             reinterpret_cast<LPARAM>(&msg));
    switch (vk)
    {
    case VK_TAB:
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
        int id = GetDefID();
        if (auto* focused = dynamic_cast<CButton*>(DirectChildOf(msg.hwnd));
            focused && focused->IsPushButton())
            id = focused->GetDlgCtrlID();
        Window* button = GetDlgItem(id);
        if (button && !button->IsWindowEnabled())
            return true;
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
        Window* focused = DirectChildOf(msg.hwnd);
        HELPINFO info{focused ? focused->GetDlgCtrlID() : 0, focused ? focused->Handle() : Handle(),
                      POINT{}};
        SendMessage(Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return true;
    }
    }
}

bool CDialogEx::PreTranslateMessage(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || !IsCreated())
        return false;
    return HandleDialogKey(msg);
}

} // namespace platform
