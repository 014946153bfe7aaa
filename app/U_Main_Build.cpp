// The main window's components, menus and actions: built here, wired to their handlers, and
// laid out; what they do lives in U_Main.cpp and U_Main_Refresh.cpp.

#include "U_Main.h"

#include "U_Agent_Icon.h"
#include "U_List_Models.h"
#include "U_Login_Frame.h"
#include "U_Op_Queue.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// A menu item that shows an action: text, enabling and visibility follow the action, and
// choosing the item executes it. With shows_key, the menu shows the action's shortcut beside the
// text; the item carries no shortcut of its own, so a key never has two actions to choose from
// (which Qt answers with neither, once the menu bar has the focus).
QAction* Make_Item(const char* name, QAction* action, QObject* parent, bool shows_key = false) {
    auto* item = new QAction(parent);
    item->setObjectName(name);
    auto sync = [item, action, shows_key] {
        const QKeySequence key = shows_key ? action->shortcut() : QKeySequence();
        // The menu's own way to show a key beside an item: the text after a tab.
        item->setText(key.isEmpty()
                          ? action->text()
                          : action->text() + u'\t' + key.toString(QKeySequence::NativeText));
        item->setEnabled(action->isEnabled());
        item->setVisible(action->isVisible());
        item->setCheckable(action->isCheckable());
        item->setChecked(action->isChecked());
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
    // A click on a header sorts by its column; the third one on the same column brings the
    // site's order back.
    v->header()->setSortIndicatorClearable(true);
    v->header()->setSortIndicator(-1, Qt::AscendingOrder);
    v->setSortingEnabled(true);
    v->header()->setSectionsMovable(false);
    v->viewport()->setMouseTracking(true);
    return v;
}

} // namespace

