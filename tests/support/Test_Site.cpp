#include "Test_Site.h"

#include "U_PW.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>

#include <arpa/inet.h>
#include <unistd.h>

namespace {

// What the next requests to one endpoint get in place of a normal reply. A positive Count is the
// number of requests still to be hit. Set_Fault stores no plan with a Count of zero.
struct T_Fault_Plan {
    T_Site_Fault Fault = T_Site_Fault::None;
    int Count = 0; // < 0: until changed
};

// Bodies taken in turn, one per request.
struct T_Rotation {
    std::vector<std::string> Bodies;
    std::size_t Next = 0;

    // Null means there is no rotation and the caller serves its fixed body. Otherwise the pointer
    // refers into Bodies and holds only until the rotation is replaced, so it must be used under
    // the same lock. With three bodies Next runs 0, 1, 2, 0.
    const std::string* Take() {
        if (Bodies.empty())
            return nullptr;
        const std::string* body = &Bodies[Next];
        Next = (Next + 1) % Bodies.size();
        return body;
    }
};

struct T_User {
    std::string Password;
    // While this is empty, Serve builds a profile from the user's name.
    std::string Profile;
    // Served only while the rotation has no bodies.
    std::string Notifications = "[]";
    T_Rotation Notifications_Rotation;
};

const char* Path_Of(T_Site_Endpoint e) {
    switch (e) {
    case T_Site_Endpoint::Api_Version:
        return "/webapi/get_api_ver/";
    case T_Site_Endpoint::Profile:
        return "/webapi/get_my_profile/";
    case T_Site_Endpoint::Notifications:
        return "/webapi/notifications/";
    case T_Site_Endpoint::Feed:
        return "/data_extraction/latest_product/feed/";
    case T_Site_Endpoint::Version_File:
        return "/agent/agentversion.xml";
    }
    return "/";
}

// Shuts down the connections this process accepted on port. The server waits for an idle
// keep-alive connection to lapse (up to its keep-alive time-out) before it can stop; a client
// still alive in the test would otherwise hold Stop for that long. shutdown() leaves the
// descriptors to their owner, so nothing is closed under the server's feet.
void Shut_Down_Accepted_Connections(int port) {
    // On Linux this directory has one entry for each open descriptor, which finds the accepted
    // sockets without asking the server for them.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        // atoi gives 0 for "." and "..", so the next test drops them along with the standard
        // streams.
        int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == ::dirfd(dir))
            continue;
        sockaddr_in local{};
        socklen_t size = sizeof local;
        int listening = 0;
        socklen_t flag_size = sizeof listening;
        // getsockname fails for descriptors that are not sockets. An accepted connection has the
        // site's port as its local port, while a client in this same process has it as the remote
        // one, so the client's own socket is left alone.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        // The listening socket has the same local port, but ending it is the business of the
        // server's stop().
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flag_size) == 0 && listening)
            continue;
        ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(dir);
}

// The result has a resolution of one second; time 0 gives "Thu, 01 Jan 1970 00:00:00 GMT". The day
// and month names follow the process locale, so they are English only while that stays "C".
std::string Http_Date(std::time_t time) {
    std::tm utc{};
    ::gmtime_r(&time, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

// Whether an If-None-Match list names etag; weak tags compare as strong ones, as a GET may.
bool Names_Tag(const std::string& list, const std::string& etag) {
    // Trims blanks, then a leading W/, so W/"ab-3" becomes "ab-3" with its quotes kept. A blank
    // entry becomes empty.
    auto strip = [](std::string tag) {
        tag.erase(0, tag.find_first_not_of(" \t"));
        tag.erase(tag.find_last_not_of(" \t") + 1);
        return tag.rfind("W/", 0) == 0 ? tag.substr(2) : tag;
    };
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // For the last tag comma is npos; the length is then larger than what is left, and substr
        // takes the rest of the list.
        const std::string tag = strip(list.substr(start, comma - start));
        if (tag == "*" || tag == strip(etag))
            return true;
        if (comma == std::string::npos)
            return false;
        start = comma + 1;
    }
}

} // namespace

// The state shared by the test thread and the server's threads. Session_Counter is atomic because
// Serve raises it after it has released Lock.
struct T_Test_Site::T_Impl {
    httplib::Server Server;
    std::thread Thread;
    int Port = 0;

