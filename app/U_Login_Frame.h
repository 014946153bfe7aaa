// The panel that asks for the site's user name and password.
#pragma once

#include <QFrame>
#include <QString>

#include <string>

class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// Talks to nobody: Login (the button, or Enter in the password field) asks the owner to sign in
// with the pair typed.
class TLogin_Frame : public QFrame {
    Q_OBJECT
public:
    explicit TLogin_Frame(QWidget* parent = nullptr);

    void ResetWarning();
    // Called just before the pair is handed on, so that the notice for a rejected pair can be
    // taken back as soon as the user edits either field.
    void RememberAttempt();
    // Empties both fields and the last attempt; hides the notice.
    void ClearFields();
    void ShowWrongLogin(bool shown);
    // Login_B is enabled exactly when both fields hold a character; blanks count.
    void UpdateLoginButton();

    // A sign-in is under way: Login says so and takes no second press, keeping the keyboard
    // focus where it is; the fields keep their text.
    void Set_Busy(bool busy);
    // Shows why a sign-in brought nothing; an empty text hides it.
    void Show_Problem(const QString& text);
    // The keyboard goes to the user name, where typing starts.
    void Focus_User_Name();
    // A known user whose password is missing: the user name filled in, the keyboard in the
    // password field, and why under the fields. Nothing changes while the user name field
    // holds a name already, typed or filled in before.
    void Ask_Password_For(const QString& user, const QString& why);

    // Test seam: whether the last attempt (RememberAttempt) was this pair. It compares, so that
    // the password never leaves the panel.
    bool Is_Last_Attempt(const QString& user, const QString& password) const {
        return user == Last_User && password == Last_Password;
    }

    // The site's sign-up page, always on the production site.
    static std::string SignUp_URL();

protected:
    void changeEvent(QEvent* event) override;

signals:
    void Login_Requested(const QString& user, const QString& password);

private:
    QLabel* Warning_L;
    QLabel* Label1;
    QLineEdit* Username_E;
    QLabel* Label2;
    QLineEdit* Password_E;
    QPushButton* Login_B;
    QPushButton* Reg_B;
    QLabel* Wrong_Login_L = nullptr;
    // Why the last sign-in brought nothing, when the site did not say the pair is wrong.
    QLabel* Problem_L;

    // The pair of the last sign-in attempt, as typed; empty at start and after ClearFields.
    QString Last_User;
    QString Last_Password;

    void Username_EChange(const QString& text);
    void Password_EChange(const QString& text);
    void Reg_BClick();
    void OpenSignUp();
    void Login_BClick();
    void Show_Login_Text(const QString& text);
    // Red, as dark or light as the background needs to keep the notice readable.
    void Colour_Notice();
    bool Busy = false;
};
