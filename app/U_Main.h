// The agent's main window: the two lists, the login panel, the menus and actions, the tray icon,
// and the timer-driven refresh cycle that drives every exchange with the site.
//
// Every exchange waits for the site on the event loop, so the window answers while it waits.
// The exchanges themselves run one at a time through Ops, in the order they were asked for.
#pragma once

#include "U_API_Wrapper.h"
#include "U_Id_Sets.h"
#include "U_News.h"
#include "U_Op_Queue.h"
#include "U_RSSReader.h"
#include "U_Read_Marks.h"
#include "U_TrayIcon.h"
#include "U_Web_Address.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTimer;
class QTreeView;
class QWidget;
class TLogin_Frame;
class T_Preferences_Dialog;
class T_Notifications_Model;
class T_RSS_Model;

class TFennatropeAgentMain_Form : public QMainWindow {
    Q_OBJECT

public:
    // arguments: the command line's parameters, without the program name. Only the first one
    // is ever looked at (the debug switch).
    explicit TFennatropeAgentMain_Form(const std::vector<std::string>& arguments,
                                       QWidget* parent = nullptr);
    ~TFennatropeAgentMain_Form() override;

    // The timer's event: queues a tick unless one waits already, and returns at once;
    // Tick_Ended tells when the tick has run.
    void Main_TimerTimer();
    // The activation message of a second copy of the program.
    void WMBACT2LIFENOTIFY();
    // The signed-in or the signed-out view, as Online_Mode says.
    void UpdateView();
    // The notification list shows exactly this array.
    void Show_Notifications(std::shared_ptr<const T_Notification_Array> records);

    // The window starts hidden in the tray. Without a tray yet it waits for one a while, event
    // by event, and calls show_window if none has come by then.
    void Start_In_Tray(std::function<void()> show_window);
    // Exit was chosen: the program ends as soon as the event loop gets to it.
    bool Exit_Requested() const { return Exiting; }

    // Test seam: what the window owns besides its widgets and actions, which tests find by their
    // object names (findChild). Read-only: tests and benchmarks drive the window as its user
    // does.
    struct T_Test_Access {
        const TAPI_Wrapper_DataModule& API_Module;
        const T_RSS_Reader& RSS_Reader;
        bool Login_Rejected;
        // An exchange runs or waits to run.
        bool Exchanging;
    };
    T_Test_Access Test_Access() const {
        return {*API_Module, *RSS_Reader, Login_Rejected, Ops->Busy()};
    }

signals:
    // A tick of the refresh cycle has ended (the timer's, Refresh now's or the first one).
    void Tick_Ended();
    // A sign-in asked for by Login has ended, whatever the site said.
    void Login_Ended();
    // A sign-out confirmed by the user has ended.
    void Logout_Ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- Components ----
    QFrame* Panel1 = nullptr;
    QLabel* User_Name_L = nullptr;
    QLabel* Status_L = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* MyProjects_TS = nullptr;
    TLogin_Frame* Login_Frame1 = nullptr;
    QTreeView* Notifications_LV = nullptr;
    QWidget* Products_Feed_TS = nullptr;
    QTreeView* RSS_LV = nullptr;
    // Narrows both lists as one types; beside it, how many rows of the list in view match.
    QLineEdit* Filter_E = nullptr;
    QLabel* Filter_Count_L = nullptr;
    QTimer* Main_Timer = nullptr;

    QMenu* TrayPopupMenu = nullptr;
    QAction* RestoreA1 = nullptr;
    QAction* N1 = nullptr;
    QAction* RefreshA1 = nullptr;
    // Marks the notifications read: what the tray icon counts.
    QAction* MarkAllReadA1 = nullptr;
    QAction* AutostartA1 = nullptr;
    QAction* PreferencesA1 = nullptr;
    QAction* AboutA2 = nullptr;
    QAction* N3 = nullptr;
    QAction* CloseA1 = nullptr;

    QMenu* File1 = nullptr;
    QAction* Minimize1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* Logout1 = nullptr;
    QAction* MarkAllRead1 = nullptr;
    QAction* N4 = nullptr;
    QAction* Keyring1 = nullptr;
    QAction* Autostart1 = nullptr;
    QAction* Preferences1 = nullptr;
    QAction* FullExitA1 = nullptr;
    // Exit in the window's own menu, for desktops without a notification area.
    QAction* ExitA1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    // The lists' context menu.
    QMenu* List_PopupMenu = nullptr;
    QAction* MarkAllReadA2 = nullptr;

