#include "U_Main.h"

#include "U_About.h"
#include "U_Autostart.h"
#include "U_Ini.h"
#include "U_List_Models.h"
#include "U_Logging.h"
#include "U_Login_Frame.h"
#include "U_Msg.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"
#include "U_Op_Queue.h"
#include "U_Preferences.h"
#include "U_Qt_Event_Loop.h"
#include "U_Shell.h"
#include "U_Termination.h"
#include "U_URLs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace {

const char* const Agent_Title = "Fennatrope agent";

void Show_Error(const std::exception& e) {
    if (!Boxes_Shut())
        QMessageBox::critical(nullptr, QString::fromUtf8(Application_Title()),
                              QString::fromUtf8(e.what()));
}

// A warning about something the user asked for; none once the program is ending.
void Warn(QWidget* parent, const QString& text) {
    if (!Boxes_Shut())
        QMessageBox::warning(parent, QString::fromUtf8(Application_Title()), text);
}

} // namespace

TFennatropeAgentMain_Form::TFennatropeAgentMain_Form(const std::vector<std::string>& arguments,
                                                     QWidget* parent)
    : QMainWindow(parent) {
    Build_Components();
    FormCreate(arguments);
}

TFennatropeAgentMain_Form::~TFennatropeAgentMain_Form() {
    FormDestroy();
}

void TFennatropeAgentMain_Form::FormCreate(const std::vector<std::string>& arguments) {
    Make_Tray_Icon();

    Login_Rejected = false;
    Login_Frame1->ResetWarning();
    // The application's minimize event arrives as changeEvent(); see there.
    Online_Mode.OnChange = [this](T_Online_Mode&) { OnlineModeChange(); };
    Debug_Mode = !arguments.empty() && arguments.front() == "Debug";
    Full_Exit_A->setVisible(Debug_Mode);
    UpdateCaption();

    RSS_Reader = std::make_unique<T_RSS_Reader>(Feed_URL(), &Qt_Event_Loop());
    // The version-mismatch box runs inside the poll: while it is open the tick is not suspended.
    auto show_info = [this](const std::string& text) {
        In_Version_Box = true;
        Show_Info(text);
        In_Version_Box = false;
    };
    API_Module =
        std::make_unique<TAPI_Wrapper_DataModule>(show_info, T_Http_Settings{}, &Qt_Event_Loop());

    // The end of the desktop session ends the agent as Exit would, placement saved; so do the
    // signals that ask a process to end.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (!Exiting)
            Exit_A->trigger();
    });
    connect(new T_Termination_Watch(this), &T_Termination_Watch::Requested, this,
            [this](int signal_number) {
                qCDebug(Log_App) << "ending on signal" << signal_number;
                if (!Exiting)
                    Exit_A->trigger();
            });
    // Ctrl+Q in any window of the program, the boxes included (see eventFilter).
    qApp->installEventFilter(this);
    Autostart_A->setChecked(Autostart_Enabled());
    Keyring_A->setChecked(API_Module->Credentials().Keyring_Enabled());

    Open_Product_Marks();
    Main_Timer->setInterval(Refresh_Interval());
    Main_Timer->start();
    // The window shows what is known before any exchange: the stored user with the stored list,
    // or the login panel; the first tick fills it in once it has painted. Nothing shown now
    // changes but by the site's answer.
    Place_Window();
    Show_While_Connecting();
    UpdateView();
    Ask_For_Stored_Password();
    Update_Tray_Status();
    Update_Read_Actions();
    // A window that is not shown (started in the tray, or not yet) has nothing to paint first.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            After_First_Paint();
    });
}

void TFennatropeAgentMain_Form::After_First_Paint() {
    if (std::exchange(Started, true))
        return;
    // The tray icon before the first tick, which may announce something on it. Shown even while
    // the desktop has no tray yet: it appears in one that starts later (at login the agent may
    // well start before the panel).
    Tray_Icon->show();
    // A stopped timer (Exit, or a program that drives the ticks itself) starts no cycle, and a
    // tick asked for already is the first.
    if (Ticks_Asked || Exiting || !Main_Timer->isActive())
        return;
    qCDebug(Log_App) << "first tick";
    Queue_Tick();
}

void TFennatropeAgentMain_Form::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (std::exchange(Painted_Once, true))
        return;
    qCDebug(Log_App) << "window painted";
    // After this pass of the loop, which puts the frame on the screen.
    QTimer::singleShot(0, this, &TFennatropeAgentMain_Form::After_First_Paint);
}

