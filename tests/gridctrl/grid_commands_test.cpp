// The grid's user commands: sorting by a header click, the header menu,
// the keyboard, type-to-find and copying to the clipboard.
#include "grid_fixture.h"
#include "gridctrl/layout_section_profiles.h"
#include "platform/profile/profile_store.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clock.h"
#include "platform/ui/input.h"
#include "platform/ui/scripted_prompter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace grid_testing;

namespace
{

// The grid's parent lies at (100, 50) on screen, so that menus opened at a
// screen point show that the grid converts its points.
constexpr POINT kOrigin{100, 50};

// A grid that records the cell editors it is asked to open.
class EditingGrid : public TestGrid
{
public:
    // Records each request and returns nullptr, so no editor window opens and a test can read the
    // row, column and point the grid asked for.
    Window* BeginCellEdit(int row, int column, POINT point) override
    {
        edits.push_back({row, column, point});
        return nullptr;
    }
    struct Edit
    {
        int row;
        int column;
        POINT point;
    };
    std::vector<Edit> edits;
};

class GridCommandsTest : public GridTest
{
protected:
    // The parent is moved to kOrigin and shown, and the grid takes the focus so that key input
    // reaches it.
    void SetUp() override
    {
        GridTest::SetUp();
        parent.MoveWindow(RECT{kOrigin.x, kOrigin.y, kOrigin.x + 800, kOrigin.y + 600});
        parent.ShowWindow(true);
        SetFocus(grid.Handle());
    }

    // Column B's texts, one row each (the other columns keep "r" and such).
    void FillColumn(int column, const std::vector<std::u16string>& texts)
    {
        // Rows are inserted as needed with "r" as their first text. Existing rows have only the
        // given column's text replaced.
        for (int row = 0; row < static_cast<int>(texts.size()); ++row)
        {
            if (row >= grid.GetItemCount())
                grid.InsertItem(row, u"r");
            grid.SetItemText(row, column, texts[static_cast<std::size_t>(row)]);
        }
    }

    // One text per row, in row order.
    std::vector<std::u16string> ColumnTexts(int column) const
    {
        std::vector<std::u16string> texts;
        for (int row = 0; row < grid.GetItemCount(); ++row)
            texts.push_back(grid.GetItemText(row, column));
        return texts;
    }

    // Clicks the middle of the header item at y = 5, inside the header, sent straight to the
    // window procedure.
    void ClickHeader(int column)
    {
        RECT item;
        ASSERT_TRUE(grid.GetHeaderCtrl()->GetItemRect(column, item));
        const LPARAM at = MakePointParam((item.left + item.right) / 2, 5);
        grid.WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, at);
        grid.WindowProc(WM_LBUTTONUP, 0, at);
    }

    // Right click at a client point, as the screen reports it.
    void RightClick(POINT client)
    {
        // The client point is offset by kOrigin, because WM_CONTEXTMENU carries screen
        // coordinates.
        grid.WindowProc(WM_CONTEXTMENU, grid.Handle().id,
                        MakePointParam(client.x + kOrigin.x, client.y + kOrigin.y));
    }
    POINT HeaderPoint(int column) const
    {
        RECT item;
        grid.GetHeaderCtrl()->GetItemRect(column, item);
        return POINT{(item.left + item.right) / 2, 5};
    }

    int HeaderArrow(int column) const
    {
        // Gives 0 when the column shows no sort arrow.
        return grid.GetHeaderCtrl()->ItemFormat(column) & (HDF_SORTUP | HDF_SORTDOWN);
    }

    void Key(UINT vk, unsigned modifiers = 0)
    {
        ASSERT_TRUE(PressKey(vk, modifiers, grid.Handle()));
    }
    void Type(std::u16string_view text) { ASSERT_TRUE(TypeChars(text, grid.Handle())); }
    // Gives -1 when no row has the focus.
    int Focused() const { return grid.GetNextItem(-1, LVNI_FOCUSED); }
};

