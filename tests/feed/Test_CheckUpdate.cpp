/*
 * Tests the update check in two layers: Check_Version_File on bytes handed to it, and Check_Update
 * on the place those bytes come from. Both return 1 for a newer version, 2 when there is nothing
 * newer and 0 when no usable version file was read, and the message holds text only for 1.
 * Debug_Mode decides between the file next to the program and the download site. The running
 * version, Debug_Mode and the site addresses are process-wide, so the Check_Update tests share a
 * fixture that sets the version before a test and puts the mode and addresses back after it.
 */
#include "Build_Config.h"
#include "Temp_Folder.h"
#include "Test_Site.h"
#include "U_CheckUpdate.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_URLs.h"
#include "U_Ver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// The token from the build configuration. A file whose token differs, even by letter case or one
// trailing blank, is expected to give 0.
const std::string Token = FENNATROPE_VALIDATE_TOKEN;

// The whole sentence is compared, so a change to the wording in the program has to be made here
// too.
std::string New_Version_Message(const std::string& version) {
    return "New version " + version +
           " of Fennatrope agent available! Click to open the download page in browser!";
}

// ---- The comparison on the file's bytes -----------------------------------------------------

struct T_File_Case {
    const char* Name;
    std::string File;
    int Running_Major;
    int Running_Minor;
    // 1 is newer than the running version, 2 is the same or older, 0 is a file that could not be
    // used.
    int Expected;
    std::string Version_In_Message; // for result 1
};

