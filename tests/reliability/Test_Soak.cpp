// Weeks of polling in a few seconds: 5,000 polls against the loopback site, its reply changing
// every 10th poll and the site failing every 7th, with the agent's short test limits.

#include "U_API_Wrapper.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_URLs.h"

#include "Reliability_Support.h"
#include "Temp_Folder.h"
#include "Test_Site.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct T_Failure {
    T_Site_Endpoint Endpoint;
    T_Site_Fault Fault;
};

// The ways the site fails in turn; each is a failed poll that the stored copy stands in for.
const T_Failure Failures[] = {
    {T_Site_Endpoint::Notifications, T_Site_Fault::Status_500},
    {T_Site_Endpoint::Api_Version, T_Site_Fault::Drop},
    {T_Site_Endpoint::Notifications, T_Site_Fault::Not_Json},
    {T_Site_Endpoint::Notifications, T_Site_Fault::Redirect_302},
    {T_Site_Endpoint::Api_Version, T_Site_Fault::Status_500},
    {T_Site_Endpoint::Notifications, T_Site_Fault::Drop},
    {T_Site_Endpoint::Notifications, T_Site_Fault::Json_Object},
};

} // namespace

TEST(Soak, FiveThousandPollsKeepMemoryAndDescriptorsFlat) {
    const std::string user = "anna", password = "soak pw";
    T_Temp_Folder temp;
    T_Test_Site site;
    ASSERT_NE(site.Start(), 0);
    site.Add_User(user, password);
    Set_Site_Addresses({site.Base_URL(), "", "", ""});
    Create_Folders(temp / "prog");
    Init_Folders(temp / "prog/", temp / "data/");
    Ini_Open();

    T_Http_Settings settings;
    settings.Connect_Timeout_Ms = 2000;
    settings.Idle_Timeout_S = 2;
    settings.Total_Timeout_Ms = 5000;
    TAPI_Wrapper_DataModule api({}, settings);
    api.Set_Login(user, password);

    std::string site_body;  // what the site serves now
    std::string known_body; // the reply the agent's list and hash stand for
    std::size_t resident_at_100 = 0;
    int descriptors_at_100 = 0;
    int counts[rr_Offline_Copy + 1] = {};
    for (int poll = 1; poll <= 5000; ++poll) {
        if (poll % 10 == 1) {
            site_body = Make_Notifications_Json(20 + poll / 10 % 5, poll);
            site.Set_Notifications(user, site_body);
        }
        const bool failing = poll % 7 == 0;
        if (failing) {
            const T_Failure& f = Failures[poll / 7 % std::size(Failures)];
            site.Set_Fault(f.Endpoint, f.Fault, 1);
        }
        T_Refresh_Result expected = failing                   ? rr_Offline_Copy
                                    : site_body != known_body ? rr_New_Data
                                                              : rr_No_Change;
        T_Refresh_Result result = api.Refresh_Notifications();
        ASSERT_EQ(result, expected) << "poll " << poll;
        if (result == rr_New_Data)
            known_body = site_body;
        ASSERT_EQ(*api.Get_Notifications(), *Parse_Notifications_Body(known_body))
            << "poll " << poll;
        ++counts[result];
        // The site's own record of requests would otherwise grow in this very process.
        site.Clear_Requests();
        if (poll == 100) {
            resident_at_100 = Resident_Bytes();
            descriptors_at_100 = Open_Descriptors();
        }
    }
    const std::size_t resident = Resident_Bytes();
    const int descriptors = Open_Descriptors();
    RecordProperty("resident_at_100_kib", static_cast<int>(resident_at_100 / 1024));
    RecordProperty("resident_at_5000_kib", static_cast<int>(resident / 1024));
    RecordProperty("descriptors_at_100", descriptors_at_100);
    RecordProperty("descriptors_at_5000", descriptors);
    std::printf("new %d, unchanged %d, offline copy %d; resident %zu -> %zu KiB, descriptors %d -> "
                "%d\n",
                counts[rr_New_Data], counts[rr_No_Change], counts[rr_Offline_Copy],
                resident_at_100 / 1024, resident / 1024, descriptors_at_100, descriptors);

    EXPECT_LE(std::abs(descriptors - descriptors_at_100), 2);
#if !FENNATROPE_ASAN
    EXPECT_LE(resident, resident_at_100 + 1024 * 1024);
#endif
    Ini_Close();
    Set_Site_Addresses(Built_In_Site_Addresses());
}
