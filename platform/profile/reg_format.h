// The text of a registry export file, line by line: how the settings store
// reads and writes its file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::reg
{

// A value: DWORD, text (REG_SZ) or bytes (REG_BINARY).
using Value = std::variant<std::uint32_t, std::u16string, std::vector<std::uint8_t>>;

inline constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// The file as UTF-8 text: UTF-16 (little or big endian, with or without a
// byte-order mark) is converted, a UTF-8 byte-order mark dropped.
std::string FileText(std::string_view bytes);

// A logical line: `text` joins a line ending in "\" with the next one (after
// its leading blanks) as wrapped hex values are; `source` is the physical
// lines as they were, joined by LF. `open` marks a line the file ended in
// while it still continued.
struct Line
{
    std::string text;
    std::string source;
    bool open = false;
};

// The logical lines of `text`. LF, CR LF and a lone CR each end a line.
std::vector<Line> SplitLines(std::string_view text);

// Text of a key or a name: UTF-8, or else one Latin-1 character per byte.
std::u16string DecodeText(std::string_view bytes);

// Reads a quoted string at the start of `s` ("\" escapes the next
// character) and moves `s` past it.
std::optional<std::u16string> ReadQuoted(std::string_view& s);

// The value after "=": "text", dword:, hex: or hex(1):; nothing for any
// other form or a damaged one.
std::optional<Value> ReadValue(std::string_view s);

// `text` as a quoted string.
std::string Quoted(std::u16string_view text);

// The value as written after "=", read back the same by ReadValue.
std::string ValueText(const Value& value);

} // namespace platform::reg
