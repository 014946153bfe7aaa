#include "U_Msg_Box.h"

#include "U_Msg.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace {

std::string App_Title;
bool Shut = false;
std::optional<bool> Next_Answer;
std::optional<T_Shown_Box> Last_Box;

QString Display_Text(const std::string& text) {
    // The texts use CR LF line breaks; a label shows a stray CR as a box.
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

std::optional<bool> Take_Next_Answer() {
    std::optional<bool> answer = Next_Answer;
    Next_Answer.reset();
    return answer;
}

// Window managers draw the caption in a bold font beside the window's icon and buttons, and cut
// it short where the box is too narrow. QMessageBox sizes itself for its text and leaves the
// caption little more than its width in a plain font, so a short question lost its caption.
void Give_Title_Room(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    if (font.pointSizeF() < QApplication::font().pointSizeF())
        font.setPointSizeF(QApplication::font().pointSizeF());
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Window managers centre the caption on the frame, which holds up to three buttons on one
    // side, each about one and a half lines wide: the caption gets the frame less twice that.
    const int side = 3 * metrics.height() * 3 / 2;
    int room = metrics.horizontalAdvance(box.windowTitle()) + 2 * side;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        room = std::min(room, screen->availableGeometry().width() * 3 / 4);
    // QMessageBox fixes its size from its layout's minimum width whenever it lays out anew.
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void Centre_On_Screen(QMessageBox& box) {
    box.adjustSize();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    box.move(area.center() - box.rect().center());
}

} // namespace

void Set_Application_Title(const std::string& title) {
    App_Title = title;
}
std::string Application_Title() {
    return App_Title;
}

void Show_Info(const std::string& text) {
    Last_Box = T_Shown_Box{App_Title, text, false, false};
    if (Take_Next_Answer() || Shut)
        return;
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(App_Title), Display_Text(text),
                    QMessageBox::Ok);
    Give_Title_Room(box);
    box.setWindowModality(Qt::ApplicationModal);
    Centre_On_Screen(box);
    box.exec();
}

bool Confirm_YesNo(const std::string& question, bool yes_default) {
    std::string caption = Caption_Text(cap_Confirm_Caption);
    Last_Box = T_Shown_Box{caption, question, true, yes_default};
    if (auto answer = Take_Next_Answer())
        return *answer;
    if (Shut)
        return false;
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(caption), Display_Text(question),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(yes_default ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    Give_Title_Room(box);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

void Shut_Boxes(bool shut) {
    Shut = shut;
    if (!shut)
        return;
    // Every message box of the program, its own and those of Qt's static functions alike. A box
    // without an Escape button refuses to be closed; rejected, it goes all the same, and a
    // modal one returns from its exec().
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            box->reject();
}

bool Boxes_Shut() {
    return Shut;
}

void Msg_Set_Next_Answer(bool yes) {
    Next_Answer = yes;
}

std::optional<T_Shown_Box> Msg_Last_Box() {
    return Last_Box;
}
