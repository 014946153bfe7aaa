// The About box: name, version, links, the outcome of an update check and the configuration path.
#pragma once

#include "U_CheckUpdate.h"
#include "U_Task.h"

#include <QDialog>
#include <QLineEdit>

#include <cstdint>
#include <string>

class QCloseEvent;
class QEvent;
class QFrame;
class QLabel;
class QPaintEvent;
class QPushButton;
class QTabWidget;
class QWidget;

// A read-only field for a file's path. Where the whole path does not fit, it shows the path's
// beginning and end with an ellipsis between them until it has the focus or a selection; text(),
// the tooltip, selecting and copying keep the whole path.
class T_Path_Edit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
    // What the field shows: text(), or its shortened form.
    QString Shown_Text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where QLineEdit draws its text.
    QRect Text_Area() const;
};

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    // Starts the update check and returns; once the download site has answered (or not), the
    // outcome shows in New_Version_L or Check_Status_L and Update_Check_Ended follows. A box that
    // closes first drops the check.
    void Show_Update_Status();

    // Refuses to become visible unless Show_About_Box made this box (see FormShow).
    void setVisible(bool visible) override;
    // Every way of ending the dialog (OK, Enter, Escape) closes and releases it like its close
    // button does.
    void done(int result) override;

    QPushButton* OKButton;
    QTabWidget* PageControl1;
    QWidget* Credits_TSh;
    QWidget* Inforrmation_TSh;
    QLabel* Ini_Path_L;
    QLineEdit* Ini_Path_E;
    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName_L;
    QLabel* Version_L;
    QLabel* Copyright;
    QLabel* www_main_l;
    QLabel* www_agent_l;
    QLabel* www_doc_l;
    QLabel* New_Version_L;
    QLabel* Check_Status_L;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Update_Check_Ended();

private:
    // The check in flight; it goes with the box.
    T_Task<T_Update_Check_Result> Update_Check;
    std::string Update_Message;
    void Show_Update_Outcome(T_Update_Check_Result result);

    // Set by Show_About_Box, which is the one way to show a box.
    bool Is_Singleton = false;
    friend void Show_About_Box();

    // Places the Credits page's texts where the design has them, lower where a longer
    // translation or a larger font needs the room above, and grows the box to hold them.
    void Arrange_Credits();

    void FormCreate();
    // False, after the error has been reported, when the box must not be shown.
    bool FormShow();
    void FormClose();
    void OKButtonClick();
    void www_main_lClick();
    void www_agent_lClick();
    void www_doc_lClick();
    void New_Version_LClick();
};

// Creates the box when there is none, shows it (or brings it to the front) and runs the update
// check anew.
void Show_About_Box();
// Closes and releases the box, if there is one.
void Close_About_Box();
// The one box, or nullptr while there is none.
TAboutBox* Current_About_Box();