// --- comparing and sorting ---------------------------------------------------------

struct CompareCase
{
    const char16_t* left;
    const char16_t* right;
    bool numeric;
    int expected; // sign of the ascending result
};

// Each case is checked ascending and then descending, where the sign must flip. In numeric mode a
// leading number is read and the rest is ignored: "-5x" is -5, " 12" is 12, "007" equals "7", and
// a text without digits counts as 0. The 20-digit cases show that values beyond the int and 64-bit
// ranges still order correctly.
TEST(CompareCellsTest, TextAndNumberRules)
{
    const CompareCase cases[] = {
        {u"100.00", u"99.00", false, -1}, // as text, "1" < "9"
        {u"100.00", u"99.00", true, 1},
        {u"abc", u"ABD", false, -1},
        {u"A", u"_", false, 1}, // letters fold to lower case before the comparison
        {u"", u"abc", false, -1},
        {u"same", u"SAME", false, 0},
        {u"-5x", u"3", true, -1},
        {u"-10", u"-9", true, -1},
        {u"+7", u"7", true, 0},
        {u"-0", u"0", true, 0},
        {u"007", u"7", true, 0},
        {u"", u"abc", true, 0}, // no digits: both 0
        {u"", u"1", true, -1},
        {u" 12", u"9", true, 1},
        {u"3000000000", u"-3000000000", true, 1}, // the difference would overflow
        {u"2147483648", u"2147483647", true, 1},
        {u"99999999999999999999", u"99999999999999999998", true, 1},
        {u"-99999999999999999999", u"5", true, -1},
    };
    for (const CompareCase& c : cases)
    {
        CColumnTraitText trait;
        trait.numericSort = c.numeric;
        // Maps any result to -1, 0 or 1, since the comparison fixes only the sign.
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        // The texts here are ASCII, so each char16_t copies into a char for the trace label.
        SCOPED_TRACE(std::string(c.left, c.left + std::char_traits<char16_t>::length(c.left)) +
                     " vs " +
                     std::string(c.right, c.right + std::char_traits<char16_t>::length(c.right)));
        EXPECT_EQ(sign(trait.CompareCells(c.left, c.right, true)), c.expected);
        EXPECT_EQ(sign(trait.CompareCells(c.left, c.right, false)), -c.expected);
    }
}

TEST_F(GridCommandsTest, HeaderClicksSortAscendingThenDescendingWithTheArrow)
{
    auto numeric = std::make_unique<CColumnTraitText>();
    numeric->numericSort = true;
    grid.AddColumn(5, u"E", 1, 50, 5, std::move(numeric));
    // Column B gets b, C, a, B and the numeric column E gets four prices. Row 2 ("a") is selected
    // and focused.
    FillColumn(2, {u"b", u"C", u"a", u"B"});
    FillColumn(5, {u"100.00", u"99.00", u"-3", u"12"});
    grid.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    ClickHeader(2);
    // b and B compare equal and keep their previous order in both directions.
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::u16string>{u"a", u"b", u"B", u"C"}));
    EXPECT_EQ(HeaderArrow(2), HDF_SORTUP);
    // The selection and the focus travel with their row.
    EXPECT_EQ(Focused(), 0);
    EXPECT_EQ(grid.GetNextItem(-1, LVNI_SELECTED), 0);
    ClickHeader(2);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::u16string>{u"C", u"b", u"B", u"a"}));
    EXPECT_EQ(HeaderArrow(2), HDF_SORTDOWN);
    EXPECT_EQ(grid.SortColumn(), 2);
    EXPECT_FALSE(grid.SortAscending());

    // Another column starts ascending; its arrow replaces the old one.
    ClickHeader(5);
    // Numeric order puts 99.00 before 100.00, where text order would put it after.
    EXPECT_EQ(ColumnTexts(5), (std::vector<std::u16string>{u"-3", u"12", u"99.00", u"100.00"}));
    EXPECT_EQ(HeaderArrow(5), HDF_SORTUP);
    EXPECT_EQ(HeaderArrow(2), 0);
    EXPECT_EQ(GetFocus(), grid.Handle());
}

