// One request of the main dialog in flight: what was asked and, once
// finished, the body that came back.
#pragma once

#include "http/request_options.h"

#include <cstdint>
#include <string>

struct RequestSlot
{
    std::int32_t requestId = 0; // the engine's id; 0 while the slot is free
    std::string body;           // the response body once the request has finished
    HttpRequestOptions options; // the request as handed to the engine
    std::string symbol;         // the symbol requested, as line bytes
    int retries = 0;            // times the request went again after "too many requests"

    bool IsBusy() const { return requestId != 0; }

    // Makes the slot free again: no id, no body, no symbol, no address.
    void Free()
    {
        requestId = 0;
        std::string().swap(body); // a large body gives its memory back
        symbol.clear();
        options.url.clear();
        retries = 0;
    }
};
