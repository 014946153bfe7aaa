// The main window's life on the desktop: where it shows, hiding in the tray and coming back,
// and its end (Exit, the session's end), with the placement kept in the configuration.
#include "U_Main.h"

#include "U_About.h"
#include "U_Ini.h"
#include "U_Logging.h"
#include "U_Msg.h"
#include "U_Msg_Box.h"
#include "U_Op_Queue.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>

#include <utility>

bool TFennatropeAgentMain_Form::On_Wayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// How long a start in the tray waits for a tray to come before it shows the window.
constexpr int Tray_Patience_Ms = 10000;

// How long a shown window may take to paint before the first tick starts without it: a window
// the desktop never lets paint (one it keeps off the screen) must not stop the refresh cycle.
constexpr int First_Paint_Patience_Ms = 1000;

// The placement rules of the configuration, applied to this window. Positions are those of the
// outer frame (what move() and pos() use); sizes are the client area's, so a window restored
// from the file comes back exactly as large as it was saved, whatever the frame's size. A
// hidden window has no frame: it saves where its frame was while it was last shown.
class T_Form_Placement : public T_Placement_Window {
public:
    // Only a window system that lets a client place its windows takes a position.
    T_Form_Placement(QWidget& w, bool& centre, QPoint hidden_position, bool placeable)
        : W(w), Centre(centre), Hidden_Position(hidden_position), Placeable(placeable) {}
    std::string Class_Name() const override { return W.metaObject()->className(); }
    int Top() const override { return Position().y(); }
    int Left() const override { return Position().x(); }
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
    bool Is_Placeable() const override { return Placeable; }

private:
    QPoint Position() const { return W.isVisible() ? W.pos() : Hidden_Position; }

    QWidget& W;
    bool& Centre;
    QPoint Hidden_Position;
    bool Placeable;
};

} // namespace

