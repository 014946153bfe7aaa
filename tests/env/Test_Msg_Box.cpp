/*
 * Checks the message boxes and captions by running real modal boxes and answering them with the
 * Enter key, and checks that opening an address reaches a catcher instead of a browser. A modal
 * call blocks until the box closes, so each test that shows one first queues a timer, which then
 * fires inside the box's own event loop, inspects the box and presses Enter. One test sets the
 * answer beforehand and needs no box at all.
 */
#include "U_Msg.h"
#include "U_Msg_Box.h"
#include "U_Shell.h"

#include "Url_Catcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

class Test_Msg_Box : public QObject {
    Q_OBJECT

    // Runs check on the modal box once it is up, then presses Enter on it.
    void Answer_With_Enter(std::function<void(QMessageBox*)> check) {
        // Must be queued before the box opens, since the call that opens it does not return until
        // it is answered.
        QTimer::singleShot(0, this, [check] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // A failing QCOMPARE returns from check alone, so Enter is still pressed and the box
            // still closes. Tests therefore set their "checked" flag last: it stays false if a
            // comparison failed or the box never came.
            check(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
    }

private slots:
    void captions() {
        QCOMPARE(Caption_Table.size(), std::size_t(11));
        QCOMPARE(Caption_Text(cap_Login), std::string("Login : "));
        QCOMPARE(Caption_Text(cap_Logout), std::string("Logout? "));
        QCOMPARE(Caption_Text(cap_Confirm_Caption), std::string("Confirm required!"));
        QCOMPARE(Caption_Text(cap_Error_Repo_Connect),
                 std::string("Error connect to server repository!"));
    }

    void enterAnswersNoByDefault() {
        bool checked = false;
        Answer_With_Enter([&](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QString("Confirm required!"));
            QCOMPARE(box->text(), QString("Logout? "));
            QCOMPARE(box->icon(), QMessageBox::Question);
            QCOMPARE(box->buttons().size(), 2);
            checked = true;
        });
        QCOMPARE(Confirm_YesNo(Caption_Text(cap_Logout), false), false);
        QVERIFY(checked);
    }

    void enterAnswersYesWhenYesIsTheDefault() {
        Answer_With_Enter([](QMessageBox*) {});
        QCOMPARE(Confirm_YesNo("Sure?", true), true);
    }

    void infoBoxHasNoIconAndTheApplicationTitle() {
        Set_Application_Title("Fennatrope agent [DEBUG] http://127.0.0.1:8000");
        bool checked = false;
        Answer_With_Enter([&](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QString("Fennatrope agent [DEBUG] http://127.0.0.1:8000"));
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            // The box shows "\n" where the caller passed "\r\n", while the record read through
            // Msg_Last_Box below keeps the text as passed.
            QCOMPARE(box->text(), QString("Wrong API version.\n Local version is 1"));
            QCOMPARE(box->buttons().size(), 1);
            checked = true;
        });
        Show_Info("Wrong API version.\r\n Local version is 1");
        QVERIFY(checked);
        QCOMPARE(Msg_Last_Box()->Text, std::string("Wrong API version.\r\n Local version is 1"));
    }

    void testSeamAnswersWithoutShowing() {
        // No key press is queued here, so a box that really opened would leave the test waiting.
        Msg_Set_Next_Answer(true);
        QCOMPARE(Confirm_YesNo("Logout? ", false), true);
        QCOMPARE(Msg_Last_Box()->Caption, std::string("Confirm required!"));
        QVERIFY(Msg_Last_Box()->Is_Confirm);
        Msg_Set_Next_Answer(false);
        QCOMPARE(Confirm_YesNo("Logout? ", false), false);
    }

    void shellOpenHandsTheAddressOver() {
        T_Url_Catcher catcher;
        Shell_Open("https://fennatrope.example/notifications/7/?a=b c");
        // An empty address must open nothing: the count below stays at 1. The space in the first
        // address must not stop it from being opened.
        Shell_Open("");
        QCOMPARE(catcher.Opened.size(), 1);
        QCOMPARE(catcher.Opened[0].host(), QString("fennatrope.example"));
        QCOMPARE(catcher.Opened[0].path(), QString("/notifications/7/"));
    }
};

QTEST_MAIN(Test_Msg_Box)
#include "Test_Msg_Box.moc"
