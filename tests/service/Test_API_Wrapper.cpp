/*
 * Runs the notification client against a test site started by the fixture and checks what a poll
 * leaves behind: its result code, the list, the reply hash, the user's notification file and
 * cfg.ini. A typical test prepares the site's replies and the stored state first, then makes the
 * module, signs in and polls with Refresh_Notifications. Making the module again over the same
 * data folder plays a restart. Folders, configuration and site addresses are set through free
 * functions outside the module, so the fixture sets them up before a module exists and takes them
 * down after it is gone. Parameterised suites cover the cases that differ only in input and
 * expected outcome.
 */
#include "U_API_Wrapper.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_PW.h"
#include "U_URLs.h"

#include "Temp_Folder.h"
#include "Test_Site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Table cases print as their names in test output.
template <class T>
requires requires(const T& c) {
    // Limits the template to types with a Name member, so other types keep googletest's own
    // printing.
    c.Name;
}
// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the case structs it prints.
void PrintTo(const T& c, std::ostream* os) {
    *os << c.Name;
}

const std::string Anna = "anna";
// The colon, the space and the two-byte UTF-8 letter test the pair's handling: in Basic
// authentication the first colon ends the user name, so a password may hold further ones.
const std::string Anna_PW = "pa:ss w\xc3\xb6rd";
const std::string Bob = "bob";
const std::string Bob_PW = "bob-pw";

// Two replies with different bytes; switching from one to the other is how the tests make a poll
// see a changed reply.
const std::string Body_A = Make_Notifications_Json(3, 1);
const std::string Body_B = Make_Notifications_Json(4, 2);
// Its single entry, number 77, sets it apart from the site's bodies, so a compared list shows
// whether it came from the file or from the site.
const std::string Stored_Body =
    Make_Notifications_Json({{77, "stored", "carl", "2026-01-01 08:00", "https://x.example/77/"}});

// Builds the expected list from a body. A body that does not parse marks the test as failed, but
// the test goes on with an empty list, because EXPECT_TRUE does not stop it.
T_Notification_Array List_Of(const std::string& body) {
    auto list = Parse_Notifications_Body(body);
    EXPECT_TRUE(list.has_value()) << body;
    return list.value_or(T_Notification_Array{});
}

// The result of the read is dropped, so a file that cannot be read shows up as a text mismatch in
// the calling test.
std::string Read(const std::string& path) {
    std::string text;
    Read_Whole_File(path, text);
    return text;
}

// Returns bare names, subfolders included, so a test can compare the whole content of a folder and
// notice stray files.
std::vector<std::string> Names_In(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no particular order; without the sort, comparisons
    // with a fixed list could fail by chance.
    std::sort(names.begin(), names.end());
    return names;
}

// Short limits, so a silent site costs a second, not ten.
T_Http_Settings Fast_Settings() {
    // Max_Body is 1 MiB while SetUp gives the site's huge reply 2 MiB, so that reply has to break
    // the limit. Keep the huge size above this one when changing either. The one-second idle limit
    // is what ends the wait for a site that never replies.
    T_Http_Settings s;
    s.Connect_Timeout_Ms = 2000;
    s.Idle_Timeout_S = 1;
    s.Total_Timeout_Ms = 5000;
    s.Max_Body = 1024 * 1024;
    return s;
}

// A site with two users and a configuration in a temporary data folder; the module under
// test is made by each test, after the configuration holds what the test needs.
class Session_Test : public ::testing::Test {
protected:
    // Temp must stay declared before Data, because members are initialised in order of declaration
    // and Data is built from it.
    T_Temp_Folder Temp;
    std::string Data = Temp / "data/Fennatrope/";
    T_Test_Site Site;
    std::vector<std::string> Boxes;
    // Null until a test calls Make or Make_As or assigns a module itself; the helpers that use it,
    // such as Listed, need that to have happened.
    std::unique_ptr<TAPI_Wrapper_DataModule> API;

    // The order matters: the folders are set before the configuration is opened, and the site has
    // to run before its base address can be used. A failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        Create_Folders(Temp / "program");
        Init_Folders(Temp / "program/", Data);
        Ini_Open();
        ASSERT_NE(Site.Start(), 0);
        Point_At(Site.Base_URL());
        Site.Add_User(Anna, Anna_PW);
        Site.Add_User(Bob, Bob_PW);
        Site.Set_Huge_Size(2 * 1024 * 1024);
    }
    // The module goes first, while the configuration is still open. The site addresses outlive the
    // fixture, so they are put back for the next test in the same process.
    void TearDown() override {
        API.reset();
        Ini_Close();
        Set_Site_Addresses(Built_In_Site_Addresses());
    }

    static void Point_At(const std::string& base) { Set_Site_Addresses({base, "", "", ""}); }
    // Starts a module from whatever the configuration holds at this moment. Files, site state and
    // collected box texts survive the call, so a second call in one test acts as a restart of the
    // program.
    TAPI_Wrapper_DataModule& Make() {
        // Destroys the old module before the new one is constructed; assignment alone would let
        // both exist for a moment.
        API.reset();
        API = std::make_unique<TAPI_Wrapper_DataModule>(
            [this](const std::string& text) { Boxes.push_back(text); }, Fast_Settings());
        return *API;
    }
    // The constructor loads the stored user first and Set_Login then replaces it, so the pair
    // counts as a new sign-in even when it equals the stored one.
    TAPI_Wrapper_DataModule& Make_As(const std::string& user, const std::string& password) {
        Make().Set_Login(user, password);
        return *API;
    }

    // The stored copy stands in only for the pair the configuration holds.
    static void Store_Pair(const std::string& user, const std::string& password) {
        Ini_WriteItem(ii_Login, user);
        Ini_WriteItem(ii_PW, password);
    }
    // Repeats the naming rule by hand instead of asking the module, so the tests notice if the
    // module starts to use another name.
    std::string File_Of(const std::string& user) const {
        return Data + user + "_notifications.txt";
    }
    // ASSERT_TRUE returns from this helper alone: when the write fails, the test is marked as
    // failed but its body carries on.
    void Store_File(const std::string& user, const std::string& content) {
        ASSERT_TRUE(Write_File_Atomically(File_Of(user), content));
    }
    // Copies the list out of the shared pointer. It relies on the pointer being non-null before
    // the first poll and after a sign-out, when the list is empty.
    T_Notification_Array Listed() const { return *API->Get_Notifications(); }
};

