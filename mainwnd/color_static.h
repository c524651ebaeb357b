// A static text drawn in colours of its own: it answers the colour request
// that its parent reflects back to it before painting.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/ui/static_ctrl.h"

class CColorStatic : public platform::CStatic
{
public:
    CColorStatic();
    ~CColorStatic() override;

    platform::HBRUSH CtlColor(platform::CDC& dc, platform::UINT ctlColor) override;

    // Replaces the background colour and its brush.
    void SetBackColour(platform::COLORREF colour);
    // Draws the control again at once.
    void Redraw() { Invalidate(); }

    platform::CBrush backBrush;
    platform::COLORREF backColour;
    platform::COLORREF textColour = platform::RGB(0, 0, 0);
};
