// Edits on screen: the case and digit styles apply as the user types, and a
// label's "&" letter moves the focus to the field after it.
#include "qt_test_support.h"

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_queue.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <tuple>

using namespace platform;

namespace
{

using EditStylesTest = qt_testing::QtTest;

constexpr UINT kStyledDialog = 9151;
constexpr int kUpper = 401;
constexpr int kLower = 402;
constexpr int kDigits = 403;
constexpr int kLabel = 404;

TEST_F(EditStylesTest, CaseAndDigitStylesApplyAsTheUserTypes)
{
    DialogTemplate t{.id = kStyledDialog, .caption = u"Styles", .width = 200, .height = 80};
    t.controls = {
        EditText(kUpper, 4, 4, 100, 12, ES_UPPERCASE | ES_AUTOHSCROLL),
        LText(kLabel, u"&Lower:", 4, 20, 30, 8),
        EditText(kLower, 40, 20, 100, 12, ES_LOWERCASE | ES_AUTOHSCROLL),
        EditText(kDigits, 4, 36, 100, 12, ES_NUMBER),
    };
    RegisterDialogTemplate(std::move(t));
    CDialogEx dialog(kStyledDialog);
    ASSERT_TRUE(dialog.CreateFromTemplate());
    Settle();
    for (const auto& [id, typed, shown] :
         {std::tuple{kUpper, "msft Inc", "MSFT INC"}, std::tuple{kLower, "MiXeD", "mixed"},
          std::tuple{kDigits, "4a5.6", "456"}})
    {
        auto* edit = qobject_cast<QLineEdit*>(Widget(dialog, id));
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, typed);
        EXPECT_EQ(edit->text(), QString(shown)); // on screen at once
        Settle();
        EXPECT_EQ(dialog.GetDlgItem(id)->GetWindowText(), QString(shown).toStdU16String());
    }
    // A label's "&" letter with Alt moves the focus to the field after it.
    SetFocus(dialog.GetDlgItem(kDigits)->Handle());
    Settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    Settle();
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(kLower)->Handle());
    EXPECT_TRUE(Widget(dialog, kLower)->hasFocus());
    EXPECT_EQ(dialog.GetDlgItem(kLower)->GetWindowText(), u"mixed"); // no "l" typed
    dialog.Destroy();
}

} // namespace
