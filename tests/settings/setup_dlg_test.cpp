// The Setup dialog driven through its own controls: what it shows, what
// "OK" checks, stores and writes to the settings file, and that every other
// way out changes nothing.
#include "settings/setup_dlg.h"

#include "platform/profile/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/scripted_prompter.h"
#include "platform/ui/ui_task.h"
#include "res/brindle_resources.h"
#include "res/resource.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

using namespace platform;
using testing_support::TempDir;

namespace
{

constexpr std::u16string_view kRoot = u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle";

class SetupTest : public ::testing::Test
{
protected:
    SetupTest()
    {
        LoadBrindleResources();
        store = std::make_unique<ProfileStore>(dir / "Brindle.reg", std::u16string(kRoot));
        settings = ReadAppSettings(*store);
    }

    // Opens the dialog on the current settings (without a modal loop: the
    // test is the user).
    void Open()
    {
        dialog = std::make_unique<CSetUp>(settings, *store);
        ASSERT_TRUE(dialog->CreateFromTemplate());
    }

    CEdit& Edit(int id) { return *dialog->GetControl<CEdit>(id); }
    CButton& Button(int id) { return *dialog->GetControl<CButton>(id); }
    CComboBox& Combo() { return *dialog->GetControl<CComboBox>(IDC_TOP_SOURCE); }

    // The user replaces the whole text of an edit.
    void Type(int id, std::u16string_view text)
    {
        CEdit& edit = Edit(id);
        SetFocus(edit.Handle());
        edit.SetSel(0, -1);
        if (text.empty())
            PressKey(VK_DELETE, 0, edit.Handle());
        else
            edit.TypeText(text);
    }

    std::string FileText() const
    {
        return dir.Exists("Brindle.reg") ? dir.Read("Brindle.reg") : "";
    }

    // The settings as a fresh start of the program reads them.
    AppSettings Reread() const
    {
        ProfileStore again(dir / "Brindle.reg", std::u16string(kRoot));
        return ReadAppSettings(again);
    }

    TempDir dir;
    std::unique_ptr<ProfileStore> store;
    AppSettings settings;
    ScriptedPrompter prompter;
    std::unique_ptr<CSetUp> dialog;
};

TEST_F(SetupTest, OpeningShowsTheSettings)
{
    settings.fhApiKey = u"fh-key";
    settings.avApiKey = u"av-key";
    settings.showErrors = 1;
    settings.tickersOnStart = 0;
    settings.avWaitSecs = 120;
    settings.avPacingMs = 500;
    settings.avShowDetail = 1;
    settings.keepRecent = 1;
    settings.topSource = 1;
    settings.topSymbols = {u"^DJI", u"^NDX", u"SPY"};
    Open();
    EXPECT_EQ(Edit(IDC_FH_APIKEY).GetWindowText(), u"fh-key");
    EXPECT_EQ(Edit(IDC_AV_APIKEY).GetWindowText(), u"av-key");
    EXPECT_FALSE(Edit(IDC_FH_APIKEY).GetStyle() & ES_PASSWORD);
    EXPECT_EQ(Button(IDC_SHOW_ERRORS).GetCheck(), BST_CHECKED);
    EXPECT_EQ(Button(IDC_TICKERS_ON_START).GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Edit(IDC_WAIT_SECS).GetWindowText(), u"120");
    EXPECT_EQ(Edit(IDC_PACING).GetWindowText(), u"500");
    EXPECT_EQ(Button(IDC_SHOW_DETAIL).GetCheck(), BST_CHECKED);
    EXPECT_EQ(Button(IDC_KEEP_RECENT).GetCheck(), BST_CHECKED);
    EXPECT_FALSE(Button(IDC_KEEP_RECENT).IsWindowVisible());
    EXPECT_EQ(Combo().GetCount(), 2);
    EXPECT_EQ(Combo().GetLBText(0), u"FinnHub");
    EXPECT_EQ(Combo().GetLBText(1), u"AlphaVantage");
    EXPECT_EQ(Combo().GetCurSel(), 1);
    EXPECT_EQ(Edit(IDC_TOP_SYMBOL_1).GetWindowText(), u"^DJI");
    EXPECT_EQ(Edit(IDC_TOP_SYMBOL_2).GetWindowText(), u"^NDX");
    EXPECT_EQ(Edit(IDC_TOP_SYMBOL_3).GetWindowText(), u"SPY");
    // The allowances of a first start.
    EXPECT_EQ(Edit(IDC_FH_PER_MINUTE).GetWindowText(), u"60");
    EXPECT_EQ(Edit(IDC_AV_PER_DAY).GetWindowText(), u"25");
}

// What the user types into one number edit and what "OK" makes of it: the
// value stored, or the message shown.
struct NumberCase
{
    const char* name;
    int control;
    std::u16string typed;
    int stored;             // when accepted
    std::u16string message; // when refused
};

void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << c.name;
}

