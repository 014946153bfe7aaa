/*
 * Checks which addresses the agent calls and opens, when the connection mode reports a change, and
 * how long the pause between two refreshes is. The code under test reads global state: the debug
 * switch, the site addresses, the page opener, the connection mode and the open configuration. The
 * address tests get a known state from their fixture, the interval test sets it up and resets it
 * in its own body, and the connection mode tests work on local objects. A new test that changes a
 * global has to put it back, since later tests run in the same process.
 */
#include "U_Files.h"
#include "U_Ini.h"
#include "U_Online_Mode.h"
#include "U_URLs.h"

#include "Temp_Folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Table cases print as their names in test output.
template <class T>
requires requires(const T& c) {
    // It is enough that this expression compiles; types without a Name keep GoogleTest's own
    // printer.
    c.Name;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case types.
void PrintTo(const T& c, std::ostream* os) {
    *os << c.Name;
}

// At namespace scope because Record_Open is a free function with no object to store into. Holds
// the addresses in call order.
std::vector<std::string> Opened;
void Record_Open(const std::string& address) {
    Opened.push_back(address);
}

// Built-in addresses and the debug switch as a fresh start has them, restored after each test.
class URLs_Test : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees another's folder.
    T_Temp_Folder Temp;
    void SetUp() override {
        // The debug address of the version file is a path in this program folder.
        Init_Folders(Temp / "program/", Temp / "data/Fennatrope/");
        Set_Site_Addresses(Built_In_Site_Addresses());
        Debug_Mode = false;
        Opened.clear();
        Set_Page_Opener(Record_Open);
    }
    // The site addresses are left as they are here; a test that replaces them restores them
    // itself.
    void TearDown() override {
        Debug_Mode = false;
        Set_Page_Opener(nullptr);
    }
};

struct T_Endpoint_Case {
    const char* Name;
    // Called while the test runs, so each call sees the value Debug_Mode has at that moment.
    std::string (*Function)();
    // Starts with a slash because the base address ends without one.
    const char* Path;
};

const T_Endpoint_Case Endpoints[] = {
    {"API_Version_URL", API_Version_URL, "/webapi/get_api_ver/?format=json"},
    {"Profile_URL", Profile_URL, "/webapi/get_my_profile/?format=json"},
    {"Notifications_URL", Notifications_URL, "/webapi/notifications/?format=json"},
    {"Feed_URL", Feed_URL, "/data_extraction/latest_product/feed/"},
};

} // namespace

TEST_F(URLs_Test, BuiltInAddressesAreHttpsWithoutTrailingSlash) {
    T_Site_Addresses a = Built_In_Site_Addresses();
    // The development address is plain http on loopback, so it stays out of this loop and is
    // compared on its own below.
    for (const std::string& url : {a.Site, a.Download, a.Docs}) {
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // prefix test.
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        // A slash here would be doubled when a path such as "/webapi/notifications/" is appended.
        EXPECT_NE(url.back(), '/') << url;
    }
    EXPECT_EQ(a.Development, "http://127.0.0.1:8000");
    EXPECT_TRUE(a.Docs.ends_with("/en/latest/agent.html")) << a.Docs;
}

TEST_F(URLs_Test, EndpointsHangBelowTheSiteOrTheDevelopmentServer) {
    const std::string site = Built_In_Site_Addresses().Site;
    for (bool debug : {false, true}) {
        Debug_Mode = debug;
        const std::string base = debug ? "http://127.0.0.1:8000" : site;
        EXPECT_EQ(Base_URL(), base);
        for (const auto& e : Endpoints)
            EXPECT_EQ(e.Function(), base + e.Path) << e.Name << (debug ? " (debug)" : "");
    }
}

TEST_F(URLs_Test, VersionFileIsLocalInDebugMode) {
    EXPECT_EQ(Version_File_URL(), Built_In_Site_Addresses().Download + "/agent/agentversion.xml");
    Debug_Mode = true;
    // In debug mode the result is a plain file path without a scheme.
    EXPECT_EQ(Version_File_URL(), Temp / "program/agentversion.xml");
}

TEST_F(URLs_Test, PagesOpenTheProductionAddressesAlsoInDebugMode) {
    T_Site_Addresses a = Built_In_Site_Addresses();
    // In the order of the four calls below. The download address stands twice because the new
    // version page leads to the same place.
    const std::vector<std::string> expected = {a.Site, a.Download + "/", a.Download + "/", a.Docs};
    for (bool debug : {false, true}) {
        Debug_Mode = debug;
        // Without this the second pass would compare eight recorded addresses with four.
        Opened.clear();
        Open_Main_Site();
        Open_Download_Site();
        Open_New_Version_Page();
        Open_Docs_Page();
        EXPECT_EQ(Opened, expected) << (debug ? "debug" : "normal");
    }
}

TEST_F(URLs_Test, TestSeamReplacesOnlyTheAddressesGiven) {
    const T_Site_Addresses built_in = Built_In_Site_Addresses();
    // The first address alone gets a new value; the debug base checked below must still be the
    // built-in one.
    Set_Site_Addresses({"http://127.0.0.1:1234", "", "", ""});
    EXPECT_EQ(Notifications_URL(), "http://127.0.0.1:1234/webapi/notifications/?format=json");
    Debug_Mode = true;
    EXPECT_EQ(Base_URL(), built_in.Development);
    Set_Site_Addresses(built_in);
}

