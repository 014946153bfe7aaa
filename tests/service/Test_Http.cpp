#include "U_Http.h"
#include "U_PW.h"

#include "Test_Site.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Table cases print as their names in test output.
template <class T>
requires requires(const T& c) {
    c.Name;
}
void PrintTo(const T& c, std::ostream* os) {
    *os << c.Name;
}

const std::string Version_Path = "/webapi/get_api_ver/?format=json";
const std::string Feed_Path = "/data_extraction/latest_product/feed/";

// A site with one user whose password holds a colon and non-ASCII letters.
class Http_Test : public ::testing::Test {
protected:
    T_Test_Site Site;
    const std::string User = "anna";
    const std::string Password = "pa:ss w\xc3\xb6rd \xe2\x82\xac";

    void SetUp() override {
        ASSERT_NE(Site.Start(), 0);
        Site.Add_User(User, Password);
    }
    std::string Url(const std::string& path) const { return Site.Base_URL() + path; }
};

T_Http_Settings Short_Settings() {
    T_Http_Settings s;
    s.Connect_Timeout_Ms = 2000;
    s.Idle_Timeout_S = 1;
    s.Total_Timeout_Ms = 20000;
    return s;
}

double Seconds_Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST_F(Http_Test, FirstAttemptCarriesBasicAcceptAndUserAgentOverHttp11) {
    T_Http_Client client;
    client.Set_Credentials(User, Password);
    T_Http_Reply reply;
    std::string error;
    ASSERT_TRUE(client.Get(Url(Version_Path), reply, error)) << error;
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, R"({"api_version": 1})");

    // One request: the credentials went with the first attempt, not after a challenge.
    auto log = Site.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Authorization, "Basic " + Base64_Encode(User + ":" + Password));
    EXPECT_EQ(log[0].User, User);
    EXPECT_EQ(log[0].Accept, "text/html, */*");
    EXPECT_EQ(log[0].User_Agent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(log[0].Version, "HTTP/1.1");
    EXPECT_EQ(log[0].Target, Version_Path);
}

TEST_F(Http_Test, WithoutCredentialsNoneAreSentAnd401IsAReply) {
    T_Http_Client client;
    T_Http_Reply reply;
    std::string error;
    ASSERT_TRUE(client.Get(Url(Version_Path), reply, error)) << error;
    EXPECT_EQ(reply.Status, 401);
    // Credentials set and then taken away are gone as well.
    client.Set_Credentials(User, Password);
    client.Set_Credentials("", "");
    ASSERT_TRUE(client.Get(Url(Version_Path), reply, error)) << error;
    EXPECT_EQ(reply.Status, 401);
    for (const auto& r : Site.Requests())
        EXPECT_EQ(r.Authorization, "");
}

TEST_F(Http_Test, CookieComesBackOnOneReusedConnection) {
    T_Http_Client client;
    client.Set_Credentials(User, Password);
    T_Http_Reply reply;
    std::string error;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client.Get(Url(i == 1 ? Feed_Path : Version_Path), reply, error)) << error;
    auto log = Site.Requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Cookie, "");
    EXPECT_EQ(log[1].Cookie, "sessionid=s1");
    EXPECT_EQ(log[2].Cookie, "sessionid=s1");
    EXPECT_EQ(Site.Connection_Count(), 1);
}

TEST_F(Http_Test, RedirectIsAFinalReplyAndTheOtherPortSeesNothing) {
    T_Test_Site other;
    ASSERT_NE(other.Start(), 0);
    Site.Set_Redirect_Target(other.Base_URL() + Version_Path);
    Site.Set_Fault(T_Site_Endpoint::Api_Version, T_Site_Fault::Redirect_302);
    T_Http_Client client;
    client.Set_Credentials(User, Password);
    T_Http_Reply reply;
    std::string error;
    ASSERT_TRUE(client.Get(Url(Version_Path), reply, error)) << error;
    EXPECT_EQ(reply.Status, 302);
    EXPECT_TRUE(other.Requests().empty());
}

