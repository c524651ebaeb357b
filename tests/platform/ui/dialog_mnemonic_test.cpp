// Alt with the letter a control's text marks with "&": a label moves the
// focus to the field after it, a button or check box is clicked.
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/input.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

constexpr UINT kMnemonicDialog = 9002;
constexpr int kNameLabel = 300;
constexpr int kName = 301;
constexpr int kPlainLabel = 302;
constexpr int kPlain = 303;
constexpr int kKeep = 304;
constexpr int kApply = 305;
constexpr int kLiteral = 306;
constexpr int kAfterGroup = 307;

class MnemonicDialog : public CDialogEx
{
public:
    MnemonicDialog() : CDialogEx(kMnemonicDialog)
    {
        DialogTemplate t{.id = kMnemonicDialog, .caption = u"Keys", .width = 200, .height = 120};
        t.controls = {
            LText(kNameLabel, u"&Name:", 4, 4, 40, 8),
            EditText(kName, 50, 4, 100, 12),
            LText(kPlainLabel, u"S&P 500:", 4, 20, 40, 8, SS_NOPREFIX),
            EditText(kPlain, 50, 20, 100, 12),
            CheckBox(kKeep, u"&Keep", 50, 36, 60, 10),
            PushButton(kApply, u"&Apply", 4, 80, 40, 14),
            LText(kLiteral, u"R&&D", 4, 50, 40, 8),
            GroupBox(u"&Group", 4, 60, 100, 20),
            EditText(kAfterGroup, 10, 66, 40, 12),
        };
        RegisterDialogTemplate(std::move(t));
        OnClicked(kApply, [this] { ++applied; });
    }
    int applied = 0;
};

int FocusId()
{
    return FromHandle(GetFocus())->GetDlgCtrlID();
}

TEST(DialogMnemonicTest, AltWithAMarkedLetterActsOnItsControl)
{
    MnemonicDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    SetFocus(dialog.GetDlgItem(kPlain)->Handle());

    PressKey('N', MOD_ALT);
    EXPECT_EQ(FocusId(), kName);

    PressKey('K', MOD_ALT);
    EXPECT_EQ(FocusId(), kKeep);
    EXPECT_EQ(dialog.GetControl<CButton>(kKeep)->GetCheck(), BST_CHECKED);

    PressKey('A', MOD_ALT);
    EXPECT_EQ(dialog.applied, 1);

    PressKey('G', MOD_ALT);
    EXPECT_EQ(FocusId(), kAfterGroup);

    // "S&P" is plain text there, and "&&" a literal "&": no mnemonic.
    SetFocus(dialog.GetDlgItem(kName)->Handle());
    PressKey('P', MOD_ALT);
    PressKey('D', MOD_ALT);
    EXPECT_EQ(FocusId(), kName);

    // Without Alt the letter is the field's.
    PressKey('N');
    TypeChars(u"n");
    EXPECT_EQ(FocusId(), kName);
    EXPECT_EQ(dialog.GetDlgItem(kName)->GetWindowText(), u"n");
    dialog.Destroy();
}

} // namespace