    // ActionList1
    QAction* Restore_A = nullptr;
    QAction* Exit_A = nullptr;
    QAction* About_A = nullptr;
    QAction* Logout_A = nullptr;
    QAction* Full_Exit_A = nullptr;
    QAction* Minimize_A = nullptr;
    // Runs one tick now (F5), never inside a running one.
    QAction* Refresh_A = nullptr;
    // An entry in the desktop's autostart folder starts the agent in the tray at login.
    QAction* Autostart_A = nullptr;
    // The password lives in the desktop keyring instead of cfg.ini.
    QAction* Keyring_A = nullptr;
    // The Preferences dialog (Ctrl+,).
    QAction* Preferences_A = nullptr;
    // Ctrl+F: to the filter field.
    QAction* Filter_A = nullptr;
    // Every row of the list in view counts as read (Ctrl+Shift+R).
    QAction* Mark_All_Read_A = nullptr;

    // ---- Members that are not components ----
    TExtTrayIcon* Tray_Icon = nullptr;
    std::unique_ptr<T_RSS_Reader> RSS_Reader;
    std::unique_ptr<TAPI_Wrapper_DataModule> API_Module;
    bool Login_Rejected = false;

    // ---- Own operations ----
    void UpdateCaption();
    void ShowAgentWindow();
    void AppMinimize();
    // A balloon replaces only the one of its own topic still showing.
    void ShowBalloon(const std::string& text, TExtTrayIcon::TBalloonFlags kind,
                     TExtTrayIcon::T_Balloon_Topic topic);
    // A balloon with what came below its summary (plain text) and the page of its Open action.
    void Show_News(const QString& summary, const T_News& news, TExtTrayIcon::TBalloonFlags kind,
                   TExtTrayIcon::T_Balloon_Topic topic);

    // ---- The refresh cycle ----
    void FillNotifications();
    void OnlineModeChange();
    // The preferences in cfg.ini have changed: the status line and the timer follow at once.
    void Apply_Preferences();

    // ---- Handlers ----
    // Each starts what it asks for and returns; what waits for the site runs in Ops, and the
    // signals above tell when it has ended.
    void Restore_AExecute();
    void Exit_AExecute();
    void About_AExecute();
    // Asks first (a modal box), then queues the sign-out.
    void Logout_AExecute();
    void Full_Exit_AExecute();
    void Minimize_AExecute();
    void Refresh_AExecute();
    void Autostart_AExecute(bool checked);
    void Keyring_AExecute(bool checked);
    // Shows the Preferences dialog, or brings the open one to the front.
    void Preferences_AExecute();
    void Filter_AExecute();
    void Mark_All_Read_AExecute();
    // The login panel's Login with the pair typed: queues the sign-in.
    void Login_Frame1Login_BClick(const QString& user, const QString& password);
    void Notifications_LVClick();
    void RSS_LVClick();
    void TrayIcon1Click();
    // An exchange of Ops has ended: the signal of its kind.
    void Exchange_Ended(T_Op_Kind kind);

    // True while the desktop has a notification area to hide the agent in.
    bool Can_Hide_In_Tray() const;

    void Build_Components();
    // Wayland compositors place windows themselves and keep a minimized window's state to
    // themselves.
    static bool On_Wayland();
    // The stored placement, or the screen's centre at the first start.
    void Place_Window();
    // A state asked of the window itself (its frame's buttons, showMinimized).
    void Window_State_Asked(Qt::WindowState state);
    void FormCreate(const std::vector<std::string>& arguments);
    // The tray icon, in the notification area as soon as the desktop has one.
    void Make_Tray_Icon();
    // The icon has come into a notification area, or its area has gone.
    void Tray_Changed(bool in_tray);
    void FormDestroy();
    bool FormCloseQuery();
    void FormClose();
    // Every way out: no exchange starts any more, and nothing that waits for a click stays.
    void Begin_Exit();

    // Once the window has shown what it knows (at once when it is not shown): the tray icon,
    // then the timer's first tick. Neither an exchange with the site, nor the set-up of one, nor
    // the tray's, delays the first paint.
    void After_First_Paint();
    // The running tick waits for the site at a point where dropping it changes nothing.
    bool Tick_Waits_For_Site() const;

