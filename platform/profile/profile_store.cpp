/*
 * Keeps one profile's settings in memory as the blocks of a registry export file, and rewrites the
 * whole file after each change. The constructor calls Load, which gives the file's text to Parse.
 * Parse cuts the text into one block per key line and one item per line, then indexes the root
 * key's sections and their values by case-folded name. Reads go through FindSection and Find to
 * those indexes. Write and DeleteSection change the blocks and then call Save, which serializes
 * every block so unread lines come back where they stood.
 */
#include "platform/profile/profile_store.h"

#include "platform/files/atomic_file.h"
#include "platform/text/case_fold.h"
#include "platform/text/code_page.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <utility>

namespace platform
{

namespace
{

// A section or value name that can stand in the file's lines.
bool IsStorableName(std::u16string_view name)
{
    // A carriage return or line feed would split the name over two lines of the file, so it could
    // not be read back as written.
    return name.find_first_of(u"\r\n") == std::u16string_view::npos;
}

// Creates the missing folders of `folder`, each private to its owner. A
// folder that exists keeps its permissions.
void CreateFolders(const std::filesystem::path& folder)
{
    // The error_code form of exists does not throw; a folder whose status cannot be read counts as
    // missing, and mkdir is tried on it.
    std::error_code error;
    if (folder.empty() || std::filesystem::exists(folder, error))
        return;
    // Parents come first: the recursion climbs to an existing folder or an empty path, then
    // creates folders going down, so for a/b/c with only a present, b is made before c.
    CreateFolders(folder.parent_path());
    ::mkdir(folder.c_str(), 0700);
}

} // namespace

ProfileStore::ProfileStore(std::filesystem::path path, std::u16string root)
    : file(std::move(path)), rootKey(std::move(root))
{
    // blocks[0] must always exist to hold the lines before the first key line; with an empty path
    // the store keeps only that block and reads nothing.
    blocks.emplace_back();
    if (!file.empty())
        Load();
}

void ProfileStore::Load()
{
    std::string content;
    // errno is cleared so that a failure which leaves it untouched is recorded as EIO, not as an
    // older error.
    errno = 0;
    switch (ReadFileContent(file, content))
    {
    case ReadOutcome::read:
        Parse(content);
        unreadable = false;
        break;
    case ReadOutcome::missing:
        // A missing file is an empty profile: Parse resets the blocks and indexes just as it does
        // for a file that was read.
        Parse({});
        unreadable = false;
        break;
    case ReadOutcome::failed:
        unreadable = true;
        // Returning here skips the replay, so queued changes wait for a later Load; the blocks in
        // memory stay as they were.
        readError = errno != 0 ? errno : EIO;
        return;
    }
    // Changes made while the file could not be read go on top of it.
    for (Change& change : pending)
    {
        // A change with a name is a value set, and one without a name is a section removal;
        // replaying them in queue order gives the same result as the one already in memory.
        if (change.name)
            SetValue(change.section, *change.name, std::move(change.value));
        else
            RemoveSection(change.section);
    }
    // Cleared so that a later failed read starts a new queue and no change is applied twice.
    pending.clear();
}

std::filesystem::path ProfileStore::DefaultPath(std::u16string_view keyWord,
                                                std::u16string_view profileName)
{
    const std::string own = Utf16ToUtf8(keyWord);
    std::filesystem::path folder;
    // The first variable is used as the folder itself, with no key-word folder below it; the other
    // two get the key word appended, and with no HOME the path is relative to the working
    // directory.
    if (const char* dir = std::getenv("BRINDLE_CONFIG_DIR"); dir && *dir)
        folder = dir;
    else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        folder = std::filesystem::path(xdg) / own;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".config" / own;
    else
        folder = std::filesystem::path(".config") / own;
    // For profile name Default the result is <folder>/Default.reg.
    return folder / (Utf16ToUtf8(profileName) + ".reg");
}

std::optional<std::u16string> ProfileStore::OwnSection(std::string_view keyLine) const
{
    // Rejects lines too short to be [x], lines not closed by ']', and '[-key]' lines, which delete
    // a key in the export format; such lines become headers of blocks that are not ours.
    if (keyLine.size() < 3 || keyLine.back() != ']' || keyLine[1] == '-')
        return std::nullopt;
    const std::u16string key = reg::DecodeText(keyLine.substr(1, keyLine.size() - 2));
    // The key must be the root key, a backslash and at least one more character. With root A\B,
    // [a\b\Fonts] gives Fonts and [A\B\x\y] gives x\y, while [A\B] and [A\BC\x] give nothing.
    const size_t prefix = rootKey.size() + 1;
    if (key.size() <= prefix || key[rootKey.size()] != u'\\' ||
        !EqualIgnoringCase(std::u16string_view(key).substr(0, rootKey.size()), rootKey))
        return std::nullopt;
    return key.substr(prefix);
}

void ProfileStore::AddItem(Block& block, Item item)
{
    if (item.value)
    {
        // Only parsed values are indexed and checked for duplicates; raw lines are appended as
        // they come.
        std::u16string folded = FoldCase(item.name);
        if (auto found = block.valueIndex.find(folded); found != block.valueIndex.end())
        {
            // A name given twice: the later value counts, as an import of
            // the file into the registry would have it.
            block.items[found->second].value = std::move(item.value);
            return;
        }
        // The index is the position the item takes once push_back appends it.
        block.valueIndex.emplace(std::move(folded), block.items.size());
    }
    block.items.push_back(std::move(item));
}

void ProfileStore::IndexSections()
{
    // Rebuilt from scratch because inserting or erasing a block shifts every later position; block
    // 0 is never ours, so it is never entered.
    sectionIndex.clear();
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].ours)
            sectionIndex.emplace(FoldCase(blocks[i].section), i);
}

