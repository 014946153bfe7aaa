// The HTTP layer on an event loop: exchanges that wait without blocking, abandoning one, and the
// proxy rule for loopback. The loop here is a small poll() loop of the test's own; the desktop
// shell gives the layer Qt's.

#include "U_Event_Loop.h"
#include "U_Http.h"
#include "U_Task.h"

#include "Test_Site.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Callbacks run only inside Run_Until, on the test's own thread. Watches and timers enter
// themselves in the two maps below and leave them in their destructors through a reference to the
// loop, so the loop has to outlive them all.
class T_Poll_Loop : public T_Event_Loop {
public:
    std::unique_ptr<T_Socket_Watch>
    Watch_Socket(int fd, std::function<void(int, unsigned)> ready) override {
        return std::make_unique<T_Watch>(*this, fd, std::move(ready));
    }
    std::unique_ptr<T_Timer> Make_Timer(std::function<void()> fired) override {
        return std::make_unique<T_Poll_Timer>(*this, std::move(fired));
    }

    // Runs until done() holds or the time is up; false on the time-out.
    bool Run_Until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() >= end)
                return false;
            // The time left caps the poll, so a loop with no sockets or timers still comes back
            // for the time-out. Less than a millisecond is cut to 0, which polls without waiting.
            Run_Once(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
        }
        return true;
    }

private:
    struct T_Watch : T_Socket_Watch {
        T_Watch(T_Poll_Loop& loop, int fd, std::function<void(int, unsigned)> ready)
            : Loop(loop), Fd(fd) {
            // Events start at 0: the descriptor is registered, but not polled until Set_Events
            // asks for something.
            Loop.Watches[Fd] = {0, std::move(ready)};
        }
        ~T_Watch() override { Loop.Watches.erase(Fd); }
        void Set_Events(unsigned events) override { Loop.Watches[Fd].Events = events; }
        T_Poll_Loop& Loop;
        int Fd;
    };
    struct T_Poll_Timer : T_Timer {
        T_Poll_Timer(T_Poll_Loop& loop, std::function<void()> fired)
            : Loop(loop), Fired(std::move(fired)) {}
        ~T_Poll_Timer() override { Loop.Timers.erase(this); }
        // Starting a running timer replaces its due time, as the map holds one entry per timer.
        void Start(long ms) override {
            Loop.Timers[this] = Clock::now() + std::chrono::milliseconds(ms);
        }
        void Stop() override { Loop.Timers.erase(this); }
        T_Poll_Loop& Loop;
        std::function<void()> Fired;
    };
    struct T_Watched {
        unsigned Events = 0;
        std::function<void(int, unsigned)> Ready;
    };

    // One turn: poll, call the ready sockets, then the due timers. With 200 ms left and a timer
    // due in 50 ms, the poll waits at most 50. An overdue timer gives 0 and not a negative wait,
    // which poll() would take as endless.
    void Run_Once(std::chrono::milliseconds limit) {
        auto wait = limit;
        for (const auto& [timer, due] : Timers)
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::max(due - Clock::now(), Clock::duration::zero())));
        std::vector<pollfd> fds;
        for (const auto& [fd, w] : Watches)
            if (w.Events)
                fds.push_back({fd,
                               static_cast<short>((w.Events & ev_Read ? POLLIN : 0) |
                                                  (w.Events & ev_Write ? POLLOUT : 0)),
                               0});
        ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        for (const pollfd& p : fds) {
            // A hang-up or an error counts as readable, so the callback hears of a broken
            // connection even if it asked only to write.
            unsigned ready = (p.revents & (POLLIN | POLLHUP | POLLERR) ? ev_Read : 0u) |
                             (p.revents & POLLOUT ? ev_Write : 0u);
            // Looked up again, since a callback earlier in this round may have removed the watch.
            auto w = Watches.find(p.fd);
            if (ready && w != Watches.end()) {
                // Called through a copy: the callback may destroy its own watch, and the stored
                // function with it.
                auto call = w->second.Ready;
                call(p.fd, ready);
            }
        }
        for (auto t = Timers.begin(); t != Timers.end();) {
            if (t->second <= Clock::now()) {
                T_Poll_Timer* timer = t->first;
                // Taken out before the call, so a timer fires once per Start and its callback can
                // start it again.
                Timers.erase(t);
                auto fired = timer->Fired;
                fired();
                // The callback may have started, stopped or destroyed other timers, so the scan
                // begins again instead of using an iterator that may be gone.
                t = Timers.begin();
            } else {
                ++t;
            }
        }
    }

    std::map<int, T_Watched> Watches;
    std::map<T_Poll_Timer*, Clock::time_point> Timers;
};

