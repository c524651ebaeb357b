// Colours and rectangles between the layer and Qt.
#pragma once

#include "platform/ui/win_types.h"

#include <QColor>
#include <QRect>

namespace platform::qt
{

inline QColor ToQColor(COLORREF colour)
{
    return QColor(static_cast<int>(GetRValue(colour)), static_cast<int>(GetGValue(colour)),
                  static_cast<int>(GetBValue(colour)));
}

inline QRect ToQRect(const RECT& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

} // namespace platform::qt
