// fennatrope-tick-probe: how long the agent's window stops answering while a refresh tick runs,
// beside how long the tick takes.
//
//   fennatrope-tick-probe [--counts N[,N...]] [--ticks N] [--sort COLUMN] [--filter TEXT] [--why]
//
// For every count (default 1,000, 10,000 and 100,000) the probe serves that many notifications
// and products from a test site in its own process, on a free loopback port, each reply changed
// on every request. It builds the agent's own main window, signs in through it and then runs
// the window's tick handler back to back (default 5 ticks of each kind):
//   - work ticks: nothing else runs; the figure is the tick's time from the handler's call to
//     both lists showing the new rows (which long lists get in slices after the handler has
//     returned), and the CPU time the window's thread spent on it;
//   - probed ticks: a zero-interval timer fires whenever the event loop gets to it, and the
//     longest gap between two firings is the longest time the loop was held (input, painting
//     and the site's sockets all wait as long). The repaint after the tick counts too.
// --sort sorts both lists by that column (0, 1 or 2; the date is 1) and --filter narrows them
// by the text, as a click on the header and typing into the filter field would, before the
// ticks; each new list is then sorted and filtered as it arrives.
// The floor is the same timer's longest gap over an idle second. Printed per count: the least
// and the median of the work ticks, the least and the median of the longest gaps, and the
// least longest gap as a share of the least tick. Time is clock time.
//
// --why names, for every probed tick, the events that held the loop 5 ms or longer (the
// receiver's class and name, the event's type, and how much of the time the thread ran: the rest
// it waited for the disk or for a core), the longest first.
//
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise. Folders are temporary; the
// real home folder is never touched.

#include "U_Ini.h"
#include "U_List_Models.h"
#include "U_Logging.h"
#include "U_Main.h"
#include "U_Memory.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"
#include "U_URLs.h"
#include "U_Ver.h"

#include "Main_Form_Parts.h"
#include "Test_Site.h"

#include "Probe_Options.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

using T_Clock = std::chrono::steady_clock;

double Ms_Since(T_Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(T_Clock::now() - start).count();
}

double Thread_Cpu_Ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double Least(std::vector<double> v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A timer that fires whenever the event loop is free, and keeps the longest gap between two of
// its firings.
class T_Gap_Probe {
public:
    T_Gap_Probe() {
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            const auto now = T_Clock::now();
            Longest = std::max(Longest, std::chrono::duration<double, std::milli>(now - Last));
            Last = now;
        });
    }
    void Start() {
        Longest = {};
        Last = T_Clock::now();
        Timer.start();
    }
    // The longest gap so far, the one still open included.
    double Stop() {
        Timer.stop();
        return std::max(Longest.count(), Ms_Since(Last));
    }

private:
    QTimer Timer;
    T_Clock::time_point Last;
    std::chrono::duration<double, std::milli> Longest{};
};

// The application, timing every event it delivers: with --why the probe names the events that
// held the loop longest. Only events without others inside them count (an event that runs a
// nested loop is not itself the holder).
class T_Timed_Application : public QApplication {
public:
    using QApplication::QApplication;
    struct T_Held {
        double Ms = 0;
        std::string What;
    };
    bool Recording = false;
    std::vector<T_Held> Longest;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!Recording)
            return QApplication::notify(receiver, event);
        const auto start = T_Clock::now();
        const double cpu_start = Thread_Cpu_Ms();
        const int inner_before = Inner;
        ++Depth;
        const bool done = QApplication::notify(receiver, event);
        --Depth;
        if (Inner == inner_before) {
            const double ms = Ms_Since(start);
            if (ms >= 5) {
                std::string what = receiver->metaObject()->className();
                if (!receiver->objectName().isEmpty())
                    what += " " + receiver->objectName().toStdString();
                what += ", event " + std::to_string(event->type());
                char cpu[48];
                std::snprintf(cpu, sizeof cpu, " (%.1f ms of it on the CPU)",
                              Thread_Cpu_Ms() - cpu_start);
                Longest.push_back({ms, what + cpu});
            }
        }
        ++Inner;
        return done;
    }

