/*
 * Reads and writes one named section of key/value text settings, converting bools, ints, floats
 * and delimited lists to and from text. Every read goes through ValueOf to the virtual LoadValue,
 * and every write goes through SetValue to StoreValue. Both pass SectionName(), so derived classes
 * choose the storage and the section. CLayoutSectionLocal keeps one section in memory as two
 * parallel vectors of keys and values. CLayoutSectionDefault holds such a section as a defaults
 * table: it supplies the fallback of every read, and RestoreDefaults copies it into the current
 * section.
 */
#include "gridctrl/layout_section.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

std::u16string Widen(const std::string& text)
{
    // Each code unit is copied one to one, which is correct for the ASCII digits that to_string
    // and snprintf produce.
    return std::u16string(text.begin(), text.end());
}

// ASCII text of a number; other code units end it.
std::string NarrowNumber(std::u16string_view text)
{
    std::string narrow;
    for (char16_t unit : text)
    {
        // Stops at the first NUL or non-ASCII unit, so strtod sees only the ASCII prefix.
        if (unit == 0 || unit > 0x7F)
            break;
        narrow.push_back(static_cast<char>(unit));
    }
    return narrow;
}

} // namespace

CLayoutSection::CLayoutSection(std::u16string name) : viewName(std::move(name)) {}

CLayoutSection::~CLayoutSection() = default;

std::u16string CLayoutSection::BoolToText(bool value) const
{
    // Written in upper case; BoolValueOf accepts TRUE in any case.
    return value ? u"TRUE" : u"FALSE";
}

std::u16string CLayoutSection::IntToText(int value) const
{
    return Widen(std::to_string(value));
}

std::u16string CLayoutSection::FloatToText(double value, int decimals) const
{
    char format[16];
    // Builds a format such as "%.2f" for decimals = 2, so 3.14159 becomes "3.14".
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    char buffer[512];
    // snprintf cuts any output longer than the 512-byte buffer.
    std::snprintf(buffer, sizeof buffer, format, value);
    return Widen(buffer);
}

std::u16string CLayoutSection::JoinList(const std::vector<std::u16string>& values,
                                        std::u16string_view delimiter) const
{
    std::u16string joined;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // The delimiter goes only between entries: {"a", "b", "c"} with "," gives "a,b,c", and an
        // empty vector gives empty text.
        if (i > 0)
            joined += delimiter;
        joined += values[i];
    }
    return joined;
}

