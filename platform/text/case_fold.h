// Letter case folding for names that compare without case, as registry key
// and value names do: each UTF-16 unit is taken to its simple upper-case
// form, so that "Software" and "SOFTWARE", "Größe" and "GRÖßE" are equal.
#pragma once

#include <string>
#include <string_view>

namespace platform
{

// The upper-case form of one UTF-16 unit (surrogates and units without one
// stay as they are).
char16_t UpperCaseUnit(char16_t c);

// The text with every unit in its upper-case form: a key for comparisons.
std::u16string FoldCase(std::u16string_view text);

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b);

} // namespace platform
