/*
 * FolderTest makes a fresh temporary folder for each test with mkdtemp and removes it with
 * everything inside in TearDown. names lists a folder's entries in sorted order, and ReadFile and
 * WriteFile read or write a whole file as binary.
 */
#include "cli_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace cli_testing {

void FolderTest::SetUp()
{
    std::string pattern = testing::TempDir() + "cli tëst 数-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
}

void FolderTest::TearDown()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during TearDown.
    std::filesystem::remove_all(m_folder, ignored);
}

std::vector<std::string> FolderTest::names(const std::string& folder) const
{
    std::vector<std::string> found;
    std::error_code error;
    // On an error, the loop stops quietly, so a missing folder gives an empty list.
    for (std::filesystem::directory_iterator it(folder.empty() ? m_folder : folder, error), end; !error && it != end;
         it.increment(error))
        found.push_back(it->path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace cli_testing
