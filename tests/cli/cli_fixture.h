#pragma once
// A fresh folder for each test, with a space and non-ASCII letters in its
// name, and small helpers to look at what is in it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli_testing {

class FolderTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    // The names in a folder (the test's own by default), sorted.
    std::vector<std::string> names(const std::string& folder = {}) const;

    std::string m_folder;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

} // namespace cli_testing
