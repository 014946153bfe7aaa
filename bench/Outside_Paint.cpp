// fennatrope-outside-paint: when a program's window reaches the screen, seen from outside the
// program, by asking the X server itself; beside the program's own painting log.
//
//   fennatrope-outside-paint [--log MATCH] [--timeout SECONDS] -- PROGRAM [ARGUMENT]...
//
// Takes a picture of the screen, starts PROGRAM and polls the X server (every millisecond or so)
// for a window of that process (its _NET_WM_PID) of at least 100 x 100 pixels, and prints, in
// milliseconds from just before the start:
//   map=   the first poll that finds the window viewable (mapped, its frame mapped too);
//   frame= the first poll that finds the window painted: most of a set of rows across it no
//          longer show what the screen showed there before the start (a window that has not
//          painted shows what lay beneath it; one that has shows its own pixels);
//   log=   with --log, the first flush of a window whose painting-log line holds MATCH, as
//          fennatrope-first-paint reads it (Qt's widget painting log is then on).
// Then ends the program. Exit status 1 when the window is not painted within the time-out
// (default 30 s), 2 on a usage or start error.

#include "Paint_Log.h"
#include "Probe_Options.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

template <typename T> using T_Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> T_Reply<T> Reply(T* reply) {
    return T_Reply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    auto reply = Reply(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// One 32-bit pixel per point of the screen, rows after rows.
struct T_Picture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(x)];
    }
};

// Pixels of drawable from (x, y), width w and height h, as 32-bit values; empty on a failure
// (a window that went away, or a depth other than 24 or 32 bits).
std::vector<std::uint32_t> Get_Pixels(xcb_connection_t* x, xcb_drawable_t drawable, int left,
                                      int top, int w, int h) {
    auto image = Reply(xcb_get_image_reply(
        x,
        xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(left),
                      static_cast<std::int16_t>(top), static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), ~0u),
        nullptr));
    if (!image)
        return {};
    const int length = xcb_get_image_data_length(image.get());
    if (length != w * h * 4)
        return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::memcpy(pixels.data(), xcb_get_image_data(image.get()), static_cast<std::size_t>(length));
    // The depth's unused byte may hold anything.
    for (std::uint32_t& p : pixels)
        p &= 0x00ffffffu;
    return pixels;
}

