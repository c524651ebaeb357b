/*
 * Splits one view's settings into named profiles. Each profile lives in its own section named view
 * + joiner + profile, while the view's own section keeps the profile list and the active profile's
 * name. SectionName resolves and caches the active section, so every read and write in the base
 * class lands in the active profile. SelectProfile switches profiles and records the choice.
 * CLayoutSectionAppProfile sends the three storage calls to the application's profile store.
 */
#include "gridctrl/layout_section_profiles.h"

#include "platform/profile/profile_store.h"

#include <algorithm>

// currentSection starts as the bare view name, which SectionName treats as not yet resolved.
CLayoutSectionProfiles::CLayoutSectionProfiles(std::u16string name)
    : CLayoutSectionDefault(name), currentSection(std::move(name))
{
}

std::pair<std::u16string, std::u16string>
CLayoutSectionProfiles::SplitSectionName(std::u16string_view sectionName) const
{
    // The joiner is looked for after the first character, so that a view
    // name may itself begin with it.
    const std::size_t found =
        sectionName.empty() ? std::u16string_view::npos : sectionName.find(kSectionJoiner, 1);
    // With no joiner the whole name is the view and the profile is empty. View + joiner + "Wide"
    // splits back into the view and "Wide".
    if (found == std::u16string_view::npos)
        return {std::u16string(sectionName), std::u16string()};
    return {std::u16string(sectionName.substr(0, found)),
            std::u16string(sectionName.substr(found + kSectionJoiner.size()))};
}

std::u16string CLayoutSectionProfiles::JoinSectionName(std::u16string_view view,
                                                       std::u16string_view profile) const
{
    std::u16string joined(view);
    // An empty profile gives the bare view name, which is the view's own section.
    if (!profile.empty())
    {
        joined += kSectionJoiner;
        joined += profile;
    }
    return joined;
}

std::vector<std::u16string> CLayoutSectionProfiles::ProfileNames() const
{
    // The profile list is always read from the view's own section, whichever profile is active.
    return SplitList(LoadValue(ViewName(), kProfilesKey, {}), kNameDelimiter);
}

std::u16string CLayoutSectionProfiles::ActiveProfileName() const
{
    return SplitSectionName(SectionName()).second;
}

std::u16string CLayoutSectionProfiles::SectionName() const
{
    // Any name other than the bare view name is an already resolved section, returned as it is.
    if (currentSection != ViewName())
        return currentSection;
    // With no active name stored, the first listed profile is used. With no profiles at all the
    // name stays the bare view name, and it is resolved again on the next call.
    std::u16string profile = LoadValue(ViewName(), kActiveKey, {});
    if (profile.empty())
    {
        const std::vector<std::u16string> names = ProfileNames();
        if (!names.empty())
            profile = names.front();
    }
    currentSection = JoinSectionName(ViewName(), profile);
    return currentSection;
}

void CLayoutSectionProfiles::SelectProfile(std::u16string_view name)
{
    // An empty name selects the view's own section and is not added to the list.
    StoreValue(ViewName(), kActiveKey, name);
    currentSection = JoinSectionName(ViewName(), name);
    if (!name.empty())
        AddProfileName(name);
}

void CLayoutSectionProfiles::WriteProfileNames(const std::vector<std::u16string>& names)
{
    StoreValue(ViewName(), kProfilesKey, JoinList(names, kNameDelimiter));
}

void CLayoutSectionProfiles::AddProfileName(std::u16string_view name)
{
    std::vector<std::u16string> names = ProfileNames();
    // A name already in the list is not added again.
    if (std::find(names.begin(), names.end(), name) != names.end())
        return;
    names.emplace_back(name);
    WriteProfileNames(names);
}

void CLayoutSectionProfiles::DropProfile(std::u16string_view name)
{
    // Erases the profile's settings, then removes every copy of its name from the list.
    EraseSection(JoinSectionName(ViewName(), name));
    std::vector<std::u16string> names = ProfileNames();
    std::erase(names, std::u16string(name));
    WriteProfileNames(names);
}

void CLayoutSectionProfiles::EraseCurrentSection()
{
    // A profile's section is erased whole.
    const std::u16string section = SectionName();
    if (section != ViewName())
    {
        EraseSection(section);
        return;
    }
    // The view's own section also holds the profile bookkeeping: keep it.
    const std::u16string profiles = LoadValue(ViewName(), kProfilesKey, {});
    // Both values are saved before the erase and written back only when they are not empty.
    const std::u16string active = LoadValue(ViewName(), kActiveKey, {});
    EraseSection(section);
    if (!profiles.empty())
        StoreValue(ViewName(), kProfilesKey, profiles);
    if (!active.empty())
        StoreValue(ViewName(), kActiveKey, active);
}

// --- through the application's profile store ---------------------------------

std::u16string CLayoutSectionAppProfile::LoadValue(std::u16string_view section,
                                                   std::u16string_view key,
                                                   std::u16string_view defaultValue) const
{
    // Each of these three calls goes straight to the application profile, so the other
    // layout-section methods read and write there through them.
    return platform::AppProfile().GetProfileString(section, key, defaultValue);
}

void CLayoutSectionAppProfile::StoreValue(std::u16string_view section, std::u16string_view key,
                                          std::u16string_view value)
{
    platform::AppProfile().WriteProfileString(section, key, value);
}

void CLayoutSectionAppProfile::EraseSection(std::u16string_view section)
{
    platform::AppProfile().DeleteSection(section);
}
