/*
 * Paints a static control in its own colours when its reflected colour request arrives: both
 * colours pass through ShownColour, the stored brush is returned when the shown background equals
 * the set one, and otherwise a second brush, made again only when the shown colour changes, is
 * returned.
 */
#include "mainwnd/color_static.h"

#include "quotes/quote_colours.h"

CColorStatic::CColorStatic() : backColour(platform::GetSysColor(platform::COLOR_BTNFACE))
{
    backBrush.CreateSolidBrush(backColour);
}

CColorStatic::~CColorStatic() = default;

platform::HBRUSH CColorStatic::CtlColor(platform::CDC& dc, platform::UINT)
{
    const platform::COLORREF back = quote_colours::ShownColour(backColour);
    dc.SetBkColor(back);
    dc.SetTextColor(quote_colours::ShownColour(textColour));
    if (back == backColour)
        return backBrush;
    if (!shownBrush.GetSafeHandle() || shownBrushColour != back)
    {
        shownBrush.CreateSolidBrush(back);
        shownBrushColour = back;
    }
    return shownBrush;
}

void CColorStatic::SetBackColour(platform::COLORREF colour)
{
    backColour = colour;
    backBrush.CreateSolidBrush(colour);
}
