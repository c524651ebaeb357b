// The main dialog: its template, start-up, choosers, menus, help, close
// steps and the messages it gives before any request (and on a close that
// cannot save the quotes one refresh brought from quotesim).
#include "main_dialog_fixture.h"

#include "platform/files/atomic_file.h"
#include "platform/ui/active_window.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/edit.h"
#include "platform/ui/input.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/ui_task.h"
#include "platform/ui/window_placement.h"
#include "portfolio/folio_edit_dlg.h"
#include "res/brindle_resources.h"
#include "settings/app_settings.h"
#include "settings/setup_dlg.h"
#include "support/quotesim_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace platform;
using namespace mainwnd_testing;
namespace names = settings_names;

namespace
{

ControlColours ColoursOf(CBrindleDlg& dialog, int id)
{
    return QueryControlColours(*dialog.GetDlgItem(id));
}

using BrindleDlgTest = MainDialogTest;

// The first start has no stored placement. The grid is sized from its own content width and row
// height, so the asserts below compare against the grid's own metrics rather than fixed pixel
// counts. The window's centre may differ from the work area's centre by one pixel, so each side's
// margin is checked to within 1.
TEST_F(BrindleDlgTest, OpensOnTemplate102CaptionedBrindle)
{
    Open();
    EXPECT_EQ(dialog->GetWindowText(), u"Brindle");
    // A first start (no stored placement): the template's 662 by 257 pixels
    // grown until the grid shows every column and twenty rows, centred in
    // the work area.
    const myGridCtrl& grid = dialog->QuoteGrid();
    const RECT gridRect = grid.GetWindowRect();
    EXPECT_EQ(gridRect.Width(), grid.ContentWidth() + GetSystemMetrics(SM_CXVSCROLL) + 2);
    EXPECT_EQ(gridRect.Height(), grid.HeaderHeight() + 20 * grid.RowHeight() + 2);
    const RECT r = dialog->GetWindowRect();
    const RECT area = GetScreenWorkArea();
    // The window's width outside the grid must equal the template's 662 pixels minus the
    // template's grid width. That grid width is the pixel distance between 7 and 432 dialog units.
    // So growing the grid adds exactly its growth to the window, and nothing more.
    EXPECT_EQ(r.Width() - gridRect.Width(),
              662 - (DialogUnitsToPixelsX(432) - DialogUnitsToPixelsX(7)));
    EXPECT_NEAR(r.left - area.left, area.right - r.right, 1);
    EXPECT_NEAR(r.top - area.top, area.bottom - r.bottom, 1);
    EXPECT_EQ(FindWindowByCaption(u"Brindle"), dialog->Handle());
    EXPECT_EQ(Text(IDC_INDEX_CAPTION_3), u" S&P 500:");
    EXPECT_NE(dialog->GetControl<myGridCtrl>(IDC_QUOTE_GRID), nullptr);
    EXPECT_NE(dialog->GetControl<CColorStatic>(IDC_INDEX_VALUE_2), nullptr);
    EXPECT_EQ(dialog->GetIcon(true), HICON{IDR_MAINFRAME});
    EXPECT_EQ(dialog->GetIcon(false), HICON{IDR_MAINFRAME});
    // WM_QUERYDRAGICON must hand back the same frame icon that was set as both the large and small
    // icon.
    EXPECT_EQ(SendMessage(dialog->Handle(), WM_QUERYDRAGICON, 0, 0), LRESULT{IDR_MAINFRAME});
}

TEST_F(BrindleDlgTest, ResizingGrowsTheGridAndKeepsSetupAtTheRightEdge)
{
    Open();
    const RECT grid = Item(IDC_QUOTE_GRID).GetWindowRect();
    const RECT setup = Item(IDC_SETUP).GetWindowRect();
    const RECT edit = Item(IDC_EDIT_PORTFOLIOS).GetWindowRect();
    // The original rectangle is kept so that each pass moves from it, not from the previous pass.
    // The first pass grows by 100 by 50. The second shrinks by 40 by 20.
    const RECT r = dialog->GetWindowRect();
    for (int grow : {100, -40})
    {
        dialog->MoveWindow(RECT{r.left, r.top, r.right + grow, r.bottom + grow / 2});
        const RECT newGrid = Item(IDC_QUOTE_GRID).GetWindowRect();
        EXPECT_EQ(newGrid.Width(), grid.Width() + grow);
        EXPECT_EQ(newGrid.Height(), grid.Height() + grow / 2);
        // Setup follows the right edge by the full width change and keeps its top. Edit keeps its
        // whole rectangle, so it is anchored top-left.
        EXPECT_EQ(Item(IDC_SETUP).GetWindowRect().left, setup.left + grow);
        EXPECT_EQ(Item(IDC_SETUP).GetWindowRect().top, setup.top);
        EXPECT_EQ(Item(IDC_EDIT_PORTFOLIOS).GetWindowRect(), edit);
    }
}

TEST_F(BrindleDlgTest, FirstStartWithoutFilesOrSettingsShowsTheDefaultPortfolio)
{
    // Settings are reset to their defaults, so nothing selects a portfolio or source.
    settings = AppSettings{};
    Open();
    // With no portfolios file, the store is seeded with one folio line named Default. The empty
    // grid shows that it holds no securities.
    EXPECT_EQ(store.folioLines, TextLines{"0|FOLIO|Default||"});
    EXPECT_FALSE(dir.Exists("portfolios.txt")); // memory only
    auto* folios = dialog->GetControl<CComboBox>(IDC_PORTFOLIO_COMBO);
    ASSERT_EQ(folios->GetCount(), 1);
    EXPECT_EQ(folios->GetLBText(0), u"Default");
    EXPECT_EQ(folios->GetCurSel(), 0);
    EXPECT_EQ(dialog->QuoteGrid().GetItemCount(), 0);

    auto* sources = dialog->GetControl<CComboBox>(IDC_DATA_SOURCE_COMBO);
    ASSERT_EQ(sources->GetCount(), 2);
    EXPECT_EQ(sources->GetLBText(0), u"FinnHub");
    EXPECT_EQ(sources->GetLBText(1), u"AlphaVantage  (5x/min)");
    EXPECT_EQ(sources->GetCurSel(), 0);

    EXPECT_EQ(Text(IDC_STATUS), u"");
    EXPECT_EQ(Text(IDC_REQUEST_TIME), u"");
    EXPECT_EQ(Text(IDC_INDEX_CAPTION_1), u" Dow Industrials:");
    EXPECT_EQ(Text(IDC_INDEX_CAPTION_2), u" Nasdaq 100:");
    EXPECT_EQ(Text(IDC_INDEX_CAPTION_3), u" S&P 500:");
    // Until the first refresh: the first value line ":" in red, the others
    // in black, every label on white.
    for (int id : {IDC_INDEX_VALUE_1, IDC_INDEX_VALUE_2, IDC_INDEX_VALUE_3})
    {
        EXPECT_EQ(Text(id), u":");
        EXPECT_EQ(ColoursOf(*dialog, id).text, id == IDC_INDEX_VALUE_1 ? kRed : kBlack);
    }
    for (int id : {IDC_INDEX_CAPTION_1, IDC_INDEX_CAPTION_2, IDC_INDEX_CAPTION_3, IDC_INDEX_VALUE_1,
                   IDC_INDEX_VALUE_2, IDC_INDEX_VALUE_3, IDC_INDEX_TIME_1, IDC_INDEX_TIME_2,
                   IDC_INDEX_TIME_3})
    {
        const ControlColours colours = ColoursOf(*dialog, id);
        EXPECT_TRUE(colours.answered);
        EXPECT_EQ(colours.fill, kWhite) << id;
        EXPECT_EQ(colours.textBack, kWhite) << id;
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Three items are required so that the separator, Help and About can all be read from the end of
// the menu. This holds whatever the system menu held before.
TEST_F(BrindleDlgTest, SystemMenuGetsHelpAndAboutBelowASeparator)
{
    Open();
    CMenu* menu = dialog->GetSystemMenu(false);
    const int count = menu->GetMenuItemCount();
    ASSERT_GE(count, 3);
    EXPECT_EQ(menu->GetMenuItemID(count - 3), 0u); // the separator
    EXPECT_EQ(menu->GetMenuItemID(count - 2), IDM_HELP);
    EXPECT_EQ(menu->GetMenuString(count - 2, MF_BYPOSITION), u"Help...");
    EXPECT_EQ(menu->GetMenuItemID(count - 1), IDM_ABOUTBOX);
    EXPECT_EQ(menu->GetMenuString(count - 1, MF_BYPOSITION), u"&About Brindle...");

    // About runs its dialog modally; the user closes it.
    bool aboutShown = false;
    // ChooseSystemCommand blocks until the modal About box ends. The check and the Escape must
    // therefore run as a queued task inside that box's message loop.
    PostTask(
        [&]
        {
            aboutShown = FindWindowByCaption(u"About Brindle") != HWND{};
            PressKey(VK_ESCAPE, 0, GetActiveWindow());
        });
    EXPECT_TRUE(dialog->ChooseSystemCommand(IDM_ABOUTBOX));
    EXPECT_TRUE(aboutShown);
    EXPECT_TRUE(dialog->IsCreated());
    EXPECT_FALSE(dialog->IsEnded());
}

// F1 and "Help..." open Brindle.chm with the desktop's program; a help file
// that cannot be opened says nothing.
TEST_F(BrindleDlgTest, HelpOpensTheHelpFileFromF1AndTheSystemMenu)
{
    // A private bin directory holds a fake opener. It lets the test see which file the dialog asks
    // the desktop to open, without launching anything.
    const std::filesystem::path bin = dir / "bin";
    std::filesystem::create_directory(bin);
    {
        // The script appends its first argument to "opened" and exits with 3. The nonzero exit
        // shows that a failing opener still produces no message box.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\necho \"$1\" >> \"" << (dir / "opened").string() << "\"\nexit 3\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // The fake bin is put ahead of the existing PATH, so the dialog's opener finds the script
    // first.
    testing_support::ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));

    Open();
    // WM_HELP is what F1 sends. One opening comes from here and the second from the menu item, so
    // "opened" must end up with two lines.
    EXPECT_EQ(SendMessage(dialog->Handle(), WM_HELP, 0, 0), 0); // the handler returns false
    EXPECT_TRUE(dialog->ChooseSystemCommand(IDM_HELP));
    // The opener runs on its own; the dialog does not wait for it.
    EXPECT_TRUE(RunUntil([&] { return dir.Read("opened") == "Brindle.chm\nBrindle.chm\n"; }))
        << dir.Read("opened");
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Escape, the close box, Close in the system menu and Enter all close
// through the same steps: the placement is stored and nothing is asked.
// (Enter reaching the dialog as the OK command used to end it without
// either.)
TEST_F(BrindleDlgTest, EveryWayOfClosingStoresThePlacement)
{
    // Each case is a name for the trace and a way of closing a modal dialog.
    struct Case
    {
        const char* name;
        std::function<void(CBrindleDlg&)> close;
    };
    const Case cases[] = {
        {"escape", [](CBrindleDlg& d) { PressKey(VK_ESCAPE, 0, d.Handle()); }},
        {"close box", [](CBrindleDlg& d) { PostMessage(d.Handle(), WM_CLOSE, 0, 0); }},
        {"system menu", [](CBrindleDlg& d) { d.ChooseSystemCommand(SC_CLOSE); }},
        {"enter",
         [](CBrindleDlg& d) { PressKey(VK_RETURN, 0, d.GetDlgItem(IDC_QUOTE_GRID)->Handle()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stored placement is deleted first, so each case proves its own write rather than
        // reading a previous case's.
        AppProfile().DeleteSection(names::kPlacementSection);
        // A separate dialog is run modally, because the close must end DoModal with its result.
        CBrindleDlg modal(store, settings);
        RECT moved;
        // The task runs inside DoModal's loop. It moves the window by uneven offsets so the stored
        // rectangle cannot match a default one, then closes it.
        PostTask(
            [&]
            {
                const RECT r = modal.GetWindowRect();
                moved = RECT{r.left + 7, r.top + 9, r.right + 30, r.bottom + 20};
                modal.MoveWindow(moved);
                c.close(modal);
            });
        // Every route, Escape included, ends the modal run with IDOK.
        EXPECT_EQ(modal.DoModal(), IDOK);
        const auto bytes =
            AppProfile().GetProfileBinary(names::kPlacementSection, names::kPlacement);
        ASSERT_TRUE(bytes.has_value());
        // The stored placement is a 44-byte blob that WINDOWPLACEMENT::FromBytes reads back. Only
        // its normal position is compared.
        ASSERT_EQ(bytes->size(), 44u);
        EXPECT_EQ(WINDOWPLACEMENT::FromBytes(*bytes)->rcNormalPosition, moved);
        EXPECT_FALSE(dir.Exists("symboldata.txt")); // nothing arrived: nothing written
        EXPECT_TRUE(prompter.Boxes().empty());
    }
}

// Quotes that arrived but cannot be saved on close: the user is told which
// file and why, the close goes on, and the dialog says the save failed.
TEST_F(BrindleDlgTest, AFailedSaveOfTheQuotesIsToldOnClose)
{
    // The quote simulator environment serves the refresh request for this test.
    testing_support::SimEnvironment sim;
    WritePortfolios({{"AAPL"}});
    Open();
    Click(IDC_PRICE_REFRESH);
    // The test waits until quotes have arrived (the symbol data is dirty) and no FinnHub request
    // is still out. Only then is there something to save on close.
    ASSERT_TRUE(RunUntil([&] { return dialog->SymbolDataDirty() && !dialog->FinnHubPending(); }));
    // Boxes from the refresh are dropped, so only the close's message is counted.
    prompter.Clear();
    {
        // The fault fails only the write step, with ENOSPC. Every other save step returns 0, which
        // lets it go on. The fault lasts only for this block, around the close.
        const platform::ScopedSaveFault full(
            [](platform::SaveStep step) { return step == platform::SaveStep::write ? ENOSPC : 0; });
        Close();
    }
    EXPECT_TRUE(dialog->IsEnded());
    EXPECT_TRUE(dialog->SymbolDataSaveFailed());
    // The failed write leaves no symboldata.txt behind.
    EXPECT_FALSE(dir.Exists("symboldata.txt"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const std::u16string text = prompter.Boxes()[0].text;
    const std::string path = (dir / "symboldata.txt").string();
    EXPECT_EQ(text, u"Unable to save the quote data to " +
                        std::u16string(path.begin(), path.end()) +
                        u": No space left on device (write).\nThe quotes received since the start "
                        u"are not kept.");
}

TEST_F(BrindleDlgTest, StoredPlacementIsRestoredNormalOrMaximised)
{
    Open();
    // The first-start window and grid widths are measured first. The dialog is then destroyed so
    // the next Open reads the stored placement.
    const int templateWidth = dialog->GetWindowRect().Width();
    const int gridWidth = Item(IDC_QUOTE_GRID).GetWindowRect().Width();
    dialog.reset();

    WINDOWPLACEMENT placement;
    placement.rcNormalPosition = RECT{40, 50, 840, 450};
    AppProfile().WriteProfileBinary(names::kPlacementSection, names::kPlacement,
                                    placement.ToBytes());
    Open();
    EXPECT_EQ(dialog->GetWindowRect(), placement.rcNormalPosition);
    EXPECT_FALSE(dialog->IsZoomed());
    // The stored normal width is 840 − 40 = 800. The grid absorbs all of the difference from the
    // first-start width, as in the resize test.
    EXPECT_EQ(Item(IDC_QUOTE_GRID).GetWindowRect().Width(), gridWidth + 800 - templateWidth);
    dialog.reset();

    // With WPF_RESTORETOMAXIMIZED the same normal rectangle is stored, but the window opens zoomed
    // and fills the work area.
    placement.flags = WPF_RESTORETOMAXIMIZED;
    AppProfile().WriteProfileBinary(names::kPlacementSection, names::kPlacement,
                                    placement.ToBytes());
    Open();
    EXPECT_TRUE(dialog->IsZoomed());
    EXPECT_EQ(dialog->GetWindowRect(), GetScreenWorkArea());
}

// Every window stays inside the screen's work area: a first start on a
// small screen opens at the work area's size, a stored placement whose
// monitor is gone comes back onto the screen, one on the screen stays.
TEST_F(BrindleDlgTest, TheWindowOpensInsideTheWorkArea)
{
    struct Case
    {
        const char* name;
        std::optional<RECT> stored;
        RECT expected;
    };
    // A 700 by 450 work area, smaller than the dialog's first-start size.
    const RECT small{0, 0, 700, 450};
    const Case cases[] = {
        {"first start on a small screen", std::nullopt, small},
        {"stored on the screen", RECT{40, 50, 640, 400}, RECT{40, 50, 640, 400}},
        {"stored on a monitor to the right", RECT{1500, 100, 2100, 400}, RECT{100, 100, 700, 400}},
        {"stored above and left", RECT{-900, -500, -300, -100}, RECT{0, 0, 600, 400}},
        {"stored larger than the screen", RECT{-10, -10, 1200, 900}, small},
    };
    // The real work area is saved so it can be put back after the cases.
    const RECT before = GetScreenWorkArea();
    SetScreenWorkArea(small);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with no stored placement, then writes one only if the case has one.
        AppProfile().DeleteSection(names::kPlacementSection);
        if (c.stored)
        {
            WINDOWPLACEMENT placement;
            placement.rcNormalPosition = *c.stored;
            AppProfile().WriteProfileBinary(names::kPlacementSection, names::kPlacement,
                                            placement.ToBytes());
        }
        Open();
        EXPECT_EQ(dialog->GetWindowRect(), c.expected);
        dialog.reset();
    }
    SetScreenWorkArea(before);
}

TEST_F(BrindleDlgTest, ChoosersWriteTheirSettingsOnlyOnASelection)
{
    WritePortfolios({{"AAPL|100|first"}, {"IBM", "MSFT"}});
    // The out-of-range source is corrected to 0 in memory only. The missing section after Open
    // shows that start-up writes nothing to the profile.
    settings.dataSource = 7; // out of range: FinnHub, in memory only
    Open();
    EXPECT_EQ(settings.dataSource, 0);
    auto* folios = dialog->GetControl<CComboBox>(IDC_PORTFOLIO_COMBO);
    auto* sources = dialog->GetControl<CComboBox>(IDC_DATA_SOURCE_COMBO);
    EXPECT_EQ(sources->GetCurSel(), 0);
    EXPECT_FALSE(AppProfile().HasSection(names::kSection));

    // Typing into either edit field changes nothing.
    EXPECT_TRUE(folios->TypeText(u"Other1"));
    EXPECT_TRUE(sources->TypeText(u"AlphaVantage"));
    EXPECT_EQ(settings.folio, 0);
    EXPECT_EQ(settings.dataSource, 0);
    EXPECT_FALSE(AppProfile().HasSection(names::kSection));

    EXPECT_TRUE(folios->ChooseItem(1));
    EXPECT_EQ(settings.folio, 1);
    EXPECT_EQ(AppProfile().GetProfileInt(names::kSection, names::kFolio, -1), 1);
    // Choosing folio 1 refills the grid with that folio's two securities.
    EXPECT_EQ(GridColumn(quote_grid::kSymbol), (std::vector<std::u16string>{u"IBM", u"MSFT"}));

    // The same portfolio again: "Folio" is written, the grid is not refilled.
    AppProfile().WriteProfileInt(names::kSection, names::kFolio, 9);
    store.folioLines.push_back("1|SEC|ORCL||");
    // CBN_SELCHANGE is sent directly, so the unchanged selection still reports a change.
    SendMessage(dialog->Handle(), WM_COMMAND, MAKEWPARAM(IDC_PORTFOLIO_COMBO, CBN_SELCHANGE),
                static_cast<LPARAM>(folios->Handle().id));
    EXPECT_EQ(AppProfile().GetProfileInt(names::kSection, names::kFolio, -1), 1);
    // Two rows, not three, so ORCL was not loaded.
    EXPECT_EQ(dialog->QuoteGrid().GetItemCount(), 2);

    EXPECT_TRUE(sources->ChooseItem(1));
    EXPECT_EQ(settings.dataSource, 1);
    EXPECT_EQ(AppProfile().GetProfileInt(names::kSection, names::kDataSrc, -1), 1);
}

// The dialog run modally on top of the main window, as a T.
template <class T> T* ActiveDialog()
{
    // dynamic_cast gives null when the active window is not a T. The callers assert on that null.
    return dynamic_cast<T*>(FromHandle(GetActiveWindow()));
}

// "Edit" runs the Portfolio Config dialog; what it leaves behind (a new
// portfolio, chosen, saved) shows in the chooser and the grid.
TEST_F(BrindleDlgTest, EditRunsThePortfolioDialogThenRefreshesChooserAndGrid)
{
    WritePortfolios({{"AAPL"}});
    Open();
    bool ran = false;
    // Edit runs the Portfolio Config dialog modally. The task inside its loop adds a portfolio
    // with New and closes it with OK, which is labelled Close.
    PostTask(
        [&]
        {
            auto* folios = ActiveDialog<CFolioEditDlg>();
            ASSERT_NE(folios, nullptr);
            ran = true;
            ASSERT_TRUE(folios->GetControl<CButton>(IDC_FOLIO_NEW)->Click());
            ASSERT_TRUE(folios->GetControl<CButton>(IDOK)->Click());
        });
    Click(IDC_EDIT_PORTFOLIOS);
    EXPECT_TRUE(ran);
    // The new portfolio becomes the selection, at index 1. Its only row is the "- comment" line,
    // and it is saved to portfolios.txt in the FOLIO line format.
    EXPECT_EQ(settings.folio, 1);
    auto* folios = dialog->GetControl<CComboBox>(IDC_PORTFOLIO_COMBO);
    EXPECT_EQ(folios->GetCount(), 2);
    EXPECT_EQ(folios->GetCurSel(), 1);
    EXPECT_EQ(folios->GetLBText(1), u"NewFolio 2");
    EXPECT_EQ(AppProfile().GetProfileInt(names::kSection, names::kFolio, -1), 1);
    EXPECT_EQ(GridColumn(quote_grid::kSymbol), std::vector<std::u16string>{u"- comment"});
    EXPECT_EQ(GetFocus(), Item(IDC_QUOTE_GRID).Handle());
    EXPECT_TRUE(dir.Read("portfolios.txt").find("1|FOLIO|NewFolio 2||\n") != std::string::npos);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// "Setup" runs the Setup dialog; its settings are in memory and in the
// settings store at once, nothing else is refreshed, the grid has the focus.
TEST_F(BrindleDlgTest, SetupRunsTheSetupDialogAndOnlyMovesTheFocus)
{
    WritePortfolios({{"AAPL"}});
    Open();
    // The focus is first put on Refresh, so that the grid having it afterwards shows that Setup
    // moved it there.
    SetFocus(Item(IDC_PRICE_REFRESH).Handle());
    PostTask(
        [&]
        {
            auto* setup = ActiveDialog<CSetUp>();
            ASSERT_NE(setup, nullptr);
            auto* symbol = setup->GetControl<CEdit>(IDC_TOP_SYMBOL_1);
            symbol->SetSel(0, -1);
            // The symbol is typed in lower case. The Setup dialog stores it upper-cased, as
            // "^DJI", both in memory and in the profile.
            symbol->TypeText(u"^dji");
            ASSERT_TRUE(setup->GetControl<CButton>(IDOK)->Click());
        });
    Click(IDC_SETUP);
    EXPECT_EQ(settings.topSymbols[0], u"^DJI");
    EXPECT_EQ(AppProfile().GetProfileString(names::kSection, names::kTopSymb[0]), u"^DJI");
    EXPECT_EQ(GetFocus(), Item(IDC_QUOTE_GRID).Handle());
    // The first caption keeps its Dow Industrials text, so the index header was not refreshed.
    EXPECT_EQ(Text(IDC_INDEX_CAPTION_1), u" Dow Industrials:"); // nothing refreshed
    EXPECT_TRUE(prompter.Boxes().empty());

    // Cancelled, it changes nothing.
    PostTask([&] { PressKey(VK_ESCAPE, 0, GetFocus()); });
    Click(IDC_SETUP);
    EXPECT_EQ(settings.topSymbols[0], u"^DJI");
    EXPECT_EQ(GetFocus(), Item(IDC_QUOTE_GRID).Handle());
}

// Commands that stop before any request is made.
TEST_F(BrindleDlgTest, CommandsThatIssueNothing)
{
    // Each case gives the portfolio's rows, a settings change, the source chosen, the button
    // clicked, and the expected box and status texts.
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        std::function<void(AppSettings&)> configure;
        int source;
        int button;
        std::u16string message; // empty: none
        std::u16string status;
    };
    // The FinnHub key message differs by button. The price and 52-week buttons give fhKey, while
    // the index button gives fhKeyIndex, whose link has its scheme.
    const std::u16string fhKey =
        u"FinnHub API Key is Blank.  (use Setup)\n\nGet your Free Key at:\nfinnhub.io/register";
    const std::u16string fhKeyIndex = u"FinnHub API Key is Blank.  (use Setup)\n\nGet your Free "
                                      u"Key at:\nhttps://finnhub.io/register";
    const std::u16string avKey = u"AlphaVantage API Key is Blank.  (use Setup)\n\nGet your Free "
                                 u"Key at:\nhttps://www.alphavantage.co/support/#api-key";
    // Nothing to collect is never met with silence.
    const std::u16string noSymbols = u"No symbols in this portfolio: add some with Edit";
    auto blankFh = [](AppSettings& s) { s.fhApiKey.clear(); };
    auto blankAv = [](AppSettings& s) { s.avApiKey.clear(); };
    auto none = [](AppSettings&) {};
    const Case cases[] = {
        {"no rows", {}, none, 0, IDC_PRICE_REFRESH, u"", noSymbols},
        {"comment rows only", {"-Tech", "--"}, none, 1, IDC_PRICE_REFRESH, u"", noSymbols},
        {"comment rows, 52 weeks", {"-Tech"}, none, 0, IDC_52W_REFRESH, u"", noSymbols},
        {"no rows, 52 weeks, key blank", {}, blankFh, 0, IDC_52W_REFRESH, u"", noSymbols},
        {"52 weeks from AlphaVantage",
         {"AAPL"},
         none,
         1,
         IDC_52W_REFRESH,
         u"Data Source must be FunnHub for this.",
         u""},
        {"FinnHub key blank", {"AAPL"}, blankFh, 0, IDC_PRICE_REFRESH, fhKey, u""},
        {"FinnHub key blank, 52 weeks", {"AAPL"}, blankFh, 0, IDC_52W_REFRESH, fhKey, u""},
        {"AlphaVantage key blank", {"AAPL"}, blankAv, 1, IDC_PRICE_REFRESH, avKey, u""},
        {"index key blank", {}, blankFh, 0, IDC_INDEX_REFRESH, fhKeyIndex, u""},
        {"index source unset counts as FinnHub",
         {},
         [](AppSettings& s) { s.fhApiKey.clear(), s.topSource = -1; },
         0,
         IDC_INDEX_REFRESH,
         fhKeyIndex,
         u""},
        {"index key blank, AlphaVantage",
         {},
         [](AppSettings& s) { s.avApiKey.clear(), s.topSource = 1; },
         0,
         IDC_INDEX_REFRESH,
         avKey,
         u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        prompter.Clear();
        // Settings and portfolios are rebuilt for each case, so one case's changes cannot leak
        // into the next.
        settings = TestSettings();
        c.configure(settings);
        WritePortfolios({c.rows});
        Open();
        // The source is chosen through the combo box, as a user would choose it, before the button
        // is clicked.
        dialog->GetControl<CComboBox>(IDC_DATA_SOURCE_COMBO)->ChooseItem(c.source);
        Click(c.button);
        if (c.message.empty())
        {
            EXPECT_TRUE(prompter.Boxes().empty());
        }
        else
        {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(prompter.Boxes()[0].text, c.message);
            // Each message box offers only OK.
            EXPECT_EQ(prompter.Boxes()[0].Buttons(), std::vector<int>{IDOK});
        }
        EXPECT_EQ(Text(IDC_STATUS), c.status);
        EXPECT_EQ(Text(IDC_INDEX_CAPTION_1), u" Dow Industrials:"); // labels keep their texts
        // No FinnHub quote, FinnHub 52-week or AlphaVantage slot is busy, so no request was
        // started.
        EXPECT_EQ(CBrindleDlg::CountBusySlots(dialog->FinnHubQuoteSlots()) +
                      CBrindleDlg::CountBusySlots(dialog->FinnHub52Slots()) +
                      CBrindleDlg::CountBusySlots(dialog->AlphaVantageSlots()),
                  0);
        dialog.reset();
    }
}

TEST_F(BrindleDlgTest, IndexRefreshWithoutSymbolsEmptiesTheHeaderAndWaits)
{
    // With no index symbols, the index refresh empties all nine header labels. It shows
    // "Working.." and leaves no index request pending.
    settings.topSymbols = {};
    Open();
    Click(IDC_INDEX_REFRESH);
    for (int id : {IDC_INDEX_CAPTION_1, IDC_INDEX_VALUE_1, IDC_INDEX_TIME_1, IDC_INDEX_CAPTION_2,
                   IDC_INDEX_VALUE_2, IDC_INDEX_TIME_2, IDC_INDEX_CAPTION_3, IDC_INDEX_VALUE_3,
                   IDC_INDEX_TIME_3})
        EXPECT_EQ(Text(id), u"") << id;
    EXPECT_EQ(Text(IDC_REQUEST_TIME), u"Working..");
    EXPECT_EQ(dialog->IndexPending(), 0);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The other dialogs' templates, as their dialogs will be built from them.
TEST_F(BrindleDlgTest, SetupAndPortfolioTemplatesHoldTheirControls)
{
    // The resources must be loaded before any dialog can be built from its template.
    LoadBrindleResources();
    CDialogEx setup(IDD_SETUP);
    ASSERT_TRUE(setup.CreateFromTemplate());
    EXPECT_EQ(setup.GetWindowText(), u"Setup");
    // The keep-recent box exists in the Setup template but is hidden and disabled.
    auto* keep = setup.GetControl<CButton>(IDC_KEEP_RECENT);
    ASSERT_NE(keep, nullptr);
    EXPECT_FALSE(keep->IsWindowVisible());
    EXPECT_FALSE(keep->IsWindowEnabled());
    auto* source = setup.GetControl<CComboBox>(IDC_TOP_SOURCE);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetCount(), 2);
    EXPECT_EQ(source->GetLBText(1), u"AlphaVantage");
    EXPECT_TRUE(setup.GetControl<CEdit>(IDC_FH_APIKEY)->GetStyle() & ES_AUTOHSCROLL);
    EXPECT_FALSE(setup.GetControl<CEdit>(IDC_WAIT_SECS)->GetStyle() & ES_AUTOHSCROLL);
    EXPECT_EQ(setup.GetDefID(), IDOK);
    // When the Setup dialog is built, the FinnHub key field takes the focus first, and OK is the
    // default button.
    EXPECT_EQ(GetFocus(), setup.GetDlgItem(IDC_FH_APIKEY)->Handle());
    setup.Destroy();

    CDialogEx folios(IDD_FOLIO_EDIT);
    ASSERT_TRUE(folios.CreateFromTemplate());
    EXPECT_EQ(folios.GetWindowText(), u"Portfolio Config");
    // The portfolio list notifies its parent, and the OK button is labelled Close.
    EXPECT_TRUE(folios.GetControl<CListBox>(IDC_FOLIO_LIST)->GetStyle() & LBS_NOTIFY);
    EXPECT_NE(folios.GetControl<CListCtrl>(IDC_ROW_GRID), nullptr);
    EXPECT_EQ(folios.GetDlgItem(IDOK)->GetWindowText(), u"Close");
    folios.Destroy();

    EXPECT_EQ(LoadString(IDS_ABOUTBOX), u"&About Brindle...");
    EXPECT_NE(FindDialogTemplate(IDD_ABOUTBOX), nullptr);
}

} // namespace

namespace
{

TEST_F(BrindleDlgTest, TotalsLineShowsUnderTheGridOnlyWhileRowsHoldShares)
{
    // Two folios are written. Held has IBM (cost 90, 2.5 shares), MSFT (1 share) and KO (no
    // shares). Watched has IBM without shares.
    dir.Write("portfolios.txt", "0|FOLIO|Held||\n0|SEC|IBM|90|\n0|SHARES|2.5||IBM\n"
                                "0|SEC|MSFT||\n0|SHARES|1||MSFT\n0|SEC|KO||\n"
                                "1|FOLIO|Watched||\n1|SEC|IBM||\n");
    // Only IBM has quote data, so MSFT is the held row without a price and is left out.
    dir.Write("symboldata.txt", "IBM|1|2|100.13|-1.25|||||\n");
    // Watched is opened first, so the totals start hidden and the grid has full height.
    settings.folio = 1;
    Open();
    const RECT fullGrid = Item(IDC_QUOTE_GRID).GetWindowRect();
    EXPECT_FALSE(Item(IDC_HOLDINGS_TOTALS).IsWindowVisible());

    dialog->GetControl<CComboBox>(IDC_PORTFOLIO_COMBO)->ChooseItem(0);
    ASSERT_TRUE(Item(IDC_HOLDINGS_TOTALS).IsWindowVisible());
    // The value is 2.5 × 100.13 = 250.325, shown as 250.33. The day gain is 2.5 × −1.25 = −3.125,
    // shown as −3.13, which is 1.23% of the prior 101.38. The total gain is 250.325 − 225 =
    // 25.325, shown as 25.33, which is 11.26% of the 225 cost. KO holds no shares, so only MSFT is
    // left out.
    EXPECT_EQ(Text(IDC_HOLDINGS_TOTALS),
              u"Value 250.33   Day Gain -3.13 (-1.23%)   Total Gain 25.33 (11.26%)   Left out: 1 "
              u"row without a price");
    const RECT totals = Item(IDC_HOLDINGS_TOTALS).GetWindowRect();
    const RECT shortGrid = Item(IDC_QUOTE_GRID).GetWindowRect();
    // The totals line takes its height from the grid's bottom. The grid keeps its top and ends
    // above the line, and the line spans the grid's old width.
    EXPECT_EQ(shortGrid.top, fullGrid.top);
    EXPECT_LT(shortGrid.bottom, totals.top);
    EXPECT_GE(totals.bottom, fullGrid.bottom - 2);
    EXPECT_EQ(totals.left, fullGrid.left);
    EXPECT_EQ(totals.right, fullGrid.right);

    // Wide enough, the line takes one line; too narrow for its text, it
    // wraps onto a second line above, taken from the grid. Either way it
    // stays under the grid as the window is resized.
    const RECT r = dialog->GetWindowRect();
    dialog->MoveWindow(RECT{r.left, r.top, r.right + 600, r.bottom + 60});
    const RECT wide = Item(IDC_HOLDINGS_TOTALS).GetWindowRect();
    // Widening by 600 and deepening by 60 moves the line down by 60 and widens it by 600, still on
    // one line.
    EXPECT_EQ(wide.bottom, totals.bottom + 60);
    EXPECT_EQ(wide.Width(), totals.Width() + 600);
    EXPECT_LT(Item(IDC_QUOTE_GRID).GetWindowRect().bottom, wide.top);
    // At 300 pixels wide the text wraps. The line doubles its height upward, keeps its bottom, and
    // the grid shrinks to stay above it.
    dialog->MoveWindow(RECT{r.left, r.top, r.left + 300, r.bottom + 60});
    const RECT narrow = Item(IDC_HOLDINGS_TOTALS).GetWindowRect();
    EXPECT_EQ(narrow.bottom, wide.bottom);
    EXPECT_EQ(narrow.Height(), 2 * wide.Height());
    EXPECT_LT(Item(IDC_QUOTE_GRID).GetWindowRect().bottom, narrow.top);

    // Without shares everything is as it was.
    dialog->GetControl<CComboBox>(IDC_PORTFOLIO_COMBO)->ChooseItem(1);
    // Choosing Watched hides the line. The grid then grows by the full 60, as it did before any
    // totals were shown.
    EXPECT_FALSE(Item(IDC_HOLDINGS_TOTALS).IsWindowVisible());
    dialog->MoveWindow(RECT{r.left, r.top, r.right + 600, r.bottom + 60});
    const RECT grownGrid = Item(IDC_QUOTE_GRID).GetWindowRect();
    EXPECT_EQ(grownGrid.Height(), fullGrid.Height() + 60);
}

} // namespace
