// What the parser tests share: the moment 14:07:09 UTC on 5 March 2021,
// the zone set to UTC, a recording prompter and a data store.
#pragma once

#include "datastore/data_store.h"
#include "http/request_slot.h"
#include "platform/ui/scripted_prompter.h"
#include "quotes/error_display.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parser_testing
{

// 2021-03-05 14:07:09 UTC.
inline constexpr std::time_t kParseMoment = 1614953229;
// 2021-03-05 00:00:00 UTC.
inline constexpr std::time_t kMarch5 = 1614902400;

// Members are built in declaration order, so the TZ setting is already in place when the prompter,
// store and display are constructed.
class ParserTest : public ::testing::Test
{
protected:
    // Returns a slot that looks taken: a non-zero request id, a symbol, a body and a URL, which
    // are the four fields ExpectFree later expects to be cleared.
    RequestSlot BusySlot(std::string symbol, std::string body)
    {
        RequestSlot slot;
        slot.requestId = 101;
        slot.symbol = std::move(symbol);
        slot.body = std::move(body);
        slot.options.url = u"https://example.test/q";
        return slot;
    }

    // Gathers the text of each box the prompter recorded, in the order Boxes gives them.
    std::vector<std::u16string> BoxTexts() const
    {
        std::vector<std::u16string> texts;
        for (const auto& box : prompter.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    // Passes only when every field BusySlot fills is back to zero or empty.
    static void ExpectFree(const RequestSlot& slot)
    {
        EXPECT_EQ(slot.requestId, 0);
        EXPECT_TRUE(slot.body.empty());
        EXPECT_TRUE(slot.symbol.empty());
        EXPECT_TRUE(slot.options.url.empty());
    }

    testing_support::ScopedEnv zone{"TZ", "UTC0"};
    platform::ScriptedPrompter prompter;
    DataStore store;
    ErrorDisplay display;
};

} // namespace parser_testing
