#include "U_Keyring.h"

#include "U_Log.h"
#include "U_Tr.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr const char* Secret_Bus_Name = "org.freedesktop.secrets";
constexpr const char* User_Attribute = "user";
// After a time-out the operation is cancelled; a cancelled D-Bus call completes at once, so
// this only bounds a library that would not.
constexpr std::chrono::milliseconds Cancel_Grace{1000};

const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = Keyring_Schema_Name;
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {User_Attribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

void Log_Failure(std::string_view what, T_Keyring_Result result, const GError* error) {
    if (!Log_Enabled(T_Log_Category::Api, T_Log_Level::Warning))
        return;
    std::string message = "keyring: ";
    message += what;
    message += ": ";
    message += Keyring_Result_Text(result);
    // Service errors name objects and reasons, never a secret.
    if (error && error->message) {
        message += " (";
        message += error->message;
        message += ")";
    }
    Log(T_Log_Category::Api, T_Log_Level::Warning, message);
}

struct T_Error_Free {
    void operator()(GError* e) const { g_error_free(e); }
};
using T_Error = std::unique_ptr<GError, T_Error_Free>;

template <class T> struct T_Object_Unref {
    void operator()(T* o) const { g_object_unref(o); }
};
template <class T> using T_Object = std::unique_ptr<T, T_Object_Unref<T>>;

struct T_Value_Unref {
    void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using T_Value = std::unique_ptr<SecretValue, T_Value_Unref>;

struct T_Items_Free {
    void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using T_Items = std::unique_ptr<GList, T_Items_Free>;

struct T_Table_Unref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using T_Table = std::unique_ptr<GHashTable, T_Table_Unref>;

// What a finished step left: the result to pass to its _finish function. Shared with the
// callback, which may run after a time-out has given up waiting for it.
struct T_Pending {
    GAsyncResult* Result = nullptr;
    bool Done = false;
    ~T_Pending() {
        if (Result)
            g_object_unref(Result);
    }
};

void On_Ready(GObject*, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<std::shared_ptr<T_Pending>*>(data);
    (*pending)->Result = G_ASYNC_RESULT(g_object_ref(result));
    (*pending)->Done = true;
    delete pending;
}

gboolean On_Expired(gpointer data) {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

// One keyring operation of several asynchronous steps under one deadline. The steps run on a
// private main context made the thread's default for the operation, so replies and signals
// are dispatched only while this waits, and nothing else of the program runs meanwhile.
class T_Bounded_Operation {
public:
    explicit T_Bounded_Operation(std::chrono::milliseconds timeout)
        : Context(g_main_context_new()), Cancel(g_cancellable_new()),
          Deadline(std::chrono::steady_clock::now() + timeout) {
        g_main_context_push_thread_default(Context);
    }
    // Runs after the operation's objects are gone (they are declared after it).
    ~T_Bounded_Operation() {
        Last.reset();
        // A proxy that goes away frees its signal subscriptions in an idle call on the context
        // they were made on; a context freed before dispatching it would leak them.
        for (int i = 0; i < 100 && g_main_context_iteration(Context, FALSE); ++i) {
        }
        g_main_context_pop_thread_default(Context);
        g_object_unref(Cancel);
        g_main_context_unref(Context);
    }
    T_Bounded_Operation(const T_Bounded_Operation&) = delete;
    T_Bounded_Operation& operator=(const T_Bounded_Operation&) = delete;

    bool Timed_Out() const { return Expired; }
    // What is left of the time, for the D-Bus calls' own time-outs (at least 1 ms).
    int Remaining_Ms() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 1;
    }

    // Starts a step with (cancellable, callback, data) and waits for its result until the
    // deadline. Returns the result to finish, or null when the step never completed: then the
    // operation is over and Timed_Out is true.
    template <class Start> GAsyncResult* Run(Start start) {
        auto pending = std::make_shared<T_Pending>();
        start(Cancel, On_Ready, new std::shared_ptr<T_Pending>(pending));
        if (!Wait(*pending, Deadline - std::chrono::steady_clock::now())) {
            Expired = true;
            g_cancellable_cancel(Cancel);
            // The cancelled step reports back at once; its result then says "cancelled".
            if (!Wait(*pending, Cancel_Grace))
                return nullptr;
        }
        Last = pending;
        return pending->Result;
    }

private:
    bool Wait(const T_Pending& pending, std::chrono::steady_clock::duration left) {
        if (pending.Done)
            return true;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        if (ms <= 0)
            return false;
        bool expired = false;
        GSource* timer = g_timeout_source_new(static_cast<guint>(ms));
        g_source_set_callback(timer, On_Expired, &expired, nullptr);
        g_source_attach(timer, Context);
        while (!pending.Done && !expired)
            g_main_context_iteration(Context, TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
        return pending.Done;
    }

    GMainContext* Context;
    GCancellable* Cancel;
    std::chrono::steady_clock::time_point Deadline;
    bool Expired = false;
    // Keeps the last result alive until the next step, so its _finish call can use it.
    std::shared_ptr<T_Pending> Last;
};

// The outcome of a failed step, told apart by the error the bus or the service gave.
T_Keyring_Result Result_Of(const T_Bounded_Operation& op, const GError* error) {
    if (op.Timed_Out() || !error)
        return kr_Timed_Out;
    // Only a time-out cancels; GLib hands an abandoned bus connection's "cancelled" to the next
    // caller that asks for the bus while the old attempt is still winding down.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY))
        return kr_Timed_Out;
    if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
        return kr_Locked;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_DISCONNECTED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED))
        return kr_No_Service;
    return kr_Failed;
}

// Without a bus address GLib would try to start a session bus of its own (dbus-launch on X11);
// with none named and no bus at the standard place, there is simply no service.
bool Session_Bus_Named() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool Bus_Call_Bool(T_Bounded_Operation& op, GDBusConnection* bus, const char* method,
                   GVariant* args, GVariant*& reply, T_Error& error) {
    GError* e = nullptr;
    GAsyncResult* r = op.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", method, args, nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, op.Remaining_Ms(), c, cb, d);
    });
    reply = r ? g_dbus_connection_call_finish(bus, r, &e) : nullptr;
    error.reset(e);
    return reply != nullptr;
}