    // Mutable so that const readers such as Requests can take it. It is not recursive:
    // Wait_For_Stop, Is_Stopping and Hold lock it themselves and must be called without it.
    mutable std::mutex Lock;
    std::condition_variable Stopping_Cv;
    // Set by Stop and not cleared again, so from then on Hold and Wait_For_Stop return at once.
    bool Stopping = false;

    std::map<std::string, T_User> Users;
    std::string Api_Version_Body = R"({"api_version": 1})";
    std::string Feed = Make_Feed_Xml(0);
    T_Rotation Feed_Rotation;
    // None sends no validators, Last_Modified sends the date alone, and Ignored sends both but
    // still answers in full.
    T_Site_Validators Feed_Validators = T_Site_Validators::Both;
    // The version of the feed body served last.
    std::uint32_t Feed_Hash = 0;
    // Zero until a feed has gone out with validators; that makes the first one take a date
    // whatever its hash is.
    std::time_t Feed_Modified = 0;
    // Counts the 304 replies decided by Serve_Feed, not those forced by the Status_304 fault.
    int Not_Modified = 0;
    std::string Version_File = Make_Version_File("0", "0", "");
    std::map<T_Site_Endpoint, T_Fault_Plan> Faults;
    std::string Redirect_Target = "http://127.0.0.1:9/";
    // 64 MiB, which is 67,108,864 bytes.
    std::uint64_t Huge_Size = 64ull * 1024 * 1024;
    int Delay_Ms = 0;
    bool Silent = false;
    // Wakes the requests held by the delay or the silence: the site speaks again, or stops.
    std::condition_variable Speak_Cv;
    std::vector<T_Site_Request> Log;
    std::atomic<int> Session_Counter{0};

    // Takes the fault planned for the next request of an endpoint.
    T_Site_Fault Take_Fault(T_Site_Endpoint e) {
        // Changes Faults, so it must run under Lock.
        auto it = Faults.find(e);
        if (it == Faults.end() || it->second.Fault == T_Site_Fault::None)
            return T_Site_Fault::None;
        // Copied first, because the erase below destroys the plan.
        T_Site_Fault f = it->second.Fault;
        // With a Count of 2 the first call leaves 1, and the second reaches 0 and removes the
        // plan. A negative Count is not touched and lasts until Set_Fault is called again.
        if (it->second.Count > 0 && --it->second.Count == 0)
            Faults.erase(it);
        return f;
    }

    // The user the Basic credentials name, when they match; empty otherwise.
    std::string Authenticate(const httplib::Request& req) {
        // Reads Users, so it must run under Lock.
        std::string header = req.get_header_value("Authorization");
        if (header.rfind("Basic ", 0) != 0)
            return {};
        std::string pair = Base64_Decode(header.substr(6));
        // The first colon separates the two, so a password may contain colons: "ann:a:b" is user
        // ann with password "a:b".
        auto colon = pair.find(':');
        if (colon == std::string::npos)
            return {};
        std::string user = pair.substr(0, colon), password = pair.substr(colon + 1);
        auto it = Users.find(user);
        return it != Users.end() && it->second.Password == password ? user : std::string{};
    }

    // A sleep that Stop can cut short. The predicate also covers a Stop that came before the wait
    // began, and Lock is free while the thread waits.
    void Wait_For_Stop(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> guard(Lock);
        Stopping_Cv.wait_for(guard, limit, [&] { return Stopping; });
    }

