// The colours of rises and falls in a chart: those of the quote grid.
#pragma once

#include "platform/ui/win_types.h"

namespace chart
{

struct RiseFall
{
    platform::COLORREF rise = 0;
    platform::COLORREF fall = 0;
};

RiseFall RiseFallColours();

} // namespace chart
