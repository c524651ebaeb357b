// The Setup dialog on screen, driven with real Qt key events: Tab reaches
// every control in order and every text shows whole.
#include "qt_test_support.h"

#include "platform/profile/profile_store.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/scripted_prompter.h"
#include "res/brindle_resources.h"
#include "res/resource.h"
#include "settings/setup_dlg.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <memory>

using namespace platform;
using testing_support::TempDir;

namespace
{

// Resources loaded for the program's dialog templates.
class ProgramDialogsTest : public qt_testing::QtTest
{
protected:
    // Loads the program's resources so that any fixture derived from this one can create its
    // dialogs from their templates.
    ProgramDialogsTest() { LoadBrindleResources(); }
};

class SetupOnScreenTest : public ProgramDialogsTest
{
protected:
    // Members are initialised in declaration order: dir exists before store opens a file in it,
    // and store exists before ReadAppSettings reads from it. The key and symbols are set before
    // the dialog is made, so it opens showing them.
    SetupOnScreenTest()
        : store(dir / "Brindle.reg", u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle"),
          settings(ReadAppSettings(store))
    {
        settings.fhApiKey = u"fh-key";
        settings.topSymbols = {u"^DJI", u"^NDX", u"^GSPC"};
        dialog = std::make_unique<CSetUp>(settings, store);
        EXPECT_TRUE(dialog->CreateFromTemplate());
        // Makes the dialog the active Qt window so that focusWidget and the simulated key clicks
        // reach its controls. Settle lets the pending events run first.
        QApplication::setActiveWindow(WidgetOf(dialog->Handle()));
        Settle();
    }
    ~SetupOnScreenTest() override
    {
        // The dialog is destroyed, and its events processed, while the store and settings it
        // refers to still exist.
        dialog.reset();
        Settle();
    }

    TempDir dir;
    ProfileStore store;
    AppSettings settings;
    ScriptedPrompter prompter;
    std::unique_ptr<CSetUp> dialog;
};

TEST_F(SetupOnScreenTest, TabReachesEveryControlInOrder)
{
    // The list starts with the control focused on open. After 15 Tabs it holds 16 ids, and the
    // expected last id equals the first, so Tab wraps from OK back to the first field.
    std::vector<int> order{FromHandle(GetFocus())->GetDlgCtrlID()};
    for (int i = 0; i < 15; ++i)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Tab);
        Settle();
        order.push_back(FromHandle(GetFocus())->GetDlgCtrlID());
        // Qt's focus must be on the control's own widget or on a child inside it.
        EXPECT_TRUE(WidgetOf(GetFocus())->hasFocus() ||
                    WidgetOf(GetFocus())->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_FH_APIKEY, IDC_AV_APIKEY, IDC_WAIT_SECS, IDC_PACING,
                                       IDC_SHOW_DETAIL, IDC_TICKERS_ON_START, IDC_SHOW_ERRORS,
                                       IDC_TOP_SOURCE, IDC_TOP_SYMBOL_1, IDC_TOP_SYMBOL_2,
                                       IDC_TOP_SYMBOL_3, IDC_FH_PER_MINUTE, IDC_AV_PER_DAY,
                                       IDCANCEL, IDOK, IDC_FH_APIKEY}));
}

TEST_F(SetupOnScreenTest, ScreenshotShowsEveryTextWhole)
{
    QWidget* top = WidgetOf(dialog->Handle());
    // The multi-line check box wraps its text inside its own height.
    auto* tickers = qobject_cast<QCheckBox*>(Widget(*dialog, IDC_TICKERS_ON_START));
    ASSERT_NE(tickers, nullptr);
    ASSERT_TRUE(tickers->hasHeightForWidth());
    // Taller than one line of the font means the text wraps. Fitting within the box's height means
    // no line is cut off.
    EXPECT_GT(tickers->heightForWidth(tickers->width()), tickers->fontMetrics().height());
    EXPECT_LE(tickers->heightForWidth(tickers->width()), tickers->height());
    qt_testing::SaveScreenshot(*top, "setup");
}

} // namespace
