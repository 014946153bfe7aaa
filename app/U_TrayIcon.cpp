#include "U_TrayIcon.h"

#include "U_Notifications_Proxy.h"
#include "U_Program_Icon.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

#include <utility>

namespace {

const QString Notify_Service = QStringLiteral("org.freedesktop.Notifications");
const QString Notify_Path = QStringLiteral("/org/freedesktop/Notifications");
const QString App_Name = QStringLiteral("Fennatrope agent");

constexpr int Notify_Reply_Timeout_Ms = 5000;
constexpr int Watcher_Reply_Timeout_Ms = 2000;

// Qt 6.4 puts its tray icon on D-Bus (StatusNotifierItem) exactly when a host is registered with
// the watcher; its balloons then become desktop notifications too.
bool Sni_Host_Registered(const QDBusConnection& bus) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, Watcher_Reply_Timeout_Ms);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

TExtTrayIcon::T_Balloon_Route Choose_Route() {
    // Platforms without a desktop (the test platforms) show nothing anywhere.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return TExtTrayIcon::T_Balloon_Route::Qt_Balloon;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return TExtTrayIcon::T_Balloon_Route::Qt_Balloon;
    // On the D-Bus tray Qt's own balloon can be clicked only when it is marked critical, and Qt
    // takes clicks on other programs' notifications for its own. Without any tray Qt shows no
    // balloon at all, while a notification service may still be there.
    if (Sni_Host_Registered(bus) || !QSystemTrayIcon::isSystemTrayAvailable())
        return TExtTrayIcon::T_Balloon_Route::Notification_Service;
    return TExtTrayIcon::T_Balloon_Route::Qt_Balloon;
}

QSystemTrayIcon::MessageIcon Message_Icon(TExtTrayIcon::TBalloonFlags flags) {
    switch (flags) {
    case TExtTrayIcon::bfInfo:
        return QSystemTrayIcon::Information;
    case TExtTrayIcon::bfWarning:
        return QSystemTrayIcon::Warning;
    case TExtTrayIcon::bfError:
        return QSystemTrayIcon::Critical;
    case TExtTrayIcon::bfNone:
        break;
    }
    return QSystemTrayIcon::NoIcon;
}

// Names from the freedesktop icon naming standard.
QString Notification_Icon(TExtTrayIcon::TBalloonFlags flags) {
    switch (flags) {
    case TExtTrayIcon::bfInfo:
        return QStringLiteral("dialog-information");
    case TExtTrayIcon::bfWarning:
        return QStringLiteral("dialog-warning");
    case TExtTrayIcon::bfError:
        return QStringLiteral("dialog-error");
    case TExtTrayIcon::bfNone:
        break;
    }
    return {};
}

} // namespace

TExtTrayIcon::TExtTrayIcon(QObject* owner) : QSystemTrayIcon(owner) {
    qRegisterMetaType<TExtTrayIcon::T_Balloon>();
    setIcon(Program_Icon());
    Route = Choose_Route();

    connect(this, &QSystemTrayIcon::activated, this, &TExtTrayIcon::Icon_Activated);
    connect(this, &QSystemTrayIcon::messageClicked, this, &TExtTrayIcon::Qt_Message_Clicked);
    if (Route == T_Balloon_Route::Notification_Service) {
        Notifications = new T_Notifications_Proxy(Notify_Service, Notify_Path,
                                                  QDBusConnection::sessionBus(), this);
        Notifications->setTimeout(Notify_Reply_Timeout_Ms);
        // Some services send every program's clicks and closes to everybody; the handlers keep
        // to our ids.
        connect(Notifications, &T_Notifications_Proxy::ActionInvoked, this,
                &TExtTrayIcon::Notification_Action);
        connect(Notifications, &T_Notifications_Proxy::NotificationClosed, this,
                &TExtTrayIcon::Notification_Closed);
    }
}

