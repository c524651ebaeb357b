// The program installed under a prefix of its own, as `cmake --install
// build --prefix /opt/brindle` or a package leaves it: it runs from there,
// finds the Qt build of itself through that prefix (never through the build
// folder), and its desktop entry, icon, metainfo and window class match.
#include "program_probe.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The "key=value" lines of a desktop entry's main group.
std::map<std::string, std::string> DesktopEntryKeys(const fs::path& path)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line))
    {
        if (line.starts_with('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (const std::size_t equals = line.find('=');
                 inMainGroup && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// A PNG's width and height from its header (0 x 0 when it is not a PNG).
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& path)
{
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    auto bigEndian = [&](std::size_t at)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {bigEndian(16), bigEndian(20)};
}

// One install of the build under <temporary folder>/opt/brindle for all
// the tests here (the build folder stays where it is, unused).
class InstalledProgram : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<testing_support::TempDir>();
        prefix = new fs::path(*folder / "opt" / "brindle");
        const testing_support::ProgramOutcome install = testing_support::RunProgram(
            BRINDLE_CMAKE, {"--install", BRINDLE_BUILD_DIR, "--prefix", prefix->string()},
            folder->Path(), folder->Path());
        installed = install.exitCode == 0;
        EXPECT_TRUE(installed) << install.out << install.err;
    }
    static void TearDownTestSuite()
    {
        delete prefix;
        prefix = nullptr;
        folder.reset();
    }
    void SetUp() override { ASSERT_TRUE(installed) << "cmake --install failed"; }

    static fs::path Installed(const fs::path& relative) { return *prefix / relative; }

    static inline std::unique_ptr<testing_support::TempDir> folder;
    static inline fs::path* prefix = nullptr;
    static inline bool installed = false;
    testing_support::TempDir dir;
};

TEST_F(InstalledProgram, RunsFromItsPrefix)
{
    testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "config").string());
    const std::string program = Installed("bin/brindle").string();
    const testing_support::ProgramOutcome version =
        testing_support::RunProgram(program, {"--version"}, dir.Path(), dir.Path());
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "brindle " BRINDLE_VERSION "\n");

    const testing_support::ProgramOutcome demo = testing_support::RunProgram(
        program, {"--demo", "--headless", "--refresh=quotes", "--print"}, dir.Path(), dir.Path());
    EXPECT_EQ(demo.exitCode, 0) << demo.err;
    EXPECT_NE(demo.out.find("AAPL"), std::string::npos) << demo.out;
}

#if BRINDLE_WITH_QT
// With a display the installed program hands over to the Qt build in
// <prefix>/libexec/brindle; without it there, it runs headless and says
// why, rather than reach for the copy in the build folder.
TEST_F(InstalledProgram, StartsTheScreenBuildOfItsOwnPrefix)
{
    testing_support::ScopedEnv config("BRINDLE_CONFIG_DIR", (dir / "config").string());
    testing_support::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    ASSERT_FALSE(program_testing::LockHeldElsewhere()) << "another Brindle runs on this machine";
    const fs::path screenBuild = Installed("libexec/brindle/brindle");
    {
        testing_support::StartedProgram onScreen(Installed("bin/brindle").string(), {}, dir.Path(),
                                                 dir / "screen.out");
        ASSERT_TRUE(program_testing::WaitUntil(program_testing::LockHeldElsewhere, 10s))
            << ReadFile(dir / "screen.out");
        std::error_code error;
        const fs::path exe =
            fs::read_symlink("/proc/" + std::to_string(onScreen.Pid()) + "/exe", error);
        EXPECT_EQ(exe, fs::weakly_canonical(screenBuild));
        onScreen.Signal(SIGTERM);
        EXPECT_EQ(onScreen.WaitExit(10s), 0) << ReadFile(dir / "screen.out");
    }

    const fs::path aside = dir / "screen-build-aside";
    fs::rename(screenBuild, aside);
    {
        testing_support::StartedProgram headless(Installed("bin/brindle").string(), {}, dir.Path(),
                                                 dir / "headless.out");
        ASSERT_TRUE(program_testing::WaitUntil(program_testing::LockHeldElsewhere, 10s));
        std::error_code error;
        const fs::path exe =
            fs::read_symlink("/proc/" + std::to_string(headless.Pid()) + "/exe", error);
        EXPECT_EQ(exe, fs::weakly_canonical(Installed("bin/brindle")));
        headless.Signal(SIGTERM);
        EXPECT_EQ(headless.WaitExit(10s), 0);
        EXPECT_EQ(ReadFile(dir / "headless.out"),
                  "brindle: running headless: the screen build of the program is missing\n");
    }
    fs::rename(aside, screenBuild);
}

