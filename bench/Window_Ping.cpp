// fennatrope-window-ping: how long a window's event loop takes to answer, measured from outside
// its process the way a window manager does it: the _NET_WM_PING message of the X11 window
// manager protocols, which Qt answers from its event loop.
//
//   fennatrope-window-ping --window ID [--gap-ms N]
//
// Runs on an X11 display (desktop-session). Pings the window ID (a client window, as
// `desktop-session windows` lists it) over and over, the next ping N milliseconds (default 1)
// after the last answer, until SIGINT or SIGTERM. Each answer's time is the time from the ping
// sent to the answer read; a loop held for H milliseconds shows as an answer of at least H - N.
// At the end it prints "pings=N longest_ms=F median_ms=F" and the five longest answers with
// their times since the start. Exit status 1 when the window never answered.

#include "Probe_Options.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using T_Clock = std::chrono::steady_clock;

const char* const Usage = "fennatrope-window-ping --window ID [--gap-ms N]";

std::atomic<bool> Stop{false};

void On_Signal(int) {
    Stop = true;
}

double Ms(T_Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

xcb_atom_t Atom_Of(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

} // namespace

int main(int argc, char** argv) {
    xcb_window_t window = 0;
    int gap_ms = 1;
    Read_Probe_Options(
        argc, argv,
        {{"--window",
          [&](const std::string& v) {
              window = static_cast<xcb_window_t>(std::strtoul(v.c_str(), nullptr, 0));
          }},
         {"--gap-ms", [&](const std::string& v) { gap_ms = std::max(0, std::atoi(v.c_str())); }}},
        Usage, false);
    if (!window) {
        std::fprintf(stderr, "usage: %s\n", Usage);
        return 2;
    }
    std::signal(SIGINT, On_Signal);
    std::signal(SIGTERM, On_Signal);

    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "fennatrope-window-ping: no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t protocols = Atom_Of(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom_Of(c, "_NET_WM_PING");
    // Qt sends the answer to the root window for the clients that watch the root's structure or
    // redirect its substructure (the window manager).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const auto start = T_Clock::now();
    std::vector<std::pair<double, double>> answers; // answer time, time since the start
    std::uint32_t serial = 0;
    const int fd = xcb_get_file_descriptor(c);
    while (!Stop) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = ping;
        event.data.data32[1] = ++serial; // stands in for the timestamp, to match the answer
        event.data.data32[2] = window;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c);
        const auto sent = T_Clock::now();
        bool answered = false;
        while (!answered && !Stop) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                if (xcb_connection_has_error(c)) {
                    std::fprintf(stderr, "fennatrope-window-ping: the X connection broke\n");
                    Stop = true;
                    break;
                }
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == protocols && m->data.data32[0] == ping &&
                    m->data.data32[1] == serial) {
                    const auto now = T_Clock::now();
                    answers.emplace_back(Ms(now - sent), Ms(sent - start));
                    answered = true;
                }
            }
            std::free(e);
        }
        if (gap_ms > 0) {
            pollfd p{-1, 0, 0};
            ::poll(&p, 0, gap_ms);
        }
    }
    xcb_disconnect(c);
    if (answers.empty()) {
        std::fprintf(stderr, "fennatrope-window-ping: the window never answered\n");
        return 1;
    }
    std::vector<double> times;
    for (const auto& a : answers)
        times.push_back(a.first);
    std::sort(times.begin(), times.end());
    std::printf("pings=%zu longest_ms=%.1f median_ms=%.2f\n", times.size(), times.back(),
                times[times.size() / 2]);
    std::sort(answers.begin(), answers.end(), std::greater<>());
    for (std::size_t i = 0; i < answers.size() && i < 5; ++i)
        std::printf("  answer %.1f ms at %.2f s\n", answers[i].first, answers[i].second / 1000);
    return 0;
}