const std::string Version_Path = "/webapi/get_api_ver/?format=json";
const std::string Feed_Path = "/data_extraction/latest_product/feed/";

// The tests build their clients as locals on &Loop, so each client is destroyed before the loop it
// uses.
class Http_Loop_Test : public ::testing::Test {
protected:
    T_Test_Site Site;
    T_Poll_Loop Loop;
    // A fatal failure in SetUp keeps the test body from running without a site.
    void SetUp() override { ASSERT_NE(Site.Start(), 0); }
    std::string Url(const std::string& path) const { return Site.Base_URL() + path; }
};

// The addresses are taken by value so that they live in the coroutine's frame across the waits;
// client and done are references and must outlive the task. The second fetch runs even if the
// first failed, so done reaches 2 either way, and the first failure is the one returned.
T_Task<T_Http_Result> Fetch_Twice(T_Http_Client& client, std::string first, std::string second,
                                  int& done) {
    T_Http_Client::T_Fetch a = client.Fetch(first);
    T_Http_Result one = co_await a;
    ++done;
    T_Http_Client::T_Fetch b = client.Fetch(second);
    T_Http_Result two = co_await b;
    ++done;
    co_return one.Ok ? two : one;
}

// Sets an environment variable for the life of the object.
class T_Env {
public:
    // Keeps a copy of the old value, because setenv may invalidate what getenv returned. A null
    // value unsets the variable. Only the pointer to the name is kept, so the name must outlive
    // the object.
    T_Env(const char* name, const char* value) : Name(name) {
        if (const char* old = std::getenv(name))
            Old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~T_Env() {
        if (Old)
            ::setenv(Name, Old->c_str(), 1);
        else
            ::unsetenv(Name);
    }

private:
    const char* Name;
    // Empty if the variable was not set before; the destructor then unsets it instead of leaving
    // an empty value.
    std::optional<std::string> Old;
};

} // namespace

TEST_F(Http_Loop_Test, ACoroutineWaitsForEachReplyWithoutBlocking) {
    T_Http_Client client({}, &Loop);
    int done = 0;
    // The coroutine runs up to its first wait inside this call; the rest of it runs from
    // Run_Until.
    T_Task<T_Http_Result> task = Fetch_Twice(client, Url(Version_Path), Url(Feed_Path), done);
    // Nothing has been answered yet: the caller got its task back at once.
    EXPECT_FALSE(task.Done());
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(Loop.Run_Until([&] { return task.Done(); }, std::chrono::seconds(10)));
    T_Http_Result result = task.Result();
    ASSERT_TRUE(result.Ok) << result.Failure.Detail;
    EXPECT_EQ(result.Reply.Status, 200);
    EXPECT_EQ(done, 2);
    // Both on one kept-alive connection.
    EXPECT_EQ(Site.Connection_Count(), 1);
}