class SetupNumberTest : public SetupTest, public ::testing::WithParamInterface<NumberCase>
{
};

TEST_P(SetupNumberTest, OkStoresOrRefusesWithItsMessage)
{
    const NumberCase& c = GetParam();
    Open();
    const AppSettings before = settings;
    Type(IDC_FH_APIKEY, u"new-key");
    Type(c.control, c.typed);
    Button(IDOK).Click();
    if (c.message.empty())
    {
        EXPECT_TRUE(prompter.Boxes().empty());
        EXPECT_TRUE(dialog->IsEnded());
        EXPECT_EQ(dialog->Result(), IDOK);
        const int AppSettings::*field = c.control == IDC_WAIT_SECS       ? &AppSettings::avWaitSecs
                                        : c.control == IDC_PACING        ? &AppSettings::avPacingMs
                                        : c.control == IDC_FH_PER_MINUTE ? &AppSettings::fhPerMinute
                                                                         : &AppSettings::avPerDay;
        EXPECT_EQ(settings.*field, c.stored);
        EXPECT_EQ(Reread().*field, c.stored);
        EXPECT_EQ(settings.fhApiKey, u"new-key");
        return;
    }
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, c.message);
    EXPECT_FALSE(dialog->IsEnded());
    EXPECT_EQ(GetFocus(), Edit(c.control).Handle());
    EXPECT_EQ(Edit(c.control).GetSel(),
              (std::pair{0, static_cast<int>(Edit(c.control).GetWindowText().size())}));
    // Nothing changed, in memory or on disk.
    EXPECT_EQ(settings.fhApiKey, before.fhApiKey);
    EXPECT_EQ(settings.avWaitSecs, before.avWaitSecs);
    EXPECT_EQ(settings.avPacingMs, before.avPacingMs);
    EXPECT_EQ(settings.fhPerMinute, before.fhPerMinute);
    EXPECT_EQ(settings.avPerDay, before.avPerDay);
    EXPECT_FALSE(dir.Exists("Brindle.reg"));
}

INSTANTIATE_TEST_SUITE_P(
    Setup, SetupNumberTest,
    ::testing::Values(
        NumberCase{"timeout_0", IDC_WAIT_SECS, u"0", 0, u""},
        NumberCase{"timeout_600", IDC_WAIT_SECS, u"600", 600, u""},
        NumberCase{"timeout_601", IDC_WAIT_SECS, u"601", 0, u"Enter an integer between 0 and 600."},
        NumberCase{"timeout_15_seconds", IDC_WAIT_SECS, u"15 seconds", 15, u""},
        NumberCase{"timeout_empty", IDC_WAIT_SECS, u"", 0, u"Enter an integer."},
        NumberCase{"timeout_minus_1", IDC_WAIT_SECS, u"-1", 0,
                   u"Enter an integer between 0 and 600."},
        NumberCase{"pacing_6000", IDC_PACING, u"6000", 6000, u""},
        NumberCase{"pacing_6001", IDC_PACING, u"6001", 0, u"Enter an integer between 0 and 6000."},
        NumberCase{"pacing_minus_1", IDC_PACING, u"-1", 0, u"Enter an integer between 0 and 6000."},
        NumberCase{"pacing_words", IDC_PACING, u"fast", 0, u"Enter an integer."},
        // The services' allowances: 0 is no limit.
        NumberCase{"finnhub_per_minute_0", IDC_FH_PER_MINUTE, u"0", 0, u""},
        NumberCase{"finnhub_per_minute_300", IDC_FH_PER_MINUTE, u"300", 300, u""},
        NumberCase{"finnhub_per_minute_10001", IDC_FH_PER_MINUTE, u"10001", 0,
                   u"Enter an integer between 0 and 10000."},
        NumberCase{"finnhub_per_minute_minus_1", IDC_FH_PER_MINUTE, u"-1", 0,
                   u"Enter an integer between 0 and 10000."},
        NumberCase{"alphavantage_per_day_10000", IDC_AV_PER_DAY, u"10000", 10000, u""},
        NumberCase{"alphavantage_per_day_empty", IDC_AV_PER_DAY, u"", 0, u"Enter an integer."},
        NumberCase{"alphavantage_per_day_minus_1", IDC_AV_PER_DAY, u"-1", 0,
                   u"Enter an integer between 0 and 10000."}),
    [](const ::testing::TestParamInfo<NumberCase>& p) { return p.param.name; });

