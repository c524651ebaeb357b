// What the result handlers read of the settings: whether a reply that holds
// no data is shown in a message box. The main dialog fills it from
// ShowErrors and AV_ShowDetail.
#pragma once

struct ErrorDisplay
{
    bool showErrors = false;   // data errors and bad index replies are shown
    bool avShowDetail = false; // each AlphaVantage data error is shown as it comes
};
