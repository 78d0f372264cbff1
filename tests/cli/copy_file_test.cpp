// A file copied into an output, as orvik-host saves the PNG it uploaded
// and formula-service its authority.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include <cli/copy_file.h>
#include <cli/safe_output.h>

#include "cli_fixture.h"

namespace {

using namespace cli_testing;
using CopyFile = FolderTest;

// More than one system call of the copy moves at once, so that a copy cut
// short after its first shows.
TEST_F(CopyFile, AFileOfSeveralMebibytesArrivesWhole)
{
    std::string content(3 * 1024 * 1024 + 512 * 1024 + 17, '\0');
    std::mt19937 random(7); // bytes that differ from place to place
    for (char& byte : content)
        byte = static_cast<char>(random());
    WriteFile(path("region.png"), content);
    std::string error;
    auto output = cli::SafeOutput::Open(path("saved.png"), error);
    ASSERT_TRUE(output) << error;
    ASSERT_TRUE(output->commit([this](int fd) { return cli::CopyFileInto(path("region.png"), fd); }, error))
        << error;
    const std::string copied = ReadFile(path("saved.png"));
    EXPECT_EQ(copied.size(), content.size());
    EXPECT_TRUE(copied == content) << "the copy differs from the file";
}

} // namespace