void TFennatropeAgentMain_Form::Build_Components() {
    setObjectName("TFennatropeAgentMain_Form");
    setWindowTitle(QStringLiteral("Main"));
    setWindowIcon(Agent_Icon());
    setMinimumSize(400, 300);
    resize(578, 439);

    // ActionList1
    auto make_action = [this](const char* name, const char* category, const QString& caption,
                              void (TFennatropeAgentMain_Form::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setProperty("category", QString::fromLatin1(category));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    Restore_A = make_action("Restore_A", "Tray", tr("Show agent"),
                            &TFennatropeAgentMain_Form::Restore_AExecute);
    Exit_A = make_action("Exit_A", "File", tr("Exit"), &TFennatropeAgentMain_Form::Exit_AExecute);
    About_A =
        make_action("About_A", "Help", tr("About"), &TFennatropeAgentMain_Form::About_AExecute);
    Logout_A =
        make_action("Logout_A", "File", tr("Logout"), &TFennatropeAgentMain_Form::Logout_AExecute);
    Full_Exit_A = make_action("Full_Exit_A", "File", tr("Full_Exit_A"),
                              &TFennatropeAgentMain_Form::Full_Exit_AExecute);
    Minimize_A = make_action("Minimize_A", "File", tr("Minimize"),
                             &TFennatropeAgentMain_Form::Minimize_AExecute);
    Refresh_A = make_action("Refresh_A", "File", tr("Refresh now"),
                            &TFennatropeAgentMain_Form::Refresh_AExecute);
    Refresh_A->setShortcut(QKeySequence::Refresh);
    Refresh_A->setShortcutContext(Qt::WindowShortcut);
    addAction(Refresh_A);
    Mark_All_Read_A = make_action("Mark_All_Read_A", "File", tr("Mark all as read"),
                                  &TFennatropeAgentMain_Form::Mark_All_Read_AExecute);
    // The key feed readers give the same action, and free here: F5 and Ctrl+R refresh, Ctrl+F
    // filters, Ctrl+Q ends, Ctrl+, sets the preferences.
    Mark_All_Read_A->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    Mark_All_Read_A->setShortcutContext(Qt::WindowShortcut);
    addAction(Mark_All_Read_A);
    auto make_check = [this](const char* name, const QString& caption,
                             void (TFennatropeAgentMain_Form::*handler)(bool)) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setProperty("category", QStringLiteral("File"));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this,
                [this, handler](bool checked) { (this->*handler)(checked); });
        return a;
    };
    Autostart_A = make_check("Autostart_A", tr("Start at login"),
                             &TFennatropeAgentMain_Form::Autostart_AExecute);
    Keyring_A = make_check("Keyring_A", tr("Keep the password in the desktop keyring"),
                           &TFennatropeAgentMain_Form::Keyring_AExecute);
    Preferences_A = make_action("Preferences_A", "File", tr("Preferences\u2026"),
                                &TFennatropeAgentMain_Form::Preferences_AExecute);
    Preferences_A->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    Preferences_A->setShortcutContext(Qt::WindowShortcut);
    addAction(Preferences_A);
    // Ctrl+Q ends the program from the window whatever the desktop offers. Spelled out: it is
    // what every Linux desktop binds to Quit, and the platforms without a desktop bind nothing.
    Exit_A->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Exit_A->setShortcutContext(Qt::WindowShortcut);
    addAction(Exit_A);

    // MainMenu1
    menuBar()->setObjectName("MainMenu1");
    File1 = menuBar()->addMenu(tr("&File"));
    File1->setObjectName("File1");
    Minimize1 = Make_Item("Minimize1", Minimize_A, File1);
    N2 = Make_Separator("N2", File1);
    Refresh1 = Make_Item("Refresh1", Refresh_A, File1, true);
    Logout1 = Make_Item("Logout1", Logout_A, File1);
    MarkAllRead1 = Make_Item("MarkAllRead1", Mark_All_Read_A, File1, true);
    N4 = Make_Separator("N4", File1);
    Keyring1 = Make_Item("Keyring1", Keyring_A, File1);
    Autostart1 = Make_Item("Autostart1", Autostart_A, File1);
    Preferences1 = Make_Item("Preferences1", Preferences_A, File1, true);
    FullExitA1 = Make_Item("FullExitA1", Full_Exit_A, File1);
    // Shows Ctrl+Q; Exit_A itself answers it.
    ExitA1 = Make_Item("ExitA1", Exit_A, File1, true);
    File1->addActions({Minimize1, N2, Refresh1, Logout1, MarkAllRead1, N4, Keyring1, Autostart1,
                       Preferences1, FullExitA1, ExitA1});
    // Without a notification area the tray menu's Exit cannot be reached: the window offers it.
    connect(File1, &QMenu::aboutToShow, this, [this] { ExitA1->setVisible(!Can_Hide_In_Tray()); });
    ExitA1->setVisible(!Can_Hide_In_Tray());
    Help1 = menuBar()->addMenu(tr("&Help"));
    Help1->setObjectName("Help1");
    About1 = Make_Item("About1", About_A, Help1);
    Help1->addAction(About1);

    // TrayPopupMenu
    TrayPopupMenu = new QMenu(this);
    TrayPopupMenu->setObjectName("TrayPopupMenu");
    RestoreA1 = Make_Item("RestoreA1", Restore_A, TrayPopupMenu);
    N1 = Make_Separator("N1", TrayPopupMenu);
    RefreshA1 = Make_Item("RefreshA1", Refresh_A, TrayPopupMenu);
    // From the tray, whatever tab the window shows: the notifications, which the icon counts.
    MarkAllReadA1 = new QAction(tr("Mark all as read"), TrayPopupMenu);
    MarkAllReadA1->setObjectName("MarkAllReadA1");
    connect(MarkAllReadA1, &QAction::triggered, this,
            &TFennatropeAgentMain_Form::Mark_Notifications_Read);
    AutostartA1 = Make_Item("AutostartA1", Autostart_A, TrayPopupMenu);
    PreferencesA1 = Make_Item("PreferencesA1", Preferences_A, TrayPopupMenu);
    AboutA2 = Make_Item("AboutA2", About_A, TrayPopupMenu);
    N3 = Make_Separator("N3", TrayPopupMenu);
    CloseA1 = Make_Item("CloseA1", Exit_A, TrayPopupMenu);
    TrayPopupMenu->addActions({RestoreA1, N1, RefreshA1, MarkAllReadA1, AutostartA1, PreferencesA1,
                               AboutA2, N3, CloseA1});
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
    // Room for the panel's rows and its notices: about 117 pixels at the usual font.
    Login_Frame1->setMinimumHeight(7 * Login_Frame1->fontMetrics().lineSpacing());
    Login_Frame1->hide();
    notes->addWidget(Login_Frame1, 0, Qt::AlignTop);
    Notifications_Model = new T_Notifications_Model(this);
    Notifications_LV = Make_List("Notifications_LV", Notifications_Model, MyProjects_TS);
    // The message takes the room the date and the sender leave.
    new T_Column_Fitter(Notifications_LV, 0);
    notes->addWidget(Notifications_LV, 1);
    PageControl1->addTab(MyProjects_TS, tr("Notifications"));

    Products_Feed_TS = new QWidget;
    Products_Feed_TS->setObjectName("Products_Feed_TS");
    auto* products = new QVBoxLayout(Products_Feed_TS);
    products->setContentsMargins(0, 0, 0, 0);
    RSS_Model = new T_RSS_Model(this);
    RSS_LV = Make_List("RSS_LV", RSS_Model, Products_Feed_TS);
    new T_Column_Fitter(RSS_LV, 2);
    products->addWidget(RSS_LV);
    PageControl1->addTab(Products_Feed_TS, tr("Products feed"));
    PageControl1->setCurrentIndex(0);

    // Beside the tabs: one filter for both lists.
    auto* filter_bar = new QWidget(PageControl1);
    auto* filter_row = new QHBoxLayout(filter_bar);
    filter_row->setContentsMargins(6, 0, 2, 0);
    Filter_Count_L = new QLabel(filter_bar);
    Filter_Count_L->setObjectName("Filter_Count_L");
    filter_row->addWidget(Filter_Count_L);
    Filter_E = new QLineEdit(filter_bar);
    Filter_E->setObjectName("Filter_E");
    Filter_E->setPlaceholderText(tr("Filter the lists"));
    Filter_E->setClearButtonEnabled(true);
    Filter_E->setAccessibleName(tr("Filter the lists"));
    Filter_E->setAccessibleDescription(tr("Shows only the rows that hold every word typed, in "
                                          "their text or sender; Escape clears it"));
    filter_row->addWidget(Filter_E);
    PageControl1->setCornerWidget(filter_bar, Qt::TopRightCorner);
    Filter_A = make_action("Filter_A", "File", tr("Filter the lists"),
                           &TFennatropeAgentMain_Form::Filter_AExecute);
    Filter_A->setShortcut(QKeySequence::Find);
    Filter_A->setShortcutContext(Qt::WindowShortcut);
    addAction(Filter_A);
    connect(Filter_E, &QLineEdit::textChanged, this, [this](const QString& text) {
        Notifications_Model->Set_Filter(text);
        RSS_Model->Set_Filter(text);
        Update_Filter_Count();
    });
    connect(PageControl1, &QTabWidget::currentChanged, this,
            &TFennatropeAgentMain_Form::Update_Filter_Count);
    for (T_List_Model* model : std::initializer_list<T_List_Model*>{Notifications_Model, RSS_Model})
        connect(model, &T_List_Model::Rows_Changed, this,
                &TFennatropeAgentMain_Form::Update_Filter_Count);
    Filter_E->installEventFilter(this);

    Panel1 = new QFrame(central);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Raised);
    // As high as a line of the status text: about 26 pixels at the usual font, more at a larger
    // one.
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(14, 1, 6, 1);
    bar->setSpacing(12);
    Status_L = new QLabel(Panel1);
    Status_L->setObjectName("Status_L");
    Status_L->setAutoFillBackground(true);
    Status_L->setMargin(3);
    // Its name is what it says; what it is, apart.
    Status_L->setAccessibleDescription(tr("Connection state, refresh interval and last refresh"));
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
    Ops = new T_Op_Queue(this);
    connect(Ops, &T_Op_Queue::Op_Ended, this,
            [this](T_Op_Queue::T_Id, T_Op_Kind kind) { Exchange_Ended(kind); });

    connect(Login_Frame1, &TLogin_Frame::Login_Requested, this,
            &TFennatropeAgentMain_Form::Login_Frame1Login_BClick);
    connect(Notifications_LV, &QAbstractItemView::clicked, this,
            &TFennatropeAgentMain_Form::Notifications_LVClick);
    connect(RSS_LV, &QAbstractItemView::clicked, this, &TFennatropeAgentMain_Form::RSS_LVClick);
    Notifications_LV->setAccessibleName(tr("Notifications"));
    Notifications_LV->setAccessibleDescription(
        tr("Your notifications from the site; Enter opens the selected one in the browser"));
    RSS_LV->setAccessibleName(tr("Products feed"));
    RSS_LV->setAccessibleDescription(
        tr("New and modified products; Enter opens the selected one in the browser"));
    for (QTreeView* v : {Notifications_LV, RSS_LV}) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
    }

    // The list a context menu opens on is the one in view, which Mark all as read acts on.
    List_PopupMenu = new QMenu(this);
    List_PopupMenu->setObjectName("List_PopupMenu");
    MarkAllReadA2 = Make_Item("MarkAllReadA2", Mark_All_Read_A, List_PopupMenu, true);
    List_PopupMenu->addAction(MarkAllReadA2);
    for (QTreeView* v : {Notifications_LV, RSS_LV}) {
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& at) {
            List_PopupMenu->popup(v->viewport()->mapToGlobal(at));
        });
    }
    Notifications_Model->Set_Unread_Test(
        [this](const T_Notification_Record& r) { return Notification_Marks.Is_Unread(r.Id); });
    RSS_Model->Set_Unread_Test([this](const T_RSS_Record& r) {
        return Product_Marks.Is_Unread(Product_Read_Key(r.link, r.pubDate));
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        Update_Products_Look();
        Update_Read_Actions();
    });
    Read_Save_Timer = new QTimer(this);
    Read_Save_Timer->setSingleShot(true);
    Read_Save_Timer->setInterval(1000);
    connect(Read_Save_Timer, &QTimer::timeout, this, &TFennatropeAgentMain_Form::Save_Read_Marks);
}