TEST_F(Http_Test, FollowedRedirectLeavesTheCredentialsBehind) {
    // A client that followed redirects with credentials would hand them to the other port.
    T_Test_Site other;
    ASSERT_NE(other.Start(), 0);
    other.Add_User(User, Password);
    Site.Set_Redirect_Target(other.Base_URL() + Version_Path);
    Site.Set_Fault(T_Site_Endpoint::Api_Version, T_Site_Fault::Redirect_302);
    T_Http_Settings settings;
    settings.Follow_Redirects = true;
    T_Http_Client client(settings);
    client.Set_Credentials(User, Password);
    T_Http_Reply reply;
    std::string error;
    ASSERT_TRUE(client.Get(Url(Version_Path), reply, error)) << error;
    EXPECT_EQ(reply.Status, 401);
    auto log = other.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Authorization, "");
}

namespace {

struct T_Ceiling_Case {
    const char* Name;
    T_Site_Fault Fault;
    std::uint64_t Size;
    bool Accepted;
};

class Http_Ceiling_Test : public Http_Test, public ::testing::WithParamInterface<T_Ceiling_Case> {};

} // namespace

TEST_P(Http_Ceiling_Test, BodyOverTheCeilingFailsTheExchange) {
    const auto& c = GetParam();
    T_Http_Settings settings;
    settings.Max_Body = 256 * 1024;
    T_Http_Client client(settings);
    Site.Set_Huge_Size(c.Size);
    Site.Set_Fault(T_Site_Endpoint::Feed, c.Fault);
    T_Http_Reply reply;
    std::string error;
    EXPECT_EQ(client.Get(Url(Feed_Path), reply, error), c.Accepted) << error;
    if (c.Accepted) {
        EXPECT_EQ(reply.Body.size(), c.Size);
    } else {
        EXPECT_NE(error.find("limit"), std::string::npos) << error;
        EXPECT_TRUE(reply.Body.empty());
    }
    // The client stays usable after an aborted transfer.
    Site.Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::None);
    ASSERT_TRUE(client.Get(Url(Feed_Path), reply, error)) << error;
    EXPECT_EQ(reply.Status, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Http_Ceiling_Test,
    ::testing::Values(
        T_Ceiling_Case{"LengthKnownOver", T_Site_Fault::Huge, 1024 * 1024, false},
        T_Ceiling_Case{"ChunkedOver", T_Site_Fault::Huge_Chunked, 1024 * 1024, false},
        T_Ceiling_Case{"LengthKnownAtLimit", T_Site_Fault::Huge, 256 * 1024, true},
        T_Ceiling_Case{"ChunkedAtLimit", T_Site_Fault::Huge_Chunked, 256 * 1024, true},
        T_Ceiling_Case{"ChunkedOneOver", T_Site_Fault::Huge_Chunked, 256 * 1024 + 1, false}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(Http_Test, SilentPeerFailsAtTheIdleTimeOutWhileTheWaitFunctionRuns) {
    Site.Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Never_Reply);
    T_Http_Client client(Short_Settings());
    int waits = 0;
    client.Set_Wait_Function([&] { ++waits; });
    T_Http_Reply reply;
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Get(Url(Feed_Path), reply, error));
    // The idle rule ended it, well before the whole-request limit of 20 s.
    EXPECT_LT(Seconds_Since(start), 15.0);
    EXPECT_FALSE(error.empty());
    // Called every few tens of milliseconds over about a second.
    EXPECT_GT(waits, 10);
}

TEST_F(Http_Test, TrickleFailsAtTheWholeRequestLimit) {
    // One byte a second never looks idle; only the whole-request limit ends it.
    Site.Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Trickle);
    T_Http_Settings settings = Short_Settings();
    settings.Idle_Timeout_S = 10;
    settings.Total_Timeout_Ms = 2500;
    T_Http_Client client(settings);
    T_Http_Reply reply;
    std::string error;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Get(Url(Feed_Path), reply, error));
    // Ended by the 2.5 s limit, not by the 10 s idle rule.
    EXPECT_LT(Seconds_Since(start), 9.0);
}

namespace {

struct T_Pace_Case {
    const char* Name;
    T_Site_Fault Fault;
    bool Arrives;
};

class Http_Pace_Test : public Http_Test, public ::testing::WithParamInterface<T_Pace_Case> {};

} // namespace

