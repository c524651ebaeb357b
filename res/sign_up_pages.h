// Where a user gets a free API key of each quote service: shown in the
// blank-key messages and next to the key fields of Setup.
#pragma once

#include <string_view>

inline constexpr std::u16string_view kFinnHubSignUp = u"finnhub.io/register";
inline constexpr std::u16string_view kAlphaVantageKeyPage =
    u"https://www.alphavantage.co/support/#api-key";
