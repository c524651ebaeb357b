// A new user's first start on screen (Qt, offscreen) against quotesim: from
// an empty data folder through the offer, Setup and Portfolio Config to a
// grid of quotes, a picture of every step.
#include "../main_dialog_fixture.h"
#include "mainwnd/first_steps.h"
#include "platform/ui/active_window.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_view.h"
#include "portfolio/folio_edit_dlg.h"
#include "qt_test_support.h"
#include "settings/setup_dlg.h"
#include "support/quotesim_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

using namespace platform;
using namespace mainwnd_testing;

namespace
{

class FirstRunQtTest : public qt_testing::QtTest
{
protected:
    void ClickOnScreen(const Window& dialog, int id)
    {
        auto* button = qobject_cast<QPushButton*>(Widget(dialog, id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The empty grid's text, and why it does not fit the grid's body.
    std::string EmptyTextMisfit()
    {
        auto& grid = dynamic_cast<CListCtrl&>(d.Item(IDC_QUOTE_GRID));
        const std::u16string text = grid.GetEmptyText();
        if (text.empty())
            return "no text";
        const RECT client = grid.GetClientRect();
        const QRect body(0, grid.HeaderHeight(), client.Width(),
                         client.Height() - grid.HeaderHeight());
        return qt_testing::Misfit(*WidgetOf(grid.Handle()), body, QString::fromStdU16String(text),
                                  false);
    }

    // Steps a user takes in the modal dialogs to come, each run once its
    // dialog is the active window, one step a tick.
    struct Step
    {
        std::function<bool(Window& active)> ready;
        std::function<void(Window& active)> act;
    };
    void Drive(std::vector<Step> steps)
    {
        pending = std::move(steps);
        QObject::connect(&driver, &QTimer::timeout,
                         [this]
                         {
                             Window* active = FromHandle(GetActiveWindow());
                             if (pending.empty() || !active || !pending.front().ready(*active))
                                 return;
                             const Step step = pending.front();
                             pending.erase(pending.begin());
                             step.act(*active);
                         });
        driver.start(30);
    }
    template <class T> static std::function<bool(Window&)> Is()
    {
        return [](Window& active) { return dynamic_cast<T*>(&active) != nullptr; };
    }

    testing_support::SimEnvironment sim;
    MainDialogHarness d;
    QTimer driver;
    std::vector<Step> pending;
};

TEST_F(FirstRunQtTest, FromAnEmptyFolderToQuotes)
{
    // A fresh account: no settings file, no portfolios.txt, the settings'
    // defaults.
    ASSERT_FALSE(d.dir.Exists("Brindle.reg"));
    ASSERT_FALSE(d.dir.Exists("portfolios.txt"));
    d.settings = ReadAppSettings(AppProfile());
    d.Open();
    QWidget* top = WidgetOf(d.dialog->Handle());
    ASSERT_NE(top, nullptr);
    Settle();

    // The empty grid says what to do, in two lines that fit the grid at the
    // window's first (and smallest) size, with and without a key.
    const std::u16string withoutKey = d.dialog->QuoteGrid().EmptyText();
    EXPECT_NE(withoutKey.find(u"\"Setup\""), std::u16string::npos);
    EXPECT_EQ(EmptyTextMisfit(), "");
    qt_testing::SaveScreenshot(*top, "first_run_1_empty_window");

    // The offer: "Enter API key..." opens Setup on the FinnHub key, where
    // the key is pasted with blanks around it.
    Drive({
        {Is<CFirstStepsDlg>(),
         [&](Window& offer)
         {
             qt_testing::SaveScreenshot(*WidgetOf(offer.Handle()), "first_run_2_offer");
             ClickOnScreen(offer, IDC_ENTER_API_KEY);
         }},
        {Is<CSetUp>(),
         [&](Window& setup)
         {
             // Made active as the window manager does.
             QApplication::setActiveWindow(WidgetOf(setup.Handle()));
             Settle();
             QWidget* keyField = Widget(setup, IDC_FH_APIKEY);
             EXPECT_EQ(QApplication::focusWidget(), keyField);
             QTest::keyClicks(keyField, "  fh-test-key  ");
             qt_testing::SaveScreenshot(*WidgetOf(setup.Handle()), "first_run_3_setup");
         }},
        {Is<CSetUp>(), [&](Window& setup) { ClickOnScreen(setup, IDOK); }},
    });
    d.dialog->OfferFirstSteps();
    EXPECT_EQ(d.settings.fhApiKey, u"fh-test-key");
    EXPECT_EQ(
        AppProfile().GetProfileInt(settings_names::kSection, settings_names::kFirstRunDone, 0), 1);
    Settle();
    const std::u16string withKey = d.dialog->QuoteGrid().EmptyText();
    EXPECT_EQ(withKey.find(u"\"Setup\""), std::u16string::npos);
    EXPECT_EQ(EmptyTextMisfit(), "");
    qt_testing::SaveScreenshot(*top, "first_run_4_key_entered");

    // "Edit": two symbols typed into new rows, then "Close".
    auto typeSymbol = [&](Window& folios, const char* symbol)
    {
        ClickOnScreen(folios, IDC_ADD_ROW);
        Settle();
        Window* editor = dynamic_cast<CFolioEditDlg&>(folios).rowGrid.OpenEditor();
        ASSERT_NE(editor, nullptr);
        auto* line = qobject_cast<QLineEdit*>(WidgetOf(editor->Handle()));
        ASSERT_NE(line, nullptr);
        QTest::keyClicks(line, symbol);
        QTest::keyClick(line, Qt::Key_Return);
    };
    Drive({
        {Is<CFolioEditDlg>(), [&](Window& folios) { typeSymbol(folios, "aapl"); }},
        {Is<CFolioEditDlg>(), [&](Window& folios) { typeSymbol(folios, "msft"); }},
        {Is<CFolioEditDlg>(),
         [&](Window& folios)
         {
             qt_testing::SaveScreenshot(*WidgetOf(folios.Handle()), "first_run_5_portfolio_config");
             ClickOnScreen(folios, IDOK);
         }},
    });
    ClickOnScreen(*d.dialog, IDC_EDIT_PORTFOLIOS);
    ASSERT_TRUE(d.RunUntil([&] { return d.dialog->QuoteGrid().GetItemCount() == 2; }));
    EXPECT_EQ(d.GridColumn(quote_grid::kSymbol), (std::vector<std::u16string>{u"AAPL", u"MSFT"}));
    EXPECT_TRUE(d.dir.Exists("portfolios.txt"));

    // "Price Refresh" brings the quotes.
    ClickOnScreen(*d.dialog, IDC_PRICE_REFRESH);
    ASSERT_TRUE(d.RunUntil([&] { return IsClockText(d.Text(IDC_STATUS)); }));
    d.RunFor(100); // let the screen catch up
    for (const std::u16string& last : d.GridColumn(quote_grid::kLast))
        EXPECT_NE(last, u"");
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(d.prompter.Boxes().empty());
    qt_testing::SaveScreenshot(*top, "first_run_6_quotes");
}

// A click on "Price Refresh" with nothing to ask for is answered on the
// status line, and the text shows whole there.
TEST_F(FirstRunQtTest, ARefreshWithoutSymbolsSaysWhyOnScreen)
{
    d.Open();
    for (int button : {IDC_PRICE_REFRESH, IDC_52W_REFRESH})
    {
        d.Item(IDC_STATUS).SetWindowText(u"");
        ClickOnScreen(*d.dialog, button);
        ASSERT_TRUE(d.RunUntil([&] { return d.Text(IDC_STATUS) == kNoSymbolsText; }));
    }
    Settle();
    QWidget* status = Widget(*d.dialog, IDC_STATUS);
    EXPECT_EQ(qt_testing::Misfit(*status, status->contentsRect(),
                                 QString::fromStdU16String(std::u16string(kNoSymbolsText)), false),
              "");
    qt_testing::SaveScreenshot(*status, "first_run_no_symbols_status");
}

} // namespace
