/*
 * Converts between the bytes of a registry export file and the lines and values the settings store
 * works with. FileText turns UTF-16 or UTF-8 input into UTF-8 text, and SplitLines joins wrapped
 * hex lines into logical lines while keeping their source. ReadQuoted and ReadValue parse a name
 * and the text after "=". Quoted and ValueText write text that those two read back the same,
 * falling back to hex(1) for text a quoted string cannot carry.
 */
#include "platform/profile/reg_format.h"

#include "platform/text/code_page.h"

#include <cstdio>

namespace platform::reg
{

namespace
{

// -1 marks a non-hex character, so the result serves both as a test and as the digit's value.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void SkipBlanks(std::string_view& s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
}

// Comma-separated bytes of one or two hex digits, blanks allowed around them.
std::optional<std::vector<std::uint8_t>> ReadHex(std::string_view s)
{
    std::vector<std::uint8_t> bytes;
    while (!s.empty())
    {
        SkipBlanks(s);
        if (s.empty())
            break;
        // Each byte is one or two digits, then optional blanks and one comma. "01, ff,2" gives 01
        // ff 02; "1ff" fails at its third digit; "01,,02" fails with no digits; a trailing comma
        // is accepted, and an empty string gives no bytes.
        unsigned value = 0;
        int digits = 0;
        for (; !s.empty() && HexDigit(s.front()) >= 0; s.remove_prefix(1))
        {
            if (++digits > 2)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(HexDigit(s.front()));
        }
        if (digits == 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(value));
        SkipBlanks(s);
        if (!s.empty())
        {
            if (s.front() != ',')
                return std::nullopt;
            s.remove_prefix(1);
        }
    }
    return bytes;
}

std::string HexBytes(const std::uint8_t* data, size_t size)
{
    // Lower-case pairs joined by commas with no blanks, so {0x0A, 0xFF} gives "0a,ff".
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 3);
    for (size_t i = 0; i < size; ++i)
    {
        if (i)
            out.push_back(',');
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0xF]);
    }
    return out;
}

// A text that a quoted string carries exactly: no control characters (a
// line break would end the line) and nothing UTF-8 cannot hold.
bool QuotesCleanly(std::u16string_view text)
{
    // A tab is a control character too, so text holding one is written as hex(1).
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return !HasUnpairedSurrogate(text);
}

std::u16string FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // An odd final byte is dropped, since the loop needs a whole pair.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(
            static_cast<char16_t>(bigEndian ? (first << 8) | second : first | (second << 8)));
    }
    return text;
}

} // namespace

std::string FileText(std::string_view bytes)
{
    if (bytes.size() >= 2)
    {
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto second = static_cast<unsigned char>(bytes[1]);
        // The byte-order mark is removed before conversion: FF FE is little-endian and FE FF
        // big-endian.
        if (first == 0xFF && second == 0xFE)
            return Utf16ToUtf8(FromUtf16(bytes.substr(2), false));
        if (first == 0xFE && second == 0xFF)
            return Utf16ToUtf8(FromUtf16(bytes.substr(2), true));
        // Without a mark: the file's first character is ASCII, so one of
        // its two bytes is zero.
        if (first != 0 && second == 0)
            return Utf16ToUtf8(FromUtf16(bytes, false));
        // For example 'W' stored as 57 00 is little-endian, and as 00 57 big-endian.
        if (first == 0 && second != 0)
            return Utf16ToUtf8(FromUtf16(bytes, true));
    }
    // Anything else is kept as bytes; DecodeText later decides per name whether they are UTF-8.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return std::string(bytes);
}

std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    Line current;
    bool continuing = false;
    bool hasHex = false;
    size_t pos = 0;
    // pos <= size makes the last pass find no break and end at size. A final line without a break
    // is therefore still produced, and "a\n" gives the lines "a" and "".
    while (pos <= text.size())
    {
        const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        size_t next = end + 1;
        // CR LF counts as one break; a lone CR or LF ends the line by itself.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++next;
        std::string_view line = text.substr(pos, end - pos);
        pos = next;
        if (continuing)
        {
            current.source += '\n';
            current.source += line;
            // Leading blanks are stripped from a continuation's text but kept in source.
            line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        }
        else
        {
            current.source = line;
        }
        // Only the new part (and the three bytes before it) can complete a
        // first "=hex": a search of the whole line each time would make long
        // wrapped values take quadratic time.
        const size_t searchFrom = current.text.size() >= 3 ? current.text.size() - 3 : 0;
        current.text += line;
        // hasHex stays set across a line's continuations, so only a line whose joined text
        // contains =hex may continue; a quoted string ending in a backslash does not take in the
        // next line.
        hasHex = hasHex || current.text.find("=hex", searchFrom) != std::string::npos;
        // The backslash is removed before the next piece is appended, so "\"a\"=hex:01,\\"
        // followed by "  02" gives the text "\"a\"=hex:01,02".
        continuing = hasHex && !current.text.empty() && current.text.back() == '\\';
        if (continuing)
        {
            current.text.pop_back();
            continue;
        }
        lines.push_back(std::move(current));
        current = Line{};
        hasHex = false;
    }
    // When the file ends while a line still continues, that line is kept and marked open; its text
    // is incomplete.
    if (continuing)
    {
        current.open = true;
        lines.push_back(std::move(current));
    }
    return lines;
}

