// How long a service that answered 429 (too many requests) asks us to wait.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

// The wait in seconds: `retryAfter` (seconds, or an HTTP date), else
// `rateLimitReset` (the Unix time the window opens again), else 60. A value
// that cannot be read, lies in the past or asks for more than five minutes
// counts as 60 seconds.
std::uint32_t RetryDelaySeconds(std::optional<std::string_view> retryAfter,
                                std::optional<std::string_view> rateLimitReset, std::time_t now);

// An HTTP date in any of its three forms ("Sun, 06 Nov 1994 08:49:37 GMT",
// "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"), as Unix
// time; nothing when it is none of them.
std::optional<std::time_t> ParseHttpDate(std::string_view text);
