#include "U_Main.h"

#include "U_About.h"
#include "U_Ini.h"
#include "U_List_Models.h"
#include "U_Login_Frame.h"
#include "U_Msg.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"
#include "U_Program_Icon.h"
#include "U_Shell.h"
#include "U_URLs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const Agent_Title = "Fennatrope agent";

// The placement rules of the configuration, applied to this window. Positions are those of the
// outer frame (what move() and pos() use); sizes are the client area's, so a window restored
// from the file comes back exactly as large as it was saved, whatever the frame's size.
class T_Form_Placement : public T_Placement_Window {
public:
    T_Form_Placement(QWidget& w, bool& centre) : W(w), Centre(centre) {}
    std::string Class_Name() const override { return W.metaObject()->className(); }
    int Top() const override { return W.pos().y(); }
    int Left() const override { return W.pos().x(); }
    int Width() const override { return W.width(); }
    int Height() const override { return W.height(); }
    bool Is_Maximized() const override { return W.windowState() & Qt::WindowMaximized; }
    void Set_Maximized() override { W.setWindowState(W.windowState() | Qt::WindowMaximized); }
    void Set_Top(int top) override { W.move(W.pos().x(), top); }
    void Set_Left(int left) override { W.move(left, W.pos().y()); }
    void Set_Width(int width) override { W.resize(width, W.height()); }
    void Set_Height(int height) override { W.resize(W.width(), height); }
    void Request_Centre() override { Centre = true; }
    bool Is_Sizeable() const override { return W.minimumSize() != W.maximumSize(); }
    int Min_Width() const override { return W.minimumWidth(); }
    int Min_Height() const override { return W.minimumHeight(); }

private:
    QWidget& W;
    bool& Centre;
};

// The locale's long time format without its time-zone name ("t" outside quotes).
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
    return QLocale::system().toString(time, out.simplified());
}

// A menu item that shows an action: text, enabling and visibility follow the action, and
// choosing the item executes it.
QAction* Make_Item(const char* name, QAction* action, QObject* parent) {
    auto* item = new QAction(parent);
    item->setObjectName(name);
    auto sync = [item, action] {
        item->setText(action->text());
        item->setEnabled(action->isEnabled());
        item->setVisible(action->isVisible());
    };
    sync();
    QObject::connect(action, &QAction::changed, item, sync);
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    return item;
}

QAction* Make_Separator(const char* name, QObject* parent) {
    auto* s = new QAction(parent);
    s->setObjectName(name);
    s->setSeparator(true);
    return s;
}

QTreeView* Make_List(const char* name, QAbstractItemModel* model, QWidget* parent) {
    auto* v = new QTreeView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->header()->setSectionsClickable(false);
    v->header()->setSectionsMovable(false);
    v->viewport()->setMouseTracking(true);
    return v;
}

void Show_Error(const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromUtf8(Application_Title()),
                          QString::fromUtf8(e.what()));
}

