/*
 * Creates a uniquely named folder under the system temporary directory for a test and deletes it,
 * with its contents, when the object is destroyed. Write, Read and Exists take names relative to
 * that folder. ScopedWorkingDir and ScopedEnv change the process-wide working directory or one
 * environment variable, and their destructors put back the earlier state.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testing_support
{

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brindle-test-XXXXXX").string();
    // mkdtemp replaces the Xs in the string's own buffer, so pattern then holds the path of the
    // created folder.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overloads keep the destructor from throwing.
    std::error_code ignored;
    // Read-only files in tests must not keep the folder alive.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const
{
    std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write test file");
}

std::string TempDir::Read(std::string_view name) const
{
    // A missing file reads as an empty string.
    std::ifstream in(path / name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempDir::Exists(std::string_view name) const
{
    return std::filesystem::exists(path / name);
}

ScopedWorkingDir::ScopedWorkingDir(const std::filesystem::path& dir)
    : previous(std::filesystem::current_path())
{
    std::filesystem::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    std::error_code ignored;
    // The non-throwing overload is used because this runs in a destructor.
    std::filesystem::current_path(previous, ignored);
}

ScopedEnv::ScopedEnv(const char* variable, const std::string& value) : name(variable)
{
    // hadValue tells an unset variable from an empty one, so the destructor unsets a variable that
    // was not set before instead of setting it to empty.
    if (const char* old = std::getenv(variable))
    {
        hadValue = true;
        oldValue = old;
    }
    setenv(variable, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (hadValue)
        setenv(name.c_str(), oldValue.c_str(), 1);
    else
        unsetenv(name.c_str());
}

} // namespace testing_support
