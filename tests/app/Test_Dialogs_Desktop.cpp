// The dialogs under a real window manager, in English and in German: their captions get the
// room the title bar needs, and the About box's texts keep clear of one another. Runs inside
// Desktop_Session.sh (openbox on a virtual X desktop).

#include "U_About.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_Msg.h"
#include "U_Msg_Box.h"
#include "U_Translations.h"
#include "U_URLs.h"
#include "U_Ver.h"

#include "About_Box_Checked.h"
#include "Build_Config.h"
#include "Temp_Folder.h"
#include "Test_Site.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What openbox's default theme needs for a caption: bold Sans at 8 points, centred on the
// frame, whose right side holds three buttons of 16 pixels and their padding, 50 in all.
int Frame_Needed_For(const QString& caption) {
    QFont font(QStringLiteral("Sans"));
    font.setPointSize(8);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + 2 * 50;
}

} // namespace

class Test_Dialogs_Desktop : public QObject {
    Q_OBJECT

    std::unique_ptr<T_Temp_Folder> Folder;

    // The caption of the box that show opens and the width of the frame the window manager
    // puts around it; the box is then answered with its escape button.
    std::pair<QString, int> Frame_Of_Box(const std::function<void()>& show) {
        QString caption;
        int width = 0;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Asked of the window itself: the widget keeps the frame it saw first, which may be
            // from before the window manager framed the box.
            const QMargins frame =
                box->windowHandle() ? box->windowHandle()->frameMargins() : QMargins();
            const bool framed = frame.top() > 0;
            if (!framed && waited.elapsed() < 20000)
                return;
            caption = box->windowTitle();
            width = framed ? box->width() + frame.left() + frame.right() : 0;
            box->reject();
        });
        poll.start(20);
        show();
        return {caption, width};
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QString("xcb")); }

    // Version 1.3 in debug mode, where the version file is read from the program folder.
    void init() {
        Folder = std::make_unique<T_Temp_Folder>();
        Init_Folders(Folder->Path() + "/", Folder->Path() + "/data/");
        Ini_Open();
        Debug_Mode = true;
        Prog_Ver_Major = 1;
        Prog_Ver_Minor = 3;
        Prog_Ver_Text = "1.3";
    }

    void cleanup() {
        Close_About_Box();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Remove_Translations();
        Ini_Close();
        Debug_Mode = false;
        Folder.reset();
    }

    void captionsFitTheTitleBar_data() {
        QTest::addColumn<bool>("german");
        QTest::addColumn<bool>("confirm"); // the Logout question, or the information box
        QTest::addColumn<QString>("caption");
        QTest::newRow("Logout question") << false << true << "Confirm required!";
        QTest::newRow("German Logout question") << true << true << "Bestätigung erforderlich!";
        // A short text under the application's long title in debug mode.
        const QString title = "Fennatrope agent [DEBUG] http://127.0.0.1:8000";
        QTest::newRow("information") << false << false << title;
        QTest::newRow("German information") << true << false << title;
    }
    void captionsFitTheTitleBar() {
        QFETCH(bool, german);
        QFETCH(bool, confirm);
        QFETCH(QString, caption);
        if (german)
            QVERIFY(Install_Translations(QLocale(QLocale::German, QLocale::Germany)));
        Set_Application_Title(caption.toStdString());
        const auto [shown, width] = Frame_Of_Box([confirm] {
            if (confirm)
                Confirm_YesNo(Caption_Text(cap_Logout), false);
            else
                Show_Info("Wrong API version.\r\n Local version is 1");
        });
        QCOMPARE(shown, caption);
        QVERIFY2(width >= Frame_Needed_For(caption),
                 qPrintable(QString("%1 < %2").arg(width).arg(Frame_Needed_For(caption))));
    }

    void aboutTextsKeepApart_data() {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("published"); // minor version; empty: no version file
        for (bool german : {false, true}) {
            const char* language = german ? "German " : "";
            QTest::addRow("%snewer", language) << german << "4";
            QTest::addRow("%sup to date", language) << german << "3";
            QTest::addRow("%sfailed", language) << german << "";
        }
    }
    void aboutTextsKeepApart() {
        QFETCH(bool, german);
        QFETCH(QString, published);
        if (german)
            QVERIFY(Install_Translations(QLocale(QLocale::German, QLocale::Germany)));
        if (!published.isEmpty())
            QVERIFY(Write_File_Atomically(
                *Folder / "agentversion.xml",
                Make_Version_File("1", published.toStdString(), FENNATROPE_VALIDATE_TOKEN)));
        TAboutBox* box = Show_About_Box_Checked();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->New_Version_L->isVisible(), published == "4");

        QList<QWidget*> shown{box->ProgramIcon};
        for (QLabel* label : box->Panel1->findChildren<QLabel*>()) {
            if (!label->isVisible() || label == box->ProgramIcon)
                continue;
            // The whole text inside its label.
            const QSize needed = label->wordWrap()
                                     ? QSize(label->width(), label->heightForWidth(label->width()))
                                     : label->sizeHint();
            QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
                     qPrintable(label->objectName()));
            shown << label;
        }
        for (QWidget* w : shown) {
            QVERIFY2(box->Panel1->contentsRect().contains(w->geometry()),
                     qPrintable(w->objectName()));
            for (QWidget* other : shown)
                QVERIFY2(w == other || !w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + " on " + other->objectName()));
        }
        // The panel inside its page, the page above the OK button, all inside the box.
        QVERIFY(box->Credits_TSh->rect().contains(box->Panel1->geometry()));
        QVERIFY(box->PageControl1->geometry().bottom() < box->OKButton->y());
        QVERIFY(box->rect().contains(box->OKButton->geometry()));
    }
};

QTEST_MAIN(Test_Dialogs_Desktop)
#include "Test_Dialogs_Desktop.moc"
