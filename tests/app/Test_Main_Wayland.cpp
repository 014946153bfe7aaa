// The main window as a native Wayland client, inside Wayland_Session.sh with its D-Bus tray:
// what Wayland does differently from X11 for the window's states.

#include "U_Ini.h"
#include "U_Main.h"
#include "U_Online_Mode.h"
#include "U_URLs.h"

#include "Temp_Folder.h"
#include "Test_Site.h"

#include <QAction>
#include <QWindow>
#include <QtTest>

#include <memory>

class Test_Main_Wayland : public QObject {
    Q_OBJECT

    std::unique_ptr<T_Temp_Folder> Temp;
    std::unique_ptr<T_Test_Site> Site;
    std::unique_ptr<TFennatropeAgentMain_Form> Form;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
        QVERIFY2(TExtTrayIcon::Tray_Available(), "run me inside Wayland_Session.sh with a tray");
    }

    void init() {
        Temp = std::make_unique<T_Temp_Folder>();
        Init_Folders(*Temp / "prog/", *Temp / "data/");
        Ini_Open();
        Site = std::make_unique<T_Test_Site>();
        QVERIFY(Site->Start() != 0);
        Site->Set_Feed(Make_Feed_Xml(4));
        Set_Site_Addresses({Site->Base_URL(), Site->Base_URL(), Site->Base_URL(), ""});
        Online_Mode = T_Online_Mode{};
        Form = std::make_unique<TFennatropeAgentMain_Form>(std::vector<std::string>{});
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }

    void cleanup() {
        Form.reset();
        Ini_Close();
        Site.reset();
        Temp.reset();
    }

    // Qt's own window frame (Wayland compositors without frames of their own) minimizes the
    // window as below. The compositor never says when a window is restored, so Qt takes the
    // minimized state back at once: the agent must still hide in the tray.
    void minimizeByTheWindowFrameHidesInTheTray() {
        Form->windowHandle()->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(!Form->isVisible(), 5000);
    }
};

QTEST_MAIN(Test_Main_Wayland)
#include "Test_Main_Wayland.moc"