// Once a body has begun, each window must bring its share: a trickle ends at the first window
// that falls short, long before the idle rule or the whole-request limit would end it, while a
// slow reply that keeps coming outlasts several windows.
TEST_P(Http_Pace_Test, ABodyThatKeepsComingArrivesAndATrickleEnds) {
    const auto& c = GetParam();
    Site.Set_Huge_Size(640 * 1024); // 2 s at the steady pace
    Site.Set_Fault(T_Site_Endpoint::Feed, c.Fault, 1);
    T_Http_Settings settings = Short_Settings();
    settings.Idle_Timeout_S = 10;
    settings.Slow_Window_S = 1;
    settings.Slow_Min_Bytes = 32 * 1024; // a tenth of the steady pace
    T_Http_Client client(settings);
    auto start = std::chrono::steady_clock::now();
    T_Http_Result result = client.Get(Url(Feed_Path));
    ASSERT_EQ(result.Ok, c.Arrives) << result.Failure.Detail;
    if (c.Arrives) {
        EXPECT_EQ(result.Reply.Body.size(), 640u * 1024u);
    } else {
        EXPECT_EQ(result.Failure.Kind, T_Failure_Kind::Timed_Out);
        EXPECT_NE(result.Failure.Detail.find("too slowly"), std::string::npos)
            << result.Failure.Detail;
        // Before the 10 s idle rule, and long before the 20 s of the whole-request limit.
        EXPECT_LT(Seconds_Since(start), 9.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, Http_Pace_Test,
                         ::testing::Values(T_Pace_Case{"Steady", T_Site_Fault::Steady, true},
                                           T_Pace_Case{"Trickle", T_Site_Fault::Trickle, false}),
                         [](const auto& test) { return std::string(test.param.Name); });

// The validators go back to the site in request headers: a value holding a control character
// is never taken, whatever the header's spelling.
TEST(Http_Validators, ValueWithAControlCharacterIsLeftOut) {
    httplib::Server server;
    std::vector<std::string> asked;
    server.Get("/", [&](const httplib::Request& req, httplib::Response& res) {
        asked.push_back(req.get_header_value("If-None-Match") + "|" +
                        req.get_header_value("If-Modified-Since"));
        res.set_header("etag", "\"a\x01"
                               "b\"");
        res.set_header("LAST-MODIFIED", "  Tue, 01 Dec 2026 10:00:00 GMT ");
        res.set_content("x", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    {
        // Gone before the server stops, which would otherwise wait for its idle connection.
        T_Http_Client client(Short_Settings());
        T_Http_Result first = client.Get(url);
        EXPECT_TRUE(first.Ok) << first.Failure.Detail;
        EXPECT_EQ(first.Reply.Validators.ETag, "");
        EXPECT_EQ(first.Reply.Validators.Last_Modified, "Tue, 01 Dec 2026 10:00:00 GMT");
        T_Http_Result second = client.Get(url, first.Reply.Validators);
        EXPECT_TRUE(second.Ok) << second.Failure.Detail;
    }
    server.stop();
    thread.join();
    EXPECT_EQ(asked, (std::vector<std::string>{"|", "|Tue, 01 Dec 2026 10:00:00 GMT"}));
}

TEST_F(Http_Test, DroppedConnectionAndNoListenerFail) {
    T_Http_Client client(Short_Settings());
    T_Http_Reply reply;
    std::string error;
    Site.Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Drop, 1);
    EXPECT_FALSE(client.Get(Url(Feed_Path), reply, error));
    EXPECT_TRUE(reply.Body.empty());
    // The same client reaches the site again afterwards.
    ASSERT_TRUE(client.Get(Url(Feed_Path), reply, error)) << error;
    std::string url = Url(Feed_Path);
    Site.Stop();
    EXPECT_FALSE(client.Get(url, reply, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(Http_Test, RequestFromInsideTheWaitFunctionIsRefused) {
    // The desktop's wait function dispatches events; one of them may ask for another request
    // while the first still owns the handle.
    Site.Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Trickle, 1);
    T_Http_Settings settings = Short_Settings();
    settings.Total_Timeout_Ms = 1500;
    T_Http_Client client(settings);
    bool inner_result = true;
    std::string inner_error;
    int calls = 0;
    client.Set_Wait_Function([&] {
        if (calls++ == 0) {
            T_Http_Reply inner;
            inner_result = client.Get(Url(Version_Path), inner, inner_error);
        }
    });
    T_Http_Reply reply;
    std::string error;
    client.Get(Url(Feed_Path), reply, error);
    EXPECT_FALSE(inner_result);
    EXPECT_FALSE(inner_error.empty());
    client.Set_Wait_Function({});
    ASSERT_TRUE(client.Get(Url(Version_Path), reply, error)) << error;
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Api_Version), 1);
}