    // The refresh cycle's steps, each waiting for the site on the event loop.
    T_Task<> Tick();
    T_Task<> PollProducts();
    void UpdateStatus();
    void Write_Status_Line(std::int32_t interval);
    T_Task<T_Refresh_Result> PollNotifications();
    // The notification file could not be written: told once per cause.
    void Tell_Store_Failure();
    // The pair typed goes to the API client, which polls with it at once.
    T_Task<> Submit_Login(QString user, QString password);
    T_Task<> SignOut();
    // Queues a tick unless one waits already.
    void Queue_Tick();
    // Keeps a list the window no longer shows until a later pass of the event loop: freeing a
    // hundred thousand records takes milliseconds, better spent apart from the window's update.
    void Release_Later(std::shared_ptr<const void> list);
    // Before the first tick: what is known so far, the stored user's list included.
    void Show_While_Connecting();
    // The window shows a user signed in: one the site has let in, or the stored user standing in
    // until the site has answered for them. The view and the tray icon's tooltip both ask this.
    bool Shows_Signed_In() const;
    // A stored user whose password the keyring cannot give: the login panel asks for it.
    void Ask_For_Stored_Password();

    // ---- What the tray icon tells ----
    // The icon (offline look, count of unread notifications) and its tooltip.
    void Update_Tray_Status();
    // "New notification!" with the newest notification's sender and text, and an Open action.
    void Announce_Notifications(const std::shared_ptr<const T_Notification_Array>& before);
    void Update_Restore_Text();
    // "N of M" while a filter is set, for the list in view.
    void Update_Filter_Count();

    // ---- What the user has read ----
    // A new list: its records are measured against the marks of the user it belongs to.
    void Take_Notifications_Read(const T_Notification_Array& list);
    void Take_Products_Read(const T_RSS_Array& list);
    // The unread notifications of the user shown: the tray icon's count and the tooltip's.
    std::size_t Unread_Notifications() const;
    void Mark_Notifications_Read();
    // The rows, the counts and the actions follow the marks, and the file follows soon after.
    void Notifications_Read_Changed();
    void Products_Read_Changed();
    void Update_Read_Actions();
    // Products are unread until the user has looked at them: what the Products tab showed in the
    // shown window counts as read once the user looks elsewhere.
    void Update_Products_Look();
    void Open_Product_Marks();
    void Save_Read_Marks();
    // On the way out: what the user looked at last, and what a click marked a moment ago.
    void Keep_Read_Marks();

    T_Notification_Read_Marks Notification_Marks;
    // Whose marks those are; none before the first list.
    std::optional<std::string> Marks_Login;
    T_Product_Read_Marks Product_Marks;
    bool Looking_At_Products = false;
    // A burst of clicks makes one write.
    QTimer* Read_Save_Timer = nullptr;

    T_Op_Queue* Ops = nullptr;
    T_Notifications_Model* Notifications_Model = nullptr;
    T_RSS_Model* RSS_Model = nullptr;
    bool Exiting = false;
    bool Centre_On_First_Show = false;
    bool Shown_Once = false;
    // Minimized where the window system keeps that to itself (Wayland): Qt says shown.
    bool Minimized_Unseen = false;
    // The frame's position while the window was last visible: what a hidden window saves.
    QPoint Last_Frame_Position;
    bool Connecting = false;
    // The stored user is shown signed in before the site has answered for them.
    bool Standing_In = false;
    // A tick has been asked for; the first one needs no further start.
    bool Ticks_Asked = false;
    bool Painted_Once = false;
    bool Started = false;
    // The tick is suspended where dropping it loses nothing: awaiting the feed, or the poll
    // before it has taken anything in (see Tick_Waits_For_Site).
    bool Feed_Awaited = false;
    bool Poll_Awaited = false;
    std::shared_ptr<const T_Notification_Array> Poll_List_Before;
    std::uint32_t Poll_Hash_Before = 0;
    // The version-mismatch box is open: the poll runs (its box's loop), it is not suspended.
    bool In_Version_Box = false;
    bool Placement_Tried = false;
    // Sign-ins asked for and not yet ended: the login panel shows that one is under way.
    int Logins_Pending = 0;
    std::string Told_Store_Failure;
    QDateTime Next_Try;
    // The time the status line shows (the tooltip's "Last refresh" too, so the two never
    // disagree), and since when the timer counts down to the next tick.
    QTime Status_Time;
    QElapsedTimer Timer_Started;
    QPointer<T_Preferences_Dialog> Preferences;
    // Why the agent is offline, from the step that found it so.
    T_Failure_Reason Offline_Reason;
};
