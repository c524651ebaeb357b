#include "app/first_start.h"

#include "platform/profile/profile_store.h"
#include "settings/app_settings.h"

#include <system_error>

namespace
{

// False also when the file's presence cannot be told (a folder it may not
// read): a user with files there is no new user.
bool SurelyAbsent(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
    return status.type() == std::filesystem::file_type::not_found;
}

} // namespace

bool IsFirstStart(const platform::ProfileStore& settings, const std::filesystem::path& dataFolder)
{
    using namespace settings_names;
    return SurelyAbsent(settings.File()) && SurelyAbsent(dataFolder / "portfolios.txt") &&
           settings.GetProfileInt(kSection, kFirstRunDone, 0) == 0;
}

bool OffersFirstSteps(const CommandLine& options, bool onScreen,
                      const platform::ProfileStore& settings,
                      const std::filesystem::path& dataFolder)
{
    if (!onScreen || options.headless || options.demo || options.Scripted())
        return false;
    return IsFirstStart(settings, dataFolder);
}
