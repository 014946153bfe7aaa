/*
 * Checks a tray icon class and the drawing of its status icon, without a real tray. The balloon
 * tests show messages and read back what the tray recorded, while the click tests raise Qt's own
 * signals by hand and count the sorted signals that come out. The drawing tests render icons to
 * images at desktop tray sizes and compare regions of them pixel by pixel, using the helpers at
 * the top. Tables of rows feed several tests, and the trays are local to the test functions, so no
 * state passes from one row to the next.
 */
#include "U_Agent_Icon.h"
#include "U_TrayIcon.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

namespace {

// The tray sizes of the common desktops.
constexpr int Tray_Sizes[] = {16, 22, 32};

QImage Pixels(const QIcon& icon, int size) {
    // One fixed pixel format lets images be compared with == and lets the colour tests read plain
    // channel values, not ones multiplied by alpha.
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Where no badge reaches, whatever its width.
QImage Top_Left(const QImage& image) {
    // Integer division rounds down: sizes 16, 22 and 32 give squares of 6, 8 and 12 pixels.
    return image.copy(0, 0, image.width() * 2 / 5, image.height() * 2 / 5);
}

QImage Lower_Right(const QImage& image) {
    // Half the width serves for both axes, so the image has to be square; size 22 gives the 11 by
    // 11 corner that starts at 11, 11.
    const int half = image.width() / 2;
    return image.copy(half, half, half, half);
}

// An image without pixels, or a fully transparent one, also passes, so callers need a second check
// that something was drawn.
bool All_Grey(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return false;
        }
    return true;
}

// The badge's red; nothing of the program icon comes near it (its dot is orange).
int Badge_Pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The condition adds 1 or 0. The alpha limit leaves out soft edges; an opaque 220, 40,
            // 40 counts, while an orange such as 255, 140, 0 fails on its green.
            count += qAlpha(p) > 200 && qRed(p) > 170 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return count;
}

// Keeps opacity alone, so that two icons can be compared by shape whatever their colours.
QImage Alpha(const QImage& image) {
    return image.convertToFormat(QImage::Format_Alpha8);
}

} // namespace

// Offscreen there is no tray: the icon's signals are raised by hand, in the orders in which Qt
// raises them on real trays (Tray_Test.sh checks those orders on real desktops).
class Test_TrayIcon : public QObject {
    Q_OBJECT

private slots:
    void balloonIsRecordedForTests() {
        TExtTrayIcon tray;
        // The expectations below are for this route, the one taken when no notification service is
        // there.
        QCOMPARE(tray.Balloon_Route(), TExtTrayIcon::T_Balloon_Route::Qt_Balloon);
        QVERIFY(!tray.Last_Balloon());
        QSignalSpy shown(&tray, &TExtTrayIcon::BalloonShown);
        tray.ShowBalloonHint(QStringLiteral("Fennatrope agent"), QStringLiteral("Offline"),
                             TExtTrayIcon::bfWarning);
        // No events are processed in between, so the signal has to be raised before
        // ShowBalloonHint returns.
        QCOMPARE(shown.count(), 1);
        const auto last = tray.Last_Balloon();
        QVERIFY(last);
        QCOMPARE(last->Title, QString("Fennatrope agent"));
        QCOMPARE(last->Hint, QString("Offline"));
        QCOMPARE(last->Flags, TExtTrayIcon::bfWarning);
    }

    // The desktop tests check what the notification service receives; this checks which
    // addresses may become an Open action at all.
    void notificationIsRecordedForTests_data() {
        QTest::addColumn<QString>("url");
        // The address expected in the record; an empty one means that the notification gets no
        // Open action.
        QTest::addColumn<QString>("page");
        const QString page = "https://site.example/n/7/?a=b";
        QTest::newRow("https") << page << page;
        QTest::newRow("http") << "http://site.example/n/7/"
                              << "http://site.example/n/7/";
        // The scheme is matched without regard to case, yet the address is kept as it was written.
        QTest::newRow("upper-case scheme") << "HTTPS://site.example/"
                                           << "HTTPS://site.example/";
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("relative") << "/n/7/"
                                  << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        // An address with a space is dropped whole, not encoded or cut at the space.
        QTest::newRow("space") << "https://site.example/a b"
                               << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
    }

    void notificationIsRecordedForTests() {
        QFETCH(QString, url);
        QFETCH(QString, page);
        TExtTrayIcon tray;
        QSignalSpy shown(&tray, &TExtTrayIcon::BalloonShown);
        tray.Show_Notification("New notification!", "Anna: <b>5 > 3</b>", TExtTrayIcon::bfInfo,
                               url);
        QCOMPARE(shown.count(), 1);
        const auto last = tray.Last_Balloon();
        QVERIFY(last);
        // The first argument of Show_Notification lands in Hint, because the title is kept for the
        // program's name.
        QCOMPARE(last->Title, QString("Fennatrope agent"));
        QCOMPARE(last->Hint, QString("New notification!"));
        QCOMPARE(last->Flags, TExtTrayIcon::bfInfo);
        // The record holds the body as it was passed in, with its angle brackets neither escaped
        // nor removed.
        QCOMPARE(last->Body, QString("Anna: <b>5 > 3</b>"));
        QCOMPARE(last->Open_Url, page);
    }