// kr_OK when the service owns its name, or the bus would start it on the first call.
T_Keyring_Result Check_Service(T_Bounded_Operation& op) {
    if (!Session_Bus_Named())
        return kr_No_Service;
    GError* e = nullptr;
    GAsyncResult* r = op.Run([](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        g_bus_get(G_BUS_TYPE_SESSION, c, cb, d);
    });
    T_Object<GDBusConnection> bus(r ? g_bus_get_finish(r, &e) : nullptr);
    T_Error error(e);
    if (!bus) {
        T_Keyring_Result result = Result_Of(op, error.get());
        if (result != kr_Timed_Out)
            result = kr_No_Service;
        Log_Failure("session bus", result, error.get());
        return result;
    }
    // GLib would end the whole program with SIGTERM when the session bus goes away.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);

    GVariant* reply = nullptr;
    if (!Bus_Call_Bool(op, bus.get(), "NameHasOwner", g_variant_new("(s)", Secret_Bus_Name), reply,
                       error)) {
        T_Keyring_Result result = Result_Of(op, error.get());
        Log_Failure("bus name look-up", result, error.get());
        return result;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    if (owned)
        return kr_OK;

    if (!Bus_Call_Bool(op, bus.get(), "ListActivatableNames", nullptr, reply, error)) {
        T_Keyring_Result result = Result_Of(op, error.get());
        Log_Failure("activatable names", result, error.get());
        return result;
    }
    bool activatable = false;
    GVariantIter* names = nullptr;
    const char* name = nullptr;
    g_variant_get(reply, "(as)", &names);
    while (!activatable && g_variant_iter_loop(names, "&s", &name))
        activatable = g_strcmp0(name, Secret_Bus_Name) == 0;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return activatable ? kr_OK : kr_No_Service;
}

// Attribute values travel as D-Bus strings, which must be UTF-8 without NULs.
bool Valid_User(std::string_view user) {
    return !user.empty() && g_utf8_validate(user.data(), static_cast<gssize>(user.size()), nullptr);
}

T_Table User_Attributes(const std::string& user) {
    T_Table table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>(User_Attribute),
                        const_cast<char*>(user.c_str()));
    return table;
}

