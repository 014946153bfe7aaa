// fennatrope-poll-driver: the agent's own main window and refresh cycle, ticked back to back, to
// see whether memory grows over many polls.
//
//   fennatrope-poll-driver [--polls N] [--warmup N]
//
// Set up as `fennatrope-agent Debug` sets itself up (folders, configuration, the window with its
// tray icon, debug mode against 127.0.0.1:8000, the stored user), except that it takes no
// single-instance lock. Where the agent's timer would fire every 500 s, the driver runs the same
// tick handler as soon as the event loop has dealt with everything the last tick left behind.
// After the warm-up ticks (default 20) it reads its memory, runs N more ticks (default 1,000) and
// reads it again. It prints one line of "key=value" figures; exit status 1 when no user is
// signed in or a tick brought no new data from a site that changes its replies on every request.

#include "U_Ini.h"
#include "U_Main.h"
#include "U_Memory.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"
#include "U_Shell.h"
#include "U_URLs.h"
#include "U_Ver.h"

#include "Main_Form_Parts.h"
#include "Probe_Options.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Resident memory, and the part of it written by this process alone.
struct T_Memory {
    long Rss_KiB = 0;
    long Private_KiB = 0;
};

T_Memory Read_Memory() {
    T_Memory m;
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        long value = std::atol(line.c_str() + line.find(':') + 1);
        if (line.rfind("Rss:", 0) == 0)
            m.Rss_KiB = value;
        else if (line.rfind("Private_Dirty:", 0) == 0)
            m.Private_KiB = value;
    }
    return m;
}

// Lets the event loop deal with what a tick queued (painting, the tray's messages).
void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char** argv) {
    int polls = 1000, warmup = 20;
    Read_Probe_Options(argc, argv,
                       {{"--polls", [&](const std::string& v) { polls = std::atoi(v.c_str()); }},
                        {"--warmup", [&](const std::string& v) { warmup = std::atoi(v.c_str()); }}},
                       "fennatrope-poll-driver [--polls N] [--warmup N]", false);

    Tune_Allocator();
    Init_Folders();
    Read_Prog_Version();
    Ini_Open();
    int status = 0;
    {
        int qt_argc = 1;
        QApplication app(qt_argc, argv);
        app.setQuitOnLastWindowClosed(false);
        app.setApplicationName("fennatrope-agent");
        app.setDesktopFileName("fennatrope-agent");
        Set_Application_Title("Fennatrope agent");
        Set_Page_Opener(Shell_Open);

        auto form = std::make_unique<TFennatropeAgentMain_Form>(std::vector<std::string>{"Debug"});
        form->show();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!Online_Mode.Logged_In) {
            std::fprintf(stderr, "fennatrope-poll-driver: no user is signed in\n");
            return 1;
        }

        int new_notifications = 0, new_feeds = 0;
        auto tick = [&] {
            const auto inside = form->Test_Access();
            auto notes = inside.API_Module.Get_Notifications();
            std::shared_ptr<const T_RSS_Array> feed;
            inside.RSS_Reader.Get_Items(feed);
            Run_Tick(*form);
            Settle();
            new_notifications += inside.API_Module.Get_Notifications() != notes;
            std::shared_ptr<const T_RSS_Array> feed_after;
            inside.RSS_Reader.Get_Items(feed_after);
            new_feeds += feed_after != feed;
        };
        for (int i = 0; i < warmup; ++i)
            tick();
        const T_Memory before = Read_Memory();
        new_notifications = new_feeds = 0;
        clock.restart();
        for (int i = 0; i < polls; ++i)
            tick();
        const double seconds = clock.elapsed() / 1000.0;
        const T_Memory after = Read_Memory();

        std::printf("polls=%d new_notifications=%d new_feeds=%d seconds=%.1f rss_before_kib=%ld "
                    "rss_after_kib=%ld private_before_kib=%ld private_after_kib=%ld\n",
                    polls, new_notifications, new_feeds, seconds, before.Rss_KiB, after.Rss_KiB,
                    before.Private_KiB, after.Private_KiB);
        std::fflush(stdout);
        if (new_notifications != polls || new_feeds != polls)
            status = 1;
        // As in the program: the window's teardown runs after the configuration is closed.
        Ini_Close();
        form.reset();
    }
    return status;
}
