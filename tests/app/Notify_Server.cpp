// A desktop notification service that, like the ones of GNOME Shell and Plasma, sends its
// ActionInvoked and NotificationClosed signals to every client on the bus (dunst sends them only
// to the program that posted the notification). Runs on the session bus of its environment.
// Standard input, one command a line:   invoke ID ACTION   (the user clicks notification ID)
// Standard output, one line a request:  notify ID APP_NAME   once it owns the name: ready
//                                       summary ID SUMMARY then
//                                       body ID BODY       right after each notify line
//                                       expires ID MS      (0: until dismissed)
//                                       invoked ID ACTION  once both signals of a click are out
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

class T_Notify_Server : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    uint Next_Id = 1;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version) {
        vendor = QStringLiteral("fennatrope tests");
        version = QStringLiteral("1");
        spec_version = QStringLiteral("1.2");
        return QStringLiteral("notify-server");
    }

    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expire_timeout) {
        Q_UNUSED(app_icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        const uint id = replaces_id != 0 ? replaces_id : Next_Id++;
        Say(QStringLiteral("notify %1 %2").arg(id).arg(app_name));
        Say(QStringLiteral("summary %1 %2").arg(id).arg(QString(summary).replace('\n', ' ')));
        Say(QStringLiteral("body %1 %2").arg(id).arg(QString(body).replace('\n', ' ')));
        Say(QStringLiteral("expires %1 %2").arg(id).arg(expire_timeout));
        return id;
    }

    void CloseNotification(uint id) { Emit(QStringLiteral("NotificationClosed"), {id, 3u}); }

public:
    void Emit(const QString& name, const QVariantList& arguments) {
        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        QDBusConnection::sessionBus().send(signal);
    }
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    T_Notify_Server server;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fputs("notify-server: cannot own org.freedesktop.Notifications\n", stderr);
        return 1;
    }

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[1024];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            application.quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QStringList words =
                QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            if (words.size() == 3 && words[0] == QLatin1String("invoke")) {
                const uint id = words[1].toUInt();
                server.Emit(QStringLiteral("ActionInvoked"), {id, words[2]});
                server.Emit(QStringLiteral("NotificationClosed"), {id, 2u});
                Say(QStringLiteral("invoked %1 %2").arg(id).arg(words[2]));
            }
        }
    });
    Say(QStringLiteral("ready"));
    return application.exec();
}

#include "Notify_Server.moc"