// Opens a connection to the service of its own: libsecret's shared one would stay bound to the
// first operation's private main context.
T_Object<SecretService> Open_Service(T_Bounded_Operation& op, SecretServiceFlags flags,
                                     T_Keyring_Result& result, const char* what) {
    result = Check_Service(op);
    if (result != kr_OK)
        return nullptr;
    GError* e = nullptr;
    GAsyncResult* r = op.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret_service_open(SECRET_TYPE_SERVICE, nullptr, flags, c, cb, d);
    });
    T_Object<SecretService> service(r ? secret_service_open_finish(r, &e) : nullptr);
    T_Error error(e);
    if (!service) {
        result = Result_Of(op, error.get());
        Log_Failure(what, result, error.get());
    }
    return service;
}

// Every item of user, locked ones included; with load, the secrets of the unlocked ones.
// Locked items are only listed: searching never unlocks.
T_Items Search(T_Bounded_Operation& op, SecretService* service, const std::string& user, bool load,
               T_Keyring_Result& result, const char* what) {
    T_Table attributes = User_Attributes(user);
    int flags = SECRET_SEARCH_ALL | (load ? SECRET_SEARCH_LOAD_SECRETS : 0);
    GError* e = nullptr;
    GAsyncResult* r = op.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret_service_search(service, Schema(), attributes.get(),
                              static_cast<SecretSearchFlags>(flags), c, cb, d);
    });
    T_Items items(r ? secret_service_search_finish(service, r, &e) : nullptr);
    T_Error error(e);
    result = kr_OK;
    if (!r || error) {
        result = Result_Of(op, error.get());
        Log_Failure(what, result, error.get());
    }
    return items;
}

} // namespace

T_Keyring_Result Keyring_Available(std::chrono::milliseconds timeout) {
    T_Bounded_Operation op(timeout);
    return Check_Service(op);
}

T_Keyring_Result Keyring_Store(std::string_view user, std::string_view password,
                               std::chrono::milliseconds timeout) {
    if (!Valid_User(user)) {
        Log_Failure("store: the user name is empty or not UTF-8", kr_Failed, nullptr);
        return kr_Failed;
    }
    T_Bounded_Operation op(timeout);
    T_Keyring_Result result;
    // The open session encrypts the password on its way over the bus.
    T_Object<SecretService> service =
        Open_Service(op, SECRET_SERVICE_OPEN_SESSION, result, "store: open");
    if (!service)
        return result;

    // libsecret's own store would create a missing default keyring or unlock a locked one,
    // each with a prompt; this looks first and asks nothing.
    GError* e = nullptr;
    GAsyncResult* r = op.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret_collection_for_alias(service.get(), SECRET_COLLECTION_DEFAULT,
                                    SECRET_COLLECTION_NONE, c, cb, d);
    });
    T_Object<SecretCollection> collection(r ? secret_collection_for_alias_finish(r, &e) : nullptr);
    T_Error error(e);
    if (!collection) {
        result = r && !error ? kr_Failed : Result_Of(op, error.get());
        Log_Failure(r && !error ? "store: no default keyring" : "store: default keyring", result,
                    error.get());
        return result;
    }
    if (secret_collection_get_locked(collection.get())) {
        Log_Failure("store", kr_Locked, nullptr);
        return kr_Locked;
    }

    const std::string user_text(user);
    T_Table attributes = User_Attributes(user_text);
    T_Value value(
        secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain"));
    const std::string label = "Fennatrope agent password of " + user_text;
    r = op.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret_item_create(collection.get(), Schema(), attributes.get(), label.c_str(), value.get(),
                           SECRET_ITEM_CREATE_REPLACE, c, cb, d);
    });
    e = nullptr;
    T_Object<SecretItem> item(r ? secret_item_create_finish(r, &e) : nullptr);
    error.reset(e);
    if (!item) {
        result = Result_Of(op, error.get());
        Log_Failure("store", result, error.get());
        return result;
    }
    return kr_OK;
}

