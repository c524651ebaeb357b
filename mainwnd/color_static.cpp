#include "mainwnd/color_static.h"

CColorStatic::CColorStatic() : backColour(platform::GetSysColor(platform::COLOR_BTNFACE))
{
    backBrush.CreateSolidBrush(backColour);
}

CColorStatic::~CColorStatic() = default;

platform::HBRUSH CColorStatic::CtlColor(platform::CDC& dc, platform::UINT)
{
    dc.SetBkColor(backColour);
    dc.SetTextColor(textColour);
    return backBrush;
}

void CColorStatic::SetBackColour(platform::COLORREF colour)
{
    backColour = colour;
    backBrush.CreateSolidBrush(colour);
}