// The allowance labels' marked letters reach their edits from anywhere.
TEST_F(SetupTest, AllowanceFieldsAnswerTheirMnemonics)
{
    Open();
    SetFocus(Edit(IDC_FH_APIKEY).Handle());
    PressKey('A', MOD_ALT);
    EXPECT_EQ(GetFocus(), Edit(IDC_AV_PER_DAY).Handle());
    PressKey('F', MOD_ALT);
    EXPECT_EQ(GetFocus(), Edit(IDC_FH_PER_MINUTE).Handle());
}

TEST_F(SetupTest, TimeoutIsCheckedBeforePacingAndTheFirstRefusalStops)
{
    Open();
    Type(IDC_WAIT_SECS, u"");
    Type(IDC_PACING, u"9999");
    Button(IDOK).Click();
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, u"Enter an integer.");
    EXPECT_EQ(GetFocus(), Edit(IDC_WAIT_SECS).Handle());

    // Put right, the next "OK" finds the pacing.
    Type(IDC_WAIT_SECS, u"30");
    Button(IDOK).Click();
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[1].text, u"Enter an integer between 0 and 6000.");
    EXPECT_EQ(GetFocus(), Edit(IDC_PACING).Handle());
    EXPECT_EQ(settings.avWaitSecs, 120);
}

TEST_F(SetupTest, OkStoresEveryControlAndWritesTheFile)
{
    settings.topSource = 5; // no item selected
    settings.folio = 3;
    settings.dataSource = 1;
    Open();
    EXPECT_EQ(Combo().GetCurSel(), CB_ERR);
    Type(IDC_FH_APIKEY, u" fh key ");
    Type(IDC_AV_APIKEY, u"AV");
    Button(IDC_SHOW_ERRORS).Click(); // was ticked by default
    Button(IDC_TICKERS_ON_START).Click();
    Type(IDC_WAIT_SECS, u"45");
    Type(IDC_PACING, u"250");
    Button(IDC_SHOW_DETAIL).Click();
    Type(IDC_TOP_SYMBOL_1, u"^dji");
    Type(IDC_TOP_SYMBOL_2, u"aapl");
    Type(IDC_TOP_SYMBOL_3, u"");
    Button(IDOK).Click();
    ASSERT_TRUE(dialog->IsEnded());
    EXPECT_TRUE(prompter.Boxes().empty());

    EXPECT_EQ(settings.fhApiKey, u"fh key"); // the blanks around it go, not the one inside
    EXPECT_EQ(settings.avApiKey, u"AV");
    EXPECT_EQ(settings.showErrors, 0);
    EXPECT_EQ(settings.tickersOnStart, 1);
    EXPECT_EQ(settings.avWaitSecs, 45);
    EXPECT_EQ(settings.avPacingMs, 250);
    EXPECT_EQ(settings.avShowDetail, 1);
    EXPECT_EQ(settings.keepRecent, 0);
    EXPECT_EQ(settings.topSource, -1);
    EXPECT_EQ(settings.topSymbols, (std::array<std::u16string, 3>{u"^DJI", u"AAPL", u""}));
    // Not the dialog's to change.
    EXPECT_EQ(settings.folio, 3);
    EXPECT_EQ(settings.dataSource, 1);
    EXPECT_EQ(settings.fhWaitSecs, 120);
    EXPECT_EQ(settings.fhPacingMs, 500);

    const AppSettings reread = Reread();
    EXPECT_EQ(reread.fhApiKey, u"fh key");
    EXPECT_EQ(reread.avWaitSecs, 45);
    EXPECT_EQ(reread.topSource, -1);
    EXPECT_EQ(reread.topSymbols[1], u"AAPL");

    // Every value the dialog edits is in the file, none it does not edit.
    const std::string file = FileText();
    for (const char* name :
         {"\"FH_Apikey\"", "\"AV_Apikey\"", "\"ShowErrors\"", "\"TickersOnStart\"",
          "\"AV_WaitSecs\"", "\"AV_Pacing\"", "\"AV_ShowDetail\"", "\"Keep_Recient\"",
          "\"TopSrcKey\"", "\"TopSymb1\"", "\"TopSymb2\"", "\"TopSymb3\"", "\"FH_PerMinute\"",
          "\"AV_PerDay\""})
        EXPECT_NE(file.find(name), std::string::npos) << name;
    EXPECT_EQ(file.find("\"Folio\""), std::string::npos);
    EXPECT_EQ(file.find("\"DataSrc\""), std::string::npos);
}