void TFennatropeAgentMain_Form::FormDestroy() {
    Main_Timer->stop();
    Keep_Read_Marks();
    // The widgets outlive the marks and this window's other members: nothing they do as they go
    // may reach them.
    disconnect(PageControl1, nullptr, this, nullptr);
    Notifications_Model->Set_Unread_Test({});
    RSS_Model->Set_Unread_Test({});
    delete Preferences;
    qApp->removeEventFilter(this);
    Online_Mode.OnChange = nullptr;
    // The exchange in flight, if any, is abandoned before what it works on goes.
    delete Ops;
    Ops = nullptr;
    delete Tray_Icon;
    Tray_Icon = nullptr;
    RSS_Reader.reset();
    API_Module.reset();
    // The boxes were shut for this window's way out; nothing of it is left to ask.
    Shut_Boxes(false);
}

// ---- Caption and view -------------------------------------------------------------------

void TFennatropeAgentMain_Form::UpdateCaption() {
    std::string caption =
        std::string(Agent_Title) + (Debug_Mode ? " [DEBUG]" : "") + " " + Base_URL();
    QString text = QString::fromUtf8(caption);
    setWindowTitle(text);
    Set_Application_Title(caption);
    if (Tray_Icon)
        Tray_Icon->setToolTip(text);
}

bool TFennatropeAgentMain_Form::Shows_Signed_In() const {
    return Online_Mode.Logged_In || Standing_In;
}

void TFennatropeAgentMain_Form::UpdateView() {
    if (Shows_Signed_In()) {
        Login_Frame1->hide();
        Notifications_LV->show();
        User_Name_L->setText(QString::fromUtf8(Caption_Text(cap_Login) + API_Module->Get_Login()));
        User_Name_L->show();
        Logout_A->setEnabled(true);
    } else {
        Notifications_LV->hide();
        const bool was_hidden = Login_Frame1->isHidden();
        Login_Frame1->show();
        if (was_hidden)
            Login_Frame1->Focus_User_Name();
        User_Name_L->clear();
        User_Name_L->hide();
        // A sign-in asked for and not yet ended can be taken back: Logout signs out after it.
        Logout_A->setEnabled(Logins_Pending > 0);
    }
    Update_Filter_Count();
    Update_Read_Actions();
}

void TFennatropeAgentMain_Form::Show_While_Connecting() {
    Connecting = true;
    Status_L->setText(tr("Connecting to %1\u2026").arg(QString::fromUtf8(Base_URL())));
    auto stored = API_Module->Read_Stored_Copy();
    // The stored user is still signed in: the stored list stands until the site answers.
    if (API_Module->Is_Login_Saved()) {
        Standing_In = true;
        if (stored)
            Show_Notifications(std::move(stored));
    }
}

void TFennatropeAgentMain_Form::Ask_For_Stored_Password() {
    const std::string& login = API_Module->Login_Needing_Password();
    if (login.empty() || Shows_Signed_In())
        return;
    Login_Frame1->Ask_Password_For(
        QString::fromUtf8(login),
        tr("Your password is kept in the desktop keyring, which is locked or not available. "
           "Enter the password to sign in."));
}

// ---- Signing in and out -----------------------------------------------------------------

void TFennatropeAgentMain_Form::Login_Frame1Login_BClick(const QString& user,
                                                         const QString& password) {
    if (Exiting)
        return;
    Login_Frame1->RememberAttempt();
    ++Logins_Pending;
    Login_Frame1->Set_Busy(true);
    Logout_A->setEnabled(true);
    Ops->Push(T_Op_Kind::Login, [this, user, password] { return Submit_Login(user, password); });
}

void TFennatropeAgentMain_Form::Logout_AExecute() {
    if (!Confirm_YesNo(Caption_Text(cap_Logout), false) || Exiting)
        return;
    Ops->Push(T_Op_Kind::Logout, [this] { return SignOut(); });
}

void TFennatropeAgentMain_Form::Exchange_Ended(T_Op_Kind kind) {
    switch (kind) {
    case T_Op_Kind::Tick:
        emit Tick_Ended();
        break;
    case T_Op_Kind::Login:
        emit Login_Ended();
        break;
    case T_Op_Kind::Logout:
        emit Logout_Ended();
        break;
    }
}

// ---- List clicks ------------------------------------------------------------------------

// A row stands for a record whatever the order and the filter: the model knows which.

void TFennatropeAgentMain_Form::Notifications_LVClick() {
    QModelIndexList rows = Notifications_LV->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const T_Notification_Record* record = Notifications_Model->Record_At(rows.front().row());
    if (!record)
        return;
    if (Is_Web_Address(record->Absolute_Url))
        Shell_Open(record->Absolute_Url);
    // Opened, whether or not it had a page to open.
    if (Notification_Marks.Mark_Read(record->Id))
        Notifications_Read_Changed();
}

