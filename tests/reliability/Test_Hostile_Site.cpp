// The agent against a site that misbehaves on purpose. Each exchange fails within its limits or
// reads what it safely can; nothing crashes, nothing outside the reply is read, and the next
// poll works.

#include "U_API_Wrapper.h"
#include "U_CheckUpdate.h"
#include "U_Files.h"
#include "U_Http.h"
#include "U_Ini.h"
#include "U_RSSReader.h"
#include "U_URLs.h"

#include "Reliability_Support.h"
#include "Temp_Folder.h"
#include "Test_Site.h"

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sys/inotify.h>
#include <thread>

namespace {

// googletest finds this overload by argument-dependent lookup, because the case structs sit in the
// same unnamed namespace. The constraint limits it to types with a Name member, so strings,
// numbers and other values keep googletest's own printing. Without it a failing case would be
// shown as raw bytes.
template <class T>
requires requires(const T& c) {
    c.Name;
}
void PrintTo(const T& c, std::ostream* os) {
    *os << c.Name;
}

const std::string User = "anna";
const std::string Password = "hostile site pw";
const std::string Feed_Path = "/data_extraction/latest_product/feed/";
const std::string Body = Make_Notifications_Json(3, 7);

constexpr std::size_t MiB = 1024 * 1024;

double Seconds_Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The agent's own limits, but a whole-request limit of 3 s instead of 30 s, so that a trickling
// reply costs the test 3 s.
T_Http_Settings Short_Settings() {
    T_Http_Settings s;
    s.Connect_Timeout_Ms = 2000;
    s.Total_Timeout_Ms = 3000;
    return s;
}

// A signed-in user and a configuration in a temporary data folder; the site serves the API,
// the feed and the version file.
class Hostile_Site : public ::testing::Test {
protected:
    // Declared before Data, whose initialiser already uses it, and destroyed after the members
    // below, so the folder object outlives the site and the agent.
    T_Temp_Folder Temp;
    std::string Data = Temp / "data/";
    T_Test_Site Site;
    std::unique_ptr<TAPI_Wrapper_DataModule> API;
    std::vector<std::string> Boxes;

    // A fatal failure here makes googletest skip the test body but still run TearDown, so TearDown
    // has to cope with an API that was never created. The folders are set before the configuration
    // is opened in them.
    void SetUp() override {
        Create_Folders(Temp / "prog");
        Init_Folders(Temp / "prog/", Data);
        Ini_Open();
        ASSERT_NE(Site.Start(), 0);
        Site.Add_User(User, Password);
        Site.Set_Notifications(User, Body);
        Set_Site_Addresses({Site.Base_URL(), "", Site.Base_URL(), ""});
        Debug_Mode = false;
    }
    void TearDown() override {
        // The agent goes first: its callback holds this fixture and appends to Boxes, which is
        // declared after API and would otherwise be destroyed before it.
        API.reset();
        Ini_Close();
        // The addresses belong to the process, not to the fixture. Left alone, they would point
        // later tests at a site that has stopped.
        Set_Site_Addresses(Built_In_Site_Addresses());
    }

    // Builds a new agent and drops any former one; what would be a message box lands in Boxes
    // instead. A test must call this before it uses API or Listed, since SetUp leaves the pointer
    // empty.
    TAPI_Wrapper_DataModule& Agent(T_Http_Settings settings = Short_Settings()) {
        API = std::make_unique<TAPI_Wrapper_DataModule>(
            [this](const std::string& text) { Boxes.push_back(text); }, std::move(settings));
        API->Set_Login(User, Password);
        return *API;
    }
    // Returns a copy, so a test can compare it after further polls.
    T_Notification_Array Listed() const { return *API->Get_Notifications(); }
};

} // namespace

// ---- Slow and endless replies -----------------------------------------------------------------