TEST_F(GridCommandsTest, UnsortableColumnsAndPlainHeadersDoNotSort)
{
    FillColumn(1, {u"b", u"a"});
    // With sortable cleared, a header click leaves the rows as they are and sets no sort column.
    grid.ColumnTraitAt(1)->sortable = false;
    ClickHeader(1);
    EXPECT_EQ(ColumnTexts(1), (std::vector<std::u16string>{u"b", u"a"}));
    EXPECT_EQ(grid.SortColumn(), -1);

    // Header items that are not buttons (the program's own grids).
    TestGrid plain;
    // LVS_NOSORTHEADER makes the header items plain, so the same click leaves b before a.
    plain.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSORTHEADER,
                              .rect = RECT{0, 300, 400, 500},
                              .parent = parent.Handle(),
                              .id = 1002});
    plain.AddHiddenFirstColumn();
    plain.AddColumn(1, u"A", 0, 80, 1);
    plain.InsertItem(0, u"r");
    plain.SetItemText(0, 1, u"b");
    plain.InsertItem(1, u"r");
    plain.SetItemText(1, 1, u"a");
    RECT item;
    plain.GetHeaderCtrl()->GetItemRect(1, item);
    plain.WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(item.left + 10, 5));
    plain.WindowProc(WM_LBUTTONUP, 0, MakePointParam(item.left + 10, 5));
    EXPECT_EQ(plain.GetItemText(0, 1), u"b");
    EXPECT_EQ(plain.SortColumn(), -1);
}

TEST_F(GridCommandsTest, SortRefusesAVirtualListAndSortsCallbackTexts)
{
    // Column 3's text comes from this callback: z for row 0, y for row 1 and x for row 2. Item
    // data records each row's starting position.
    grid.cellText = [](int row, int column, std::u16string& text)
    {
        text = column == 3 ? std::u16string(1, static_cast<char16_t>(u'z' - row)) : u"";
        return true;
    };
    for (int row = 0; row < 3; ++row)
    {
        grid.InsertItem(row, u"r");
        grid.SetItemText(row, 3, LPSTR_TEXTCALLBACK);
        grid.SetItemData(row, row);
    }
    ASSERT_TRUE(grid.SortByColumn(3, true));
    // Rows now come in the order of their texts: z-2, z-1, z.
    EXPECT_EQ(grid.GetItemData(0), 2);
    EXPECT_EQ(grid.GetItemData(2), 0);
    grid.ModifyStyle(0, LVS_OWNERDATA);
    // LVS_OWNERDATA makes the list virtual, and SortByColumn then refuses.
    EXPECT_FALSE(grid.SortByColumn(3, false));
}

// --- the header menu ------------------------------------------------------------------

std::vector<std::u16string> ItemTexts(const CMenu& menu)
{
    std::vector<std::u16string> texts;
    for (const CMenu::Item& item : menu.Items())
        texts.push_back(item.IsSeparator() ? u"-" : item.text);
    return texts;
}