// Upper case as the 8-bit code page has it: a letter whose capital the code
// page lacks ("ÿ", "µ") stays, so that the stored symbol is the one sent.
TEST_F(SetupTest, IndexSymbolsAreUpperCasedWithinTheCodePage)
{
    Open();
    Type(IDC_TOP_SYMBOL_1, u"^d\u00FFi");
    Type(IDC_TOP_SYMBOL_2, u"\u00E9t\u00B5");
    Type(IDC_TOP_SYMBOL_3, u"\u00DFx");
    Button(IDOK).Click();
    ASSERT_TRUE(dialog->IsEnded());
    EXPECT_EQ(settings.topSymbols,
              (std::array<std::u16string, 3>{u"^D\u00FFI", u"\u00C9T\u00B5", u"\u00DFX"}));
    EXPECT_EQ(Reread().topSymbols[0], u"^D\u00FFI");
}

TEST_F(SetupTest, CheckBoxOutsideItsStatesShowsUntickedAndStoresZero)
{
    settings.avShowDetail = 7;
    settings.keepRecent = 1;
    Open();
    EXPECT_EQ(Button(IDC_SHOW_DETAIL).GetCheck(), BST_UNCHECKED);
    // The hidden box cannot be clicked: its value passes through.
    EXPECT_FALSE(Button(IDC_KEEP_RECENT).Click());
    Button(IDOK).Click();
    EXPECT_EQ(settings.avShowDetail, 0);
    EXPECT_EQ(settings.keepRecent, 1);
}

TEST_F(SetupTest, ChosenSourceIsStoredByIndex)
{
    Open();
    EXPECT_EQ(Combo().GetCurSel(), 0);
    Combo().ChooseItem(1);
    Button(IDOK).Click();
    EXPECT_EQ(settings.topSource, 1);
    EXPECT_EQ(Reread().topSource, 1);
}

// Every way out but "OK" leaves the settings and the file as they were,
// after every control was changed.
class SetupLeaveTest : public SetupTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SetupLeaveTest, ChangesNothing)
{
    store->WriteProfileString(settings_names::kSection, settings_names::kFhApiKey, u"kept");
    settings = ReadAppSettings(*store);
    const std::string fileBefore = FileText();
    Open();
    Type(IDC_FH_APIKEY, u"x");
    Type(IDC_AV_APIKEY, u"y");
    Button(IDC_SHOW_ERRORS).Click();
    Button(IDC_TICKERS_ON_START).Click();
    Type(IDC_WAIT_SECS, u"1");
    Type(IDC_PACING, u"2");
    Button(IDC_SHOW_DETAIL).Click();
    Combo().ChooseItem(1);
    Type(IDC_TOP_SYMBOL_1, u"a");
    Type(IDC_TOP_SYMBOL_2, u"b");
    Type(IDC_TOP_SYMBOL_3, u"c");

