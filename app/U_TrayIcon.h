// The agent's icon in the notification area, with balloons that report their own clicks.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QSystemTrayIcon>

#include <cstdint>
#include <optional>

class QDBusPendingCallWatcher;
class T_Notifications_Proxy;

class TExtTrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    // The icon kinds of a balloon, with the values the Windows shell gives them.
    enum TBalloonFlags : std::uint8_t { bfNone = 0, bfInfo = 1, bfWarning = 2, bfError = 3 };
    Q_ENUM(TBalloonFlags)

    // Where balloons go. Notification_Service: our own desktop notification, whose clicks are
    // told apart by id. Qt_Balloon: QSystemTrayIcon::showMessage and its messageClicked.
    enum class T_Balloon_Route { Qt_Balloon, Notification_Service };

    // What was asked for. A notification of Show_Notification has the program's name as Title,
    // its summary as Hint and its content in Body and Open_Url.
    struct T_Balloon {
        QString Title;
        QString Hint;
        TBalloonFlags Flags = bfNone;
        QString Body;
        // The page the Open action opens; empty when the address given was not a web page.
        QString Open_Url;
    };

    // Shows the program icon (Program_Icon) until the owner sets another one. Not yet visible.
    explicit TExtTrayIcon(QObject* owner = nullptr);
    ~TExtTrayIcon() override;

    QString BalloonTitle;
    QString BalloonHint;
    TBalloonFlags BalloonFlags = bfNone;
    // How long a balloon stays, in milliseconds, unless the user closes or clicks it.
    int BalloonTimeout = 3000;

    // Shows BalloonTitle, BalloonHint and BalloonFlags as a balloon; it replaces the one still
    // showing. Works without a tray too, when a notification service answers.
    void ShowBalloonHint();

    // Shows a desktop notification from the program: summary is the short news ("New
    // notification!", "Offline"), body plain text (markup characters are shown as they are).
    // When open_url is an absolute http or https address the notification offers an "Open"
    // action that opens it in the browser; a click on the notification itself raises
    // OnBalloonClick. It replaces the agent's notification still showing. It goes to the
    // desktop's notification service whenever one answers, also with an XEmbed tray, so that the
    // desktop's do-not-disturb applies; only without one is it Qt's balloon.
    void Show_Notification(const QString& summary, const QString& body, TBalloonFlags kind,
                           const QString& open_url = {});

    // Shows the agent's state on the icon: grey while offline, and a badge counting the
    // notifications the user has not seen yet (none for 0 or less, "99+" beyond 99). The icon is
    // drawn and handed to the tray only when what it shows changes. Starts online with none.
    void Set_Status(bool online, int unseen_count);

    // Whether the desktop has a notification area at all. Without one the icon is not shown, so
    // the owner has to keep its window reachable by other means.
    static bool Tray_Available();

    // Where ShowBalloonHint goes; chosen once, when the icon is created, the way Qt chooses its
    // own tray kind.
    T_Balloon_Route Balloon_Route() const { return Route; }

    // Test seam: the last balloon asked for by ShowBalloonHint or Show_Notification, whatever the
    // desktop made of it.
    std::optional<T_Balloon> Last_Balloon() const { return Last; }

    // Test seam: how many icons Set_Status has drawn.
    int Icon_Redraws() const { return Redraws; }

signals:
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
    };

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

    T_Balloon_Route Route = T_Balloon_Route::Qt_Balloon;
    std::optional<T_Balloon> Last;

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
    // it replaces; a balloon asked for meanwhile waits, and a newer one takes its place.
    T_Notifications_Proxy* Notifications = nullptr;
    bool Notify_In_Flight = false;
    std::optional<T_Post> Waiting_Post;
    uint Last_Notification_Id = 0;
    // Whether the service reads the body as markup; asked once, before the first notification.
    std::optional<bool> Body_Markup;
    // Ours that are still open, with the page of their Open action. The service reports the
    // close of each, so none is remembered longer than it can be clicked.
    QHash<uint, QString> Own_Notifications;
};

Q_DECLARE_METATYPE(TExtTrayIcon::T_Balloon)