T_Keyring_Result Keyring_Lookup(std::string_view user, std::string& password,
                                std::chrono::milliseconds timeout) {
    password.clear();
    if (!Valid_User(user)) {
        Log_Failure("look-up: the user name is empty or not UTF-8", kr_Failed, nullptr);
        return kr_Failed;
    }
    T_Bounded_Operation op(timeout);
    T_Keyring_Result result;
    T_Object<SecretService> service =
        Open_Service(op, SECRET_SERVICE_OPEN_SESSION, result, "look-up: open");
    if (!service)
        return result;
    T_Items items = Search(op, service.get(), std::string(user), true, result, "look-up");
    if (result != kr_OK)
        return result;

    bool locked = false;
    for (GList* l = items.get(); l; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        if (secret_item_get_locked(item)) {
            locked = true;
            continue;
        }
        T_Value value(secret_item_get_secret(item));
        if (value) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(value.get(), &length);
            password.assign(bytes, length);
            return kr_OK;
        }
    }
    if (locked)
        return kr_Locked;
    if (items) {
        // Unlocked items whose secret did not load.
        Log_Failure("look-up: secret not loaded", kr_Failed, nullptr);
        return kr_Failed;
    }
    return kr_Not_Found;
}

T_Keyring_Result Keyring_Erase(std::string_view user, std::chrono::milliseconds timeout) {
    if (!Valid_User(user)) {
        Log_Failure("erase: the user name is empty or not UTF-8", kr_Failed, nullptr);
        return kr_Failed;
    }
    T_Bounded_Operation op(timeout);
    T_Keyring_Result result;
    T_Object<SecretService> service = Open_Service(op, SECRET_SERVICE_NONE, result, "erase: open");
    if (!service)
        return result;
    T_Items items = Search(op, service.get(), std::string(user), false, result, "erase");
    if (result != kr_OK)
        return result;
    if (!items)
        return kr_Not_Found;

    T_Keyring_Result outcome = kr_OK;
    for (GList* l = items.get(); l; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        // Deleting from a locked keyring would mean unlocking it first.
        if (secret_item_get_locked(item)) {
            outcome = kr_Locked;
            continue;
        }
        GError* e = nullptr;
        GAsyncResult* r = op.Run([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
            secret_item_delete(item, c, cb, d);
        });
        bool deleted = r && secret_item_delete_finish(item, r, &e);
        T_Error error(e);
        if (!deleted) {
            T_Keyring_Result failed = Result_Of(op, error.get());
            Log_Failure("erase", failed, error.get());
            if (op.Timed_Out())
                return kr_Timed_Out;
            if (outcome == kr_OK)
                outcome = failed;
        }
    }
    if (outcome == kr_Locked)
        Log_Failure("erase", kr_Locked, nullptr);
    return outcome;
}

const char* Keyring_Result_Text(T_Keyring_Result result) {
    switch (result) {
    case kr_OK:
        return TR_NOOP("Keyring", "done");
    case kr_Not_Found:
        return TR_NOOP("Keyring", "no stored password");
    case kr_Locked:
        return TR_NOOP("Keyring", "keyring locked");
    case kr_No_Service:
        return TR_NOOP("Keyring", "no Secret Service");
    case kr_Timed_Out:
        return TR_NOOP("Keyring", "Secret Service did not answer in time");
    case kr_Failed:
        return TR_NOOP("Keyring", "Secret Service refused");
    }
    return TR_NOOP("Keyring", "unknown");
}