    // Without a notification service Qt's balloon is the one place for news: it keeps the
    // program's name as its title, and a burst shares it instead of leaving only its last one.
    void qtBalloonShowsEveryTopicStillShowing() {
        using T_Topic = TExtTrayIcon::T_Balloon_Topic;
        TExtTrayIcon tray;
        // Reads the tray anew at every call, so it gives the text of the latest balloon.
        auto message = [&tray] { return tray.Last_Qt_Balloon().value().Message; };
        tray.Show_Notification("New notification!", "Anna: hello\nand 1 more",
                               TExtTrayIcon::bfNone);
        QCOMPARE(tray.Last_Qt_Balloon()->Title, QString("Fennatrope agent"));
        QCOMPARE(message(), QString("New notification!\nAnna: hello\nand 1 more"));
        QCOMPARE(tray.Last_Qt_Balloon()->Timeout, 3000);

        tray.Show_Notification("Offline", "", TExtTrayIcon::bfWarning, {}, T_Topic::Connection);
        tray.Show_Notification("New data!", "Product 5", TExtTrayIcon::bfNone, {},
                               T_Topic::Products);
        // Lines are ordered by topic, not by arrival: Offline came before the product news but
        // stands below it. Its empty body adds no blank line.
        QCOMPARE(message(),
                 QString("New notification!\nAnna: hello\nand 1 more\nNew data!\nProduct 5\n"
                         "Offline"));
        QCOMPARE(tray.Last_Qt_Balloon()->Title, QString("Fennatrope agent"));
        // Only a range can be expected for a shared balloon. Zero is ruled out because it is a
        // value of its own, which the end of this test sets on purpose.
        QVERIFY(tray.Last_Qt_Balloon()->Timeout > 0 && tray.Last_Qt_Balloon()->Timeout <= 3000);
        // The next of a topic takes its own topic's place.
        tray.Show_Notification("Online", "", TExtTrayIcon::bfNone, {}, T_Topic::Connection);
        QCOMPARE(message(),
                 QString("New notification!\nAnna: hello\nand 1 more\nNew data!\nProduct 5\n"
                         "Online"));
        // The effect shows in the next balloon, which has to leave out the product lines while the
        // older message stays.
        tray.Withdraw_Notification(T_Topic::Products);
        tray.Show_Notification("Offline", "", TExtTrayIcon::bfWarning, {}, T_Topic::Connection);
        QCOMPARE(message(), QString("New notification!\nAnna: hello\nand 1 more\nOffline"));

        // What the user has clicked away has been seen.
        emit tray.messageClicked();
        // No events run after the click above, so the tray has to forget the seen messages at
        // once; otherwise they would appear again beside Online.
        tray.Set_Balloon_Timeout(0);
        tray.Show_Notification("Online", "", TExtTrayIcon::bfNone, {}, T_Topic::Connection);
        QCOMPARE(message(), QString("Online"));
        QCOMPARE(tray.Last_Qt_Balloon()->Timeout, 0);
    }