// ---- Each result code from its cause ---------------------------------------------------------

enum T_List { Empty_List, File_List, Site_List };

// One row holds a cause and the outcome expected from two runs, first with no notification file
// and then with one.
struct T_Poll_Case {
    const char* Name;
    bool Site_Down;
    T_Site_Endpoint Endpoint;
    // None means that no fault is set, and then Endpoint has no effect, as in the rows for a
    // working site and for a dead address.
    T_Site_Fault Fault;
    T_Refresh_Result Without_File;
    T_List Without_File_List;
    T_Refresh_Result With_File;
    T_List With_File_List;
};

class Poll_Outcome_Test : public Session_Test, public ::testing::WithParamInterface<T_Poll_Case> {};

} // namespace

// Polls twice with the same cause, with a fresh module each time. The fault is set without a count
// and has to last through both runs. The second run signs in anew, so the profile is requested
// again even if the first run has stored the pair.
TEST_P(Poll_Outcome_Test, ResultAndListFollowTheCause) {
    const auto& c = GetParam();
    Site.Set_Notifications(Anna, Body_A);
    if (c.Fault != T_Site_Fault::None)
        Site.Set_Fault(c.Endpoint, c.Fault);
    if (c.Site_Down)
        Point_At(Dead_Address());
    // Indexed by T_List, so the order here must match the enumerators: Empty_List is 0, File_List
    // is 1 and Site_List is 2.
    const T_Notification_Array lists[] = {{}, List_Of(Stored_Body), List_Of(Body_A)};

    {
        SCOPED_TRACE("without a notification file");
        Make_As(Anna, Anna_PW);
        EXPECT_EQ(API->Refresh_Notifications(), c.Without_File);
        EXPECT_EQ(Listed(), lists[c.Without_File_List]);
    }
    {
        SCOPED_TRACE("with a notification file");
        Store_File(Anna, Stored_Body + "\r\n");
        // The stored copy stands in just for the configured pair, and a first run that failed
        // early has stored none, so the pair is written here.
        Store_Pair(Anna, Anna_PW);
        Make_As(Anna, Anna_PW);
        EXPECT_EQ(API->Refresh_Notifications(), c.With_File);
        EXPECT_EQ(Listed(), lists[c.With_File_List]);
        // The file ends in a line break that the site did not send, yet the expected hash is that
        // of the bare body. That is what lets a later identical reply from the site count as
        // unchanged.
        if (c.With_File == rr_Offline_Copy) {
            EXPECT_EQ(API->Get_Last_Reply_Hash(), FNV1a_Hash(Stored_Body));
        }
        // A fallback never rewrites the file.
        if (c.With_File != rr_New_Data) {
            EXPECT_EQ(Read(File_Of(Anna)), Stored_Body + "\r\n");
        }
    }
    // None of these causes is a version mismatch, the one case in this suite of tests that opens a
    // message box.
    EXPECT_TRUE(Boxes.empty());
}

using E = T_Site_Endpoint;
using F = T_Site_Fault;

// The Profile500 row shows the scheme. In the first run the list from Body_A is taken, the profile
// fails and there is no file, so the result is rr_Failed with Site_List. In the second run the
// file replaces that list, giving rr_Offline_Copy with File_List. A 401 for the profile gives the
// same, not rr_Login_Rejected. The names end up in test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Causes, Poll_Outcome_Test,
    ::testing::Values(T_Poll_Case{"SiteAnswers", false, E::Notifications, F::None, rr_New_Data,
                                  Site_List, rr_New_Data, Site_List},
                      // A 2xx other than 200 is a plain failure: the stored copy is not even read.
                      T_Poll_Case{"Version204", false, E::Api_Version, F::Status_204, rr_Failed,
                                  Empty_List, rr_Failed, Empty_List},
                      T_Poll_Case{"Notifications204", false, E::Notifications, F::Status_204,
                                  rr_Failed, Empty_List, rr_Failed, Empty_List},
                      T_Poll_Case{"Version401", false, E::Api_Version, F::Status_401,
                                  rr_Login_Rejected, Empty_List, rr_Login_Rejected, Empty_List},
                      T_Poll_Case{"Notifications401", false, E::Notifications, F::Status_401,
                                  rr_Login_Rejected, Empty_List, rr_Login_Rejected, Empty_List},
                      // Failed exchanges and unreadable replies fall back on the stored copy.
                      T_Poll_Case{"NoConnection", true, E::Notifications, F::None, rr_Failed,
                                  Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"Version500", false, E::Api_Version, F::Status_500, rr_Failed,
                                  Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"VersionNotJson", false, E::Api_Version, F::Not_Json, rr_Failed,
                                  Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"Version302", false, E::Api_Version, F::Redirect_302, rr_Failed,
                                  Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"Notifications500", false, E::Notifications, F::Status_500,
                                  rr_Failed, Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"Notifications302", false, E::Notifications, F::Redirect_302,
                                  rr_Failed, Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"NotificationsNotJson", false, E::Notifications, F::Not_Json,
                                  rr_Failed, Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"NotificationsObject", false, E::Notifications, F::Json_Object,
                                  rr_Failed, Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"NotificationsDropped", false, E::Notifications, F::Drop,
                                  rr_Failed, Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"NotificationsHuge", false, E::Notifications, F::Huge, rr_Failed,
                                  Empty_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"NotificationsTimeOut", false, E::Notifications, F::Never_Reply,
                                  rr_Failed, Empty_List, rr_Offline_Copy, File_List},
                      // The profile is read after the new list is in place; its failure keeps that
                      // list when no stored copy can replace it.
                      T_Poll_Case{"Profile500", false, E::Profile, F::Status_500, rr_Failed,
                                  Site_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"Profile401", false, E::Profile, F::Status_401, rr_Failed,
                                  Site_List, rr_Offline_Copy, File_List},
                      T_Poll_Case{"ProfileNotJson", false, E::Profile, F::Not_Json, rr_Failed,
                                  Site_List, rr_Offline_Copy, File_List}),
    [](const auto& test) { return std::string(test.param.Name); });