    // Applies a fault to the response; true when the fault has produced the whole reply.
    bool Apply_Fault(T_Site_Fault fault, httplib::Response& res) {
        // Runs without Lock, so a case that reads a setting locks for itself, and the cases that
        // wait can call Wait_For_Stop.
        switch (fault) {
        case T_Site_Fault::None:
            return false;
        case T_Site_Fault::Status_204:
            res.status = 204;
            return true;
        case T_Site_Fault::Status_401:
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"site\"");
            // JSON, as the site's own refusal: a client must go by the status, not the body.
            res.set_content(R"({"detail": "Invalid username/password."})", "application/json");
            return true;
        case T_Site_Fault::Status_500:
            res.status = 500;
            res.set_content("<html><body>Server Error (500)</body></html>", "text/html");
            return true;
        case T_Site_Fault::Redirect_302: {
            std::lock_guard<std::mutex> guard(Lock);
            res.status = 302;
            res.set_header("Location", Redirect_Target);
            return true;
        }
        // The status says success, so only the content type or the body shows that this is no API
        // answer.
        case T_Site_Fault::Not_Json:
            res.status = 200;
            res.set_content("<html><body>Maintenance</body></html>", "text/html");
            return true;
        // Valid JSON of the wrong shape for a client that expects an array.
        case T_Site_Fault::Json_Object:
            res.status = 200;
            res.set_content(R"({"detail": "not an array"})", "application/json");
            return true;
        // Gives an empty list after two minutes, or as soon as the site stops.
        case T_Site_Fault::Never_Reply:
            Wait_For_Stop(std::chrono::seconds(120));
            res.status = 200;
            res.set_content("[]", "application/json");
            return true;
        // Both announce Huge_Size as the length and differ in pace. Huge hands over up to 64 KiB
        // per call without a pause; Steady waits 50 ms and hands over at most 16 KiB, so it stays
        // below some 320 KiB a second.
        case T_Site_Fault::Huge:
        case T_Site_Fault::Steady: {
            std::uint64_t size;
            {
                // Read now, because the provider runs only after this function has returned; a
                // later Set_Huge_Size leaves this reply as it is.
                std::lock_guard<std::mutex> guard(Lock);
                size = Huge_Size;
            }
            const bool steady = fault == T_Site_Fault::Steady;
            res.status = 200;
            res.set_content_provider(
                size, "application/json",
                [this, steady](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    static const std::string block(64 * 1024, 'x');
                    if (steady)
                        Wait_For_Stop(std::chrono::milliseconds(50));
                    // Returning false ends the transfer, so Stop need not wait for the remaining
                    // bytes.
                    if (Is_Stopping())
                        return false;
                    const std::size_t most = steady ? 16 * 1024 : block.size();
                    std::string chunk = offset == 0 ? "\"" : "";
                    // The body is one JSON string that is opened and never closed. The quote
                    // counts towards the chunk: the first full block is 1 quote and 65,535
                    // letters. Staying within length keeps the total at the announced size.
                    chunk += block.substr(0, std::min(length, most) - chunk.size());
                    return sink.write(chunk.data(), chunk.size());
                });
            return true;
        }
        // As Huge, but no length is announced, so the client learns the size only by reading.
        case T_Site_Fault::Huge_Chunked: {
            std::uint64_t size;
            {
                std::lock_guard<std::mutex> guard(Lock);
                size = Huge_Size;
            }
            res.status = 200;
            res.set_chunked_content_provider(
                "application/json", [this, size](std::size_t offset, httplib::DataSink& sink) {
                    static const std::string block(64 * 1024, 'x');
                    if (Is_Stopping())
                        return false;
                    // done() sends the closing chunk. With a size of 100,000 the calls write
                    // 65,536 and 34,464 bytes, and the third call ends the body.
                    if (offset >= size) {
                        sink.done();
                        return true;
                    }
                    std::string chunk = offset == 0 ? "\"" : "";
                    std::size_t want = static_cast<std::size_t>(
                        std::min<std::uint64_t>(size - offset, block.size()));
                    chunk += block.substr(0, want - chunk.size());
                    return sink.write(chunk.data(), chunk.size());
                });
            return true;
        }
        // Sent whether or not the request was conditional.
        case T_Site_Fault::Status_304:
            res.status = 304;
            return true;
        // Announces 1000 bytes and delivers 7, so the client sees the connection end in mid-body.
        case T_Site_Fault::Drop:
            res.status = 200;
            res.set_content_provider(
                1000, "application/json",
                [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset > 0)
                        return false; // closes the connection with the body unfinished
                    return sink.write("[{\"id\":", 7);
                });
            return true;
        // One blank a second, 100 in all: the client keeps receiving something, so a time-out on
        // single reads of more than a second does not fire, yet the reply takes well over a
        // minute.
        case T_Site_Fault::Trickle:
            res.status = 200;
            res.set_content_provider(100, "application/json",
                                     [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         Wait_For_Stop(std::chrono::seconds(1));
                                         if (Is_Stopping())
                                             return false;
                                         return sink.write(" ", 1);
                                     });
            return true;
        }
        return false;
    }

    // The request has arrived and is logged; its answer waits for the delay, then for as long as
    // the site stays silent. A site that stops lets every held request go.
    void Hold() {
        std::unique_lock<std::mutex> guard(Lock);
        // The delay is read once, so a later Set_Delay does not affect a request that is already
        // waiting.
        const auto delay_ends =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(Delay_Ms);
        // The predicate leaves Silent out, so a notification from Set_Silent does not shorten the
        // delay. With a delay of 0 the deadline has already passed and the wait ends at once.
        Speak_Cv.wait_until(guard, delay_ends, [&] { return Stopping; });
        // As Never_Reply: a client long gone must not hold a server thread for ever.
        Speak_Cv.wait_for(guard, std::chrono::seconds(120), [&] { return Stopping || !Silent; });
    }

    bool Is_Stopping() {
        std::lock_guard<std::mutex> guard(Lock);
        return Stopping;
    }

    // Under Lock.
    void Serve_Feed(const std::string& body, const httplib::Request& req, httplib::Response& res) {
        if (Feed_Validators != T_Site_Validators::None) {
            // A version is told by the hash of its body, so the same text served again keeps its
            // date. A new one is dated at least a second after the last: two versions served
            // within second 1000 get 1000 and 1001, which Last-Modified could not tell apart
            // otherwise.
            if (const std::uint32_t hash = FNV1a_Hash(body); hash != Feed_Hash || !Feed_Modified) {
                Feed_Hash = hash;
                Feed_Modified = std::max(std::time(nullptr), Feed_Modified + 1);
            }
            char etag[32];
            // The hash and the body's length, both in hexadecimal: hash 1a2b with 256 bytes gives
            // "00001a2b-100", quotes included. The longest tag has 27 characters and fits the
            // buffer.
            std::snprintf(etag, sizeof etag, "\"%08x-%zx\"", Feed_Hash, body.size());
            const std::string last_modified = Http_Date(Feed_Modified);
            const bool with_etag = Feed_Validators != T_Site_Validators::Last_Modified;
            if (with_etag)
                res.set_header("ETag", etag);
            res.set_header("Last-Modified", last_modified);
            // If-None-Match, when there is one, decides alone. The date must be the one the
            // site gave: every version has a later one.
            bool not_modified = false;
            if (Feed_Validators != T_Site_Validators::Ignored) {
                if (with_etag && req.has_header("If-None-Match"))
                    not_modified = Names_Tag(req.get_header_value("If-None-Match"), etag);
                else if (req.has_header("If-Modified-Since"))
                    not_modified = req.get_header_value("If-Modified-Since") == last_modified;
            }
            if (not_modified) {
                ++Not_Modified;
                res.status = 304;
                return;
            }
        }
        res.set_content(body, "application/rss+xml; charset=utf-8");
    }

    void Serve(T_Site_Endpoint e, const httplib::Request& req, httplib::Response& res) {
        T_Site_Fault fault;
        std::string user;
        {
            // Logging and taking the fault share one locked step, so a fault with a count of 1
            // goes to the first request logged for that endpoint. Since this comes before Hold, a
            // fault set during the wait applies to later requests only.
            std::lock_guard<std::mutex> guard(Lock);
            user = Authenticate(req);
            T_Site_Request r;
            r.Endpoint = e;
            r.Target = req.target;
            r.Authorization = req.get_header_value("Authorization");
            // Empty when the credentials are absent or do not match; the request is logged all the
            // same.
            r.User = user;
            r.Cookie = req.get_header_value("Cookie");
            r.User_Agent = req.get_header_value("User-Agent");
            r.Accept = req.get_header_value("Accept");
            r.If_None_Match = req.get_header_value("If-None-Match");
            r.If_Modified_Since = req.get_header_value("If-Modified-Since");
            r.Version = req.version;
            // Connection_Count tells connections apart by this port.
            r.Remote_Port = req.remote_port;
            Log.push_back(std::move(r));
            fault = Take_Fault(e);
        }
        // Must be called without Lock, which it takes itself; it frees the lock while waiting, so
        // other requests can still be logged.
        Hold();
        // A session cookie, as the real site sets one: the client should send it back.
        if (req.get_header_value("Cookie").find("sessionid=") == std::string::npos)
            res.set_header("Set-Cookie", "sessionid=s" + std::to_string(++Session_Counter) +
                                             "; Path=/; HttpOnly");
        // Faults come before the checks of format and credentials, so a planned 500 reaches a
        // request without credentials too. The session cookie is already set by then.
        if (Apply_Fault(fault, res))
            return;

        // The feed and the version file need neither the format parameter nor credentials.
        bool api = e == T_Site_Endpoint::Api_Version || e == T_Site_Endpoint::Profile ||
                   e == T_Site_Endpoint::Notifications;
        if (api) {
            // Checked before the credentials, so a request that fails both gets 404 rather than
            // 401.
            if (req.get_param_value("format") != "json") {
                res.status = 404;
                res.set_content("<html>Not found</html>", "text/html");
                return;
            }
            if (user.empty()) {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"site\"");
                res.set_content(R"({"detail": "Invalid username/password."})", "application/json");
                return;
            }
        }
        // Kept to the end, because a body taken from a rotation is a pointer that a setter could
        // invalidate. The bodies are read only now, after Hold, so a body set while a request was
        // held is the one it gets.
        std::lock_guard<std::mutex> guard(Lock);
        res.status = 200;
        switch (e) {
        case T_Site_Endpoint::Api_Version:
            res.set_content(Api_Version_Body, "application/json");
            break;
        case T_Site_Endpoint::Profile: {
            // The entry exists: Authenticate found this name, and no method removes users.
            const T_User& u = Users[user];
            res.set_content(!u.Profile.empty()
                                ? u.Profile
                                : "{\"nickname\": \"" + Json_Escape(user) + "\", \"email\": \"" +
                                      Json_Escape(user) + "@fennatrope.example\"}",
                            "application/json");
            break;
        }
        case T_Site_Endpoint::Notifications: {
            T_User& u = Users[user];
            // Each answered request moves the rotation on, while a request that met a fault has
            // returned earlier and uses up no body.
            const std::string* next = u.Notifications_Rotation.Take();
            res.set_content(next ? *next : u.Notifications, "application/json");
            break;
        }
        case T_Site_Endpoint::Feed: {
            // The turn is used up even when Serve_Feed then answers 304.
            const std::string* next = Feed_Rotation.Take();
            Serve_Feed(next ? *next : Feed, req, res);
            break;
        }
        case T_Site_Endpoint::Version_File:
            res.set_content(Version_File, "application/xml");
            break;
        }
    }
};

