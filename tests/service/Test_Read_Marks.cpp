#include "U_Read_Marks.h"

#include "U_Files.h"
#include "U_Ini.h"

#include "Temp_Folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>

namespace {

std::string Read(const std::string& path) {
    std::string text;
    Read_Whole_File(path, text);
    return text;
}

mode_t Mode_Of(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class Read_Marks_Test : public ::testing::Test {
protected:
    T_Temp_Folder Temp;
    std::string Data = Temp / "data/";
    std::string File = Temp / "data/anna_read.txt";

    void SetUp() override {
        Create_Folders(Data);
        Init_Folders(Temp / "program/", Data);
    }
};

} // namespace

// A restart keeps what was read; what came meanwhile is unread; a list that changed nothing
// leaves nothing to write.
TEST_F(Read_Marks_Test, FirstListCountsAsReadAndARestartKeepsTheMarks) {
    {
        T_Notification_Read_Marks marks(File);
        EXPECT_EQ(marks.Load(), rf_None);
        EXPECT_TRUE(marks.Take_List({3, 2, 1}));
        EXPECT_EQ(marks.Unread_Count(), 0u);
        marks.Take_List({6, 5, 3, 2, 1});
        EXPECT_EQ(marks.Unread_Count(), 2u);
        EXPECT_TRUE(marks.Mark_Read(6));
        EXPECT_FALSE(marks.Mark_Read(6));
        // Not listed: nothing to mark.
        EXPECT_FALSE(marks.Mark_Read(9));
        EXPECT_EQ(marks.Unread_Count(), 1u);
        ASSERT_TRUE(marks.Save());
    }
    EXPECT_EQ(Mode_Of(File), 0600u);
    T_Notification_Read_Marks marks(File);
    EXPECT_EQ(marks.Load(), rf_Read);
    EXPECT_FALSE(marks.Take_List({6, 5, 3, 2, 1}));
    EXPECT_FALSE(marks.Unsaved());
    EXPECT_EQ(marks.Unread_Count(), 1u);
    EXPECT_TRUE(marks.Is_Unread(5));
    EXPECT_FALSE(marks.Is_Unread(6));
    EXPECT_TRUE(marks.Mark_All_Read());
    EXPECT_FALSE(marks.Mark_All_Read());
    EXPECT_EQ(marks.Unread_Count(), 0u);
}

// The file holds no more than the list: keys no longer listed go, and a key listed twice is
// two unread records but one mark.
TEST_F(Read_Marks_Test, MarksAreBoundedByTheList) {
    T_Notification_Read_Marks marks(File);
    marks.Load();
    marks.Take_List({-4, 10, 7, 2});
    EXPECT_TRUE(marks.Take_List({12, 12, 10, 7}));
    EXPECT_EQ(marks.Unread_Count(), 2u);
    EXPECT_TRUE(marks.Mark_Read(12));
    EXPECT_EQ(marks.Unread_Count(), 0u);
    ASSERT_TRUE(marks.Save());
    EXPECT_EQ(Read(File), "7\n10\n12\n");
}

// Whatever the file holds, the keys in it count and nothing else does; an unreadable file is no
// record, and the file that cannot be written loses nothing in memory.
TEST_F(Read_Marks_Test, OddFilesAndFailedWritesLoseNothing) {
    Write_File_Atomically(File, "12\r\n\n-3\nx7\n7x\n99999999999\n 5\n4\n12\n4");
    T_Notification_Read_Marks marks(File);
    EXPECT_EQ(marks.Load(), rf_Read);
    marks.Take_List({12, 5, 4, -3, 1});
    EXPECT_EQ(marks.Unread_Count(), 2u);
    EXPECT_TRUE(marks.Is_Unread(5));
    EXPECT_TRUE(marks.Is_Unread(1));

    const std::string folder = Temp / "data/bob_read.txt";
    std::filesystem::create_directory(folder);
    T_Notification_Read_Marks bobs(folder);
    EXPECT_EQ(bobs.Load(), rf_Unreadable);
    bobs.Take_List({2, 1});
    bobs.Take_List({3, 2, 1});
    EXPECT_FALSE(bobs.Save());
    EXPECT_NE(bobs.Save_Failure().find(folder), std::string::npos) << bobs.Save_Failure();
    EXPECT_TRUE(bobs.Unsaved());
    EXPECT_EQ(bobs.Unread_Count(), 1u);
    std::filesystem::remove(folder);
    EXPECT_TRUE(bobs.Save());
    EXPECT_TRUE(bobs.Save_Failure().empty());
    EXPECT_EQ(Read(folder), "1\n2\n");
}

TEST_F(Read_Marks_Test, ProductKeysKeepTheirFileFromRunToRun) {
    EXPECT_EQ(Product_Read_Key("https://x.example/p/1/", "Tue, 01 Dec 2026 10:00:00 GMT"),
              15665384815997362585ull);
    EXPECT_NE(Product_Read_Key("ab", "c"), Product_Read_Key("a", "bc"));
    T_Product_Read_Marks marks(Product_Read_Marks_File_Name());
    marks.Load();
    marks.Take_List({~0ull, 1});
    ASSERT_TRUE(marks.Save());
    T_Product_Read_Marks again(Product_Read_Marks_File_Name());
    EXPECT_EQ(again.Load(), rf_Read);
    again.Take_List({~0ull, 1, 2});
    EXPECT_EQ(again.Unread_Count(), 1u);
    EXPECT_TRUE(again.Is_Unread(2));
}

// A login never leads out of the data folder, and no login's file is the products' file.
TEST_F(Read_Marks_Test, FileNamesStayApart) {
    EXPECT_EQ(Read_Marks_File_Name("anna"), File);
    EXPECT_EQ(Product_Read_Marks_File_Name(), Data + "products-read.txt");
    for (const std::string login : {"products", "products-read", "products-read.txt"})
        EXPECT_NE(Read_Marks_File_Name(login), Product_Read_Marks_File_Name()) << login;
    for (const std::string& login :
         {std::string(), std::string("."), std::string(".."), std::string("a/b"),
          std::string("a\0b", 3), std::string(NAME_MAX, 'a')})
        EXPECT_EQ(Read_Marks_File_Name(login), "") << login;
    // In memory only: nothing is written, and nothing fails.
    T_Notification_Read_Marks marks("");
    EXPECT_EQ(marks.Load(), rf_None);
    marks.Take_List({1});
    EXPECT_TRUE(marks.Save());
}
