// A real Secret Service for a test: gnome-keyring's daemon on the session bus of the virtual
// desktop, with a login keyring of its own in a temporary folder, unlocked with a password
// given on its standard input. The test can lock that keyring, stop the daemon dead (SIGSTOP)
// and take it away again; a bus monitor shows which calls reached the service.
#pragma once

#include "Temp_Folder.h"

#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class T_Keyring_Daemon {
public:
    static constexpr const char* Login_Collection = "/org/freedesktop/secrets/collection/login";

    T_Keyring_Daemon() = default;
    ~T_Keyring_Daemon() { Stop(); }
    T_Keyring_Daemon(const T_Keyring_Daemon&) = delete;
    T_Keyring_Daemon& operator=(const T_Keyring_Daemon&) = delete;

    // The session bus of this process, or null when there is none (outside the virtual desktop).
    static GDBusConnection* Bus() {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address || !*address)
            return nullptr;
        static GDBusConnection* bus = [] {
            GDBusConnection* b = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
            if (b)
                g_dbus_connection_set_exit_on_close(b, FALSE);
            return b;
        }();
        return bus;
    }

    static bool Service_Owned() {
        GVariant* reply =
            Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"));
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        return owned;
    }

    // Starts the daemon and waits until it owns the Secret Service's bus name. Returns false
    // when it does not come up within 10 s (its output is then in Log_Path).
    bool Start() {
        if (!Bus() || Service_Owned())
            return false;
        std::vector<std::string> env = {"XDG_DATA_HOME=" + Folder / "data",
                                        "XDG_RUNTIME_DIR=" + Folder.Path(),
                                        "HOME=" + Folder / "home"};
        for (char** e = environ; *e; ++e) {
            std::string_view v(*e);
            if (!v.starts_with("XDG_DATA_HOME=") && !v.starts_with("XDG_RUNTIME_DIR=") &&
                !v.starts_with("HOME="))
                env.emplace_back(v);
        }
        std::vector<char*> envp;
        for (std::string& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);

        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, Log_Path().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string program = "gnome-keyring-daemon";
        std::vector<std::string> args = {program, "--foreground", "--unlock",
                                         "--components=secrets"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int spawned =
            ::posix_spawnp(&Pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        if (spawned != 0) {
            Pid = -1;
            ::close(input[1]);
            return false;
        }
        // The login keyring's password; end of input tells the daemon it is complete.
        const std::string password = "keyring-test-password";
        bool written = ::write(input[1], password.data(), password.size()) ==
                       static_cast<ssize_t>(password.size());
        ::close(input[1]);
        return written && Wait_Until([] { return Service_Owned(); });
    }

    // Locks the login keyring as a screen locker would; locking never prompts.
    bool Lock() {
        const char* paths[] = {Login_Collection, nullptr};
        GVariant* reply =
            Call("org.freedesktop.secrets", "/org/freedesktop/secrets",
                 "org.freedesktop.Secret.Service", "Lock", g_variant_new("(^ao)", paths));
        if (reply)
            g_variant_unref(reply);
        return reply != nullptr;
    }

    // How many items of the Secret Service carry this attribute, locked ones included.
    static int Count_Items(const char* attribute, const std::string& value) {
        GVariantBuilder attributes;
        g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
        g_variant_builder_add(&attributes, "{ss}", attribute, value.c_str());
        GVariant* reply = Call("org.freedesktop.secrets", "/org/freedesktop/secrets",
                               "org.freedesktop.Secret.Service", "SearchItems",
                               g_variant_new("(a{ss})", &attributes));
        if (!reply)
            return -1;
        GVariant* unlocked = nullptr;
        GVariant* locked = nullptr;
        g_variant_get(reply, "(@ao@ao)", &unlocked, &locked);
        int count = static_cast<int>(g_variant_n_children(unlocked) + g_variant_n_children(locked));
        g_variant_unref(unlocked);
        g_variant_unref(locked);
        g_variant_unref(reply);
        return count;
    }

    // The daemon stops answering but keeps its bus name: calls to it wait for ever.
    void Freeze() {
        if (Pid > 0)
            ::kill(Pid, SIGSTOP);
    }
    void Thaw() {
        if (Pid > 0)
            ::kill(Pid, SIGCONT);
    }

    // Ends the daemon and waits until the bus has released its name.
    void Stop() {
        if (Pid <= 0)
            return;
        ::kill(Pid, SIGCONT);
        ::kill(Pid, SIGTERM);
        if (!Wait_Until([this] { return ::waitpid(Pid, nullptr, WNOHANG) == Pid; })) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        Pid = -1;
        Wait_Until([] { return !Service_Owned(); });
    }

    std::string Log_Path() const { return Folder / "daemon.log"; }

private:
    static GVariant* Call(const char* name, const char* path, const char* interface,
                          const char* method, GVariant* args) {
        GDBusConnection* bus = Bus();
        if (!bus) {
            g_variant_unref(g_variant_ref_sink(args));
            return nullptr;
        }
        return g_dbus_connection_call_sync(bus, name, path, interface, method, args, nullptr,
                                           G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
    }

    template <class Condition> static bool Wait_Until(Condition condition) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    }

    T_Temp_Folder Folder;
    pid_t Pid = -1;
};

// Sees every method call on the session bus, as dbus-monitor does. The virtual desktop's bus
// cannot start a prompter, so an unlock or a prompt fails there at once and leaves no other
// trace: only the calls on the bus show that one was attempted.
class T_Bus_Monitor {
public:
    T_Bus_Monitor() = default;
    ~T_Bus_Monitor() {
        if (Connection) {
            g_dbus_connection_close_sync(Connection, nullptr, nullptr);
            g_object_unref(Connection);
        }
    }
    T_Bus_Monitor(const T_Bus_Monitor&) = delete;
    T_Bus_Monitor& operator=(const T_Bus_Monitor&) = delete;

    bool Start() {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address || !*address)
            return false;
        Connection = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!Connection)
            return false;
        GVariant* reply = g_dbus_connection_call_sync(
            Connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new("(asu)", nullptr, 0u),
            nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (!reply)
            return false;
        g_variant_unref(reply);
        // A monitor must never answer: every message is taken here, before GDBus would reply.
        g_dbus_connection_add_filter(Connection, Filter, this, nullptr);
        return true;
    }

    // "interface.member" of every method call routed so far.
    std::vector<std::string> Calls() {
        // A call of our own marks the end: once the monitor has seen it, it has seen every call
        // routed before it.
        std::size_t markers = Count("org.freedesktop.DBus.GetId");
        GVariant* reply = g_dbus_connection_call_sync(
            T_Keyring_Daemon::Bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, nullptr);
        if (reply)
            g_variant_unref(reply);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Count("org.freedesktop.DBus.GetId") == markers &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard<std::mutex> lock(Mutex);
        return Seen;
    }

private:
    std::size_t Count(const std::string& call) {
        std::lock_guard<std::mutex> lock(Mutex);
        std::size_t n = 0;
        for (const std::string& c : Seen)
            n += c == call;
        return n;
    }

    // Runs on GDBus's worker thread.
    static GDBusMessage* Filter(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                gpointer data) {
        auto* self = static_cast<T_Bus_Monitor*>(data);
        if (incoming &&
            g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            const char* interface = g_dbus_message_get_interface(message);
            const char* member = g_dbus_message_get_member(message);
            std::lock_guard<std::mutex> lock(self->Mutex);
            self->Seen.push_back(std::string(interface ? interface : "") + "." +
                                 (member ? member : ""));
        }
        if (!incoming)
            return message;
        g_object_unref(message);
        return nullptr;
    }

    GDBusConnection* Connection = nullptr;
    std::mutex Mutex;
    std::vector<std::string> Seen;
};

// The calls among those seen that would put a dialog in front of the user.
inline std::vector<std::string> Prompting_Calls(const std::vector<std::string>& calls) {
    std::vector<std::string> prompting;
    for (const std::string& c : calls)
        if (c == "org.freedesktop.Secret.Service.Unlock" ||
            c == "org.freedesktop.Secret.Service.CreateCollection" ||
            c == "org.freedesktop.Secret.Prompt.Prompt")
            prompting.push_back(c);
    return prompting;
}