    const std::string way = GetParam();
    if (way == "Cancel")
        Button(IDCANCEL).Click();
    else if (way == "Escape")
        PressKey(VK_ESCAPE, 0, Edit(IDC_TOP_SYMBOL_3).Handle());
    else
        SendMessage(dialog->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(dialog->IsEnded());
    EXPECT_EQ(dialog->Result(), IDCANCEL);
    EXPECT_EQ(settings.fhApiKey, u"kept");
    EXPECT_EQ(settings.avApiKey, u"");
    EXPECT_EQ(settings.showErrors, 1);
    EXPECT_EQ(settings.avWaitSecs, 120);
    EXPECT_EQ(settings.topSource, 0);
    EXPECT_EQ(settings.topSymbols[0], u"");
    EXPECT_EQ(FileText(), fileBefore);
}

INSTANTIATE_TEST_SUITE_P(Setup, SetupLeaveTest, ::testing::Values("Cancel", "Escape", "CloseBox"));

// The keys are never shown in a message nor written to standard error,
// whatever the dialog reports.
TEST_F(SetupTest, KeysNeverReachAMessageOrStandardError)
{
    Open();
    Type(IDC_FH_APIKEY, u"SECRET-FH-1234");
    Type(IDC_AV_APIKEY, u"SECRET-AV-5678");
    Type(IDC_WAIT_SECS, u"none");
    ::testing::internal::CaptureStderr();
    Button(IDOK).Click();
    Type(IDC_WAIT_SECS, u"10");
    Button(IDOK).Click();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("SECRET"), std::string::npos);
    for (const auto& box : prompter.Boxes())
        EXPECT_EQ(box.text.find(u"SECRET"), std::u16string::npos);
    EXPECT_EQ(settings.fhApiKey, u"SECRET-FH-1234");
}

// A key pasted with blanks or line breaks around it is stored without
// them, in memory and in the file; what is inside the key stays.
TEST_F(SetupTest, KeysAreStoredWithoutTheBlanksAroundThem)
{
    struct Case
    {
        const char* name;
        std::u16string held; // the field's text when OK is pressed
        std::u16string stored;
    };
    const Case cases[] = {
        {"blanks", u"  c1a2b3  ", u"c1a2b3"},
        {"line breaks", u"\r\nc1a2b3\r\n", u"c1a2b3"},
        {"tab and no-break space", u"\tc1a2b3\u00A0", u"c1a2b3"},
        {"zero-width space and byte order mark", u"\uFEFFc1a2b3\u200B", u"c1a2b3"},
        {"a blank inside stays", u" c1 a2 ", u"c1 a2"},
        {"blanks only", u" \t ", u""},
        {"nothing to trim", u"c1a2b3", u"c1a2b3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open();
        Edit(IDC_FH_APIKEY).SetWindowText(c.held);
        Edit(IDC_AV_APIKEY).SetWindowText(c.held);
        Button(IDOK).Click();
        ASSERT_TRUE(dialog->IsEnded());
        EXPECT_EQ(settings.fhApiKey, c.stored);
        EXPECT_EQ(settings.avApiKey, c.stored);
        EXPECT_EQ(Reread().fhApiKey, c.stored);
        EXPECT_EQ(Reread().avApiKey, c.stored);
    }

    // Pasted with Ctrl+V: the line break before the key does not empty the
    // field, the blank after it is not stored.
    Open();
    SetClipboardText(u"\r\nc1a2b3 \r\n");
    SetFocus(Edit(IDC_FH_APIKEY).Handle());
    PressKey('A', MOD_CONTROL);
    PressKey('V', MOD_CONTROL);
    Button(IDOK).Click();
    EXPECT_EQ(settings.fhApiKey, u"c1a2b3");
    EmptyClipboard();
}

// Opened for a key, Setup puts the focus in that key's field with its text
// chosen, so that a paste replaces it; under each key field it says where
// a free key comes from.
TEST_F(SetupTest, KeyFieldsCanBeFocusedOnOpenAndSayWhereFreeKeysAre)
{
    settings.fhApiKey = u"old-fh";
    settings.avApiKey = u"old-av";
    for (int field : {IDC_FH_APIKEY, IDC_AV_APIKEY})
    {
        SCOPED_TRACE(field);
        dialog = std::make_unique<CSetUp>(settings, *store);
        dialog->FocusOnOpen(field);
        ASSERT_TRUE(dialog->CreateFromTemplate());
        EXPECT_EQ(GetFocus(), Edit(field).Handle());
        EXPECT_EQ(Edit(field).GetSel(), (std::pair<int, int>{0, 6}));
    }
    struct Hint
    {
        int id;
        int field;
        std::u16string_view text;
    };
    for (const Hint& hint :
         {Hint{IDC_FH_KEY_HINT, IDC_FH_APIKEY, u"Free key: finnhub.io/register"},
          Hint{IDC_AV_KEY_HINT, IDC_AV_APIKEY, u"Free key: alphavantage.co/support/#api-key"}})
    {
        Window* shown = dialog->GetDlgItem(hint.id);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetWindowText(), hint.text);
        EXPECT_TRUE(shown->IsWindowVisible());
        // Right under its own field.
        const RECT field = Edit(hint.field).GetWindowRect();
        const RECT under = shown->GetWindowRect();
        EXPECT_GE(under.top, field.bottom);
        EXPECT_LT(under.top - field.bottom, field.Height());
        EXPECT_EQ(under.left, field.left);
    }
}

