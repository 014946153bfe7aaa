#include "U_About.h"

#include "U_CheckUpdate.h"
#include "U_Contrast.h"
#include "U_Ini.h"
#include "U_Jpeg.h"
#include "U_Msg_Box.h"
#include "U_Program_Picture.h"
#include "U_Qt_Event_Loop.h"
#include "U_URLs.h"
#include "U_Ver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

QPointer<TAboutBox> AboutBox;

QLabel* Make_Label(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    // Addresses and messages are shown as they stand, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

void Make_Link(QLabel* label, bool bold) {
    QFont font = label->font();
    font.setUnderline(true);
    font.setBold(bold);
    label->setFont(font);
    // The theme's link colour, made darker or lighter where it would not stand out from the
    // page it is painted on (a light theme's blue on a dark one).
    Keep_Readable(label, QPalette::Link);
    label->setCursor(Qt::PointingHandCursor);
}

void Set_Caption(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

void Set_Caption(QLabel* label, const std::string& text) {
    Set_Caption(label, QString::fromUtf8(text));
}

// The application's standard report of an error that reached the top.
void Report_Error(const QString& text) {
    QString title = QString::fromUtf8(Application_Title());
    if (title.isEmpty())
        title = QGuiApplication::applicationDisplayName();
    QMessageBox::critical(QApplication::activeWindow(), title, text);
}

} // namespace

QString T_Path_Edit::Shown_Text() const {
    // Selecting and scrolling need the whole path in view.
    if (hasFocus() || hasSelectedText())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, Text_Area().width());
}

QRect T_Path_Edit::Text_Area() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // QLineEdit keeps two pixels between its contents' edge and the text.
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
        .marginsRemoved(textMargins())
        .adjusted(2, 0, -2, 0);
}

