/*
 * Picks one of four constant colour sets by the desktop scheme and the "Colours" choice. The
 * choice is kept in an atomic, so SetChoice and the readers share it without a lock. ActiveColours
 * asks the system colours on every call, so each helper follows a change of scheme at its next
 * call.
 */
#include "quotes/quote_colours.h"

#include "platform/ui/gdi.h"

#include <atomic>

using platform::COLORREF;
using platform::RGB;

namespace quote_colours
{

namespace
{

// Holds only 0 or 1, because SetChoice turns every other setting into 0. So the cast in
// CurrentChoice always yields a named Choice.
std::atomic<int> choiceInEffect{static_cast<int>(Choice::classic)};

constexpr ColourSet kLightClassic{kClassicText, kClassicBack, kClassicAltBack,
                                  kClassicGrey, kClassicRise, kClassicFall};
// Dark enough to stay readable on the light yellow and grey rows.
constexpr ColourSet kLightBlueOrange{kClassicText, kClassicBack,    kClassicAltBack,
                                     kClassicGrey, RGB(0, 90, 181), RGB(164, 70, 0)};
// Dark rows with a hint of the light set's yellow on every second one.
constexpr COLORREF kDarkText = RGB(232, 232, 232);
constexpr COLORREF kDarkBack = RGB(30, 30, 30);
constexpr COLORREF kDarkAltBack = RGB(50, 48, 30);
constexpr COLORREF kDarkGrey = RGB(60, 60, 60);
constexpr ColourSet kDarkClassic{kDarkText, kDarkBack,        kDarkAltBack,
                                 kDarkGrey, RGB(96, 204, 96), RGB(255, 140, 140)};
constexpr ColourSet kDarkBlueOrange{kDarkText, kDarkBack,          kDarkAltBack,
                                    kDarkGrey, RGB(110, 170, 255), RGB(255, 166, 77)};

} // namespace

ColourSet ColoursFor(bool dark, Choice choice)
{
    const bool blueOrange = choice == Choice::blueOrange;
    if (dark)
        return blueOrange ? kDarkBlueOrange : kDarkClassic;
    return blueOrange ? kLightBlueOrange : kLightClassic;
}

void SetChoice(int setting)
{
    choiceInEffect = setting == static_cast<int>(Choice::blueOrange)
                         ? static_cast<int>(Choice::blueOrange)
                         : static_cast<int>(Choice::classic);
}

Choice CurrentChoice()
{
    return static_cast<Choice>(choiceInEffect.load());
}

ColourSet ActiveColours()
{
    return ColoursFor(platform::SysColorsDark(), CurrentChoice());
}

COLORREF RiseColour()
{
    return ActiveColours().rise;
}

COLORREF FallColour()
{
    return ActiveColours().fall;
}

COLORREF ShownColour(COLORREF classic)
{
    const ColourSet set = ActiveColours();
    // The six classic constants are all different, so each one maps to exactly one member of the
    // set. Any other value, such as the grid's muted grey, passes through unchanged.
    switch (classic)
    {
    case kClassicRise:
        return set.rise;
    case kClassicFall:
        return set.fall;
    case kClassicText:
        return set.text;
    case kClassicBack:
        return set.back;
    case kClassicGrey:
        return set.grey;
    case kClassicAltBack:
        return set.altBack;
    default:
        return classic;
    }
}

} // namespace quote_colours
