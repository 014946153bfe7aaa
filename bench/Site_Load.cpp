// fennatrope-site-load: what one agent costs its site in an hour, measured, and what that comes to
// for many agents (docs/SCALE.md).
//
//   fennatrope-site-load [--notifications N] [--products N] [--ticks N]
//
// The agent's own window (offscreen) signs in to the loopback test site through a relay that
// counts every byte both ways, then runs its refresh cycle once for each minute of an hour online
// (60 ticks by default, back to back: the timer's wait costs the site nothing). The sign-in is not
// counted. This is done once for each way a site may treat the feed's validators, the first of
// them a site without any (the exchange of an agent that never asks conditionally). The program
// also times one password hash as a typical web framework stores passwords, and prints the
// tables of docs/SCALE.md in Markdown. Exit status 1 when an agent could not sign in.

#include "Bench_Support.h"
#include "Probe_Options.h"

#include "U_Main.h"
#include "U_Online_Mode.h"
#include "U_URLs.h"

#include "Main_Form_Parts.h"
#include "Test_Site.h"

#include <QApplication>
#include <QTimer>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

const char* const User = "anna";
const char* const Password = "site load pw";

// The password hash of the web framework a site like this typically runs on: PBKDF2 with
// SHA-256 at Django 4.2's 600,000 iterations (later releases use more).
constexpr int Hash_Iterations = 600000;

// Forwards loopback connections to the site and counts what goes through, the feed's
// connections apart from the others (the agent reads the feed on a connection of its own).
class T_Counting_Relay {
public:
    struct T_Bytes {
        std::uint64_t To_Site = 0;
        std::uint64_t From_Site = 0;
    };
    struct T_Traffic {
        T_Bytes Feed, Api;
        int Connections = 0;
    };

    explicit T_Counting_Relay(int site_port) : Site_Port(site_port) {
        Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (Listener < 0 || ::bind(Listener, Address_Of(address), length) != 0 ||
            ::listen(Listener, 16) != 0 ||
            ::getsockname(Listener, Address_Of(address), &length) != 0)
            throw std::runtime_error("the relay cannot listen");
        Port = ntohs(address.sin_port);
        Acceptor = std::thread([this] { Accept_All(); });
    }

    ~T_Counting_Relay() {
        Stopping = true;
        ::shutdown(Listener, SHUT_RDWR);
        Acceptor.join();
        {
            std::lock_guard<std::mutex> guard(Lock);
            for (const auto& c : Links) {
                ::shutdown(c->Agent, SHUT_RDWR);
                ::shutdown(c->Site, SHUT_RDWR);
            }
        }
        for (std::thread& pump : Pumps)
            pump.join();
        for (const auto& c : Links) {
            ::close(c->Agent);
            ::close(c->Site);
        }
        ::close(Listener);
    }
    T_Counting_Relay(const T_Counting_Relay&) = delete;
    T_Counting_Relay& operator=(const T_Counting_Relay&) = delete;

    std::string Base_URL() const { return "http://127.0.0.1:" + std::to_string(Port); }

    // What went through since the last call.
    T_Traffic Take() {
        T_Traffic t;
        t.Feed = {Counts[0][0].exchange(0), Counts[0][1].exchange(0)};
        t.Api = {Counts[1][0].exchange(0), Counts[1][1].exchange(0)};
        t.Connections = Connections.exchange(0);
        return t;
    }

private:
    // One agent connection and the relay's own to the site. Kind: 0 feed, 1 the rest; set from
    // the first request before it is passed on, so before any reply comes back.
    struct T_Link {
        int Agent = -1, Site = -1;
        std::atomic<int> Kind{1};
    };

    int Site_Port;
    int Listener = -1;
    int Port = 0;
    std::atomic<bool> Stopping{false};
    // [kind][0: to the site, 1: from the site]
    std::atomic<std::uint64_t> Counts[2][2] = {};
    std::atomic<int> Connections{0};
    std::thread Acceptor;
    std::mutex Lock;
    std::vector<std::unique_ptr<T_Link>> Links;
    std::vector<std::thread> Pumps;

