// Settings files of any bytes: read, written, read and written again. The
// two written texts must be the same (nothing read differently the second
// time), and a value written then must read back after another round trip.
#include "platform/profile/profile_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

constexpr std::u16string_view kRoot = u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle";

std::string RoundTrip(const std::string& text)
{
    platform::ProfileStore store({}, std::u16string(kRoot));
    store.Parse(text);
    return store.Serialize();
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::ProfileStore store({}, std::u16string(kRoot));
    store.Parse(bytes);
    const std::string written = store.Serialize();
    Check(RoundTrip(written) == written);

    // Writes into the sections the program uses, named in any case, among
    // whatever the file held.
    const int number = static_cast<int>(size * 2654435761u);
    store.WriteProfileInt(u"settings", u"FOLIO", number);
    store.WriteProfileString(u"GridConfig\\Default", u"Columns", u"1,2,3");
    store.WriteProfileBinary(u"ScreenPosition", u"WP", {data, data + std::min<size_t>(size, 44)});
    if (size % 3 == 0)
        store.DeleteSection(u"GRIDCONFIG");
    const std::string changed = store.Serialize();
    Check(RoundTrip(changed) == changed);
    platform::ProfileStore reread({}, std::u16string(kRoot));
    reread.Parse(changed);
    Check(reread.GetProfileInt(u"Settings", u"Folio", ~number) == number);
    Check(reread.HasSection(u"GridConfig\\Default") == (size % 3 != 0));
    Check(reread.GetProfileBinary(u"screenposition", u"wp")->size() == std::min<size_t>(size, 44));
    return 0;
}