namespace {

struct T_No_Login_Case {
    const char* Name;
    std::string Login;
    std::string Password;
};

class No_Login_Test : public Session_Test, public ::testing::WithParamInterface<T_No_Login_Case> {};

} // namespace

// One empty half of the pair is enough to stop the poll. Anna's file lies ready, so the test would
// notice if its content were shown while nobody is signed in.
TEST_P(No_Login_Test, NoRequestAndNoFileAccess) {
    Store_File(Anna, Stored_Body + "\r\n");
    auto before = Names_In(Data);
    Make_As(GetParam().Login, GetParam().Password);
    EXPECT_EQ(API->Refresh_Notifications(), rr_No_Login);
    EXPECT_TRUE(Site.Requests().empty());
    EXPECT_TRUE(Listed().empty());
    // Compares names, not contents: it proves that no file appeared or vanished.
    EXPECT_EQ(Names_In(Data), before);
}

INSTANTIATE_TEST_SUITE_P(Pairs, No_Login_Test,
                         ::testing::Values(T_No_Login_Case{"PasswordEmpty", Anna, ""},
                                           T_No_Login_Case{"LoginEmpty", "", Anna_PW},
                                           T_No_Login_Case{"BothEmpty", "", ""}),
                         [](const auto& test) { return std::string(test.param.Name); });

// ---- Hash, file and list ------------------------------------------------------------------

TEST_F(Session_Test, FirstReplyIsNewAndStoredTheSameReplyTouchesNothing) {
    // An empty array gives an empty list, the same as before the poll, yet it counts as new data:
    // the reply's hash decides, not the list.
    Site.Set_Notifications(Anna, "[]");
    Make_As(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(Read(File_Of(Anna)), "[]\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(File_Of(Anna).c_str(), &st), 0);
    // The mask drops the file type bits of st_mode. What remains must be 0600, so that other
    // accounts on the machine cannot read the notifications.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file that the unchanged poll rewrote would lose this mark.
    Store_File(Anna, "mark");
    // Comparing the shared pointers below checks identity, so rebuilding an equal list on an
    // unchanged poll would fail the test.
    auto held = API->Get_Notifications();
    EXPECT_EQ(API->Refresh_Notifications(), rr_No_Change);
    EXPECT_EQ(Read(File_Of(Anna)), "mark");
    EXPECT_EQ(API->Get_Notifications(), held);
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Profile), 1);
}

TEST_F(Session_Test, OneChangedByteRebuildsTheListAndAHeldListStaysAsItWas) {
    Site.Set_Notifications(Anna, Body_A);
    Make_As(Anna, Anna_PW);
    ASSERT_EQ(API->Refresh_Notifications(), rr_New_Data);
    auto held = API->Get_Notifications();
    EXPECT_EQ(API->Get_Notifications().get(), held.get()); // shared, not copied

    std::string changed = Body_A;
    // Changes a capital to a small letter, so the length stays the same and just the content
    // differs. Body_A has to contain this text, since the result of find is used as an index
    // without a check.
    changed[changed.find("Message 2")] = 'm';
    Site.Set_Notifications(Anna, changed);
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_EQ(Listed(), List_Of(changed));
    // A new reply must swap in another list object. Changing the shared one in place would alter
    // what a holder of the old pointer sees.
    EXPECT_EQ(*held, List_Of(Body_A));
    EXPECT_EQ(Read(File_Of(Anna)), changed + "\r\n");
}

TEST_F(Session_Test, UnchangedPollsShareOneConnection) {
    Site.Set_Notifications(Anna, Body_A);
    Make_As(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(API->Refresh_Notifications(), rr_No_Change);
    // One poll with new data and four without make five requests. The version and profile requests
    // of these polls have to use the same single connection too.
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Notifications), 5);
    EXPECT_EQ(Site.Connection_Count(), 1);
}