T_Test_Site::T_Test_Site() : Impl(std::make_unique<T_Impl>()) {
    auto& s = Impl->Server;
    for (T_Site_Endpoint e :
         {T_Site_Endpoint::Api_Version, T_Site_Endpoint::Profile, T_Site_Endpoint::Notifications,
          T_Site_Endpoint::Feed, T_Site_Endpoint::Version_File}) {
        // The handler runs on a server thread and keeps this, so the object must stay where it is
        // until Stop has joined. The endpoint is captured by value because the loop variable is
        // gone by then.
        s.Get(Path_Of(e), [this, e](const httplib::Request& req, httplib::Response& res) {
            Impl->Serve(e, req, res);
        });
    }
    // One connection should carry a whole run of polls, as a real site's keep-alive allows.
    s.set_keep_alive_max_count(100000);
    // Without it a reply's header and body writes meet the client's delayed ACK, and every
    // request on a reused connection waits some 40 ms.
    s.set_tcp_nodelay(true);
    // In seconds. A client may pause for up to two minutes between polls and keep its connection.
    s.set_keep_alive_timeout(120);
    s.set_read_timeout(60);
    s.set_write_timeout(60);
}

T_Test_Site::~T_Test_Site() {
    // Destroying a std::thread that is still joinable ends the program, so the thread has to be
    // joined first.
    Stop();
}

