#include "U_Login_Frame.h"

#include "U_Contrast.h"
#include "U_Shell.h"
#include "U_URLs.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLogin_Frame::TLogin_Frame(QWidget* parent) : QFrame(parent) {
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    setObjectName(QStringLiteral("Login_Frame"));

    Warning_L = named(new QLabel(this), "Warning_L");
    Warning_L->setWordWrap(true);
    Label1 = named(new QLabel(tr("&User name:"), this), "Label1");
    Username_E = named(new QLineEdit(this), "Username_E");
    Label2 = named(new QLabel(tr("&Password:"), this), "Label2");
    Password_E = named(new QLineEdit(this), "Password_E");
    Password_E->setEchoMode(QLineEdit::Password);
    Password_E->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Login_B = named(new QPushButton(this), "Login_B");
    Show_Login_Text(tr("Login"));
    Reg_B = named(new QPushButton(tr("Free online &sign up"), this), "Reg_B");
    Wrong_Login_L =
        named(new QLabel(tr("The username and/or password you specified are not correct. "), this),
              "Wrong_Login_L");
    Wrong_Login_L->setWordWrap(true);
    // Bold only: its size is the desktop's, and follows it.
    QFont notice_font = Wrong_Login_L->font();
    notice_font.setBold(true);
    Wrong_Login_L->setFont(notice_font);
    Colour_Notice();
    // The notice keeps its room while hidden, so the panel does not jump when it appears.
    QSizePolicy notice_policy = Wrong_Login_L->sizePolicy();
    notice_policy.setRetainSizeWhenHidden(true);
    Wrong_Login_L->setSizePolicy(notice_policy);
    Wrong_Login_L->hide();
    Problem_L = named(new QLabel(this), "Problem_L");
    Problem_L->setWordWrap(true);
    Problem_L->setTextFormat(Qt::PlainText);
    Problem_L->hide();

    Label1->setBuddy(Username_E);
    Label2->setBuddy(Password_E);
    Username_E->setAccessibleName(tr("User name"));
    Password_E->setAccessibleName(tr("Password"));
    // About 30 average characters: the width of the original design at the usual font size.
    const int field_width = fontMetrics().averageCharWidth() * 30;
    Username_E->setMinimumWidth(field_width);
    Password_E->setMinimumWidth(field_width);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Warning_L, 0, 0, 1, 5);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Username_E, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Password_E, 2, 1);
    grid->addWidget(Login_B, 2, 2);
    grid->addWidget(Reg_B, 2, 3);
    grid->addWidget(Wrong_Login_L, 3, 0, 1, 5);
    grid->addWidget(Problem_L, 4, 0, 1, 5);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(5, 1);

    setTabOrder(Username_E, Password_E);
    setTabOrder(Password_E, Login_B);
    setTabOrder(Login_B, Reg_B);

    connect(Username_E, &QLineEdit::textChanged, this, &TLogin_Frame::Username_EChange);
    connect(Password_E, &QLineEdit::textChanged, this, &TLogin_Frame::Password_EChange);
    connect(Reg_B, &QPushButton::clicked, this, &TLogin_Frame::Reg_BClick);
    connect(Login_B, &QPushButton::clicked, this, &TLogin_Frame::Login_BClick);
    // Enter in the password field signs in, as the Login button would.
    connect(Password_E, &QLineEdit::returnPressed, this, [this] {
        if (Login_B->isEnabled())
            Login_B->click();
    });
    UpdateLoginButton();
}

void TLogin_Frame::ResetWarning() {
    Warning_L->setText(
        tr("You need to login with your site cretentials to view your notifications"));
    UpdateLoginButton();
}

void TLogin_Frame::RememberAttempt() {
    Last_User = Username_E->text();
    Last_Password = Password_E->text();
}

void TLogin_Frame::ClearFields() {
    Username_E->clear();
    Password_E->clear();
    RememberAttempt();
    // Emptying a field that is already empty raises no change, so the notice could outlive it.
    ShowWrongLogin(false);
    ResetWarning();
}

void TLogin_Frame::ShowWrongLogin(bool show) {
    Wrong_Login_L->setVisible(show);
}

void TLogin_Frame::UpdateLoginButton() {
    // Not disabled while busy: a disabled button would hand the keyboard focus on to the next
    // one, "Free online sign up", and the next Space would open the sign-up page. It keeps the
    // focus and takes no press instead (Login_BClick).
    Login_B->setEnabled(!Username_E->text().isEmpty() && !Password_E->text().isEmpty());
}

void TLogin_Frame::Login_BClick() {
    if (Busy)
        return;
    emit Login_Requested(Username_E->text(), Password_E->text());
}

void TLogin_Frame::Set_Busy(bool busy) {
    if (busy == Busy)
        return;
    Busy = busy;
    if (busy)
        Show_Problem({});
    Show_Login_Text(busy ? tr("Signing in\u2026") : tr("Login"));
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    UpdateLoginButton();
}

void TLogin_Frame::Show_Login_Text(const QString& text) {
    Login_B->setText(text);
    // "Login" stays the button's text, without the "&" of a mnemonic; setText has just dropped
    // the key, which the button keeps all the same.
    Login_B->setShortcut(
        QKeySequence(tr("Alt+L", "the key of the Login button"), QKeySequence::PortableText));
}

void TLogin_Frame::Colour_Notice() {
    // Against what is painted behind the notice: on a tab page that is not the window's colour.
    Keep_Readable(Wrong_Login_L, QColor(Qt::red));
}

void TLogin_Frame::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A new theme: the notice's red is made anew against its background.
    if (event->type() == QEvent::PaletteChange && Wrong_Login_L)
        Colour_Notice();
}

void TLogin_Frame::Show_Problem(const QString& text) {
    Problem_L->setText(text);
    Problem_L->setVisible(!text.isEmpty());
}

void TLogin_Frame::Focus_User_Name() {
    Username_E->setFocus();
}

void TLogin_Frame::Ask_Password_For(const QString& user, const QString& why) {
    if (!Username_E->text().isEmpty())
        return;
    Username_E->setText(user);
    Password_E->setFocus();
    Show_Problem(why);
}

void TLogin_Frame::Username_EChange(const QString& text) {
    // Exact comparison: editing back to the rejected name does not bring the notice back.
    if (text != Last_User)
        ShowWrongLogin(false);
    UpdateLoginButton();
}

void TLogin_Frame::Password_EChange(const QString& text) {
    if (text != Last_Password)
        ShowWrongLogin(false);
    UpdateLoginButton();
}

void TLogin_Frame::Reg_BClick() {
    OpenSignUp();
}

std::string TLogin_Frame::SignUp_URL() {
    return Main_Site_URL() + "/account/signup/";
}

void TLogin_Frame::OpenSignUp() {
    Shell_Open(SignUp_URL());
}