TEST_F(Session_Test, StoredCopyWithLineBreaksStandsInAndMatchesTheReplyLater) {
    // Pretty-printed JSON: a copy read only up to its first line break would be useless.
    const std::string pretty = "[\n  {\n    \"id\": 1,\n    \"msg_txt\": \"first\"\n  }\n]\n";
    Site.Set_Notifications(Anna, pretty);
    Make_As(Anna, Anna_PW);
    ASSERT_EQ(API->Refresh_Notifications(), rr_New_Data);
    // The body ends in its own line feed, so the file ends in a line feed followed by the added CR
    // LF. Reading it back must remove just the added pair; stripping more would change the hash,
    // and the last poll here would report new data.
    EXPECT_EQ(Read(File_Of(Anna)), pretty + "\r\n");

    Make_As(Anna, Anna_PW); // a restart while the site is down
    // The count of 1 limits the fault to a single request, so the poll after it reaches the
    // working site without further setup.
    Site.Set_Fault(T_Site_Endpoint::Notifications, T_Site_Fault::Status_500, 1);
    EXPECT_EQ(API->Refresh_Notifications(), rr_Offline_Copy);
    EXPECT_EQ(Listed(), List_Of(pretty));
    // The site back with the same bytes: nothing new.
    EXPECT_EQ(API->Refresh_Notifications(), rr_No_Change);
}

// Tries two kinds of unusable copy: text that is not JSON, and JSON that is an object instead of
// an array. The copy has to be parsed before list and hash are touched, or a bad file would wipe
// what the last good poll showed.
TEST_F(Session_Test, FailedFallbackLeavesListAndHashAsTheyWere) {
    Site.Set_Notifications(Anna, Body_A);
    Make_As(Anna, Anna_PW);
    ASSERT_EQ(API->Refresh_Notifications(), rr_New_Data);
    const std::uint32_t hash = API->Get_Last_Reply_Hash();
    for (const std::string& stored : {std::string("<html>\r\n"), std::string("{\"a\": 1}\r\n")}) {
        SCOPED_TRACE(stored);
        Store_File(Anna, stored);
        // Set again in each pass, because the fault is used up by one request.
        Site.Set_Fault(T_Site_Endpoint::Notifications, T_Site_Fault::Status_500, 1);
        EXPECT_EQ(API->Refresh_Notifications(), rr_Failed);
        EXPECT_EQ(Listed(), List_Of(Body_A));
        EXPECT_EQ(API->Get_Last_Reply_Hash(), hash);
    }
}

TEST_F(Session_Test, OtherUsersFileIsNeverRead) {
    Store_File(Anna, Stored_Body + "\r\n");
    Store_Pair(Anna, Anna_PW);
    Point_At(Dead_Address());
    // Bob signs in while both the file and the stored pair are Anna's. The later switch to Anna in
    // the same module shows that the file was usable all along and was held back because of the
    // user.
    Make_As(Bob, Bob_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_Failed);
    EXPECT_TRUE(Listed().empty());
    API->Set_Login(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_Offline_Copy);
    EXPECT_EQ(Listed(), List_Of(Stored_Body));
}

TEST_F(Session_Test, StoredCopyStandsInOnlyForTheStoredPair) {
    Store_File(Anna, Stored_Body + "\r\n");
    Store_Pair(Anna, Anna_PW);
    Point_At(Dead_Address());
    // The right user name with any other password shows nobody's notifications.
    for (const std::string& password : {std::string("guess"), Anna_PW + "x"}) {
        Make_As(Anna, password);
        EXPECT_EQ(API->Refresh_Notifications(), rr_Failed);
        EXPECT_TRUE(Listed().empty());
        EXPECT_EQ(API->Last_Failure().Kind, T_Failure_Kind::Refused);
        // Asked directly, the reader must refuse as well; the rule does not depend on going
        // through a poll.
        EXPECT_EQ(API->Read_Stored_Copy(), nullptr);
    }
    // The stored user as loaded at start, and the stored pair typed again, both get it.
    Make();
    EXPECT_EQ(API->Refresh_Notifications(), rr_Offline_Copy);
    EXPECT_EQ(*API->Read_Stored_Copy(), List_Of(Stored_Body));
    Make_As(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_Offline_Copy);
    EXPECT_EQ(Listed(), List_Of(Stored_Body));
}

// ---- The file name comes from typed input ---------------------------------------------------

namespace {

struct T_Name_Case {
    const char* Name;
    std::string Login;
    bool Usable;
};

class File_Name_Test : public Session_Test, public ::testing::WithParamInterface<T_Name_Case> {};

} // namespace

// The name is built from the login alone, so no poll is needed. An unusable login gives an empty
// string, which callers have to treat as having no file.
TEST_P(File_Name_Test, OnlyNamesThatStayInTheDataFolder) {
    Make_As(GetParam().Login, "pw");
    EXPECT_EQ(API->Notifications_File_Name(),
              GetParam().Usable ? Data + GetParam().Login + "_notifications.txt" : "");
}

// The suffix _notifications.txt has 18 characters. With 237 letters the name is 255 bytes, the
// usual limit for one file name on Linux; with 238 it is 256 and refused. The NUL case passes its
// length explicitly, because a string built from the bare literal would end after the x.
INSTANTIATE_TEST_SUITE_P(
    Names, File_Name_Test,
    ::testing::Values(T_Name_Case{"Plain", "anna", true}, T_Name_Case{"LeadingDot", ".anna", true},
                      T_Name_Case{"Dots", "...", true},
                      T_Name_Case{"NonAscii", "J\xc3\xbcrgen", true},
                      T_Name_Case{"Longest", std::string(237, 'a'), true},
                      T_Name_Case{"Empty", "", false}, T_Name_Case{"Dot", ".", false},
                      T_Name_Case{"DotDot", "..", false}, T_Name_Case{"Parent", "../evil", false},
                      T_Name_Case{"Slash", "a/b", false}, T_Name_Case{"Absolute", "/tmp/x", false},
                      T_Name_Case{"Nul", std::string("x\0y", 3), false},
                      T_Name_Case{"TooLong", std::string(238, 'a'), false}),
    [](const auto& test) { return std::string(test.param.Name); });

