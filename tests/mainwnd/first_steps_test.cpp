// The way a new user is led to quotes: what an empty portfolio's grid says,
// and the offer made on the first start with what each answer opens.
#include "main_dialog_fixture.h"

#include "mainwnd/first_steps.h"
#include "platform/ui/active_window.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/input.h"
#include "platform/ui/list_view.h"
#include "platform/ui/ui_task.h"
#include "portfolio/folio_edit_dlg.h"
#include "settings/setup_dlg.h"

#include <algorithm>

using namespace platform;
using namespace mainwnd_testing;
namespace names = settings_names;

namespace
{

class FirstStepsTest : public MainDialogTest
{
protected:
    // What the grid shows while it has no rows; empty while it has some.
    std::u16string EmptyGridText()
    {
        return dynamic_cast<CListCtrl&>(Item(IDC_QUOTE_GRID)).GetEmptyText();
    }

    void ChooseSource(int source)
    {
        ASSERT_TRUE(dialog->GetControl<CComboBox>(IDC_DATA_SOURCE_COMBO)->ChooseItem(source));
    }

    // Runs `step` inside the modal loop of the next dialog of type T to
    // open (tasks posted before it opens are taken again until it has).
    template <class T> static void WhenOpen(std::function<void(T&)> step, int tries = 50)
    {
        PostTask(
            [step, tries]
            {
                if (auto* shown = dynamic_cast<T*>(FromHandle(GetActiveWindow())))
                    step(*shown);
                else if (tries > 0)
                    WhenOpen<T>(step, tries - 1);
                else
                    ADD_FAILURE() << "the dialog never opened";
            });
    }
};

// Two lines: symbols with "Edit", the key in "Setup" only while the chosen
// service has none (blanks are none), and the demo.
TEST_F(FirstStepsTest, AnEmptyPortfolioSaysWhatToDoNext)
{
    struct Case
    {
        const char* name;
        std::u16string fhKey;
        std::u16string avKey;
        int source;
        bool asksForKey;
    };
    const Case cases[] = {
        {"FinnHub with its key", u"fh", u"", 0, false},
        {"FinnHub without a key", u"", u"av", 0, true},
        {"FinnHub key of blanks", u" \r\n", u"av", 0, true},
        {"AlphaVantage without a key", u"fh", u"", 1, true},
        {"AlphaVantage with its key", u"", u"av", 1, false},
    };
    WritePortfolios({{}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings.fhApiKey = c.fhKey;
        settings.avApiKey = c.avKey;
        Open();
        ChooseSource(c.source);
        const std::u16string text = EmptyGridText();
        EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 1) << "two lines";
        EXPECT_NE(text.find(u"\"Edit\""), std::u16string::npos);
        EXPECT_NE(text.find(u"brindle --demo"), std::u16string::npos);
        EXPECT_EQ(text.find(u"\"Setup\"") != std::u16string::npos, c.asksForKey);
        EXPECT_EQ(text.find(u"There are no items"), std::u16string::npos);
        dialog.reset();
    }

    // Once a row exists the grid shows rows, and no advice.
    for (const std::vector<std::string>& rows :
         {std::vector<std::string>{"AAPL"}, std::vector<std::string>{"-- just a comment"}})
    {
        WritePortfolios({rows});
        Open();
        EXPECT_EQ(dialog->QuoteGrid().GetItemCount(), 1);
        EXPECT_EQ(EmptyGridText(), u"");
        dialog.reset();
    }
}

// A key entered in Setup changes the advice at once, without a refill of
// the grid; so does choosing the other service.
TEST_F(FirstStepsTest, TheAdviceFollowsTheKeyAndTheChosenService)
{
    settings.fhApiKey.clear();
    Open();
    EXPECT_NE(EmptyGridText().find(u"\"Setup\""), std::u16string::npos);
    WhenOpen<CSetUp>(
        [](CSetUp& setup)
        {
            setup.GetControl<CEdit>(IDC_FH_APIKEY)->SetWindowText(u"  fresh-key\r\n");
            ASSERT_TRUE(setup.GetControl<CButton>(IDOK)->Click());
        });
    Click(IDC_SETUP);
    EXPECT_EQ(settings.fhApiKey, u"fresh-key");
    EXPECT_EQ(EmptyGridText().find(u"\"Setup\""), std::u16string::npos);
    ChooseSource(1);
    settings.avApiKey.clear();
    ChooseSource(0);
    ChooseSource(1);
    EXPECT_NE(EmptyGridText().find(u"\"Setup\""), std::u16string::npos);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Every answer to the first-start offer is stored, so that it is never
// made again; each button opens what it names, the key field of the chosen
// service in focus.
TEST_F(FirstStepsTest, EachAnswerToTheOfferIsStoredAndOpensWhatItNames)
{
    enum class Opens
    {
        Nothing,
        SetupOnFinnHubKey,
        SetupOnAlphaVantageKey,
        PortfolioConfig
    };
    struct Case
    {
        const char* name;
        int source;
        std::function<void(CFirstStepsDlg&)> answer;
        Opens opens;
    };
    auto click = [](int id) {
        return [id](CFirstStepsDlg& offer) { ASSERT_TRUE(offer.GetControl<CButton>(id)->Click()); };
    };
    const Case cases[] = {
        {"Enter API key, FinnHub", 0, click(IDC_ENTER_API_KEY), Opens::SetupOnFinnHubKey},
        {"Enter API key, AlphaVantage", 1, click(IDC_ENTER_API_KEY), Opens::SetupOnAlphaVantageKey},
        {"Add symbols", 0, click(IDC_ADD_SYMBOLS), Opens::PortfolioConfig},
        {"Not now", 0, click(IDCANCEL), Opens::Nothing},
        {"Escape", 0, [](CFirstStepsDlg&) { PressKey(VK_ESCAPE, 0, GetFocus()); }, Opens::Nothing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings = TestSettings();
        SetAppProfile(
            std::make_unique<ProfileStore>(dir / (std::string(c.name) + ".reg"),
                                           u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle"));
        Open();
        ChooseSource(c.source);
        bool offered = false;
        WhenOpen<CFirstStepsDlg>(
            [&](CFirstStepsDlg& offer)
            {
                offered = true;
                EXPECT_EQ(offer.GetWindowText(), u"Welcome to Brindle");
                EXPECT_EQ(GetFocus(), offer.GetDlgItem(IDC_ENTER_API_KEY)->Handle());
                c.answer(offer);
            });
        Opens opened = Opens::Nothing;
        if (c.opens == Opens::PortfolioConfig)
            WhenOpen<CFolioEditDlg>(
                [&](CFolioEditDlg& folios)
                {
                    opened = Opens::PortfolioConfig;
                    ASSERT_TRUE(folios.GetControl<CButton>(IDOK)->Click());
                });
        else if (c.opens != Opens::Nothing)
            WhenOpen<CSetUp>(
                [&](CSetUp& setup)
                {
                    const HWND focus = GetFocus();
                    opened = focus == setup.GetDlgItem(IDC_FH_APIKEY)->Handle()
                                 ? Opens::SetupOnFinnHubKey
                             : focus == setup.GetDlgItem(IDC_AV_APIKEY)->Handle()
                                 ? Opens::SetupOnAlphaVantageKey
                                 : Opens::Nothing;
                    PressKey(VK_ESCAPE, 0, focus);
                });
        dialog->OfferFirstSteps();
        EXPECT_TRUE(offered);
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(AppProfile().GetProfileInt(names::kSection, names::kFirstRunDone, 0), 1);
        EXPECT_TRUE(
            ProfileStore(AppProfile().File(), u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle")
                .GetProfileInt(names::kSection, names::kFirstRunDone, 0) == 1)
            << "in the file";
        EXPECT_TRUE(prompter.Boxes().empty());
        dialog.reset();
    }
}

} // namespace
