// The agent's own options: the Preferences dialog, what it writes to cfg.ini, and how the refresh
// cycle and the announcements follow them, also when cfg.ini was edited by hand. Offscreen,
// against the test site.

#include "U_Files.h"
#include "U_Ini.h"
#include "U_Main.h"
#include "U_Online_Mode.h"
#include "U_Preferences.h"
#include "U_Translations.h"

#include "Agent_World.h"
#include "Main_Form_Parts.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <filesystem>
#include <memory>

namespace {

// Notifications are published on the test site for this name, so it is taken from T_Agent_World to
// stay the same user the world stores in cfg.ini.
const char* const Anna = T_Agent_World::User;

// The mnemonic letter of a text with one "&", lower case; none for "&&" or no mark.
QChar Mnemonic(const QString& text) {
    // Only the first "&" is looked at: "&Refresh" gives "r", while "Save && &Close" gives none.
    // The size check covers a text that ends in "&".
    const qsizetype at = text.indexOf(u'&');
    return at >= 0 && at + 1 < text.size() && text[at + 1] != u'&' ? text[at + 1].toLower()
                                                                   : QChar();
}

} // namespace

// Drives the real main form and its Preferences dialog through cfg.ini and a local test site, and
// reads the outcome from the status line, the timer, the tray balloons and the lists. A test
// writes cfg.ini first, then builds the form, which runs its first tick on the event loop; further
// ticks are run one at a time after the file or the site has changed. The form, its parts and the
// recorded balloons are shared by the helpers and set up anew for each test that creates a window.
class Test_Preferences : public QObject {
    Q_OBJECT

    T_Agent_World World;
    // A reference to the world's own pointer, so it follows when that pointer gets another site.
    // World has to be declared before it.
    std::unique_ptr<T_Test_Site>& Site = World.Site;
    std::unique_ptr<TFennatropeAgentMain_Form> Form;
    // Points into Form, so it is good only from Create until Form is reset.
    T_Form_Parts P;
    // The hints of the tray balloons in the order shown. Tests clear it to leave out what start-up
    // announced.
    QStringList Balloons;

