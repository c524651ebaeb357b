// --chart with --png: a picture of a symbol's history without a window.
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

// The width and height a PNG file's header gives; 0, 0 when it is none.
std::pair<unsigned, unsigned> PngSize(const std::filesystem::path& file)
{
    // The 24 bytes cover the PNG signature and the IHDR chunk's width and height fields.
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    // A short file or a missing "PNG" in the signature yields {0, 0}, which matches no real size.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' ||
        header[2] != 'N' || header[3] != 'G')
        return {0, 0};
    const auto big = [&](int at)
    {
        return (unsigned{header[at]} << 24) | (unsigned{header[at + 1]} << 16) |
               (unsigned{header[at + 2]} << 8) | unsigned{header[at + 3]};
    };
    // Width and height are big-endian 32-bit values at bytes 16 and 20.
    return {big(16), big(20)};
}

} // namespace

TEST(ChartPicture, WithoutHistoryTheRunSaysSoAndEndsWith3)
{
    testing_support::TempDir dir;
    // The data directory is empty, so AAPL has no price history.
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(
        BRINDLE_EXE, {"--data-dir=" + dir.Path().string(), "--chart=AAPL", "--png=aapl.png"},
        dir.Path(), dir.Path());
    EXPECT_EQ(outcome.exitCode, 3) << outcome.err;
    EXPECT_NE(outcome.err.find("brindle: no price history of AAPL"), std::string::npos)
        << outcome.err;
    // Exit code 3 comes with a message on stderr, and no picture file is created.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "aapl.png"));
}

#if BRINDLE_WITH_QT
TEST(ChartPicture, TheDemoFetchesTheDailySeriesAndDrawsIt)
{
    testing_support::TempDir dir;
    const std::filesystem::path picture = dir.Path() / "aapl.png";
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(
        BRINDLE_EXE,
        {"--demo", "--chart=AAPL", "--png=" + picture.string(), "--size=640x360", "--range=3M"},
        dir.Path(), dir.Path());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // The PNG's own header must give the dimensions from --size.
    EXPECT_EQ(PngSize(picture), (std::pair<unsigned, unsigned>{640, 360}));
    // A file that cannot be written: 4, and why.
    const testing_support::ProgramOutcome unwritable = testing_support::RunProgram(
        BRINDLE_EXE, {"--demo", "--chart=AAPL", "--png=" + (dir.Path() / "no" / "a.png").string()},
        dir.Path(), dir.Path());
    // The target's parent directory "no" does not exist, so writing fails with exit code 4 and the
    // reason on stderr.
    EXPECT_EQ(unwritable.exitCode, 4) << unwritable.err;
    EXPECT_NE(unwritable.err.find("cannot draw the chart"), std::string::npos) << unwritable.err;
}
#endif