// The windows of process pid under root (the window manager's frames included), as far down as
// a reparenting window manager puts its clients.
std::vector<xcb_window_t> Windows_Of(xcb_connection_t* x, xcb_window_t root, xcb_atom_t pid_atom,
                                     pid_t pid) {
    std::vector<xcb_window_t> level{root}, found;
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (xcb_window_t w : level)
            trees.push_back(xcb_query_tree(x, w));
        std::vector<xcb_window_t> next;
        for (xcb_query_tree_cookie_t c : trees) {
            auto tree = Reply(xcb_query_tree_reply(x, c, nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            next.insert(next.end(), children,
                        children + xcb_query_tree_children_length(tree.get()));
        }
        std::vector<xcb_get_property_cookie_t> pids;
        for (xcb_window_t w : next)
            pids.push_back(xcb_get_property(x, 0, w, pid_atom, XCB_ATOM_CARDINAL, 0, 1));
        for (std::size_t i = 0; i < next.size(); ++i) {
            auto prop = Reply(xcb_get_property_reply(x, pids[i], nullptr));
            if (prop && xcb_get_property_value_length(prop.get()) == 4 &&
                *static_cast<const std::uint32_t*>(xcb_get_property_value(prop.get())) ==
                    static_cast<std::uint32_t>(pid))
                found.push_back(next[i]);
        }
        level = std::move(next);
    }
    return found;
}

struct T_Place {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The window's place on the screen when it is viewable and large enough to be a main window.
std::optional<T_Place> Viewable_Place(xcb_connection_t* x, xcb_window_t root, xcb_window_t w) {
    auto attributes =
        Reply(xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return std::nullopt;
    auto geometry = Reply(xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr));
    if (!geometry || geometry->width < 100 || geometry->height < 100)
        return std::nullopt;
    auto origin = Reply(
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, w, root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    return T_Place{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

// Whether most of a few rows across the window differ from the picture taken before the start.
// Rows only: a whole window per poll would cost the X server (and the program measured, on the
// same cores) more than the measurement may.
bool Painted(xcb_connection_t* x, xcb_window_t w, const T_Place& place, const T_Picture& before) {
    constexpr int Rows = 8;
    long differing = 0, compared = 0;
    for (int i = 0; i < Rows; ++i) {
        const int row = place.Height * (2 * i + 1) / (2 * Rows);
        const std::vector<std::uint32_t> pixels = Get_Pixels(x, w, 0, row, place.Width, 1);
        if (pixels.empty())
            return false;
        const int y = place.Top + row;
        if (y < 0 || y >= before.Height)
            continue;
        for (int col = 0; col < place.Width; ++col) {
            const int sx = place.Left + col;
            if (sx < 0 || sx >= before.Width)
                continue;
            ++compared;
            differing += pixels[static_cast<std::size_t>(col)] != before.At(sx, y) ? 1 : 0;
        }
    }
    return compared > 0 && differing * 2 > compared;
}

double Ms_Since(T_Clock::time_point start, T_Clock::time_point when) {
    return std::chrono::duration<double, std::milli>(when - start).count();
}

pid_t Start_Quiet(char** argv) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        return -1;
    }
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execvp(argv[0], argv);
        std::_Exit(127);
    }
    return pid;
}

} // namespace

int main(int argc, char** argv) {
    std::string log_match;
    bool with_log = false;
    double timeout_s = 30;
    const int i = Read_Probe_Options(
        argc, argv,
        {{"--log",
          [&](const std::string& v) {
              log_match = v;
              with_log = true;
          }},
         {"--timeout", [&](const std::string& v) { timeout_s = std::atof(v.c_str()); }}},
        "fennatrope-outside-paint [--log MATCH] [--timeout SECONDS] -- PROGRAM [ARGUMENT]...",
        true);

    int screen_number = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "fennatrope-outside-paint: no X server (DISPLAY)\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int s = 0; s < screen_number && screens.rem; ++s)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    T_Picture before;
    before.Width = screens.data->width_in_pixels;
    before.Height = screens.data->height_in_pixels;
    before.Pixels = Get_Pixels(x, root, 0, 0, before.Width, before.Height);
    if (before.Pixels.empty()) {
        std::fprintf(stderr, "fennatrope-outside-paint: cannot read the screen\n");
        return 2;
    }
    const xcb_atom_t pid_atom = Atom(x, "_NET_WM_PID");

    const auto start = T_Clock::now();
    int log_fd = -1;
    const pid_t pid = with_log ? Start_With_Paint_Log(argv + i, log_fd) : Start_Quiet(argv + i);
    if (pid < 0)
        return 2;
    std::optional<T_Paint_Log> log;
    if (with_log)
        log.emplace(log_fd);

    const auto deadline = start + std::chrono::duration<double>(timeout_s);
    std::optional<T_Clock::time_point> mapped, painted;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::optional<T_Place> place;
    bool ended = false;
    while (!painted && T_Clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (!mapped) {
            for (xcb_window_t w : Windows_Of(x, root, pid_atom, pid))
                if ((place = Viewable_Place(x, root, w))) {
                    window = w;
                    mapped = T_Clock::now();
                    break;
                }
        } else if (auto now = Viewable_Place(x, root, window)) {
            // The window manager may still move it into place.
            place = now;
        }
        if (mapped && place && Painted(x, window, *place, before))
            painted = T_Clock::now();
        if (!painted)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    T_Clock::time_point logged;
    const bool was_logged =
        with_log && painted && log->Wait_For(log_match, start, timeout_s, logged);
    if (!ended)
        End_Child(pid);
    log.reset();
    if (log_fd >= 0)
        ::close(log_fd);
    xcb_disconnect(x);
    if (!painted) {
        std::fprintf(stderr, "fennatrope-outside-paint: no painted window of %s (%s)\n", argv[i],
                     mapped ? "mapped, never painted" : "never mapped");
        return 1;
    }
    std::printf("map=%.1f frame=%.1f", Ms_Since(start, *mapped), Ms_Since(start, *painted));
    if (with_log) {
        if (was_logged)
            std::printf(" log=%.1f", Ms_Since(start, logged));
        else
            std::printf(" log=none");
    }
    std::printf("\n");
    return 0;
}
