#include "U_Login_Frame.h"
#include "U_URLs.h"

#include "Url_Catcher.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

class Test_Login_Frame : public QObject {
    Q_OBJECT

    // Plays one step on the panel, as the user or the main window would:
    //   "u=TEXT" / "p=TEXT"  the field is set to TEXT (a paste, or the main window)
    //   "u+TEXT" / "p+TEXT"  TEXT is typed at the end of the field
    //   "u<" / "p<"          one character is deleted with Backspace
    //   "attempt"            the main window hands the pair on (RememberAttempt)
    //   "reject"             the site rejected the pair (ShowWrongLogin(true))
    //   "clear"              sign-out (ClearFields)
    static void Play(TLogin_Frame& frame, const QString& step) {
        if (step == QLatin1String("attempt"))
            return frame.RememberAttempt();
        if (step == QLatin1String("reject"))
            return frame.ShowWrongLogin(true);
        if (step == QLatin1String("clear"))
            return frame.ClearFields();
        QLineEdit* field = step.startsWith(QLatin1Char('u')) ? frame.Username_E : frame.Password_E;
        const QChar how = step.at(1);
        const QString text = step.mid(2);
        if (how == QLatin1Char('=')) {
            field->setText(text);
        } else if (how == QLatin1Char('+')) {
            field->end(false);
            QTest::keyClicks(field, text);
        } else if (how == QLatin1Char('<')) {
            field->end(false);
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QFAIL(qPrintable("bad step " + step));
        }
    }

private slots:
    void init() { Debug_Mode = false; }

    void startsEmptyWithLoginDisabled() {
        TLogin_Frame frame;
        frame.ResetWarning();
        QVERIFY(!frame.Login_B->isEnabled());
        QVERIFY(frame.Wrong_Login_L->isHidden());
        QVERIFY(frame.Last_User.isEmpty() && frame.Last_Password.isEmpty());
        QCOMPARE(frame.Warning_L->text(),
                 QString("You need to login with your site cretentials to view your "
                         "notifications"));
        // The password never shows in clear.
        QCOMPARE(frame.Password_E->echoMode(), QLineEdit::Password);
        // Tab goes user name, password, Login, sign-up.
        QWidget* next = frame.Username_E;
        QStringList order;
        do {
            if (next->focusPolicy() & Qt::TabFocus)
                order << next->objectName();
            next = next->nextInFocusChain();
        } while (next != frame.Username_E);
        QCOMPARE(order, (QStringList{"Username_E", "Password_E", "Login_B", "Reg_B"}));
    }

    void loginButtonAndNotice_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("login_enabled");
        QTest::addColumn<bool>("notice_shown");

        QTest::newRow("user name only") << QStringList{"u+bob"} << false << false;
        QTest::newRow("password only") << QStringList{"p+secret"} << false << false;
        QTest::newRow("both") << QStringList{"u+bob", "p+secret"} << true << false;
        QTest::newRow("a blank in each counts") << QStringList{"u+ ", "p+ "} << true << false;
        QTest::newRow("password deleted again")
            << QStringList{"u+bob", "p+x", "p<"} << false << false;

        const QStringList rejected{"u+bob", "p+secret", "attempt", "reject"};
        QTest::newRow("rejected") << rejected << true << true;
        QTest::newRow("rejected, one more letter")
            << rejected + QStringList{"u+b"} << true << false;
        QTest::newRow("rejected, letter added and deleted")
            << rejected + QStringList{"u+b", "u<"} << true << false;
        QTest::newRow("rejected, password edited") << rejected + QStringList{"p<"} << true << false;
        QTest::newRow("rejected, other letter case")
            << rejected + QStringList{"u=Bob"} << true << false;
        QTest::newRow("rejected, user name emptied")
            << rejected + QStringList{"u=", "u+bob"} << true << false;
        QTest::newRow("rejected, then signed out")
            << rejected + QStringList{"clear"} << false << false;
        // Stored credentials rejected at start: nothing typed and nothing attempted yet.
        QTest::newRow("rejected with empty fields") << QStringList{"reject"} << false << true;
        QTest::newRow("rejected with empty fields, then signed out")
            << QStringList{"reject", "clear"} << false << false;
        QTest::newRow("second attempt rejected")
            << rejected + QStringList{"u+x", "attempt", "reject", "u<", "u+x"} << true << false;
    }

    void loginButtonAndNotice() {
        QFETCH(QStringList, steps);
        QFETCH(bool, login_enabled);
        QFETCH(bool, notice_shown);
        TLogin_Frame frame;
        frame.ResetWarning();
        for (const QString& step : steps)
            Play(frame, step);
        QCOMPARE(frame.Login_B->isEnabled(), login_enabled);
        QCOMPARE(!frame.Wrong_Login_L->isHidden(), notice_shown);
    }

    void clearFieldsForgetsTheAttempt() {
        TLogin_Frame frame;
        frame.ResetWarning();
        for (const char* step : {"u+bob", "p+secret", "attempt", "reject"})
            Play(frame, step);
        QCOMPARE(frame.Last_User, QString("bob"));
        QCOMPARE(frame.Last_Password, QString("secret"));
        frame.ClearFields();
        QVERIFY(frame.Username_E->text().isEmpty() && frame.Password_E->text().isEmpty());
        QVERIFY(frame.Last_User.isEmpty() && frame.Last_Password.isEmpty());
        QVERIFY(!frame.Login_B->isEnabled());
        QVERIFY(frame.Wrong_Login_L->isHidden());
        // The next sign-in starts afresh: a rejected empty pair is not "bob" any more.
        Play(frame, "u+bob");
        QVERIFY(frame.Wrong_Login_L->isHidden());
    }

    // Login pressed from the keyboard: while it is busy the focus stays on it, so the next keys
    // neither sign in twice nor reach "Free online sign up", which would open the browser.
    void busyLoginKeepsTheKeyboardFocus() {
        T_Url_Catcher catcher;
        TLogin_Frame frame;
        int asked = 0;
        connect(&frame, &TLogin_Frame::Login_Requested, &frame, [&] {
            ++asked;
            frame.Set_Busy(true);
        });
        frame.Username_E->setText("bob");
        frame.Password_E->setText("secret");
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        frame.Login_B->setFocus();
        QTest::keyClick(frame.Login_B, Qt::Key_Space);
        QCOMPARE(asked, 1);
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            QVERIFY(frame.Login_B->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        QCOMPARE(asked, 1);
        QVERIFY(catcher.Opened.isEmpty());
        frame.Set_Busy(false);
        QVERIFY(frame.Login_B->hasFocus());
        QVERIFY(frame.Login_B->isEnabled());
    }

    void signUpOpensTheProductionSite_data() {
        QTest::addColumn<bool>("debug");
        QTest::newRow("normal") << false;
        QTest::newRow("debug") << true;
    }

    void signUpOpensTheProductionSite() {
        QFETCH(bool, debug);
        Debug_Mode = debug;
        T_Url_Catcher catcher;
        TLogin_Frame frame;
        QTest::mouseClick(frame.Reg_B, Qt::LeftButton);
        // The development server is an http address: the catcher would see it too.
        QCOMPARE(catcher.Opened,
                 QList<QUrl>{QUrl(QString::fromStdString(Main_Site_URL() + "/account/signup/"))});
    }
};

QTEST_MAIN(Test_Login_Frame)
#include "Test_Login_Frame.moc"