TExtTrayIcon::~TExtTrayIcon() {
    // Like Qt's balloon, ours goes with the icon: a click on it could reach nobody.
    if (Notifications && Own_Notification_Ids.contains(Last_Notification_Id))
        Notifications->CloseNotification(Last_Notification_Id);
}

bool TExtTrayIcon::Tray_Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TExtTrayIcon::Set_Status(bool online, int unseen_count) {
    QString badge = Badge_Text(unseen_count);
    if (online == Shown_Online && badge == Shown_Badge)
        return;
    Shown_Online = online;
    Shown_Badge = std::move(badge);
    ++Redraws;
    setIcon(Status_Icon(online, unseen_count));
}

void TExtTrayIcon::ShowBalloonHint() {
    const T_Balloon balloon{BalloonTitle, BalloonHint, BalloonFlags};
    Last = balloon;
    emit BalloonShown(balloon);
    if (Route == T_Balloon_Route::Qt_Balloon) {
        Show_Qt_Balloon(balloon);
        return;
    }
    if (Notify_In_Flight)
        Waiting_Balloon = balloon;
    else
        Post_Notification(balloon);
}

void TExtTrayIcon::Show_Qt_Balloon(const T_Balloon& balloon) {
    showMessage(balloon.Title, balloon.Hint, Message_Icon(balloon.Flags), BalloonTimeout);
}

void TExtTrayIcon::Post_Notification(const T_Balloon& balloon) {
    // The "default" action is what makes a click on the body reach us at all.
    const QDBusPendingCall pending = Notifications->Notify(
        App_Name, Last_Notification_Id, Notification_Icon(balloon.Flags), balloon.Title,
        balloon.Hint, QStringList{QStringLiteral("default"), QStringLiteral("Show agent")},
        QVariantMap{}, BalloonTimeout);
    Notify_In_Flight = true;
    auto* call = new QDBusPendingCallWatcher(pending, this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, balloon](QDBusPendingCallWatcher* done) { Notify_Finished(done, balloon); });
}

void TExtTrayIcon::Notify_Finished(QDBusPendingCallWatcher* call, const T_Balloon& balloon) {
    call->deleteLater();
    Notify_In_Flight = false;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        // No notification service answers: Qt's balloon is the last resort.
        Show_Qt_Balloon(balloon);
    } else {
        Last_Notification_Id = reply.value();
        Own_Notification_Ids.insert(Last_Notification_Id);
        emit NotificationPosted(Last_Notification_Id);
    }
    if (Waiting_Balloon) {
        const T_Balloon next = std::move(*Waiting_Balloon);
        Waiting_Balloon.reset();
        Post_Notification(next);
    }
}

void TExtTrayIcon::Notification_Action(uint id, const QString& action_key) {
    Q_UNUSED(action_key);
    if (Own_Notification_Ids.contains(id))
        emit OnBalloonClick();
}

void TExtTrayIcon::Notification_Closed(uint id, uint reason) {
    Q_UNUSED(reason);
    // The service may give the id to another program's notification next.
    Own_Notification_Ids.remove(id);
}

void TExtTrayIcon::Qt_Message_Clicked() {
    // On the notification-service route Qt hears other programs' clicks; ours come by id.
    if (Route != T_Balloon_Route::Qt_Balloon)
        return;
    Balloon_Click_Pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (std::exchange(Balloon_Click_Pending, false))
                emit OnBalloonClick();
        },
        Qt::QueuedConnection);
}

void TExtTrayIcon::Icon_Activated(QSystemTrayIcon::ActivationReason reason) {
    Balloon_Click_Pending = false;
    if (reason != QSystemTrayIcon::Trigger)
        return; // DoubleClick: the first click of the pair has toggled already
    // Every press within the double-click time belongs to the first click. A D-Bus tray host
    // (gtk-sni-tray, for one) calls Activate for both presses and once more for the double click.
    if (Since_Accepted_Click.isValid() &&
        Since_Accepted_Click.elapsed() < QApplication::doubleClickInterval())
        return;
    Since_Accepted_Click.start();
    emit OnClick();
}
