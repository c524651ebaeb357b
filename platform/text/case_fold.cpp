#include "platform/text/case_fold.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace platform
{

namespace
{

// The Unicode case tables of the C library, whatever locale the program
// runs in; nothing where that locale is missing (then ASCII only).
locale_t UnicodeLocale()
{
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

} // namespace

char16_t UpperCaseUnit(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    const locale_t locale = UnicodeLocale();
    if (!locale)
        return c;
    const wint_t upper = ::towupper_l(static_cast<wint_t>(c), locale);
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

std::u16string FoldCase(std::u16string_view text)
{
    std::u16string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), UpperCaseUnit);
    return folded;
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return UpperCaseUnit(x) == UpperCaseUnit(y); });
}

} // namespace platform
