// The agent's main window: the two lists, the login panel, the menus and actions, the tray icon,
// and the timer-driven refresh cycle that drives every exchange with the site.
#pragma once

#include "U_API_Wrapper.h"
#include "U_RSSReader.h"
#include "U_TrayIcon.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QTreeView;
class QWidget;
class TLogin_Frame;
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
    QTimer* Main_Timer = nullptr;

    QMenu* TrayPopupMenu = nullptr;
    QAction* RestoreA1 = nullptr;
    QAction* N1 = nullptr;
    QAction* CloseA1 = nullptr;

    QMenu* File1 = nullptr;
    QAction* Minimize1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Logout1 = nullptr;
    QAction* FullExitA1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;

    // ActionList1
    QAction* Restore_A = nullptr;
    QAction* Exit_A = nullptr;
    QAction* About_A = nullptr;
    QAction* Logout_A = nullptr;
    QAction* Full_Exit_A = nullptr;
    QAction* Minimize_A = nullptr;

    // ---- Members that are not components ----
    TExtTrayIcon* Tray_Icon = nullptr;
    std::unique_ptr<T_RSS_Reader> RSS_Reader;
    std::unique_ptr<TAPI_Wrapper_DataModule> API_Module;
    bool Login_Rejected = false;

    // ---- Own operations ----
    void UpdateCaption();
    void UpdateView();
    void SignOut();
    void ShowAgentWindow();
    void AppMinimize();
    void ShowBalloon(const std::string& text, TExtTrayIcon::TBalloonFlags kind);

    // ---- The refresh cycle ----
    void Main_TimerTimer();
    void PollProducts();
    void UpdateStatus();
    void PollNotifications();
    void FillNotifications();
    void OnlineModeChange();

    // ---- Handlers ----
    void Restore_AExecute();
    void Exit_AExecute();
    void About_AExecute();
    void Logout_AExecute();
    void Full_Exit_AExecute();
    void Minimize_AExecute();
    void Login_Frame1Login_BClick();
    void Notifications_LVClick();
    void RSS_LVClick();
    void TrayIcon1Click();
    // The activation message of a second copy of the program.
    void WMBACT2LIFENOTIFY();

    // True while the desktop has a notification area to hide the agent in.
    bool Can_Hide_In_Tray() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build_Components();
    void FormCreate(const std::vector<std::string>& arguments);
    void FormDestroy();
    bool FormCloseQuery();
    void FormClose();
    // Keeps the window painted while a request waits; user input stays queued until after.
    void Wait_For_Site();

    T_Notifications_Model* Notifications_Model = nullptr;
    T_RSS_Model* RSS_Model = nullptr;
    bool Exiting = false;
    bool In_Tick = false;
    bool Tick_Pending = false;
    bool Centre_On_First_Show = false;
    bool Shown_Once = false;
};

// The URL rule of both lists: only an absolute http or https address is ever opened.
bool Is_Web_Address(const std::string& text);