// ---- Connection mode ------------------------------------------------------------------------

namespace {

struct T_Online_Case {
    const char* Name;
    // Must not be empty, since the test reads the last element.
    std::vector<bool> Calls;
    // Online as each handler call saw it, in order.
    std::vector<bool> Fired;
};

class Online_Mode_Test : public ::testing::TestWithParam<T_Online_Case> {};

} // namespace

TEST_P(Online_Mode_Test, OnlyChangesAfterTheFirstSetFire) {
    T_Online_Mode mode;
    std::vector<bool> fired;
    mode.OnChange = [&](T_Online_Mode& sender) {
        EXPECT_EQ(&sender, &mode);
        // Stores what Online holds during the call, which proves that the field is set before the
        // handler runs. For true, false, true, true, false the first call is quiet and the
        // repeated true changes nothing, leaving false, true, false.
        fired.push_back(sender.Online);
    };
    for (bool value : GetParam().Calls)
        mode.Set_Online(value);
    EXPECT_EQ(fired, GetParam().Fired);
    EXPECT_FALSE(mode.First_Set);
    EXPECT_EQ(mode.Online, GetParam().Calls.back());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Online_Mode_Test,
    ::testing::Values(
        // The first call changes Online but stays quiet; a later change fires once.
        T_Online_Case{"TrueFalseFalse", {true, false, false}, {false}},
        // A first call without a change still ends the first-set state.
        T_Online_Case{"FalseTrue", {false, true}, {true}}, T_Online_Case{"FirstOnly", {true}, {}},
        T_Online_Case{"Flapping", {true, false, true, true, false}, {false, true, false}}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(Online_Mode, WorksWithoutAHandler) {
    T_Online_Mode mode;
    EXPECT_TRUE(mode.First_Set);
    mode.Set_Online(true);
    // A change after the first set, the case in which a handler would be called.
    mode.Set_Online(false);
    EXPECT_FALSE(mode.Online);
    EXPECT_FALSE(mode.First_Set);
    mode.Set_Logged_In(true);
    EXPECT_TRUE(mode.Logged_In);
}

namespace {

struct T_Interval_Case {
    const char* Name;
    bool Debug;
    bool Online;
    // [Options] of cfg.ini as the user left them; empty: no file.
    const char* Options;
    // In milliseconds, while the options are in seconds: 30 gives 30000 and 0x2d, which is 45,
    // gives 45000. A usable choice wins over the debug default, but counts for its own state
    // alone; 5 and 1h fall back to the default.
    std::int32_t Expected;
};

class Refresh_Interval_Test : public ::testing::TestWithParam<T_Interval_Case> {};

} // namespace

TEST_P(Refresh_Interval_Test, FollowsDebugSwitchOnlineStateAndTheUsersChoice) {
    const auto& c = GetParam();
    T_Temp_Folder temp;
    Init_Folders(temp / "program/", temp / "data/");
    Create_Folders(temp / "data");
    // Opened before the file is written, so the expected values also show that later contents are
    // seen.
    Ini_Open();
    if (*c.Options) {
        ASSERT_TRUE(Write_File_Atomically(Ini_FilePath(), std::string("[Options]\n") + c.Options));
    }
    // The mode is a global, and a value left from an earlier case would decide which interval
    // applies.
    Online_Mode = T_Online_Mode{};
    Debug_Mode = c.Debug;
    // Before any refresh the agent counts as offline.
    if (c.Online)
        Online_Mode.Set_Online(true);
    EXPECT_EQ(Refresh_Interval(), c.Expected);
    // Closed while the temporary folder still exists; it goes at the end of the scope.
    Ini_Close();
    Debug_Mode = false;
    Online_Mode = T_Online_Mode{};
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refresh_Interval_Test,
    ::testing::Values(
        T_Interval_Case{"online", false, true, "", 60000},
        T_Interval_Case{"offline", false, false, "", 120000},
        T_Interval_Case{"debug online", true, true, "", 500000},
        T_Interval_Case{"debug offline", true, false, "", 1500000},
        T_Interval_Case{"chosen online", false, true, "Refresh_Interval=30\n", 30000},
        T_Interval_Case{"chosen online, offline", false, false, "Refresh_Interval=30\n", 120000},
        T_Interval_Case{"chosen offline", false, false, "Offline_Interval=0x2d\n", 45000},
        T_Interval_Case{"chosen, debug", true, true, "Refresh_Interval=90\n", 90000},
        T_Interval_Case{"too short", false, true, "Refresh_Interval=5\n", 60000},
        T_Interval_Case{"unreadable, debug", true, false, "Offline_Interval=1h\n", 1500000}),
    [](const auto& test) {
        // GoogleTest accepts letters, digits and underscores in these names, so "chosen, debug"
        // becomes "chosen__debug". Names must still differ after the replacement.
        std::string name = test.param.Name;
        for (char& ch : name)
            if (ch == ' ' || ch == ',')
                ch = '_';
        return name;
    });
