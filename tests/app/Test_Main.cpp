// The main window and its refresh cycle, offscreen, against the test site on loopback.

#include "U_About.h"
#include "U_Ini.h"
#include "U_Login_Frame.h"
#include "U_Main.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"
#include "U_PW.h"
#include "U_Shell.h"
#include "U_URLs.h"

#include "Main_Form_Parts.h"
#include "Temp_Folder.h"
#include "Test_Site.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// The password holds non-ASCII letters and a colon, so the same text must survive the ini file,
// the site's user list and the login panel. Widgets get it through QString::fromUtf8, because the
// literal is a plain byte string.
const char* const Anna = "anna";
const char* const Anna_Password = "pässwörd:1";

// Catches what would go to the browser.
class T_Url_Catcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were opened, repeats included, so a test can check both how many
    // pages a series of clicks opened and which.
    QStringList Opened;
public slots:
    // Has to be a slot of a class with Q_OBJECT: QDesktopServices::setUrlHandler is given the name
    // "Open" as a string and finds the method through Qt's meta-object.
    void Open(const QUrl& url) { Opened << url.toString(); }
};

// How many requests the site had seen when the watched window first painted.
class T_First_Paint_Watch : public QObject {
public:
    // The site is kept by reference and must outlive the watch. The filter needs no removal, since
    // Qt drops a filter object from its list when that object is destroyed.
    T_First_Paint_Watch(QWidget* window, const T_Test_Site& site) : Site(site) {
        window->installEventFilter(this);
    }
    // -1 means that no paint has been seen yet, which keeps a window that never painted apart from
    // one that painted before the first request, where the value is 0.
    int Requests_At_Paint = -1;

protected:
    // The first paint fixes the number: once it is 0 or more the condition fails, and later paints
    // leave it alone. Returning false lets the window handle the event as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && Requests_At_Paint < 0)
            Requests_At_Paint = static_cast<int>(Site.Requests().size());
        return false;
    }

private:
    const T_Test_Site& Site;
};

// Calls its function from the event loop once a box or dialog has shown: from inside the loop
// of a modal one. Not a timer: a box opened from a timer's handler holds Qt's timers back.
class T_Box_Watch : public QObject {
public:
    // A filter on the application object sees the events of widgets that don't exist yet, so a box
    // opened deep inside the program is noticed without a pointer to it.
    explicit T_Box_Watch(std::function<void()> shown) : Shown(std::move(shown)) {
        qApp->installEventFilter(this);
    }
    ~T_Box_Watch() override { qApp->removeEventFilter(this); }

protected:
    // QMessageBox is a QDialog, so the cast covers both. The call is queued because the Show event
    // comes before a modal box runs its loop. With this object as the context, a call still
    // waiting is dropped when the watch is destroyed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched))
            QMetaObject::invokeMethod(this, Shown, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> Shown;
};

// The ways out of the program that tests can take from inside it.
enum T_Way_Out : int { wo_Exit_Action, wo_Ctrl_Q, wo_Sigterm };

// The boxes that may be open when the way out comes.
enum T_Open_Box : int { ob_Logout_Question, ob_Version_Box, ob_Store_Warning, ob_About_Box };

// Message boxes are found among the top-level widgets and must be visible to count. The About box
// counts as long as Current_About_Box returns one, visible or not.
bool Any_Box_Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible())
            return true;
    return Current_About_Box() != nullptr;
}

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each one and again
// for each data row. A slot ending in _data fills the table for the slot of the same name. Most
// tests prepare the site and the ini file, let Create run the first tick, change something at the
// site, run another tick and compare the widgets, the balloons and the global Online_Mode.
class Test_Main : public QObject {
    Q_OBJECT

    std::unique_ptr<T_Temp_Folder> Temp;
    std::unique_ptr<T_Test_Site> Site;
    // Works with the site and the temporary folder, so cleanup destroys it before them. Tests that
    // play a restart of the program reset it and make a second one over the same folder.
    std::unique_ptr<TFennatropeAgentMain_Form> Form;
    T_Form_Parts P;
    // Hints of the balloons shown since the last clear, in order, with "/warning" added for a
    // warning: going offline gives "Offline/warning". Filled only for forms made by Create.
    QStringList Balloons;

    // Call it before the form is made: the constructor already shows the stored user. Without this
    // call the test starts signed out.
    void Store_User(const std::string& user, const std::string& password) {
        Ini_WriteItem(ii_Login, user);
        Ini_WriteItem(ii_PW, password);
    }

    // The window shows what it knows at once; its first tick follows on the event loop, as in
    // the program. Returns once that tick has ended.
    void Create(std::vector<std::string> arguments = {}) {
        Form = std::make_unique<TFennatropeAgentMain_Form>(arguments);
        // Fetched anew for each form, since the widgets reached through it belong to the form it
        // was taken from.
        P = T_Form_Parts::Of(Form.get());
        connect(P.Tray_Icon, &TExtTrayIcon::BalloonShown, this,
                [this](const TExtTrayIcon::T_Balloon& b) {
                    Balloons << b.Hint + (b.Flags == TExtTrayIcon::bfWarning ? "/warning" : "");
                });
        // The spy has to exist before the event loop runs again. The first tick comes from that
        // loop, so none can end between the constructor and this line.
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000);
    }

    std::string Status() const { return P.Status_L->text().toStdString(); }
    // Red is read from the label's palette, in its Window role, and must equal Qt::red exactly.
    bool Status_Is_Red() const {
        return P.Status_L->palette().color(QPalette::Window) == QColor(Qt::red);
    }
    // Asks the view's model, so the number holds for a hidden list too: the "rejected" row of
    // stateTable expects 3 rows in a list that is not shown.
    int Rows(QTreeView* v) const { return v->model()->rowCount(); }