void ProfileStore::Parse(std::string_view bytes)
{
    // Resets to a single empty leading block, so a second Parse replaces the content instead of
    // adding to it.
    blocks.assign(1, Block{});
    sectionIndex.clear();
    trailer.clear();
    size_t current = 0;
    bool first = true;
    for (reg::Line& line : reg::SplitLines(reg::FileText(bytes)))
    {
        if (line.open)
        {
            // Cut short in a wrapped line: kept, at the end of the file.
            trailer = std::move(line.source);
            // SplitLines gives an open line only as its last one, so leaving the loop here skips
            // nothing.
            break;
        }
        if (line.text.empty())
            continue;
        // Only the first non-empty logical line is compared with the header and dropped, since
        // Serialize always writes it; a header line further down stays as a raw item.
        if (std::exchange(first, false) && line.text == reg::kHeader)
            continue;
        if (line.text.front() == '[')
        {
            // Key lines of other keys get a block too, with ours false, so their lines are kept
            // under them in order.
            const std::optional<std::u16string> section = OwnSection(line.text);
            if (section)
            {
                // A section met again, in any case, adds to the first one.
                auto known = sectionIndex.find(FoldCase(*section));
                if (known != sectionIndex.end())
                {
                    // Later lines join the earlier block, so Serialize writes them under the first
                    // key line and drops the repeated one.
                    current = known->second;
                    continue;
                }
                sectionIndex.emplace(FoldCase(*section), blocks.size());
            }
            current = blocks.size();
            blocks.push_back(Block{.header = std::move(line.source),
                                   .section = section.value_or(u""),
                                   .ours = section.has_value()});
            continue;
        }
        // current starts at 0, so lines before any key line land in the leading block as raw text.
        Block& block = blocks[current];
        // Only lines in our own sections are parsed. A name followed by anything but '=', or a
        // value that ReadValue rejects, falls through to a raw item: it reads as absent but is
        // written back unchanged.
        if (block.ours && line.text.front() == '"')
        {
            // A copy, because ReadQuoted moves its argument past the quoted name.
            std::string_view rest = line.text;
            auto name = reg::ReadQuoted(rest);
            if (name && !rest.empty() && rest.front() == '=')
            {
                if (auto value = reg::ReadValue(rest.substr(1)))
                {
                    AddItem(block, Item{.name = std::move(*name), .value = std::move(*value)});
                    continue;
                }
            }
        }
        AddItem(block, Item{.raw = std::move(line.source)});
    }
}

std::string ProfileStore::Serialize() const
{
    // The header is always written first, whether or not the file had one.
    std::string out(reg::kHeader);
    out += "\n";
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const Block& block = blocks[i];
        // Each block after the first is preceded by an empty line and its stored header. A file
        // holding only [R\S] and "a"=dword:00000001 comes out as the header, an empty line, [R\S]
        // and the value line.
        if (i > 0)
            out += "\n" + block.header + "\n";
        for (const Item& item : block.items)
        {
            // Values are written again from their parsed form, while raw items are copied byte for
            // byte; a value that was wrapped or used upper-case hex comes out in ValueText's form.
            if (item.value)
                out += reg::Quoted(item.name) + "=" + reg::ValueText(*item.value);
            else
                out += item.raw;
            out += "\n";
        }
    }
    // A line the file ended in the middle of stays last, as it was, so
    // that it never takes in the line after it.
    if (!trailer.empty())
        out += "\n" + trailer;
    return out;
}