void TFennatropeAgentMain_Form::Place_Window() {
    T_Form_Placement placement(*this, Centre_On_First_Show, pos(), !On_Wayland());
    Ini_LoadPlacement(placement);
    // Centred before it is first shown, as a stored place is given: moved while it is being
    // shown, the window lands with its client where its frame belongs, and its position then
    // reads as the client's, one title bar lower than the frame at the next start.
    if (Centre_On_First_Show)
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// ---- Showing, hiding, closing -------------------------------------------------------------

bool TFennatropeAgentMain_Form::Can_Hide_In_Tray() const {
    return Tray_Icon && Tray_Icon->In_Tray();
}

void TFennatropeAgentMain_Form::Make_Tray_Icon() {
    Tray_Icon = new TExtTrayIcon(this);
    Tray_Icon->setObjectName(QStringLiteral("Tray_Icon"));
    connect(Tray_Icon, &TExtTrayIcon::OnClick, this, &TFennatropeAgentMain_Form::TrayIcon1Click);
    connect(Tray_Icon, &TExtTrayIcon::OnBalloonClick, this,
            &TFennatropeAgentMain_Form::TrayIcon1Click);
    connect(Tray_Icon, &TExtTrayIcon::Tray_Changed, this, &TFennatropeAgentMain_Form::Tray_Changed);
    Tray_Icon->setContextMenu(TrayPopupMenu);
    // Shown after the window's first paint (After_First_Paint).
}

void TFennatropeAgentMain_Form::Tray_Changed(bool in_tray) {
    // The tray has gone (its panel ended) while the agent was hidden in it: the window goes to
    // the task bar, minimized, as it would without a tray.
    if (!in_tray && !Exiting && !isVisible())
        showMinimized();
}

void TFennatropeAgentMain_Form::Start_In_Tray(std::function<void()> show_window) {
    if (Can_Hide_In_Tray())
        return;
    if (!Tray_Icon->Tray_Possible()) {
        show_window();
        return;
    }
    // At login the agent may start before the desktop's panel: its tray gets a moment to come.
    qCDebug(Log_App) << "no notification area yet: waiting up to" << Tray_Patience_Ms / 1000
                     << "s for one before showing the window";
    auto* patience = new QTimer(this);
    patience->setSingleShot(true);
    connect(patience, &QTimer::timeout, this,
            [this, patience, show_window = std::move(show_window)] {
                patience->deleteLater();
                qCDebug(Log_App) << "no notification area came: showing the window";
                if (!Exiting && !isVisible())
                    show_window();
            });
    // The window then stays hidden: the icon is in the tray.
    connect(Tray_Icon, &TExtTrayIcon::Tray_Changed, patience, [patience](bool in_tray) {
        if (in_tray)
            patience->deleteLater();
    });
    patience->start(Tray_Patience_Ms);
}

void TFennatropeAgentMain_Form::ShowAgentWindow() {
    // Wayland lets a client minimize its window but never restore it: only a window mapped anew
    // comes back.
    if (std::exchange(Minimized_Unseen, false) && isVisible())
        hide();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TFennatropeAgentMain_Form::TrayIcon1Click() {
    if (isVisible() && !isMinimized() && !Minimized_Unseen)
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

void TFennatropeAgentMain_Form::Begin_Exit() {
    if (Exiting)
        return;
    Exiting = true;
    qCDebug(Log_App) << "ending";
    // No further exchange starts; the one in flight is abandoned when the window goes.
    Main_Timer->stop();
    Ops->Abandon();
    // Nothing waits for a click on the way out: a box still open goes (a modal one returns from
    // its loop), and none opens any more.
    Shut_Boxes(true);
    Close_About_Box();
    Keep_Read_Marks();
}

void TFennatropeAgentMain_Form::Exit_AExecute() {
    if (Exiting)
        return;
    Begin_Exit();
    close();
}

void TFennatropeAgentMain_Form::Full_Exit_AExecute() {
    Exit_A->trigger();
}

void TFennatropeAgentMain_Form::Minimize_AExecute() {
    FormCloseQuery();
}

bool TFennatropeAgentMain_Form::FormCloseQuery() {
    // The end of the desktop session closes every window: the agent ends with it.
    if (qApp->isSavingSession())
        Begin_Exit();
    if (Exiting)
        return true;
    AppMinimize();
    return false;
}

void TFennatropeAgentMain_Form::FormClose() {
    // A window that was never shown has no placement of its own: the stored one stays. Tried
    // once, however many closes the way out brings.
    if (!Shown_Once || std::exchange(Placement_Tried, true))
        return;
    try {
        T_Form_Placement placement(*this, Centre_On_First_Show, Last_Frame_Position, !On_Wayland());
        Ini_SavePlacement(placement);
    } catch (const std::exception& e) {
        // The program is ending: a box would hold it up with nobody there to answer.
        qCWarning(Log_App).noquote() << "the window's placement was not saved:" << e.what();
    }
}

void TFennatropeAgentMain_Form::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // This is the application's main window: closing it ends the event loop, from the loop
    // itself, so that a close before the loop runs (Exit while the first refresh waits) ends
    // the wait and not a loop that starts later. The program then sees Exit_Requested.
    QMetaObject::invokeMethod(
        this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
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
    else if (event->type() == QEvent::ActivationChange && isActiveWindow())
        // The user has the window in front again, from wherever the desktop restored it.
        Minimized_Unseen = false;
    if (event->type() == QEvent::WindowStateChange)
        Update_Restore_Text();
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)
        Update_Products_Look();
}

void TFennatropeAgentMain_Form::Window_State_Asked(Qt::WindowState state) {
    // Qt on Wayland takes a minimize back at once, since the compositor never tells when the
    // window is restored: the widget sees no state change at all, only the window hears it.
    if (state != Qt::WindowMinimized || Exiting || !On_Wayland())
        return;
    Minimized_Unseen = true;
    Update_Products_Look();
    if (Can_Hide_In_Tray())
        QTimer::singleShot(0, this, [this] {
            if (Minimized_Unseen)
                AppMinimize();
        });
    else
        Close_About_Box();
}

void TFennatropeAgentMain_Form::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window exists from the first show on and stays for the widget's life.
    if (!Shown_Once && windowHandle())
        connect(windowHandle(), &QWindow::windowStateChanged, this,
                &TFennatropeAgentMain_Form::Window_State_Asked);
    // The first tick follows the first paint (paintEvent); a desktop that never lets the window
    // paint holds it up no longer than this.
    if (!Shown_Once)
        QTimer::singleShot(First_Paint_Patience_Ms, this,
                           &TFennatropeAgentMain_Form::After_First_Paint);
    Shown_Once = true;
    Last_Frame_Position = pos();
    Update_Products_Look();
    Update_Restore_Text();
}

void TFennatropeAgentMain_Form::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    Update_Products_Look();
    Update_Restore_Text();
}

void TFennatropeAgentMain_Form::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (isVisible())
        Last_Frame_Position = pos();
}
