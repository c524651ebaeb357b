/*
 * Builds the request addresses for the two quote services by appending a fixed path, the symbol,
 * any dates and the key to the service's host constant. FinnHub addresses are recognised again
 * when a reply comes back. It also holds the plain GET options the batch code gives each slot's
 * request, the span of a 52-week candle request worked out from the clock, and the texts shown
 * when a key is blank or refused. The functions keep no state; each returns a fresh string or
 * value.
 */
#include "mainwnd/request_addresses.h"

#include "res/sign_up_pages.h"

namespace
{

// Widens the decimal text char by char into UTF-16, which works because to_string yields only
// ASCII digits and a leading '-' for negative values, e.g. 86400 becomes u"86400".
std::u16string Decimal(std::time_t value)
{
    const std::string digits = std::to_string(static_cast<long long>(value));
    return std::u16string(digits.begin(), digits.end());
}

constexpr std::u16string_view kFinnHubMetricPath = u"/api/v1/stock/metric?symbol=";

} // namespace

std::u16string FinnHubQuoteUrl(std::u16string_view symbol, std::u16string_view key)
{
    std::u16string url(kFinnHubHost);
    url += u"/api/v1/quote?symbol=";
    url += symbol;
    url += u"&token=";
    url += key;
    return url;
}

std::u16string FinnHubCandleUrl(std::u16string_view symbol, std::u16string_view key,
                                std::time_t from, std::time_t to)
{
    std::u16string url(kFinnHubHost);
    url += u"/api/v1/stock/candle?symbol=";
    url += symbol;
    url += u"&resolution=D&from=";
    url += Decimal(from);
    url += u"&to=";
    url += Decimal(to);
    url += u"&token=";
    url += key;
    return url;
}

std::u16string FinnHubMetricUrl(std::u16string_view symbol, std::u16string_view key)
{
    std::u16string url(kFinnHubHost);
    url += kFinnHubMetricPath;
    url += symbol;
    url += u"&metric=all&token=";
    url += key;
    return url;
}

bool IsFinnHubMetricUrl(std::u16string_view url)
{
    // True only when the host is followed directly by the metric path, so the reply handler can
    // tell a metric reply from a candle reply of the same 52-week batch by the address alone.
    return url.starts_with(kFinnHubHost) &&
           url.substr(kFinnHubHost.size()).starts_with(kFinnHubMetricPath);
}

std::u16string AlphaVantageDailyUrl(std::u16string_view symbol, std::u16string_view key)
{
    std::u16string url(kAlphaVantageHost);
    url += u"/query?function=TIME_SERIES_DAILY&datatype=csv&apikey=";
    url += key;
    url += u"&symbol=";
    url += symbol;
    return url;
}

HttpRequestOptions QuoteRequestOptions(std::u16string url)
{
    HttpRequestOptions options;
    options.url = std::move(url);
    // Offset 0 asks from the first byte on; an empty user agent and header list add nothing of
    // this program's own to the request.
    options.rangeStart = 0;
    options.userAgent.clear();
    options.headers.clear();
    return options;
}

CandleRange FiftyTwoWeekRange(std::time_t now)
{
    CandleRange range;
    std::tm local{};
    // If the clock can't be broken down, both ends stay 0; if the second breakdown fails, `to` is
    // set and `from` stays 0.
    if (!localtime_r(&now, &local))
        return range;
    // Zeroing hour, minute and second and reading the fields back with mktime gives today's local
    // midnight.
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    range.to = std::mktime(&local);

    std::tm utc{};
    if (!gmtime_r(&range.to, &utc))
        return range;
    utc.tm_year -= 1;
    utc.tm_hour = 0;
    utc.tm_isdst = 0;
    range.from = std::mktime(&utc);
    return range;
}

std::u16string FinnHubKeyBlankMessage(bool withScheme)
{
    std::u16string text = u"FinnHub API Key is Blank.  (use Setup)\n\nGet your Free Key at:\n";
    // Only this message lets the caller choose whether the sign-up address gets the scheme; the
    // refused-key message below always writes it.
    if (withScheme)
        text += u"https://";
    text += kFinnHubSignUp;
    return text;
}

std::u16string AlphaVantageKeyBlankMessage()
{
    return u"AlphaVantage API Key is Blank.  (use Setup)\n\nGet your Free Key at:\n" +
           std::u16string(kAlphaVantageKeyPage);
}

std::u16string FinnHubKeyRefusedMessage()
{
    return u"FinnHub refused the API key (401 Unauthorized).  (check it in Setup)\n\n"
           u"Get your Free Key at:\nhttps://" +
           std::u16string(kFinnHubSignUp);
}

bool IsFinnHubUrl(std::u16string_view url)
{
    // The host must end the address or be followed by '/', so an address that merely begins with
    // the same letters, the host with more characters glued on, is not taken as FinnHub.
    return url.starts_with(kFinnHubHost) &&
           (url.size() == kFinnHubHost.size() || url[kFinnHubHost.size()] == u'/');
}

std::u16string FinnHubMarketStatusUrl(std::u16string_view key)
{
    return std::u16string(kFinnHubHost) + u"/api/v1/stock/market-status?exchange=US&token=" +
           std::u16string(key);
}

std::u16string AlphaVantageMarketStatusUrl(std::u16string_view key)
{
    return std::u16string(kAlphaVantageHost) + u"/query?function=MARKET_STATUS&apikey=" +
           std::u16string(key);
}
