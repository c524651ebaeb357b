// Text conversions at their edges: malformed UTF-8, lone surrogates, and
// characters the 8-bit code page lacks.
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace platform;

namespace
{

// Each case names the form it covers; nullopt means the whole input is refused, so a valid start,
// as in "truncated four bytes at the end", still gives no partial text.
TEST(Utf8ToUtf16, AcceptsWellFormedAndRefusesEverythingElse)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::optional<std::u16string> text;
    };
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "IBM|1.5", u"IBM|1.5"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes", "\xF0\x9F\x93\x88", u"\U0001F4C8"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"overlong slash", "\xC0\xAF", std::nullopt},
        {"overlong NUL", "\xC0\x80", std::nullopt},
        {"overlong three bytes", "\xE0\x80\xAF", std::nullopt},
        {"overlong four bytes", "\xF0\x80\x80\xAF", std::nullopt},
        {"truncated two bytes", "\xC3", std::nullopt},
        {"truncated three bytes", "\xE2\x82", std::nullopt},
        {"truncated four bytes at the end", "ok\xF0\x9F\x93", std::nullopt},
        {"lone continuation", "\x80", std::nullopt},
        {"continuation missing mid-text",
         "\xE2"
         "A"
         "\xAC",
         std::nullopt},
        {"encoded high surrogate", "\xED\xA0\x80", std::nullopt},
        {"encoded low surrogate", "\xED\xBF\xBF", std::nullopt},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"invalid lead F8", "\xF8\x88\x80\x80\x80", std::nullopt},
        {"invalid byte FF", "\xFF", std::nullopt},
        {"Latin-1 byte", "caf\xE9", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
    }
}

// Encoding never fails: each code unit of a lone surrogate becomes the same three bytes, so
// "reversed pair" gives them twice, while a proper pair becomes one four-byte sequence.
TEST(Utf16ToUtf8, EncodesPairsAndReplacesLoneSurrogates)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        std::string bytes;
        bool unpaired;
    };
    const Case cases[] = {
        {"ascii", u"MSFT", "MSFT", false},
        {"BMP", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC", false},
        {"pair", u"\U0001F4C8", "\xF0\x9F\x93\x88", false},
        {"lone high at the end", std::u16string(u"a") + char16_t(0xD83D), "a\xEF\xBF\xBD", true},
        {"lone low", std::u16string(1, char16_t(0xDC00)) + u"b",
         "\xEF\xBF\xBD"
         "b",
         true},
        {"reversed pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
         "\xEF\xBF\xBD\xEF\xBF\xBD", true},
        {"high then letter", std::u16string{char16_t(0xD800), u'x'}, "\xEF\xBF\xBDx", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes);
        EXPECT_EQ(HasUnpairedSurrogate(c.text), c.unpaired);
        // The round trip is checked only where nothing was replaced, since the replacement bytes
        // cannot give the surrogate back.
        if (!c.unpaired)
        {
            EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text) << "a round trip gives the text back";
        }
    }
}

TEST(AnsiText, EveryByteRoundTripsAndWhatTheCodePageLacksBecomesAQuestionMark)
{
    std::string allBytes;
    // DecodeAnsi must map each byte b, 0 to 255, to the code unit b, and EncodeAnsi must give all
    // 256 bytes back.
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    const std::u16string decoded = DecodeAnsi(allBytes);
    ASSERT_EQ(decoded.size(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(decoded[static_cast<size_t>(b)], static_cast<char16_t>(b));
    EXPECT_EQ(EncodeAnsi(decoded), allBytes);

    struct Case
    {
        const char* name;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"euro sign", u"\u20AC5", "?5"},
        {"CJK", u"\u682A", "?"},
        {"a pair is one character", u"\U0001F4C8!", "?!"},
        {"lone surrogate", std::u16string(1, char16_t(0xD800)), "?"},
        {"last Latin-1", u"\u00FF\u0100", "\xFF?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeAnsi(c.text), c.bytes);
    }
}

// Small letters whose capital lies inside 0 to 0xFF are raised; those whose capital lies beyond
// it, and anything above 0xFF, stay as they are.
TEST(AnsiText, UpperCaseKeepsToTheCodePage)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        std::u16string upper;
    };
    const Case cases[] = {
        {"ASCII", u"aapl ^dji.x-z", u"AAPL ^DJI.X-Z"},
        {"Latin-1 small letters", u"\u00E0\u00E9\u00F6\u00F8\u00FE",
         u"\u00C0\u00C9\u00D6\u00D8\u00DE"},
        {"capitals stay", u"\u00C0\u00DE", u"\u00C0\u00DE"},
        {"division sign is no letter", u"\u00F7", u"\u00F7"},
        // Their capitals (U+0178, U+039C, "SS") are not in the code page.
        {"y with diaeresis", u"\u00FF", u"\u00FF"},
        {"micro sign", u"\u00B5", u"\u00B5"},
        {"sharp s", u"\u00DF", u"\u00DF"},
        {"beyond the code page", u"\u0434\u0101", u"\u0434\u0101"},
        {"empty", u"", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpperCaseAnsi(c.text), c.upper);
    }
    // Upper-casing never takes a character out of the code page.
    for (char16_t c = 0; c <= 0xFF; ++c)
        EXPECT_LE(UpperCaseAnsi(std::u16string(1, c))[0], 0xFF) << int(c);
}

} // namespace