ProfileStore::Block* ProfileStore::FindSection(std::u16string_view section)
{
    auto found = sectionIndex.find(FoldCase(section));
    return found == sectionIndex.end() ? nullptr : &blocks[found->second];
}

const ProfileStore::Block* ProfileStore::FindSection(std::u16string_view section) const
{
    auto found = sectionIndex.find(FoldCase(section));
    return found == sectionIndex.end() ? nullptr : &blocks[found->second];
}

const ProfileStore::Value* ProfileStore::Find(std::u16string_view section,
                                              std::u16string_view name) const
{
    const Block* block = FindSection(section);
    if (!block)
        return nullptr;
    auto found = block->valueIndex.find(FoldCase(name));
    // valueIndex only lists items that hold a value, so dereferencing the optional is defined.
    return found == block->valueIndex.end() ? nullptr : &*block->items[found->second].value;
}

int ProfileStore::GetProfileInt(std::u16string_view section, std::u16string_view name,
                                int defaultValue) const
{
    const Value* value = Find(section, name);
    const auto* number = value ? std::get_if<std::uint32_t>(value) : nullptr;
    // A missing value or one of another type, such as the text "5", gives the default. The stored
    // uint32 is cast to int, so dword:ffffffff reads as -1.
    return number ? static_cast<int>(*number) : defaultValue;
}

std::u16string ProfileStore::GetProfileString(std::u16string_view section, std::u16string_view name,
                                              std::u16string_view defaultValue) const
{
    const Value* value = Find(section, name);
    const auto* text = value ? std::get_if<std::u16string>(value) : nullptr;
    // Only a REG_SZ value counts; a DWORD or bytes gives the default.
    return text ? *text : std::u16string(defaultValue);
}

std::optional<ProfileStore::Bytes> ProfileStore::GetProfileBinary(std::u16string_view section,
                                                                  std::u16string_view name) const
{
    const Value* value = Find(section, name);
    const auto* bytes = value ? std::get_if<Bytes>(value) : nullptr;
    if (!bytes)
        return std::nullopt;
    return *bytes;
}

void ProfileStore::SetValue(std::u16string_view section, std::u16string_view name, Value value)
{
    const std::u16string foldedSection = FoldCase(section);
    Block* block = FindSection(section);
    if (!block)
    {
        // A new section goes among the others in name order, after the
        // lines of other keys that come before it.
        size_t at = blocks.size();
        // Example: with blocks 0, a(1), c(2) and a foreign block 3, inserting b puts it at 2;
        // inserting d finds no larger name, so it goes at lastOwn + 1 = 3, before the foreign
        // block. With no own block it goes at the end.
        size_t lastOwn = 0;
        for (size_t i = 1; i < blocks.size(); ++i)
        {
            if (!blocks[i].ours)
                continue;
            if (FoldCase(blocks[i].section) > foldedSection)
            {
                at = i;
                break;
            }
            lastOwn = i;
        }
        if (at == blocks.size() && lastOwn > 0)
            at = lastOwn + 1;
        blocks.insert(
            blocks.begin() + static_cast<std::ptrdiff_t>(at),
            Block{.header = "[" + Utf16ToUtf8(rootKey) + "\\" + Utf16ToUtf8(section) + "]",
                  .section = std::u16string(section),
                  .ours = true});
        // The insertion shifts later blocks, so the index is rebuilt and block is taken afresh
        // from blocks[at].
        IndexSections();
        block = &blocks[at];
    }
    const std::u16string foldedName = FoldCase(name);
    if (auto found = block->valueIndex.find(foldedName); found != block->valueIndex.end())
    {
        block->items[found->second].value = std::move(value);
        return;
    }
    // A new value goes among the others in name order.
    size_t at = block->items.size();
    // at becomes the smallest position of any value whose folded name sorts after the new one, so
    // the new value lands just before it, even among raw lines; with none it goes at the end.
    for (const auto& [folded, index] : block->valueIndex)
        if (folded > foldedName && index < at)
            at = index;
    block->items.insert(block->items.begin() + static_cast<std::ptrdiff_t>(at),
                        Item{.name = std::u16string(name), .value = std::move(value)});
    // Every item at or after the insertion point moved by one, so the block's value index is
    // rebuilt.
    block->valueIndex.clear();
    for (size_t i = 0; i < block->items.size(); ++i)
        if (block->items[i].value)
            block->valueIndex.emplace(FoldCase(block->items[i].name), i);
}