TEST_F(Hostile_Site, TrickleFailsAtTheRequestLimitAndTheNextPollWorks) {
    // One byte a second never looks idle (30 s rule); only the whole-request limit ends it.
    Site.Set_Fault(T_Site_Endpoint::Notifications, T_Site_Fault::Trickle, 1);
    Agent();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(API->Refresh_Notifications(), rr_Failed);
    // The bound lies between the two limits: far enough above 3 s for a slow machine, and well
    // below the 30 s after which the idle rule could have ended the request instead.
    EXPECT_LT(Seconds_Since(start), 10.0);
    EXPECT_TRUE(Listed().empty());
    // The same agent object polls again, without a new sign-in. The result must be rr_New_Data: a
    // failed poll that had already marked the list as seen would give rr_No_Change here.
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_EQ(Listed(), *Parse_Notifications_Body(Body));
}

// ---- A body of a gibibyte ---------------------------------------------------------------------

namespace {

// One oversized reply to one endpoint. Each endpoint is tried in two forms, because a reply with a
// length announces its size up front, while a chunked one shows it only as the data arrives, so
// the ceiling must also hold while receiving.
struct T_Huge_Case {
    const char* Name;
    T_Site_Endpoint Endpoint;
    T_Site_Fault Fault;
};

class Huge_Body : public Hostile_Site, public ::testing::WithParamInterface<T_Huge_Case> {};

} // namespace