// Port 0 asks for any free port. Returns the port in use, or 0 when binding fails; no thread is
// started then.
int T_Test_Site::Start(int port) {
    auto& s = Impl->Server;
    if (port == 0)
        port = s.bind_to_any_port("127.0.0.1");
    else if (!s.bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0)
        return 0;
    Impl->Port = port;
    // Binding was done on the calling thread, so its failure could be returned; only the accept
    // loop runs on the new thread.
    Impl->Thread = std::thread([this] { Impl->Server.listen_after_bind(); });
    // A stop() that comes before the accept loop runs is lost, and Stop() would then wait for
    // ever; so Start returns only once the site accepts connections.
    for (int i = 0; i < 5000 && !s.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

void T_Test_Site::Stop() {
    // Nothing to do before a successful Start or on a second call, which lets the destructor
    // follow an explicit Stop.
    if (!Impl->Thread.joinable())
        return;
    {
        // Set under Lock, so a waiter cannot test the flag just before the change and then miss
        // the notification.
        std::lock_guard<std::mutex> guard(Impl->Lock);
        Impl->Stopping = true;
    }
    Impl->Stopping_Cv.notify_all();
    Impl->Speak_Cv.notify_all();
    Impl->Server.stop();
    // Comes after stop(), which ends the accepting of new connections, and before join(), which
    // would otherwise wait for idle ones to lapse.
    Shut_Down_Accepted_Connections(Impl->Port);
    Impl->Thread.join();
}

int T_Test_Site::Port() const {
    return Impl->Port;
}

std::string T_Test_Site::Base_URL() const {
    // Has no trailing slash, so a path can be appended directly. The port is 0 until Start has
    // succeeded.
    return "http://127.0.0.1:" + std::to_string(Impl->Port);
}

void T_Test_Site::Add_User(const std::string& name, const std::string& password) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // For a name already present this changes the password and keeps the profile and
    // notifications.
    Impl->Users[name].Password = password;
}

void T_Test_Site::Set_Profile(const std::string& user, const std::string& body) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // A user not yet added is created here with an empty password; a later Add_User sets the
    // password and keeps this body.
    Impl->Users[user].Profile = body;
}

