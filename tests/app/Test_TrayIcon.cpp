#include "U_TrayIcon.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

// Offscreen there is no tray: the icon's signals are raised by hand, in the orders in which Qt
// raises them on real trays (Tray_Test.sh checks those orders on real desktops).
class Test_TrayIcon : public QObject {
    Q_OBJECT

private slots:
    void balloonIsRecordedForTests() {
        TExtTrayIcon tray;
        QCOMPARE(tray.Balloon_Route(), TExtTrayIcon::T_Balloon_Route::Qt_Balloon);
        QVERIFY(!tray.Last_Balloon());
        QSignalSpy shown(&tray, &TExtTrayIcon::BalloonShown);
        tray.BalloonHint = QStringLiteral("Offline");
        tray.BalloonFlags = TExtTrayIcon::bfWarning;
        tray.BalloonTitle = QStringLiteral("Fennatrope agent");
        tray.ShowBalloonHint();
        QCOMPARE(shown.count(), 1);
        const auto last = tray.Last_Balloon();
        QVERIFY(last);
        QCOMPARE(last->Title, QString("Fennatrope agent"));
        QCOMPARE(last->Hint, QString("Offline"));
        QCOMPARE(last->Flags, TExtTrayIcon::bfWarning);
    }

    void clicksAreSorted_data() {
        QTest::addColumn<QStringList>("signals_in_one_event");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("balloon_clicks");

        QTest::newRow("click on the icon") << QStringList{"trigger"} << 1 << 0;
        QTest::newRow("click on Qt's balloon") << QStringList{"message"} << 0 << 1;
        // Qt's XEmbed icon reports a click on itself as a balloon click too while one shows.
        QTest::newRow("left click on the icon, balloon showing")
            << QStringList{"message", "trigger"} << 1 << 0;
        QTest::newRow("right click on the icon, balloon showing")
            << QStringList{"message", "context"} << 0 << 0;
        QTest::newRow("XEmbed double click") << QStringList{"trigger", "double"} << 1 << 0;
        // The D-Bus hosts call Activate for both presses and once more for the double click.
        QTest::newRow("D-Bus double click")
            << QStringList{"trigger", "trigger", "trigger"} << 1 << 0;
    }

    void clicksAreSorted() {
        QFETCH(QStringList, signals_in_one_event);
        QFETCH(int, clicks);
        QFETCH(int, balloon_clicks);
        TExtTrayIcon tray;
        QSignalSpy click(&tray, &TExtTrayIcon::OnClick);
        QSignalSpy balloon_click(&tray, &TExtTrayIcon::OnBalloonClick);
        for (const QString& name : signals_in_one_event) {
            if (name == QLatin1String("message"))
                emit tray.messageClicked();
            else if (name == QLatin1String("trigger"))
                emit tray.activated(QSystemTrayIcon::Trigger);
            else if (name == QLatin1String("double"))
                emit tray.activated(QSystemTrayIcon::DoubleClick);
            else if (name == QLatin1String("context"))
                emit tray.activated(QSystemTrayIcon::Context);
        }
        QCoreApplication::processEvents();
        QCOMPARE(click.count(), clicks);
        QCOMPARE(balloon_click.count(), balloon_clicks);
    }

    void clicksApartAreTwoClicks() {
        TExtTrayIcon tray;
        QSignalSpy click(&tray, &TExtTrayIcon::OnClick);
        emit tray.activated(QSystemTrayIcon::Trigger);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        emit tray.activated(QSystemTrayIcon::Trigger);
        QCOMPARE(click.count(), 2);
    }
};

QTEST_MAIN(Test_TrayIcon)
#include "Test_TrayIcon.moc"