// GoogleTest finds this by argument-dependent lookup and then prints the case's name in its
// reports.
void PrintTo(const T_File_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Version_File : public ::testing::TestWithParam<T_File_Case> {};

TEST_P(Version_File, ComparesWithTheRunningVersion) {
    const T_File_Case& c = GetParam();
    // Starting from a non-empty text proves that results 0 and 2 clear the message, not merely
    // leave it alone.
    std::string message = "left over";
    EXPECT_EQ(Check_Version_File(c.File, c.Running_Major, c.Running_Minor, message), c.Expected);
    EXPECT_EQ(message, c.Expected == 1 ? New_Version_Message(c.Version_In_Message) : "");
}

// The numbers are passed as text so that a case can write what an int could not carry, such as "
// +2", "0x2" or "$A".
std::string File(const std::string& major, const std::string& minor) {
    return Make_Version_File(major, minor, Token);
}

INSTANTIATE_TEST_SUITE_P(
    Check_Update, Version_File,
    ::testing::Values(
        T_File_Case{"minor_compared_as_a_number", File("1", "10"), 1, 3, 1, "1.10"},
        T_File_Case{"greater_major_wins", File("2", "0"), 1, 9, 1, "2.0"},
        T_File_Case{"same_version", File("1", "3"), 1, 3, 2, ""},
        T_File_Case{"older_minor", File("1", "2"), 1, 3, 2, ""},
        T_File_Case{"older_major", File("0", "9"), 1, 3, 2, ""},
        T_File_Case{"no_running_version_yet", File("0", "1"), 0, 0, 1, "0.1"},
        T_File_Case{"blanks_and_sign", File("  +2", " -0"), 1, 3, 1, "2.0"},
        T_File_Case{"negative_major", File("-1", "5"), 1, 3, 2, ""},
        T_File_Case{"token_in_other_letter_case", Make_Version_File("1", "4", "K7M2Q9X4WD"), 1, 3,
                    0, ""},
        T_File_Case{"token_with_a_blank", Make_Version_File("1", "4", Token + " "), 1, 3, 0, ""},
        T_File_Case{"no_token", "<AGENT_VERSION><MAJOR>1</MAJOR><MINOR>4</MINOR></AGENT_VERSION>",
                    1, 3, 0, ""},
        T_File_Case{"token_in_cdata",
                    "<V><MAJOR>1</MAJOR><MINOR>4</MINOR><VALIDATE_XML><![CDATA[" + Token +
                        "]]></VALIDATE_XML></V>",
                    1, 3, 1, "1.4"},
        T_File_Case{"other_children_ignored",
                    "<V><NOTE>x</NOTE><MAJOR>1</MAJOR><MINOR>4</MINOR><VALIDATE_XML>" + Token +
                        "</VALIDATE_XML><MAJOR>9</MAJOR></V>",
                    1, 3, 1, "1.4"},
        T_File_Case{"major_with_a_decimal_point", File("2.0", "0"), 1, 3, 0, ""},
        T_File_Case{"hexadecimal_major", File("0x2", "0"), 1, 3, 0, ""},
        T_File_Case{"dollar_hexadecimal_minor", File("1", "$A"), 1, 3, 0, ""},
        T_File_Case{"empty_major", File("", "4"), 1, 3, 0, ""},
        T_File_Case{"trailing_blank", File("1", "4 "), 1, 3, 0, ""},
        T_File_Case{"beyond_32_bits", File("4294967297", "0"), 1, 3, 0, ""},
        T_File_Case{"missing_minor",
                    "<V><MAJOR>1</MAJOR><VALIDATE_XML>" + Token + "</VALIDATE_XML></V>", 1, 3, 0,
                    ""},
        T_File_Case{"major_holding_an_element", File("<b>2</b>", "0"), 1, 3, 0, ""},
        T_File_Case{"not_well_formed", File("2", "0").substr(0, 60), 1, 3, 0, ""},
        T_File_Case{"html_page", "<html><body>Maintenance</body></html>", 1, 3, 0, ""},
        // Read as the feed is: decoded by its declaration, and not XML when it refers to an
        // entity it does not declare, even in a child nobody reads.
        T_File_Case{"windows_1252",
                    "<?xml version=\"1.0\" encoding=\"windows-1252\"?><V><NOTE>\x93new\x94"
                    "</NOTE><MAJOR>1</MAJOR><MINOR>4</MINOR><VALIDATE_XML>" +
                        Token + "</VALIDATE_XML></V>",
                    1, 3, 1, "1.4"},
        T_File_Case{"encoding_nobody_knows",
                    "<?xml version=\"1.0\" encoding=\"x-unknown\"?><V><MAJOR>1</MAJOR><MINOR>4"
                    "</MINOR><VALIDATE_XML>" +
                        Token + "</VALIDATE_XML></V>",
                    1, 3, 0, ""},
        T_File_Case{"undeclared_entity",
                    "<V><NOTE>&nbsp;</NOTE><MAJOR>1</MAJOR><MINOR>4</MINOR><VALIDATE_XML>" + Token +
                        "</VALIDATE_XML></V>",
                    1, 3, 0, ""},
        T_File_Case{"empty_file", "", 1, 3, 0, ""}),
    [](const auto& test) { return std::string(test.param.Name); });

// Reads the version itself, because the fixture below overwrites the same globals; the result must
// not depend on which tests ran before.
TEST(Prog_Version, ComesFromTheBuild) {
    Read_Prog_Version();
    EXPECT_EQ(Prog_Ver_Major, FENNATROPE_VERSION_MAJOR);
    EXPECT_EQ(Prog_Ver_Minor, FENNATROPE_VERSION_MINOR);
    EXPECT_EQ(Prog_Ver_Text, std::to_string(FENNATROPE_VERSION_MAJOR) + "." +
                                 std::to_string(FENNATROPE_VERSION_MINOR));
}

// ---- Where the file comes from --------------------------------------------------------------

// The running version of these tests is 1.3.
class Check_Update_Source : public ::testing::Test {
protected:
    void SetUp() override {
        Prog_Ver_Major = 1;
        Prog_Ver_Minor = 3;
    }
    // Runs after a failed test as well. The version stays at 1.3, but a Debug_Mode or site address
    // left behind would send a later test to the wrong source.
    void TearDown() override {
        Debug_Mode = false;
        Set_Site_Addresses(Built_In_Site_Addresses());
    }
};

// In debug mode the file next to the program.
struct T_Local_Case {
    const char* Name;
    std::string Content; // empty: no file at all
    int Expected;
};

void PrintTo(const T_Local_Case& c, std::ostream* os) {
    *os << c.Name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class Local_File : public Check_Update_Source,
                   public ::testing::WithParamInterface<T_Local_Case> {};

TEST_P(Local_File, DebugModeReadsTheFileNextToTheProgram) {
    T_Temp_Folder folder;
    Init_Folders(folder.Path() + "/", folder.Path() + "/data/");
    Debug_Mode = true;
    // For the empty content nothing is written, so the new folder stands for a program without the
    // file.
    if (!GetParam().Content.empty()) {
        ASSERT_TRUE(Write_File_Atomically(folder / "agentversion.xml", GetParam().Content));
    }
    std::string message = "left over";
    EXPECT_EQ(Check_Update(message), GetParam().Expected);
    // The version is fixed here, so a case in this list that expects 1 must publish 1.4.
    EXPECT_EQ(message, GetParam().Expected == 1 ? New_Version_Message("1.4") : "");
}

INSTANTIATE_TEST_SUITE_P(
    Check_Update, Local_File,
    ::testing::Values(T_Local_Case{"newer", File("1", "4"), 1},
                      T_Local_Case{"same", File("1", "3"), 2},
                      T_Local_Case{"wrong_token", Make_Version_File("1", "4", "0000000000"), 0},
                      T_Local_Case{"missing_file", "", 0}),
    [](const auto& test) { return std::string(test.param.Name); });

// The name exists but cannot be read as a file, so finding the path is not enough for success.
TEST_F(Check_Update_Source, FolderInPlaceOfTheFileFails) {
    T_Temp_Folder folder;
    ASSERT_TRUE(Create_Folders(folder / "agentversion.xml"));
    Init_Folders(folder.Path() + "/", folder.Path() + "/data/");
    Debug_Mode = true;
    std::string message;
    EXPECT_EQ(Check_Update(message), 0);
}

// Outside debug mode the download site, here the test site over http.
struct T_Site_Case {
    const char* Name;
    std::string Published;
    T_Site_Fault Fault;
    int Expected;
};

void PrintTo(const T_Site_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Download_Site : public Check_Update_Source,
                      public ::testing::WithParamInterface<T_Site_Case> {
protected:
    // This override replaces the fixture's SetUp, which must therefore be called by hand to get
    // the running version 1.3. If the site does not start, the fatal assertion keeps the test body
    // from running.
    void SetUp() override {
        Check_Update_Source::SetUp();
        ASSERT_NE(Site.Start(), 0);
        // Only the third address is filled, the one Check_Update is expected to ask.
        Set_Site_Addresses({"", "", Site.Base_URL(), ""});
    }
    T_Test_Site Site;
};

TEST_P(Download_Site, ReadsThePublishedFile) {
    Site.Set_Version_File(GetParam().Published);
    if (GetParam().Fault != T_Site_Fault::None)
        Site.Set_Fault(T_Site_Endpoint::Version_File, GetParam().Fault);
    std::string message = "left over";
    EXPECT_EQ(Check_Update(message), GetParam().Expected);
    EXPECT_EQ(message, GetParam().Expected == 1 ? New_Version_Message("1.4") : "");
    // Exactly one request, for the faults too: a failed download is not tried again within the
    // call.
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Version_File), 1);
}

// The fault cases still publish 1.4, which would give 1 if it got through, so their 0 comes from
// the reply alone.
INSTANTIATE_TEST_SUITE_P(
    Check_Update, Download_Site,
    ::testing::Values(T_Site_Case{"newer", File("1", "4"), T_Site_Fault::None, 1},
                      T_Site_Case{"same", File("1", "3"), T_Site_Fault::None, 2},
                      T_Site_Case{"wrong_token", Make_Version_File("1", "4", "zzzzzzzzzz"),
                                  T_Site_Fault::None, 0},
                      T_Site_Case{"server_error", File("1", "4"), T_Site_Fault::Status_500, 0},
                      T_Site_Case{"html_page_with_status_200", File("1", "4"),
                                  T_Site_Fault::Not_Json, 0},
                      T_Site_Case{"empty_reply", File("1", "4"), T_Site_Fault::Status_204, 0},
                      T_Site_Case{"connection_dropped", File("1", "4"), T_Site_Fault::Drop, 0}),
    [](const auto& test) { return std::string(test.param.Name); });

// Only the second site is given a version file, so the 2.0 in the message proves that the redirect
// was followed.
TEST_F(Check_Update_Source, FollowsAMovedFile) {
    T_Test_Site site, moved;
    ASSERT_NE(site.Start(), 0);
    ASSERT_NE(moved.Start(), 0);
    moved.Set_Version_File(File("2", "0"));
    site.Set_Redirect_Target(moved.Base_URL() + "/agent/agentversion.xml");
    site.Set_Fault(T_Site_Endpoint::Version_File, T_Site_Fault::Redirect_302);
    Set_Site_Addresses({"", "", site.Base_URL(), ""});
    std::string message;
    EXPECT_EQ(Check_Update(message), 1);
    EXPECT_EQ(message, New_Version_Message("2.0"));
}

TEST_F(Check_Update_Source, UnreachableSiteFails) {
    Set_Site_Addresses({"", "", Dead_Address(), ""});
    std::string message;
    EXPECT_EQ(Check_Update(message), 0);
}

} // namespace