TEST_F(GridCommandsTest, HeaderMenuListsTheColumnsAndTogglesOneAfterClosing)
{
    // D can never be hidden and C starts hidden, so the menu shows D grayed and C unchecked.
    grid.ColumnTraitAt(4)->alwaysShown = true;
    grid.SetColumnShown(3, false);
    const POINT onB = HeaderPoint(2);
    ScriptedPrompter prompter;
    prompter.Choose(
        [&](const MenuRequest&)
        {
            // The choice acts once the menu has closed.
            EXPECT_TRUE(grid.IsColumnShown(2));
            // Item ids are kFirstColumnItem plus the column index, so this picks B.
            return header_menu::kFirstColumnItem + 2;
        });
    RightClick(onB);
    ASSERT_EQ(prompter.Menus().size(), 1u);
    const auto& shown = prompter.Menus()[0];
    EXPECT_EQ(shown.at, (POINT{onB.x + kOrigin.x, onB.y + kOrigin.y}));
    // The group-by entry names the column under the click.
    EXPECT_EQ(ItemTexts(shown.menu),
              (std::vector<std::u16string>{u"Group by: B", u"-", u"A", u"B", u"C", u"D"}));
    const auto& items = shown.menu.Items();
    EXPECT_EQ(items[0].id, header_menu::kGroupBy);
    EXPECT_EQ(items[2].id, header_menu::kFirstColumnItem + 1);
    EXPECT_TRUE(items[2].IsChecked());
    EXPECT_FALSE(items[4].IsChecked()); // C is hidden
    EXPECT_TRUE(items[5].IsGrayed());   // D is always shown
    EXPECT_FALSE(items[3].IsGrayed());
    // The pick took effect after the menu closed: B is now hidden.
    EXPECT_FALSE(grid.IsColumnShown(2));

    // Ticking it again brings it back.
    prompter.Choose(header_menu::kFirstColumnItem + 2);
    RightClick(HeaderPoint(1));
    EXPECT_TRUE(grid.IsColumnShown(2));
}

TEST_F(GridCommandsTest, HeaderMenuOffersTheProfilesAndTheReset)
{
    // An app profile is set for the layout section to keep columns in, and it is cleared at the
    // end of the test.
    SetAppProfile(std::make_unique<ProfileStore>(std::filesystem::path{}, u"HKEY_CURRENT_USER"));
    auto section = std::make_unique<CLayoutSectionAppProfile>(u"GridConfig");
    section->AddProfileName(u"Default");
    section->AddProfileName(u"Special");
    grid.BindColumnState(std::move(section));
    const UINT count = static_cast<UINT>(grid.GetColumnCount());

    ScriptedPrompter prompter;
    // Profile items follow the column items, so count + kProfileItemOffset + 1 is the second
    // profile, Special.
    prompter.Choose(count + header_menu::kProfileItemOffset + 1); // "Special"
    RightClick(HeaderPoint(1));
    ASSERT_EQ(prompter.Menus().size(), 1u);
    const CMenu& menu = prompter.Menus()[0].menu;
    EXPECT_EQ(ItemTexts(menu),
              (std::vector<std::u16string>{u"Group by: A", u"-", u"A", u"B", u"C", u"D", u"-",
                                           u"Column Profiles", u"Reset columns"}));
    const CMenu& profiles = *menu.Items()[7].submenu;
    EXPECT_EQ(ItemTexts(profiles), (std::vector<std::u16string>{u"Default", u"Special"}));
    // The menu was built before the choice, so Default is still checked in it.
    EXPECT_TRUE(profiles.Items()[0].IsChecked());
    EXPECT_FALSE(profiles.Items()[1].IsChecked());
    EXPECT_EQ(menu.Items()[8].id, header_menu::kResetColumns);
    auto* state = dynamic_cast<CLayoutSectionProfiles*>(grid.ColumnState());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->ActiveProfileName(), u"Special");

    // In "Special": hide B, then reset to the defaults.
    prompter.Choose(header_menu::kFirstColumnItem + 2);
    RightClick(HeaderPoint(1));
    EXPECT_FALSE(grid.IsColumnShown(2));
    prompter.Choose(header_menu::kResetColumns);
    RightClick(HeaderPoint(1));
    EXPECT_TRUE(grid.IsColumnShown(2));
    // The third menu (index 2) still checks Special: the reset brought B back without leaving the
    // profile.
    EXPECT_TRUE(prompter.Menus()[2].menu.Items()[7].submenu->Items()[1].IsChecked());
    SetAppProfile(nullptr);
}

