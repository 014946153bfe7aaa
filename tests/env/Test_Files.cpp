#include "U_Files.h"

#include "Temp_Folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Write_File_Atomically, ReplacesWholeAndLeavesNoTemporaryFile) {
    T_Temp_Folder temp;
    std::string path = temp / "f.txt";
    ASSERT_TRUE(Write_File_Atomically(path, "old", 0600));
    ASSERT_TRUE(Write_File_Atomically(path, std::string("n\0ew", 4), 0640));
    std::string text;
    ASSERT_TRUE(Read_Whole_File(path, text));
    EXPECT_EQ(text, std::string("n\0ew", 4));
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(Write_File_Atomically, FailureKeepsTheOldFile) {
    T_Temp_Folder temp;
    std::string path = temp / "f.txt";
    ASSERT_TRUE(Write_File_Atomically(path, "old", 0600));
    // A folder in place of the target: the rename cannot replace it.
    ASSERT_TRUE(Create_Folders(temp / "dir"));
    EXPECT_FALSE(Write_File_Atomically(temp / "dir", "new", 0600));
    EXPECT_FALSE(Write_File_Atomically(temp / "missing/f.txt", "new", 0600));
    std::string text;
    ASSERT_TRUE(Read_Whole_File(path, text));
    EXPECT_EQ(text, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 2);
}

