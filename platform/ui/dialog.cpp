/*
 * Builds a dialog window and its controls from a registered template, runs it modally or
 * modelessly, and routes its messages to virtual handlers. CreateWindowAndControls centres the
 * window, creates each template control and records the anchored ones; DoModal and
 * CreateFromTemplate then send WM_INITDIALOG and show the window. WM_COMMAND and WM_NOTIFY go
 * first to the sending control, then to the handler tables, then to the defaults. EndDialog only
 * sets `ended` and `result`, which the modal loop polls.
 */
#include "platform/ui/dialog.h"

#include "platform/ui/active_window.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/input.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_placement.h"

#include <algorithm>
#include <optional>

namespace platform
{

CDialogEx::CDialogEx(UINT id, HWND ownerWindow) : templateId(id), owner(ownerWindow) {}

CDialogEx::~CDialogEx()
{
    Destroy();
}

bool CDialogEx::BindControl(int id, Window& control)
{
    // Controls are created only in CreateWindowAndControls, so a binding made after that could not
    // take effect.
    if (IsCreated())
        return false;
    bound[id] = &control;
    return true;
}

bool CDialogEx::CreateWindowAndControls(const DialogTemplate& t)
{
    dialogTemplate = &t;
    // Reset on each creation; a window destroyed without EndDialog therefore yields 0.
    ended = false;
    result = 0;
    // With the default base units a 200 x 100 template becomes 300 x 163 pixels (100 * 13 / 8 =
    // 162.5, rounded).
    const RECT size = MapDialogRect(RECT{0, 0, t.width, t.height});
    RECT around = GetScreenWorkArea();
    // The owner frames the dialog only when it is a known, non-minimised window; otherwise the
    // work area does.
    if (const Window* ownerWindow = FromHandle(owner))
        if (!ownerWindow->IsIconic())
            around = ownerWindow->GetWindowRect();
    // Around 0..1000 wide with a 300 pixel dialog gives left 350; a dialog larger than `around`
    // gets a negative offset, which the fit below corrects.
    const int left = around.left + (around.Width() - size.Width()) / 2;
    const int top = around.top + (around.Height() - size.Height()) / 2;
    const RECT centred{left, top, left + size.Width(), top + size.Height()};
    // Without WS_VISIBLE the dialog appears only after WM_INITDIALOG; without WS_CHILD it is a
    // top-level window.
    Create(CreateParams{.text = t.caption,
                        .style = t.style & ~(WS_VISIBLE | WS_CHILD),
                        .exStyle = t.exStyle,
                        .rect = centred});
    // Baseline for ApplyDynamicLayout's size deltas.
    initialClient = GetClientRect();
    layout.clear();
    for (const ControlTemplate& c : t.controls)
    {
        Window* control = nullptr;
        // IDC_STATIC controls are never taken from `bound`, since many controls may share that id.
        if (auto it = bound.find(c.id); it != bound.end() && c.id != IDC_STATIC)
        {
            control = it->second;
        }
        else
        {
            // Unregistered classes come back as a GenericControl, so every template control gets a
            // window.
            owned.push_back(MakeControl(c.className));
            control = owned.back().get();
        }
        const RECT pixels = MapDialogRect(c.rect);
        control->Create(CreateParams{.text = c.text,
                                     .style = (c.style | WS_CHILD) & ~WS_POPUP,
                                     .exStyle = c.exStyle,
                                     .rect = pixels,
                                     .parent = Handle(),
                                     .id = c.id});
        if (auto* combo = dynamic_cast<CComboBox*>(control))
            for (const std::u16string& item : c.items)
                combo->AddString(item);
        else if (auto* list = dynamic_cast<CListBox*>(control))
            for (const std::u16string& item : c.items)
                list->AddString(item);
        // Only anchored controls are tracked, starting from their template pixel rectangle.
        if (c.anchor != Anchor{})
            layout.push_back(Placed{control->Handle(), pixels, c.anchor});
    }
    // Centred on the owner, and never beyond the screen's work area: a
    // dialog larger than the screen opens at the work area's size, its
    // anchored controls following.
    if (const RECT fitted = FitIntoWorkArea(centred); fitted != centred)
        MoveWindow(fitted);
    ResetSystemMenu();
    return true;
}

bool CDialogEx::CreateFromTemplate()
{
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (!t || IsCreated())
        return false;
    CreateWindowAndControls(*t);
    // A non-zero answer asks for the default focus; zero leaves the focus where OnInitDialog put
    // it.
    if (SendMessage(Handle(), WM_INITDIALOG, 0, 0) != 0)
        if (std::vector<Window*> stops = TabStops(); !stops.empty())
            GotoDlgCtrl(stops.front());
    // OnInitDialog may have ended or destroyed the dialog; in that case it is not shown.
    if (IsCreated() && !ended)
        ShowWindow(true);
    return true;
}

INT_PTR CDialogEx::DoModal()
{
    const DialogTemplate* t = FindDialogTemplate(templateId);
    // -1 also when the window already exists, so one object never runs twice at once.
    if (!t || IsCreated())
        return -1;
    if (!owner)
        owner = GetActiveWindow();
    const HWND focusBefore = GetFocus();
    {
        CreateWindowAndControls(*t);
        // The scope closes at the end of this block: after the dialog is hidden and before
        // Destroy.
        ModalScope modal(Handle(), owner);
        if (SendMessage(Handle(), WM_INITDIALOG, 0, 0) != 0)
            if (std::vector<Window*> stops = TabStops(); !stops.empty())
                GotoDlgCtrl(stops.front());
        if (IsCreated() && !ended)
        {
            ShowWindow(true);
            // Stops on EndDialog, or when the window is destroyed some other way.
            RunMessageLoopUntil([this] { return ended || !IsCreated(); });
        }
        if (IsCreated())
            ShowWindow(false);
    }
    Destroy();
    // Factory-made controls are freed only after their windows are gone; bound objects remain the
    // caller's.
    owned.clear();
    if (IsWindow(focusBefore))
        SetFocus(focusBefore);
    return result;
}

void CDialogEx::EndDialog(INT_PTR code)
{
    result = code;
    ended = true;
}

bool CDialogEx::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialogEx::DoDataExchange(CDataExchange&) {}

void CDialogEx::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialogEx::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool CDialogEx::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Cast through short, so a low word of 0xFFFF gives id -1.
    const int id = static_cast<int>(static_cast<short>(LOWORD(wParam)));
    const UINT code = HIWORD(wParam);
    // lParam is the sender's handle id; the control may consume its own notification.
    if (lParam != 0)
        if (Window* control = FromHandle(HWND{static_cast<std::uint32_t>(lParam)}))
        {
            LRESULT answer = 0;
            if (control->OnChildNotify(WM_COMMAND, wParam, lParam, &answer))
                return true;
        }
    // Keyed by id and code, so one control can have a separate handler for each notification.
    if (auto it = commandHandlers.find({id, code}); it != commandHandlers.end())
    {
        // A copy: the handler may replace itself in the table.
        std::function<void()> handler = it->second;
        handler();
        return true;
    }
    // Reached only when no table entry matched, so a table handler for IDOK or IDCANCEL replaces
    // OnOK or OnCancel.
    if (code == BN_CLICKED && id == IDOK)
    {
        OnOK();
        return true;
    }
    if (code == BN_CLICKED && id == IDCANCEL)
    {
        OnCancel();
        return true;
    }
    return false;
}