void T_Test_Site::Set_Notifications(const std::string& user, const std::string& body) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // Not served while the user has a rotation with bodies in it.
    Impl->Users[user].Notifications = body;
}

void T_Test_Site::Set_Api_Version_Body(const std::string& body) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    Impl->Api_Version_Body = body;
}

void T_Test_Site::Set_Feed(const std::string& body) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // Not served while a feed rotation has bodies. No date is set here: Serve_Feed notices the new
    // text by its hash.
    Impl->Feed = body;
}

void T_Test_Site::Set_Notifications_Rotation(const std::string& user,
                                             std::vector<std::string> bodies) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // Starts again at the first body. An empty vector ends the rotation and brings back the fixed
    // body.
    Impl->Users[user].Notifications_Rotation = {std::move(bodies), 0};
}

void T_Test_Site::Set_Feed_Rotation(std::vector<std::string> bodies) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    Impl->Feed_Rotation = {std::move(bodies), 0};
}

void T_Test_Site::Set_Feed_Validators(T_Site_Validators validators) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    Impl->Feed_Validators = validators;
}

void T_Test_Site::Set_Version_File(const std::string& body) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    Impl->Version_File = body;
}

void T_Test_Site::Set_Fault(T_Site_Endpoint endpoint, T_Site_Fault fault, int count) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // None or a count of 0 clears the plan, and a negative count keeps the fault until the next
    // call. A new plan replaces the old one with whatever was left of its count.
    if (fault == T_Site_Fault::None || count == 0)
        Impl->Faults.erase(endpoint);
    else
        Impl->Faults[endpoint] = {fault, count};
}

void T_Test_Site::Set_Redirect_Target(const std::string& url) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    Impl->Redirect_Target = url;
}

void T_Test_Site::Set_Huge_Size(std::uint64_t bytes) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    Impl->Huge_Size = bytes;
}

void T_Test_Site::Set_Delay(int milliseconds) {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // A negative delay counts as none.
    Impl->Delay_Ms = std::max(0, milliseconds);
}

void T_Test_Site::Set_Silent(bool silent) {
    {
        std::lock_guard<std::mutex> guard(Impl->Lock);
        Impl->Silent = silent;
    }
    // Going silent notifies as well; the requests that wake test the condition again and keep
    // waiting.
    Impl->Speak_Cv.notify_all();
}

std::vector<T_Site_Request> T_Test_Site::Requests() const {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // A copy, so the caller can walk through it while the server goes on logging.
    return Impl->Log;
}

int T_Test_Site::Request_Count(T_Site_Endpoint endpoint) const {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    int n = 0;
    for (const auto& r : Impl->Log)
        n += r.Endpoint == endpoint;
    return n;
}

int T_Test_Site::Not_Modified_Count() const {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    return Impl->Not_Modified;
}

int T_Test_Site::Connection_Count() const {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // Distinct client ports in the log: three requests from port 40001 and one from 40002 give 2.
    // A connection that carried no logged request is not seen, and Clear_Requests starts the count
    // afresh.
    std::set<int> ports;
    for (const auto& r : Impl->Log)
        ports.insert(r.Remote_Port);
    return static_cast<int>(ports.size());
}

void T_Test_Site::Clear_Requests() {
    std::lock_guard<std::mutex> guard(Impl->Lock);
    // Clears the log only; the count of 304 replies and the planned faults stay.
    Impl->Log.clear();
}

