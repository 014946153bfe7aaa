// The agent's icon in the notification area, with balloons that report their own clicks.
#pragma once

#include <QElapsedTimer>
#include <QSet>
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

    struct T_Balloon {
        QString Title;
        QString Hint;
        TBalloonFlags Flags = bfNone;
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

    // Shows the agent's state on the icon: grey while offline, and a badge counting the
    // notifications the user has not seen yet (none for 0 or less, "99+" beyond 99). The icon is
    // drawn and handed to the tray only when what it shows changes. Starts online with none.
    void Set_Status(bool online, int unseen_count);

    // Whether the desktop has a notification area at all. Without one the icon is not shown, so
    // the owner has to keep its window reachable by other means.
    static bool Tray_Available();

    // Chosen once, when the icon is created, the way Qt chooses its own tray kind.
    T_Balloon_Route Balloon_Route() const { return Route; }

    // Test seam: the last balloon asked for by ShowBalloonHint, whatever the desktop made of it.
    std::optional<T_Balloon> Last_Balloon() const { return Last; }

    // Test seam: how many icons Set_Status has drawn.
    int Icon_Redraws() const { return Redraws; }

signals:
    // A left click on the icon. The second click of a double click raises nothing.
    void OnClick();
    // A click of the user on a balloon of this icon; never raised for a click on the icon.
    void OnBalloonClick();

    // Test seam: raised by every ShowBalloonHint, also where the desktop shows nothing.
    void BalloonShown(const TExtTrayIcon::T_Balloon& balloon);
    // Test seam: the notification service accepted a balloon under this id.
    void NotificationPosted(uint id);

private:
    void Notification_Action(uint id, const QString& action_key);
    void Notification_Closed(uint id, uint reason);
    void Icon_Activated(QSystemTrayIcon::ActivationReason reason);
    void Qt_Message_Clicked();
    void Show_Qt_Balloon(const T_Balloon& balloon);
    void Post_Notification(const T_Balloon& balloon);
    void Notify_Finished(QDBusPendingCallWatcher* call, const T_Balloon& balloon);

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
    std::optional<T_Balloon> Waiting_Balloon;
    uint Last_Notification_Id = 0;
    // Ours that are still open. The service tells every program of every close, so none is
    // remembered longer than it can be clicked.
    QSet<uint> Own_Notification_Ids;
};

Q_DECLARE_METATYPE(TExtTrayIcon::T_Balloon)