// Run modally as the main window does: OK returns IDOK, the settings file
// holds the new values.
TEST_F(SetupTest, ModalRunEndsOnOk)
{
    CSetUp modal(settings, *store);
    PostTask(
        [&]
        {
            auto* wait = modal.GetControl<CEdit>(IDC_WAIT_SECS);
            SetFocus(wait->Handle());
            wait->SetSel(0, -1);
            wait->TypeText(u"33");
            PressKey(VK_RETURN, 0, wait->Handle());
        });
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(settings.avWaitSecs, 33);
    EXPECT_EQ(Reread().avWaitSecs, 33);
}

} // namespace

namespace
{

TEST_F(SetupTest, QuoteAgeAndAutoRefreshMinutes)
{
    // Defaults: stale after 20 minutes, auto-refresh off.
    Open();
    EXPECT_EQ(Edit(IDC_STALE_MINUTES).GetWindowText(), u"20");
    EXPECT_EQ(Edit(IDC_AUTO_REFRESH_MINS).GetWindowText(), u"0");

    struct Case
    {
        const char16_t* stale;
        const char16_t* every;
        const char16_t* message; // nullptr: taken
    };
    const Case cases[] = {
        {u"0", u"5", u"Enter an integer between 1 and 1440."},
        {u"30", u"1441", u"Enter an integer between 0 and 1440."},
        {u"30", u"5", nullptr},
    };
    for (const Case& c : cases)
    {
        prompter.Clear();
        if (!dialog || dialog->IsEnded())
            Open();
        Type(IDC_STALE_MINUTES, c.stale);
        Type(IDC_AUTO_REFRESH_MINS, c.every);
        Button(IDOK).Click();
        if (c.message)
        {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(prompter.Boxes()[0].text, c.message);
            EXPECT_EQ(settings.staleMinutes, 20);
            continue;
        }
        EXPECT_TRUE(prompter.Boxes().empty());
        EXPECT_EQ(settings.staleMinutes, 30);
        EXPECT_EQ(settings.autoRefreshMins, 5);
        EXPECT_EQ(Reread().staleMinutes, 30);
        EXPECT_EQ(Reread().autoRefreshMins, 5);
    }
}

} // namespace
// "Colours" shows the stored choice (anything but 1 as the first) and
// stores the chosen one with the other settings; Cancel keeps it.
TEST_F(SetupTest, ColoursChoiceIsShownAndStored)
{
    const auto colours = [&] { return dialog->GetControl<CComboBox>(IDC_COLOURS); };
    struct Case
    {
        int stored;
        int shown;
        int chosen;
    };
    for (const Case c : {Case{0, 0, 1}, Case{1, 1, 0}, Case{7, 0, 1}, Case{-1, 0, 0}})
    {
        SCOPED_TRACE(c.stored);
        settings.colours = c.stored;
        Open();
        ASSERT_NE(colours(), nullptr);
        EXPECT_EQ(colours()->GetCount(), 2);
        EXPECT_EQ(colours()->GetCurSel(), c.shown);
        colours()->ChooseItem(c.chosen);
        Button(IDOK).Click();
        ASSERT_TRUE(dialog->IsEnded());
        EXPECT_EQ(settings.colours, c.chosen);
        EXPECT_EQ(Reread().colours, c.chosen);
        EXPECT_NE(FileText().find("\"Colours\"=dword:0000000" + std::to_string(c.chosen)),
                  std::string::npos);
    }
    settings.colours = 1;
    Open();
    colours()->ChooseItem(0);
    Button(IDCANCEL).Click();
    EXPECT_EQ(settings.colours, 1);
}
