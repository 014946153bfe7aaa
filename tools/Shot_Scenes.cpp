// Puts one of the agent's widgets on the screen in a typical state, for tools/screenshots.sh.
//   fennatrope-shot-scenes SCENE     SCENE: login, login-rejected, balloon, balloon-warning
// Prints "ready" once the scene is up and runs until it is ended.
#include "U_Login_Frame.h"
#include "U_Program_Icon.h"
#include "U_TrayIcon.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Stands in for the main window around the panel: its title and font.
std::unique_ptr<QWidget> Login_Window(bool rejected) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Fennatrope agent"));
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    window->setFont(font);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TLogin_Frame(window.get());
    layout->addWidget(frame);
    frame->ResetWarning();
    if (rejected) {
        frame->Username_E->setText(QStringLiteral("bob"));
        frame->Password_E->setText(QStringLiteral("secret"));
        frame->RememberAttempt();
        frame->ShowWrongLogin(true);
    }
    window->resize(578, window->sizeHint().height());
    window->show();
    return window;
}

struct T_Balloon_Scene {
    TExtTrayIcon Tray;
    QMenu Menu;
};

std::unique_ptr<T_Balloon_Scene> Balloon(TExtTrayIcon::TBalloonFlags flags, const QString& text) {
    auto scene = std::make_unique<T_Balloon_Scene>();
    scene->Menu.addAction(QStringLiteral("Show agent"));
    scene->Menu.addSeparator();
    scene->Menu.addAction(QStringLiteral("Exit"));
    scene->Tray.setContextMenu(&scene->Menu);
    scene->Tray.setToolTip(QStringLiteral("Fennatrope agent"));
    scene->Tray.show();
    scene->Tray.BalloonTimeout = 600000; // stays until the picture is taken
    // The tray host docks the icon asynchronously; Qt places its balloon next to the icon.
    QTimer::singleShot(1000, &scene->Tray, [tray = &scene->Tray, flags, text] {
        tray->BalloonHint = text;
        tray->BalloonFlags = flags;
        tray->BalloonTitle = QStringLiteral("Fennatrope agent");
        tray->ShowBalloonHint();
    });
    return scene;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(Program_Icon());
    const QString scene = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    std::shared_ptr<void> keep;
    const QMap<QString, std::function<void()>> scenes{
        {QStringLiteral("login"), [&] { keep = Login_Window(false); }},
        {QStringLiteral("login-rejected"), [&] { keep = Login_Window(true); }},
        {QStringLiteral("balloon"),
         [&] { keep = Balloon(TExtTrayIcon::bfNone, QStringLiteral("New notification!")); }},
        {QStringLiteral("balloon-warning"),
         [&] { keep = Balloon(TExtTrayIcon::bfWarning, QStringLiteral("Offline")); }},
    };
    if (!scenes.contains(scene)) {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], qPrintable(scenes.keys().join('|')));
        return 2;
    }
    scenes[scene]();
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}