// Binding with port 0 makes the kernel pick a free port. The socket is closed without ever
// listening, so a connection to the address is refused as long as nothing else takes that port.
std::string Dead_Address() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return "http://127.0.0.1:" + std::to_string(port);
}

// ---- Fixture builders -----------------------------------------------------------------------

std::string Json_Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    // Unsigned, so the bytes of UTF-8 sequences count as 128 and above and pass unchanged. As
    // negative values they would fall under the test for control characters.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

// Each input character is handled once, so the ampersand of an entity is not escaped again: a<b
// gives a&lt;b. Apostrophes stay, so the result suits element text and attributes in double
// quotes.
std::string Xml_Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Keeps the order of the items; an empty vector gives "[]". The sender's id is derived from the
// item's: notification 5 has sender 1005.
std::string Make_Notifications_Json(const std::vector<T_Site_Notification>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& n = items[i];
        if (i)
            out += ", ";
        out += "{\"id\": " + std::to_string(n.Id) + ", \"url\": \"/webapi/notifications/" +
               std::to_string(n.Id) + "/\", \"created_at\": \"" + Json_Escape(n.Created_At) +
               "\", \"sender_user\": {\"id\": " + std::to_string(1000 + n.Id) +
               ", \"username\": \"" + Json_Escape(n.Sender) + "\"}, \"msg_txt\": \"" +
               Json_Escape(n.Msg_Txt) + "\", \"absolute_url\": \"" + Json_Escape(n.Absolute_Url) +
               "\", \"is_read\": false}";
    }
    return out + "]";
}

// Ids run from count down to 1. The seed changes texts and dates but not the ids, so two seeds
// give the same notifications with different contents. count must not be negative, as it becomes
// an unsigned size.
std::string Make_Notifications_Json(int count, int seed) {
    std::vector<T_Site_Notification> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        int id = count - i;
        char date[32];
        // The remainders keep each field in range for a seed of 0 or more, with days from 1 to 28.
        // Id 3 with seed 0 gives "2026-12-04 21:39".
        std::snprintf(date, sizeof date, "2026-12-%02d %02d:%02d", 1 + (id + seed) % 28,
                      (id * 7) % 24, (id * 13 + seed) % 60);
        items.push_back({id,
                         "Message " + std::to_string(id) + " (" + std::to_string(seed) +
                             "): your product was reviewed",
                         "sender" + std::to_string(id % 17), date,
                         "https://fennatrope.example/notifications/" + std::to_string(id) + "/"});
    }
    return Make_Notifications_Json(items);
}

// Texts are escaped here, so callers pass them plain. An empty vector gives a channel without
// items.
std::string Make_Feed_Xml(const std::vector<T_Site_Product>& items) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
                      "<title>Latest products</title><link>https://fennatrope.example/</link>"
                      "<description>New and modified products</description>";
    for (const auto& p : items) {
        out += "<item><title>" + Xml_Escape(p.Title) + "</title><link>" + Xml_Escape(p.Link) +
               "</link><description>" + Xml_Escape(p.Description) + "</description><pubDate>" +
               Xml_Escape(p.Pub_Date) + "</pubDate></item>";
    }
    return out + "</channel></rss>\n";
}

std::string Make_Feed_Xml(int count, int seed) {
    std::vector<T_Site_Product> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Here the seed shifts the ids: a count of 2 gives products 2 and 1 with seed 0, and 3 and
        // 2 with seed 1. Raising the seed by one thus puts a new product in front and drops the
        // oldest.
        int id = count - i + seed;
        char date[64];
        std::snprintf(date, sizeof date, "Tue, %02d Dec 2026 %02d:%02d:00 +0000", 1 + id % 28,
                      id % 24, (id * 7) % 60);
        items.push_back({"Product " + std::to_string(id),
                         "https://fennatrope.example/products/" + std::to_string(id) + "/",
                         "Description of product " + std::to_string(id), date});
    }
    return Make_Feed_Xml(items);
}

// The three values go in without Xml_Escape, so they must already be valid as XML text wherever
// the file is meant to parse.
std::string Make_Version_File(const std::string& major, const std::string& minor,
                              const std::string& token) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AGENT_VERSION><MAJOR>" + major +
           "</MAJOR><MINOR>" + minor + "</MINOR><VALIDATE_XML>" + token +
           "</VALIDATE_XML></AGENT_VERSION>\n";
}