    void clicksAreSorted_data() {
        // Names of the signals to raise, in order, with no return to the event loop between them.
        QTest::addColumn<QStringList>("signals_in_one_event");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("balloon_clicks");

        QTest::newRow("click on the icon") << QStringList{"trigger"} << 1 << 0;
        QTest::newRow("click on Qt's balloon") << QStringList{"message"} << 0 << 1;
        // Qt's XEmbed icon reports a click on itself as a balloon click too while one shows.
        QTest::newRow("left click on the icon, balloon showing")
            << QStringList{"message", "trigger"} << 1 << 0;
        // The context signal cancels the balloon click, and a right click does not count as a
        // click either, so both totals stay at zero.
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
            // A name not listed here raises nothing and gives no error, so a new kind of signal in
            // the table needs a branch of its own.
            if (name == QLatin1String("message"))
                emit tray.messageClicked();
            else if (name == QLatin1String("trigger"))
                emit tray.activated(QSystemTrayIcon::Trigger);
            else if (name == QLatin1String("double"))
                emit tray.activated(QSystemTrayIcon::DoubleClick);
            else if (name == QLatin1String("context"))
                emit tray.activated(QSystemTrayIcon::Context);
        }
        // Lets work queued by the tray run before counting. A message signal alone cannot be told
        // from a click on the icon until it is clear that no trigger or context signal follows it.
        QCoreApplication::processEvents();
        QCOMPARE(click.count(), clicks);
        QCOMPARE(balloon_click.count(), balloon_clicks);
    }

    void badgeText_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("negative") << -1 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("largest shown") << 99 << "99";
        QTest::newRow("one more") << 100 << "99+";
        // The largest int guards against arithmetic on the count that would overflow.
        QTest::newRow("huge") << INT_MAX << "99+";
    }

    void badgeText() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(Badge_Text(count), text);
    }

    void statusIcon_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("count");
        QTest::newRow("offline") << false << 0;
        QTest::newRow("online, unseen") << true << 3;
        QTest::newRow("offline, unseen beyond the limit") << false << 120;
    }

    // Grey shows offline, the red badge in the lower right shows a count; the rest of the
    // icon stays as drawn, so the program stays recognisable.
    void statusIcon() {
        QFETCH(bool, online);
        QFETCH(int, count);
        for (int size : Tray_Sizes) {
            const QImage program = Pixels(Agent_Icon(), size);
            const QImage status = Pixels(Status_Icon(online, count), size);
            QCOMPARE(status.size(), program.size());
            const QImage top_left = Top_Left(status);
            // Online, the corner must equal the program icon exactly. Offline, being grey is not
            // enough, since an empty corner is grey too, so it must also differ from the coloured
            // original.
            if (online)
                QCOMPARE(top_left, Top_Left(program));
            else
                QVERIFY2(All_Grey(top_left) && top_left != Top_Left(program),
                         qPrintable(QString("size %1 is not grey").arg(size)));
            // The whole icon can be expected grey only because the one row with a zero count is
            // offline; an online row with zero would need this condition changed.
            if (count == 0) {
                QVERIFY(All_Grey(status));
                // Going grey may change colours but not the outline or the transparency.
                QCOMPARE(Alpha(status), Alpha(program));
            }
            const int badge = Badge_Pixels(Lower_Right(status));
            // At least 4, 5 or 8 red pixels are wanted for sizes 16, 22 and 32. This holds offline
            // as well, so the badge must keep its red when the icon under it turns grey.
            QVERIFY2(count == 0 ? badge == 0 : badge >= size / 4,
                     qPrintable(QString("size %1: %2 badge pixels").arg(size).arg(badge)));
        }
    }

    // Both counts are online and one digit long, so a difference can come only from the digit,
    // which must stay distinct even at 16 pixels.
    void theCountIsDrawn() {
        for (int size : Tray_Sizes)
            QVERIFY(Pixels(Status_Icon(true, 1), size) != Pixels(Status_Icon(true, 7), size));
    }

    // The icon follows the state, and is drawn again only when what it shows changes.
    void trayIconFollowsTheStatus() {
        struct T_Step {
            bool Online;
            int Count;
            // The running total since the tray was made, not the redraws of this step.
            int Redraws;
        };
        // The first step costs nothing, so a new tray already stands at online with no count. A
        // count of -2 shows the same as 0, and 999 the same as 150, as both read 99+; going online
        // at 999 changes the colours and so draws again.
        const T_Step steps[] = {
            {true, 0, 0},  {false, 0, 1},   {false, 0, 1},   {false, -2, 1}, {false, 5, 2},
            {false, 5, 2}, {false, 150, 3}, {false, 999, 3}, {true, 999, 4}, {true, 0, 5},
        };
        TExtTrayIcon tray;
        for (const T_Step& step : steps) {
            tray.Set_Status(step.Online, step.Count);
            QCOMPARE(tray.Icon_Redraws(), step.Redraws);
            // Compared after skipped redraws too, so that saving a redraw can never leave an
            // outdated picture.
            QCOMPARE(Pixels(tray.icon(), 22), Pixels(Status_Icon(step.Online, step.Count), 22));
        }
        QCOMPARE(Pixels(tray.icon(), 22), Pixels(Agent_Icon(), 22));
    }

    void clicksApartAreTwoClicks() {
        TExtTrayIcon tray;
        QSignalSpy click(&tray, &TExtTrayIcon::OnClick);
        emit tray.activated(QSystemTrayIcon::Trigger);
        // The margin of 100 ms puts the second trigger safely past the double-click interval;
        // sooner, it could be taken as part of a double click. The wait keeps the event loop
        // running, so timers go on.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        emit tray.activated(QSystemTrayIcon::Trigger);
        // Read straight after the second trigger, so OnClick has to be raised directly and not
        // from a later event.
        QCOMPARE(click.count(), 2);
    }
};

// Supplies main with the application object that icons and pixmaps need. The class is declared in
// a .cpp file, so its moc output has to be included below it, or the test would not link.
QTEST_MAIN(Test_TrayIcon)
#include "Test_TrayIcon.moc"
