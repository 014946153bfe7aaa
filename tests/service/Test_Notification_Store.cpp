#include "U_Files.h"
#include "U_Notification_Store.h"

#include "Temp_Folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

T_Failure_Reason Write(const std::string& path, std::string_view body) {
    // Without a loop nothing pauses: the write has ended when the task is returned.
    T_Slicer slicer(nullptr);
    T_Task<T_Failure_Reason> write = Write_Notifications_File(path, body, slicer, nullptr);
    return write.Result();
}

class Store_Round_Trip : public ::testing::TestWithParam<std::string> {};

} // namespace

// The reader gives back exactly what the poll wrote, whatever the reply ends with and however
// many steps its write took.
TEST_P(Store_Round_Trip, ReadGivesBackTheBodyAsWritten) {
    T_Temp_Folder temp;
    const std::string path = temp / "anna_notifications.txt";
    ASSERT_FALSE(Write(path, GetParam()));
    std::string on_disk;
    ASSERT_TRUE(Read_Whole_File(path, on_disk));
    EXPECT_EQ(on_disk, GetParam() + "\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read_Notifications_File(path), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Bodies, Store_Round_Trip,
                         ::testing::Values(std::string(), std::string("[]"),
                                           // A reply that ends with a line end of its own.
                                           std::string("[]\r\n"),
                                           // Several steps of the write.
                                           std::string(600 * 1024, 'x')));

TEST(Notification_Store, NothingToReadWhereNoFileIs) {
    T_Temp_Folder temp;
    EXPECT_EQ(Read_Notifications_File(temp / "missing"), std::nullopt);
    // A folder of that name is no copy.
    EXPECT_EQ(Read_Notifications_File(temp.Path()), std::nullopt);
}