private:
    int Depth = 0;
    int Inner = 0;
};

// Runs the event loop for about ms milliseconds.
void Run_Loop(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until both lists show the rows of their latest list; false after a minute.
bool Wait_For_Lists(const TFennatropeAgentMain_Form& form) {
    QElapsedTimer clock;
    clock.start();
    for (const QTreeView* v :
         {Part<QTreeView>(&form, "Notifications_LV"), Part<QTreeView>(&form, "RSS_LV")}) {
        const auto* model = qobject_cast<const T_List_Model*>(v->model());
        while (model && model->Busy()) {
            if (clock.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    return true;
}

struct T_Figures {
    std::vector<double> Tick_Ms, Tick_Cpu_Ms, Gap_Ms;
    double Idle_Gap_Ms = 0;
    bool Ok = true;
};

bool Why = false;
int Sort_Column = -1;
QString Filter_Text;

T_Figures Measure(int count, int ticks) {
    const std::string user = "probe", password = "probe pw";
    T_Test_Site site;
    site.Add_User(user, password);
    // Three of each: a request the site answers twice (a retry on a connection it had just
    // closed) must not bring back the reply the agent already holds.
    site.Set_Notifications_Rotation(user, {Make_Notifications_Json(count, 1),
                                           Make_Notifications_Json(count, 2),
                                           Make_Notifications_Json(count, 3)});
    site.Set_Feed_Rotation(
        {Make_Feed_Xml(count, 1), Make_Feed_Xml(count, 2), Make_Feed_Xml(count, 3)});
    T_Figures f;
    if (site.Start() == 0) {
        std::fprintf(stderr, "fennatrope-tick-probe: the site cannot listen\n");
        f.Ok = false;
        return f;
    }
    T_Site_Addresses addresses;
    addresses.Site = site.Base_URL();
    Set_Site_Addresses(addresses);

    Online_Mode = T_Online_Mode{};
    auto form = std::make_unique<TFennatropeAgentMain_Form>(std::vector<std::string>{});
    form->show();
    // A tick after the first one (which a large feed keeps running past the window's start)
    // has ended: nobody is signed in yet.
    Run_Tick(*form);
    if (!Press_Login(*form, QString::fromStdString(user), QString::fromStdString(password)) ||
        !Online_Mode.Logged_In) {
        std::fprintf(stderr, "fennatrope-tick-probe: the sign-in failed\n");
        f.Ok = false;
        return f;
    }

    if (Sort_Column >= 0)
        for (QTreeView* v : {Part<QTreeView>(form.get(), "Notifications_LV"),
                             Part<QTreeView>(form.get(), "RSS_LV")})
            v->sortByColumn(Sort_Column, Qt::AscendingOrder);
    Part<QLineEdit>(form.get(), "Filter_E")->setText(Filter_Text);
    if (!Wait_For_Lists(*form)) {
        std::fprintf(stderr, "fennatrope-tick-probe: the lists were never sorted\n");
        f.Ok = false;
        return f;
    }

    T_Gap_Probe probe;
    probe.Start();
    Run_Loop(1000);
    f.Idle_Gap_Ms = probe.Stop();

    auto tick = [&] {
        const auto& api = form->Test_Access().API_Module;
        auto notes = api.Get_Notifications();
        const auto start = T_Clock::now();
        const double cpu = Thread_Cpu_Ms();
        f.Ok = Run_Tick(*form) && Wait_For_Lists(*form) && f.Ok;
        f.Tick_Ms.push_back(Ms_Since(start));
        f.Tick_Cpu_Ms.push_back(Thread_Cpu_Ms() - cpu);
        if (api.Get_Notifications() == notes) {
            std::fprintf(stderr, "fennatrope-tick-probe: no new notifications: %s\n",
                         api.Last_Failure().Detail.c_str());
            f.Ok = false;
        }
    };
    // One tick of each kind in turn, so that a busy moment of the machine falls on both.
    for (int i = 0; i < ticks; ++i) {
        tick();
        Run_Loop(100);
        auto* app = static_cast<T_Timed_Application*>(QCoreApplication::instance());
        app->Longest.clear();
        app->Recording = Why;
        probe.Start();
        const std::size_t before = f.Tick_Ms.size();
        tick();
        // The repaint of the new lists comes after the handler has returned.
        Run_Loop(100);
        f.Gap_Ms.push_back(probe.Stop());
        app->Recording = false;
        if (Why) {
            std::sort(app->Longest.begin(), app->Longest.end(),
                      [](const auto& a, const auto& b) { return a.Ms > b.Ms; });
            for (std::size_t k = 0; k < app->Longest.size() && k < 5; ++k)
                std::fprintf(stderr, "  held %.1f ms: %s\n", app->Longest[k].Ms,
                             app->Longest[k].What.c_str());
        }
        f.Tick_Ms.resize(before);
        f.Tick_Cpu_Ms.resize(before);
    }
    if (!f.Ok)
        std::fprintf(stderr, "fennatrope-tick-probe: a tick brought no new notifications\n");
    Ini_Close();
    form.reset();
    site.Stop();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts{1000, 10000, 100000};
    int ticks = 5;
    Read_Probe_Options(
        argc, argv,
        {{"--counts",
          [&](const std::string& v) {
              counts.clear();
              for (std::string list = v; !list.empty();) {
                  const std::size_t comma = list.find(',');
                  counts.push_back(std::atoi(list.substr(0, comma).c_str()));
                  list = comma == std::string::npos ? "" : list.substr(comma + 1);
              }
          }},
         {"--why", [](const std::string&) { Why = true; }, true},
         {"--ticks", [&](const std::string& v) { ticks = std::max(1, std::atoi(v.c_str())); }},
         {"--sort",
          [](const std::string& v) { Sort_Column = std::clamp(std::atoi(v.c_str()), 0, 2); }},
         {"--filter",
          [](const std::string& v) { Filter_Text = QString::fromLocal8Bit(v.c_str()); }}},
        "fennatrope-tick-probe [--counts N[,N...]] [--ticks N] [--sort COLUMN] [--filter TEXT] "
        "[--why]",
        false);

    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* base = std::getenv("TMPDIR");
    std::string root = std::string(base && *base ? base : "/tmp") + "/fennatrope-probe-XXXXXX";
    if (!::mkdtemp(root.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    // Nothing of the run may reach the real home folder.
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("HOME", root.c_str(), 1);
    std::filesystem::create_directories(root + "/program");

    Tune_Allocator();
    int status = 0;
    {
        int qt_argc = 1;
        T_Timed_Application app(qt_argc, argv);
        app.setQuitOnLastWindowClosed(false);
        // Warnings only, as the agent prints them: a failed exchange says why.
        Install_Logging(false);
        Set_Application_Title("Fennatrope agent");
        std::printf("%8s %12s %12s %10s %12s %12s %10s %10s\n", "items", "tick least",
                    "tick median", "tick cpu", "held least", "held median", "held/tick",
                    "idle held");
        for (int count : counts) {
            // A fresh configuration for every count: the window signs in anew.
            const std::string data = root + "/config" + std::to_string(count) + "/Fennatrope/";
            Init_Folders(root + "/program/", data);
            Ini_Open();
            const T_Figures f = Measure(count, ticks);
            if (!f.Ok)
                status = 1;
            const double tick = Least(f.Tick_Ms), held = Least(f.Gap_Ms);
            std::printf("%8d %9.1f ms %9.1f ms %7.1f ms %9.1f ms %9.1f ms %9.1f%% %7.1f ms\n",
                        count, tick, Median(f.Tick_Ms), Least(f.Tick_Cpu_Ms), held,
                        Median(f.Gap_Ms), tick > 0 ? 100 * held / tick : 0, f.Idle_Gap_Ms);
            std::fflush(stdout);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status;
}