// The desktop groups the program's windows under its entry and icon: the
// entry's StartupWMClass is the window class (the program's name, which
// the Qt build gives its windows), its Exec the installed program, its Icon
// installed in the hicolor theme as scalable and at 48 and 256 px; the
// metainfo names the entry as its launchable.
TEST_F(InstalledProgram, DesktopEntryIconAndMetainfoMatch)
{
    const fs::path entry = Installed("share/applications/" BRINDLE_APP_ID ".desktop");
    ASSERT_TRUE(fs::exists(entry)) << entry;
    const std::map<std::string, std::string> keys = DesktopEntryKeys(entry);
    EXPECT_EQ(keys.at("StartupWMClass"), "brindle");
    EXPECT_EQ(keys.at("Exec").substr(0, keys.at("Exec").find(' ')), "brindle");
    EXPECT_TRUE(
        fs::exists(Installed("bin") / keys.at("Exec").substr(0, keys.at("Exec").find(' '))));

    const std::string icon = keys.at("Icon");
    EXPECT_TRUE(fs::exists(Installed("share/icons/hicolor/scalable/apps/" + icon + ".svg")));
    struct Rendered
    {
        const char* folder;
        std::uint32_t size;
    };
    for (const Rendered& rendered : {Rendered{"48x48", 48}, Rendered{"256x256", 256}})
    {
        SCOPED_TRACE(rendered.folder);
        const fs::path png =
            Installed(fs::path("share/icons/hicolor") / rendered.folder / "apps" / (icon + ".png"));
        EXPECT_EQ(PngSize(png), std::make_pair(rendered.size, rendered.size)) << png;
    }

    const std::string metainfo =
        ReadFile(Installed("share/metainfo/" BRINDLE_APP_ID ".metainfo.xml"));
    EXPECT_NE(metainfo.find("<id>" BRINDLE_APP_ID "</id>"), std::string::npos);
    EXPECT_NE(
        metainfo.find("<launchable type=\"desktop-id\">" BRINDLE_APP_ID ".desktop</launchable>"),
        std::string::npos);
    EXPECT_NE(metainfo.find("<release version=\"" BRINDLE_VERSION "\""), std::string::npos)
        << "no release entry for this version";
    // Each screenshot's address names a picture kept in the repository.
    EXPECT_NE(metainfo.find("<image>"), std::string::npos) << "no screenshot";
    const std::string marker = "/main/";
    for (std::size_t at = metainfo.find("<image>"); at != std::string::npos;
         at = metainfo.find("<image>", at + 1))
    {
        const std::string url = metainfo.substr(at + 7, metainfo.find("</image>", at) - (at + 7));
        SCOPED_TRACE(url);
        EXPECT_TRUE(url.starts_with("https://"));
        const std::size_t path = url.find(marker);
        ASSERT_NE(path, std::string::npos);
        EXPECT_TRUE(fs::exists(fs::path(BRINDLE_SOURCE_DIR) / url.substr(path + marker.size())));
    }
}
#endif

// What a Debian package needs beside the files: the copyright and a
// changelog whose latest entry is this version, and the manual page.
TEST_F(InstalledProgram, DocumentsTheVersionAndLicence)
{
    EXPECT_TRUE(fs::exists(Installed("share/man/man1/brindle.1.gz")));
    EXPECT_NE(ReadFile(Installed("share/doc/brindle/copyright")).find("License: Expat"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(Installed("share/doc/brindle/changelog.gz")));
    const std::string changelog = ReadFile(BRINDLE_SOURCE_DIR "/res/package/changelog");
    EXPECT_TRUE(changelog.starts_with("brindle (" BRINDLE_VERSION ") "))
        << "the changelog's latest entry is not this version: " << changelog.substr(0, 40);
}

} // namespace