bool ProfileStore::Write(std::u16string_view section, std::u16string_view name, Value value)
{
    // An empty section would give the key line [root\], which OwnSection does not read back as a
    // section.
    if (section.empty() || !IsStorableName(section) || !IsStorableName(name))
        return false;
    // The change is queued before SetValue moves the value out, so pending keeps its own copy;
    // Save then reloads and replays it if the file has become readable.
    if (unreadable)
        pending.push_back(Change{std::u16string(section), std::u16string(name), value});
    SetValue(section, name, std::move(value));
    return Save();
}

bool ProfileStore::WriteProfileInt(std::u16string_view section, std::u16string_view name, int value)
{
    // Negative ints are kept as their 32-bit pattern, so -1 becomes 0xffffffff and GetProfileInt
    // reads it back as -1.
    return Write(section, name, static_cast<std::uint32_t>(value));
}

bool ProfileStore::WriteProfileString(std::u16string_view section, std::u16string_view name,
                                      std::u16string_view value)
{
    return Write(section, name, std::u16string(value));
}

bool ProfileStore::WriteProfileBinary(std::u16string_view section, std::u16string_view name,
                                      const Bytes& value)
{
    return Write(section, name, value);
}

bool ProfileStore::RemoveSection(std::u16string_view section)
{
    // A section goes with the sections below it, as a registry key would.
    const std::u16string folded = FoldCase(section);
    // Subsections match on the folded name plus a backslash, so removing Fonts also takes
    // Fonts\Big but not FontsOld.
    const std::u16string below = folded + u"\\";
    const size_t before = blocks.size();
    std::erase_if(blocks,
                  [&](const Block& block)
                  {
                      if (!block.ours)
                          return false;
                      const std::u16string name = FoldCase(block.section);
                      return name == folded || name.starts_with(below);
                  });
    // Nothing matched: the index is left untouched.
    if (blocks.size() == before)
        return false;
    IndexSections();
    return true;
}

bool ProfileStore::DeleteSection(std::u16string_view section)
{
    // The deletion is queued even when the section is absent in memory, because the unread file
    // may hold it.
    if (unreadable)
        pending.push_back(Change{.section = std::u16string(section)});
    // When nothing was removed, an unreadable file still gets a Save, which reloads and replays
    // the queued deletion if the file has become readable; otherwise there is nothing to write.
    if (!RemoveSection(section))
        return unreadable ? Save() : true;
    return Save();
}

bool ProfileStore::HasSection(std::u16string_view section) const
{
    return FindSection(section) != nullptr;
}

bool ProfileStore::Save()
{
    // A store without a file, such as a detached copy or the default application profile, keeps
    // its changes in memory and reports success.
    if (file.empty())
        return true;
    // Never replace a file whose content was not read: it would be lost.
    if (unreadable)
    {
        // A successful Load parses the file again and replays pending on top of it, replacing the
        // blocks in memory; only after that is the file replaced.
        Load();
        if (unreadable)
        {
            lastWrite = SaveResult{SaveStep::open, readError};
            return false;
        }
    }
    CreateFolders(file.parent_path());
    // The whole serialized text replaces the file with mode 0600, owner-only like the 0700
    // folders; lastWrite converts to true on success.
    lastWrite = ReplaceFileAtomically(file, Serialize(), 0600);
    return static_cast<bool>(lastWrite);
}

namespace
{
std::unique_ptr<ProfileStore>& AppProfileSlot()
{
    // A function-local static, shared by AppProfile and SetAppProfile.
    static std::unique_ptr<ProfileStore> store;
    return store;
}
} // namespace

std::unique_ptr<ProfileStore> ProfileStore::DetachedCopy() const
{
    // Copies all blocks and indexes. Clearing file makes Save a no-op on the copy, and resetting
    // unreadable and pending means the copy neither queues nor replays anything.
    auto copy = std::make_unique<ProfileStore>(*this);
    copy->file.clear();
    copy->unreadable = false;
    copy->pending.clear();
    return copy;
}

ProfileStore& AppProfile()
{
    auto& store = AppProfileSlot();
    // Before SetAppProfile, or after it was given null, an empty store without a file is made here
    // on first use.
    if (!store)
        store = std::make_unique<ProfileStore>(std::filesystem::path{}, u"");
    return *store;
}

void SetAppProfile(std::unique_ptr<ProfileStore> store)
{
    // Destroys any earlier store, so references returned by AppProfile before this call no longer
    // refer to a live store.
    AppProfileSlot() = std::move(store);
}

} // namespace platform