TEST_P(Huge_Body, StopsAtTheCeilingWithFlatMemory) {
    const auto& c = GetParam();
    const T_Http_Settings agent_limits; // the agent's own: the 32 MiB ceiling and its time-outs
    Site.Set_Huge_Size(1024 * MiB);
    Site.Set_Feed(Make_Feed_Xml(5));
    Site.Set_Fault(c.Endpoint, c.Fault, 1);
    // The agent and the reader are built before the first measurement, so that their own set-up
    // does not count as growth.
    Agent(agent_limits);
    T_RSS_Reader reader(Site.Base_URL() + Feed_Path);
    const bool feed = c.Endpoint == T_Site_Endpoint::Feed;

    // The peak covers the whole life of the process, so without a reset an earlier test's peak
    // could hide this one's. Where the system refuses the reset, both measurements fall back to
    // the current resident size.
    const bool peak_resettable = Reset_Peak_Resident();
    const std::size_t before = peak_resettable ? Peak_Resident_Bytes() : Resident_Bytes();
    EXPECT_EQ(feed ? reader.Read_Feed() : API->Refresh_Notifications(), rr_Failed);
    const std::size_t growth =
        (peak_resettable ? Peak_Resident_Bytes() : Resident_Bytes()) - before;
    RecordProperty("resident_growth_mib", std::to_string(growth / MiB));
    // The ceiling's worth, a few times over for the growing buffer: never the gibibyte. Under
    // AddressSanitizer freed memory waits in its quarantine (up to 256 MiB) before it is reused,
    // so there the bound is half the body.
    const std::size_t bound = FENNATROPE_ASAN ? 512 * MiB : 4 * agent_limits.Max_Body;
    // With the 32 MiB ceiling the normal bound is 4 * 32 = 128 MiB, an eighth of the 1024 MiB
    // body, so a client that buffered the whole reply would clearly exceed it.
    EXPECT_LT(growth, bound) << growth / MiB << " MiB";

    // The agent goes on.
    if (feed) {
        // The fault was set for one request, so the same reader now gets the five-item feed
        // prepared above.
        EXPECT_EQ(reader.Read_Feed(), rr_New_Data);
        std::shared_ptr<const T_RSS_Array> items;
        reader.Get_Items(items);
        EXPECT_EQ(items->size(), 5u);
    } else {
        EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
        EXPECT_EQ(Listed(), *Parse_Notifications_Body(Body));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Huge_Body,
    ::testing::Values(
        T_Huge_Case{"NotificationsWithLength", T_Site_Endpoint::Notifications, T_Site_Fault::Huge},
        T_Huge_Case{"NotificationsChunked", T_Site_Endpoint::Notifications,
                    T_Site_Fault::Huge_Chunked},
        T_Huge_Case{"FeedWithLength", T_Site_Endpoint::Feed, T_Site_Fault::Huge},
        T_Huge_Case{"FeedChunked", T_Site_Endpoint::Feed, T_Site_Fault::Huge_Chunked}),
    [](const auto& test) { return std::string(test.param.Name); });

// ---- JSON nested a million levels deep --------------------------------------------------------

namespace {

// Deep enough that a parser recursing once per level would exhaust an ordinary thread stack: 8 MiB
// shared by a million levels leaves about 8 bytes for each.
constexpr std::size_t Depth = 1000000;
const std::string Open_Arrays(Depth, '[');
// Must stay below Open_Arrays: globals in one source file are initialised in the order they are
// written.
const std::string Closed_Arrays = Open_Arrays + std::string(Depth, ']');

// Reply is what the chosen endpoint sends, and Result is what the first poll must return for it.
// The second poll must succeed in every case.
struct T_Deep_Case {
    const char* Name;
    T_Site_Endpoint Endpoint;
    std::string Reply;
    T_Refresh_Result Result;
};

class Deep_Json : public Hostile_Site, public ::testing::WithParamInterface<T_Deep_Case> {};

// One notification whose extra member nests objects. With a Depth of 2 it would give [{"id": 5,
// "deep": {"a":{"a":1}}}]: the appended braces close the nested objects, and the final "}]" closes
// the notification and the list. At full depth that is 6 characters a level, about 6 MB, so the
// text stays below the 32 MiB body ceiling and really reaches the parser.
std::string Deep_Objects() {
    std::string s = "[{\"id\": 5, \"deep\": ";
    for (std::size_t i = 0; i < Depth; ++i)
        s += "{\"a\":";
    s += "1";
    s.append(Depth, '}');
    return s + "}]";
}

} // namespace

TEST_P(Deep_Json, NeitherCrashesNorStopsTheAgent) {
    const auto& c = GetParam();
    // Only the endpoint under test gets the deep reply; the others keep what SetUp gave them, so
    // the result can be put down to that one reply.
    switch (c.Endpoint) {
    case T_Site_Endpoint::Api_Version:
        Site.Set_Api_Version_Body(c.Reply);
        break;
    case T_Site_Endpoint::Profile:
        Site.Set_Profile(User, c.Reply);
        break;
    default:
        Site.Set_Notifications(User, c.Reply);
        break;
    }
    Agent();
    EXPECT_EQ(API->Refresh_Notifications(), c.Result);
    // Neither a failed nor an odd reply may interrupt the user with a message.
    EXPECT_TRUE(Boxes.empty());

    // The site behaves again, with news: the next poll reads it.
    const std::string news = Make_Notifications_Json(2, 9);
    // All three replies are restored whichever one was replaced. The news also differs from the
    // list set in SetUp, which the version and profile cases may already have read; the same list
    // again would count as no change.
    Site.Set_Api_Version_Body(R"({"api_version": 1})");
    Site.Set_Profile(User, R"({"nickname": "Anna", "email": "a@x.example"})");
    Site.Set_Notifications(User, news);
    EXPECT_EQ(API->Refresh_Notifications(), rr_New_Data);
    EXPECT_EQ(Listed(), *Parse_Notifications_Body(news));
}

// The cases follow one rule: nesting that is closed is valid JSON and has to be read past, however
// deep, while nesting that never closes is a broken reply and fails the poll.
INSTANTIATE_TEST_SUITE_P(
    Replies, Deep_Json,
    ::testing::Values(
        // The version member after a deep one still counts.
        T_Deep_Case{"VersionAfterDeepMember", T_Site_Endpoint::Api_Version,
                    "{\"deep\": " + Closed_Arrays + ", \"api_version\": 1}", rr_New_Data},
        T_Deep_Case{"VersionNeverClosed", T_Site_Endpoint::Api_Version, Open_Arrays, rr_Failed},
        T_Deep_Case{"ProfileDeepMember", T_Site_Endpoint::Profile,
                    "{\"nickname\": \"deep\", \"x\": " + Closed_Arrays + "}", rr_New_Data},
        T_Deep_Case{"ProfileNeverClosed", T_Site_Endpoint::Profile, Open_Arrays, rr_Failed},
        T_Deep_Case{"NotificationsArrays", T_Site_Endpoint::Notifications, Closed_Arrays,
                    rr_New_Data},
        T_Deep_Case{"NotificationsObjects", T_Site_Endpoint::Notifications, Deep_Objects(),
                    rr_New_Data},
        T_Deep_Case{"NotificationsNeverClosed", T_Site_Endpoint::Notifications, Open_Arrays,
                    rr_Failed}),
    [](const auto& test) { return std::string(test.param.Name); });

// ---- XML with entities ------------------------------------------------------------------------

namespace {

// Watches a file for being opened or read.
class T_File_Watch {
public:
    // Non-blocking, because Touched reads until the queue is empty; on a blocking descriptor that
    // last read would wait for an event that may never come.
    explicit T_File_Watch(const std::string& path) : Fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (Fd >= 0)
            ::inotify_add_watch(Fd, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~T_File_Watch() {
        if (Fd >= 0)
            ::close(Fd);
    }
    // Tells only that inotify itself started. That the path is really being watched is shown by
    // the test's own read of the file at its end.
    bool Valid() const { return Fd >= 0; }
    // True when the file was opened or read since the last call.
    bool Touched() {
        // Drains all queued events, so the next call reports only what happened after this one.
        // The buffer has room for at least one whole event, which inotify requires of a read.
        char buf[4096];
        bool any = false;
        while (::read(Fd, buf, sizeof buf) > 0)
            any = true;
        return any;
    }

private:
    int Fd;
};

// Each entity holds ten references to the one before: lol1 is ten times "lol", lol2 a hundred
// times, and so on up to lol9 with 10^9 copies. Fully expanded that is 3 * 10^9 bytes, from a
// document type of less than a kilobyte.
std::string Bomb_Doctype(const std::string& root) {
    std::string d = "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        d += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            d += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
        d += "\">\n";
    }
    return d + "]>\n";
}

// Names the file in three ways: as a file URL, as a bare path, and through a parameter entity. The
// last is referenced inside the document type itself, so a parser that follows it would open the
// file even if the body used no entity.
std::string External_Doctype(const std::string& root, const std::string& secret) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [\n<!ENTITY xxe SYSTEM \"file://" +
           secret + "\">\n<!ENTITY plain SYSTEM \"" + secret +
           "\">\n<!ENTITY % p SYSTEM \"file://" + secret + "\">\n%p;\n]>\n";
}

struct T_Entity_Case {
    const char* Name;
    bool Feed;     // else the version file
    bool External; // else the expansion bomb
};

class Entities : public Hostile_Site, public ::testing::WithParamInterface<T_Entity_Case> {};

} // namespace

TEST_P(Entities, NothingExpandedNothingRead) {
    const auto& c = GetParam();
    const std::string secret = Temp / "secret.txt";
    ASSERT_TRUE(Write_File_Atomically(secret, "do-not-leak"));
    // Created only after the file is written: the path has to exist to be watched, and the test's
    // own writing must not count as a touch.
    T_File_Watch watch(secret);
    ASSERT_TRUE(watch.Valid());

    const std::string ref = c.External ? "&xxe;&plain;" : "&lol9;";
    const std::string head = c.External ? External_Doctype(c.Feed ? "rss" : "AGENT_VERSION", secret)
                                        : Bomb_Doctype(c.Feed ? "rss" : "AGENT_VERSION");
    if (c.Feed) {
        Site.Set_Feed(head + "<rss version=\"2.0\"><channel><item><title>" + ref +
                      "</title><link>https://fennatrope.example/p/1/</link><description>" + ref +
                      "</description><pubDate>Tue, 01 Dec 2026 10:00:00 +0000</pubDate></item>"
                      "</channel></rss>");
        T_RSS_Reader reader(Site.Base_URL() + Feed_Path);
        // The feed must still be read, not merely refused: entities left unexpanded do not spoil
        // the rest of the document.
        ASSERT_EQ(reader.Read_Feed(), rr_New_Data);
        std::shared_ptr<const T_RSS_Array> items;
        reader.Get_Items(items);
        ASSERT_EQ(items->size(), 1u);
        // The references stay as they were written.
        EXPECT_EQ((*items)[0].title, ref);
        EXPECT_EQ((*items)[0].description, ref);
    } else {
        // An entity where the version belongs makes the file unusable, never a version.
        Site.Set_Version_File(head + "<AGENT_VERSION><MAJOR>" + ref + "</MAJOR><MINOR>" + ref +
                              "</MINOR><VALIDATE_XML>" + ref + "</VALIDATE_XML></AGENT_VERSION>");
        std::string message;
        EXPECT_EQ(Check_Update(message), 0);
        EXPECT_EQ(message, "");
        // Shows that the file really was fetched. Without this, a check that never asked the site
        // would also return 0 with an empty message.
        EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Version_File), 1);
    }
    EXPECT_FALSE(watch.Touched()) << "the file the entity names was opened";
    // The watch itself works.
    std::string text;
    // The call to Touched above emptied the queue, so the event expected next can come only from
    // this read.
    Read_Whole_File(secret, text);
    EXPECT_TRUE(watch.Touched());
}

