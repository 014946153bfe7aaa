// A whole tick with changed replies, at 10,000 and 100,000 notifications and products: the
// agent's own window (offscreen) against the loopback site, beside the bare work it cannot do
// without: the same three GETs on one kept-alive socket, the notifications reply's FNV-1a hash
// (the one way the agent may tell a changed reply from an unchanged one), the notifications
// parsed into RapidJSON's document, the feed loaded by pugixml, and the same notification file
// written (written whole, flushed and renamed over the last one).

#include "Bench_Support.h"

#include "U_Ini.h"
#include "U_Login_Frame.h"
#include "U_Main.h"
#include "U_Online_Mode.h"
#include "U_PW.h"
#include "U_URLs.h"

#include "Main_Form_Parts.h"
#include "Test_Site.h"

#include <QTimer>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <rapidjson/document.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A site for one count, every reply changed on each request: three of each in turn, so that a
// request answered twice still brings a list the agent does not hold.
T_Test_Site& Tick_Site(int count) {
    static std::map<int, std::unique_ptr<T_Test_Site>> sites;
    auto& site = sites[count];
    if (!site) {
        site = std::make_unique<T_Test_Site>();
        site->Add_User(Bench_User, Bench_Password);
        std::vector<std::string> notes, feeds;
        for (int seed = 1; seed <= 3; ++seed) {
            notes.push_back(Make_Notifications_Json(count, seed));
            feeds.push_back(Make_Feed_Xml(count, seed));
        }
        site->Set_Notifications_Rotation(Bench_User, std::move(notes));
        site->Set_Feed_Rotation(std::move(feeds));
        if (site->Start() == 0)
            throw std::runtime_error("the loopback site cannot listen");
    }
    return *site;
}

// The agent's addresses point at site while this lives, then back at the shared site.
class T_Pointed_At {
public:
    explicit T_Pointed_At(const T_Test_Site& site) {
        T_Site_Addresses addresses;
        addresses.Site = site.Base_URL();
        Set_Site_Addresses(addresses);
    }
    ~T_Pointed_At() {
        T_Site_Addresses addresses;
        addresses.Site = Bench_Site().Base_URL();
        Set_Site_Addresses(addresses);
    }
};

void Tick_Agent(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    T_Test_Site& site = Tick_Site(count);
    Bench_Site();
    T_Pointed_At pointed(site);
    Online_Mode = T_Online_Mode{};
    TFennatropeAgentMain_Form form({});
    // The benchmark runs the ticks; the window shows the lists as the user would see them.
    Part<QTimer>(&form, "Main_Timer")->stop();
    form.show();
    Run_Tick(form);
    Press_Login(form, Bench_User, Bench_Password);
    if (!Online_Mode.Logged_In) {
        state.SkipWithError("the sign-in failed");
        return;
    }
    T_Least_Pass least(state);
    for (auto _ : state) {
        auto before = form.Test_Access().API_Module.Get_Notifications();
        Run_Tick(form);
        if (form.Test_Access().API_Module.Get_Notifications() == before) {
            state.SkipWithError("a tick brought no new notifications");
            break;
        }
        least.Passed();
    }
    // The next benchmark's window finds nobody signed in.
    Confirm_Logout(form);
    form.hide();
    Online_Mode = T_Online_Mode{};
}

bool Write_Whole(const std::string& path, const std::string& body) {
    const std::string temp = path + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size()) &&
              ::write(fd, "\r\n", 2) == 2 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

void Tick_Floor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    T_Test_Site& site = Tick_Site(count);
    T_Raw_Http http(site.Port());
    const std::string feed_get = http.Request("/data_extraction/latest_product/feed/", "", "");
    const std::string version_get =
        http.Request("/webapi/get_api_ver/?format=json", Bench_User, Bench_Password);
    const std::string notes_get =
        http.Request("/webapi/notifications/?format=json", Bench_User, Bench_Password);
    const std::string file = Data_Folder() + "floor_notifications.txt";
    std::string feed, version, notes;
    T_Least_Pass least(state);
    for (auto _ : state) {
        if (!http.Get(feed_get, feed) || !http.Get(version_get, version) ||
            !http.Get(notes_get, notes)) {
            state.SkipWithError("a bare GET failed");
            break;
        }
        pugi::xml_document xml;
        rapidjson::Document json;
        benchmark::DoNotOptimize(FNV1a_Hash(notes));
        json.Parse(notes.data(), notes.size());
        if (!xml.load_buffer_inplace(feed.data(), feed.size()) || json.HasParseError() ||
            !Write_Whole(file, notes)) {
            state.SkipWithError("the bare reading or writing failed");
            break;
        }
        benchmark::DoNotOptimize(&xml);
        benchmark::DoNotOptimize(&json);
        least.Passed();
    }
}

} // namespace

FENNATROPE_BENCHMARK(Tick_Agent)
    ->Name("changed_tick/agent")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
FENNATROPE_BENCHMARK(Tick_Floor)
    ->Name("changed_tick/floor")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
