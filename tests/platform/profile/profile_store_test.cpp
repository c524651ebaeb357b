/*
 * Tests ProfileStore, which keeps int, string and binary values in named sections under one root
 * key and saves them as a text file in registry export format. Each test opens a store on a .reg
 * file in its own temporary folder, and a second Open rereads that file, so a check on the
 * reopened store sees only what reached disk. The cases cover defaults, round trips, the exact
 * text and file mode written, names compared without case, damaged and differently encoded files,
 * lines kept unread, files that cannot be read, and failed saves with their causes.
 */
#include "platform/profile/profile_store.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ProfileStore;
using testing_support::TempDir;

namespace
{

// Root that each section name is appended to, so section Settings is written under
// [kRoot\Settings].
constexpr std::u16string_view kRoot = u"HKEY_CURRENT_USER\\Software\\Brindle\\Brindle";

class ProfileStoreTest : public ::testing::Test
{
protected:
    std::filesystem::path File() const { return dir / "Brindle.reg"; }
    // Every call reads the file anew, which is how the tests tell what a store saved from what it
    // only holds.
    ProfileStore Open() const { return ProfileStore(File(), std::u16string(kRoot)); }

    TempDir dir;
};

TEST_F(ProfileStoreTest, AbsentValuesTakeTheirDefaults)
{
    ProfileStore store = Open();
    EXPECT_EQ(store.GetProfileInt(u"Settings", u"ShowErrors", 1), 1);
    EXPECT_EQ(store.GetProfileString(u"Settings", u"FH_Apikey", u"none"), u"none");
    EXPECT_FALSE(store.GetProfileBinary(u"ScreenPosition", u"WP"));
    EXPECT_FALSE(std::filesystem::exists(File())) << "reading must not create the file";
}

TEST_F(ProfileStoreTest, ValuesSurviveAReopen)
{
    // Strings that test the quoting: quote and backslash escapes, characters outside the BMP,
    // control characters, an unpaired surrogate, a trailing backslash, and text that looks like a
    // section header or a value line.
    const std::vector<std::u16string> texts = {
        u"",
        u"plain",
        u"quote \" and backslash \\ and \\\\ twice",
        u"caf\u00e9 \u65e5\u672c \U0001F600",
        u"line\r\nbreak\tand tab",
        std::u16string(u"lone \xD800 surrogate"),
        u"ends with backslash\\",
        u"[looks like a section]",
        u"\"name\"=dword:00000001",
    };
    // Edge bytes: a zero, 0xff, and both sides of 0x80.
    const std::vector<std::uint8_t> bytes = {0x2c, 0x00, 0xff, 0x7f, 0x80};
    {
        ProfileStore store = Open();
        // Value names Ta, Tb and on, built from u'a' + i.
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(
                store.WriteProfileString(u"Texts", u"T" + std::u16string(1, u'a' + i), texts[i]));
        ASSERT_TRUE(store.WriteProfileInt(u"Settings", u"Negative", -1));
        ASSERT_TRUE(store.WriteProfileInt(u"Settings", u"Big", 0x7fffffff));
        ASSERT_TRUE(store.WriteProfileBinary(u"ScreenPosition", u"WP", bytes));
        // An empty binary value must read back as an empty vector, not as absent.
        ASSERT_TRUE(store.WriteProfileBinary(u"ScreenPosition", u"Empty", {}));
    }
    ProfileStore store = Open();
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(store.GetProfileString(u"Texts", u"T" + std::u16string(1, u'a' + i)), texts[i])
            << "text " << i;
    EXPECT_EQ(store.GetProfileInt(u"Settings", u"Negative", 0), -1);
    EXPECT_EQ(store.GetProfileInt(u"Settings", u"Big", 0), 0x7fffffff);
    EXPECT_EQ(store.GetProfileBinary(u"ScreenPosition", u"WP"), bytes);
    EXPECT_EQ(store.GetProfileBinary(u"ScreenPosition", u"Empty"), std::vector<std::uint8_t>{});
}

TEST_F(ProfileStoreTest, FileIsInRegistryExportFormatAndPrivate)
{
    ProfileStore store = Open();
    // 44 is written as dword:0000002c, eight lower-case hex digits.
    store.WriteProfileInt(u"Settings", u"Folio", 44);
    store.WriteProfileString(u"Settings", u"FH_Apikey", u"k\"ey");
    store.WriteProfileBinary(u"ScreenPosition", u"WP", {0x2c, 0x00});
    const std::string text = dir.Read("Brindle.reg");
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    // FH_Apikey comes before Folio in name order, and the quote in its value is written as
    // backslash-quote.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\n"
                        "\"FH_Apikey\"=\"k\\\"ey\"\n\"Folio\"=dword:0000002c\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"WP\"=hex:2c,00\n"), std::string::npos) << text;
    struct stat info
    {
    };
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ProfileStoreTest, DeleteSectionRemovesItAndItsSubsections)
{
    ProfileStore store = Open();
    store.WriteProfileInt(u"GridConfig", u"ColumnCount", 3);
    store.WriteProfileInt(u"GridConfig\\Default", u"ColumnCount", 3);
    // Shares only a prefix with GridConfig, so the delete must leave it.
    store.WriteProfileInt(u"GridConfigOther", u"ColumnCount", 5);
    EXPECT_TRUE(store.DeleteSection(u"GridConfig"));
    ProfileStore reopened = Open();
    EXPECT_FALSE(reopened.HasSection(u"GridConfig"));
    EXPECT_FALSE(reopened.HasSection(u"GridConfig\\Default"));
    EXPECT_EQ(reopened.GetProfileInt(u"GridConfigOther", u"ColumnCount", 0), 5);
}

