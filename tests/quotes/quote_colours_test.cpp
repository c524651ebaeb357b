#include "quotes/quote_colours.h"

#include "platform/ui/gdi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace platform;
using namespace quote_colours;

namespace
{

// A dark desktop scheme for the length of a test.
class DarkScheme
{
public:
    DarkScheme()
    {
        const int indexes[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE};
        const COLORREF colours[] = {RGB(35, 35, 35), RGB(220, 220, 220), RGB(50, 50, 50)};
        SetSysColors(3, indexes, colours);
    }
    ~DarkScheme() { ResetSysColors(); }
};

class QuoteColoursTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetChoice(0);
        ResetSysColors();
    }
};

TEST(ContrastRatioTest, FollowsTheRelativeLuminanceOfBothColours)
{
    EXPECT_DOUBLE_EQ(ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(RGB(255, 255, 255), RGB(0, 0, 0)), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(RGB(90, 90, 90), RGB(90, 90, 90)), 1.0);
    // Known values: pure red and the classic green on white.
    EXPECT_NEAR(ContrastRatio(RGB(255, 0, 0), RGB(255, 255, 255)), 4.00, 0.01);
    EXPECT_NEAR(ContrastRatio(RGB(0, 127, 0), RGB(255, 255, 255)), 5.20, 0.01);
}

TEST_F(QuoteColoursTest, TheLightClassicSetIsTheProgramsOwn)
{
    const ColourSet set = ColoursFor(false, Choice::classic);
    EXPECT_EQ(set.rise, RGB(0, 127, 0));
    EXPECT_EQ(set.fall, RGB(255, 0, 0));
    EXPECT_EQ(set.text, RGB(0, 0, 0));
    EXPECT_EQ(set.back, RGB(255, 255, 255));
    EXPECT_EQ(set.grey, RGB(225, 225, 225));
    EXPECT_EQ(set.altBack, RGB(255, 255, 200));
    // Shown as they are, and other colours pass unchanged.
    for (COLORREF colour : {kClassicRise, kClassicFall, kClassicText, kClassicBack, kClassicGrey,
                            kClassicAltBack, RGB(12, 34, 56)})
        EXPECT_EQ(ShownColour(colour), colour);
}

// Every text of every set against every background it can be drawn on
// (plain, alternate and grey rows; the index boxes use the plain one). The
// classic light rise and fall colours are kept as they always were: green
// reaches 5.2:1 on white, red only 4.0:1, and on the grey Symbol column
// less; every other pair of every set keeps 4.5:1 at least.
TEST_F(QuoteColoursTest, EveryTextKeepsItsContrastOnEveryBackground)
{
    for (const bool dark : {false, true})
        for (const Choice choice : {Choice::classic, Choice::blueOrange})
        {
            const ColourSet set = ColoursFor(dark, choice);
            const bool classicLight = !dark && choice == Choice::classic;
            const std::vector<std::pair<const char*, COLORREF>> texts{
                {"text", set.text}, {"rise", set.rise}, {"fall", set.fall}};
            const std::vector<std::pair<const char*, COLORREF>> backs{
                {"back", set.back}, {"altBack", set.altBack}, {"grey", set.grey}};
            for (const auto& [textName, text] : texts)
                for (const auto& [backName, back] : backs)
                {
                    const double ratio = ContrastRatio(text, back);
                    const std::string pair = std::string(dark ? "dark " : "light ") +
                                             (choice == Choice::classic ? "classic " : "blue ") +
                                             textName + " on " + backName;
                    if (classicLight && text != set.text)
                        EXPECT_GE(ratio, 3.0) << pair;
                    else
                        EXPECT_GE(ratio, 4.5) << pair;
                }
            // Rises and falls never look alike.
            EXPECT_NE(set.rise, set.fall);
        }
}

TEST_F(QuoteColoursTest, TheSystemColoursAndTheSettingChooseTheSet)
{
    struct Case
    {
        bool dark;
        int setting;
        ColourSet expected;
    };
    const std::vector<Case> cases{
        {false, 0, ColoursFor(false, Choice::classic)},
        {false, 1, ColoursFor(false, Choice::blueOrange)},
        {true, 0, ColoursFor(true, Choice::classic)},
        {true, 1, ColoursFor(true, Choice::blueOrange)},
        // Anything but 1 is the classic choice.
        {false, 2, ColoursFor(false, Choice::classic)},
        {true, -1, ColoursFor(true, Choice::classic)},
    };
    for (const Case& c : cases)
    {
        std::optional<DarkScheme> scheme;
        if (c.dark)
            scheme.emplace();
        SetChoice(c.setting);
        EXPECT_EQ(SysColorsDark(), c.dark);
        EXPECT_EQ(RiseColour(), c.expected.rise) << c.dark << c.setting;
        EXPECT_EQ(FallColour(), c.expected.fall) << c.dark << c.setting;
        EXPECT_EQ(ShownColour(kClassicRise), c.expected.rise);
        EXPECT_EQ(ShownColour(kClassicFall), c.expected.fall);
        EXPECT_EQ(ShownColour(kClassicText), c.expected.text);
        EXPECT_EQ(ShownColour(kClassicBack), c.expected.back);
        EXPECT_EQ(ShownColour(kClassicGrey), c.expected.grey);
        EXPECT_EQ(ShownColour(kClassicAltBack), c.expected.altBack);
    }
    EXPECT_FALSE(SysColorsDark()); // the scheme is light again
}

} // namespace