// The site knows these users, so signing in works and the list is shown. Just the storing is
// skipped, while the configuration is still written.
TEST_F(Session_Test, NameThatCannotBeAFileGivesNewDataAndWritesNothing) {
    for (const std::string& user : {std::string("../evil"), std::string(238, 'a')}) {
        SCOPED_TRACE(user);
        Site.Add_User(user, "pw");
        Site.Set_Notifications(user, Body_A);
        Make_As(user, "pw");
        EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
        EXPECT_EQ(Listed(), List_Of(Body_A));
        EXPECT_EQ(Names_In(Data), std::vector<std::string>{"cfg.ini"});
        // A login of ../evil would put its file one level above the data folder, so the parent is
        // checked too.
        EXPECT_EQ(Names_In(Temp / "data"), std::vector<std::string>{"Fennatrope"});
        // The site down: nothing to stand in.
        Site.Set_Fault(T_Site_Endpoint::Notifications, T_Site_Fault::Status_500, 1);
        EXPECT_EQ(API->Refresh_Notifications(), rr_Failed);
    }
}

// ---- A file that cannot be written ----------------------------------------------------------

namespace {

// Makes every file write past the given size fail as a full disk would (even for root).
class T_File_Size_Limit {
public:
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error instead, and that is the failure the tests need. The
    // limit holds for the whole process, so the guard belongs in a block as short as possible.
    explicit T_File_Size_Limit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &Saved);
        Old_Handler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the saved values so that the hard limit stays as it was. Lowering that one
        // could not be undone without privileges.
        rlimit limit = Saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the old signal handler returns, so there is no moment when the
    // low limit meets the default action that ends the process.
    ~T_File_Size_Limit() {
        ::setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, Old_Handler);
    }

private:
    rlimit Saved{};
    void (*Old_Handler)(int) = nullptr;
};

const std::string Big_Body = Make_Notifications_Json(30, 5); // well over the 4 KiB limit below

} // namespace

TEST_F(Session_Test, UnwritableFileWithoutACopyGivesNewDataAndNothingStored) {
    Site.Set_Notifications(Anna, Big_Body);
    Make_As(Anna, Anna_PW);
    {
        // The configuration is small enough to be written under this limit; the notification file
        // is what fails.
        T_File_Size_Limit limit(4096);
        EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    }
    EXPECT_EQ(Listed(), List_Of(Big_Body));
    // Neither the file nor a temporary one is left behind.
    EXPECT_EQ(Names_In(Data), std::vector<std::string>{"cfg.ini"});
}

TEST_F(Session_Test, UnwritableFileKeepsTheCopyAndTheReplyIsShown) {
    Store_File(Anna, Stored_Body + "\r\n");
    Site.Set_Notifications(Anna, Big_Body);
    Make_As(Anna, Anna_PW);
    {
        T_File_Size_Limit limit(4096);
        // The site answered: its reply is shown, not the stored copy.
        EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
        // A failed store is kept apart from the poll's result: the poll reports new data, and
        // Store_Failure tells what could not be saved.
        EXPECT_EQ(API->Store_Failure().Kind, T_Failure_Kind::Unwritable);
        EXPECT_EQ(API->Store_Failure().Detail, "Unable to write to " + File_Of(Anna));
        // Nothing new: not written again.
        EXPECT_EQ(API->Refresh_Notifications(), rr_No_Change);
    }
    EXPECT_EQ(Listed(), List_Of(Big_Body));
    EXPECT_EQ(Read(File_Of(Anna)), Stored_Body + "\r\n");
    // The pair is stored in the configuration, so a failed notification file does not undo the
    // sign-in.
    EXPECT_TRUE(API->Is_Login_Saved());
    // The next changed reply is written, and the failure is over.
    Site.Set_Notifications(Anna, Body_B);
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_EQ(Read(File_Of(Anna)), Body_B + "\r\n");
    EXPECT_FALSE(API->Store_Failure());
}

// ---- Sign-in state and the configuration -------------------------------------------------

TEST_F(Session_Test, CredentialsAreStoredAfterTheFirstChangedReplyAndProfileReadOncePerLogin) {
    Site.Set_Notifications(Anna, Body_A);
    Make_As(Anna, Anna_PW);
    // Neither making the module nor Set_Login writes the configuration; the pair gets there once
    // the site has accepted it and sent a new reply.
    EXPECT_FALSE(File_Exists(Data + "cfg.ini"));
    ASSERT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_TRUE(API->Is_Login_Saved());
    EXPECT_EQ(Ini_ReadItem(ii_Login), Anna);
    EXPECT_EQ(Ini_ReadItem(ii_PW), Anna_PW);
    // The file holds the encoded form, while Ini_ReadItem above gives back the plain password.
    EXPECT_NE(Read(Data + "cfg.ini").find("PW=" + PW_Encode(Anna_PW)), std::string::npos);
    EXPECT_EQ(Ini_ReadItem(ii_Nickname), Anna);
    EXPECT_EQ(Ini_ReadItem(ii_Email), Anna + "@fennatrope.example");

    Site.Set_Notifications(Anna, Body_B);
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_EQ(API->Refresh_Notifications(), rr_No_Change);
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Profile), 1);

    // The same pair again is a new sign-in: stored and read once more, at the next new reply.
    API->Set_Login(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_No_Change);
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Profile), 1);
    Site.Set_Notifications(Anna, Body_A);
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Profile), 2);
}