void TFennatropeAgentMain_Form::RSS_LVClick() {
    QModelIndexList rows = RSS_LV->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // The item the row shows, even when the reader already holds a newer list that the row has
    // not yet been replaced with.
    const T_RSS_Record* record = RSS_Model->Record_At(rows.front().row());
    if (!record)
        return;
    if (Is_Web_Address(record->link))
        Shell_Open(record->link);
    if (Product_Marks.Mark_Read(Product_Read_Key(record->link, record->pubDate)))
        Products_Read_Changed();
}

void TFennatropeAgentMain_Form::Filter_AExecute() {
    Filter_E->setFocus(Qt::ShortcutFocusReason);
    Filter_E->selectAll();
}

void TFennatropeAgentMain_Form::Update_Filter_Count() {
    QTreeView* view = PageControl1->currentWidget() == Products_Feed_TS ? RSS_LV : Notifications_LV;
    const auto* model = static_cast<const T_List_Model*>(view->model());
    if (Filter_E->text().trimmed().isEmpty() || view->isHidden()) {
        Filter_Count_L->clear();
        return;
    }
    const QLocale locale;
    Filter_Count_L->setText(
        tr("%1 of %2")
            .arg(locale.toString(model->rowCount()), locale.toString(model->Record_Count())));
}

void TFennatropeAgentMain_Form::About_AExecute() {
    if (!Exiting)
        Show_About_Box();
}

void TFennatropeAgentMain_Form::Autostart_AExecute(bool checked) {
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    if (!Set_Autostart(checked, program, Debug_Mode))
        Warn(this, tr("Unable to write to %1").arg(QString::fromStdString(Autostart_File())));
    Autostart_A->setChecked(Autostart_Enabled());
}

void TFennatropeAgentMain_Form::Keyring_AExecute(bool checked) {
    T_Keyring_Switch done;
    try {
        done = API_Module->Credentials().Set_Keyring_Enabled(checked);
    } catch (const std::exception& e) {
        Show_Error(e);
    }
    Keyring_A->setChecked(API_Module->Credentials().Keyring_Enabled());
    const QString why = QCoreApplication::translate("Keyring", Keyring_Result_Text(done.Keyring));
    if (!done.Done)
        Warn(this, (checked ? tr("The password could not be moved to the desktop keyring "
                                 "(%1); nothing was changed.")
                            : tr("The password could not be moved out of the desktop "
                                 "keyring (%1); nothing was changed."))
                       .arg(why));
    else if (done.Keyring != kr_OK)
        Warn(this, tr("A copy of the password stayed in the desktop keyring (%1).").arg(why));
}

void TFennatropeAgentMain_Form::Preferences_AExecute() {
    if (!Preferences) {
        // Owned by no window, like the About box: it shows also while the window is hidden.
        Preferences = new T_Preferences_Dialog(Autostart_A, Keyring_A);
        Preferences->setAttribute(Qt::WA_DeleteOnClose);
        connect(Preferences, &T_Preferences_Dialog::Applied, this,
                &TFennatropeAgentMain_Form::Apply_Preferences);
    }
    Preferences->show();
    Preferences->raise();
    Preferences->activateWindow();
}

bool TFennatropeAgentMain_Form::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+Q ends the program from any window of it: a box that holds the main window blocked,
    // the About box, a menu. In the main window Exit_A's own shortcut answers it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() != this &&
        QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) == Exit_A->shortcut()) {
        Exit_A->trigger();
        return true;
    }
    if (watched == Filter_E && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape && !Filter_E->text().isEmpty()) {
            Filter_E->clear();
            return true;
        }
        // On to the rows found, where Enter opens one.
        QTreeView* view =
            PageControl1->currentWidget() == Products_Feed_TS ? RSS_LV : Notifications_LV;
        if (key == Qt::Key_Down && view->isVisible() && view->model()->rowCount() > 0) {
            view->setFocus(Qt::TabFocusReason);
            if (!view->currentIndex().isValid())
                view->setCurrentIndex(view->model()->index(0, 0));
            return true;
        }
    }
    for (QTreeView* v : {Notifications_LV, RSS_LV}) {
        if (watched == v->viewport() && event->type() == QEvent::MouseMove) {
            // A hand over rows, which open a page when clicked; the plain arrow elsewhere.
            auto* me = static_cast<QMouseEvent*>(event);
            if (v->indexAt(me->position().toPoint()).isValid())
                v->viewport()->setCursor(Qt::PointingHandCursor);
            else
                v->viewport()->unsetCursor();
        } else if (watched == v && event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                if (v == Notifications_LV)
                    Notifications_LVClick();
                else
                    RSS_LVClick();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
