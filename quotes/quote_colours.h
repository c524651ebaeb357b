// The colours in which quotes are shown: rises, falls and the grid's and
// index header's backgrounds. Under a light desktop scheme with the first
// colour choice they are the program's classic colours; under a dark scheme
// (window colour darker than its text) a dark set; the second choice shows
// rises in blue and falls in orange for readers who cannot tell red from
// green. Every coloured text of every set keeps a contrast of at least 4.5:1
// against each background it is drawn on, except the classic light set,
// which stays as it always was.
//
// The grid and the header keep the classic colours as their data (green
// rise, red fall, black, white, grey, light yellow) and show them through
// ShownColour, so that a change of scheme or choice only needs a repaint.
#pragma once

#include "platform/ui/win_types.h"

namespace quote_colours
{

// The "Colours" setting.
enum class Choice
{
    classic = 0,    // green rises, red falls
    blueOrange = 1, // blue rises, orange falls
};

// The classic colours, as the data of the grid and the header hold them.
inline constexpr platform::COLORREF kClassicRise = platform::RGB(0, 127, 0);
inline constexpr platform::COLORREF kClassicFall = platform::RGB(255, 0, 0);
inline constexpr platform::COLORREF kClassicText = platform::RGB(0, 0, 0);
inline constexpr platform::COLORREF kClassicBack = platform::RGB(255, 255, 255);
inline constexpr platform::COLORREF kClassicGrey = platform::RGB(225, 225, 225);
inline constexpr platform::COLORREF kClassicAltBack = platform::RGB(255, 255, 200);

struct ColourSet
{
    platform::COLORREF text;    // plain text of the grid and the header
    platform::COLORREF back;    // grid rows and the index boxes
    platform::COLORREF altBack; // every second grid row
    platform::COLORREF grey;    // the Symbol column and comment rows
    platform::COLORREF rise;
    platform::COLORREF fall;
};

// The set for a scheme and a choice.
ColourSet ColoursFor(bool dark, Choice choice);

// The choice in effect; any setting other than 1 is the classic one.
void SetChoice(int setting);
Choice CurrentChoice();

// The set in effect: the system colours tell light from dark.
ColourSet ActiveColours();
platform::COLORREF RiseColour();
platform::COLORREF FallColour();

// A classic colour shown in the set in effect; any other colour unchanged.
platform::COLORREF ShownColour(platform::COLORREF classic);

} // namespace quote_colours
