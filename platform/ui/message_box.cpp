/*
 * Routes every message box through a replaceable Prompter held in an atomic pointer. The default
 * prompter prints the caption and text to stderr and answers Yes or OK. MessageBox shows the
 * prompt inside a ModalScope, then checks the answer against the buttons the box type offers. An
 * answer outside those buttons becomes the Escape answer or, for Yes/No, the default button.
 * AfxMessageBox adds an icon that suits the buttons and uses the title stored by SetAppTitle as
 * its caption.
 */
#include "platform/ui/message_box.h"

#include "platform/text/code_page.h"
#include "platform/ui/active_window.h"
#include "platform/ui/messages.h"

#include <algorithm>

#include <atomic>
#include <cstdio>

namespace platform
{

namespace
{

class DefaultPrompter final : public Prompter
{
public:
    int ShowMessageBox(const MessageBoxRequest& request) override
    {
        // For MB_YESNOCANCEL this answers IDOK, which is not one of that box's buttons, so
        // MessageBox turns it into IDCANCEL.
        std::fprintf(stderr, "[%s] %s\n", Utf16ToUtf8(request.caption).c_str(),
                     Utf16ToUtf8(request.text).c_str());
        return (request.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    }
};

DefaultPrompter defaultPrompter;
// Atomic, so the pointer can be swapped and read from different threads. The prompter is not owned
// here and must outlive its use.
std::atomic<Prompter*> currentPrompter{&defaultPrompter};

// A function-local static, built on first use.
std::u16string& TitleSlot()
{
    static std::u16string title; // the application names itself
    return title;
}

} // namespace

void SetPrompter(Prompter* prompter)
{
    // Passing null restores the default prompter.
    currentPrompter.store(prompter ? prompter : &defaultPrompter);
}

Prompter& CurrentPrompter()
{
    return *currentPrompter.load();
}

// Types without a case here, such as abort/retry sets, get a lone OK button.
std::vector<int> MessageBoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    default:
        return {IDOK};
    }
}

int MessageBoxEscapeAnswer(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        // 0 means the box has no Escape answer, since Yes/No has no Cancel.
        return 0;
    default:
        return IDOK;
    }
}

int MessageBoxDefaultAnswer(UINT type)
{
    const std::vector<int> buttons = MessageBoxButtons(type);
    // The default-button bits, shifted down, give a button index. An index past the end picks the
    // first button. Example: Yes/No with index 2 gives IDYES.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    int answer;
    {
        // The modal scope ends before the answer is checked.
        ModalScope modal(HWND{}, owner);
        answer = CurrentPrompter().ShowMessageBox(
            MessageBoxRequest{owner, std::u16string(text), std::u16string(caption), type});
    }
    const std::vector<int> buttons = MessageBoxButtons(type);
    // A valid answer is returned as given. Any other answer becomes the Escape answer, or the
    // default button when there is none.
    if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end())
        return answer;
    const int escape = MessageBoxEscapeAnswer(type);
    return escape != 0 ? escape : MessageBoxDefaultAnswer(type);
}

int AfxMessageBox(std::u16string_view text, UINT type)
{
    // An icon is added only when the caller gave none.
    if ((type & MB_ICONMASK) == 0)
    {
        switch (type & MB_TYPEMASK)
        {
        case MB_OK:
        case MB_OKCANCEL:
            type |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            type |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    return MessageBox(GetActiveWindow(), text, AppTitle(), type);
}

void SetAppTitle(std::u16string title)
{
    TitleSlot() = std::move(title);
}
// Returns a reference to the stored title; a later SetAppTitle changes what it refers to.
const std::u16string& AppTitle()
{
    return TitleSlot();
}

} // namespace platform