TEST(Write_File_Atomically, NameOfTheLongestLengthIsWritten) {
    // The temporary file's name must not grow with the target's.
    T_Temp_Folder temp;
    std::string path = temp / std::string(NAME_MAX, 'n');
    ASSERT_TRUE(Write_File_Atomically(path, "old", 0600)) << std::strerror(errno);
    ASSERT_TRUE(Write_File_Atomically(path, "new", 0600)) << std::strerror(errno);
    std::string text;
    ASSERT_TRUE(Read_Whole_File(path, text));
    EXPECT_EQ(text, "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(T_Atomic_Write, PiecesMakeOneFileOnlyAtCommit) {
    T_Temp_Folder temp;
    std::string path = temp / "f.txt";
    ASSERT_TRUE(Write_File_Atomically(path, "old", 0600));
    std::string text;
    {
        T_Atomic_Write file(path, 0600);
        ASSERT_TRUE(file.Write("new "));
        ASSERT_TRUE(file.Write(""));
        ASSERT_TRUE(file.Write(std::string("te\0xt", 5)));
        // Half-way the old file is whole, beside the temporary one.
        ASSERT_TRUE(Read_Whole_File(path, text));
        EXPECT_EQ(text, "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 2);
        ASSERT_TRUE(file.Commit()) << std::strerror(errno);
    }
    ASSERT_TRUE(Read_Whole_File(path, text));
    EXPECT_EQ(text, std::string("new te\0xt", 9));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(T_Atomic_Write, WithoutCommitLeavesTheOldFileAndNoTrace) {
    // The program ends, or the poll is abandoned, in the middle of a write.
    T_Temp_Folder temp;
    std::string path = temp / "f.txt";
    ASSERT_TRUE(Write_File_Atomically(path, "old", 0600));
    {
        T_Atomic_Write file(path, 0600);
        ASSERT_TRUE(file.Write("half of the new"));
    }
    std::string text;
    ASSERT_TRUE(Read_Whole_File(path, text));
    EXPECT_EQ(text, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(T_Atomic_Write, FlushStartedAheadEndsInTheSameFile) {
    // The poll waits for the flush on the event loop; without kernel support it gets no
    // descriptor and Commit flushes by itself. Either way the same file results.
    T_Temp_Folder temp;
    std::string path = temp / "f.txt";
    ASSERT_TRUE(Write_File_Atomically(path, "old", 0600));
    const std::string big(3 << 20, 'x');
    T_Atomic_Write file(path, 0600);
    ASSERT_TRUE(file.Write(big));
    ASSERT_TRUE(file.Write("\r\n"));
    const int ready = file.Start_Flush();
    if (ready >= 0) {
        EXPECT_EQ(file.Start_Flush(), -1) << "a second flush";
        pollfd p{ready, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the flush never ended";
    }
    ASSERT_TRUE(file.Commit()) << std::strerror(errno);
    std::string text;
    ASSERT_TRUE(Read_Whole_File(path, text));
    EXPECT_EQ(text, big + "\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(T_Atomic_Write, AbandonedWhileFlushingLeavesTheOldFile) {
    T_Temp_Folder temp;
    std::string path = temp / "f.txt";
    ASSERT_TRUE(Write_File_Atomically(path, "old", 0600));
    {
        T_Atomic_Write file(path, 0600);
        ASSERT_TRUE(file.Write(std::string(1 << 20, 'y')));
        file.Start_Flush();
    }
    // And one dropped half-way through freeing the file it replaced.
    ASSERT_TRUE(Write_File_Atomically(path, std::string(2 << 20, 'o'), 0600));
    {
        T_Atomic_Write file(path, 0600);
        ASSERT_TRUE(file.Write("old"));
        ASSERT_TRUE(file.Commit());
        EXPECT_FALSE(file.Release_Replaced(1 << 20));
    }
    std::string text;
    ASSERT_TRUE(Read_Whole_File(path, text));
    EXPECT_EQ(text, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(T_Atomic_Write, ReplacedFileFreedInStepsLeavesNoTrace) {
    // A large old file is kept under a second name after the rename and freed piece by piece;
    // the new file is whole all along, and nothing of the old one stays.
    T_Temp_Folder temp;
    std::string path = temp / "f.txt";
    ASSERT_TRUE(Write_File_Atomically(path, std::string(3 << 20, 'o'), 0600));
    T_Atomic_Write file(path, 0600);
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Commit()) << std::strerror(errno);
    std::string text;
    int steps = 0;
    do {
        ASSERT_TRUE(Read_Whole_File(path, text));
        EXPECT_EQ(text, "new");
        ASSERT_LT(++steps, 10);
    } while (!file.Release_Replaced(1 << 20));
    EXPECT_GE(steps, 3);
    EXPECT_TRUE(file.Release_Replaced(1 << 20));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(T_Atomic_Write, FailureAtTheStartFailsEveryStep) {
    T_Temp_Folder temp;
    T_Atomic_Write file(temp / "missing/f.txt", 0600);
    EXPECT_FALSE(file.Ok());
    EXPECT_FALSE(file.Write("new"));
    errno = 0;
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 0);
}

// ---- Symbolic links -----------------------------------------------------------------------------

namespace {

// A data folder whose file is a link into another folder, as a dotfile repository keeps it.
class Linked_File : public ::testing::Test {
protected:
    T_Temp_Folder Temp;
    std::string Data = Temp / "data";
    std::string Repo = Temp / "repo";
    std::string Link = Data + "/cfg.ini";

    void SetUp() override {
        ASSERT_TRUE(Create_Folders(Data));
        ASSERT_TRUE(Create_Folders(Repo));
    }

    static std::size_t Entries(const std::string& folder) {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(folder), {}));
    }
    static bool Is_Link(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    static std::string Link_Text(const std::string& path) {
        std::error_code ec;
        return std::filesystem::read_symlink(path, ec).string();
    }
};

} // namespace

// Through a chain of two links, the second one relative: the file at the end is replaced, with
// the mode asked for even though it was readable by others, and both links stay as they were.
TEST_F(Linked_File, WriteReplacesTheTargetAndKeepsTheLinks) {
    const std::string target = Repo + "/cfg.ini";
    ASSERT_TRUE(Write_File_Atomically(target, "old", 0644));
    ASSERT_EQ(::symlink("cfg.ini", (Repo + "/current.ini").c_str()), 0);
    ASSERT_EQ(::symlink((Repo + "/current.ini").c_str(), Link.c_str()), 0);

    ASSERT_TRUE(Write_File_Atomically(Link, "new", 0600)) << std::strerror(errno);

    EXPECT_TRUE(Is_Link(Link));
    EXPECT_EQ(Link_Text(Link), Repo + "/current.ini");
    EXPECT_TRUE(Is_Link(Repo + "/current.ini"));
    EXPECT_EQ(Link_Text(Repo + "/current.ini"), "cfg.ini");
    std::string text;
    ASSERT_TRUE(Read_Whole_File(target, text));
    EXPECT_EQ(text, "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // No temporary file left behind in either folder.
    EXPECT_EQ(Entries(Data), 1u);
    EXPECT_EQ(Entries(Repo), 2u);
}

// A link that leads nowhere or round in a loop: a clear failure, and nothing written anywhere
// (a writer that replaced the link by a file would cut it off from the repository).
TEST_F(Linked_File, DanglingOrLoopingLinkFailsAndWritesNothing) {
    const struct {
        const char* Name;
        int Errno;
    } cases[] = {{"dangling", ENOENT}, {"loop", ELOOP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(Link);
        std::filesystem::remove(Repo + "/a.ini");
        if (c.Errno == ENOENT) {
            ASSERT_EQ(::symlink((Repo + "/missing.ini").c_str(), Link.c_str()), 0);
        } else {
            ASSERT_EQ(::symlink((Repo + "/a.ini").c_str(), Link.c_str()), 0);
            ASSERT_EQ(::symlink(Link.c_str(), (Repo + "/a.ini").c_str()), 0);
        }
        errno = 0;
        EXPECT_FALSE(Write_File_Atomically(Link, "new", 0600));
        EXPECT_EQ(errno, c.Errno);
        EXPECT_TRUE(Is_Link(Link));
        EXPECT_EQ(Entries(Data), 1u);
        EXPECT_EQ(Entries(Repo), c.Errno == ENOENT ? 0u : 1u);
    }
}

// ---- Leftovers of killed writes ---------------------------------------------------------------

namespace {

// What SIGKILL leaves of writes to path: the temporary file of a write cut off half-way, and the
// second name of a large old file that a finished write was still freeing.
void Kill_Writers(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        Write_File_Atomically(path, std::string(2 << 20, 'o'));
        T_Atomic_Write done(path);
        done.Write("new");
        done.Commit();
        T_Atomic_Write half(path);
        half.Write("half");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

std::size_t Leftovers(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        n += entry.path().filename().string().starts_with(Temp_File_Prefix);
    return n;
}

} // namespace

// The data folder, the repository a notification file's link leads to and the folder of another
// file given: every leftover goes; the agent's files, other programs' files, links and what is
// not this user's stay.
TEST_F(Linked_File, LeftoversOfKilledWritesGoAndNothingElse) {
    const std::string program = Temp / "program", elsewhere = Temp / "elsewhere";
    ASSERT_TRUE(Create_Folders(program));
    ASSERT_TRUE(Create_Folders(elsewhere));
    const std::string cfg = Data + "/cfg.ini", notifications = Data + "/alice_notifications.txt";
    ASSERT_TRUE(Write_File_Atomically(Repo + "/alice_notifications.txt", ""));
    ASSERT_EQ(::symlink((Repo + "/alice_notifications.txt").c_str(), notifications.c_str()), 0);
    for (const std::string& path : {cfg, notifications, program + "/cfg.ini"})
        Kill_Writers(path);
    ASSERT_EQ(Leftovers(Data) + Leftovers(Repo) + Leftovers(program), 6u);

    const std::string prefix(Temp_File_Prefix);
    // Not ours to judge: a name without the prefix, a folder, a link and the file behind it.
    ASSERT_TRUE(Write_File_Atomically(Data + "/.tmp-a1b2c3", "older agent or other program"));
    ASSERT_TRUE(Create_Folders(Data + "/" + prefix + "folder"));
    ASSERT_TRUE(Write_File_Atomically(elsewhere + "/" + prefix + "victim", "kept"));
    ASSERT_EQ(::symlink((elsewhere + "/" + prefix + "victim").c_str(),
                        (Data + "/" + prefix + "link").c_str()),
              0);
    std::size_t foreign = 0;
    const std::string not_mine = Data + "/" + prefix + "not-mine";
    ASSERT_TRUE(Write_File_Atomically(not_mine, "another user's"));
    if (::chown(not_mine.c_str(), 65534, 65534) == 0)
        foreign = 1;
    else
        std::filesystem::remove(not_mine); // only root can make a file of another user's

    EXPECT_EQ(Remove_Leftover_Temp_Files(Data + "/", {program + "/cfg.ini", Temp / "no/such"}), 6u);
    EXPECT_EQ(Leftovers(Data), 2u + foreign);
    EXPECT_EQ(Leftovers(Repo) + Leftovers(program), 0u);
    EXPECT_EQ(Leftovers(elsewhere), 1u);
    EXPECT_TRUE(File_Exists(Data + "/.tmp-a1b2c3"));
    for (const std::string& path : {cfg, notifications, program + "/cfg.ini"}) {
        std::string text;
        ASSERT_TRUE(Read_Whole_File(path, text)) << path;
        EXPECT_EQ(text, "new") << path;
    }
    EXPECT_TRUE(Is_Link(notifications));
}