void T_Path_Edit::paintEvent(QPaintEvent* event) {
    const QString shown = Shown_Text();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(Text_Area(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setModal(false);
    // A dialog's frame: it can be closed, not minimized or maximized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // The texts are laid out for a small dialog font; points follow the desktop's DPI.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    setFixedSize(358, 277);

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(128, 246, 75, 25);
    OKButton->setDefault(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 6, 353, 235);
    Credits_TSh = new QWidget;
    Credits_TSh->setObjectName(QStringLiteral("Credits_TSh"));
    Inforrmation_TSh = new QWidget;
    Inforrmation_TSh->setObjectName(QStringLiteral("Inforrmation_TSh"));
    PageControl1->addTab(Credits_TSh, tr("Credits"));
    PageControl1->addTab(Inforrmation_TSh, tr("Inforrmation"));
    PageControl1->setCurrentWidget(Credits_TSh);

    Ini_Path_L =
        Make_Label(Inforrmation_TSh, "Ini_Path_L", tr("Path to configuration file:"), 3, 3);
    Ini_Path_E = new T_Path_Edit(Inforrmation_TSh);
    Ini_Path_E->setObjectName(QStringLiteral("Ini_Path_E"));
    Ini_Path_E->setGeometry(3, 22, 322, 21);
    Ini_Path_E->setReadOnly(true);
    Ini_Path_E->setAccessibleName(tr("Path to configuration file"));
    // The button's colour behind the text: the field's own text colour is meant for its usual
    // background, which a theme may make far lighter or darker.
    QPalette edit_palette = Ini_Path_E->palette();
    const QColor face = edit_palette.color(QPalette::Button);
    edit_palette.setColor(QPalette::Base, face);
    edit_palette.setColor(QPalette::Text, Readable_On(edit_palette.color(QPalette::Text), face));
    Ini_Path_E->setPalette(edit_palette);

    Panel1 = new QFrame(Credits_TSh);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(3, 8, 339, 196);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 96, 96);
    ProgramIcon->setScaledContents(true);
    // A picture that does not decode leaves the frame empty; the box works on without it.
    QImage picture = Decode_Jpeg(Program_Picture_Jpeg, Program_Picture_Jpeg_Size);
    if (!picture.isNull())
        ProgramIcon->setPixmap(QPixmap::fromImage(picture));

    ProductName_L = Make_Label(Panel1, "ProductName_L", QStringLiteral("Product Name"), 120, 21);
    Version_L = Make_Label(Panel1, "Version_L", QStringLiteral("Version_L"), 120, 40);
    Copyright = Make_Label(Panel1, "Copyright",
                           tr("Copyright (c) 2026 the Fennatrope agent authors"), 8, 110);
    www_main_l = Make_Label(Panel1, "www_main_l", QStringLiteral("www_main_l"), 8, 126);
    www_agent_l = Make_Label(Panel1, "www_agent_l", QStringLiteral("www_l"), 8, 149);
    www_doc_l = Make_Label(Panel1, "www_doc_l", QStringLiteral("www_l"), 8, 172);
    New_Version_L = Make_Label(Panel1, "New_Version_L", QStringLiteral("New_Version_L"), 120, 59);
    Check_Status_L =
        Make_Label(Panel1, "Check_Status_L", QStringLiteral("Check_Status_L"), 121, 59);
    for (QLabel* link : {www_main_l, www_agent_l, www_doc_l})
        Make_Link(link, false);
    Make_Link(New_Version_L, true);
    New_Version_L->setWordWrap(true);
    New_Version_L->hide();
    QFont bold = Check_Status_L->font();
    bold.setBold(true);
    Check_Status_L->setFont(bold);
    Check_Status_L->hide();
    for (QLabel* clickable : {www_main_l, www_agent_l, www_doc_l, New_Version_L})
        clickable->installEventFilter(this);
    // The links' names are their addresses; what a click does is said apart.
    www_main_l->setAccessibleDescription(tr("Opens the site in the browser"));
    www_agent_l->setAccessibleDescription(tr("Opens the download site in the browser"));
    www_doc_l->setAccessibleDescription(tr("Opens the documentation in the browser"));
    New_Version_L->setAccessibleDescription(tr("Opens the download page in the browser"));

    setTabOrder(OKButton, PageControl1);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    FormCreate();
}

TAboutBox::~TAboutBox() {
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TAboutBox::FormCreate() {
    Set_Caption(ProductName_L, QStringLiteral("Fennatrope agent"));
    Set_Caption(Version_L, tr("Version: %1").arg(QString::fromStdString(Prog_Ver_Text)));
    Set_Caption(www_main_l, Main_Site_URL());
    Set_Caption(www_agent_l, Download_Site_URL());
    Set_Caption(www_doc_l, Docs_Page_URL());
    const QString path = QString::fromUtf8(Ini_FilePath());
    Ini_Path_E->setText(path);
    Ini_Path_E->setToolTip(path);
    Arrange_Credits();
}

void TAboutBox::Arrange_Credits() {
    // Where the design leaves less, texts keep this much apart.
    const int gap = 2;
    // w's top at top, or lower where it would reach above; returns where w ends.
    auto place = [](QWidget* w, int top, int above) {
        w->move(w->x(), std::max(top, above));
        return w->y() + w->height();
    };
    const int picture_end = ProgramIcon->y() + ProgramIcon->height();
    int end = place(ProductName_L, 21, 0);
    end = place(Version_L, 40, end + gap);
    // The check's outcome wraps where it would run out of the panel, as the new-version message
    // does.
    const int room = Panel1->width() - 8 - Check_Status_L->x();
    if (Check_Status_L->wordWrap() || Check_Status_L->sizeHint().width() > room) {
        Check_Status_L->setWordWrap(true);
        Check_Status_L->resize(room, Check_Status_L->heightForWidth(room));
    }
    int beside_end = std::max(picture_end, end);
    for (QLabel* outcome : {New_Version_L, Check_Status_L}) {
        const int outcome_end = place(outcome, 59, end + gap);
        if (!outcome->isHidden())
            beside_end = std::max(beside_end, outcome_end);
    }
    // The copyright and the links move down together, as far as the texts beside the picture
    // reach below it, and keep the design's distances.
    const int lower = beside_end - picture_end;
    end = place(Copyright, 110 + lower, 0);
    end = place(www_main_l, 126 + lower, end + gap);
    end = place(www_agent_l, 149 + lower, end + gap);
    end = place(www_doc_l, 172 + lower, end + gap);

    const int grown = std::max(0, end + 8 - 196);
    Panel1->resize(Panel1->width(), 196 + grown);
    PageControl1->resize(PageControl1->width(), 235 + grown);
    OKButton->move(OKButton->x(), 246 + grown);
    setFixedSize(358, 277 + grown);
}

void TAboutBox::setVisible(bool visible) {
    if (visible && !isVisible() && !FormShow())
        return;
    QDialog::setVisible(visible);
}

bool TAboutBox::FormShow() {
    if (Is_Singleton)
        return true;
    Report_Error(tr("Singleton error happened"));
    return false;
}

void TAboutBox::done(int result) {
    setResult(result);
    close();
}

void TAboutBox::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TAboutBox::FormClose() {
    // The box itself goes with the close (WA_DeleteOnClose); the next Show_About_Box builds anew.
    if (AboutBox == this)
        AboutBox = nullptr;
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label &&
            label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            if (label == www_main_l)
                www_main_lClick();
            else if (label == www_agent_l)
                www_agent_lClick();
            else if (label == www_doc_l)
                www_doc_lClick();
            else if (label == New_Version_L)
                New_Version_LClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::Show_Update_Status() {
    // A new check replaces one still in flight.
    Update_Check = Check_Update(&Qt_Event_Loop(), Update_Message);
    QPointer<TAboutBox> self(this);
    Update_Check.On_Done([self] {
        // From the event loop: the check is then over and may go.
        QTimer::singleShot(0, self.data(), [self] {
            if (self && self->Update_Check.Done()) {
                const T_Update_Check_Result result = self->Update_Check.Result();
                self->Update_Check.Reset();
                self->Show_Update_Outcome(result);
            }
        });
    });
}

void TAboutBox::Show_Update_Outcome(T_Update_Check_Result result) {
    if (result == uc_New_Version) {
        New_Version_L->setText(QString::fromUtf8(Update_Message));
        // A fixed width makes the message wrap onto as many lines as it needs.
        New_Version_L->resize(210, New_Version_L->heightForWidth(210));
        New_Version_L->show();
        Check_Status_L->hide();
    } else if (result == uc_Up_To_Date) {
        New_Version_L->hide();
        Set_Caption(Check_Status_L, tr("Version is up-to-date"));
        Check_Status_L->show();
    } else {
        Set_Caption(Check_Status_L, tr("Failed to connect to site!"));
        Check_Status_L->show();
        New_Version_L->hide();
    }
    Arrange_Credits();
    emit Update_Check_Ended();
}

void TAboutBox::OKButtonClick() {
    setResult(QDialog::Accepted);
    close();
}

void TAboutBox::www_main_lClick() {
    Open_Main_Site();
}
void TAboutBox::www_agent_lClick() {
    Open_Download_Site();
}
void TAboutBox::www_doc_lClick() {
    Open_Docs_Page();
}
void TAboutBox::New_Version_LClick() {
    Open_New_Version_Page();
}

void Show_About_Box() {
    if (!AboutBox) {
        // Owned by no window: the box lives until it is closed, apart from the main window.
        AboutBox = new TAboutBox;
        AboutBox->Is_Singleton = true;
        // A box still open when the program ends goes with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, AboutBox.data(),
                         [box = AboutBox.data()] { delete box; });
        if (QScreen* screen = QGuiApplication::primaryScreen())
            AboutBox->move(screen->availableGeometry().center() - AboutBox->rect().center());
    }
    TAboutBox* box = AboutBox;
    box->show();
    box->raise();
    box->activateWindow();
    box->Show_Update_Status();
}

void Close_About_Box() {
    if (AboutBox)
        AboutBox->close();
}

TAboutBox* Current_About_Box() {
    return AboutBox;
}