TEST_F(ProfileStoreTest, WrongTypeReadsAsAbsent)
{
    ProfileStore store = Open();
    // A string "3" is not an int and an int is not a string; each read falls back to its default.
    store.WriteProfileString(u"Settings", u"Folio", u"3");
    store.WriteProfileInt(u"Settings", u"FH_Apikey", 3);
    EXPECT_EQ(store.GetProfileInt(u"Settings", u"Folio", 7), 7);
    EXPECT_EQ(store.GetProfileString(u"Settings", u"FH_Apikey", u"d"), u"d");
    EXPECT_FALSE(store.GetProfileBinary(u"Settings", u"Folio"));
}

// Damaged and foreign files: the readable values are kept, the rest reads
// as absent, nothing crashes.
TEST_F(ProfileStoreTest, DamagedFilesReadWhatTheyCan)
{
    struct Case
    {
        const char* name;
        std::string content;
        int folio; // expected "Folio", -1 when absent
    };
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\n";
    // Cases range from noise to near misses; a value before any key, under another key or under an
    // unclosed header reads as absent, while a broken line leaves later good lines readable.
    const std::vector<Case> cases = {
        {"empty", "", -1},
        {"binary noise", std::string("\0\xff\x01[\"\n=\x80", 8), -1},
        {"no header", key + "\"Folio\"=dword:00000002\n", 2},
        {"CR LF ends",
         "Windows Registry Editor Version 5.00\r\n\r\n" + key.substr(0, key.size() - 1) +
             "\r\n\"Folio\"=dword:00000003\r\n",
         3},
        {"truncated line", key + "\"Folio\"=dword:0000", 0},
        {"bad hex digit", key + "\"Folio\"=dword:0000000g\n", -1},
        {"too many digits", key + "\"Folio\"=dword:000000001\n", -1},
        {"unterminated name", key + "\"Folio=dword:00000001\n", -1},
        {"other key", "[HKEY_CURRENT_USER\\Software\\Other]\n\"Folio\"=dword:00000004\n", -1},
        {"value before any key", "\"Folio\"=dword:00000004\n", -1},
        {"bad then good", key + "\"Folio\"=hex:zz\n\"Folio\"=dword:00000005\n", 5},
        {"unterminated string", key + "\"FH_Apikey\"=\"abc\n\"Folio\"=dword:00000006\n", 6},
        {"missing bracket",
         "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings\n"
         "\"Folio\"=dword:00000001\n",
         -1},
        {"wrapped hex", key + "\"WP\"=hex:2c,00,\\\n  00,00\n\"Folio\"=dword:00000007\n", 7},
    };
    for (const Case& c : cases)
    {
        dir.Write("Brindle.reg", c.content);
        ProfileStore store = Open();
        EXPECT_EQ(store.GetProfileInt(u"Settings", u"Folio", -1), c.folio) << c.name;
        EXPECT_EQ(store.GetProfileString(u"Settings", u"FH_Apikey", u"absent"), u"absent")
            << c.name;
        // What is written from it reads back to the same text.
        const std::string written = store.Serialize();
        // Built on an empty path and fed the text through Parse, so no file takes part in the
        // round trip.
        ProfileStore again(std::filesystem::path{}, std::u16string(kRoot));
        again.Parse(written);
        EXPECT_EQ(again.Serialize(), written) << c.name;
    }
}

