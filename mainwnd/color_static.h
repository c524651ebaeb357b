// A static text drawn in colours of its own: it answers the colour request
// that its parent reflects back to it before painting. Its colours are kept
// as set and shown in the colours of the desktop's scheme and the "Colours"
// setting.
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

private:
    // The brush of the background as shown, made again when that changes.
    platform::CBrush shownBrush;
    platform::COLORREF shownBrushColour = 0;
};
