/*
 * Converts UTF-16 text to and from two byte forms: a one-byte code page in which byte n is code
 * point n (Latin-1), and UTF-8. The one-byte conversions never fail; units above 0xFF become "?".
 * UTF-8 input is checked strictly and rejected as a whole. UTF-16 output writes U+FFFD for
 * unpaired surrogates, and HasUnpairedSurrogate tells beforehand whether that will happen.
 */
#include "platform/text/code_page.h"

namespace platform
{

std::u16string DecodeAnsi(std::string_view bytes)
{
    // One unit per byte, each with the byte's value, so the length does not change.
    std::u16string text(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    return text;
}

namespace
{
bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// U+1F600 minus 0x10000 is 0xF600, which gives high 0xD800+0x3D = 0xD83D and low 0xDC00+0x200 =
// 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000)
    {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}
} // namespace

std::string EncodeAnsi(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Units up to 0xFF go back to the bytes DecodeAnsi made them from, so those round-trip
        // exactly.
        if (text[i] <= 0xFF)
        {
            bytes.push_back(static_cast<char>(text[i]));
            continue;
        }
        // A surrogate pair is one character: one "?" for it.
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
            ++i;
        bytes.push_back('?');
    }
    return bytes;
}

std::u16string UpperCaseAnsi(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& c : upper)
    {
        // Only ASCII and Latin-1 small letters change. "ÿ" (0xFF) and "ß" (0xDF) fall outside the
        // range and stay.
        const bool asciiSmall = c >= u'a' && c <= u'z';
        // "à" (0xE0) to "þ" (0xFE) sit 0x20 above their capitals, but for
        // "÷" (0xF7), which is no letter.
        const bool latinSmall = c >= 0xE0 && c <= 0xFE && c != 0xF7;
        if (asciiSmall || latinSmall)
            c = static_cast<char16_t>(c - 0x20);
    }
    return upper;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80)
        {
            out.push_back(lead);
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t minimum;
        // The lead byte gives the count of continuation bytes. Continuation bytes (0x80–0xBF) or
        // 0xF8–0xFF in lead position fail.
        if ((lead & 0xE0) == 0xC0)
        {
            extra = 1;
            cp = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            cp = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            extra = 3;
            cp = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            return std::nullopt;
        }
        // The remaining size counts the lead, so "E2 82" at the end (2 left, 2 needed after the
        // lead) fails.
        if (bytes.size() - i <= static_cast<size_t>(extra))
            return std::nullopt;
        for (int k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Rejects overlong forms ("C0 80" gives 0, under 0x80), values above U+10FFFF and
        // surrogates written in UTF-8.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        AppendUtf16(out, cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t cp = text[i];
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is then written in
            // four bytes.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (IsHigh(text[i]) || IsLow(text[i]))
        {
            // A lone surrogate becomes U+FFFD, written as EF BF BD.
            cp = 0xFFFD;
        }
        if (cp < 0x80)
        {
            out.push_back(static_cast<char>(cp));
        }
        else if (cp < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

bool HasUnpairedSurrogate(std::u16string_view text)
{
    // Uses the same pairing rule as Utf16ToUtf8, so it is true exactly when that function would
    // write U+FFFD for a surrogate.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
            ++i;
        else if (IsHigh(text[i]) || IsLow(text[i]))
            return true;
    }
    return false;
}

} // namespace platform
