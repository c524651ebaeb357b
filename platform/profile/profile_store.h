// The settings store that stands in for the per-user registry: integer, text
// and byte values by section and name, under
// HKEY_CURRENT_USER\Software\<key word>\<profile name>. Section and value
// names compare without letter case, as registry names do; a name keeps the
// spelling it was first written with. It is kept as one text file in the
// registry export format, readable by its owner only and replaced whole on
// every write.
//
// Nothing in the file is lost by reading and writing it again: keys of other
// programs, comments and lines of forms this store does not read are written
// back as they were, where they were. A damaged value reads as absent. A
// file that exists but cannot be read (no permission, an I/O error, too
// many open files) reads as empty, and then every write fails (false) and
// leaves the file untouched, until a later write finds it readable.
#pragma once

#include "platform/files/atomic_file.h"
#include "platform/profile/reg_format.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class ProfileStore
{
public:
    using Bytes = std::vector<std::uint8_t>;
    using Value = reg::Value;

    // Reads `file` if it exists. `rootKey` is the key the sections live
    // under, for example HKEY_CURRENT_USER\Software\Brindle\Brindle.
    ProfileStore(std::filesystem::path file, std::u16string rootKey);

    // The file of a profile: $BRINDLE_CONFIG_DIR/<profile>.reg, else
    // ${XDG_CONFIG_HOME:-~/.config}/<keyWord>/<profile>.reg, where `keyWord`
    // is the application's registry key word ("Brindle").
    static std::filesystem::path DefaultPath(std::u16string_view keyWord,
                                             std::u16string_view profileName);

    int GetProfileInt(std::u16string_view section, std::u16string_view name,
                      int defaultValue) const;
    std::u16string GetProfileString(std::u16string_view section, std::u16string_view name,
                                    std::u16string_view defaultValue = {}) const;
    std::optional<Bytes> GetProfileBinary(std::u16string_view section,
                                          std::u16string_view name) const;

    // Each write changes the value in memory and replaces the file; false
    // when the file could not be replaced (the value is kept in memory), or
    // when the section or name is empty or holds a line break.
    bool WriteProfileInt(std::u16string_view section, std::u16string_view name, int value);
    bool WriteProfileString(std::u16string_view section, std::u16string_view name,
                            std::u16string_view value);
    bool WriteProfileBinary(std::u16string_view section, std::u16string_view name,
                            const Bytes& value);

    // A store holding the same values without a file: whatever is written
    // to it stays in memory.
    std::unique_ptr<ProfileStore> DetachedCopy() const;

    // Removes a section with all its values.
    bool DeleteSection(std::u16string_view section);

    bool HasSection(std::u16string_view section) const;
    const std::filesystem::path& File() const { return file; }

    // True while the file exists but could not be read: writes then fail.
    bool FileUnreadable() const { return unreadable; }

    // How the last write of the file ended: done, or the save's failed step
    // and the system's error ("open" with the reading's error while the
    // file could not be read). Done before any write.
    [[nodiscard]] const SaveResult& LastWrite() const { return lastWrite; }

    // The file's text for the current values, and the reverse from the
    // file's bytes (exposed for tests, benchmarks and the fuzzer).
    std::string Serialize() const;
    void Parse(std::string_view bytes);

private:
    // A value, or a line kept as it was read (`raw`, without `value`).
    struct Item
    {
        std::u16string name;
        std::optional<Value> value;
        std::string raw;
    };
    // The lines under one "[key]" line. `ours` for a section of the root
    // key (named `section`); any other key is kept as read.
    struct Block
    {
        std::string header;
        std::u16string section;
        bool ours = false;
        std::vector<Item> items;
        std::map<std::u16string, size_t> valueIndex; // folded name -> item
    };
    // A change made while the file was unreadable, to make again once it is
    // read: a value set, or a section deleted (no name).
    struct Change
    {
        std::u16string section;
        std::optional<std::u16string> name;
        Value value;
    };

    void Load();
    bool Write(std::u16string_view section, std::u16string_view name, Value value);
    void SetValue(std::u16string_view section, std::u16string_view name, Value value);
    bool RemoveSection(std::u16string_view section);
    bool Save();
    const Value* Find(std::u16string_view section, std::u16string_view name) const;
    Block* FindSection(std::u16string_view section);
    const Block* FindSection(std::u16string_view section) const;
    std::optional<std::u16string> OwnSection(std::string_view keyLine) const;
    void AddItem(Block& block, Item item);
    void IndexSections();

    std::filesystem::path file;
    std::u16string rootKey;
    // The file in order: blocks[0] holds the lines before the first key
    // line. `trailer` is a wrapped line the file ended in the middle of.
    std::vector<Block> blocks;
    std::map<std::u16string, size_t> sectionIndex; // folded section -> block
    std::string trailer;
    bool unreadable = false;
    int readError = 0; // why the file could not be read
    SaveResult lastWrite;
    std::vector<Change> pending;
};

// The application's profile, named once at start-up. Until then, or when a
// test has put nothing in place, it is a store without a file.
ProfileStore& AppProfile();
void SetAppProfile(std::unique_ptr<ProfileStore> store);

} // namespace platform