std::u16string DecodeText(std::string_view bytes)
{
    // Bytes that are not valid UTF-8 are decoded by DecodeAnsi instead.
    if (auto text = Utf8ToUtf16(bytes))
        return std::move(*text);
    return DecodeAnsi(bytes);
}

std::optional<std::u16string> ReadQuoted(std::string_view& s)
{
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string bytes;
    size_t i = 1;
    for (; i < s.size() && s[i] != '"'; ++i)
    {
        if (s[i] == '\\' && i + 1 < s.size())
            ++i;
        bytes.push_back(s[i]);
    }
    if (i >= s.size())
        return std::nullopt;
    s.remove_prefix(i + 1);
    return DecodeText(bytes);
}

std::optional<Value> ReadValue(std::string_view s)
{
    if (!s.empty() && s.front() == '"')
    {
        auto text = ReadQuoted(s);
        // The whole remainder must be the string: anything after the closing quote makes the value
        // damaged.
        if (!text || !s.empty())
            return std::nullopt;
        return Value{std::move(*text)};
    }
    if (s.starts_with("dword:"))
    {
        s.remove_prefix(6);
        // One to eight hex digits, so the number fits in 32 bits: dword:1 gives 1, and
        // dword:100000000 fails.
        if (s.empty() || s.size() > 8)
            return std::nullopt;
        std::uint32_t number = 0;
        for (char c : s)
        {
            const int digit = HexDigit(c);
            if (digit < 0)
                return std::nullopt;
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        return Value{number};
    }
    if (s.starts_with("hex:"))
    {
        auto bytes = ReadHex(s.substr(4));
        if (!bytes)
            return std::nullopt;
        return Value{std::move(*bytes)};
    }
    if (s.starts_with("hex(1):"))
    {
        auto bytes = ReadHex(s.substr(7));
        // hex(1) holds UTF-16LE code units as byte pairs, so an odd count fails. One trailing NUL,
        // the terminator ValueText writes, is dropped: 41,00,00,00 gives "A".
        if (!bytes || bytes->size() % 2 != 0)
            return std::nullopt;
        std::u16string text;
        text.reserve(bytes->size() / 2);
        for (size_t i = 0; i + 1 < bytes->size(); i += 2)
            text.push_back(static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8)));
        if (!text.empty() && text.back() == u'\0')
            text.pop_back();
        return Value{std::move(text)};
    }
    // Any other form, such as hex(2), gives nothing, and Parse then keeps the line raw.
    return std::nullopt;
}

std::string Quoted(std::u16string_view text)
{
    std::string out = "\"";
    // Escaping works on the UTF-8 bytes, and only backslash and quote are escaped, which is
    // exactly what ReadQuoted undoes.
    for (char c : Utf16ToUtf8(text))
    {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string ValueText(const Value& value)
{
    if (const auto* number = std::get_if<std::uint32_t>(&value))
    {
        char text[16];
        // Eight lower-case digits with leading zeros, so 255 gives dword:000000ff; 16 bytes hold
        // the 14 characters and the terminator.
        std::snprintf(text, sizeof text, "dword:%08x", *number);
        return text;
    }
    if (const auto* text = std::get_if<std::u16string>(&value))
    {
        if (QuotesCleanly(*text))
            return Quoted(*text);
        // Any other text as REG_SZ in hex: UTF-16LE with its terminator.
        std::vector<std::uint8_t> bytes;
        bytes.reserve(text->size() * 2 + 2);
        for (char16_t c : *text)
        {
            bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        // The terminator is written so that ReadValue drops it again: "A" followed by a tab gives
        // hex(1):41,00,09,00,00,00.
        bytes.push_back(0);
        bytes.push_back(0);
        return "hex(1):" + HexBytes(bytes.data(), bytes.size());
    }
    // Neither of the other two alternatives matched, so the value holds bytes.
    const auto& bytes = std::get<std::vector<std::uint8_t>>(value);
    return "hex:" + HexBytes(bytes.data(), bytes.size());
}

} // namespace platform::reg
