// An output a user names: replaced whole or not at all, never written
// through what is not a regular file or what another user planted in a
// shared folder, and known by the file it is rather than by its path.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include <cli/safe_output.h>

#include "cli_fixture.h"
#include "failing_fsync.h"

namespace {

using namespace cli_testing;
using Names = std::vector<std::string>;

// Another user, for what only root can arrange: nobody.
constexpr uid_t kOtherUser = 65534;

bool WriteText(int fd, const std::string& text)
{
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Read before main, as the program reads it.
const mode_t kUmaskAtStart = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

// The umask a test sets, put back afterwards.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

class SafeOutputTest : public FolderTest
{
protected:
    std::unique_ptr<cli::SafeOutput> open(const std::string& name)
    {
        m_error.clear();
        return cli::SafeOutput::Open(path(name), m_error);
    }

    std::string m_error;
};

TEST_F(SafeOutputTest, ReplacesAFileWholeAndKeepsItsPermissions)
{
    WriteFile(path("out.png"), "old content");
    ASSERT_EQ(::chmod(path("out.png").c_str(), 0640), 0);
    auto output = open("out.png");
    ASSERT_TRUE(output) << m_error;
    EXPECT_TRUE(output->replaces());

    // The new content waits beside the target until it is complete.
    ASSERT_TRUE(output->commit(
        [this](int fd) {
            EXPECT_EQ(ReadFile(path("out.png")), "old content");
            EXPECT_EQ(names().size(), 2u);
            return WriteText(fd, "new");
        },
        m_error))
        << m_error;
    EXPECT_EQ(ReadFile(path("out.png")), "new");
    EXPECT_EQ(names(), Names{"out.png"});
    struct stat info;
    ASSERT_EQ(::stat(path("out.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The umask is read once, as the program starts: reading it means setting
// it, which is unsafe once other threads make files. One set later on is
// not seen.
TEST_F(SafeOutputTest, ANewFileTakesTheUmaskTheProgramStartedWith)
{
    {
        const ScopedUmask later(kUmaskAtStart == 027 ? 077 : 027);
        auto output = open("new.png");
        ASSERT_TRUE(output) << m_error;
        EXPECT_FALSE(output->replaces());
        EXPECT_FALSE(std::filesystem::exists(path("new.png")));
        ASSERT_TRUE(output->commit([](int fd) { return WriteText(fd, "new"); }, m_error)) << m_error;
    }
    struct stat info;
    ASSERT_EQ(::stat(path("new.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~kUmaskAtStart);
}

TEST_F(SafeOutputTest, WithoutACommitNothingChanges)
{
    WriteFile(path("out.png"), "old");
    open("out.png").reset();
    open("new.png").reset();
    EXPECT_EQ(names(), Names{"out.png"});
    EXPECT_EQ(ReadFile(path("out.png")), "old");
}

// A crash while the run works leaves nothing beside the outputs: the new
// file is made only when the content is written.
TEST_F(SafeOutputTest, AnOpenedOutputHasNoFileBesideIt)
{
    WriteFile(path("out.png"), "old");
    auto replaced = open("out.png");
    ASSERT_TRUE(replaced) << m_error;
    auto made = open("new.png");
    ASSERT_TRUE(made) << m_error;
    EXPECT_EQ(names(), Names{"out.png"});
}

// The folder took a new file when the output was opened, and no longer
// does when it is written.
TEST_F(SafeOutputTest, AFolderGoneBeforeTheWriteLeavesNothing)
{
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
    auto output = open("sub/new.png");
    ASSERT_TRUE(output) << m_error;
    ASSERT_EQ(::rmdir(path("sub").c_str()), 0);
    bool written = false;
    EXPECT_FALSE(output->commit([&written](int) { return written = true; }, m_error));
    EXPECT_FALSE(written);
    EXPECT_EQ(m_error, "its folder " + path("sub") + " takes no new file: " + std::strerror(ENOENT));
    EXPECT_TRUE(names().empty());
}

TEST_F(SafeOutputTest, AFailedWriteLeavesTheOldFileAndSaysWhy)
{
    WriteFile(path("out.png"), "old");
    auto output = open("out.png");
    ASSERT_TRUE(output) << m_error;
    const bool written = output->commit(
        [](int fd) {
            WriteText(fd, "half of it");
            errno = ENOSPC;
            return false;
        },
        m_error);
    EXPECT_FALSE(written);
    EXPECT_EQ(m_error, std::strerror(ENOSPC));
    EXPECT_EQ(ReadFile(path("out.png")), "old");
    EXPECT_EQ(names(), Names{"out.png"});
    // Once only.
    EXPECT_FALSE(output->commit([](int fd) { return WriteText(fd, "new"); }, m_error));
    EXPECT_EQ(ReadFile(path("out.png")), "old");
}

// A flush that fails is a write that failed: the new content may not be
// on the disk, so it is not put in place.
TEST_F(SafeOutputTest, AFailedFlushLeavesTheOldFileAndSaysWhy)
{
    WriteFile(path("out.png"), "old");
    auto output = open("out.png");
    ASSERT_TRUE(output) << m_error;
    {
        const FailingFsync failing(EIO);
        EXPECT_FALSE(output->commit([](int fd) { return WriteText(fd, "new"); }, m_error));
    }
    EXPECT_EQ(m_error, std::strerror(EIO));
    EXPECT_EQ(ReadFile(path("out.png")), "old");
    EXPECT_EQ(names(), Names{"out.png"});
}

// Others may read the content once it is in place with the target's
// permissions; while it is written, the new file is the user's alone,
// whatever the umask lets through.
TEST_F(SafeOutputTest, TheNewFileIsTheUsersAloneWhileItIsWritten)
{
    WriteFile(path("shared.png"), "old");
    ASSERT_EQ(::chmod(path("shared.png").c_str(), 0666), 0);
    const ScopedUmask none(0);
    for (const char* name : {"shared.png", "new.png"})
    {
        auto output = open(name);
        ASSERT_TRUE(output) << name << ": " << m_error;
        mode_t whileWritten = 0;
        EXPECT_TRUE(output->commit(
            [&whileWritten](int fd) {
                struct stat info;
                if (::fstat(fd, &info) != 0)
                    return false;
                whileWritten = info.st_mode & 07777;
                return WriteText(fd, "new");
            },
            m_error))
            << name << ": " << m_error;
        EXPECT_EQ(whileWritten, 0600u) << name;
        struct stat info;
        ASSERT_EQ(::stat(path(name).c_str(), &info), 0);
        // The file it replaces gave the mode, else the umask the program
        // started with.
        EXPECT_EQ(info.st_mode & 07777, std::string(name) == "shared.png" ? 0666u : 0666u & ~kUmaskAtStart) << name;
    }
}

// The new file's name is cut to fit beside a target whose name is as long
// as a name may be.
TEST_F(SafeOutputTest, ATargetWithTheLongestNameIsWritten)
{
    const std::string name = std::string(NAME_MAX - 4, 'n') + ".png";
    for (const char* content : {"made", "replaced"})
    {
        auto output = open(name);
        ASSERT_TRUE(output) << content << ": " << m_error;
        ASSERT_TRUE(output->commit([content](int fd) { return WriteText(fd, content); }, m_error))
            << content << ": " << m_error;
        EXPECT_EQ(ReadFile(path(name)), content);
    }
    EXPECT_EQ(names(), Names{name});
}

TEST_F(SafeOutputTest, ARenameThatFailsRemovesTheNewFile)
{
    auto output = open("out.png");
    ASSERT_TRUE(output) << m_error;
    // Something else took the name meanwhile: a folder, which a file
    // cannot replace.
    ASSERT_EQ(::mkdir(path("out.png").c_str(), 0700), 0);
    EXPECT_FALSE(output->commit([](int fd) { return WriteText(fd, "new"); }, m_error));
    EXPECT_EQ(m_error, std::strerror(EISDIR));
    EXPECT_EQ(names(), Names{"out.png"});
    EXPECT_TRUE(std::filesystem::is_directory(path("out.png")));
}

TEST_F(SafeOutputTest, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    WriteFile(path("file"), "x");
    ASSERT_EQ(::symlink("folder", path("folder-link").c_str()), 0);
    ASSERT_EQ(::symlink("folder/", path("folder-slash-link").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b", path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", path("loop-b").c_str()), 0);
    const struct
    {
        std::string path;
        std::string reason;
    } cases[] = {
        {path("fifo"), "it is a FIFO, not a regular file"},
        {path("folder"), "it is a folder, not a regular file"},
        {path("folder-link"), "it is a folder, not a regular file"},
        {path("folder-slash-link"), "it names a folder, not a file"},
        {path("new.png/"), "it names a folder, not a file"},
        {path("folder/.."), "it names a folder, not a file"},
        {"/", "it names a folder, not a file"},
        {"/dev/null", "it is a device, not a regular file"},
        {path("missing/new.png"), "cannot reach " + path("missing") + ": " + std::strerror(ENOENT)},
        {path("file/new.png"), "cannot reach " + path("file") + ": " + std::strerror(ENOTDIR)},
        {path("loop-a"), std::strerror(ELOOP)},
        {"", "no file name"},
    };
    const Names before = names();
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_EQ(cli::SafeOutput::Open(c.path, error), nullptr) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(names(path("folder")).empty());
}

// Root may write any file, so root opens it as another user.
TEST_F(SafeOutputTest, AFileTheUserMayNotWriteIsKept)
{
    WriteFile(path("read-only.png"), "kept");
    ASSERT_EQ(::chmod(path("read-only.png").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(m_folder.c_str(), 0755), 0);
    const std::string expected = std::string("it cannot be written: ") + std::strerror(EACCES);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0))
                std::_Exit(2);
            if (open("read-only.png") != nullptr)
                std::_Exit(3);
            std::fprintf(stderr, "%s\n", m_error.c_str());
            std::_Exit(m_error == expected ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(path("read-only.png")), "kept");
    EXPECT_EQ(names(), Names{"read-only.png"});
}

TEST_F(SafeOutputTest, AFolderThatTakesNoNewFileIsFoundWhenOpening)
{
    std::string error;
    EXPECT_EQ(cli::SafeOutput::Open("/proc/new.png", error), nullptr);
    EXPECT_EQ(error.rfind("its folder /proc takes no new file: ", 0), 0u) << error;
}

TEST_F(SafeOutputTest, TheUsersOwnLinksAreFollowedAndKept)
{
    ASSERT_EQ(::mkdir(path("real").c_str(), 0700), 0);
    WriteFile(path("real/out.png"), "old");
    ASSERT_EQ(::symlink("real/out.png", path("link.png").c_str()), 0);
    ASSERT_EQ(::symlink(path("real").c_str(), path("folder-link").c_str()), 0);
    ASSERT_EQ(::symlink("real/new.png", path("dangling.png").c_str()), 0);
    for (const char* name : {"link.png", "folder-link/out.png"})
    {
        auto output = open(name);
        ASSERT_TRUE(output) << name << ": " << m_error;
        ASSERT_TRUE(output->commit([name](int fd) { return WriteText(fd, name); }, m_error)) << m_error;
        EXPECT_EQ(ReadFile(path("real/out.png")), name);
    }
    auto output = open("dangling.png");
    ASSERT_TRUE(output) << m_error;
    ASSERT_TRUE(output->commit([](int fd) { return WriteText(fd, "made"); }, m_error)) << m_error;
    EXPECT_EQ(ReadFile(path("real/new.png")), "made");
    EXPECT_EQ(names(), (Names{"dangling.png", "folder-link", "link.png", "real"}));
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.png")));
}

TEST_F(SafeOutputTest, TheSameFileHasOneIdentityWhateverThePath)
{
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
    WriteFile(path("file"), "x");
    ASSERT_EQ(::link(path("file").c_str(), path("hard").c_str()), 0);
    ASSERT_EQ(::symlink("file", path("soft").c_str()), 0);
    ASSERT_EQ(::symlink("sub", path("sub-link").c_str()), 0);
    const auto identity = [this](const std::string& name) {
        auto output = open(name);
        EXPECT_TRUE(output) << name << ": " << m_error;
        return output ? output->identity() : cli::FileIdentity{};
    };
    const cli::FileIdentity file = identity("file");
    EXPECT_EQ(identity("hard"), file);
    EXPECT_EQ(identity("soft"), file);
    EXPECT_EQ(identity("sub/../file"), file);
    struct stat info;
    ASSERT_EQ(::stat(path("soft").c_str(), &info), 0);
    EXPECT_EQ((cli::FileIdentity{info.st_dev, info.st_ino, {}}), file);
    // A file still to be made: its folder and its name.
    EXPECT_EQ(identity("sub/new"), identity("sub-link/new"));
    EXPECT_NE(identity("sub/new"), identity("sub/other"));
    EXPECT_NE(identity("sub/new"), identity("new"));
}

// Only root can make files of another user; the kernel's own protection
// is not relied on (it may be off, as it is where this was found).
class SharedFolderTest : public SafeOutputTest
{
protected:
    void SetUp() override
    {
        SafeOutputTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "files of another user need root";
        ASSERT_EQ(::mkdir(path("shared").c_str(), 0777), 0);
        ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
        ASSERT_EQ(::mkdir(path("aimed").c_str(), 0700), 0);
        WriteFile(path("mine"), "mine");
    }

    void plant(const std::string& name, uid_t owner) { ASSERT_EQ(::lchown(path(name).c_str(), owner, -1), 0); }
};

TEST_F(SharedFolderTest, WhatAnotherUserPlantedIsRefused)
{
    WriteFile(path("shared/theirs.png"), "theirs");
    ASSERT_EQ(::chmod(path("shared/theirs.png").c_str(), 0666), 0);
    plant("shared/theirs.png", kOtherUser);
    ASSERT_EQ(::symlink(path("mine").c_str(), path("shared/link.png").c_str()), 0);
    plant("shared/link.png", kOtherUser);
    ASSERT_EQ(::symlink(path("aimed").c_str(), path("shared/folder").c_str()), 0);
    plant("shared/folder", kOtherUser);
    const std::string owner = "(uid " + std::to_string(kOtherUser) + ") in the shared folder " + path("shared");
    const struct
    {
        std::string name;
        std::string reason;
    } cases[] = {
        {"shared/theirs.png", "the file belongs to another user " + owner},
        {"shared/link.png", "the symbolic link " + path("shared/link.png") + " belongs to another user " + owner},
        {"shared/folder/new.png", "the symbolic link " + path("shared/folder") + " belongs to another user " + owner},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(open(c.name), nullptr) << c.name;
        EXPECT_EQ(m_error, c.reason) << c.name;
    }
    EXPECT_EQ(ReadFile(path("shared/theirs.png")), "theirs");
    EXPECT_EQ(ReadFile(path("mine")), "mine");
    EXPECT_TRUE(names(path("aimed")).empty());
    EXPECT_EQ(names(path("shared")), (Names{"folder", "link.png", "theirs.png"}));
}

TEST_F(SharedFolderTest, TheUsersAndTheFolderOwnersFilesAreReplaced)
{
    WriteFile(path("shared/ours.png"), "ours");
    ASSERT_EQ(::symlink(path("mine").c_str(), path("shared/our-link.png").c_str()), 0);
    ASSERT_EQ(::mkdir(path("owned").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(path("owned").c_str(), 01777), 0);
    plant("owned", kOtherUser);
    WriteFile(path("owned/owners.png"), "owners");
    plant("owned/owners.png", kOtherUser);
    for (const char* name : {"shared/ours.png", "shared/our-link.png", "owned/owners.png"})
    {
        auto output = open(name);
        ASSERT_TRUE(output) << name << ": " << m_error;
        EXPECT_TRUE(output->commit([](int fd) { return WriteText(fd, "new"); }, m_error)) << name << ": " << m_error;
    }
    EXPECT_EQ(ReadFile(path("shared/ours.png")), "new");
    EXPECT_EQ(ReadFile(path("mine")), "new");
    EXPECT_EQ(ReadFile(path("owned/owners.png")), "new");
}

} // namespace
