// The refresh cycle: each tick reads the product feed, then polls the notifications, and turns
// the outcomes into the online and signed-in states, the lists, the status line and balloons.
// Signing in and out poll the same way. Each step waits for the site on the event loop.

#include "U_Main.h"

#include "U_Contrast.h"
#include "U_Failure_Text.h"
#include "U_Ini.h"
#include "U_List_Models.h"
#include "U_Logging.h"
#include "U_Login_Frame.h"
#include "U_Memory.h"
#include "U_Msg.h"
#include "U_Msg_Box.h"
#include "U_News.h"
#include "U_Online_Mode.h"
#include "U_Op_Queue.h"
#include "U_Qt_Event_Loop.h"
#include "U_Slicer.h"

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTime>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

// The locale's long time format without its time-zone name ("t" outside quotes), and without
// the brackets some locales put round it (Spanish "H:mm:ss (t)").
QString Long_Time_Text(const QTime& time) {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    out.remove(QLatin1String("()"));
    return QLocale::system().toString(time, out.simplified());
}

std::string Utf8(const QString& s) {
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// A warning that does not hold up the refresh cycle.
void Show_Warning(const QString& text) {
    if (Boxes_Shut())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(Application_Title()), text);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

void TFennatropeAgentMain_Form::Queue_Tick() {
    Ticks_Asked = true;
    if (!Ops->Waiting(T_Op_Kind::Tick))
        Ops->Push(T_Op_Kind::Tick, [this] { return Tick(); });
}

void TFennatropeAgentMain_Form::Main_TimerTimer() {
    // A tick that falls due while an exchange still waits for the site runs after it, once.
    Queue_Tick();
}

void TFennatropeAgentMain_Form::Refresh_AExecute() {
    if (Exiting)
        return;
    // A tick that still waits for the site is not waited for: a fresh one starts at once. A
    // sign-in or sign-out under way is never dropped; the tick follows it.
    if (Tick_Waits_For_Site() && Ops->Restart(T_Op_Kind::Tick)) {
        Poll_List_Before.reset();
        qCDebug(Log_App) << "refresh now: the waiting tick starts afresh";
        return;
    }
    Queue_Tick();
}

bool TFennatropeAgentMain_Form::Tick_Waits_For_Site() const {
    if (Feed_Awaited)
        return true;
    // The poll may be dropped until it takes a reply in: from then on its list, hash and stored
    // pair would change without the window showing them. While the version box is open the
    // poll is not suspended at all.
    return Poll_Awaited && !In_Version_Box && API_Module->Get_Notifications() == Poll_List_Before &&
           API_Module->Get_Last_Reply_Hash() == Poll_Hash_Before;
}

namespace {

// Raised while a coroutine awaits a step it may be dropped in; lowered when the step ends, or
// when the coroutine is destroyed there.
class T_Raised {
public:
    explicit T_Raised(bool& flag) : Flag(flag) { Flag = true; }
    ~T_Raised() { Flag = false; }
    T_Raised(const T_Raised&) = delete;
    T_Raised& operator=(const T_Raised&) = delete;

private:
    bool& Flag;
};

} // namespace

T_Task<> TFennatropeAgentMain_Form::Tick() {
    T_Task<> products = PollProducts();
    co_await products;
    T_Task<T_Refresh_Result> notifications = PollNotifications();
    co_await notifications;
}

T_Task<> TFennatropeAgentMain_Form::PollProducts() {
    T_Slicer slicer(&Qt_Event_Loop());
    // A read that rebuilds the list starts a new one: this stays the list of before.
    std::shared_ptr<const T_RSS_Array> before;
    RSS_Reader->Get_Items(before);
    T_Refresh_Result result = rr_Failed;
    {
        // A read abandoned half-way leaves the reader as it was.
        const T_Raised awaited(Feed_Awaited);
        T_Task<T_Refresh_Result> read = RSS_Reader->Read();
        result = co_await read;
    }
    // The read's last slice and the window's update go to separate passes of the loop.
    T_Slicer::T_Pause pause = slicer.Pause();
    co_await pause;
    switch (result) {
    case rr_Failed:
        Offline_Reason = RSS_Reader->Last_Failure();
        Online_Mode.Set_Online(false);
        break;
    case rr_New_Data: {
        Release_Later(RSS_Model->Records());
        std::shared_ptr<const T_RSS_Array> items;
        RSS_Reader->Get_Items(items);
        RSS_Model->Set_Records(items);
        if (items)
            Take_Products_Read(*items);
        if (!Online_Mode.First_Set && items && Ini_Read_Option(io_Announce_Products)) {
            Show_News(tr("New data!"), Products_News(*items, before.get()), TExtTrayIcon::bfNone,
                      TExtTrayIcon::T_Balloon_Topic::Products);
        }
        Online_Mode.Set_Online(true);
        break;
    }
    case rr_No_Change:
        Online_Mode.Set_Online(true);
        break;
    default:
        break;
    }
    UpdateStatus();
    Update_Tray_Status();
}

void TFennatropeAgentMain_Form::UpdateStatus() {
    Connecting = false;
    Status_Time = QTime::currentTime();
    const std::int32_t interval = Refresh_Interval();
    Write_Status_Line(interval);
    Main_Timer->setInterval(interval);
    Timer_Started.start();
    Next_Try = QDateTime::currentDateTime().addMSecs(interval);
}

void TFennatropeAgentMain_Form::Write_Status_Line(std::int32_t interval) {
    const QString seconds = QString::number(interval / 1000);
    const QString time = Long_Time_Text(Status_Time);
    QString text = (Online_Mode.Online ? tr("Online (%1 sec. refresh) %2")
                                       : tr("Offline (%1 sec. refresh) %2"))
                       .arg(seconds, time);
    if (!Online_Mode.Online && RSS_Reader->Last_Failure())
        text += QStringLiteral(" \u2013 ") + Failure_Text(RSS_Reader->Last_Failure());
    Status_L->setText(text);
    qCDebug(Log_App).noquote() << "status:" << text;
    // Online on the theme's button colour, which follows a change of theme; offline on red.
    QPalette p;
    if (!Online_Mode.Online)
        p.setColor(QPalette::Window, Qt::red);
    Status_L->setBackgroundRole(Online_Mode.Online ? QPalette::Button : QPalette::Window);
    Status_L->setPalette(p);
    // A dark theme's light text is hard to read on the red.
    Keep_Readable(Status_L, QPalette::WindowText);
}

void TFennatropeAgentMain_Form::Apply_Preferences() {
    const std::int32_t interval = Refresh_Interval();
    // The status line names the interval in use, beside the time of the last refresh.
    if (!Connecting && Status_Time.isValid())
        Write_Status_Line(interval);
    // The next tick comes the new interval after the timer last started, at the end of the last
    // tick's product step; at once when that moment has passed.
    const qint64 since = Timer_Started.isValid() ? Timer_Started.elapsed() : 0;
    const qint64 left = std::max<qint64>(interval - since, 0);
    Next_Try = QDateTime::currentDateTime().addMSecs(left);
    if (left == 0) {
        Main_Timer->start(interval);
        if (!Exiting)
            Queue_Tick();
    } else {
        // The tick's status step sets the whole interval again.
        Main_Timer->start(static_cast<int>(left));
    }
    Update_Tray_Status();
}

T_Task<T_Refresh_Result> TFennatropeAgentMain_Form::PollNotifications() {
    if (Login_Rejected)
        co_return rr_Login_Rejected;
    Login_Frame1->ShowWrongLogin(false);
    T_Slicer slicer(&Qt_Event_Loop());
    T_Refresh_Result result = rr_Failed;
    {
        Poll_List_Before = API_Module->Get_Notifications();
        Poll_Hash_Before = API_Module->Get_Last_Reply_Hash();
        const T_Raised awaited(Poll_Awaited);
        T_Task<T_Refresh_Result> poll = API_Module->Poll();
        result = co_await poll;
    }
    Poll_List_Before.reset();
    // The poll's last slice (the stored copy's flush) and the window's update go to separate
    // passes of the loop.
    T_Slicer::T_Pause pause = slicer.Pause();
    co_await pause;
    switch (result) {
    case rr_No_Login:
        // Nobody asked the site anything: the online state stays as the product step found it.
        Online_Mode.Set_Logged_In(false);
        break;
    case rr_Login_Rejected:
        Online_Mode.Set_Logged_In(false);
        Online_Mode.Set_Online(true);
        Login_Frame1->ShowWrongLogin(true);
        Login_Rejected = true;
        break;
    case rr_New_Data: {
        const auto before = Notifications_Model->Records();
        Online_Mode.Set_Logged_In(true);
        Online_Mode.Set_Online(true);
        FillNotifications();
        Announce_Notifications(before);
        break;
    }
    case rr_No_Change:
        break;
    case rr_Offline_Copy:
        Offline_Reason = API_Module->Last_Failure();
        Online_Mode.Set_Logged_In(true);
        Online_Mode.Set_Online(false);
        FillNotifications();
        break;
    case rr_Failed:
    case rr_API_Version_Mismatch:
        // A stored user stays signed in whatever the site says short of refusing the pair: a
        // reply without content or another API version is no reason to ask for the password.
        if (API_Module->Is_Login_Saved() && !Online_Mode.Logged_In) {
            Online_Mode.Set_Logged_In(true);
            if (!Notifications_Model->Records()) {
                auto list = API_Module->Get_Notifications();
                if (list->empty())
                    if (auto stored = API_Module->Read_Stored_Copy())
                        list = std::move(stored);
                Show_Notifications(std::move(list));
            }
        }
        break;
    default:
        break;
    }
    // The site has answered for the user shown: from now on the window shows what it said.
    Standing_In = false;
    Tell_Store_Failure();
    UpdateView();
    Update_Tray_Status();
    co_return result;
}

void TFennatropeAgentMain_Form::Tell_Store_Failure() {
    const T_Failure_Reason& failure = API_Module->Store_Failure();
    if (!failure) {
        Told_Store_Failure.clear();
        return;
    }
    // Once per cause, not at every changed reply.
    if (failure.Detail == Told_Store_Failure)
        return;
    Told_Store_Failure = failure.Detail;
    Show_Warning(QString::fromUtf8(failure.Detail));
}

void TFennatropeAgentMain_Form::Show_Notifications(
    std::shared_ptr<const T_Notification_Array> records) {
    Release_Later(Notifications_Model->Records());
    // The list first: while its rows are worked out, the old rows need no repaint for marks
    // that the new rows bring anyway.
    const T_Notification_Array* list = records.get();
    Notifications_Model->Set_Records(std::move(records));
    if (list)
        Take_Notifications_Read(*list);
}

void TFennatropeAgentMain_Form::Release_Later(std::shared_ptr<const void> list) {
    if (list)
        QTimer::singleShot(0, this, [list = std::move(list)]() mutable {
            list.reset();
            Return_Freed_Memory_Later();
        });
}

void TFennatropeAgentMain_Form::FillNotifications() {
    Show_Notifications(API_Module->Get_Notifications());
}

void TFennatropeAgentMain_Form::OnlineModeChange() {
    constexpr auto topic = TExtTrayIcon::T_Balloon_Topic::Connection;
    const bool online = Online_Mode.Online;
    if (!Ini_Read_Option(online ? io_Announce_Online : io_Announce_Offline)) {
        // Unannounced, the state still ends what the other one said.
        Tray_Icon->Withdraw_Notification(topic);
        return;
    }
    if (online)
        ShowBalloon(Utf8(tr("Online")), TExtTrayIcon::bfNone, topic);
    else
        ShowBalloon(Utf8(tr("Offline")), TExtTrayIcon::bfWarning, topic);
}

void TFennatropeAgentMain_Form::ShowBalloon(const std::string& text,
                                            TExtTrayIcon::TBalloonFlags kind,
                                            TExtTrayIcon::T_Balloon_Topic topic) {
    Show_News(QString::fromUtf8(text), {}, kind, topic);
}

void TFennatropeAgentMain_Form::Show_News(const QString& summary, const T_News& news,
                                          TExtTrayIcon::TBalloonFlags kind,
                                          TExtTrayIcon::T_Balloon_Topic topic) {
    Tray_Icon->Set_Balloon_Timeout(Ini_Read_Option(io_Notification_Time) * 1000);
    // A desktop notification wherever the desktop has a service for them, so that its
    // do-not-disturb applies; Qt's own balloon only where there is none. Either way it carries
    // the program's name as its title.
    Tray_Icon->Show_Notification(summary, news.Body, kind, news.Open_Url, topic);
}

// ---- What the tray icon tells -----------------------------------------------------------

void TFennatropeAgentMain_Form::Announce_Notifications(
    const std::shared_ptr<const T_Notification_Array>& before) {
    if (!Ini_Read_Option(io_Announce_Notifications))
        return;
    const auto now = API_Module->Get_Notifications();
    const T_News news = Notifications_News(
        *now, before ? Sorted_Ids(*before) : std::vector<std::int32_t>{}, before.get());
    Show_News(tr("New notification!"), news, TExtTrayIcon::bfNone,
              TExtTrayIcon::T_Balloon_Topic::Notifications);
}

void TFennatropeAgentMain_Form::Update_Tray_Status() {
    if (!Tray_Icon || !API_Module)
        return;
    // Before the first report the agent is not known to be offline.
    const bool online = Online_Mode.Online || Online_Mode.First_Set;
    // The badge and the tooltip count the same unread rows, which the window shows in bold.
    const int unread = static_cast<int>(Unread_Notifications());
    Tray_Icon->Set_Status(online, unread);

    QStringList lines{windowTitle()};
    if (Connecting || Online_Mode.First_Set)
        lines << tr("Connecting\u2026");
    else if (online)
        lines << tr("Online");
    else if (Offline_Reason)
        lines << tr("Offline: %1").arg(Failure_Text(Offline_Reason));
    else
        lines << tr("Offline");
    if (Shows_Signed_In()) {
        const auto& shown = Notifications_Model->Records();
        const int count = shown ? static_cast<int>(shown->size()) : 0;
        const QString login = QString::fromUtf8(API_Module->Get_Login());
        // Whole sentences, so that a translation may order them as its language wants. One arg()
        // call for both: a "%2" in the user name must stay as it is.
        QString who =
            count == 1 ? tr("Signed in as %1, 1 notification").arg(login)
                       : tr("Signed in as %1, %2 notifications").arg(login, QString::number(count));
        if (unread > 0)
            who += tr(" (%1 new)").arg(unread);
        lines << who;
    } else {
        lines << tr("Not signed in");
    }
    // The status line's own time: the two never disagree.
    if (Status_Time.isValid())
        lines << tr("Last refresh %1").arg(Long_Time_Text(Status_Time));
    if (!online && Next_Try.isValid())
        lines << tr("Next try %1").arg(Long_Time_Text(Next_Try.time()));
    Tray_Icon->setToolTip(lines.join(u'\n'));
}

void TFennatropeAgentMain_Form::Update_Restore_Text() {
    Restore_A->setText(isVisible() && !isMinimized() ? tr("Hide agent") : tr("Show agent"));
}

// ---- Signing in and out -----------------------------------------------------------------

T_Task<> TFennatropeAgentMain_Form::Submit_Login(QString user, QString password) {
    Login_Rejected = false;
    // A sign-in the site accepts is taken as a first one: its reply counts as new whatever came
    // before, also the very reply the site gave before it refused the stored password. So the
    // list shows, and the pair is stored, so that the next start keeps the user now shown.
    API_Module->Clear_Notifications();
    API_Module->Set_Login(Utf8(user), Utf8(password));
    T_Task<T_Refresh_Result> poll = PollNotifications();
    const T_Refresh_Result result = co_await poll;
    if (--Logins_Pending == 0) {
        Login_Frame1->Set_Busy(false);
        Logout_A->setEnabled(Online_Mode.Logged_In);
    }
    // Nothing happened that the user could see: say why.
    if (!Online_Mode.Logged_In && result == rr_Failed)
        Login_Frame1->Show_Problem(Login_Failure_Text(API_Module->Last_Failure()));
}

T_Task<> TFennatropeAgentMain_Form::SignOut() {
    Login_Rejected = false;
    Login_Frame1->ClearFields();
    try {
        API_Module->Logout();
    } catch (const std::exception& e) {
        // A configuration the file system refuses to change ends the sign-out here.
        if (!Boxes_Shut())
            QMessageBox::critical(nullptr, QString::fromUtf8(Application_Title()),
                                  QString::fromUtf8(e.what()));
        co_return;
    }
    T_Task<T_Refresh_Result> poll = PollNotifications();
    co_await poll;
}