TEST_F(GridCommandsTest, PlainGridShowsNoMenuForCellsEmptyAreaOrKeyboard)
{
    AddRows(2);
    ScriptedPrompter prompter;
    RECT cell;
    grid.GetSubItemRect(0, 2, cell);
    // A click on a cell, a click on the empty area below the rows at y = 24 + 9 × 20 = 204, and a
    // keyboard request at (-1, -1) all open no menu.
    RightClick(POINT{cell.left + 3, cell.top + 3});
    RightClick(POINT{10, 24 + 9 * 20});
    grid.WindowProc(WM_CONTEXTMENU, 0, MakePointParam(-1, -1));
    EXPECT_TRUE(prompter.Menus().empty());
    // None of them moves the focus off the grid.
    EXPECT_EQ(GetFocus(), grid.Handle());
}

// --- keys ---------------------------------------------------------------------------

TEST_F(GridCommandsTest, LeftAndRightStepTheFocusCellThroughTheShownColumns)
{
    AddRows(3);
    grid.SetColumnShown(2, false);
    // With B hidden and the order 2, 0, 1, 4, 3, the shown columns run A, D, C, that is 1, 4, 3.
    // Column 0 is skipped too.
    grid.SetColumnOrderArray(std::vector<int>{2, 0, 1, 4, 3}); // shown: A, D, C
    grid.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    struct Step
    {
        UINT key;
        int focusColumn;
    };
    // Right walks 1, 4, 3 and stops at the last. Left walks back to 4, then 1, then -1, meaning no
    // focus cell, and stays there.
    const Step steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 4}, {VK_RIGHT, 3}, {VK_RIGHT, 3},
                          {VK_LEFT, 4},  {VK_LEFT, 1},  {VK_LEFT, -1}, {VK_LEFT, -1}};
    for (const Step& step : steps)
    {
        Key(step.key);
        EXPECT_EQ(grid.FocusColumn(), step.focusColumn);
    }
    // The list itself never saw them: the focused row stayed.
    EXPECT_EQ(Focused(), 1);
}

TEST_F(GridCommandsTest, ControlKeysSelectCopyAndSizeAndF2Edits)
{
    EditingGrid editing;
    // A separate grid whose BeginCellEdit only records, so F2 can be checked without an editor.
    CreateGrid(editing);
    editing.MoveWindow(RECT{0, 0, 500, 200});
    for (int row = 0; row < 3; ++row)
    {
        editing.InsertItem(row, u"r");
        editing.SetItemText(row, 2, u"a wide text in column B " + std::u16string(1, u'0' + row));
    }
    SetFocus(editing.Handle());
    ASSERT_TRUE(PressKey('A', MOD_CONTROL, editing.Handle()));
    EXPECT_EQ(editing.GetSelectedCount(), 3);
    ASSERT_TRUE(PressKey('C', MOD_CONTROL, editing.Handle()));
    const std::optional<std::u16string> copied = GetClipboardText();
    ASSERT_TRUE(copied);
    // A header line and three rows joined by CR LF hold three LF characters.
    EXPECT_EQ(std::count(copied->begin(), copied->end(), u'\n'), 3);
    // 'A' and 'C' alone do nothing of the kind.
    EmptyClipboard();
    // Row -1 applies the state change to every row, here clearing the selection.
    editing.SetItemState(-1, 0, LVIS_SELECTED);
    ASSERT_TRUE(PressKey('A', 0, editing.Handle()));
    ASSERT_TRUE(PressKey('C', 0, editing.Handle()));
    EXPECT_EQ(editing.GetSelectedCount(), 0);
    EXPECT_FALSE(GetClipboardText());

    ASSERT_TRUE(PressKey(VK_ADD, MOD_CONTROL, editing.Handle()));
    // Ctrl with the keypad plus sizes columns to their text. The expected width is row 0's text
    // measured, plus 12 pixels.
    EXPECT_EQ(editing.GetColumnWidth(2), MeasureTextWidth(u"a wide text in column B 0") + 12);
    EXPECT_EQ(editing.GetColumnWidth(0), 0); // the hidden column stays hidden

    editing.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    ASSERT_TRUE(PressKey(VK_F2, 0, editing.Handle()));
    EXPECT_TRUE(editing.edits.empty()); // no focus cell yet
    editing.SetFocusColumn(2);
    ASSERT_TRUE(PressKey(VK_F2, 0, editing.Handle()));
    ASSERT_EQ(editing.edits.size(), 1u);
    EXPECT_EQ(editing.edits[0].row, 2);
    EXPECT_EQ(editing.edits[0].column, 2);
    // F2 passes (-1, -1) as the point instead of a mouse position.
    EXPECT_EQ(editing.edits[0].point, (POINT{-1, -1}));
    editing.Destroy();
}

