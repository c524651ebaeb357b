/*
 * Checks the line-file helpers against tables of inputs. SplitTextLines is run over byte strings
 * with LF, CR LF and lone CR line ends, blank lines, a leading mark, NUL and high bytes, and
 * JoinTextLines is checked to end each line with one LF and to round-trip through SplitTextLines.
 * LoadTextLines then runs with the process's address space capped by ScopedAddressSpaceLimit,
 * whose scope closes before the results are checked, so the assertions run without the cap.
 */
#include "datastore/line_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>

#include <ostream>

using namespace std::string_literals;

namespace
{

using testing_support::TempDir;

// Limits the address space to what the process maps now plus `extra`
// bytes, for the life of the object.
class ScopedAddressSpaceLimit
{
public:
    // The first field of /proc/self/statm is the total program size in pages. It is counted at
    // 4096 bytes a page and extra is added, and only the soft limit changes. For example, 10,000
    // pages with extra of 48 MiB give 40,960,000 + 50,331,648 = 91,291,648 bytes.
    explicit ScopedAddressSpaceLimit(std::size_t extra)
    {
        ::getrlimit(RLIMIT_AS, &previous);
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit = previous;
        limit.rlim_cur = static_cast<rlim_t>(pages * 4096 + extra);
        ::setrlimit(RLIMIT_AS, &limit);
    }
    // Puts back both limits saved in previous, so later tests run without the cap.
    ~ScopedAddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &previous); }
    ScopedAddressSpaceLimit(const ScopedAddressSpaceLimit&) = delete;
    ScopedAddressSpaceLimit& operator=(const ScopedAddressSpaceLimit&) = delete;

private:
    rlimit previous{};
};

struct SplitCase
{
    const char* name;
    std::string bytes;
    TextLines lines;
};

// gtest prints a parameter through this, so messages show the case name instead of its raw bytes.
void PrintTo(const SplitCase& p, std::ostream* out)
{
    *out << p.name;
}

class SplitTextLinesTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTextLinesTest, FollowsTheLineRules)
{
    EXPECT_EQ(SplitTextLines(GetParam().bytes), GetParam().lines);
}

// The lambda turns each case's name into the test's suffix, so names must be unique identifiers.
// As a trace of LoneCrEndsALine, the lone CR ends "a", the CR LF ends "b", the next CR ends a
// blank line that is dropped, and "c" is kept without an end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextLinesTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"LfEnds", "a|1\nb|2\n", {"a|1", "b|2"}},
        SplitCase{"CrLfEnds", "a|1\r\nb|2\r\n", {"a|1", "b|2"}},
        SplitCase{"LastLineWithoutLf", "a\nb", {"a", "b"}},
        SplitCase{"NoLineEndAtAll", "only", {"only"}},
        SplitCase{"BlankLinesDropped", "\n\na\n\r\n\nb\n\n", {"a", "b"}},
        SplitCase{"OnlyLineEnds", "\r\n\n\r\r\n", {}},
        SplitCase{"LoneCrEndsALine", "a\rb\r\n\rc", {"a", "b", "c"}},
        SplitCase{"CrOnlyEnds", "0|FOLIO|A||\r0|SEC|IBM|1|\r", {"0|FOLIO|A||", "0|SEC|IBM|1|"}},
        SplitCase{"Utf8MarkDropped",
                  "\xEF\xBB\xBF"
                  "0|FOLIO|A||\n",
                  {"0|FOLIO|A||"}},
        SplitCase{"RepeatedUtf8MarksDropped",
                  "\xEF\xBB\xBF\xEF\xBB\xBF"
                  "0|FOLIO|A||\n",
                  {"0|FOLIO|A||"}},
        SplitCase{"Utf8MarkAfterBlankLinesDropped",
                  "\xEF\xBB\xBF\r\n\xEF\xBB\xBF"
                  "0|FOLIO|A||\n",
                  {"0|FOLIO|A||"}},
        SplitCase{"Utf8MarkAloneGivesNoLine", "\xEF\xBB\xBF\r\n", {}},
        SplitCase{"Utf8MarkKeptPastTheStart",
                  "a\n\xEF\xBB\xBF"
                  "b",
                  {"a", "\xEF\xBB\xBF"
                        "b"}},
        SplitCase{"NulKept", "a\0b\n\0\n"s, {"a\0b"s, "\0"s}},
        SplitCase{"HighBytesKept", "\xE9t\xE9\n", {"\xE9t\xE9"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JoinTextLines, EndsEveryLineWithOneLf)
{
    // An empty list gives an empty string, not a lone LF, and the s-suffixed literal keeps the NUL
    // inside its line.
    EXPECT_EQ(JoinTextLines({}), "");
    EXPECT_EQ(JoinTextLines({"a"}), "a\n");
    EXPECT_EQ(JoinTextLines({"a|1", "a\0b"s}), "a|1\na\0b\n"s);
}

TEST(JoinTextLines, SplitGivesTheLinesBack)
{
    const TextLines lines = {"0|FOLIO|Default||", "0|SEC|IBM|121.50|bought in March", "x\0y"s};
    // None of these lines is blank or holds a CR or LF, so splitting gives them back unchanged.
    EXPECT_EQ(SplitTextLines(JoinTextLines(lines)), lines);
}

// Under a limit on the address space a large file either loads or fails
// cleanly, leaving the list as it was: no abort, no half-filled list.
TEST(LoadTextLines, RunningOutOfMemoryFailsTheLoadAndKeepsTheLines)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#endif
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
        std::size_t lineCount;
    };
    // 16 << 20 is 16,777,216 bytes.
    const std::size_t size = 16u << 20;
    std::vector<Case> cases;
    cases.push_back({"16 MiB of line ends", std::string(size, '\n'), true, 0});
    cases.push_back({"16 MiB of CR-only line ends", std::string(size, '\r'), true, 0});
    std::string shortLines;
    shortLines.reserve(size);
    // Repeating "a" and LF up to 16 MiB gives 8,388,608 lines, which is the case expected to
    // exhaust the cap.
    while (shortLines.size() < size)
        shortLines += "a\n";
    cases.push_back({"8 million short lines", std::move(shortLines), false, 0});

    const TempDir dir;
    for (const Case& c : cases)
    {
        dir.Write("symboldata.txt", c.bytes);
        // A non-empty starting list shows whether a failed load leaves it as it was.
        TextLines lines = {"IBM|1", "X|2"};
        bool loaded;
        {
            // Room for the file's bytes and some, far from the 256 MB that
            // 8 million lines need.
            const ScopedAddressSpaceLimit limit(3 * size);
            // The cap is 3 × 16 MiB = 48 MiB above the current mapping, and it ends with this
            // block, before the checks.
            loaded = LoadTextLines(dir / "symboldata.txt", lines);
        }
        EXPECT_EQ(loaded, c.loads) << c.name;
        if (loaded)
            EXPECT_EQ(lines.size(), c.lineCount) << c.name;
        else
            EXPECT_EQ(lines, (TextLines{"IBM|1", "X|2"})) << c.name;
    }
}

} // namespace