INSTANTIATE_TEST_SUITE_P(Documents, Entities,
                         ::testing::Values(T_Entity_Case{"FeedBomb", true, false},
                                           T_Entity_Case{"FeedExternal", true, true},
                                           T_Entity_Case{"VersionFileBomb", false, false},
                                           T_Entity_Case{"VersionFileExternal", false, true}),
                         [](const auto& test) { return std::string(test.param.Name); });

// ---- A large feed -----------------------------------------------------------------------------

TEST_F(Hostile_Site, FeedOfAHundredThousandItemsIsReadWhole) {
    const std::string feed = Make_Feed_Xml(100000);
    // A feed above the ceiling would be refused for its size, and the test would say nothing about
    // the number of items.
    ASSERT_LT(feed.size(), T_Http_Settings{}.Max_Body);
    Site.Set_Feed(feed);
    T_RSS_Reader reader(Site.Base_URL() + Feed_Path);
    ASSERT_EQ(reader.Read_Feed(), rr_New_Data);
    std::shared_ptr<const T_RSS_Array> items;
    reader.Get_Items(items);
    ASSERT_EQ(items->size(), 100000u);
    // Make_Feed_Xml numbers its products from the count down to 1.
    EXPECT_EQ(items->front().title, "Product 100000");
    EXPECT_EQ(items->back().title, "Product 1");
    EXPECT_EQ(items->back().link, "https://fennatrope.example/products/1/");
    EXPECT_EQ(items->back().pubDate, "Tue, 02 Dec 2026 01:07:00 +0000");
    // The reader remembers what it read, so the same feed a second time is not news.
    EXPECT_EQ(reader.Read_Feed(), rr_No_Change);
}