// Changing the user clears neither the list nor the hash. Bob's reply has the same bytes as
// Anna's, so it counts as unchanged, and the steps tied to new data, storing the pair and reading
// the profile, do not run for him.
TEST_F(Session_Test, RejectedThenRightPasswordWithTheSameReplyStoresNothing) {
    Site.Set_Notifications(Anna, Body_A);
    Make_As(Anna, Anna_PW);
    ASSERT_EQ(API->Refresh_Notifications(), rr_New_Data);
    API->Set_Login(Bob, "wrong");
    EXPECT_EQ(API->Refresh_Notifications(), rr_Login_Rejected);
    EXPECT_EQ(Listed(), List_Of(Body_A));
    EXPECT_EQ(Ini_ReadItem(ii_Login), Anna);

    Site.Set_Notifications(Bob, Body_A);
    API->Set_Login(Bob, Bob_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_No_Change);
    EXPECT_FALSE(API->Is_Login_Saved());
    EXPECT_EQ(Ini_ReadItem(ii_Login), Anna);
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Profile), 1);
}

TEST_F(Session_Test, NewCredentialsGoWithTheVeryNextRequest) {
    Make_As(Anna, Anna_PW);
    ASSERT_EQ(API->Refresh_Notifications(), rr_New_Data);
    API->Set_Login(Bob, Bob_PW);
    // Drops the requests made as Anna, so the loop below sees just those sent after the change of
    // user.
    Site.Clear_Requests();
    API->Refresh_Notifications();
    auto log = Site.Requests();
    // Without this check an empty log would let the loop pass without testing anything.
    ASSERT_FALSE(log.empty());
    for (const auto& r : log) {
        EXPECT_EQ(r.Authorization, "Basic " + Base64_Encode(Bob + ":" + Bob_PW));
        EXPECT_EQ(r.User, Bob);
    }
}

TEST_F(Session_Test, LogoutErasesTheUserAndKeepsFileAndCookies) {
    Site.Set_Notifications(Anna, Body_A);
    Make_As(Anna, Anna_PW);
    ASSERT_EQ(API->Refresh_Notifications(), rr_New_Data);
    API->Logout();
    EXPECT_EQ(API->Get_Login(), "");
    EXPECT_EQ(API->Get_Password(), "");
    EXPECT_EQ(API->Get_Nickname(), "");
    EXPECT_EQ(API->Get_Email(), "");
    EXPECT_FALSE(API->Is_Login_Saved());
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(API->Get_Last_Reply_Hash(), 0u);
    // The user's whole section has to go from the file, not just its values.
    EXPECT_EQ(Read(Data + "cfg.ini").find("Curr_user"), std::string::npos);
    EXPECT_EQ(Read(File_Of(Anna)), Body_A + "\r\n");
    EXPECT_EQ(API->Refresh_Notifications(), rr_No_Login);

    // Signing in again as the same user: the same reply counts as new after a sign-out.
    Site.Clear_Requests();
    API->Set_Login(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    // The session cookie from before the sign-out still goes out with these requests, so signing
    // out must leave the cookies alone.
    for (const auto& r : Site.Requests())
        EXPECT_EQ(r.Cookie, "sessionid=s1");
}

TEST_F(Session_Test, LogoutReportsAnUnwritableConfigurationAfterEmptyingTheFields) {
    Make_As(Anna, Anna_PW);
    ASSERT_EQ(API->Refresh_Notifications(), rr_New_Data);
    const std::uint32_t hash = API->Get_Last_Reply_Hash();
    // The file is removed first, because a directory cannot be created under a name that is in
    // use.
    std::filesystem::remove(Data + "cfg.ini");
    std::filesystem::create_directory(Data + "cfg.ini"); // a write there fails
    EXPECT_THROW(API->Logout(), E_Ini_Write);
    EXPECT_EQ(API->Get_Login(), "");
    EXPECT_EQ(API->Get_Password(), "");
    // Logout empties the fields, then writes the configuration, and resets the hash after that.
    // When the write throws, the hash therefore still has its old value, while login and password
    // are already gone.
    EXPECT_EQ(API->Get_Last_Reply_Hash(), hash);
}

// Pins the order of the steps after a new reply: the pair is stored and the list taken before the
// profile is read, and the notification file is written after it. A failure in the middle keeps
// the earlier results.
TEST_F(Session_Test, FailedProfileReadKeepsTheStoredPairAndTheNewList) {
    // A stored user name without a password: the profile values load, the sign-in does not.
    Ini_WriteItem(ii_Login, Anna);
    Ini_WriteItem(ii_Nickname, "old nick");
    Ini_WriteItem(ii_Email, "old@x.example");
    Site.Set_Notifications(Anna, Body_A);
    Site.Set_Fault(T_Site_Endpoint::Profile, T_Site_Fault::Status_500, 1);
    Make_As(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_Failed);
    EXPECT_TRUE(API->Is_Login_Saved());
    EXPECT_EQ(Ini_ReadItem(ii_Login), Anna);
    EXPECT_EQ(Ini_ReadItem(ii_PW), Anna_PW);
    EXPECT_EQ(Ini_ReadItem(ii_Nickname), "old nick");
    EXPECT_EQ(Ini_ReadItem(ii_Email), "old@x.example");
    EXPECT_EQ(API->Get_Nickname(), "old nick");
    EXPECT_EQ(API->Get_Email(), "old@x.example");
    EXPECT_EQ(Listed(), List_Of(Body_A));
    // With the profile step failed, the file is never reached, and so there is also no copy to
    // fall back on.
    EXPECT_FALSE(File_Exists(File_Of(Anna)));
    // Not retried: the pair counts as stored.
    EXPECT_EQ(API->Refresh_Notifications(), rr_No_Change);
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Profile), 1);
}

