// What the agent writes is readable by the user alone, whatever umask the process runs with.

#include "U_API_Wrapper.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_URLs.h"

#include "Reliability_Support.h"
#include "Temp_Folder.h"
#include "Test_Site.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t Mode_Of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

class T_Umask {
public:
    explicit T_Umask(mode_t mask) : Saved(::umask(mask)) {}
    ~T_Umask() { ::umask(Saved); }

private:
    mode_t Saved;
};

} // namespace

TEST(Permissions, PrivateFilesUnderAnOpenUmask) {
    T_Umask open_mask(0);
    T_Temp_Folder temp;
    T_Test_Site site;
    ASSERT_NE(site.Start(), 0);
    Set_Site_Addresses({site.Base_URL(), "", "", ""});
    const std::string data = temp / "config/Fennatrope/";
    Create_Folders(temp / "prog");
    Init_Folders(temp / "prog/", data);
    Ini_Open();
    ASSERT_EQ(Mode_Of(temp / "config/Fennatrope"), 0700u);

    // Every user's copy, the first write and every later one; a copy someone made readable
    // by others is private again once the agent replaces it.
    const std::vector<std::string> users = {"anna", "bob", std::string(237, 'l')};
    for (const std::string& user : users) {
        SCOPED_TRACE(user.substr(0, 8));
        site.Add_User(user, "pw-" + user);
        site.Set_Notifications(user, Make_Notifications_Json(2, 1));
        TAPI_Wrapper_DataModule api({}, {});
        api.Set_Login(user, "pw-" + user);
        ASSERT_EQ(api.Refresh_Notifications(), rr_New_Data);
        const std::string file = api.Notifications_File_Name();
        ASSERT_EQ(file, data + user + "_notifications.txt");
        EXPECT_EQ(Mode_Of(file), 0600u);
        EXPECT_EQ(Mode_Of(data + "cfg.ini"), 0600u);

        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        ASSERT_EQ(::chmod((data + "cfg.ini").c_str(), 0644), 0);
        site.Set_Notifications(user, Make_Notifications_Json(3, 2));
        ASSERT_EQ(api.Refresh_Notifications(), rr_New_Data);
        EXPECT_EQ(Mode_Of(file), 0600u);
        api.Logout();
        EXPECT_EQ(Mode_Of(data + "cfg.ini"), 0600u);
    }
    // Nothing else was left in the folder: no temporary file, nothing readable by others.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(data)) {
        names.push_back(e.path().filename().string());
        EXPECT_EQ(Mode_Of(e.path().string()) & 077, 0u) << e.path();
    }
    EXPECT_EQ(names.size(), users.size() + 1);
    EXPECT_EQ(Mode_Of(temp / "config/Fennatrope"), 0700u);
    Ini_Close();
    Set_Site_Addresses(Built_In_Site_Addresses());
}