TEST_F(GridCommandsTest, SingleSelectionListIgnoresSelectAll)
{
    AddRows(3);
    // With LVS_SINGLESEL, Ctrl+A selects nothing rather than every row.
    grid.ModifyStyle(0, LVS_SINGLESEL);
    Key('A', MOD_CONTROL);
    EXPECT_EQ(grid.GetSelectedCount(), 0);
}

// --- type-to-find ---------------------------------------------------------------------

struct FindStep
{
    std::u16string typed;
    int afterMs; // clock advance before typing
    int found;   // focused row afterwards
};

// The rows are 0 cherry, 1 Apple, 2 banana, 3 apricot, 4 ABBA, 5 avocado and 6 Abc. The search
// starts after the focused row, wraps, and ignores case. Repeating a letter steps to the next
// match, while a new letter extends the text and may keep the current row. Typing starts over when
// two keys' whole-second counts differ by two or more: 900 ms and then 1100 ms crosses from second
// s to s + 2, while 500 ms inside one second keeps adding.
TEST_F(GridCommandsTest, TypeToFindFollowsTheTwoSecondRuleOfTheCalendarClock)
{
    FillColumn(2, {u"cherry", u"Apple", u"banana", u"apricot", u"ABBA", u"avocado", u"Abc"});
    struct Case
    {
        const char* name;
        std::vector<FindStep> steps;
    };
    const Case cases[] = {
        {"first letter, from the row after the focused one", {{u"a", 0, 1}}},
        {"same letter again steps on", {{u"a", 0, 1}, {u"a", 300, 3}, {u"a", 300, 4}}},
        {"letters add up within two seconds", {{u"a", 0, 1}, {u"b", 500, 4}}},
        {"case is ignored", {{u"A", 0, 1}, {u"P", 100, 1}, {u"r", 100, 3}}},
        // "a", "a" again, then "b" looks for "aab": there is none.
        {"repeats expand into the text", {{u"a", 0, 1}, {u"a", 0, 3}, {u"b", 0, 3}}},
        {"two seconds start over", {{u"a", 0, 1}, {u"b", 2000, 2}}},
        {"two calendar seconds, however short", {{u"a", 900, 1}, {u"b", 1100, 2}}},
        {"wraps to the top", {{u"c", 0, 0}}},
        {"nothing found keeps the focus", {{u"x", 0, 0}}},
    };
    ManualClock clock;
    ScopedClock inPlace(clock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All rows lose selection and focus, then row 0 gets both, so each case starts the same
        // way.
        grid.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        grid.SetItemState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        grid.SetFocusColumn(2);
        // A new search: the last one lies far back, the clock at the start
        // of a second.
        clock.SetNowMs((clock.NowMs() / 1000 + 10) * 1000);
        for (const FindStep& step : c.steps)
        {
            clock.Advance(static_cast<std::uint64_t>(step.afterMs));
            Type(step.typed);
            EXPECT_EQ(Focused(), step.found) << "after " << step.typed.size() << " chars";
            // Each find also makes the found row the only selected one.
            EXPECT_EQ(grid.GetSelectedCount(), 1);
            EXPECT_TRUE(grid.GetItemState(step.found, LVIS_SELECTED));
        }
    }
}