    static sockaddr_in Loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        return a;
    }
    static sockaddr* Address_Of(sockaddr_in& a) { return reinterpret_cast<sockaddr*>(&a); }

    void Accept_All() {
        while (!Stopping) {
            const int agent = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (agent < 0)
                return;
            const int site = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address = Loopback(Site_Port);
            if (site < 0 || ::connect(site, Address_Of(address), sizeof address) != 0) {
                ::close(agent);
                if (site >= 0)
                    ::close(site);
                continue;
            }
            ++Connections;
            std::lock_guard<std::mutex> guard(Lock);
            auto link = std::make_unique<T_Link>();
            link->Agent = agent;
            link->Site = site;
            T_Link* l = link.get();
            Links.push_back(std::move(link));
            Pumps.emplace_back([this, l] { Pump(*l, true); });
            Pumps.emplace_back([this, l] { Pump(*l, false); });
        }
    }

    void Pump(T_Link& link, bool to_site) {
        const int from = to_site ? link.Agent : link.Site, to = to_site ? link.Site : link.Agent;
        char buffer[64 * 1024];
        bool first = true;
        for (;;) {
            const ssize_t n = ::read(from, buffer, sizeof buffer);
            if (n <= 0)
                break;
            if (to_site && first) {
                const std::string_view request(buffer, static_cast<std::size_t>(n));
                if (request.find(" /data_extraction/latest_product/feed/") != request.npos)
                    link.Kind = 0;
                first = false;
            }
            Counts[link.Kind][to_site ? 0 : 1] += static_cast<std::uint64_t>(n);
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t w =
                    ::send(to, buffer + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
                if (w <= 0) {
                    ::shutdown(from, SHUT_RD);
                    return;
                }
                sent += w;
            }
        }
        ::shutdown(to, SHUT_WR);
    }
};

// The least of a few runs: a busy machine only ever adds time.
double Hash_Seconds() {
    const std::string salt = "0123456789abcdef0123456789";
    unsigned char key[32];
    double least = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        PKCS5_PBKDF2_HMAC(Password, static_cast<int>(std::strlen(Password)),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), Hash_Iterations, EVP_sha256(), sizeof key,
                          key);
        least = std::min(
            least, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return least;
}

struct T_Scenario {
    const char* Name;
    T_Site_Validators Validators;
};

const T_Scenario Scenarios[] = {
    {"no validators (as before conditional requests)", T_Site_Validators::None},
    {"ETag and Last-Modified, 304", T_Site_Validators::Both},
    {"Last-Modified only, 304", T_Site_Validators::Last_Modified},
};

struct T_Hour {
    int Feed = 0, Version = 0, Profile = 0, Notifications = 0, Others = 0;
    int Authenticated = 0; // requests with Basic credentials: a password hash each
    int Not_Modified = 0;
    T_Counting_Relay::T_Traffic Traffic;

    int Requests() const { return Feed + Version + Profile + Notifications + Others; }
    std::uint64_t To_Site() const { return Traffic.Feed.To_Site + Traffic.Api.To_Site; }
    std::uint64_t From_Site() const { return Traffic.Feed.From_Site + Traffic.Api.From_Site; }
};

// One agent's hour against a site that treats the feed's validators as the scenario says;
// false when the agent could not sign in.
bool Measure(const T_Scenario& scenario, int notifications, int products, int ticks, T_Hour& hour) {
    T_Test_Site site;
    site.Add_User(User, Password);
    site.Set_Notifications(User, Make_Notifications_Json(notifications));
    site.Set_Feed(Make_Feed_Xml(products));
    site.Set_Feed_Validators(scenario.Validators);
    if (site.Start() == 0)
        throw std::runtime_error("the test site cannot listen");
    T_Counting_Relay relay(site.Port());
    Set_Site_Addresses({relay.Base_URL(), relay.Base_URL(), relay.Base_URL(), ""});
    Online_Mode = T_Online_Mode{};

    auto form = std::make_unique<TFennatropeAgentMain_Form>(std::vector<std::string>{});
    Part<QTimer>(form.get(), "Main_Timer")->stop();
    Run_Tick(*form);
    Press_Login(*form, User, Password);
    if (!Online_Mode.Logged_In)
        return false;
    site.Clear_Requests();
    relay.Take();
    const int not_modified_before = site.Not_Modified_Count();
    for (int i = 0; i < ticks; ++i)
        Run_Tick(*form);
    hour.Traffic = relay.Take();
    hour.Not_Modified = site.Not_Modified_Count() - not_modified_before;
    hour.Feed = site.Request_Count(T_Site_Endpoint::Feed);
    hour.Version = site.Request_Count(T_Site_Endpoint::Api_Version);
    hour.Profile = site.Request_Count(T_Site_Endpoint::Profile);
    hour.Notifications = site.Request_Count(T_Site_Endpoint::Notifications);
    const std::vector<T_Site_Request> requests = site.Requests();
    hour.Others = static_cast<int>(requests.size()) - hour.Feed - hour.Version - hour.Profile -
                  hour.Notifications;
    for (const T_Site_Request& r : requests)
        hour.Authenticated += !r.Authorization.empty();
    // The next scenario's window finds nobody stored.
    Confirm_Logout(*form);
    form.reset();
    return true;
}

std::string Grouped(double value) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", value);
    const std::string_view all = digits;
    std::string text;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0 && (all.size() - i) % 3 == 0)
            text += ',';
        text += all[i];
    }
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Bytes per hour per agent, times agents, as megabits a second.
std::string Mbit_Per_S(double bytes_per_hour, double agents) {
    return Fixed(bytes_per_hour * agents * 8 / 3600 / 1e6, 1);
}

} // namespace

