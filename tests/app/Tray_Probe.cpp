// Shows the agent's tray icon and reports what the desktop does with it, for the desktop tests
// and the screenshots. One line a command on standard input:
//   balloon TEXT | warning TEXT   show a balloon (no icon / warning icon) titled "Fennatrope agent"
//   notify<TAB>none|info|warning<TAB>URL<TAB>SUMMARY<TAB>BODY
//                                 Show_Notification; URL "-" for none
//   timeout MS                    how long the next balloons stay
//   topic connection|products|notifications
//                                 the topic of the next balloons and notifications
//   status online|offline COUNT   the icon's state; answered by "status REDRAWS"
//   quit
// One line an event on standard output:
//   ready route=qt|dbus tray=0|1   click   balloon-click   shown TEXT   posted ID   menu
//   opened URL (a web page the program opened; the browser is never started)
#include "U_TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QSocketNotifier>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

TExtTrayIcon::TBalloonFlags Kind(const QString& name) {
    if (name == QLatin1String("info"))
        return TExtTrayIcon::bfInfo;
    if (name == QLatin1String("warning"))
        return TExtTrayIcon::bfWarning;
    return TExtTrayIcon::bfNone;
}

TExtTrayIcon::T_Balloon_Topic Topic(const QString& name) {
    if (name == QLatin1String("products"))
        return TExtTrayIcon::T_Balloon_Topic::Products;
    if (name == QLatin1String("notifications"))
        return TExtTrayIcon::T_Balloon_Topic::Notifications;
    return TExtTrayIcon::T_Balloon_Topic::Connection;
}

} // namespace

class T_Page_Catcher : public QObject {
    Q_OBJECT
public slots:
    void Open(const QUrl& url) { Say(QStringLiteral("opened ") + url.toString()); }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    TExtTrayIcon tray;
    QMenu menu;
    menu.addAction(QStringLiteral("Show agent"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Exit"), &application, &QApplication::quit);
    QObject::connect(&menu, &QMenu::aboutToShow, [] { Say(QStringLiteral("menu")); });
    tray.setContextMenu(&menu);
    tray.setToolTip(QStringLiteral("Fennatrope agent"));

    QObject::connect(&tray, &TExtTrayIcon::OnClick, [] { Say(QStringLiteral("click")); });
    QObject::connect(&tray, &TExtTrayIcon::OnBalloonClick,
                     [] { Say(QStringLiteral("balloon-click")); });
    QObject::connect(&tray, &TExtTrayIcon::BalloonShown, [](const TExtTrayIcon::T_Balloon& b) {
        Say(QStringLiteral("shown ") + b.Hint);
    });
    QObject::connect(&tray, &TExtTrayIcon::NotificationPosted,
                     [](uint id) { Say(QStringLiteral("posted %1").arg(id)); });
    tray.show();

    T_Page_Catcher pages;
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &pages, "Open");

    auto topic = TExtTrayIcon::T_Balloon_Topic::Notifications;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) { // the driver has gone
            input.setEnabled(false);
            application.quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QString raw = QString::fromUtf8(pending.left(end));
            const QString line = raw.trimmed();
            pending.remove(0, end + 1);
            const QStringList fields = raw.split(QLatin1Char('\t'));
            if (fields.size() == 5 && fields[0] == QLatin1String("notify")) {
                const QString url = fields[2] == QLatin1String("-") ? QString() : fields[2];
                tray.Show_Notification(fields[3], fields[4], Kind(fields[1]), url, topic);
                continue;
            }
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            const QString rest = line.section(QLatin1Char(' '), 1);
            if (command == QLatin1String("balloon") || command == QLatin1String("warning")) {
                tray.ShowBalloonHint(QStringLiteral("Fennatrope agent"), rest,
                                     command == QLatin1String("warning") ? TExtTrayIcon::bfWarning
                                                                         : TExtTrayIcon::bfNone,
                                     topic);
            } else if (command == QLatin1String("status")) {
                tray.Set_Status(rest.section(QLatin1Char(' '), 0, 0) == QLatin1String("online"),
                                rest.section(QLatin1Char(' '), 1).toInt());
                Say(QStringLiteral("status %1").arg(tray.Icon_Redraws()));
            } else if (command == QLatin1String("topic")) {
                topic = Topic(rest);
            } else if (command == QLatin1String("timeout")) {
                tray.Set_Balloon_Timeout(rest.toInt());
            } else if (command == QLatin1String("quit")) {
                application.quit();
            } else if (!command.isEmpty()) {
                Say(QStringLiteral("unknown ") + line);
            }
        }
    });

    const bool dbus = tray.Balloon_Route() == TExtTrayIcon::T_Balloon_Route::Notification_Service;
    Say(QStringLiteral("ready route=%1 tray=%2")
            .arg(dbus ? QStringLiteral("dbus") : QStringLiteral("qt"))
            .arg(TExtTrayIcon::Tray_Available() ? 1 : 0));
    return application.exec();
}

#include "Tray_Probe.moc"