TEST_F(GridCommandsTest, TypeToFindNeedsAFocusCellAndStopsWithControl)
{
    FillColumn(2, {u"x", u"apple"});
    grid.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    Type(u"a");
    EXPECT_EQ(Focused(), 0); // no focus cell
    grid.SetFocusColumn(2);
    // A character that arrives with Ctrl held is ignored by the search.
    ASSERT_TRUE(DeliverInput(MSG{grid.Handle(), WM_CHAR, u'a', 1}, MOD_CONTROL));
    EXPECT_EQ(Focused(), 0);
    Type(u"a");
    // With the focus column set and no Ctrl, "a" finds apple in row 1.
    EXPECT_EQ(Focused(), 1);
    // Ctrl with a letter comes as a key alone: the search still starts over,
    // so "p" after "a" and Ctrl+C looks for "p", not "ap".
    FillColumn(2, {u"x", u"apple", u"pear"});
    grid.SetItemState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    Type(u"a");
    ASSERT_EQ(Focused(), 1);
    ASSERT_TRUE(PressKey('C', MOD_CONTROL, grid.Handle()));
    Type(u"p");
    EXPECT_EQ(Focused(), 2);
}

// --- the clipboard ---------------------------------------------------------------------

TEST_F(GridCommandsTest, ClipboardShapes)
{
    // AddRows fills each cell with its column letter and row number, as the expected texts show.
    // Row 3 of column D is given a tab.
    AddRows(4);
    grid.SetItemText(3, 4, u"tab\there");
    struct Case
    {
        const char* name;
        std::vector<int> selected;
        int focusColumn;
        bool hideC;
        std::u16string expected;
    };
    // One selected row with a focus cell copies that cell alone. Otherwise a header line of column
    // titles comes before the rows, with TAB between cells, CR LF between lines and nothing at the
    // end. A tab inside a cell becomes a space, hidden columns are left out, and with three rows
    // selected the focus column does not narrow the copy.
    const Case cases[] = {
        {"one cell", {2}, 3, false, u"C2"},
        {"one row without a focus cell", {2}, -1, false, u"A\tB\tC\tD\r\nA2\tB2\tC2\tD2"},
        {"three rows",
         {0, 1, 3},
         2,
         false,
         u"A\tB\tC\tD\r\nA0\tB0\tC0\tD0\r\nA1\tB1\tC1\tD1\r\nA3\tB3\tC3\ttab here"},
        {"hidden columns left out", {0, 1}, -1, true, u"A\tB\tD\r\nA0\tB0\tD0\r\nA1\tB1\tD1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        grid.SetColumnShown(3, !c.hideC);
        grid.SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : c.selected)
            grid.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        grid.SetFocusColumn(c.focusColumn);
        ASSERT_TRUE(grid.CopySelectionToClipboard());
        EXPECT_EQ(GetClipboardText(), c.expected);
    }
    // Display order, not column order.
    grid.SetColumnShown(3, true);
    grid.SetFocusColumn(-1);
    // The order 0, 4, 1, 2, 3 puts D first. Rows 0 and 1 are still selected from the last case.
    grid.SetColumnOrderArray(std::vector<int>{0, 4, 1, 2, 3});
    EXPECT_EQ(grid.SelectionText(), u"D\tA\tB\tC\r\nD0\tA0\tB0\tC0\r\nD1\tA1\tB1\tC1");
    // Nothing selected: the clipboard keeps what it had.
    grid.SetItemState(-1, 0, LVIS_SELECTED);
    ASSERT_TRUE(SetClipboardText(u"kept"));
    // With no row selected, the copy fails and leaves the clipboard's text alone.
    EXPECT_FALSE(grid.CopySelectionToClipboard());
    EXPECT_EQ(GetClipboardText(), u"kept");
}

} // namespace
