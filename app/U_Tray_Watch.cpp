#include "U_Tray_Watch.h"

#include "U_SNI_Watcher_Proxy.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const QString Watcher_Service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString Watcher_Path = QStringLiteral("/StatusNotifierWatcher");

constexpr int Watcher_Reply_Timeout_Ms = 2000;

QDBusMessage Host_Question() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        Watcher_Service, Watcher_Path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << Watcher_Service << QStringLiteral("IsStatusNotifierHostRegistered");
    // A watcher that is not running is no tray: nothing is started to answer.
    get.setAutoStartService(false);
    return get;
}

bool Host_Registered(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

template <typename T> using T_Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Intern_Atom(xcb_connection_t* connection, const QByteArray& name) {
    const T_Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0,
                                              static_cast<std::uint16_t>(name.size()),
                                              name.constData()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t Selection_Owner(xcb_connection_t* connection, xcb_atom_t selection) {
    const T_Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr),
        &std::free);
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

void Watch_Structure(xcb_connection_t* connection, xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace

bool Has_Desktop() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A connection of our own to the X server: its event masks cannot disturb Qt's.
struct T_Tray_Watch::T_X11 {
    xcb_connection_t* Connection = nullptr;
    // _NET_SYSTEM_TRAY_S<screen>; its owner is the tray.
    xcb_atom_t Selection = XCB_ATOM_NONE;
    // What a tray announces itself with when it takes the selection.
    xcb_atom_t Manager = XCB_ATOM_NONE;
    xcb_window_t Owner = XCB_WINDOW_NONE;
    QSocketNotifier* Readable = nullptr;

    ~T_X11() {
        if (Connection)
            xcb_disconnect(Connection);
    }
};

T_Tray_Watch::T_Tray_Watch(QObject* parent) : QObject(parent) {
    if (!Has_Desktop())
        return;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        Dbus_Watched = true;
        // A watcher that starts, ends or changes hands (a restarted panel)...
        auto* owner = new QDBusServiceWatcher(Watcher_Service, bus,
                                              QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& new_owner) {
                    if (new_owner.isEmpty())
                        Set_Dbus(false);
                    else
                        Ask_Dbus_Tray();
                });
        // ... and hosts that come and go while it runs (a panel that starts after the watcher,
        // as at login on KDE).
        auto* watcher = new T_SNI_Watcher_Proxy(Watcher_Service, Watcher_Path, bus, this);
        connect(watcher, &T_SNI_Watcher_Proxy::StatusNotifierHostRegistered, this,
                &T_Tray_Watch::Ask_Dbus_Tray);
        connect(watcher, &T_SNI_Watcher_Proxy::StatusNotifierHostUnregistered, this,
                &T_Tray_Watch::Ask_Dbus_Tray);
        // The first answer is awaited, so that the owner knows at once whether there is a tray.
        Dbus = Host_Registered(bus.call(Host_Question(), QDBus::Block, Watcher_Reply_Timeout_Ms));
    }

    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto x11 = std::make_unique<T_X11>();
    int screen_number = 0;
    x11->Connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(x11->Connection))
        return;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(x11->Connection));
    for (int i = 0; i < screen_number && screen.rem > 0; ++i)
        xcb_screen_next(&screen);
    if (screen.rem == 0)
        return;
    x11->Selection = Intern_Atom(x11->Connection, QByteArrayLiteral("_NET_SYSTEM_TRAY_S") +
                                                      QByteArray::number(screen_number));
    x11->Manager = Intern_Atom(x11->Connection, QByteArrayLiteral("MANAGER"));
    if (x11->Selection == XCB_ATOM_NONE || x11->Manager == XCB_ATOM_NONE)
        return;
    // A tray that takes the selection tells every client listening on the root window.
    Watch_Structure(x11->Connection, screen.data->root);
    x11->Readable =
        new QSocketNotifier(xcb_get_file_descriptor(x11->Connection), QSocketNotifier::Read, this);
    connect(x11->Readable, &QSocketNotifier::activated, this, &T_Tray_Watch::Read_X11_Events);
    X11 = std::move(x11);
    Check_Xembed();
    Read_X11_Events();
}

T_Tray_Watch::~T_Tray_Watch() = default;

bool T_Tray_Watch::Watching() const {
    return Dbus_Watched || X11;
}

void T_Tray_Watch::Ask_Dbus_Tray() {
    const std::uint64_t asked = ++Dbus_Asked;
    auto* call = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(Host_Question(), Watcher_Reply_Timeout_Ms), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, asked](QDBusPendingCallWatcher* done) { Dbus_Answer(done, asked); });
}

void T_Tray_Watch::Dbus_Answer(QDBusPendingCallWatcher* call, std::uint64_t asked) {
    call->deleteLater();
    if (asked == Dbus_Asked)
        Set_Dbus(Host_Registered(call->reply()));
}

void T_Tray_Watch::Set_Dbus(bool present) {
    // Whatever is still on its way was asked before this.
    ++Dbus_Asked;
    if (present == Dbus)
        return;
    Dbus = present;
    emit Changed();
}

void T_Tray_Watch::Read_X11_Events() {
    xcb_connection_t* connection = X11->Connection;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const T_Reply<xcb_generic_event_t> owned(event, &std::free);
        const auto type = static_cast<std::uint8_t>(event->response_type & 0x7f);
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == X11->Manager && message->format == 32 &&
                message->data.data32[1] == X11->Selection)
                Check_Xembed();
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (destroyed->window == X11->Owner)
                Check_Xembed();
        }
    }
    if (xcb_connection_has_error(connection)) {
        // The display has gone; Qt ends the program for it.
        X11->Readable->setEnabled(false);
        if (Xembed) {
            Xembed = false;
            emit Changed();
        }
    }
}

void T_Tray_Watch::Check_Xembed() {
    xcb_connection_t* connection = X11->Connection;
    xcb_window_t owner = Selection_Owner(connection, X11->Selection);
    // The tray's window announces its end; asked for before looking again, so that an owner
    // gone in between is seen as gone.
    for (int tries = 0; owner != XCB_WINDOW_NONE && tries < 3; ++tries) {
        Watch_Structure(connection, owner);
        const xcb_window_t again = Selection_Owner(connection, X11->Selection);
        if (again == owner)
            break;
        owner = again;
    }
    X11->Owner = owner;
    if ((owner != XCB_WINDOW_NONE) == Xembed)
        return;
    Xembed = owner != XCB_WINDOW_NONE;
    emit Changed();
}
