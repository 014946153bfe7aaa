// The main window's states beyond the basic table, offscreen against the test site: what the
// user is told when the data folder cannot be written, when nobody is signed in and the site is
// down, when the site answers without content or speaks another API version, and when a sign-in
// brings nothing; the tray icon's tooltip and count; Refresh now.

#include "U_Ini.h"
#include "U_Login_Frame.h"
#include "U_Main.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"
#include "U_URLs.h"

#include "Agent_World.h"
#include "Main_Form_Parts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

const char* const Anna = T_Agent_World::User;
const char* const Anna_Password = T_Agent_World::Password;

} // namespace

class Test_Main_States : public QObject {
    Q_OBJECT

    T_Agent_World World;
    std::unique_ptr<T_Test_Site>& Site = World.Site;
    std::unique_ptr<TFennatropeAgentMain_Form> Form;
    T_Form_Parts P;
    QStringList Balloons;

    std::string Data() const { return World.Data(); }
    static void Store_User() { T_Agent_World::Store_User(); }
    // The window as the program makes it; unless told not to, returns once its first tick,
    // which follows on the event loop, has ended.
    void Create(bool wait_for_the_first_tick = true) {
        Form = std::make_unique<TFennatropeAgentMain_Form>(std::vector<std::string>{});
        P = T_Form_Parts::Of(Form.get());
        connect(P.Tray_Icon, &TExtTrayIcon::BalloonShown, this,
                [this](const TExtTrayIcon::T_Balloon& b) { Balloons << b.Hint; });
        if (!wait_for_the_first_tick)
            return;
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000);
    }
    int Rows() const { return P.Notifications_LV->model()->rowCount(); }
    QStringList Tool_Tip() const { return P.Tray_Icon->toolTip().split(u'\n'); }

