/*
 * Hands the chart the quote grid's own rise and fall colours.
 */
#include "chart/chart_colours.h"

#include "quotes/quote_grid.h"

namespace chart
{

RiseFall RiseFallColours()
{
    return RiseFall{quote_grid::kRiseColour, quote_grid::kFallColour};
}

} // namespace chart