    // The file name is appended directly, so World.Data() has to end with a separator.
    std::string Cfg() const { return World.Data() + "cfg.ini"; }
    std::string Cfg_Text() const {
        std::string text;
        Read_Whole_File(Cfg(), text);
        return text;
    }
    // A new cfg.ini: the stored user, and the [Options] section as a person might type it.
    void Write_Cfg(const std::string& options) {
        // Removing the file first drops the options of an earlier call; otherwise a second call in
        // the same test would leave two [Options] sections.
        std::filesystem::remove(Cfg());
        T_Agent_World::Store_User();
        std::string text = Cfg_Text();
        // With no options the section is left out altogether, so the defaults are tested against a
        // missing section and not an empty one.
        if (!options.empty())
            text += "[Options]\n" + options + "\n";
        // QVERIFY returns from this helper only. The calling test is marked as failed but runs on.
        QVERIFY(Write_File_Atomically(Cfg(), text));
    }
    // The window, once its first tick (which follows on the event loop) has ended.
    void Create(std::vector<std::string> arguments = {}) {
        Form = std::make_unique<TFennatropeAgentMain_Form>(arguments);
        P = T_Form_Parts::Of(Form.get());
        // Connected before the event loop runs, so the balloons of the first tick are recorded
        // too.
        connect(P.Tray_Icon, &TExtTrayIcon::BalloonShown, this,
                [this](const TExtTrayIcon::T_Balloon& b) { Balloons << b.Hint; });
        // The spy can be set up after the constructor because the first tick needs the event loop,
        // which QTRY_COMPARE runs while it waits, for up to 20 seconds.
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000);
    }
    QString Status() const { return P.Status_L->text(); }
    // Triggers the menu action and then searches the top-level widgets. This needs trigger() to
    // return with the dialog still open, so a dialog run by a blocking exec() would hang here.
    // Hidden dialogs are passed over; null means that none opened.
    T_Preferences_Dialog* Open_Dialog() {
        P.Preferences_A->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<T_Preferences_Dialog*>(w);
                dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

private slots:
    void init() {
        QVERIFY(World.Start());
        Balloons.clear();
    }
    void cleanup() {
        // The form goes while the site still runs, and before the sweep below, which then meets
        // only the boxes and dialogs that did not go with it.
        Form.reset();
        // A warning or dialog left open, as aFailedWriteIsToldAndLosesNothing leaves both, would
        // be found by the next test's search of the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) || qobject_cast<T_Preferences_Dialog*>(w))
                delete w;
        // Other tests compare English texts, so the German of one row must not stay installed.
        Remove_Translations();
        World.Stop();
    }

    // Read from cfg.ini at every tick: at start, and again after a hand edit.
    void handSetIntervalIsHonoured_data() {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("status");
        QTest::newRow("none") << "" << false << 60000 << "Online (60 sec. refresh) ";
        QTest::newRow("online") << "Refresh_Interval=30" << false << 30000
                                << "Online (30 sec. refresh) ";
        // Debug mode changes only the default: a value set by hand still wins over its 500
        // seconds.
        QTest::newRow("in debug mode")
            << "Refresh_Interval=30" << true << 30000 << "Online (30 sec. refresh) ";
        // The offline interval has no say while the agent is online, so 45 is not used and the
        // debug default shows.
        QTest::newRow("debug, unset")
            << "Offline_Interval=45" << true << 500000 << "Online (500 sec. refresh) ";
        // A value below the allowed range gives the default of 60, not the nearest allowed value.
        QTest::newRow("too short")
            << "Refresh_Interval=14" << false << 60000 << "Online (60 sec. refresh) ";
        // Digits followed by other characters make the whole value unreadable; it is not taken as
        // 30.
        QTest::newRow("unreadable")
            << "Refresh_Interval=30s" << false << 60000 << "Online (60 sec. refresh) ";
    }
    void handSetIntervalIsHonoured() {
        QFETCH(QString, options);
        QFETCH(bool, debug);
        QFETCH(int, interval);
        QFETCH(QString, status);
        Write_Cfg(options.toStdString());
        Create(debug ? std::vector<std::string>{"Debug"} : std::vector<std::string>{});
        QVERIFY2(Status().startsWith(status), qPrintable(Status()));
        // The status line counts in seconds and the timer in milliseconds, so 30 in the file has
        // to appear as 30 and as 30000.
        QCOMPARE(P.Main_Timer->interval(), interval);
        // A value the user never chose is not written back.
        QVERIFY(options.isEmpty() || Cfg_Text().find(options.toStdString()) != std::string::npos);

        // Edited by hand while the agent runs: the next tick takes it.
        Write_Cfg("Refresh_Interval=20\nOffline_Interval=25");
        // The two new values differ so that the status shows which one is in use: 20 while the
        // feed answers, 25 once it fails.
        QVERIFY(Run_Tick(*Form));
        QVERIFY2(Status().startsWith("Online (20 sec. refresh) "), qPrintable(Status()));
        QCOMPARE(P.Main_Timer->interval(), 20000);
        Site->Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Status_500);
        QVERIFY(Run_Tick(*Form));
        QVERIFY2(Status().startsWith("Offline (25 sec. refresh) "), qPrintable(Status()));
    }

    // What each switch keeps quiet, and how long a notification stays.
    void optionsDecideWhatIsAnnounced_data() {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("balloons");
        QTest::addColumn<int>("stays");
        // Each row: the feed fails, then the feed and the notifications change.
        const QStringList all{"Offline", "New data!", "Online", "New notification!"};
        QTest::newRow("defaults") << "" << all << 3000;
        QTest::newRow("no New notification!")
            << "Announce_Notifications=0" << QStringList{"Offline", "New data!", "Online"} << 3000;
        QTest::newRow("no New data!")
            << "Announce_Products=0" << QStringList{"Offline", "Online", "New notification!"}
            << 3000;
        QTest::newRow("no Online")
            << "Announce_Online=0" << QStringList{"Offline", "New data!", "New notification!"}
            << 3000;
        QTest::newRow("no Offline")
            << "Announce_Offline=0" << QStringList{"New data!", "Online", "New notification!"}
            << 3000;
        // Zero is a valid choice and not a missing one: it becomes a timeout of 0 instead of the
        // default 3000 ms.
        QTest::newRow("until dismissed") << "Notification_Time=0" << all << 0;
        QTest::newRow("ten seconds") << "Notification_Time=10" << all << 10000;
        // Each unreadable value falls back by itself to what a missing key gives: 3 seconds, and
        // "Online" announced.
        QTest::newRow("unreadable") << "Notification_Time=-1\nAnnounce_Online=on" << all << 3000;
    }
    void optionsDecideWhatIsAnnounced() {
        QFETCH(QString, options);
        QFETCH(QStringList, balloons);
        QFETCH(int, stays);
        Write_Cfg(options.toStdString());
        Create();
        // Start-up may have announced something of its own; only the two ticks below count.
        Balloons.clear();
        Site->Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Status_500);
        QVERIFY(Run_Tick(*Form));
        // Fault, feed and notifications all change before one tick, so that a single recovery has
        // to produce the three remaining announcements.
        Site->Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::None);
        Site->Set_Feed(Make_Feed_Xml(5));
        Site->Set_Notifications(Anna, Make_Notifications_Json(4));
        QVERIFY(Run_Tick(*Form));
        QCOMPARE(Balloons, balloons);
        QCOMPARE(P.Tray_Icon->Balloon_Timeout(), stays);
        // Quiet or not, the lists follow.
        QCOMPARE(P.RSS_LV->model()->rowCount(), 5);
        QCOMPARE(P.Notifications_LV->model()->rowCount(), 4);
    }

    // OK writes what was changed, and only that; the agent follows at once.
    void dialogChangesLandInCfgAndTakeEffect() {
        // The comment and a key that merely repeats its default must both survive the dialog's
        // write.
        Write_Cfg("; my note\nAnnounce_Online=1");
        Create();
        QCOMPARE(P.Main_Timer->interval(), 60000);
        T_Preferences_Dialog* dialog = Open_Dialog();
        QVERIFY(dialog);
        // Keys missing from the file show as their defaults: 60, 120 and 3 seconds.
        QCOMPARE(Part<QSpinBox>(dialog, "Refresh_Interval_E")->value(), 60);
        QCOMPARE(Part<QSpinBox>(dialog, "Offline_Interval_E")->value(), 120);
        QCOMPARE(Part<QSpinBox>(dialog, "Notification_Time_E")->value(), 3);
        QVERIFY(Part<QCheckBox>(dialog, "Announce_Products_C")->isChecked());
        QVERIFY(!Part<QCheckBox>(dialog, "Start_Hidden_C")->isChecked());
        // Autostart is compared with the menu action, since the dialog has to show the same state,
        // whatever it is.
        QCOMPARE(Part<QCheckBox>(dialog, "Autostart_C")->isChecked(), P.Autostart_A->isChecked());

        Part<QSpinBox>(dialog, "Refresh_Interval_E")->setValue(30);
        Part<QCheckBox>(dialog, "Announce_Products_C")->setChecked(false);
        Part<QSpinBox>(dialog, "Notification_Time_E")->setValue(0);
        // Zero seconds would read as "not shown at all", so the field says in words what the value
        // does.
        QCOMPARE(Part<QSpinBox>(dialog, "Notification_Time_E")->text(), QString("until dismissed"));
        Part<QCheckBox>(dialog, "Start_Hidden_C")->setChecked(true);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());

        const std::string cfg = Cfg_Text();
        // The line ends are part of the search, so that 30 is not found in a longer number such as
        // 300.
        for (const char* line :
             {"; my note\n", "Announce_Online=1\n", "Refresh_Interval=30\n",
              "Announce_Products=0\n", "Notification_Time=0\n", "Start_Hidden=1\n"})
            QVERIFY2(cfg.find(line) != std::string::npos, line);
        // The bare key is searched for, so an untouched option fails the test with whatever value
        // it was written.
        for (const char* key : {"Offline_Interval", "Announce_Notifications", "Announce_Offline"})
            QVERIFY2(cfg.find(key) == std::string::npos, key);
        // The status line names the new interval at once; the next tick comes within it.
        QVERIFY2(Status().startsWith("Online (30 sec. refresh) "), qPrintable(Status()));
        // (A coarse timer may fire up to 5 % late.)
        QVERIFY(P.Main_Timer->isActive());
        // 30000 ms plus 5 % is 31500. The old interval of 60000 would still have far more time
        // left.
        QVERIFY2(P.Main_Timer->remainingTime() <= 31500,
                 qPrintable(QString::number(P.Main_Timer->remainingTime())));

        Balloons.clear();
        Site->Set_Feed(Make_Feed_Xml(5));
        Site->Set_Notifications(Anna, Make_Notifications_Json(4));
        QVERIFY(Run_Tick(*Form));
        // The feed changed as well, but its announcement was just switched off, and "Online" needs
        // an offline spell before it.
        QCOMPARE(Balloons, QStringList{"New notification!"});
        QCOMPARE(P.Tray_Icon->Balloon_Timeout(), 0);
        QCOMPARE(P.Main_Timer->interval(), 30000);
    }

    // cfg.ini cannot be written: the user is told, the dialog keeps every choice, and nothing
    // of it takes effect.
    void aFailedWriteIsToldAndLosesNothing() {
        Write_Cfg("");
        Create();
        T_Preferences_Dialog* dialog = Open_Dialog();
        QVERIFY(dialog);
        std::filesystem::remove(Cfg());
        // A folder under the file's name makes the write fail even for root, whom file permissions
        // would not stop.
        std::filesystem::create_directory(Cfg());
        Part<QSpinBox>(dialog, "Refresh_Interval_E")->setValue(45);
        Part<QCheckBox>(dialog, "Announce_Offline_C")->setChecked(false);
        // accept() is what OK leads to; it has to keep the dialog open when the write fails.
        dialog->accept();
        QCOMPARE(Visible_Warnings(),
                 QStringList{QString::fromStdString("Unable to write to " + Cfg())});
        QVERIFY(dialog->isVisible());
        QCOMPARE(Part<QSpinBox>(dialog, "Refresh_Interval_E")->value(), 45);
        QVERIFY(!Part<QCheckBox>(dialog, "Announce_Offline_C")->isChecked());
        QVERIFY(Status().startsWith("Online (60 sec. refresh) "));
        QCOMPARE(P.Main_Timer->interval(), 60000);
    }

    // Ctrl+, opens it; every field has a key of its own (in German too), a name for screen
    // readers, and the dialog is small.
    void keyboardAndLanguages_data() {
        QTest::addColumn<bool>("german");
        QTest::addColumn<int>("online_key"); // Alt+key: the interval while online
        QTest::newRow("English") << false << int(Qt::Key_O);
        QTest::newRow("German") << true << int(Qt::Key_V);
    }
    void keyboardAndLanguages() {
        QFETCH(bool, german);
        QFETCH(int, online_key);
        // Installed before the form exists, so that its texts are made in German from the start.
        if (german)
            QVERIFY(Install_Translations(QLocale(QLocale::German, QLocale::Germany)));
        Create();
        Form->show();
        // Shortcuts reach only an active window, so the key press has to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        QTest::keyClick(Form.get(), Qt::Key_Comma, Qt::ControlModifier);
        T_Preferences_Dialog* dialog = nullptr;
        // Open_Dialog is not used here because it triggers the action itself and would hide a
        // shortcut that does nothing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T_Preferences_Dialog*>(w); d && d->isVisible())
                dialog = d;
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        QSet<QChar> keys;
        int marked = 0;
        // Letters arrive in lower case, so "&O" and "&o" count as the same key. A clash ends only
        // this lambda call; the test is still marked as failed.
        auto take = [&](const QString& text) {
            const QChar key = Mnemonic(text);
            if (key.isNull())
                return;
            ++marked;
            QVERIFY2(!keys.contains(key), qPrintable("two fields share Alt+" + QString(key)));
            keys.insert(key);
        };
        // A label's key works only through its buddy, the field that gets the focus, so labels
        // without one are left out.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->buddy())
                take(label->text());
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            take(box->text());
        // The sum of labelled fields and check boxes. A field that lost its mark lowers it, and a
        // new field in the dialog has to raise it.
        QCOMPARE(marked, 10);
        for (QWidget* w : QList<QWidget*>{Part<QSpinBox>(dialog, "Refresh_Interval_E"),
                                          Part<QSpinBox>(dialog, "Offline_Interval_E"),
                                          Part<QSpinBox>(dialog, "Notification_Time_E")}) {
            // A screen reader would read a stray "&" aloud, so the mark must not be carried over
            // from the label.
            const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty() && !name.contains(u'&'), qPrintable(w->objectName()));
        }
        // Every text shows whole, in a dialog that fits a small screen.
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if ((qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w)) && w->isVisible())
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        QVERIFY2(dialog->width() <= 640 && dialog->height() <= 600,
                 qPrintable(QString("%1 x %2").arg(dialog->width()).arg(dialog->height())));

        // Alt and the label's letter must put the focus in the spin box and not on the label:
        // Alt+O in English, Alt+V in German.
        QTest::keyClick(dialog, Qt::Key(online_key), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), Part<QSpinBox>(dialog, "Refresh_Interval_E"));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    }
};

// QTEST_MAIN also creates the QApplication that widgets need. The .moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(Test_Preferences)
#include "Test_Preferences.moc"