// The order matters: the exchange must still be open when the second one is refused and when
// Cancel comes, and the loop must run afterwards to give a late callback its chance.
TEST_F(Http_Loop_Test, AnAbandonedExchangeNeverCallsBackAndTheClientGoesOn) {
    Site.Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Never_Reply, 1);
    T_Http_Client client({}, &Loop);
    bool called = false;
    client.Start(Url(Feed_Path), [&](T_Http_Result) { called = true; });
    EXPECT_TRUE(client.Busy());
    // A second exchange meanwhile is refused at once.
    std::optional<T_Http_Result> refused;
    client.Start(Url(Version_Path), [&](T_Http_Result r) { refused = std::move(r); });
    // No turn of the loop has run since Start, so the refusal must have called back from within
    // Start itself.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->Ok);
    // A condition that never holds just runs the loop for 200 ms, so the exchange is cancelled
    // while under way.
    Loop.Run_Until([] { return false; }, std::chrono::milliseconds(200));
    client.Cancel();
    EXPECT_FALSE(client.Busy());
    std::optional<T_Http_Result> next;
    client.Start(Url(Version_Path), [&](T_Http_Result r) { next = std::move(r); });
    ASSERT_TRUE(Loop.Run_Until([&] { return next.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(next->Ok);
    // Checked last, after the loop has also served the next exchange. The callback refers to a
    // local, so a late call would set this flag.
    EXPECT_FALSE(called);
}

// The inner block ends while the coroutine waits for its first reply. Destroying the task destroys
// the frame and the fetch in it, which must leave the client free for another exchange.
TEST_F(Http_Loop_Test, DestroyingASuspendedCoroutineAbandonsItsExchange) {
    Site.Set_Fault(T_Site_Endpoint::Api_Version, T_Site_Fault::Never_Reply, 1);
    T_Http_Client client({}, &Loop);
    int done = 0;
    {
        T_Task<T_Http_Result> task = Fetch_Twice(client, Url(Version_Path), Url(Feed_Path), done);
        Loop.Run_Until([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_TRUE(client.Busy());
    }
    EXPECT_FALSE(client.Busy());
    EXPECT_EQ(done, 0);
    int again = 0;
    // Asks for the same path that got no reply before, with a counter of its own, to show that the
    // client still works.
    T_Task<T_Http_Result> task = Fetch_Twice(client, Url(Version_Path), Url(Feed_Path), again);
    ASSERT_TRUE(Loop.Run_Until([&] { return task.Done(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(task.Result().Ok);
}

TEST_F(Http_Loop_Test, FailuresCarryTheirKind) {
    struct T_Case {
        const char* Name;
        std::string Url;
        T_Failure_Kind Kind;
    } cases[] = {
        {"refused", Dead_Address() + Feed_Path, T_Failure_Kind::Refused},
        {"not resolved", "http://no-such-host.invalid/", T_Failure_Kind::Not_Resolved},
    };
    for (const T_Case& c : cases) {
        SCOPED_TRACE(c.Name);
        T_Http_Client client({}, &Loop);
        std::optional<T_Http_Result> result;
        client.Start(c.Url, [&](T_Http_Result r) { result = std::move(r); });
        ASSERT_TRUE(Loop.Run_Until([&] { return result.has_value(); }, std::chrono::seconds(10)));
        EXPECT_FALSE(result->Ok);
        EXPECT_EQ(result->Failure.Kind, c.Kind) << result->Failure.Detail;
    }
}

// The client gets no loop here, and Get returns only with the outcome. The proxy variables are set
// before the clients are made.
TEST(Http_Proxy, LoopbackNeverGoesThroughAProxy) {
    T_Test_Site site;
    ASSERT_NE(site.Start(), 0);
    // The proxy: a listening socket that counts who connects to it.
    int proxy = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(proxy, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0, so the kernel picks a free one; getsockname then tells which.
    ASSERT_EQ(::bind(proxy, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(proxy, 8), 0);
    ASSERT_EQ(::getsockname(proxy, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string proxy_url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // Connections complete in the listen queue without an accept, so they can be counted
    // afterwards. Counting also empties the queue: each call reports only what came since the last
    // one.
    auto connections = [proxy] {
        int count = 0;
        for (int c; (c = ::accept(proxy, nullptr, nullptr)) >= 0; ++count)
            ::close(c);
        return count;
    };

    // Both spellings are cleared, so an exemption for loopback can't come from the environment of
    // the test run.
    T_Env no_proxy("no_proxy", nullptr);
    T_Env no_proxy_upper("NO_PROXY", nullptr);
    T_Env http_proxy("http_proxy", proxy_url.c_str());
    for (const std::string& host : {std::string("127.0.0.1"), std::string("localhost")}) {
        SCOPED_TRACE(host);
        T_Http_Settings settings;
        settings.Total_Timeout_Ms = 3000;
        T_Http_Client client(settings);
        T_Http_Reply reply;
        std::string error;
        const std::string url = "http://" + host + ":" + std::to_string(site.Port()) + Feed_Path;
        ASSERT_TRUE(client.Get(url, reply, error)) << error;
        EXPECT_EQ(reply.Status, 200);
    }
    EXPECT_EQ(connections(), 0);
    // Other hosts still go through it: the proxy is asked (and never answers).
    T_Http_Settings settings;
    // The proxy accepts the connection but sends nothing, so this limit is what ends the request.
    settings.Total_Timeout_Ms = 500;
    T_Http_Client client(settings);
    T_Http_Reply reply;
    std::string error;
    EXPECT_FALSE(client.Get("http://site.example" + Version_Path, reply, error));
    EXPECT_EQ(connections(), 1);
    ::close(proxy);
}
