// A D-Bus notification area without any window: the StatusNotifierWatcher and one host, for
// desktops where no tray host of ours can draw (a Wayland compositor without panels of its own).
// It does what a real host does on the user's behalf, on command, so that a test can click the
// icon and pick a menu entry without input injection.
//
//   tray_host serve          owns org.kde.StatusNotifierWatcher on the session bus; standard
//                            output, one line an event: ready, registered ITEM, unregistered ITEM,
//                            host registered, host unregistered
//   tray_host serve --no-host  the watcher alone, as KDE's starts before the panel: it has a
//                            host while one registered with it runs
//   tray_host host           registers a host with the watcher and runs until it is ended;
//                            prints ready once registered
//   tray_host items          prints the registered items, one a line
//   tray_host activate       a left click on the first item's icon (Activate)
//   tray_host menu LABEL     opens the first item's menu and clicks its entry LABEL, as the
//                            host would show it (mnemonic marks left out)
// ITEM is "BUS_NAME/OBJECT_PATH". The client commands end with 0 when the item answered, 1 when
// it did not or has no such entry, 2 on a usage error.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

const QString Watcher_Service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString Watcher_Path = QStringLiteral("/StatusNotifierWatcher");
const QString Item_Interface = QStringLiteral("org.kde.StatusNotifierItem");
const QString Menu_Interface = QStringLiteral("com.canonical.dbusmenu");
const QString Properties_Interface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int Reply_Timeout_Ms = 5000;

void Say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void Complain(const QString& line) {
    std::fputs(qPrintable(QStringLiteral("tray_host: ") + line + QLatin1Char('\n')), stderr);
}

} // namespace

// The watcher's interface, as hosts and items of the StatusNotifierItem protocol use it.
class T_Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

public:
    // with_host: this program is the host as well.
    T_Watcher(const QDBusConnection& bus, bool with_host) : With_Host(with_host) {
        Owners.setConnection(bus);
        Owners.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&Owners, &QDBusServiceWatcher::serviceUnregistered, this, &T_Watcher::Owner_Gone);
    }

    QStringList RegisteredStatusNotifierItems() const { return Items; }
    bool IsStatusNotifierHostRegistered() const { return With_Host || !Hosts.isEmpty(); }
    int ProtocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        // An item names its bus name, or only its object path on the caller's connection.
        QString owner = service, path = QStringLiteral("/StatusNotifierItem");
        if (service.startsWith(QLatin1Char('/'))) {
            owner = message.service();
            path = service;
        }
        const QString item = owner + path;
        if (Items.contains(item))
            return;
        Items << item;
        Owners.addWatchedService(owner);
        emit StatusNotifierItemRegistered(item);
        Say(QStringLiteral("registered ") + item);
    }

    void RegisterStatusNotifierHost(const QString& service, const QDBusMessage& message) {
        Q_UNUSED(service);
        // A host is known by its connection, which ends with its process.
        if (Hosts.contains(message.service()))
            return;
        Hosts << message.service();
        Owners.addWatchedService(message.service());
        emit StatusNotifierHostRegistered();
        Say(QStringLiteral("host registered"));
    }

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    void Owner_Gone(const QString& owner) {
        Owners.removeWatchedService(owner);
        if (Hosts.removeAll(owner) > 0) {
            emit StatusNotifierHostUnregistered();
            Say(QStringLiteral("host unregistered"));
        }
        for (qsizetype i = Items.size() - 1; i >= 0; --i) {
            if (Items[i].startsWith(owner + QLatin1Char('/'))) {
                const QString item = Items.takeAt(i);
                emit StatusNotifierItemUnregistered(item);
                Say(QStringLiteral("unregistered ") + item);
            }
        }
    }

    bool With_Host;
    QDBusServiceWatcher Owners;
    QStringList Items;
    QStringList Hosts;
};

namespace {

int Serve(bool with_host) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    T_Watcher watcher(bus, with_host);
    if (!bus.registerObject(Watcher_Path, &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(Watcher_Service)) {
        Complain(QStringLiteral("cannot own ") + Watcher_Service);
        return 1;
    }
    // Hosts own a name of this pattern; some items look for one before they register.
    if (with_host)
        bus.registerService(QStringLiteral("org.kde.StatusNotifierHost-%1").arg(::getpid()));
    Say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

std::optional<QDBusMessage> Call(QDBusMessage call) {
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, Reply_Timeout_Ms);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        Complain(call.member() + QStringLiteral(": ") + reply.errorMessage());
        return std::nullopt;
    }
    return reply;
}

std::optional<QVariant> Property(const QString& service, const QString& path,
                                 const QString& interface, const QString& name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, Properties_Interface, QStringLiteral("Get"));
    get << interface << name;
    const auto reply = Call(get);
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    return reply->arguments().constFirst().value<QDBusVariant>().variant();
}