// ---- A certificate nobody vouches for ---------------------------------------------------------

namespace {

// A throw-away key and a certificate for 127.0.0.1 that signs itself.
struct T_Self_Signed {
    // Both pointers are owned here and are null after a failed step, so the user of this struct
    // has to check them before use.
    EVP_PKEY* Key = nullptr;
    X509* Cert = nullptr;

    T_Self_Signed() {
        Key = EVP_EC_gen("P-256");
        Cert = X509_new();
        if (!Key || !Cert)
            return;
        // The field counts from zero, so 2 means X.509 version 3, the version that allows the
        // extension added below.
        X509_set_version(Cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(Cert), 1);
        // Valid from a minute ago, so that rounding of the clock cannot make it not yet valid,
        // until an hour from now.
        X509_gmtime_adj(X509_getm_notBefore(Cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(Cert), 3600);
        X509_set_pubkey(Cert, Key);
        X509_NAME* name = X509_get_subject_name(Cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // The name is a pointer into the certificate, so the entry added above is already in
        // place. Using the same name as issuer makes the certificate its own issuer.
        X509_set_issuer_name(Cert, name);
        // The right address in it: trust is the one thing missing.
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, Cert, Cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* ext =
                X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
            // The certificate takes a copy of the extension, so the original is freed here.
            X509_add_ext(Cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers every field set before it. On failure
        // the certificate is dropped, and the caller's check for null sees it.
        if (X509_sign(Cert, Key, EVP_sha256()) <= 0) {
            X509_free(Cert);
            Cert = nullptr;
        }
    }
    ~T_Self_Signed() {
        X509_free(Cert);
        EVP_PKEY_free(Key);
    }
    // Needs a certificate that was made successfully. The text belongs to the memory BIO, so it is
    // copied into the string before the BIO is freed.
    std::string Pem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, Cert);
        char* data = nullptr;
        long n = BIO_get_mem_data(bio, &data);
        std::string pem(data, static_cast<std::size_t>(n));
        BIO_free(bio);
        return pem;
    }
};

// An https site on loopback that answers every API path and counts what reaches it.
class T_Tls_Site {
public:
    explicit T_Tls_Site(const T_Self_Signed& id) : Server(id.Cert, id.Key) {
        // Runs on the server's own threads, hence the atomic counters. A request gets here only
        // after a completed TLS handshake, so a client that rejects the certificate leaves both
        // counters unchanged.
        Server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            ++Requests;
            if (req.has_header("Authorization"))
                ++With_Credentials;
            res.set_content(R"({"api_version": 1})", "application/json");
        });
    }
    // The thread has to be joined before its object is destroyed, or the program would be
    // terminated. It is not joinable when Start gave up before creating it.
    ~T_Tls_Site() {
        Server.stop();
        if (Thread.joinable())
            Thread.join();
    }
    bool Start() {
        if (!Server.is_valid())
            return false;
        // Binding happens before the thread starts, so the port is known to Base_URL once Start
        // returns; the thread only accepts connections.
        Port = Server.bind_to_any_port("127.0.0.1");
        if (Port <= 0)
            return false;
        Thread = std::thread([this] { Server.listen_after_bind(); });
        // Waits up to 5000 steps of 1 ms, about five seconds, so that the first request does not
        // race the server's start.
        for (int i = 0; i < 5000 && !Server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Server.is_running();
    }
    std::string Base_URL() const { return "https://127.0.0.1:" + std::to_string(Port); }

    std::atomic<int> Requests{0};
    std::atomic<int> With_Credentials{0};

private:
    httplib::SSLServer Server;
    std::thread Thread;
    int Port = 0;
};

} // namespace