// Here the first step fails: the pair cannot be stored, so list and hash must stay untouched. If
// the hash were taken anyway, the same reply would later count as unchanged and the sign-in would
// never be completed.
TEST_F(Session_Test, SignInThatCannotBeKeptTakesNothingAndWorksOnceWritable) {
    Store_File(Anna, Stored_Body + "\r\n");
    Site.Set_Notifications(Anna, Body_A);
    std::filesystem::create_directory(Data + "cfg.ini"); // a write there fails
    Make_As(Anna, Anna_PW);
    // The site is up: no stored copy pretends otherwise, and the reply is not taken.
    EXPECT_EQ(API->Refresh_Notifications(), rr_Failed);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(API->Get_Last_Reply_Hash(), 0u);
    EXPECT_FALSE(API->Is_Login_Saved());
    // The failure names the configuration, not the connection, although the result code is the
    // same rr_Failed.
    EXPECT_EQ(API->Last_Failure().Kind, T_Failure_Kind::Unwritable);
    EXPECT_EQ(API->Last_Failure().Detail, "Unable to write to " + Data + "cfg.ini");
    EXPECT_EQ(Read(File_Of(Anna)), Stored_Body + "\r\n");

    // The same reply again, once the configuration can be written: signed in.
    std::filesystem::remove(Data + "cfg.ini");
    API->Set_Login(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_EQ(Listed(), List_Of(Body_A));
    EXPECT_TRUE(API->Is_Login_Saved());
    EXPECT_EQ(Ini_ReadItem(ii_Login), Anna);
    EXPECT_FALSE(API->Last_Failure());
}

namespace {

struct T_Profile_Case {
    const char* Name;
    std::string Body;
    std::string Nickname;
    std::string Email;
};

class Profile_Test : public Session_Test, public ::testing::WithParamInterface<T_Profile_Case> {};

} // namespace

// Checks the values both in the module and in the configuration, which must agree after a
// successful read.
TEST_P(Profile_Test, StoredAsRead) {
    const auto& c = GetParam();
    Site.Set_Profile(Anna, c.Body);
    Make_As(Anna, Anna_PW);
    ASSERT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_EQ(API->Get_Nickname(), c.Nickname);
    EXPECT_EQ(API->Get_Email(), c.Email);
    EXPECT_EQ(Ini_ReadItem(ii_Nickname), c.Nickname);
    EXPECT_EQ(Ini_ReadItem(ii_Email), c.Email);
}

// In the first row raw UTF-8 passes through, and the JSON escape for U+00E9 becomes the bytes C3
// A9. In the second, the byte FF makes the nickname ill-formed and it ends up empty, while the
// e-mail keeps its non-UTF-8 bytes unchanged. Valid JSON without the fields, or an array, gives
// empty values and still succeeds, unlike a reply that is not JSON at all.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Profile_Test,
    ::testing::Values(
        T_Profile_Case{
            "NonAsciiNickname",
            "{\"nickname\": \"Zo\xc3\xab \xe6\x97\xa5\\u00e9\", \"email\": \"z@x.example\"}",
            "Zo\xc3\xab \xe6\x97\xa5\xc3\xa9", "z@x.example"},
        T_Profile_Case{"IllFormedNicknameNonAsciiEmail",
                       "{\"nickname\": \"bad\xff\", \"email\": \"j\xe9r\xf4me@x.example\"}", "",
                       "j\xe9r\xf4me@x.example"},
        T_Profile_Case{"Missing", "{}", "", ""},
        T_Profile_Case{"NotAnObject", "[\"nickname\"]", "", ""}),
    [](const auto& test) { return std::string(test.param.Name); });

namespace {

// Signed_In needs both login and password, while Profile_Loaded depends on the login alone; the
// row without a password is where the two differ.
struct T_Start_Case {
    const char* Name;
    std::string Login, PW;
    bool Signed_In;
    bool Profile_Loaded;
};

class Start_Test : public Session_Test, public ::testing::WithParamInterface<T_Start_Case> {};

} // namespace

TEST_P(Start_Test, LoadsTheStoredUser) {
    const auto& c = GetParam();
    // The values are written before Make, because the constructor is what loads them.
    Ini_WriteItem(ii_Login, c.Login);
    Ini_WriteItem(ii_PW, c.PW);
    Ini_WriteItem(ii_Nickname, "Nick");
    Ini_WriteItem(ii_Email, "nick@x.example");
    Site.Set_Notifications(Anna, Body_A);
    Make();
    EXPECT_EQ(API->Is_Login_Saved(), c.Signed_In);
    EXPECT_EQ(API->Get_Login(), c.Signed_In ? c.Login : "");
    EXPECT_EQ(API->Get_Password(), c.Signed_In ? c.PW : "");
    EXPECT_EQ(API->Get_Nickname(), c.Profile_Loaded ? "Nick" : "");
    EXPECT_EQ(API->Get_Email(), c.Profile_Loaded ? "nick@x.example" : "");
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(API->Get_Last_Reply_Hash(), 0u);

    EXPECT_EQ(API->Refresh_Notifications(), c.Signed_In ? rr_New_Data : rr_No_Login);
    // A stored sign-in is not stored again, and its profile is not read in this run.
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Profile), 0);
    EXPECT_EQ(Ini_ReadItem(ii_Nickname), "Nick");
}