std::string Utf8(const QString& s) {
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace

bool Is_Web_Address(const std::string& text) {
    if (text.empty())
        return false;
    QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    QString scheme = url.scheme();
    return scheme == u"http" || scheme == u"https";
}

TFennatropeAgentMain_Form::TFennatropeAgentMain_Form(const std::vector<std::string>& arguments,
                                                     QWidget* parent)
    : QMainWindow(parent) {
    Build_Components();
    FormCreate(arguments);
}

TFennatropeAgentMain_Form::~TFennatropeAgentMain_Form() {
    FormDestroy();
}

void TFennatropeAgentMain_Form::Build_Components() {
    setObjectName("TFennatropeAgentMain_Form");
    setWindowTitle("Main");
    setWindowIcon(Program_Icon());
    setMinimumSize(400, 300);
    resize(578, 439);

    // ActionList1
    auto make_action = [this](const char* name, const char* category, const char* caption,
                              void (TFennatropeAgentMain_Form::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setProperty("category", category);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    Restore_A = make_action("Restore_A", "Tray", "Show agent",
                            &TFennatropeAgentMain_Form::Restore_AExecute);
    Exit_A = make_action("Exit_A", "File", "Exit", &TFennatropeAgentMain_Form::Exit_AExecute);
    About_A = make_action("About_A", "Help", "About", &TFennatropeAgentMain_Form::About_AExecute);
    Logout_A =
        make_action("Logout_A", "File", "Logout", &TFennatropeAgentMain_Form::Logout_AExecute);
    Full_Exit_A = make_action("Full_Exit_A", "File", "Full_Exit_A",
                              &TFennatropeAgentMain_Form::Full_Exit_AExecute);
    Minimize_A = make_action("Minimize_A", "File", "Minimize",
                             &TFennatropeAgentMain_Form::Minimize_AExecute);

    // MainMenu1
    menuBar()->setObjectName("MainMenu1");
    File1 = menuBar()->addMenu("&File");
    File1->setObjectName("File1");
    Minimize1 = Make_Item("Minimize1", Minimize_A, File1);
    N2 = Make_Separator("N2", File1);
    Logout1 = Make_Item("Logout1", Logout_A, File1);
    FullExitA1 = Make_Item("FullExitA1", Full_Exit_A, File1);
    File1->addActions({Minimize1, N2, Logout1, FullExitA1});
    Help1 = menuBar()->addMenu("&Help");
    Help1->setObjectName("Help1");
    About1 = Make_Item("About1", About_A, Help1);
    Help1->addAction(About1);

    // TrayPopupMenu
    TrayPopupMenu = new QMenu(this);
    TrayPopupMenu->setObjectName("TrayPopupMenu");
    RestoreA1 = Make_Item("RestoreA1", Restore_A, TrayPopupMenu);
    N1 = Make_Separator("N1", TrayPopupMenu);
    CloseA1 = Make_Item("CloseA1", Exit_A, TrayPopupMenu);
    TrayPopupMenu->addActions({RestoreA1, N1, CloseA1});
    TrayPopupMenu->setDefaultAction(RestoreA1);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName("PageControl1");
    column->addWidget(PageControl1, 1);

    MyProjects_TS = new QWidget;
    MyProjects_TS->setObjectName("MyProjects_TS");
    auto* notes = new QVBoxLayout(MyProjects_TS);
    notes->setContentsMargins(0, 0, 0, 0);
    Login_Frame1 = new TLogin_Frame(MyProjects_TS);
    Login_Frame1->setObjectName("Login_Frame1");
    Login_Frame1->setMinimumHeight(117);
    Login_Frame1->hide();
    notes->addWidget(Login_Frame1, 0, Qt::AlignTop);
    Notifications_Model = new T_Notifications_Model(this);
    Notifications_LV = Make_List("Notifications_LV", Notifications_Model, MyProjects_TS);
    QHeaderView* h = Notifications_LV->header();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    h->resizeSection(1, 150);
    h->resizeSection(2, 100);
    notes->addWidget(Notifications_LV, 1);
    PageControl1->addTab(MyProjects_TS, "Notifications");

    Products_Feed_TS = new QWidget;
    Products_Feed_TS->setObjectName("Products_Feed_TS");
    auto* products = new QVBoxLayout(Products_Feed_TS);
    products->setContentsMargins(0, 0, 0, 0);
    RSS_Model = new T_RSS_Model(this);
    RSS_LV = Make_List("RSS_LV", RSS_Model, Products_Feed_TS);
    RSS_LV->header()->setSectionResizeMode(QHeaderView::Stretch);
    products->addWidget(RSS_LV);
    PageControl1->addTab(Products_Feed_TS, "Products feed");
    PageControl1->setCurrentIndex(0);

    Panel1 = new QFrame(central);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setFixedHeight(26);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(14, 1, 6, 1);
    bar->setSpacing(12);
    Status_L = new QLabel(Panel1);
    Status_L->setObjectName("Status_L");
    Status_L->setAutoFillBackground(true);
    bar->addWidget(Status_L);
    User_Name_L = new QLabel(Panel1);
    User_Name_L->setObjectName("User_Name_L");
    User_Name_L->hide();
    bar->addWidget(User_Name_L);
    bar->addStretch(1);
    column->addWidget(Panel1);

    Main_Timer = new QTimer(this);
    Main_Timer->setObjectName("Main_Timer");
    Main_Timer->setInterval(5000);
    connect(Main_Timer, &QTimer::timeout, this, &TFennatropeAgentMain_Form::Main_TimerTimer);

    connect(Login_Frame1->Login_B, &QPushButton::clicked, this,
            &TFennatropeAgentMain_Form::Login_Frame1Login_BClick);
    // Enter in the password field signs in, as the Login button would.
    connect(Login_Frame1->Password_E, &QLineEdit::returnPressed, this, [this] {
        if (Login_Frame1->Login_B->isEnabled())
            Login_Frame1->Login_B->click();
    });
    connect(Notifications_LV, &QAbstractItemView::clicked, this,
            &TFennatropeAgentMain_Form::Notifications_LVClick);
    connect(RSS_LV, &QAbstractItemView::clicked, this, &TFennatropeAgentMain_Form::RSS_LVClick);
    for (QTreeView* v : {Notifications_LV, RSS_LV}) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
    }
}

void TFennatropeAgentMain_Form::FormCreate(const std::vector<std::string>& arguments) {
    Tray_Icon = new TExtTrayIcon(this);
    connect(Tray_Icon, &TExtTrayIcon::OnClick, this, &TFennatropeAgentMain_Form::TrayIcon1Click);
    connect(Tray_Icon, &TExtTrayIcon::OnBalloonClick, this,
            &TFennatropeAgentMain_Form::TrayIcon1Click);
    Tray_Icon->setContextMenu(TrayPopupMenu);
    // Shown even while the desktop has no tray yet: one that starts later still gets the icon.
    // The platforms without a desktop (the widget tests) have nothing to show it in.
    const QString platform = QGuiApplication::platformName();
    if (platform != u"offscreen" && platform != u"minimal")
        Tray_Icon->show();

    Login_Rejected = false;
    Login_Frame1->ResetWarning();
    // The application's minimize event arrives as changeEvent(); see there.
    Online_Mode.OnChange = [this](T_Online_Mode&) { OnlineModeChange(); };
    Debug_Mode = !arguments.empty() && arguments.front() == "Debug";
    Full_Exit_A->setVisible(Debug_Mode);
    UpdateCaption();

    RSS_Reader = std::make_unique<T_RSS_Reader>(Feed_URL());
    RSS_Reader->Set_Wait_Function([this] { Wait_For_Site(); });
    API_Module = std::make_unique<TAPI_Wrapper_DataModule>(Show_Info);
    API_Module->Set_Wait_Function([this] { Wait_For_Site(); });

    Main_Timer->setInterval(Refresh_Interval());
    Main_Timer->start();
    Main_TimerTimer();

    T_Form_Placement placement(*this, Centre_On_First_Show);
    Ini_LoadPlacement(placement);
    UpdateView();
}

void TFennatropeAgentMain_Form::FormDestroy() {
    Main_Timer->stop();
    Online_Mode.OnChange = nullptr;
    delete Tray_Icon;
    Tray_Icon = nullptr;
    RSS_Reader.reset();
    API_Module.reset();
}

void TFennatropeAgentMain_Form::Wait_For_Site() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

void TFennatropeAgentMain_Form::UpdateView() {
    if (Online_Mode.Logged_In) {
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
            Login_Frame1->Username_E->setFocus();
        User_Name_L->clear();
        User_Name_L->hide();
        Logout_A->setEnabled(false);
    }
}

// ---- The refresh cycle ------------------------------------------------------------------

void TFennatropeAgentMain_Form::Main_TimerTimer() {
    // A tick that falls due while another exchange still waits for the site runs after it.
    if (In_Tick) {
        Tick_Pending = true;
        return;
    }
    In_Tick = true;
    PollProducts();
    PollNotifications();
    In_Tick = false;
    if (Tick_Pending) {
        Tick_Pending = false;
        QTimer::singleShot(0, this, &TFennatropeAgentMain_Form::Main_TimerTimer);
    }
}

void TFennatropeAgentMain_Form::PollProducts() {
    switch (RSS_Reader->Read_Feed()) {
    case rr_Failed:
        Online_Mode.Set_Online(false);
        break;
    case rr_New_Data: {
        RSS_Model->Clear();
        std::shared_ptr<const T_RSS_Array> items;
        RSS_Reader->Get_Items(items);
        RSS_Model->Set_Records(std::move(items));
        if (!Online_Mode.First_Set)
            ShowBalloon("New data!", TExtTrayIcon::bfNone);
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
}

void TFennatropeAgentMain_Form::UpdateStatus() {
    const std::int32_t interval = Refresh_Interval();
    QString tail =
        QString::number(interval / 1000) + " sec. refresh) " + Long_Time_Text(QTime::currentTime());
    Status_L->setText((Online_Mode.Online ? "Online (" : "Offline (") + tail);
    QPalette p = Status_L->palette();
    p.setColor(QPalette::Window,
               Online_Mode.Online ? palette().color(QPalette::Button) : QColor(Qt::red));
    Status_L->setPalette(p);
    Main_Timer->setInterval(interval);
}

void TFennatropeAgentMain_Form::PollNotifications() {
    if (Login_Rejected)
        return;
    Login_Frame1->ShowWrongLogin(false);
    // The Login button and sign-out poll outside the timer; a tick due meanwhile waits.
    const bool outer = !In_Tick;
    In_Tick = true;
    T_Refresh_Result result = API_Module->Refresh_Notifications();
    if (outer)
        In_Tick = false;
    switch (result) {
    case rr_No_Login:
        Online_Mode.Set_Logged_In(false);
        Online_Mode.Set_Online(true);
        break;
    case rr_Login_Rejected:
        Online_Mode.Set_Logged_In(false);
        Online_Mode.Set_Online(true);
        Login_Frame1->ShowWrongLogin(true);
        Login_Rejected = true;
        break;
    case rr_New_Data:
        Online_Mode.Set_Logged_In(true);
        Online_Mode.Set_Online(true);
        FillNotifications();
        ShowBalloon("New notification!", TExtTrayIcon::bfNone);
        break;
    case rr_Offline_Copy:
        Online_Mode.Set_Logged_In(true);
        Online_Mode.Set_Online(false);
        FillNotifications();
        break;
    default:
        break;
    }
    UpdateView();
    if (outer && Tick_Pending) {
        Tick_Pending = false;
        QTimer::singleShot(0, this, &TFennatropeAgentMain_Form::Main_TimerTimer);
    }
}

void TFennatropeAgentMain_Form::FillNotifications() {
    auto records = API_Module->Get_Notifications();
    Notifications_Model->Clear();
    Notifications_Model->Set_Records(std::move(records));
}

void TFennatropeAgentMain_Form::OnlineModeChange() {
    if (Online_Mode.Online)
        ShowBalloon("Online", TExtTrayIcon::bfNone);
    else
        ShowBalloon("Offline", TExtTrayIcon::bfWarning);
}

void TFennatropeAgentMain_Form::ShowBalloon(const std::string& text,
                                            TExtTrayIcon::TBalloonFlags kind) {
    Tray_Icon->BalloonHint = QString::fromUtf8(text);
    Tray_Icon->BalloonFlags = kind;
    Tray_Icon->BalloonTitle = Agent_Title;
    Tray_Icon->ShowBalloonHint();
}

// ---- Signing in and out -----------------------------------------------------------------

void TFennatropeAgentMain_Form::Login_Frame1Login_BClick() {
    Login_Rejected = false;
    Login_Frame1->RememberAttempt();
    API_Module->Set_Login(Utf8(Login_Frame1->Username_E->text()),
                          Utf8(Login_Frame1->Password_E->text()));
    PollNotifications();
}

void TFennatropeAgentMain_Form::Logout_AExecute() {
    if (!Confirm_YesNo(Caption_Text(cap_Logout), false))
        return;
    try {
        SignOut();
    } catch (const std::exception& e) {
        // A configuration the file system refuses to change ends the sign-out here.
        Show_Error(e);
    }
}

void TFennatropeAgentMain_Form::SignOut() {
    Login_Rejected = false;
    Login_Frame1->ClearFields();
    API_Module->Logout();
    PollNotifications();
}

// ---- List clicks ------------------------------------------------------------------------

void TFennatropeAgentMain_Form::Notifications_LVClick() {
    QModelIndexList rows = Notifications_LV->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    auto records = API_Module->Get_Notifications();
    auto row = static_cast<std::size_t>(rows.front().row());
    if (!records || row >= records->size())
        return;
    const std::string& url = (*records)[row].Absolute_Url;
    if (Is_Web_Address(url))
        Shell_Open(url);
}

void TFennatropeAgentMain_Form::RSS_LVClick() {
    QModelIndexList rows = RSS_LV->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    std::string link;
    RSS_Reader->Get_Link(rows.front().row(), link);
    if (Is_Web_Address(link))
        Shell_Open(link);
}

// ---- Showing, hiding, closing -------------------------------------------------------------

bool TFennatropeAgentMain_Form::Can_Hide_In_Tray() const {
    return Tray_Icon && TExtTrayIcon::Tray_Available();
}

void TFennatropeAgentMain_Form::ShowAgentWindow() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TFennatropeAgentMain_Form::TrayIcon1Click() {
    if (isVisible() && !isMinimized())
        AppMinimize();
    else
        ShowAgentWindow();
}

void TFennatropeAgentMain_Form::AppMinimize() {
    Close_About_Box();
    // Without a notification area a hidden window could never be found again: it stays on
    // the task bar, minimized.
    if (Can_Hide_In_Tray())
        hide();
    else if (!isMinimized())
        showMinimized();
}

void TFennatropeAgentMain_Form::WMBACT2LIFENOTIFY() {
    ShowAgentWindow();
}

void TFennatropeAgentMain_Form::Restore_AExecute() {
    TrayIcon1Click();
}

void TFennatropeAgentMain_Form::Exit_AExecute() {
    Exiting = true;
    close();
}

void TFennatropeAgentMain_Form::Full_Exit_AExecute() {
    Exit_A->trigger();
}

void TFennatropeAgentMain_Form::Minimize_AExecute() {
    FormCloseQuery();
}

void TFennatropeAgentMain_Form::About_AExecute() {
    Show_About_Box();
}

bool TFennatropeAgentMain_Form::FormCloseQuery() {
    if (Exiting)
        return true;
    AppMinimize();
    return false;
}

void TFennatropeAgentMain_Form::FormClose() {
    try {
        T_Form_Placement placement(*this, Centre_On_First_Show);
        Ini_SavePlacement(placement);
    } catch (const std::exception& e) {
        Show_Error(e);
    }
}

void TFennatropeAgentMain_Form::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // This is the application's main window: closing it ends the event loop.
    QCoreApplication::exit(0);
}

void TFennatropeAgentMain_Form::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !Exiting &&
        Can_Hide_In_Tray())
        // The window's minimize is the application's: the agent goes to the tray. Deferred,
        // so the window system has finished its own state change first.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                AppMinimize();
        });
    else if (event->type() == QEvent::WindowStateChange && isMinimized())
        Close_About_Box();
}

void TFennatropeAgentMain_Form::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (Centre_On_First_Show && !Shown_Once) {
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    Shown_Once = true;
}

bool TFennatropeAgentMain_Form::eventFilter(QObject* watched, QEvent* event) {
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
