// The agent's icon in the notification area, with balloons that report their own clicks.
#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QDBusPendingCallWatcher;
class QMenu;
class T_Notifications_Proxy;
class T_Tray_Watch;

// It lives as long as its owner, whether the desktop has a notification area or not: the icon
// itself (a QSystemTrayIcon, whose face this class shows) is made only once a tray is there, since
// Qt chooses the kind of tray icon for the whole process when it makes the first one. Its
// balloons, its state and its clicks keep working meanwhile.
class TExtTrayIcon : public QObject {
    Q_OBJECT
public:
    // The icon kinds of a balloon, with the values the Windows shell gives them.
    enum TBalloonFlags : std::uint8_t { bfNone = 0, bfInfo = 1, bfWarning = 2, bfError = 3 };
    Q_ENUM(TBalloonFlags)

    // Where balloons go. Notification_Service: our own desktop notification, whose clicks are
    // told apart by id. Qt_Balloon: QSystemTrayIcon::showMessage and its messageClicked.
    enum class T_Balloon_Route { Qt_Balloon, Notification_Service };

    // What a balloon is about. The desktop shows at most one of the agent's notifications per
    // topic: a new one replaces the one of its own topic still showing and leaves the others.
    enum class T_Balloon_Topic : std::uint8_t { Connection = 0, Products = 1, Notifications = 2 };

    // What was asked for. A notification of Show_Notification has the program's name as Title,
    // its summary as Hint and its content in Body and Open_Url.
    struct T_Balloon {
        QString Title;
        QString Hint;
        TBalloonFlags Flags = bfNone;
        QString Body;
        // The page the Open action opens; empty when the address given was not a web page.
        QString Open_Url;
        T_Balloon_Topic Topic = T_Balloon_Topic::Connection;
    };

    // What Qt's own balloon was given to show.
    struct T_Qt_Balloon {
        QString Title;
        QString Message;
        int Timeout = 0;
    };

    // Shows the program icon (Agent_Icon) until the owner sets another one. Not yet visible.
    explicit TExtTrayIcon(QObject* owner = nullptr);
    ~TExtTrayIcon() override;

    // As QSystemTrayIcon's. Visible means: in the notification area whenever there is one.
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void setToolTip(const QString& tip);
    QString toolTip() const { return Tool_Tip; }
    void setContextMenu(QMenu* menu);
    QIcon icon() const { return Shown_Icon; }

    // How long the next balloons stay, in milliseconds, unless the user closes or clicks them;
    // 0: until the user dismisses them. 3000 until set.
    void Set_Balloon_Timeout(int ms) { Balloon_Stay_Ms = ms; }
    int Balloon_Timeout() const { return Balloon_Stay_Ms; }

    // Shows a balloon with this title, text and icon kind, the way Qt sends its own (see
    // Balloon_Route); it replaces the one of its topic still showing. Works without a tray too,
    // when a notification service answers.
    void ShowBalloonHint(const QString& title, const QString& hint, TBalloonFlags flags,
                         T_Balloon_Topic topic = T_Balloon_Topic::Connection);

    // Shows a desktop notification from the program: summary is the short news ("New
    // notification!", "Offline"), body plain text (markup characters are shown as they are).
    // When open_url is an absolute http or https address the notification offers an "Open"
    // action that opens it in the browser; a click on the notification itself raises
    // OnBalloonClick. It replaces the agent's notification of its topic still showing. It goes
    // to the desktop's notification service whenever one answers, also with an XEmbed tray, so
    // that the desktop's do-not-disturb applies; only without one is it Qt's balloon, which shows
    // one balloon at a time: there, the topics still showing share it, the most important first.
    // Asked for while the service has not answered the one before, it waits; a newer one of its
    // topic takes its place, and none of another topic is lost.
    void Show_Notification(const QString& summary, const QString& body, TBalloonFlags kind,
                           const QString& open_url = {},
                           T_Balloon_Topic topic = T_Balloon_Topic::Notifications);

    // Takes back the notification of a topic whose news no longer holds ("Offline" once the site
    // answers again), and one still waiting to be shown.
    void Withdraw_Notification(T_Balloon_Topic topic);

    // Shows the agent's state on the icon: grey while offline, and a badge counting the
    // notifications the user has not read yet (none for 0 or less, "99+" beyond 99). The icon is
    // drawn and handed to the tray only when what it shows changes. Starts online with none.
    void Set_Status(bool online, int unread_count);

    // Whether the desktop has a notification area now, by the checks of T_Tray_Watch.
    static bool Tray_Available();

    // Whether the icon is in a notification area now. While it is not, the owner has to keep its
    // window reachable by other means. Tray_Changed tells when this changes.
    bool In_Tray() const;
    // False where no tray can ever come (no desktop at all): waiting for one is pointless.
    bool Tray_Possible() const;

    // Where ShowBalloonHint goes: Qt's balloon where the icon is an XEmbed one, the way Qt itself
    // sends its balloons; the notification service on a D-Bus tray or without any.
    T_Balloon_Route Balloon_Route() const;