TEST_F(Hostile_Site, SelfSignedCertificateIsRefusedBeforeAnythingIsSent) {
    T_Self_Signed id;
    ASSERT_TRUE(id.Key && id.Cert);
    T_Tls_Site tls(id);
    ASSERT_TRUE(tls.Start());
    const std::string url = tls.Base_URL() + "/webapi/get_api_ver/?format=json";

    // The site itself works for a client that trusts its certificate.
    const std::string pem = id.Pem();
    CURL* curl = curl_easy_init();
    // curl keeps its own copy of the certificate text. The cast is needed because the blob's data
    // pointer is not const.
    curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    // The plus sign turns the lambda into a plain function pointer, which a variadic call such as
    // this needs. Returning the full size tells curl the data was taken; without a callback the
    // body would go to standard output.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION,
        +[](char*, std::size_t size, std::size_t n, void*) { return size * n; });
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_cleanup(curl);
    // The baseline for the end of the test: this one request came from the client that trusts the
    // certificate.
    ASSERT_EQ(tls.Requests, 1);

    // The agent's HTTP layer refuses it, and the poll with credentials sends nothing.
    T_Http_Client client(Short_Settings());
    // Credentials are set so that there is something to leak if the request were sent after all.
    client.Set_Credentials(User, Password);
    T_Http_Reply reply;
    std::string error;
    EXPECT_FALSE(client.Get(url, reply, error));
    // The error must name the certificate: a refused connection or a time-out would also make Get
    // fail, but would prove nothing about trust.
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;

    // Points the whole agent at the TLS site, so that the poll, the feed and the update check each
    // have to refuse it too.
    Set_Site_Addresses({tls.Base_URL(), "", tls.Base_URL(), ""});
    Agent();
    EXPECT_EQ(API->Refresh_Notifications(), rr_Failed);
    T_RSS_Reader reader(tls.Base_URL() + Feed_Path);
    EXPECT_EQ(reader.Read_Feed(), rr_Failed);
    std::string message;
    EXPECT_EQ(Check_Update(message), 0);
    // Still the trusting client's single request: none of the four attempts since then got past
    // the handshake.
    EXPECT_EQ(tls.Requests, 1);
    EXPECT_EQ(tls.With_Credentials, 0);
}