private slots:
    void init() {
        Temp = std::make_unique<T_Temp_Folder>();
        // The folders must be set before Ini_Open, so that the ini file is the one in this test's
        // temporary folder and no stored user or placement carries over from another test.
        Init_Folders(*Temp / "prog/", *Temp / "data/");
        Ini_Open();
        Site = std::make_unique<T_Test_Site>();
        // A result of 0 means the site could not start. The start comes before Base_URL is asked
        // for below, as the addresses handed to the program depend on it.
        QVERIFY(Site->Start() != 0);
        Site->Add_User(Anna, Anna_Password);
        // The starting point for the tests: 3 notifications and 4 products. A test that wants news
        // asks for a longer list, such as 4 notifications or 5 products.
        Site->Set_Notifications(Anna, Make_Notifications_Json(3));
        Site->Set_Feed(Make_Feed_Xml(4));
        Set_Site_Addresses({Site->Base_URL(), Site->Base_URL(), Site->Base_URL(), ""});
        // Online_Mode and Debug_Mode are globals that outlive the form. Left as the last test had
        // them, they would make the next start look like a running program's later tick.
        Online_Mode = T_Online_Mode{};
        Debug_Mode = false;
        Balloons.clear();
    }
    void cleanup() {
        // A test that ended the program has asked the application's loop to end, which keeps
        // every later loop from running: one is run and ended here, which clears that.
        if (Form && Form->Exit_Requested()) {
            // Posted before exec, so that the loop has a quit waiting as soon as it starts and
            // returns at once. Without it exec would not come back.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        }
        // The form goes first, while the ini file, the site and the folder it works with still
        // exist. The ini file is closed before its folder is removed.
        Form.reset();
        Close_About_Box();
        Ini_Close();
        Site.reset();
        Temp.reset();
    }

    // ---- Start ----

    void firstTickIsQuietButForNewNotifications() {
        Store_User(Anna, Anna_Password);
        Create();
        // The first report only ends the first-set state: no "New data!", no "Online".
        QCOMPARE(Balloons, QStringList{"New notification!"});
        QVERIFY(Online_Mode.Online);
        QVERIFY(Online_Mode.Logged_In);
        QCOMPARE(Rows(P.RSS_LV), 4);
        QCOMPARE(Rows(P.Notifications_LV), 3);
        QVERIFY(!P.Notifications_LV->isHidden());
        QVERIFY(P.Login_Frame1->isHidden());
        QCOMPARE(P.User_Name_L->text(), QString("Login : anna"));
        QVERIFY(P.Logout_A->isEnabled());
        QVERIFY(QString::fromStdString(Status()).startsWith("Online (60 sec. refresh) "));
        QVERIFY(!Status_Is_Red());
        // The timer counts milliseconds and the status line seconds: 60 sec. in the text is 60000
        // here, and 120 sec. when offline is 120000.
        QCOMPARE(P.Main_Timer->interval(), 60000);
        QVERIFY(P.Main_Timer->isActive());
    }

    // Before any exchange the window shows the stored user with the stored list, and the status
    // line and the tray icon's tooltip say the same; the first exchange follows the first paint,
    // and what the paint showed stands.
    void windowShowsBeforeAnyExchange() {
        Store_User(Anna, Anna_Password);
        // A full first run, made for what it leaves in the data folder: the stored list of 3
        // notifications that the second form has to show without asking the site.
        Create();
        Form.reset();
        // Stands for a new process: the state is back to its defaults and the request count starts
        // from zero, while the ini file and the stored list remain.
        Online_Mode = T_Online_Mode{};
        Site->Clear_Requests();

        // Made directly and not through Create, which would wait for the first tick. Up to the
        // show below the event loop doesn't run, so the checks see what the constructor alone put
        // on the screen.
        Form = std::make_unique<TFennatropeAgentMain_Form>(std::vector<std::string>{});
        P = T_Form_Parts::Of(Form.get());
        QCOMPARE(Site->Requests().size(), std::size_t(0));
        QVERIFY(P.Login_Frame1->isHidden());
        QVERIFY(!P.Notifications_LV->isHidden());
        QCOMPARE(Rows(P.Notifications_LV), 3);
        QCOMPARE(P.User_Name_L->text(), QString("Login : anna"));
        QVERIFY(P.Logout_A->isEnabled());
        QVERIFY(P.Status_L->text().startsWith("Connecting to "));
        // The first line of the tooltip is the caption, the second the connection and the third
        // the account, hence the indexes 1 and 2. QStringList::value gives an empty string for a
        // missing line, so a short tooltip fails the comparison and doesn't crash.
        const QStringList tip = P.Tray_Icon->toolTip().split(u'\n');
        QCOMPARE(tip.value(1), QString("Connecting\u2026"));
        QCOMPARE(tip.value(2), QString("Signed in as anna, 3 notifications"));

        T_First_Paint_Watch watch(Form.get(), *Site);
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        Form->show();
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000);
        // 0 and not -1: the window did paint, and it did so before the first request. The next
        // check shows that requests followed, so the 0 isn't due to an agent that asks for
        // nothing.
        QCOMPARE(watch.Requests_At_Paint, 0);
        QVERIFY(Site->Request_Count(T_Site_Endpoint::Notifications) > 0);
        QVERIFY(P.Login_Frame1->isHidden());
        QCOMPARE(Rows(P.Notifications_LV), 3);
    }

    void signedOutStartShowsTheLoginPanel() {
        // No user has been stored, so the tick reads the feed but asks for no notifications, which
        // the request count at the end confirms.
        Create();
        QVERIFY(Balloons.isEmpty());
        QVERIFY(!Online_Mode.Logged_In);
        QVERIFY(P.Notifications_LV->isHidden());
        QVERIFY(!P.Login_Frame1->isHidden());
        QVERIFY(P.User_Name_L->isHidden());
        QVERIFY(!P.Logout_A->isEnabled());
        QCOMPARE(Site->Request_Count(T_Site_Endpoint::Notifications), 0);
    }

    void unreachableSiteAtStartShowsTheStoredCopyOffline() {
        Store_User(Anna, Anna_Password);
        // The first run is there to store the lists. The site is stopped only after that form is
        // gone, so the second one starts with a stored copy and no connection.
        Create();
        Form.reset();
        Site->Stop();
        Online_Mode = T_Online_Mode{};
        Balloons.clear();
        Create();
        // A failed first tick is as quiet as a successful one: it sets the state without an
        // "Offline" balloon. Logged_In stays true, because an unreachable site has not refused the
        // user.
        QVERIFY(Balloons.isEmpty());
        QVERIFY(Online_Mode.Logged_In);
        QVERIFY(!Online_Mode.Online);
        QCOMPARE(Rows(P.Notifications_LV), 3);
        QVERIFY(QString::fromStdString(Status()).startsWith("Offline (120 sec. refresh) "));
        QVERIFY(Status_Is_Red());
        QCOMPARE(P.Main_Timer->interval(), 120000);
    }

    // ---- The state table, one tick after a quiet start ----

    void stateTable_data() {
        // The faults travel as int and are cast back to T_Site_Fault in the test. The columns from
        // logged_in on are expected results.
        QTest::addColumn<int>("feed_fault"); // T_Site_Fault for the feed
        QTest::addColumn<bool>("feed_changes");
        QTest::addColumn<int>("notes_fault"); // T_Site_Fault for notifications
        QTest::addColumn<bool>("notes_change");
        QTest::addColumn<bool>("logged_in");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<QStringList>("balloons");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("product_rows");
        QTest::addColumn<int>("note_rows");

        const int none = int(T_Site_Fault::None);
        QTest::newRow("unchanged") << none << false << none << false << true << true << false
                                   << QStringList{} << "Online (60" << 4 << 3;
        QTest::newRow("new products") << none << true << none << false << true << true << false
                                      << QStringList{"New data!"} << "Online (60" << 5 << 3;
        QTest::newRow("new notifications")
            << none << false << none << true << true << true << false
            << QStringList{"New notification!"} << "Online (60" << 4 << 4;
        // The notification request succeeds here, but a reply without changes doesn't bring the
        // state back to online. The next row differs only in having new notifications, and there
        // it does.
        QTest::newRow("feed down, notifications unchanged")
            << int(T_Site_Fault::Status_500) << false << none << false << true << false << false
            << QStringList{"Offline/warning"} << "Offline (120" << 4 << 3;
        // Three balloons from one tick: the feed step reports the failure, the notification step
        // finds a changed list and reports "Online", then announces the news. The status line
        // keeps the text of the feed step, so it says Offline while Online_Mode.Online ends as
        // true.
        QTest::newRow("feed down, new notifications")
            << int(T_Site_Fault::Status_500) << false << none << true << true << true << false
            << QStringList{"Offline/warning", "Online", "New notification!"} << "Offline (120" << 4
            << 4;
        // The status line still says Online: it was written before the notification step.
        QTest::newRow("notifications down")
            << none << false << int(T_Site_Fault::Status_500) << false << true << false << false
            << QStringList{"Offline/warning"} << "Online (60" << 4 << 3;
        // A 401 is an answer, so the agent stays online and shows no balloon. The user counts as
        // signed out: the list is hidden but keeps its 3 rows, and the wrong-login label appears.
        QTest::newRow("rejected") << none << false << int(T_Site_Fault::Status_401) << false
                                  << false << true << true << QStringList{} << "Online (60" << 4
                                  << 3;
        QTest::newRow("204 changes nothing")
            << none << false << int(T_Site_Fault::Status_204) << false << true << true << false
            << QStringList{} << "Online (60" << 4 << 3;
    }

    void stateTable() {
        QFETCH(int, feed_fault);
        QFETCH(bool, feed_changes);
        QFETCH(int, notes_fault);
        QFETCH(bool, notes_change);
        QFETCH(bool, logged_in);
        QFETCH(bool, online);
        QFETCH(bool, rejected);
        QFETCH(QStringList, balloons);
        QFETCH(QString, status);
        QFETCH(int, product_rows);
        QFETCH(int, note_rows);

        Store_User(Anna, Anna_Password);
        Create();
        // Drops the "New notification!" of the first tick, so that the comparison below covers the
        // second tick alone.
        Balloons.clear();
        if (feed_changes)
            Site->Set_Feed(Make_Feed_Xml(5));
        if (notes_change)
            Site->Set_Notifications(Anna, Make_Notifications_Json(4));
        // Set after the quiet start, so each row begins with both lists loaded and the agent
        // online, and a fault can only affect the tick under test.
        Site->Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault(feed_fault));
        Site->Set_Fault(T_Site_Endpoint::Notifications, T_Site_Fault(notes_fault));
        QVERIFY(Run_Tick(*Form));

        QCOMPARE(Balloons, balloons);
        QCOMPARE(Online_Mode.Logged_In, logged_in);
        QCOMPARE(Online_Mode.Online, online);
        QCOMPARE(Form->Test_Access().Login_Rejected, rejected);
        QVERIFY2(QString::fromStdString(Status()).startsWith(status), Status().c_str());
        // Colour and interval are tied to the status text, not to the online column. The two can
        // differ: with notifications down, Online is false while the line says "Online (60", is
        // not red and keeps 60000.
        QCOMPARE(Status_Is_Red(), status.startsWith("Offline"));
        QCOMPARE(P.Main_Timer->interval(), status.startsWith("Offline") ? 120000 : 60000);
        QCOMPARE(Rows(P.RSS_LV), product_rows);
        QCOMPARE(Rows(P.Notifications_LV), note_rows);
        QCOMPARE(P.Notifications_LV->isHidden(), !logged_in);
        QCOMPARE(P.Wrong_Login_L->isHidden(), !rejected);
    }

    void rejectedCredentialsStopThePollsUntilLogin() {
        Store_User(Anna, "wrong");
        Create();
        QVERIFY(Form->Test_Access().Login_Rejected);
        QVERIFY(!P.Wrong_Login_L->isHidden());
        // Counted after the refused first tick. Two more ticks must not raise it, while the feed
        // count reaches 3, one for the start and one for each tick: a refusal stops the signed-in
        // part, not the public feed.
        int asked = Site->Request_Count(T_Site_Endpoint::Api_Version);
        QVERIFY(Run_Tick(*Form));
        QVERIFY(Run_Tick(*Form));
        QCOMPARE(Site->Request_Count(T_Site_Endpoint::Api_Version), asked);
        QCOMPARE(Site->Request_Count(T_Site_Endpoint::Feed), 3);
        QVERIFY(!P.Wrong_Login_L->isHidden());

        P.Username_E->setText(Anna);
        P.Password_E->setText(QString::fromUtf8(Anna_Password));
        QVERIFY(P.Login_B->isEnabled());
        // Set up before the click, as the login is an exchange with the site that ends later, on
        // the event loop.
        QSignalSpy signed_in(Form.get(), &TFennatropeAgentMain_Form::Login_Ended);
        QTest::mouseClick(P.Login_B, Qt::LeftButton);
        QVERIFY(signed_in.wait(Exchange_Patience_Ms));
        QVERIFY(!Form->Test_Access().Login_Rejected);
        QVERIFY(Online_Mode.Logged_In);
        QCOMPARE(Rows(P.Notifications_LV), 3);
        QVERIFY(Balloons.contains("New notification!"));
        QVERIFY(P.Wrong_Login_L->isHidden());
        // A successful login replaces the stored "wrong" with the password typed, so the next
        // start signs in by itself.
        QCOMPARE(Ini_ReadItem(ii_PW), std::string(Anna_Password));
    }

    void emptyReplyStillAnnouncesNewNotifications() {
        Store_User(Anna, Anna_Password);
        Create();
        Balloons.clear();
        // An empty list is a valid reply that differs from the 3 stored notifications. It counts
        // as a change: the rows go, and the same balloon appears as for an arrival.
        Site->Set_Notifications(Anna, "[]");
        QVERIFY(Run_Tick(*Form));
        QCOMPARE(Rows(P.Notifications_LV), 0);
        QCOMPARE(Balloons, QStringList{"New notification!"});
    }

    void balloonNamesTheNewestArrival() {
        Store_User(Anna, Anna_Password);
        // The first tick makes ids 1 to 3 known. With 5 in the list, 4 and 5 are new: the balloon
        // names 5 and counts the other one, giving "and 1 more".
        Create();
        // Two more at the front of the list, as the site adds them.
        Site->Set_Notifications(Anna, Make_Notifications_Json(5));
        QVERIFY(Run_Tick(*Form));
        auto b = P.Tray_Icon->Last_Balloon();
        QVERIFY(b);
        QCOMPARE(b->Hint, QString("New notification!"));
        QCOMPARE(b->Body, QString("sender5: Message 5 (0): your product was reviewed\nand 1 more"));
        // The same list again with other texts: nothing has arrived.
        Site->Set_Notifications(Anna, Make_Notifications_Json(5, 1));
        QVERIFY(Run_Tick(*Form));
        // With no new id there is no message to name, so the body gives a number instead. The hint
        // plays no part in this check.
        QCOMPARE(P.Tray_Icon->Last_Balloon()->Body, QString("5 notifications changed"));
    }

    // "New data!" names the newest of the products that came, and opens its page.
    void newDataNamesTheNewestProduct() {
        Create();
        QList<TExtTrayIcon::T_Balloon> shown;
        // A second listener that keeps whole balloons, because Balloons holds just the hints. It
        // is connected after Create, so the start adds nothing to it.
        connect(P.Tray_Icon, &TExtTrayIcon::BalloonShown, this,
                [&shown](const TExtTrayIcon::T_Balloon& b) { shown << b; });
        // From 4 products to 6: the sixth is named, the fifth is the "1 more". Nobody is signed
        // in, so no notification balloon can join it and the count must be 1.
        Site->Set_Feed(Make_Feed_Xml(6));
        QVERIFY(Run_Tick(*Form));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].Hint, QString("New data!"));
        QCOMPARE(shown[0].Body, QString("Product 6\nand 1 more"));
        QCOMPARE(shown[0].Open_Url, QString("https://fennatrope.example/products/6/"));
        QCOMPARE(shown[0].Topic, TExtTrayIcon::T_Balloon_Topic::Products);
    }

    // One tick that brings a product, a notification and a state change: three notifications,
    // each of its own topic, so that none replaces another.
    void oneTickAnnouncesEachTopicApart() {
        Store_User(Anna, Anna_Password);
        Create();
        // One failed tick first puts the agent offline, so that the next good one has a return to
        // "Online" to announce. The listener is connected after it and doesn't see the warning.
        Site->Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Status_500);
        QVERIFY(Run_Tick(*Form));
        Site->Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::None);
        Site->Set_Feed(Make_Feed_Xml(5));
        Site->Set_Notifications(Anna, Make_Notifications_Json(4));
        QList<TExtTrayIcon::T_Balloon> shown;
        connect(P.Tray_Icon, &TExtTrayIcon::BalloonShown, this,
                [&shown](const TExtTrayIcon::T_Balloon& b) { shown << b; });
        QVERIFY(Run_Tick(*Form));
        using T_Topic = TExtTrayIcon::T_Balloon_Topic;
        // The order follows the steps of the tick: the products from the feed, then the return to
        // online, then the notifications.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].Topic, T_Topic::Products);
        QCOMPARE(shown[0].Body, QString("Product 5"));
        QCOMPARE(shown[1].Topic, T_Topic::Connection);
        QCOMPARE(shown[1].Hint, QString("Online"));
        QCOMPARE(shown[2].Topic, T_Topic::Notifications);
        QCOMPARE(shown[2].Body, QString("sender4: Message 4 (0): your product was reviewed"));
    }

    // Which ids count as new: the list's order and repeated ids must not change the answer.
    void idsNotShownBefore_data() {
        // The expected ids stand in ascending order whatever the order of the input, because both
        // lists are sorted before they are compared.
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("now");
        QTest::addColumn<QList<int>>("fresh");
        QTest::newRow("newest first")
            << QList<int>{3, 2, 1} << QList<int>{5, 4, 3, 2, 1} << QList<int>{4, 5};
        QTest::newRow("oldest first")
            << QList<int>{1, 2, 3} << QList<int>{1, 2, 3, 4} << QList<int>{4};
        QTest::newRow("no order") << QList<int>{9, -1, 4} << QList<int>{4, 7, -1, -5, 9}
                                  << QList<int>{-5, 7};
        QTest::newRow("repeated, shown") << QList<int>{7} << QList<int>{7, 7} << QList<int>{};
        // A new id is kept as often as it occurs: {7, 1, 7} against {1} gives {7, 7}. In the row
        // above, a single 7 in the earlier list rules out both.
        QTest::newRow("repeated, new") << QList<int>{1} << QList<int>{7, 1, 7} << QList<int>{7, 7};
        QTest::newRow("none before") << QList<int>{} << QList<int>{2, 1} << QList<int>{1, 2};
        QTest::newRow("none now") << QList<int>{2, 1} << QList<int>{} << QList<int>{};
    }
    void idsNotShownBefore() {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, now);
        QFETCH(QList<int>, fresh);
        auto list_of = [](const QList<int>& ids) {
            T_Notification_Array list;
            for (int id : ids)
                list.emplace_back().Id = id;
            return list;
        };
        // Both arguments go through Sorted_Ids first. For "newest first", {5, 4, 3, 2, 1} becomes
        // {1, 2, 3, 4, 5}, and taking away {1, 2, 3} leaves {4, 5}.
        const std::vector<std::int32_t> got =
            Ids_Not_In(Sorted_Ids(list_of(now)), Sorted_Ids(list_of(before)));
        QCOMPARE(QList<int>(got.begin(), got.end()), fresh);
    }

    // ---- Signing out ----

    void logoutAnsweredNoChangesNothing() {
        Store_User(Anna, Anna_Password);
        Create();
        // The answer is set before the action is triggered, as the question is asked and answered
        // inside the trigger call. The box can still be examined afterwards through Msg_Last_Box.
        Msg_Set_Next_Answer(false);
        P.Logout_A->trigger();
        QCOMPARE(Msg_Last_Box()->Text, std::string("Logout? "));
        QCOMPARE(Msg_Last_Box()->Caption, std::string("Confirm required!"));
        // Yes is not the default button, so a hasty Enter doesn't sign the user out.
        QVERIFY(!Msg_Last_Box()->Yes_Default);
        QVERIFY(Online_Mode.Logged_In);
        QCOMPARE(Ini_ReadItem(ii_Login), std::string(Anna));
    }

    void logoutAnsweredYesShowsAnEmptyLoginPanel() {
        Store_User(Anna, Anna_Password);
        Create();
        QVERIFY(Confirm_Logout(*Form));
        QVERIFY(!Online_Mode.Logged_In);
        QVERIFY(!P.Login_Frame1->isHidden());
        // Both fields are emptied, not just shown again, so the last user's name and password
        // don't stay on the screen. With nothing typed, the Login button is disabled.
        QVERIFY(P.Username_E->text().isEmpty());
        QVERIFY(P.Password_E->text().isEmpty());
        QVERIFY(!P.Login_B->isEnabled());
        QVERIFY(P.User_Name_L->isHidden());
        QVERIFY(!P.Logout_A->isEnabled());
        QVERIFY(!P.Logout1->isEnabled());
        // The stored login is blanked as well. Otherwise the next start would sign the same user
        // in again.
        QCOMPARE(Ini_ReadItem(ii_Login), std::string());
    }

    // ---- Debug switch and caption ----

    void debugSwitch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("debug");
        // The switch counts only as the first argument and in this exact spelling. Whatever
        // follows it makes no difference.
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("Debug") << QStringList{"Debug"} << true;
        QTest::newRow("lower case") << QStringList{"debug"} << false;
        QTest::newRow("second parameter") << QStringList{"x", "Debug"} << false;
        QTest::newRow("with more after it") << QStringList{"Debug", "y"} << true;
    }
    void debugSwitch() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, debug);
        std::vector<std::string> args;
        for (const QString& a : arguments)
            args.push_back(a.toStdString());
        // Replaces the addresses of init before the form is made, since the caption is built from
        // them. The second one is the address a debug run uses, and the test site doesn't listen
        // there, so that run ends its first tick offline.
        Set_Site_Addresses({"", "http://127.0.0.1:1", "", ""});
        Create(args);
        QCOMPARE(Debug_Mode, debug);
        QString caption = debug ? "Fennatrope agent [DEBUG] http://127.0.0.1:1"
                                : "Fennatrope agent " + QString::fromStdString(Site->Base_URL());
        QCOMPARE(Form->windowTitle(), caption);
        // The hint starts with the caption; the agent's state follows on lines of its own.
        QCOMPARE(P.Tray_Icon->toolTip().section(u'\n', 0, 0), caption);
        QCOMPARE(QString::fromStdString(Application_Title()), caption);
        // Both full-exit actions appear in debug mode alone.
        QCOMPARE(P.Full_Exit_A->isVisible(), debug);
        QCOMPARE(P.FullExitA1->isVisible(), debug);
        if (debug)
            QVERIFY(QString::fromStdString(Status()).startsWith("Offline (1500 sec. refresh) "));
    }

    // ---- Closing, minimizing, exit ----

    void closeButtonNeverEndsTheProgram() {
        Create();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // close() returns false when the window refuses the close event. The window may then hide
        // or minimize, and the next line accepts either.
        QVERIFY(!Form->close());
        QTRY_VERIFY(!Form->isVisible() || Form->isMinimized());
        // The default "none" comes back because no placement has been written: closing the window
        // doesn't store it, leaving through Exit does.
        QCOMPARE(Ini_Read_String("TFennatropeAgentMain_Form", "Top", "none"), std::string("none"));
    }

    void exitSavesThePlacement() {
        Create();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // Resized after it is shown, so the stored 640 and 480 must come from the window at the
        // moment of exit and not from its starting size.
        Form->resize(640, 480);
        P.Exit_A->trigger();
        QVERIFY(!Form->isVisible());
        QCOMPARE(Ini_Read_Integer("TFennatropeAgentMain_Form", "Width", 0), 640);
        QCOMPARE(Ini_Read_Integer("TFennatropeAgentMain_Form", "Height", 0), 480);
        QCOMPARE(Ini_Read_String("TFennatropeAgentMain_Form", "Maximized", ""), std::string("0"));
    }

    // Nothing waits for a click on the way out: with cfg.ini unwritable (a link that leads
    // nowhere stops even root) the placement's failure goes to the log, and a box open when the
    // way out comes closes, whatever way it is.
    void wayOutClosesTheOpenBox_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("way");
        QTest::newRow("Logout question, Ctrl+Q") << int(ob_Logout_Question) << int(wo_Ctrl_Q);
        QTest::newRow("Logout question, SIGTERM") << int(ob_Logout_Question) << int(wo_Sigterm);
        QTest::newRow("API-version box, Exit") << int(ob_Version_Box) << int(wo_Exit_Action);
        QTest::newRow("API-version box, Ctrl+Q") << int(ob_Version_Box) << int(wo_Ctrl_Q);
        QTest::newRow("store warning, SIGTERM") << int(ob_Store_Warning) << int(wo_Sigterm);
        QTest::newRow("About box, Ctrl+Q") << int(ob_About_Box) << int(wo_Ctrl_Q);
    }
    void wayOutClosesTheOpenBox() {
        QFETCH(int, box);
        QFETCH(int, way);
        Store_User(Anna, Anna_Password);
        // A folder with the name of the notification file makes storing the list fail. It must be
        // there before Create, whose first tick then raises the store warning.
        if (box == ob_Store_Warning)
            std::filesystem::create_directory(*Temp / "data/anna_notifications.txt");
        Create();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // Done once the window is up, so the start still reads and writes a normal ini file. The
        // link points into a folder that doesn't exist, so a write through it fails.
        std::filesystem::remove(Ini_FilePath());
        std::filesystem::create_symlink(*Temp / "nowhere/cfg.ini", Ini_FilePath());
        // Besides keeping the warning out of the output, this requires it: Qt Test fails a test
        // whose announced message doesn't arrive.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("placement was not saved: .*cfg\\.ini"));

        // Once the box is up (a modal one runs a loop of its own), the way out comes. The box
        // that is up already (the store warning) is handled as the program goes on.
        auto way_out = [this, way] {
            // Looks for the box in order: a modal one, the About box, then any visible message
            // box, which finds a non-modal one such as the store warning.
            QWidget* target = QApplication::activeModalWidget();
            if (!target)
                target = Current_About_Box();
            if (!target)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                        target = w;
            // The watch calls this for each dialog shown. Without a box there is nothing to test
            // yet, and once the exit has been requested a second way out must not follow.
            if (!target || Form->Exit_Requested())
                return;
            if (way == wo_Exit_Action)
                P.Exit_A->trigger();
            else if (way == wo_Ctrl_Q)
                QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
            else
                std::raise(SIGTERM);
        };
        T_Box_Watch watch(way_out);
        if (box == ob_Logout_Question) {
            // Posted and not called, so that this function reaches the wait below and the question
            // opens from the event loop.
            QTimer::singleShot(0, Form.get(), [this] { P.Logout_A->trigger(); });
        } else if (box == ob_Version_Box) {
            // A reply with version 2, together with a changed list, makes the refresh open the
            // API-version box.
            Site->Set_Api_Version_Body(R"({"api_version": 2})");
            Site->Set_Notifications(Anna, Make_Notifications_Json(4));
            P.Refresh_A->trigger();
        } else if (box == ob_About_Box) {
            Show_About_Box();
        } else {
            // The store warning was shown during Create, before the watch existed, so no Show
            // event will come for it and the way out is called directly.
            way_out();
        }
        QTRY_VERIFY_WITH_TIMEOUT(Form->Exit_Requested(), 20000);
        QTRY_VERIFY(!Any_Box_Shown());
        QVERIFY(!Form->isVisible());
        // Still a link: the failed save has not put a regular file in its place.
        QVERIFY(std::filesystem::is_symlink(Ini_FilePath()));
    }

    // One key, one action: F5 and Ctrl+Q still work after the File menu has been opened with a
    // click and closed with Escape, which leaves the keyboard focus on the menu bar.
    void keysWorkAfterTheFileMenu() {
        Create();
        Form->show();
        // Active and not merely exposed, because the keys below go to whichever widget has the
        // focus.
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        QMenuBar* bar = Form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(P.File1->menuAction()).center());
        QTRY_VERIFY(P.File1->isVisible());
        QTest::keyClick(P.File1, Qt::Key_Escape);
        QTRY_VERIFY(!P.File1->isVisible());
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        // Sent to the focused widget, where a real key press would arrive. Sending it to the form
        // would skip the case under test, the focus left on the menu bar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(Form->Exit_Requested());
    }

    void storedPlacementIsRestored() {
        // Written before Create, as the form takes its placement from the ini file when it is
        // made. Left becomes x and Top becomes y, so the expected position is (130, 120).
        Ini_Write_String("TFennatropeAgentMain_Form", "Top", "120");
        Ini_Write_String("TFennatropeAgentMain_Form", "Left", "130");
        Ini_Write_String("TFennatropeAgentMain_Form", "Width", "700");
        Ini_Write_String("TFennatropeAgentMain_Form", "Height", "500");
        Create();
        QCOMPARE(Form->size(), QSize(700, 500));
        QCOMPARE(Form->pos(), QPoint(130, 120));
    }

    void minimizeClosesTheAboutBox() {
        Create();
        Form->show();
        Show_About_Box();
        QVERIFY(Current_About_Box());
        P.Minimize_A->trigger();
        // Waits, since the box may close on a later turn of the event loop and not within the
        // trigger call.
        QTRY_VERIFY(!Current_About_Box());
    }

    // ---- List clicks ----

    void rowClickOpensOnlyWebAddresses() {
        Store_User(Anna, Anna_Password);
        // Five rows, of which only the first has an address with a web scheme and a host. The
        // others must do nothing when clicked.
        Site->Set_Notifications(
            Anna, Make_Notifications_Json({{1, "web", "s", "d", "https://site.example/n/1/"},
                                           {2, "script", "s", "d", "javascript:alert(1)"},
                                           {3, "file", "s", "d", "file:///etc/passwd"},
                                           {4, "empty", "s", "d", ""},
                                           {5, "relative", "s", "d", "/n/5/"}}));
        Create();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        T_Url_Catcher catcher;
        // The file and javascript schemes are caught too, so an address opened by mistake shows up
        // in the list and doesn't reach the desktop.
        for (const char* scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
        QTreeView* v = P.Notifications_LV;
        for (int row = 0; row < 5; ++row) {
            // The rectangle is in viewport coordinates and needs a window that has been laid out,
            // hence the wait after show.
            QRect r = v->visualRect(v->model()->index(row, 0));
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        }
        // The keyboard opens the selected row too.
        v->setCurrentIndex(v->model()->index(0, 0));
        QTest::keyClick(v, Qt::Key_Return);
        // Qt keeps a plain pointer to the catcher, so the handlers are removed before it goes out
        // of scope.
        for (const char* scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(catcher.Opened,
                 (QStringList{"https://site.example/n/1/", "https://site.example/n/1/"}));
    }

    // Whatever the order and the filter, a click or Enter opens the page of the row's own
    // record. Header clicks: the date's first one shows the newest first, a text's first one
    // sorts up, the next one down, the third brings the site's order back.
    void sortedAndFilteredRowsOpenTheirOwnPage() {
        Store_User(Anna, Anna_Password);
        Site->Set_Notifications(
            Anna, Make_Notifications_Json(
                      {{1, "older", "zed", "2026-12-01T10:00:00Z", "https://site.example/n/1/"},
                       {2, "newest", "amy", "2026-12-03T10:00:00Z", "https://site.example/n/2/"},
                       {3, "middle", "amy", "2026-12-02T10:00:00Z", "https://site.example/n/3/"}}));
        Site->Set_Feed(Make_Feed_Xml(
            {{"Widget", "https://site.example/p/w/", "d", "Tue, 01 Dec 2026 10:00 GMT"},
             {"anvil", "https://site.example/p/a/", "d", "Wed, 02 Dec 2026 10:00 GMT"}}));
        Create();
        Form->show();
        QApplication::setActiveWindow(Form.get());
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        T_Url_Catcher catcher;
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
        // Clicks the middle of a column's header. The section's position is taken in viewport
        // coordinates, so it is right even when the header is scrolled sideways.
        auto click_header = [](QTreeView* v, int column) {
            QHeaderView* h = v->header();
            const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
        };
        auto click_row = [](QTreeView* v, int row) {
            const QRect r = v->visualRect(v->model()->index(row, 0));
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        };
        QTreeView* v = P.Notifications_LV;
        // By date the order becomes 2, 3, 1. Row 0 therefore opens n/2 and row 2 opens n/1,
        // although record 1 came first from the site.
        click_header(v, 1);
        click_row(v, 0);
        click_row(v, 2);

        // The first click on this text column sorts up, with the two "amy" rows before "zed". The
        // filter ignores case, so "AMY" leaves those two of the 3.
        click_header(v, 2);
        QTest::keyClick(Form.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), P.Filter_E);
        QTest::keyClicks(P.Filter_E, "AMY");
        QCOMPARE(P.Filter_Count_L->text(), QString("2 of 3"));
        // Down goes from the filter to the rows found.
        QTest::keyClick(P.Filter_E, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), v);
        // The focus arrives on the first row found, record 2. One more Down moves to record 3, and
        // Return opens n/3.
        QTest::keyClick(v, Qt::Key_Down);
        QTest::keyClick(v, Qt::Key_Return);

        QTest::keyClick(P.Filter_E, Qt::Key_Escape);
        QVERIFY(P.Filter_E->text().isEmpty());
        QVERIFY(P.Filter_Count_L->text().isEmpty());
        QCOMPARE(Rows(v), 3);
        // The second click on the same column sorts down, so "zed" is on top and row 0 opens n/1.
        // The third removes the sorting, shown by section -1, and row 0 is n/1 again, now because
        // the site lists it first.
        click_header(v, 2);
        click_row(v, 0);
        click_header(v, 2);
        QCOMPARE(v->header()->sortIndicatorSection(), -1);
        click_row(v, 0);

        // The products tab has to be in front before its header and rows can be clicked.
        P.PageControl1->setCurrentWidget(P.Products_Feed_TS);
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        // Sorting ignores case: "anvil" comes before "Widget" and row 0 opens p/a. By character
        // code the capital W would come first.
        click_header(P.RSS_LV, 0);
        click_row(P.RSS_LV, 0);
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(catcher.Opened,
                 (QStringList{"https://site.example/n/2/", "https://site.example/n/1/",
                              "https://site.example/n/3/", "https://site.example/n/1/",
                              "https://site.example/n/1/", "https://site.example/p/a/"}));
    }

    void webAddressRule_data() {
        // An address opens when its scheme is http or https in either case and it names a host.
        // The text is taken as it stands, so a leading blank is enough to refuse it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://site.example/a?b=c" << true;
        QTest::newRow("http") << "http://site.example" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://site.example/" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "/notifications/1/" << false;
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("ftp") << "ftp://site.example/" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The scheme here is "https-evil", so comparing just the first letters with "https" would
        // let it through.
        QTest::newRow("a prefix only") << "https-evil:x" << false;
        QTest::newRow("leading blank") << " https://site.example/" << false;
    }
    void webAddressRule() {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QCOMPARE(Is_Web_Address(text.toStdString()), opens);
    }
};

// Supplies main with a QApplication and runs the slots of Test_Main. The moc file is included
// below because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(Test_Main)
#include "Test_Main.moc"