QStringList Registered_Items() {
    const auto items = Property(Watcher_Service, Watcher_Path, Watcher_Service,
                                QStringLiteral("RegisteredStatusNotifierItems"));
    return items ? items->toStringList() : QStringList{};
}

int Host() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(::getpid());
    if (!bus.registerService(name)) {
        Complain(QStringLiteral("cannot own ") + name);
        return 1;
    }
    QDBusMessage enrol =
        QDBusMessage::createMethodCall(Watcher_Service, Watcher_Path, Watcher_Service,
                                       QStringLiteral("RegisterStatusNotifierHost"));
    enrol << name;
    if (!Call(enrol))
        return 1;
    Say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

struct T_Item {
    QString Service;
    QString Path;
};

std::optional<T_Item> First_Item() {
    const QStringList items = Registered_Items();
    if (items.isEmpty()) {
        Complain(QStringLiteral("no item is registered"));
        return std::nullopt;
    }
    const QString& item = items.constFirst();
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return T_Item{item, QStringLiteral("/StatusNotifierItem")};
    return T_Item{item.left(slash), item.mid(slash)};
}

// The dbusmenu label as a host shows it: "_" marks the mnemonic, "__" is a plain "_".
QString Shown_Label(const QString& label) {
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('_') && i + 1 < label.size())
            ++i;
        shown += label[i];
    }
    return shown;
}

// Walks one layout node, (ia{sv}av), depth first; the id of the first entry shown as label.
std::optional<int> Find_Entry(const QDBusArgument& node, const QString& label) {
    int id = 0;
    QVariantMap properties;
    std::optional<int> found;
    node.beginStructure();
    node >> id >> properties;
    if (Shown_Label(properties.value(QStringLiteral("label")).toString()) == label &&
        properties.value(QStringLiteral("visible"), true).toBool() &&
        properties.value(QStringLiteral("enabled"), true).toBool())
        found = id;
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        if (!found)
            found = Find_Entry(child.variant().value<QDBusArgument>(), label);
    }
    node.endArray();
    node.endStructure();
    return found;
}

int Activate() {
    const auto item = First_Item();
    if (!item)
        return 1;
    QDBusMessage activate = QDBusMessage::createMethodCall(
        item->Service, item->Path, Item_Interface, QStringLiteral("Activate"));
    activate << 0 << 0;
    return Call(activate) ? 0 : 1;
}

int Click_Menu_Entry(const QString& label) {
    const auto item = First_Item();
    if (!item)
        return 1;
    const auto menu = Property(item->Service, item->Path, Item_Interface, QStringLiteral("Menu"));
    if (!menu) {
        Complain(QStringLiteral("the item has no menu"));
        return 1;
    }
    const QString menu_path = menu->value<QDBusObjectPath>().path();
    // A host announces the menu it is about to show, then reads it: the program may change it.
    QDBusMessage about = QDBusMessage::createMethodCall(item->Service, menu_path, Menu_Interface,
                                                        QStringLiteral("AboutToShow"));
    about << 0;
    if (!Call(about))
        return 1;
    QDBusMessage layout = QDBusMessage::createMethodCall(item->Service, menu_path, Menu_Interface,
                                                         QStringLiteral("GetLayout"));
    layout << 0 << -1 << QStringList{};
    const auto reply = Call(layout);
    if (!reply || reply->arguments().size() < 2)
        return 1;
    const auto id = Find_Entry(reply->arguments().at(1).value<QDBusArgument>(), label);
    if (!id) {
        Complain(QStringLiteral("the menu has no entry '%1'").arg(label));
        return 1;
    }
    QDBusMessage event = QDBusMessage::createMethodCall(item->Service, menu_path, Menu_Interface,
                                                        QStringLiteral("Event"));
    event << *id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
          << static_cast<uint>(QDateTime::currentSecsSinceEpoch());
    return Call(event) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (!QDBusConnection::sessionBus().isConnected()) {
        Complain(QStringLiteral("no session bus"));
        return 1;
    }
    const QString command = arguments.value(0);
    if (command == QLatin1String("serve") && arguments.size() == 1)
        return Serve(true);
    if (command == QLatin1String("serve") && arguments.value(1) == QLatin1String("--no-host") &&
        arguments.size() == 2)
        return Serve(false);
    if (command == QLatin1String("host") && arguments.size() == 1)
        return Host();
    if (command == QLatin1String("items") && arguments.size() == 1) {
        for (const QString& item : Registered_Items())
            Say(item);
        return 0;
    }
    if (command == QLatin1String("activate") && arguments.size() == 1)
        return Activate();
    if (command == QLatin1String("menu") && arguments.size() == 2)
        return Click_Menu_Entry(arguments[1]);
    Complain(QStringLiteral("usage: tray_host serve [--no-host] | host | items | activate | "
                            "menu LABEL"));
    return 2;
}

#include "Tray_Host.moc"