bool CDialogEx::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* answer)
{
    const int id = static_cast<int>(wParam);
    if (Window* control = GetDlgItem(id))
        if (control->OnChildNotify(WM_NOTIFY, wParam, lParam, answer))
            return true;
    if (auto it = notifyHandlers.find(id); it != notifyHandlers.end())
    {
        std::function<bool(LPARAM, LRESULT&)> handler = it->second;
        // The handler writes the message result through `answer`; its return value becomes
        // OnNotify's.
        return handler(lParam, *answer);
    }
    return false;
}

void CDialogEx::OnTimer(UINT_PTR id)
{
    if (auto it = timerHandlers.find(id); it != timerHandlers.end())
    {
        std::function<void()> handler = it->second;
        handler();
    }
}

void CDialogEx::OnSysCommand(UINT id, LPARAM)
{
    // The low four bits are masked off before comparing.
    switch (id & 0xFFF0)
    {
    case SC_CLOSE:
        // Goes through WM_CLOSE and OnClose, so a disabled Cancel button blocks this as well.
        SendMessage(Handle(), WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        platform::ShowWindow(Handle(), SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        platform::ShowWindow(Handle(), SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        platform::ShowWindow(Handle(), SW_RESTORE);
        break;
    default:
        break;
    }
}

bool CDialogEx::OnHelpInfo(HELPINFO&)
{
    return false;
}

void CDialogEx::OnSize(UINT type, int, int)
{
    // While minimised the controls stay where they are; the next size message of another type lays
    // them out again.
    if (type != SIZE_MINIMIZED)
        ApplyDynamicLayout();
}

HBRUSH CDialogEx::OnCtlColor(CDC&, Window&)
{
    return HBRUSH{};
}

void CDialogEx::OnClose()
{
    Window* cancel = GetDlgItem(IDCANCEL);
    // A disabled Cancel makes the close box do nothing; with no Cancel control the command still
    // goes out, with lParam 0, and reaches OnCancel.
    if (cancel && !cancel->IsWindowEnabled())
        return;
    SendMessage(Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                cancel ? static_cast<LPARAM>(cancel->Handle().id) : 0);
}

void CDialogEx::OnCommandFrom(int id, UINT code, std::function<void()> handler)
{
    commandHandlers[{id, code}] = std::move(handler);
}

void CDialogEx::OnNotifyFrom(int id, std::function<bool(LPARAM, LRESULT&)> handler)
{
    notifyHandlers[id] = std::move(handler);
}

void CDialogEx::OnTimerId(UINT_PTR id, std::function<void()> handler)
{
    timerHandlers[id] = std::move(handler);
}

bool CDialogEx::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CDialogEx::ApplyDynamicLayout()
{
    const RECT client = GetClientRect();
    // Anchors are percentages of the growth since creation: dx = 100 with moveX 50 and sizeX 50
    // moves a control 50 pixels right and widens it by 50. Division truncates, so dx = -3 with
    // moveX 50 moves it by -1.
    const int dx = client.Width() - initialClient.Width();
    const int dy = client.Height() - initialClient.Height();
    for (const Placed& placed : layout)
    {
        Window* control = FromHandle(placed.hwnd);
        if (!control)
            continue;
        const int moveX = dx * placed.anchor.moveX / 100;
        const int moveY = dy * placed.anchor.moveY / 100;
        const int growX = dx * placed.anchor.sizeX / 100;
        const int growY = dy * placed.anchor.sizeY / 100;
        const RECT& r = placed.initial;
        // std::max keeps a shrinking dialog from inverting a control; the control collapses to
        // zero width or height instead.
        control->MoveWindow(RECT{r.left + moveX, r.top + moveY,
                                 std::max(r.left + moveX, r.right + moveX + growX),
                                 std::max(r.top + moveY, r.bottom + moveY + growY)});
    }
}

void CDialogEx::ResetSystemMenu()
{
    const DWORD dialogStyle = GetStyle();
    // Rebuilt from scratch, so items added through GetSystemMenu are dropped.
    systemMenu.DestroyMenu();
    if (dialogStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        systemMenu.AppendMenu(MF_STRING, SC_RESTORE, u"&Restore");
    systemMenu.AppendMenu(MF_STRING, SC_MOVE, u"&Move");
    if (dialogStyle & WS_THICKFRAME)
        systemMenu.AppendMenu(MF_STRING, SC_SIZE, u"&Size");
    if (dialogStyle & WS_MINIMIZEBOX)
        systemMenu.AppendMenu(MF_STRING, SC_MINIMIZE, u"Mi&nimize");
    if (dialogStyle & WS_MAXIMIZEBOX)
        systemMenu.AppendMenu(MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
    systemMenu.AppendMenu(MF_SEPARATOR);
    systemMenu.AppendMenu(MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
}

CMenu* CDialogEx::GetSystemMenu(bool revert)
{
    if (revert)
    {
        ResetSystemMenu();
        return nullptr;
    }
    return &systemMenu;
}

namespace
{
// The standard items greyed as the window's state has them.
void UpdateSystemMenuStates(CMenu& menu, const Window& window)
{
    // A maximised window gets Restore and Minimize enabled, and Move, Size and Maximize greyed.
    const bool minimised = window.IsIconic();
    const bool maximised = window.IsZoomed();
    const bool normal = !minimised && !maximised;
    menu.EnableMenuItem(SC_RESTORE, normal ? MF_GRAYED : MF_ENABLED);
    menu.EnableMenuItem(SC_MOVE, maximised ? MF_GRAYED : MF_ENABLED);
    menu.EnableMenuItem(SC_SIZE, normal ? MF_ENABLED : MF_GRAYED);
    menu.EnableMenuItem(SC_MINIMIZE, minimised ? MF_GRAYED : MF_ENABLED);
    menu.EnableMenuItem(SC_MAXIMIZE, maximised ? MF_GRAYED : MF_ENABLED);
}
} // namespace

bool CDialogEx::ChooseSystemCommand(UINT id)
{
    if (!IsCreated() || !IsWindowEnabled())
        return false;
    // Refreshed first, so IsChoosable judges the current window state.
    UpdateSystemMenuStates(systemMenu, *this);
    if (!systemMenu.IsChoosable(id))
        return false;
    SendMessage(Handle(), WM_SYSCOMMAND, id, 0);
    return true;
}

void CDialogEx::OpenSystemMenu(std::optional<POINT> at)
{
    if (!IsCreated() || !IsWindowEnabled())
        return;
    UpdateSystemMenuStates(systemMenu, *this);
    const RECT r = GetWindowRect();
    const POINT where = at.value_or(POINT{r.left, r.top});
    // TPM_RETURNCMD returns the picked id, or 0 when the menu is dismissed.
    if (const UINT id = systemMenu.TrackPopupMenu(TPM_RETURNCMD, where.x, where.y, Handle()))
        SendMessage(Handle(), WM_SYSCOMMAND, id, 0);
}

HICON CDialogEx::SetIcon(HICON icon, bool big)
{
    HICON& slot = big ? bigIcon : smallIcon;
    const HICON old = slot;
    slot = icon;
    NotifyChanged(WindowChange::Content);
    return old;
}

LRESULT CDialogEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        // DoModal and CreateFromTemplate read 1 as a request to focus the first Tab stop.
        return OnInitDialog() ? 1 : 0;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    case WM_NOTIFY:
    {
        LRESULT answer = 0;
        OnNotify(wParam, lParam, &answer);
        return answer;
    }
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_HELP:
        // When no HELPINFO comes with the message, one is made for the dialog itself with control
        // id 0.
        if (lParam == 0)
        {
            HELPINFO info{0, Handle(), POINT{}};
            return OnHelpInfo(info) ? 1 : 0;
        }
        return OnHelpInfo(*reinterpret_cast<HELPINFO*>(lParam)) ? 1 : 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), static_cast<int>(LOWORD(static_cast<WPARAM>(lParam))),
               static_cast<int>(HIWORD(static_cast<WPARAM>(lParam))));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_CTLCOLORSTATIC:
    {
        // lParam is the control's handle id and wParam its device context; if either is missing
        // the answer is 0.
        Window* control = FromHandle(HWND{static_cast<std::uint32_t>(lParam)});
        if (!control || wParam == 0)
            return 0;
        LRESULT answer = 0;
        if (control->OnChildNotify(message, wParam, lParam, &answer))
            return answer;
        return BrushToResult(OnCtlColor(*reinterpret_cast<CDC*>(wParam), *control));
    }
    default:
        return Window::WindowProc(message, wParam, lParam);
    }
}

} // namespace platform
