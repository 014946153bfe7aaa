#include "U_TrayIcon.h"

#include "U_Agent_Icon.h"
#include "U_Logging.h"
#include "U_Notifications_Proxy.h"
#include "U_Shell.h"
#include "U_Tray_Watch.h"
#include "U_Web_Address.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

const QString Notify_Service = QStringLiteral("org.freedesktop.Notifications");
const QString Notify_Path = QStringLiteral("/org/freedesktop/Notifications");
const QString App_Name = QStringLiteral("Fennatrope agent");
// The desktop file's name without ".desktop".
const QString Desktop_Entry = QStringLiteral("fennatrope-agent");
const QString Open_Action = QStringLiteral("open");

constexpr int Notify_Reply_Timeout_Ms = 5000;

bool Desktop_Bus_Reachable() {
    return Has_Desktop() && QDBusConnection::sessionBus().isConnected();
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

std::size_t Index_Of(TExtTrayIcon::T_Balloon_Topic topic) {
    return static_cast<std::size_t>(topic);
}

// Qt's balloon lists the topics still showing in this order: what needs the user most first.
constexpr TExtTrayIcon::T_Balloon_Topic Topics_By_Importance[] = {
    TExtTrayIcon::T_Balloon_Topic::Notifications, TExtTrayIcon::T_Balloon_Topic::Products,
    TExtTrayIcon::T_Balloon_Topic::Connection};

// A service that reads markup would take "<b>" in a sender's text for bold, and one that does
// not shows entities as they are: escape only for the first kind.
QString Body_Text(const QString& text, bool markup) {
    if (!markup)
        return text;
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

TExtTrayIcon::TExtTrayIcon(QObject* owner) : QObject(owner) {
    qRegisterMetaType<TExtTrayIcon::T_Balloon>();
    Set_Icon(Agent_Icon());

    connect(this, &TExtTrayIcon::activated, this, &TExtTrayIcon::Icon_Activated);
    connect(this, &TExtTrayIcon::messageClicked, this, &TExtTrayIcon::Qt_Message_Clicked);
    // Also beside an XEmbed tray: Show_Notification prefers the service wherever there is one.
    if (Desktop_Bus_Reachable()) {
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
    Watch = new T_Tray_Watch(this);
    connect(Watch, &T_Tray_Watch::Changed, this, &TExtTrayIcon::Follow_Tray);
    Follow_Tray();
}

TExtTrayIcon::~TExtTrayIcon() {
    // Like Qt's balloon, ours go with the icon: a click on them could reach nobody.
    if (Notifications)
        for (uint id : Topic_Ids)
            if (id != 0)
                Notifications->CloseNotification(id);
}

bool TExtTrayIcon::Tray_Available() {
    const T_Tray_Watch watch;
    return watch.Dbus_Tray() || watch.Xembed_Tray();
}

bool TExtTrayIcon::In_Tray() const {
    switch (Icon_Kind) {
    case T_Icon_Kind::Dbus:
        return Watch->Dbus_Tray();
    case T_Icon_Kind::Xembed:
        return Watch->Xembed_Tray();
    case T_Icon_Kind::None:
        break;
    }
    return false;
}

bool TExtTrayIcon::Tray_Possible() const {
    return Watch->Watching();
}

TExtTrayIcon::T_Balloon_Route TExtTrayIcon::Balloon_Route() const {
    // On the D-Bus tray Qt's own balloon can be clicked only when it is marked critical, and Qt
    // takes clicks on other programs' notifications for its own. Without any tray Qt shows no
    // balloon at all, while a notification service may still be there.
    if (Notifications && Icon_Kind != T_Icon_Kind::Xembed)
        return T_Balloon_Route::Notification_Service;
    return T_Balloon_Route::Qt_Balloon;
}

void TExtTrayIcon::Follow_Tray() {
    if (!Icon && (Watch->Dbus_Tray() || Watch->Xembed_Tray())) {
        // Qt takes the D-Bus tray whenever a host is registered, as the watch has just found.
        Icon_Kind = Watch->Dbus_Tray() ? T_Icon_Kind::Dbus : T_Icon_Kind::Xembed;
        qCDebug(Log_App) << "a notification area is there: the icon goes to its"
                         << (Icon_Kind == T_Icon_Kind::Dbus ? "D-Bus" : "XEmbed") << "tray";
        Icon = new QSystemTrayIcon(Shown_Icon, this);
        Icon->setToolTip(Tool_Tip);
        Icon->setContextMenu(Menu);
        connect(Icon, &QSystemTrayIcon::activated, this, &TExtTrayIcon::activated);
        connect(Icon, &QSystemTrayIcon::messageClicked, this, &TExtTrayIcon::messageClicked);
        Icon->setVisible(Visible);
    }
    const bool in_tray = In_Tray();
    if (in_tray == Was_In_Tray)
        return;
    Was_In_Tray = in_tray;
    qCDebug(Log_App) << (in_tray ? "in the notification area" : "the notification area has gone");
    emit Tray_Changed(in_tray);
}

void TExtTrayIcon::setVisible(bool visible) {
    Visible = visible;
    if (Icon)
        Icon->setVisible(visible);
}

void TExtTrayIcon::setToolTip(const QString& tip) {
    Tool_Tip = tip;
    if (Icon)
        Icon->setToolTip(tip);
}

void TExtTrayIcon::setContextMenu(QMenu* menu) {
    Menu = menu;
    if (Icon)
        Icon->setContextMenu(menu);
}

void TExtTrayIcon::Set_Icon(const QIcon& icon) {
    Shown_Icon = icon;
    if (Icon)
        Icon->setIcon(icon);
}

void TExtTrayIcon::Set_Status(bool online, int unread_count) {
    QString badge = Badge_Text(unread_count);
    if (online == Shown_Online && badge == Shown_Badge)
        return;
    Shown_Online = online;
    Shown_Badge = std::move(badge);
    ++Redraws;
    Set_Icon(Status_Icon(online, unread_count));
}

void TExtTrayIcon::ShowBalloonHint(const QString& title, const QString& hint, TBalloonFlags flags,
                                   T_Balloon_Topic topic) {
    BalloonTitle = title;
    BalloonHint = hint;
    BalloonFlags = flags;
    const T_Balloon balloon{BalloonTitle, BalloonHint, BalloonFlags, {}, {}, topic};
    Last = balloon;
    emit BalloonShown(balloon);
    const T_Post post{BalloonTitle, BalloonHint, BalloonFlags,
                      {},           topic,       std::max(Balloon_Stay_Ms, 0)};
    if (Balloon_Route() == T_Balloon_Route::Qt_Balloon)
        Show_Qt_Balloon(post);
    else
        Send_To_Service(post);
}

void TExtTrayIcon::Show_Notification(const QString& summary, const QString& body,
                                     TBalloonFlags kind, const QString& open_url,
                                     T_Balloon_Topic topic) {
    // Only an address the lists would open becomes the Open action.
    const QString page = Is_Web_Address(open_url.toStdString()) ? open_url : QString();
    BalloonTitle = App_Name;
    BalloonHint = summary;
    BalloonFlags = kind;
    const T_Balloon balloon{BalloonTitle, BalloonHint, BalloonFlags, body, page, topic};
    Last = balloon;
    emit BalloonShown(balloon);
    const T_Post post{BalloonHint,      body,  BalloonFlags,
                      balloon.Open_Url, topic, std::max(Balloon_Stay_Ms, 0)};
    if (Notifications)
        Send_To_Service(post);
    else
        Show_Qt_Balloon(post);
}

void TExtTrayIcon::Withdraw_Notification(T_Balloon_Topic topic) {
    std::erase_if(Waiting_Posts, [topic](const T_Post& p) { return p.Topic == topic; });
    Qt_Parts[Index_Of(topic)].reset();
    uint& id = Topic_Ids[Index_Of(topic)];
    if (Notifications && id != 0)
        Notifications->CloseNotification(id);
    id = 0;
}

void TExtTrayIcon::Show_Qt_Balloon(const T_Post& post) {
    // One balloon at a time: a burst of news would leave only its last one to be seen. The
    // topics whose time is not up share the balloon instead, under the program's name.
    Qt_Parts[Index_Of(post.Topic)] =
        T_Qt_Part{post, post.Timeout > 0 ? QDeadlineTimer(post.Timeout)
                                         : QDeadlineTimer(QDeadlineTimer::Forever)};
    QStringList lines;
    TBalloonFlags flags = bfNone;
    qint64 stays = 0;
    for (T_Balloon_Topic topic : Topics_By_Importance) {
        std::optional<T_Qt_Part>& part = Qt_Parts[Index_Of(topic)];
        if (part && part->Until.hasExpired())
            part.reset();
        if (!part)
            continue;
        lines << part->Post.Summary;
        if (!part->Post.Body.isEmpty())
            lines << part->Post.Body;
        // The most serious icon of them, and long enough for the longest.
        flags = std::max(flags, part->Post.Flags);
        if (stays >= 0)
            stays = part->Until.isForever() ? -1 : std::max(stays, part->Until.remainingTime());
    }
    // Qt keeps a balloon given no time until it is clicked.
    const int timeout = stays < 0 ? 0 : static_cast<int>(std::max<qint64>(stays, 1));
    Last_Qt = T_Qt_Balloon{App_Name, lines.join(u'\n'), timeout};
    if (Icon)
        Icon->showMessage(App_Name, Last_Qt->Message, Message_Icon(flags), timeout);
}

void TExtTrayIcon::Send_To_Service(const T_Post& post) {
    if (Notify_In_Flight) {
        std::erase_if(Waiting_Posts, [&post](const T_Post& p) { return p.Topic == post.Topic; });
        Waiting_Posts.push_back(post);
    } else if (!Body_Markup) {
        Ask_Capabilities(post);
    } else {
        Post_Notification(post);
    }
}

void TExtTrayIcon::Ask_Capabilities(const T_Post& post) {
    Notify_In_Flight = true;
    auto* call = new QDBusPendingCallWatcher(Notifications->GetCapabilities(), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, post](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QStringList> reply = *done;
                if (reply.isError()) {
                    // Nobody answers: asked again once a service may have started.
                    Show_Qt_Balloon(post);
                    Request_Done();
                    return;
                }
                Body_Markup = reply.value().contains(QLatin1String("body-markup"));
                Post_Notification(post);
            });
}

void TExtTrayIcon::Post_Notification(const T_Post& post) {
    // The "default" action is what makes a click on the body reach us at all.
    QStringList actions{QStringLiteral("default"), tr("Show agent")};
    if (!post.Open_Url.isEmpty())
        actions << Open_Action << tr("Open");
    // The desktop entry lets the desktop apply the user's settings for the program's
    // notifications (do not disturb, sounds) and show its name and icon.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), Desktop_Entry}};
    const QDBusPendingCall pending = Notifications->Notify(
        App_Name, Topic_Ids[Index_Of(post.Topic)], Notification_Icon(post.Flags), post.Summary,
        Body_Text(post.Body, Body_Markup.value_or(false)), actions, hints, post.Timeout);
    Notify_In_Flight = true;
    auto* call = new QDBusPendingCallWatcher(pending, this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, post](QDBusPendingCallWatcher* done) { Notify_Finished(done, post); });
}

void TExtTrayIcon::Notify_Finished(QDBusPendingCallWatcher* call, const T_Post& post) {
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        // No notification service answers: Qt's balloon is the last resort. The next service
        // may read the body differently.
        Body_Markup.reset();
        Show_Qt_Balloon(post);
    } else {
        const uint id = reply.value();
        // A service that reuses ids may have given this one's to another topic's closed one.
        for (uint& topic_id : Topic_Ids)
            if (topic_id == id)
                topic_id = 0;
        Topic_Ids[Index_Of(post.Topic)] = id;
        Own_Notifications.insert(id, post.Open_Url);
        emit NotificationPosted(id);
    }
    Request_Done();
}