int main(int argc, char** argv) {
    int notifications = 50, products = 50, ticks = 60;
    Read_Probe_Options(
        argc, argv,
        {{"--notifications",
          [&](const std::string& v) { notifications = std::max(0, std::atoi(v.c_str())); }},
         {"--products",
          [&](const std::string& v) { products = std::max(0, std::atoi(v.c_str())); }},
         {"--ticks", [&](const std::string& v) { ticks = std::max(1, std::atoi(v.c_str())); }}},
        "fennatrope-site-load [--notifications N] [--products N] [--ticks N]", false);

    // No desktop, and a configuration of its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Bench_Environment_Begin();
    Debug_Mode = false;

    const double hash_s = Hash_Seconds();
    std::vector<T_Hour> hours(std::size(Scenarios));
    int status = 0;
    {
        int qt_argc = 1;
        QApplication app(qt_argc, argv);
        for (std::size_t i = 0; i < std::size(Scenarios) && status == 0; ++i)
            if (!Measure(Scenarios[i], notifications, products, ticks, hours[i])) {
                std::fprintf(stderr, "fennatrope-site-load: the agent could not sign in\n");
                status = 1;
            }
    }
    Bench_Environment_End();
    if (status != 0)
        return status;

    // Per hour: the ticks stand for that many minutes online.
    const double per_hour = 60.0 / ticks;
    auto hourly = [per_hour](double value) { return value * per_hour; };
    std::printf("One agent, signed in and online, one hour (%d ticks, one a minute); %d "
                "notifications, %d products, nothing changes. Counted between the agent and the "
                "test site, headers included.\n\n",
                ticks, notifications, products);
    std::printf("| site's feed replies | requests | feed | version | notifications | with "
                "password | 304 | bytes to the site | bytes from the site | of them the feed | "
                "new connections |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < std::size(Scenarios); ++i) {
        const T_Hour& h = hours[i];
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", Scenarios[i].Name,
                    Grouped(hourly(h.Requests())).c_str(), Grouped(hourly(h.Feed)).c_str(),
                    Grouped(hourly(h.Version)).c_str(), Grouped(hourly(h.Notifications)).c_str(),
                    Grouped(hourly(h.Authenticated)).c_str(),
                    Grouped(hourly(h.Not_Modified)).c_str(),
                    Grouped(hourly(static_cast<double>(h.To_Site()))).c_str(),
                    Grouped(hourly(static_cast<double>(h.From_Site()))).c_str(),
                    Grouped(hourly(static_cast<double>(h.Traffic.Feed.From_Site))).c_str(),
                    Grouped(h.Traffic.Connections).c_str());
    }
    const T_Hour& before = hours[0];
    const T_Hour& after = hours[1];
    std::printf("\nFeed bytes from the site per agent-hour: %s before, %s with 304 (%s%% less); "
                "all bytes from the site: %s before, %s after.\n",
                Grouped(hourly(static_cast<double>(before.Traffic.Feed.From_Site))).c_str(),
                Grouped(hourly(static_cast<double>(after.Traffic.Feed.From_Site))).c_str(),
                Fixed(100.0 * (1.0 - static_cast<double>(after.Traffic.Feed.From_Site) /
                                         static_cast<double>(before.Traffic.Feed.From_Site)),
                      1)
                    .c_str(),
                Grouped(hourly(static_cast<double>(before.From_Site()))).c_str(),
                Grouped(hourly(static_cast<double>(after.From_Site()))).c_str());
    std::printf("\nOne password hash (PBKDF2-SHA256, %s iterations) on this machine: %s ms of "
                "one core.\n\n",
                Grouped(Hash_Iterations).c_str(), Fixed(hash_s * 1000, 0).c_str());

    std::printf("| agents | requests/s | password hashes/s | cores for the hashes | Mbit/s from "
                "the site, before | Mbit/s from the site, with 304 | Mbit/s to the site "
                "|\n|---|---|---|---|---|---|---|\n");
    for (double agents : {1e4, 1e5, 1e6}) {
        const double hashes = hourly(after.Authenticated) * agents / 3600;
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", Grouped(agents).c_str(),
                    Grouped(hourly(after.Requests()) * agents / 3600).c_str(),
                    Grouped(hashes).c_str(), Grouped(hashes * hash_s).c_str(),
                    Mbit_Per_S(hourly(static_cast<double>(before.From_Site())), agents).c_str(),
                    Mbit_Per_S(hourly(static_cast<double>(after.From_Site())), agents).c_str(),
                    Mbit_Per_S(hourly(static_cast<double>(after.To_Site())), agents).c_str());
    }
    return 0;
}
