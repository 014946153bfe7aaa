#include "U_Login_Frame.h"
#include "U_URLs.h"

#include "Main_Form_Parts.h"
#include "Url_Catcher.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

namespace {

// The panel's widgets, found by the object names they carry.
QLineEdit* Username_E(const TLogin_Frame& frame) {
    return Part<QLineEdit>(&frame, "Username_E");
}
QLineEdit* Password_E(const TLogin_Frame& frame) {
    return Part<QLineEdit>(&frame, "Password_E");
}
QPushButton* Login_B(const TLogin_Frame& frame) {
    return Part<QPushButton>(&frame, "Login_B");
}
QLabel* Wrong_Login_L(const TLogin_Frame& frame) {
    return Part<QLabel>(&frame, "Wrong_Login_L");
}

} // namespace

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
        QLineEdit* field =
            step.startsWith(QLatin1Char('u')) ? Username_E(frame) : Password_E(frame);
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
        QVERIFY(!Login_B(frame)->isEnabled());
        QVERIFY(Wrong_Login_L(frame)->isHidden());
        QVERIFY(frame.Is_Last_Attempt({}, {}));
        QCOMPARE(Part<QLabel>(&frame, "Warning_L")->text(),
                 QString("You need to login with your site cretentials to view your "
                         "notifications"));
        // The password never shows in clear.
        QCOMPARE(Password_E(frame)->echoMode(), QLineEdit::Password);
        // Tab goes user name, password, Login, sign-up.
        QWidget* next = Username_E(frame);
        QStringList order;
        do {
            if (next->focusPolicy() & Qt::TabFocus)
                order << next->objectName();
            next = next->nextInFocusChain();
        } while (next != Username_E(frame));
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
        QCOMPARE(Login_B(frame)->isEnabled(), login_enabled);
        QCOMPARE(!Wrong_Login_L(frame)->isHidden(), notice_shown);
    }

    void clearFieldsForgetsTheAttempt() {
        TLogin_Frame frame;
        frame.ResetWarning();
        for (const char* step : {"u+bob", "p+secret", "attempt", "reject"})
            Play(frame, step);
        QVERIFY(frame.Is_Last_Attempt("bob", "secret"));
        frame.ClearFields();
        QVERIFY(Username_E(frame)->text().isEmpty() && Password_E(frame)->text().isEmpty());
        QVERIFY(frame.Is_Last_Attempt({}, {}));
        QVERIFY(!Login_B(frame)->isEnabled());
        QVERIFY(Wrong_Login_L(frame)->isHidden());
        // The next sign-in starts afresh: a rejected empty pair is not "bob" any more.
        Play(frame, "u+bob");
        QVERIFY(Wrong_Login_L(frame)->isHidden());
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
        Username_E(frame)->setText("bob");
        Password_E(frame)->setText("secret");
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        Login_B(frame)->setFocus();
        QTest::keyClick(Login_B(frame), Qt::Key_Space);
        QCOMPARE(asked, 1);
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            QVERIFY(Login_B(frame)->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        QCOMPARE(asked, 1);
        QVERIFY(catcher.Opened.isEmpty());
        frame.Set_Busy(false);
        QVERIFY(Login_B(frame)->hasFocus());
        QVERIFY(Login_B(frame)->isEnabled());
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
        QTest::mouseClick(Part<QPushButton>(&frame, "Reg_B"), Qt::LeftButton);
        // The development server is an http address: the catcher would see it too.
        QCOMPARE(catcher.Opened,
                 QList<QUrl>{QUrl(QString::fromStdString(Main_Site_URL() + "/account/signup/"))});
    }
};

QTEST_MAIN(Test_Login_Frame)
#include "Test_Login_Frame.moc"