private slots:
    void init() {
        QVERIFY(World.Start());
        Balloons.clear();
    }
    void cleanup() {
        Form.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w))
                delete w;
        World.Stop();
    }

    // A reply that arrived is shown even when its copy cannot be kept; the user is told once.
    void unwritableNotificationFileShowsTheReplyAndTellsOnce() {
        Store_User();
        std::filesystem::create_directory(Data() + "anna_notifications.txt");
        Create();
        QVERIFY(Online_Mode.Online);
        QVERIFY(Online_Mode.Logged_In);
        QCOMPARE(Rows(), 3);
        QCOMPARE(Balloons, QStringList{"New notification!"});
        const QString told =
            QString::fromStdString("Unable to write to " + Data()) + "anna_notifications.txt";
        QCOMPARE(Visible_Warnings(), QStringList{told});
        Site->Set_Notifications(Anna, Make_Notifications_Json(4));
        QVERIFY(Run_Tick(*Form));
        QCOMPARE(Rows(), 4);
        QCOMPARE(Visible_Warnings(), QStringList{told});
        QVERIFY(QString::fromStdString(P.Status_L->text().toStdString()).startsWith("Online"));
    }

    // The window shows while the first tick still waits, here for the notifications only: the
    // feed has answered, so the status line and the tooltip say Online, not Connecting.
    void waitingForTheNotificationsKeepsTheFeedsStatus() {
        Store_User();
        Site->Set_Fault(T_Site_Endpoint::Notifications, T_Site_Fault::Never_Reply);
        Create(false);
        QTRY_VERIFY(P.Status_L->text().startsWith("Online"));
        QCOMPARE(Tool_Tip().value(1), QString("Online"));
    }

    // Signed out, the feed down: the notification step asked nobody, so nothing says Online.
    void signedOutWithTheSiteDownStaysOffline() {
        Create();
        QVERIFY(Online_Mode.Online);
        Balloons.clear();
        Site->Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Status_500);
        QVERIFY(Run_Tick(*Form));
        QVERIFY(Run_Tick(*Form));
        QCOMPARE(Balloons, QStringList{"Offline"});
        QVERIFY(!Online_Mode.Online);
        QVERIFY(P.Status_L->text().startsWith("Offline (120 sec. refresh) "));
        QVERIFY(P.Status_L->text().endsWith(u"\u2013 HTTP 500"));
        QCOMPARE(Tool_Tip().value(1), QString("Offline: HTTP 500"));
        QCOMPARE(Tool_Tip().value(2), QString("Not signed in"));
    }

    // The stored user stays signed in whatever the site says short of refusing the pair.
    void storedUserIsNotAskedToSignInAgain_data() {
        QTest::addColumn<bool>("version_changed");
        QTest::newRow("204 at start") << false;
        QTest::newRow("another API version at start") << true;
    }
    void storedUserIsNotAskedToSignInAgain() {
        QFETCH(bool, version_changed);
        Store_User();
        // What the agent kept last time.
        const std::string stored = Make_Notifications_Json(2, 7);
        QVERIFY(std::filesystem::create_directories(Data()) || true);
        {
            std::ofstream f(Data() + "anna_notifications.txt", std::ios::binary);
            f << stored << "\r\n";
        }
        if (version_changed) {
            Site->Set_Api_Version_Body(R"({"api_version": 2})");
            Msg_Set_Next_Answer(true);
        } else {
            Site->Set_Fault(T_Site_Endpoint::Notifications, T_Site_Fault::Status_204);
        }
        Create();
        QVERIFY(Online_Mode.Logged_In);
        QVERIFY(P.Login_Frame1->isHidden());
        QVERIFY(!P.Notifications_LV->isHidden());
        QCOMPARE(Rows(), 2);
        QCOMPARE(P.User_Name_L->text(), QString("Login : anna"));
        if (version_changed)
            QVERIFY(Msg_Last_Box()->Text.find("site version is 2") != std::string::npos);
    }

    // A sign-in that brought nothing says why at the login panel.
    void failedSignInSaysWhy_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("site down") << -1 << "The site cannot be reached (connection refused).";
        QTest::newRow("500") << int(T_Site_Fault::Status_500)
                             << "The site could not sign you in (HTTP 500).";
    }
    void failedSignInSaysWhy() {
        QFETCH(int, fault);
        QFETCH(QString, said);
        Create();
        if (fault < 0)
            Set_Site_Addresses({Dead_Address(), "", "", ""});
        else
            Site->Set_Fault(T_Site_Endpoint::Api_Version, T_Site_Fault(fault));
        QVERIFY(Press_Login(*Form, Anna, Anna_Password));
        QVERIFY(!Online_Mode.Logged_In);
        QVERIFY(!P.Login_Frame1->isHidden());
        QVERIFY(!P.Problem_L->isHidden());
        QCOMPARE(P.Problem_L->text(), said);
        QCOMPARE(P.Login_B->text(), QString("Login"));
        QVERIFY(P.Login_B->isEnabled());
        // The next attempt starts without the old reason.
        Site->Set_Fault(T_Site_Endpoint::Api_Version, T_Site_Fault::None);
        Set_Site_Addresses({Site->Base_URL(), "", "", ""});
        QVERIFY(Press_Login(*Form, Anna, Anna_Password));
        QVERIFY(Online_Mode.Logged_In);
        QVERIFY(P.Problem_L->isHidden());
    }

    // While the site is down, a known user name with another password shows nothing stored.
    void storedListOnlyForTheStoredPair() {
        Store_User();
        Create();
        QCOMPARE(Rows(), 3);
        QVERIFY(Confirm_Logout(*Form));
        Store_User(); // as if another device had kept it; the file is there too
        Set_Site_Addresses({Dead_Address(), "", "", ""});
        QVERIFY(Press_Login(*Form, Anna, "guess"));
        QVERIFY(!Online_Mode.Logged_In);
        QVERIFY(!P.Problem_L->isHidden());
        QVERIFY(Press_Login(*Form, Anna, Anna_Password));
        QVERIFY(Online_Mode.Logged_In);
        QVERIFY(!Online_Mode.Online);
        QCOMPARE(Rows(), 3);
    }

    // The stored password refused once (changed on the site meanwhile), the right one typed:
    // the site accepts it with the very reply it gave before, and the list shows; the pair is
    // stored, so that the next start keeps the user shown.
    void rightPasswordAfterARefusalSignsIn() {
        Store_User();
        Create();
        QCOMPARE(Rows(), 3);
        Site->Add_User(Anna, "new pass");
        QVERIFY(Run_Tick(*Form));
        QVERIFY(!Online_Mode.Logged_In);
        QVERIFY(!P.Wrong_Login_L->isHidden());
        QVERIFY(Press_Login(*Form, Anna, "new pass"));
        QVERIFY(Online_Mode.Logged_In);
        QVERIFY(P.Login_Frame1->isHidden());
        QVERIFY(!P.Notifications_LV->isHidden());
        QCOMPARE(Rows(), 3);
        QVERIFY(Tool_Tip().value(2).startsWith("Signed in as anna, 3 notifications"));
        QCOMPARE(Ini_ReadItem(ii_PW), std::string("new pass"));
    }

    // The tray icon's tooltip tells what the window shows: the stored user while the first tick
    // waits and while the API-version box is open, and the status line's own time.
    void tooltipAgreesWithTheWindow() {
        Store_User();
        Create();
        Form.reset();
        Online_Mode = T_Online_Mode{};
        Site->Clear_Requests();
        Site->Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Never_Reply, 1);
        Create(false);
        QTRY_COMPARE(Site->Request_Count(T_Site_Endpoint::Feed), 1);
        QCOMPARE(P.User_Name_L->text(), QString("Login : anna"));
        QCOMPARE(Tool_Tip().value(1), QString("Connecting\u2026"));
        QCOMPARE(Tool_Tip().value(2), QString("Signed in as anna, 3 notifications"));

        // Refresh now starts a tick that finds another API version; the box stays open until
        // looked at.
        Site->Set_Api_Version_Body(R"({"api_version": 2})");
        QStringList tip_with_box;
        QString user_with_box;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                tip_with_box = Tool_Tip();
                user_with_box = P.User_Name_L->text();
                box->reject();
            }
        });
        look.start(10);
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        P.Refresh_A->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000);
        QCOMPARE(user_with_box, QString("Login : anna"));
        QCOMPARE(tip_with_box.value(2), QString("Signed in as anna, 3 notifications"));
        QCOMPARE(Tool_Tip().value(2), QString("Signed in as anna, 3 notifications"));
        const QString last_refresh = Tool_Tip().value(3);
        QVERIFY2(last_refresh.startsWith("Last refresh "), qPrintable(last_refresh));
        QVERIFY2(P.Status_L->text().endsWith(last_refresh.mid(13)),
                 qPrintable(P.Status_L->text() + " / " + last_refresh));
    }

    // Refresh now while a tick waits for a silent site: a fresh tick starts at once instead of
    // waiting behind it; a sign-in that waits is never dropped.
    void refreshNowDoesNotWaitForASilentSite() {
        Site->Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Never_Reply, 1);
        Create(false);
        QTRY_COMPARE(Site->Request_Count(T_Site_Endpoint::Feed), 1);
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        P.Refresh_A->trigger();
        // Well inside the time the silent request would take to fail.
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 8000);
        QCOMPARE(Site->Request_Count(T_Site_Endpoint::Feed), 2);

        // Refresh now while the sign-in's first request waits; the site then speaks.
        Site->Set_Silent(true);
        QTimer poke;
        connect(&poke, &QTimer::timeout, this, [&] {
            if (Site->Request_Count(T_Site_Endpoint::Api_Version) == 1) {
                poke.stop();
                P.Refresh_A->trigger();
                Site->Set_Silent(false);
            }
        });
        poke.start(10);
        QVERIFY(Press_Login(*Form, Anna, Anna_Password));
        QVERIFY(Online_Mode.Logged_In);
        // The sign-in asked once; the tick follows it.
        QCOMPARE(Site->Request_Count(T_Site_Endpoint::Api_Version), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 2, 20000);
        QCOMPARE(Site->Request_Count(T_Site_Endpoint::Feed), 3);
    }

    // Refresh now queues one tick, however often it is asked while one waits.
    void refreshNowMakesOneTick() {
        Create();
        const int before = Site->Request_Count(T_Site_Endpoint::Feed);
        P.Refresh_A->trigger();
        P.Refresh_A->trigger();
        QVERIFY(Run_Tick(*Form)); // waits for the tick that is queued already
        QCOMPARE(Site->Request_Count(T_Site_Endpoint::Feed), before + 1);
    }

    // The tray menu names what its first item will do, and offers the usual items.
    void trayMenuSaysShowOrHide() {
        Create();
        QStringList texts;
        for (QAction* a : P.TrayPopupMenu->actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts, (QStringList{"Show agent", "Refresh now", "Mark all as read",
                                     "Start at login", "Preferences\u2026", "About", "Exit"}));
        QVERIFY(P.AutostartA1->isCheckable());
        Form->show();
        QCOMPARE(P.RestoreA1->text(), QString("Hide agent"));
        Form->hide();
        QCOMPARE(P.RestoreA1->text(), QString("Show agent"));
    }

    // New notifications while the window is hidden: a count on the icon and a notification that
    // names the newest; showing the window leaves them unread.
    void hiddenWindowCountsAndAnnouncesTheNewest() {
        Store_User();
        Site->Set_Notifications(
            Anna, Make_Notifications_Json({{1, "old", "bob", "2026-12-01 10:00", "https://x/1"}}));
        Create();
        QVERIFY(!Form->isVisible());
        Form->show();
        Form->hide();
        Site->Set_Notifications(
            Anna,
            Make_Notifications_Json({{3, "third <b>news</b>", "carl", "2026-12-03", "https://x/3"},
                                     {2, "second", "dora", "2026-12-02", "https://x/2"},
                                     {1, "old", "bob", "2026-12-01 10:00", "https://x/1"}}));
        const int redraws = P.Tray_Icon->Icon_Redraws();
        QVERIFY(Run_Tick(*Form));
        auto balloon = P.Tray_Icon->Last_Balloon();
        QVERIFY(balloon);
        QCOMPARE(balloon->Hint, QString("New notification!"));
        QCOMPARE(balloon->Body, QString("carl: third <b>news</b>\nand 1 more"));
        QCOMPARE(balloon->Open_Url, QString("https://x/3"));
        QVERIFY(Tool_Tip().value(2).endsWith("3 notifications (2 new)"));
        QCOMPARE(P.Tray_Icon->Icon_Redraws(), redraws + 1);
        Form->show();
        QVERIFY(Tool_Tip().value(2).endsWith("3 notifications (2 new)"));
        QCOMPARE(P.Tray_Icon->Icon_Redraws(), redraws + 1);
    }
};

QTEST_MAIN(Test_Main_States)
#include "Test_Main_States.moc"