void TExtTrayIcon::Request_Done() {
    Notify_In_Flight = false;
    if (!Waiting_Posts.empty()) {
        const T_Post next = std::move(Waiting_Posts.front());
        Waiting_Posts.erase(Waiting_Posts.begin());
        Send_To_Service(next);
    }
}

void TExtTrayIcon::Notification_Action(uint id, const QString& action_key) {
    const auto own = Own_Notifications.constFind(id);
    if (own == Own_Notifications.constEnd())
        return;
    if (action_key == Open_Action && !own->isEmpty())
        Shell_Open(own->toStdString());
    else
        emit OnBalloonClick();
}

void TExtTrayIcon::Notification_Closed(uint id, uint reason) {
    Q_UNUSED(reason);
    // The service may give the id to another program's notification next.
    Own_Notifications.remove(id);
    for (uint& topic_id : Topic_Ids)
        if (topic_id == id)
            topic_id = 0;
}

void TExtTrayIcon::Qt_Message_Clicked() {
    // On the notification-service route Qt hears other programs' clicks; ours come by id.
    if (Balloon_Route() != T_Balloon_Route::Qt_Balloon)
        return;
    // The user has seen what the balloon said.
    for (std::optional<T_Qt_Part>& part : Qt_Parts)
        part.reset();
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