std::vector<std::u16string> CLayoutSection::SplitList(std::u16string_view text,
                                                      std::u16string_view delimiter) const
{
    std::vector<std::u16string> parts;
    // Empty text gives no entries at all.
    if (text.empty())
        return parts;
    // An empty delimiter would match at every position, so the whole text becomes one entry.
    if (delimiter.empty())
    {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::u16string_view::npos)
        {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        // Adjacent delimiters give empty entries: "a,,b" splits into "a", "", "b". A trailing
        // delimiter adds a final empty entry.
        parts.emplace_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
}

std::u16string CLayoutSection::SectionName() const
{
    return viewName;
}

std::u16string CLayoutSection::ValueOf(std::u16string_view key,
                                       std::u16string_view defaultValue) const
{
    // SectionName is virtual, so a derived class decides which section each read lands in.
    return LoadValue(SectionName(), key, defaultValue);
}

int CLayoutSection::TextToInt(std::u16string_view text)
{
    std::size_t i = 0;
    // Skips leading spaces and tabs, takes one optional sign, then reads digits up to the first
    // non-digit. No digits gives 0.
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    {
        value = value * 10 + (text[i] - u'0');
        // The value is capped at INT_MAX + 1 after each digit, so long inputs never overflow long
        // long and the negative limit still reads exactly.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    // Only the positive side needs this cap: "99999999999" gives INT_MAX, and "-99999999999" gives
    // INT_MIN.
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

bool CLayoutSection::BoolValueOf(std::u16string_view key, bool defaultValue) const
{
    const std::u16string text = ValueOf(key, BoolToText(defaultValue));
    // Only a four-unit text can be TRUE in any case. Everything else is read as a number: "FALSE"
    // and "abc" give false, and "2" gives true.
    if (text.size() == 4)
    {
        std::u16string upper = text;
        for (char16_t& unit : upper)
            if (unit >= u'a' && unit <= u'z')
                unit = static_cast<char16_t>(unit - u'a' + u'A');
        if (upper == u"TRUE")
            return true;
    }
    return TextToInt(text) != 0;
}

int CLayoutSection::IntValueOf(std::u16string_view key, int defaultValue) const
{
    // The default also travels as text, so a missing key returns defaultValue unchanged.
    return TextToInt(ValueOf(key, IntToText(defaultValue)));
}

double CLayoutSection::FloatValueOf(std::u16string_view key, double defaultValue) const
{
    // The default is written with 6 decimals, so for a missing key 0.1234567 comes back as
    // 0.123457.
    const std::string text = NarrowNumber(ValueOf(key, FloatToText(defaultValue, 6)));
    return std::strtod(text.c_str(), nullptr);
}

std::vector<std::u16string> CLayoutSection::ListValueOf(std::u16string_view key,
                                                        std::u16string_view delimiter) const
{
    // A missing key gives empty text, so the list comes back empty.
    return SplitList(ValueOf(key, {}), delimiter);
}

void CLayoutSection::SetValue(std::u16string_view key, std::u16string_view value)
{
    StoreValue(SectionName(), key, value);
}

void CLayoutSection::SetBoolValue(std::u16string_view key, bool value)
{
    SetValue(key, BoolToText(value));
}

void CLayoutSection::SetIntValue(std::u16string_view key, int value)
{
    SetValue(key, IntToText(value));
}

void CLayoutSection::SetFloatValue(std::u16string_view key, double value, int decimals)
{
    SetValue(key, FloatToText(value, decimals));
}

void CLayoutSection::SetListValue(std::u16string_view key,
                                  const std::vector<std::u16string>& values,
                                  std::u16string_view delimiter)
{
    SetValue(key, JoinList(values, delimiter));
}

void CLayoutSection::EraseCurrentSection()
{
    EraseSection(SectionName());
}

// --- in-memory section --------------------------------------------------------

bool CLayoutSectionDefault::CLayoutSectionLocal::Find(std::u16string_view key,
                                                      std::u16string& value) const
{
    // A linear search that returns the first match; StoreValue keeps the keys unique.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
        {
            value = values[i];
            return true;
        }
    return false;
}

std::u16string
CLayoutSectionDefault::CLayoutSectionLocal::LoadValue(std::u16string_view, std::u16string_view key,
                                                      std::u16string_view defaultValue) const
{
    // The section name is ignored, because a local section holds exactly one section.
    std::u16string value;
    return Find(key, value) ? value : std::u16string(defaultValue);
}

void CLayoutSectionDefault::CLayoutSectionLocal::StoreValue(std::u16string_view,
                                                            std::u16string_view key,
                                                            std::u16string_view value)
{
    // An existing key is overwritten in place, so keys stay unique and keep the order in which
    // they were first stored.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
        {
            values[i] = value;
            return;
        }
    keys.emplace_back(key);
    values.emplace_back(value);
}

void CLayoutSectionDefault::CLayoutSectionLocal::EraseSection(std::u16string_view)
{
    // Clears everything, whatever section is named.
    keys.clear();
    values.clear();
}

// --- section with defaults ------------------------------------------------------

CLayoutSectionDefault::CLayoutSectionDefault(std::u16string name)
    : CLayoutSection(name), defaults(name)
{
}

void CLayoutSectionDefault::RestoreDefaults()
{
    // The section is cleared first, so keys missing from the defaults do not survive.
    EraseCurrentSection();
    const CLayoutSectionLocal& local = Defaults();
    // Copies, in case storing into the current section touched the defaults.
    const std::vector<std::u16string> keys = local.Keys();
    const std::vector<std::u16string> values = local.Values();
    for (std::size_t i = 0; i < keys.size(); ++i)
        SetValue(keys[i], values[i]);
}

std::u16string CLayoutSectionDefault::ValueOf(std::u16string_view key,
                                              std::u16string_view defaultValue) const
{
    // The defaults table wins over the caller's default. A key in the table reads as the table's
    // value unless the current section has its own.
    std::u16string fallback;
    if (!defaults.Find(key, fallback))
        fallback = defaultValue;
    // Reads the current section, not the defaults.
    return LoadValue(SectionName(), key, fallback);
}
