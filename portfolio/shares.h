// Shares held per portfolio row, and the line that keeps them in
// portfolios.txt.
//
// A row's shares live on a line of their own right after the row's SEC
// line: "n|SHARES|<shares>||<symbol>", for example
//     0|SEC|IBM|121.50|bought in March
//     0|SHARES|100||IBM
// The SEC line stays exactly as before, so a file without shares reads and
// saves byte for byte unchanged, and a program that knows no shares finds
// the same rows, prices and notes (it takes rows by the "n|SEC" prefix and
// keeps other lines of the portfolio where they are). The shares belong to
// the SEC line right before them only when both carry the same portfolio
// number and symbol: a row moved or deleted by such a program leaves its
// shares line behind, where it matches nothing and is ignored rather than
// giving its shares to another row. The symbol stands last, so that no
// symbol can make the line look like a FOLIO line to the name lookup.
#pragma once

#include "datastore/data_store.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shares
{

// Most digits before the point, and after it.
inline constexpr int kWholeDigits = 12;
inline constexpr int kDecimals = 6;
// Millionths of a share in one share.
inline constexpr std::int64_t kPerShare = 1'000'000;

// Typed or stored shares as millionths of a share: blanks around it
// allowed, then digits with at most one "." (".5" and "5." too), at most
// kWholeDigits before the point and kDecimals after it. Nothing for any
// other text (signs, exponents, separators, an empty text).
std::optional<std::int64_t> Parse(std::string_view text);
std::optional<std::int64_t> Parse(std::u16string_view text);

// Millionths of a share as the shortest decimal text: 2500000 is "2.5".
std::string Format(std::int64_t millionths);

// "n|SHARES|": the start of portfolio n's shares lines.
std::string LinePrefix(unsigned folioNumber);

// The shares line of the row whose SEC line is `secLine`: empty when the
// shares text is empty.
std::string LineFor(std::string_view secLine, std::string_view sharesText);

// The shares text of the SEC line at `position` of `lines`: the shares
// field of the line right after it when that line is a shares line of the
// same portfolio naming the same symbol; empty otherwise.
std::string OfSecLine(const TextLines& lines, std::size_t position);

// Whether the line right after the SEC line at `position` is its shares
// line (as OfSecLine finds it).
bool HasLineAfter(const TextLines& lines, std::size_t position);

} // namespace shares
