// The main window as tests and benchmarks see it from outside: its widgets and actions found by
// the object names they carry, and its exchanges waited for by the signals that end them (its
// handlers start an exchange and return at once). Header-only; needs Qt Test for QSignalSpy.
#pragma once

#include "U_Login_Frame.h"
#include "U_Main.h"
#include "U_Msg_Box.h"
#include "U_TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

// How long an exchange with the test site may take: generous, since a busy machine runs the site,
// the window and other builds on two cores.
constexpr int Exchange_Patience_Ms = 20000;

// The child of owner with this object name and type; null when there is none.
template <class T> T* Part(const QObject* owner, const char* name) {
    return owner->findChild<T*>(QString::fromLatin1(name));
}

// The parts of one main window that tests look at. Found anew for each window; they live as
// long as it does.
struct T_Form_Parts {
    QFrame* Panel1 = nullptr;
    QLabel* User_Name_L = nullptr;
    QLabel* Status_L = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* MyProjects_TS = nullptr;
    TLogin_Frame* Login_Frame1 = nullptr;
    QLineEdit* Username_E = nullptr;
    QLineEdit* Password_E = nullptr;
    QPushButton* Login_B = nullptr;
    QLabel* Wrong_Login_L = nullptr;
    QLabel* Problem_L = nullptr;
    QTreeView* Notifications_LV = nullptr;
    QWidget* Products_Feed_TS = nullptr;
    QTreeView* RSS_LV = nullptr;
    QLineEdit* Filter_E = nullptr;
    QLabel* Filter_Count_L = nullptr;
    QTimer* Main_Timer = nullptr;
    TExtTrayIcon* Tray_Icon = nullptr;

    QMenu* TrayPopupMenu = nullptr;
    QAction* RestoreA1 = nullptr;
    QAction* MarkAllReadA1 = nullptr;
    QAction* AutostartA1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* Logout1 = nullptr;
    QAction* MarkAllRead1 = nullptr;
    QAction* FullExitA1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    QMenu* List_PopupMenu = nullptr;
    QAction* MarkAllReadA2 = nullptr;

    QAction* Exit_A = nullptr;
    QAction* Logout_A = nullptr;
    QAction* Full_Exit_A = nullptr;
    QAction* Minimize_A = nullptr;
    QAction* Refresh_A = nullptr;
    QAction* Autostart_A = nullptr;
    QAction* Preferences_A = nullptr;
    QAction* Mark_All_Read_A = nullptr;

    static T_Form_Parts Of(const QObject* form) {
        T_Form_Parts p;
        p.Panel1 = Part<QFrame>(form, "Panel1");
        p.User_Name_L = Part<QLabel>(form, "User_Name_L");
        p.Status_L = Part<QLabel>(form, "Status_L");
        p.PageControl1 = Part<QTabWidget>(form, "PageControl1");
        p.MyProjects_TS = Part<QWidget>(form, "MyProjects_TS");
        p.Login_Frame1 = Part<TLogin_Frame>(form, "Login_Frame1");
        p.Username_E = Part<QLineEdit>(form, "Username_E");
        p.Password_E = Part<QLineEdit>(form, "Password_E");
        p.Login_B = Part<QPushButton>(form, "Login_B");
        p.Wrong_Login_L = Part<QLabel>(form, "Wrong_Login_L");
        p.Problem_L = Part<QLabel>(form, "Problem_L");
        p.Notifications_LV = Part<QTreeView>(form, "Notifications_LV");
        p.Products_Feed_TS = Part<QWidget>(form, "Products_Feed_TS");
        p.RSS_LV = Part<QTreeView>(form, "RSS_LV");
        p.Filter_E = Part<QLineEdit>(form, "Filter_E");
        p.Filter_Count_L = Part<QLabel>(form, "Filter_Count_L");
        p.Main_Timer = Part<QTimer>(form, "Main_Timer");
        p.Tray_Icon = Part<TExtTrayIcon>(form, "Tray_Icon");
        p.TrayPopupMenu = Part<QMenu>(form, "TrayPopupMenu");
        p.RestoreA1 = Part<QAction>(form, "RestoreA1");
        p.MarkAllReadA1 = Part<QAction>(form, "MarkAllReadA1");
        p.AutostartA1 = Part<QAction>(form, "AutostartA1");
        p.File1 = Part<QMenu>(form, "File1");
        p.Refresh1 = Part<QAction>(form, "Refresh1");
        p.Logout1 = Part<QAction>(form, "Logout1");
        p.MarkAllRead1 = Part<QAction>(form, "MarkAllRead1");
        p.FullExitA1 = Part<QAction>(form, "FullExitA1");
        p.Help1 = Part<QMenu>(form, "Help1");
        p.About1 = Part<QAction>(form, "About1");
        p.List_PopupMenu = Part<QMenu>(form, "List_PopupMenu");
        p.MarkAllReadA2 = Part<QAction>(form, "MarkAllReadA2");
        p.Exit_A = Part<QAction>(form, "Exit_A");
        p.Logout_A = Part<QAction>(form, "Logout_A");
        p.Full_Exit_A = Part<QAction>(form, "Full_Exit_A");
        p.Minimize_A = Part<QAction>(form, "Minimize_A");
        p.Refresh_A = Part<QAction>(form, "Refresh_A");
        p.Autostart_A = Part<QAction>(form, "Autostart_A");
        p.Preferences_A = Part<QAction>(form, "Preferences_A");
        p.Mark_All_Read_A = Part<QAction>(form, "Mark_All_Read_A");
        return p;
    }
};

// One tick from the timer's event, or the tick that already waits; true once it has ended. A
// tick that runs already ends first and is not the one asked for here, which is queued behind
// it: the wait goes on until a tick has ended with nothing left in the queue.
inline bool Run_Tick(TFennatropeAgentMain_Form& form) {
    QSignalSpy ended(&form, &TFennatropeAgentMain_Form::Tick_Ended);
    form.Main_TimerTimer();
    while (ended.wait(Exchange_Patience_Ms))
        if (!form.Test_Access().Exchanging)
            return true;
    return false;
}

// The texts of the message boxes on the screen: the warnings shown without holding up the
// refresh cycle.
inline QStringList Visible_Warnings() {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            texts << box->text();
    return texts;
}

// The pair typed into the login panel and Login pressed; true once the sign-in has ended.
inline bool Press_Login(TFennatropeAgentMain_Form& form, const QString& user,
                        const QString& password) {
    Part<QLineEdit>(&form, "Username_E")->setText(user);
    Part<QLineEdit>(&form, "Password_E")->setText(password);
    QSignalSpy ended(&form, &TFennatropeAgentMain_Form::Login_Ended);
    Part<QPushButton>(&form, "Login_B")->click();
    return ended.wait(Exchange_Patience_Ms);
}

// Logout answered Yes; true once the sign-out has ended.
inline bool Confirm_Logout(TFennatropeAgentMain_Form& form) {
    QSignalSpy ended(&form, &TFennatropeAgentMain_Form::Logout_Ended);
    Msg_Set_Next_Answer(true);
    Part<QAction>(&form, "Logout_A")->trigger();
    return ended.wait(Exchange_Patience_Ms);
}
