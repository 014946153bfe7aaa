#include "U_Files.h"

#include "Temp_Folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>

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