    // Test seam: the last balloon asked for by ShowBalloonHint or Show_Notification, whatever the
    // desktop made of it.
    std::optional<T_Balloon> Last_Balloon() const { return Last; }

    // Test seam: what Qt's own balloon was last given, on either route.
    std::optional<T_Qt_Balloon> Last_Qt_Balloon() const { return Last_Qt; }

    // Test seam: how many icons Set_Status has drawn.
    int Icon_Redraws() const { return Redraws; }
    // Test seam: the badge's text on the icon; empty without a badge.
    const QString& Badge() const { return Shown_Badge; }

signals:
    // As QSystemTrayIcon's; raised by the icon while there is one.
    void activated(QSystemTrayIcon::ActivationReason reason);
    void messageClicked();

    // In_Tray has changed: a tray has come, gone or come back.
    void Tray_Changed(bool in_tray);

    // A left click on the icon. The second click of a double click raises nothing.
    void OnClick();
    // A click of the user on a balloon of this icon; never raised for a click on the icon.
    void OnBalloonClick();

    // Test seam: raised by every ShowBalloonHint and Show_Notification, also where the desktop
    // shows nothing.
    void BalloonShown(const TExtTrayIcon::T_Balloon& balloon);
    // Test seam: the notification service accepted a balloon under this id.
    void NotificationPosted(uint id);

private:
    // One request to the notification service, in its own terms.
    struct T_Post {
        QString Summary;
        QString Body;
        TBalloonFlags Flags = bfNone;
        QString Open_Url;
        T_Balloon_Topic Topic = T_Balloon_Topic::Connection;
        // How long it stays, in milliseconds; 0: until dismissed.
        int Timeout = 0;
    };
    // A topic's part of Qt's balloon, and until when it belongs there.
    struct T_Qt_Part {
        T_Post Post;
        QDeadlineTimer Until;
    };

    // Which tray the icon went to when it was made.
    enum class T_Icon_Kind : std::uint8_t { None, Dbus, Xembed };

    // Makes the icon once a tray is there, and tells the owner when In_Tray changes.
    void Follow_Tray();
    void Set_Icon(const QIcon& icon);
    void Notification_Action(uint id, const QString& action_key);
    void Notification_Closed(uint id, uint reason);
    void Icon_Activated(QSystemTrayIcon::ActivationReason reason);
    void Qt_Message_Clicked();
    void Show_Qt_Balloon(const T_Post& post);
    void Send_To_Service(const T_Post& post);
    void Ask_Capabilities(const T_Post& post);
    void Post_Notification(const T_Post& post);
    void Notify_Finished(QDBusPendingCallWatcher* call, const T_Post& post);
    void Request_Done();

    // The balloon's title, text and icon kind, as the design names them: set anew before every
    // balloon, which is then made of them.
    QString BalloonTitle;
    QString BalloonHint;
    TBalloonFlags BalloonFlags = bfNone;
    int Balloon_Stay_Ms = 3000;

    T_Tray_Watch* Watch = nullptr;
    QSystemTrayIcon* Icon = nullptr;
    T_Icon_Kind Icon_Kind = T_Icon_Kind::None;
    bool Was_In_Tray = false;
    // What the icon shows, kept for the icon made later.
    bool Visible = false;
    QString Tool_Tip;
    QIcon Shown_Icon;
    QPointer<QMenu> Menu;

    std::optional<T_Balloon> Last;
    std::optional<T_Qt_Balloon> Last_Qt;
    // Qt's balloon: the topics it shows, until each one's time is up or the balloon is clicked.
    std::array<std::optional<T_Qt_Part>, 3> Qt_Parts;

    // What the icon shows; every change costs a drawing and, on a D-Bus tray, a message to the
    // host, so counts that look the same ("99+") draw nothing.
    bool Shown_Online = true;
    QString Shown_Badge;
    int Redraws = 0;

    // The click that closed Qt's balloon may have been a click on the icon; the icon's own
    // signal follows in the same event, and cancels the balloon click.
    bool Balloon_Click_Pending = false;
    QElapsedTimer Since_Accepted_Click;

    // Notification service: one request at a time, so that each one can name the notification
    // it replaces; balloons asked for meanwhile wait in the order asked, one per topic, the
    // newest of each.
    T_Notifications_Proxy* Notifications = nullptr;
    bool Notify_In_Flight = false;
    std::vector<T_Post> Waiting_Posts;
    // Per topic, the service's id of our notification still open; 0 for none. Only an open one
    // is replaced: the service may give a closed one's id to another program's notification.
    std::array<uint, 3> Topic_Ids{};
    // Whether the service reads the body as markup; asked once, before the first notification.
    std::optional<bool> Body_Markup;
    // Ours that are still open, with the page of their Open action. The service reports the
    // close of each, so none is remembered longer than it can be clicked.
    QHash<uint, QString> Own_Notifications;
};

Q_DECLARE_METATYPE(TExtTrayIcon::T_Balloon)
