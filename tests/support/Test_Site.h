// A small HTTP server on 127.0.0.1 that plays the site for tests, benchmarks and the demo: users
// with Basic authentication, the web API endpoints, the product feed, the version file, a
// session cookie, and scripted misbehaviour.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class T_Site_Endpoint {
    Api_Version,   // /webapi/get_api_ver/?format=json
    Profile,       // /webapi/get_my_profile/?format=json
    Notifications, // /webapi/notifications/?format=json
    Feed,          // /data_extraction/latest_product/feed/
    Version_File,  // /agent/agentversion.xml
};

enum class T_Site_Fault {
    None,
    Status_204,   // 204 with an empty body
    Status_401,   // 401 whatever the credentials
    Status_500,   // 500 with an HTML body
    Redirect_302, // 302 to Redirect_Target (another port of the test)
    Not_Json,     // 200 with an HTML body
    Json_Object,  // 200 with a JSON object where an array belongs
    Never_Reply,  // reads the request, then answers nothing until the site stops
    Huge,         // 200 streaming Huge_Size bytes of a JSON string
    Drop,         // promises a body, sends part of it, then closes the connection
    Trickle,      // 200 sending one byte a second
    Huge_Chunked, // like Huge, but chunked: the client learns the size only as bytes arrive
    Steady,       // like Huge, but 16 KiB every 50 ms: slow, and never stalling
    Status_304,   // 304 (not modified) whatever the request asked
};

// What the feed's replies say about their version, and what the site makes of a conditional
// request.
enum class T_Site_Validators {
    Both,          // ETag and Last-Modified; 304 when the request names the current version
    Last_Modified, // Last-Modified only (a feed dated by its newest item); 304 likewise
    Ignored,       // ETag and Last-Modified, but If-None-Match and If-Modified-Since are ignored
    None,          // neither, as a site without any caching support
};

struct T_Site_Request {
    T_Site_Endpoint Endpoint;
    std::string Target;        // path and query as received
    std::string Authorization; // the raw header, empty when absent
    std::string User;          // the user it authenticated as, empty when none
    std::string Cookie;        // the raw Cookie header
    std::string User_Agent;
    std::string Accept;
    std::string If_None_Match;
    std::string If_Modified_Since;
    std::string Version; // "HTTP/1.1"
    int Remote_Port = 0; // one value per connection
};

class T_Test_Site {
public:
    T_Test_Site();
    ~T_Test_Site();
    T_Test_Site(const T_Test_Site&) = delete;
    T_Test_Site& operator=(const T_Test_Site&) = delete;

    // Listens on 127.0.0.1 at port (0: a free one) and serves from a thread of its own.
    // Returns the port, or 0 when it cannot listen.
    int Start(int port = 0);
    void Stop();
    int Port() const;
    // "http://127.0.0.1:<port>"
    std::string Base_URL() const;

    // ---- Content (all setters are safe while the site serves) ----
    void Add_User(const std::string& name, const std::string& password);
    // Raw JSON body of the profile reply for a user; default {"nickname":name,"email":...}.
    void Set_Profile(const std::string& user, const std::string& body);
    // Raw body of the notifications reply for a user; default "[]".
    void Set_Notifications(const std::string& user, const std::string& body);
    // Raw body of the version reply; default {"api_version": 1}.
    void Set_Api_Version_Body(const std::string& body);
    void Set_Feed(const std::string& body);
    void Set_Version_File(const std::string& body);
    // Replies that change with every request: each one takes the next body of the list, round
    // and round, in place of the body set above. An empty list returns to that body.
    void Set_Notifications_Rotation(const std::string& user, std::vector<std::string> bodies);
    void Set_Feed_Rotation(std::vector<std::string> bodies);
    // Default Both. Each feed body served gets a version of its own: its ETag is its hash, its
    // Last-Modified the second it was first served (later than every one before it).
    void Set_Feed_Validators(T_Site_Validators validators);

    // The next count requests of an endpoint (count < 0: all of them until changed) misbehave.
    void Set_Fault(T_Site_Endpoint endpoint, T_Site_Fault fault, int count = -1);
    void Set_Redirect_Target(const std::string& url);
    void Set_Huge_Size(std::uint64_t bytes);

    // A slow site: every request, faulty or not, is answered only after this many milliseconds.
    void Set_Delay(int milliseconds);
    // A silent site accepts connections and reads requests, and answers none of them until it
    // speaks again; the requests it held are then answered (after the delay, when there is one).
    void Set_Silent(bool silent);

    // ---- Observations ----
    std::vector<T_Site_Request> Requests() const;
    int Request_Count(T_Site_Endpoint endpoint) const;
    // Feed requests answered with 304 (not modified).
    int Not_Modified_Count() const;
    // Distinct client connections seen so far.
    int Connection_Count() const;
    void Clear_Requests();

private:
    struct T_Impl;
    std::unique_ptr<T_Impl> Impl;
};

// A loopback address where nothing listens: a port the system handed out and took back.
std::string Dead_Address();

// ---- Fixture builders -----------------------------------------------------------------------

struct T_Site_Notification {
    int Id = 0;
    std::string Msg_Txt;
    std::string Sender;
    std::string Created_At;
    std::string Absolute_Url;
};
// A notifications reply body as the site writes it.
std::string Make_Notifications_Json(const std::vector<T_Site_Notification>& items);
// count generated notifications; seed varies their texts.
std::string Make_Notifications_Json(int count, int seed = 0);

struct T_Site_Product {
    std::string Title;
    std::string Link;
    std::string Description;
    std::string Pub_Date;
};
// An RSS 2.0 document with one channel holding the items.
std::string Make_Feed_Xml(const std::vector<T_Site_Product>& items);
std::string Make_Feed_Xml(int count, int seed = 0);

std::string Make_Version_File(const std::string& major, const std::string& minor,
                              const std::string& token);

std::string Json_Escape(const std::string& text);
std::string Xml_Escape(const std::string& text);