INSTANTIATE_TEST_SUITE_P(
    Stored, Start_Test,
    ::testing::Values(T_Start_Case{"LoginAndPassword", Anna, Anna_PW, true, true},
                      T_Start_Case{"LoginWithoutPassword", Anna, "", false, true},
                      T_Start_Case{"NoLogin", "", Anna_PW, false, false}),
    [](const auto& test) { return std::string(test.param.Name); });

// ---- API version ------------------------------------------------------------------------------

namespace {

struct T_Version_Case {
    const char* Name;
    std::string Body;
    // The texts expected from one poll; the test polls twice and so expects double the number.
    std::vector<std::string> Boxes;
    T_Refresh_Result Result;
};

class Version_Test : public Session_Test, public ::testing::WithParamInterface<T_Version_Case> {};

} // namespace

TEST_P(Version_Test, MismatchShowsItsTextAndStops) {
    const auto& c = GetParam();
    Site.Set_Api_Version_Body(c.Body);
    Make_As(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), c.Result);
    EXPECT_EQ(Boxes, c.Boxes);
    // The version is asked for first, and a mismatch ends the poll before the notifications are
    // requested.
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Notifications), c.Result == rr_New_Data ? 1 : 0);
    // Shown at every poll that meets the mismatch.
    EXPECT_EQ(API->Refresh_Notifications(), c.Result == rr_New_Data ? rr_No_Change : c.Result);
    EXPECT_EQ(Boxes.size(), 2 * c.Boxes.size());
}

// A reply without the field counts as version 0, so it is a mismatch with a box and not a failed
// exchange. In the last row the text after the object does not spoil the reply: version 1 is read
// and the poll goes on.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Version_Test,
    ::testing::Values(
        T_Version_Case{"Two",
                       R"({"api_version": 2})",
                       {"Wrong API version.\r\n Local version is 1, and site version is 2."},
                       rr_API_Version_Mismatch},
        T_Version_Case{"Missing",
                       R"({"version": 1})",
                       {"Wrong API version.\r\n Local version is 1, and site version is 0."},
                       rr_API_Version_Mismatch},
        T_Version_Case{"One", R"({"api_version": 1} trailing)", {}, rr_New_Data}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(Session_Test, MismatchWithoutABoxFunctionShowsNothing) {
    Site.Set_Api_Version_Body(R"({"api_version": 3})");
    // Made without a box function, so a mismatch has to be reported by the result code alone.
    API = std::make_unique<TAPI_Wrapper_DataModule>();
    API->Set_Login(Anna, Anna_PW);
    EXPECT_EQ(API->Refresh_Notifications(), rr_API_Version_Mismatch);
}

// ---- Redirects and nested polls ---------------------------------------------------------

TEST_F(Session_Test, RedirectIsNeverFollowed) {
    // The second site knows the same user and logs its requests, so a followed redirect would
    // leave a trace there.
    T_Test_Site other;
    ASSERT_NE(other.Start(), 0);
    other.Add_User(Anna, Anna_PW);
    for (T_Site_Endpoint e :
         {T_Site_Endpoint::Api_Version, T_Site_Endpoint::Notifications, T_Site_Endpoint::Profile}) {
        Site.Set_Redirect_Target(other.Base_URL() + "/webapi/notifications/?format=json");
        Site.Set_Fault(e, T_Site_Fault::Redirect_302, 1);
        // A fresh module starts with hash 0, so the reply counts as new and the last pass gets as
        // far as the profile. No file has been stored by then, which is why the result is
        // rr_Failed and not the offline copy.
        Make_As(Anna, Anna_PW);
        EXPECT_EQ(API->Refresh_Notifications(), rr_Failed);
    }
    EXPECT_TRUE(other.Requests().empty());
}

TEST_F(Session_Test, PollStartedInsideARunningPollDoesNothing) {
    // The desktop's wait function and its message box both run the event loop, where the
    // refresh timer may fire.
    Site.Set_Notifications(Anna, Body_A);
    Site.Set_Api_Version_Body(R"({"api_version": 2})");
    std::vector<T_Refresh_Result> inner;
    int waits = 0;
    // Assigned directly, since Make installs a box function that just collects texts, and here it
    // has to start a poll. The lambda reads API when it is called, after the assignment is done.
    API = std::make_unique<TAPI_Wrapper_DataModule>(
        [&](const std::string&) { inner.push_back(API->Refresh_Notifications()); },
        Fast_Settings());
    API->Set_Login(Anna, Anna_PW);
    API->Set_Wait_Function([&] {
        // Starts a nested poll at the first wait only; the function may be called many times
        // during one reply.
        if (waits++ == 0)
            inner.push_back(API->Refresh_Notifications());
    });
    EXPECT_EQ(API->Refresh_Notifications(), rr_API_Version_Mismatch);
    // The box always runs; the wait function only when a reply is slow to come on this machine.
    ASSERT_FALSE(inner.empty());
    // A nested poll must return rr_Failed at once, without showing another box. If it ran in full,
    // its own mismatch would open a box that polls again, without end.
    for (T_Refresh_Result r : inner)
        EXPECT_EQ(r, rr_Failed);

    Site.Set_Api_Version_Body(R"({"api_version": 1})");
    // The mark of a running poll has to be cleared even when a poll ends early with a mismatch;
    // otherwise this one would be refused too.
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_EQ(Listed(), List_Of(Body_A));
    // Two outer polls make two version requests, which proves that the nested ones sent none.
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Api_Version), 2);
}