// Lays each UTF-16 unit out as two bytes, low byte first unless bigEndian: u'A' (0x0041) gives 41
// 00, or 00 41 big-endian.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian)
{
    std::string bytes;
    for (char16_t c : text)
    {
        const char low = static_cast<char>(c & 0xff), high = static_cast<char>(c >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Files that other editors or tools may have written read whole, and keep
// every value across the next write.
TEST_F(ProfileStoreTest, ReadsTheVariantsOtherToolsWrite)
{
    // The same content twice: é as one UTF-16 unit here and as the UTF-8 bytes C3 A9 in plain.
    const std::u16string wide = u"Windows Registry Editor Version 5.00\r\n\r\n"
                                u"[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\r\n"
                                u"\"FH_Apikey\"=\"caf\u00e9\"\r\n"
                                u"\"Folio\"=dword:00000007\r\n";
    const std::string plain = "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\n"
                              "\"FH_Apikey\"=\"caf\xc3\xa9\"\n"
                              "\"Folio\"=dword:00000007\n";
    // Replaces every occurrence; the search resumes after the inserted text, so "\n" to "\r\n" on
    // "a\nb" gives "a\r\nb" and then finds nothing from position 3.
    auto replaced = [](std::string text, std::string_view from, std::string_view to)
    {
        for (size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    struct Case
    {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"UTF-8", plain},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + plain},
        {"CR only", replaced(plain, "\n", "\r")},
        {"CR LF", replaced(plain, "\n", "\r\n")},
        {"UTF-16LE with byte-order mark", "\xFF\xFE" + Utf16Bytes(wide, false)},
        {"UTF-16LE without byte-order mark", Utf16Bytes(wide, false)},
        {"UTF-16BE with byte-order mark", "\xFE\xFF" + Utf16Bytes(wide, true)},
        {"UTF-16BE without byte-order mark", Utf16Bytes(wide, true)},
        {"lower-case key", replaced(replaced(plain, "Software", "software"), "HKEY_CURRENT_USER",
                                    "hkey_current_user")},
        {"Latin-1 byte in a value", replaced(plain, "caf\xc3\xa9", "caf\xe9")},
    };
    for (const Case& c : cases)
    {
        dir.Write("Brindle.reg", c.content);
        {
            ProfileStore store = Open();
            EXPECT_EQ(store.GetProfileString(u"Settings", u"FH_Apikey"), u"caf\u00e9") << c.name;
            EXPECT_EQ(store.GetProfileInt(u"Settings", u"Folio", -1), 7) << c.name;
            // This write makes the store save the file in its own form; the reopened store must
            // still hold the file's two values beside it.
            EXPECT_TRUE(store.WriteProfileInt(u"Settings", u"ShowErrors", 1)) << c.name;
        }
        ProfileStore reopened = Open();
        EXPECT_EQ(reopened.GetProfileString(u"Settings", u"FH_Apikey"), u"caf\u00e9") << c.name;
        EXPECT_EQ(reopened.GetProfileInt(u"Settings", u"Folio", -1), 7) << c.name;
        EXPECT_EQ(reopened.GetProfileInt(u"Settings", u"ShowErrors", -1), 1) << c.name;
    }
}

// Lines this store does not read are written back as they were, where
// they were; new values and sections go in name order.
TEST_F(ProfileStoreTest, KeepsWhatItDoesNotReadAcrossWrites)
{
    // A hand file with a comment, a foreign key, a default value @, a hex(2) value, a broken
    // wrapped hex value, a delete-key line, an unclosed header and an ending inside a
    // continuation.
    dir.Write("Brindle.reg", "Windows Registry Editor Version 5.00\r\n"
                             "; written by hand\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                             "\"Folio\"=dword:00000001\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\r\n"
                             "@=\"default value\"\r\n"
                             "\"Path\"=hex(2):25,00,00,00\r\n"
                             "\"Folio\"=dword:00000002\r\n"
                             "\"Broken\"=hex:zz,\\\r\n"
                             "  01\r\n"
                             "\r\n"
                             "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Unclosed\r\n"
                             "\"Folio\"=dword:00000003\r\n"
                             "\"WP\"=hex:01,\\\r\n"
                             "  02,\\");
    ProfileStore store = Open();
    // Folio reads from the good section even with the unread lines around it.
    EXPECT_EQ(store.GetProfileInt(u"Settings", u"Folio", 0), 2);
    // Under the unclosed header WP reads as absent.
    EXPECT_FALSE(store.GetProfileBinary(u"Unclosed", u"WP"));
    ASSERT_TRUE(store.WriteProfileInt(u"Settings", u"AV_Pacing", 15));
    ASSERT_TRUE(store.WriteProfileInt(u"Settings", u"Zeta", 1));
    ASSERT_TRUE(store.WriteProfileInt(u"GridConfig", u"ColumnCount", 3));
    // Line ends become LF; the new GridConfig section goes before Settings, AV_Pacing lands just
    // before Folio and Zeta after Broken's last line, while @, Path and Broken stay where they
    // were.
    EXPECT_EQ(dir.Read("Brindle.reg"),
              "Windows Registry Editor Version 5.00\n"
              "; written by hand\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Other]\n"
              "\"Folio\"=dword:00000001\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\GridConfig]\n"
              "\"ColumnCount\"=dword:00000003\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\n"
              "@=\"default value\"\n"
              "\"Path\"=hex(2):25,00,00,00\n"
              "\"AV_Pacing\"=dword:0000000f\n"
              "\"Folio\"=dword:00000002\n"
              "\"Broken\"=hex:zz,\\\n"
              "  01\n"
              "\"Zeta\"=dword:00000001\n"
              "\n"
              "[-HKEY_CURRENT_USER\\Software\\Old]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Unclosed\n"
              "\"Folio\"=dword:00000003\n"
              "\n"
              "\"WP\"=hex:01,\\\n"
              "  02,\\");
}

// Section and value names compare without letter case, as in the
// registry; the spelling first written is the one kept.
TEST_F(ProfileStoreTest, NamesCompareWithoutLetterCase)
{
    {
        ProfileStore store = Open();
        ASSERT_TRUE(store.WriteProfileInt(u"Settings", u"Folio", 1));
        // Same section and value names in upper case: this overwrites Folio rather than adding a
        // second value.
        ASSERT_TRUE(store.WriteProfileInt(u"SETTINGS", u"FOLIO", 2));
        ASSERT_TRUE(store.WriteProfileString(u"settings", u"Caf\u00e9", u"x"));
        // É and é count as the same letter, so this updates the Café value.
        ASSERT_TRUE(store.WriteProfileString(u"Settings", u"CAF\u00c9", u"y"));
        ASSERT_TRUE(store.WriteProfileInt(u"GridConfig", u"ColumnCount", 3));
        ASSERT_TRUE(store.WriteProfileInt(u"gridconfig\\Default", u"ColumnCount", 3));
        ASSERT_TRUE(store.WriteProfileInt(u"GridConfigOther", u"ColumnCount", 3));
        EXPECT_EQ(store.GetProfileInt(u"sEtTiNgS", u"folio", 0), 2);
        EXPECT_TRUE(store.HasSection(u"GRIDCONFIG\\DEFAULT"));
    }
    const std::string text = dir.Read("Brindle.reg");
    // The first spellings stay: Settings, Folio and Café with lower-case é, now holding y.
    EXPECT_NE(text.find("\\Settings]\n\"Caf\xc3\xa9\"=\"y\"\n\"Folio\"=dword:00000002\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("SETTINGS"), std::string::npos) << text;
    EXPECT_EQ(text.find("FOLIO"), std::string::npos) << text;

    // Appends a lower-case copy of the Settings header; its FOLIO overrides the earlier 2 and it
    // adds New.
    dir.Write("Brindle.reg", text + "[hkey_current_user\\software\\brindle\\brindle\\SETTINGS]\n"
                                    "\"FOLIO\"=dword:00000005\n\"New\"=dword:00000006\n");
    ProfileStore store = Open();
    EXPECT_EQ(store.GetProfileInt(u"Settings", u"Folio", 0), 5);
    EXPECT_EQ(store.GetProfileInt(u"settings", u"new", 0), 6);
    EXPECT_TRUE(store.DeleteSection(u"GRIDCONFIG"));
    // The delete also took the subsection, whatever case it was written in, but not
    // GridConfigOther.
    EXPECT_FALSE(store.HasSection(u"GridConfig\\Default"));
    EXPECT_TRUE(store.HasSection(u"GridConfigOther"));
    // A fresh open still reads 5 for Folio, so the save after the delete kept the merged value.
    EXPECT_EQ(Open().GetProfileInt(u"SETTINGS", u"FOLIO", 0), 5);
}

// A file that is there but cannot be read is never replaced: the writes
// fail and leave it as it was, until it can be read again.
TEST_F(ProfileStoreTest, AFileThatCannotBeReadIsNeverReplaced)
{
    const std::string original = "Windows Registry Editor Version 5.00\n\n"
                                 "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\n"
                                 "\"FH_Apikey\"=\"secret\"\n";
    // Too many open files: the next descriptor is beyond the limit.
    struct NoMoreFiles
    {
        // Sets the open-file soft limit to the lowest free descriptor number: if dup returns 7,
        // the limit becomes 7, descriptors 0 to 6 stay usable, and the next open, which would get
        // 7, fails.
        NoMoreFiles()
        {
            ::getrlimit(RLIMIT_NOFILE, &saved);
            const int next = ::dup(0);
            ::close(next);
            rlimit limit = saved;
            limit.rlim_cur = static_cast<rlim_t>(next);
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        ~NoMoreFiles() { ::setrlimit(RLIMIT_NOFILE, &saved); }
        rlimit saved{};
    };
    {
        dir.Write("Brindle.reg", original);
        std::optional<ProfileStore> store;
        {
            const NoMoreFiles limit;
            // Opened while no descriptor is free, so the store cannot read the file and marks it
            // unreadable.
            store.emplace(Open());
            EXPECT_TRUE(store->FileUnreadable());
            EXPECT_FALSE(store->WriteProfileInt(u"Settings", u"Folio", 3));
            EXPECT_FALSE(store->DeleteSection(u"Settings"));
            EXPECT_FALSE(store->WriteProfileInt(u"Settings", u"ShowErrors", 0));
        }
        // The refused writes left the file byte for byte as it was.
        EXPECT_EQ(dir.Read("Brindle.reg"), original);
        // Readable again: the refused writes are applied in their order over
        // the file's values (the section delete takes the key with it), then
        // the new one.
        EXPECT_TRUE(store->WriteProfileInt(u"Settings", u"AV_Pacing", 15));
        EXPECT_FALSE(store->FileUnreadable());
        ProfileStore reopened = Open();
        // So FH_Apikey reads empty and Folio -1, both gone with the section, while ShowErrors 0
        // and AV_Pacing 15 come from the writes after it.
        EXPECT_EQ(reopened.GetProfileString(u"Settings", u"FH_Apikey"), u"");
        EXPECT_EQ(reopened.GetProfileInt(u"Settings", u"Folio", -1), -1);
        EXPECT_EQ(reopened.GetProfileInt(u"Settings", u"ShowErrors", -1), 0);
        EXPECT_EQ(reopened.GetProfileInt(u"Settings", u"AV_Pacing", -1), 15);
    }

    struct Case
    {
        const char* name;
        void (*make)(const std::filesystem::path& file);
    };
    // Each makes something at the file's path that exists but cannot be read as a file.
    std::vector<Case> cases = {
        {"a FIFO", [](const std::filesystem::path& file) { ::mkfifo(file.c_str(), 0600); }},
        {"a folder",
         [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
    };
    // The permission case is added only where IgnoresPermissions reports false, since a process
    // that ignores permissions could read the file.
    if (!testing_support::IgnoresPermissions())
        cases.push_back({"no read permission", [](const std::filesystem::path& file)
                         {
                             // Written, then made write-only, so the file exists but cannot be
                             // read.
                             std::ofstream(file) << "[x]";
                             ::chmod(file.c_str(), 0200);
                         }});
    for (const Case& c : cases)
    {
        std::filesystem::remove_all(File());
        c.make(File());
        const auto type = std::filesystem::symlink_status(File()).type();
        ProfileStore store = Open();
        EXPECT_TRUE(store.FileUnreadable()) << c.name;
        EXPECT_FALSE(store.WriteProfileInt(u"Settings", u"Folio", 3)) << c.name;
        // The thing in the file's place keeps its type: a FIFO or folder is not replaced by a
        // regular file.
        EXPECT_EQ(std::filesystem::symlink_status(File()).type(), type) << c.name;
        // The folder still holds only that one entry, so no temporary file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.name;
    }
}

// A long value wrapped over many lines, as a damaged or hand-made file may
// hold, reads whole (its reading time is measured in bench_profile_store).
TEST_F(ProfileStoreTest, ReadsAValueWrappedOverThousandsOfLines)
{
    std::string text = "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\n\"WP\"=hex:";
    // 5000 continuation lines of two bytes each plus the final 0c give 10001 bytes.
    for (int i = 0; i < 5000; ++i)
        text += "0a,0b,\\\n  ";
    text += "0c\n\"Folio\"=dword:00000002\n";
    dir.Write("Brindle.reg", text);
    ProfileStore store = Open();
    const auto bytes = store.GetProfileBinary(u"Settings", u"WP");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 10001u);
    EXPECT_EQ(bytes->back(), 0x0c);
    EXPECT_EQ(store.GetProfileInt(u"Settings", u"Folio", 0), 2);
}

TEST_F(ProfileStoreTest, ReadsWrappedHexAndUtf16Files)
{
    // regedit writes UTF-16LE with a byte-order mark.
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\r\n"
                             "\"FH_Apikey\"=\"caf\xc3\xa9\"\r\n"
                             "\"WP\"=hex:2c,00,\\\r\n  01,02\r\n";
    // The same text as UTF-16 units, turned into little-endian bytes below.
    const std::u16string wide = u"Windows Registry Editor Version 5.00\r\n\r\n"
                                u"[HKEY_CURRENT_USER\\Software\\Brindle\\Brindle\\Settings]\r\n"
                                u"\"FH_Apikey\"=\"caf\u00e9\"\r\n"
                                u"\"WP\"=hex:2c,00,\\\r\n  01,02\r\n";
    // Byte-order mark FF FE, then each unit low byte first.
    std::string utf16 = "\xff\xfe";
    for (char16_t c : wide)
    {
        utf16.push_back(static_cast<char>(c & 0xff));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    // Both encodings must give the same string and the same four bytes across the wrapped line.
    for (const std::string& content : {text, utf16})
    {
        dir.Write("Brindle.reg", content);
        ProfileStore store = Open();
        EXPECT_EQ(store.GetProfileString(u"Settings", u"FH_Apikey"), u"caf\u00e9");
        EXPECT_EQ(store.GetProfileBinary(u"Settings", u"WP"),
                  (std::vector<std::uint8_t>{0x2c, 0x00, 0x01, 0x02}));
    }
}

// A full disk, as far as this process can tell: writes beyond the file size
// limit fail (even for root).
class FileSizeLimit
{
public:
    // Lowers the soft file-size limit and ignores SIGXFSZ, so a write past the limit fails with
    // EFBIG ("File too large") instead of killing the process; the destructor restores both.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }

private:
    rlimit saved{};
    void (*oldHandler)(int);
};

TEST_F(ProfileStoreTest, FailedWriteKeepsOldFileWholeAndLeavesNoTemporary)
{
    ProfileStore store = Open();
    ASSERT_TRUE(store.WriteProfileInt(u"Settings", u"Folio", 1));
    const std::string before = dir.Read("Brindle.reg");
    bool written;
    {
        // Room for 10 more bytes than the current file, far less than the 500 characters being
        // added, so the save fails partway.
        FileSizeLimit full(before.size() + 10);
        written = store.WriteProfileString(u"Settings", u"Notes", std::u16string(500, u'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(store.LastWrite().Describe(), "write: File too large");
    EXPECT_EQ(dir.Read("Brindle.reg"), before);
    // The folder holds only the profile file: the failed save left nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    // The store still holds Folio = 1 after the failed save.
    EXPECT_EQ(store.GetProfileInt(u"Settings", u"Folio", 0), 1);
}

// A failed write keeps its cause: the save's step and the system's words,
// or why the file could not be read; a later good write clears it.
TEST_F(ProfileStoreTest, AFailedWriteSaysWhy)
{
    ProfileStore store = Open();
    // A fresh store's LastWrite tests true before any write.
    EXPECT_TRUE(store.LastWrite());
    {
        // The fault hook returns ENOSPC for the write step and 0 for every other, so only the
        // write fails.
        const platform::ScopedSaveFault full(
            [](platform::SaveStep step) { return step == platform::SaveStep::write ? ENOSPC : 0; });
        EXPECT_FALSE(store.WriteProfileInt(u"Settings", u"Folio", 1));
    }
    EXPECT_EQ(store.LastWrite().Describe(), "write: No space left on device");
    EXPECT_TRUE(store.WriteProfileInt(u"Settings", u"Folio", 2));
    EXPECT_TRUE(store.LastWrite());

    std::filesystem::remove(File());
    std::filesystem::create_directory(File()); // a folder in the file's place cannot be read
    ProfileStore blocked = Open();
    EXPECT_FALSE(blocked.WriteProfileInt(u"Settings", u"Folio", 3));
    // The folder's failure shows at the open step.
    EXPECT_EQ(blocked.LastWrite().Describe(), "open: Is a directory");
}

TEST_F(ProfileStoreTest, CreatesMissingFolderAndNamesFileAfterProfile)
{
    // The config-folder override wins, and the file takes the second argument's name with .reg
    // appended.
    testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "deep" / "er").string());
    const std::filesystem::path path = ProfileStore::DefaultPath(u"Brindle", u"brindle");
    EXPECT_EQ(path, dir / "deep" / "er" / "brindle.reg");
    ::chmod(dir.Path().c_str(), 0755);
    ProfileStore store(path, std::u16string(kRoot));
    EXPECT_TRUE(store.WriteProfileInt(u"Settings", u"Folio", 1));
    EXPECT_TRUE(std::filesystem::exists(path));
    // The new folders are private; the one that was there is left alone.
    auto modeOf = [](const std::filesystem::path& folder)
    {
        struct stat info
        {
        };
        ::stat(folder.c_str(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(dir / "deep"), 0700u);
    EXPECT_EQ(modeOf(dir / "deep" / "er"), 0700u);
    // The existing parent, set to 0755 before the write, keeps that mode.
    EXPECT_EQ(modeOf(dir.Path()), 0755u);
}

TEST(ProfileStorePath, FollowsXdgConfigHomeThenHome)
{
    // An empty BRINDLE_CONFIG_DIR counts as unset, so the XDG folder decides; the path is
    // folder/first argument/second argument.reg.
    testing_support::ScopedEnv noDir("BRINDLE_CONFIG_DIR", "");
    {
        testing_support::ScopedEnv xdg("XDG_CONFIG_HOME", "/x/cfg");
        EXPECT_EQ(ProfileStore::DefaultPath(u"Brindle", u"Brindle"), "/x/cfg/Brindle/Brindle.reg");
        EXPECT_EQ(ProfileStore::DefaultPath(u"Acme", u"quotes"), "/x/cfg/Acme/quotes.reg");
    }
    // With XDG_CONFIG_HOME empty too, the path falls back to HOME/.config.
    testing_support::ScopedEnv noXdg("XDG_CONFIG_HOME", "");
    testing_support::ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(ProfileStore::DefaultPath(u"Brindle", u"Brindle"),
              "/home/u/.config/Brindle/Brindle.reg");
}

} // namespace
