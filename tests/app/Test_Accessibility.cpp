// The agent on light and dark themes, at any font size, by keyboard and for assistive tools,
// offscreen against the test site.

#include "U_About.h"
#include "U_Contrast.h"
#include "U_Ini.h"
#include "U_Login_Frame.h"
#include "U_Main.h"
#include "U_Online_Mode.h"
#include "U_Shell.h"
#include "U_Translations.h"
#include "U_URLs.h"
#include "U_Ver.h"

#include "About_Box_Checked.h"
#include "Agent_World.h"
#include "Build_Config.h"
#include "Main_Form_Parts.h"
#include "Test_Site.h"
#include "Url_Catcher.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

const char* const Anna = T_Agent_World::User;
const char* const Anna_Password = T_Agent_World::Password;

// A dark theme as the desktops make them: light text on a dark window.
QPalette Dark(const QColor& link) {
    QPalette p;
    const QColor text(0xee, 0xee, 0xee);
    p.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Link, link);
    return p;
}

// Fusion's dark palette as the desktops' dark settings make it.
QPalette Fusion_Dark() {
    QPalette p = Dark(QColor(0x2a, 0x82, 0xda));
    const QColor grey(0x35, 0x35, 0x35);
    p.setColor(QPalette::Window, grey);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, grey);
    p.setColor(QPalette::ButtonText, Qt::white);
    return p;
}

// Fields far lighter than the window: a dark window with white fields and black field text.
QPalette Base_Apart() {
    QPalette p = Dark(Qt::blue);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    return p;
}

// The contrast of w's text as it is painted: the most common colour of the area is the
// background, the colour farthest from it the text's own (a glyph's stem, an underline).
double Painted_Contrast(QWidget* w, const QRect& area) {
    QWidget* window = w->window();
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    const QRect in_window(w->mapTo(window, area.topLeft()), area.size());
    const QImage part = shot.copy(QRect(in_window.topLeft() * ratio, in_window.size() * ratio));
    QHash<QRgb, int> counts;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            ++counts[part.pixel(x, y)];
    QRgb background = 0;
    for (auto c = counts.cbegin(); c != counts.cend(); ++c)
        if (c.value() > counts.value(background))
            background = c.key();
    double best = 1;
    for (auto c = counts.cbegin(); c != counts.cend(); ++c)
        best = std::max(best, Contrast_Ratio(QColor(c.key()), QColor(background)));
    return best;
}

// The colour a label's text is painted in, against the theme's window colour.
double Contrast_Of(const QWidget* w) {
    return Contrast_Ratio(w->palette().color(w->foregroundRole()),
                          QApplication::palette().color(QPalette::Window));
}

bool Is_Red(const QColor& c) {
    const int hue = c.hslHue();
    return (hue <= 10 || hue >= 350) && c.hslSaturation() > 128;
}

} // namespace

class Test_Accessibility : public QObject {
    Q_OBJECT

    T_Agent_World World;
    std::unique_ptr<T_Test_Site>& Site = World.Site;
    std::unique_ptr<TFennatropeAgentMain_Form> Form;
    T_Form_Parts P;
    QPalette Original_Palette;
    QFont Original_Font;

    void Create_Signed_In() {
        Ini_WriteItem(ii_Login, Anna);
        Ini_WriteItem(ii_PW, Anna_Password);
        Create();
        QVERIFY(Online_Mode.Logged_In);
    }
    // The window after its first tick, which follows on the event loop.
    void Create() {
        Form = std::make_unique<TFennatropeAgentMain_Form>(std::vector<std::string>{});
        P = T_Form_Parts::Of(Form.get());
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000);
    }

    // Every text of the "Date-time" column and its header fits the column.
    static void Verify_Date_Time_Fits(QTreeView* view) {
        QHeaderView* header = view->header();
        const int width = header->sectionSize(1);
        QVERIFY2(width >= header->sectionSizeHint(1), "the header is cut");
        QVERIFY(view->model()->rowCount() > 0);
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex cell = view->model()->index(row, 1);
            const int needed =
                view->fontMetrics().horizontalAdvance(cell.data().toString()) +
                2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            QVERIFY2(width >= needed, qPrintable(QString("%1 < %2 for \"%3\"")
                                                     .arg(width)
                                                     .arg(needed)
                                                     .arg(cell.data().toString())));
        }
    }

private slots:
    void initTestCase() {
        // The themes below are Fusion's, as is the style the widgets are painted in.
        QCOMPARE(QApplication::style()->name(), QString("fusion"));
        Original_Palette = QApplication::palette();
        Original_Font = QApplication::font();
    }
    void init() { QVERIFY(World.Start()); }
    void cleanup() {
        Form.reset();
        Close_About_Box();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Remove_Translations();
        QApplication::setPalette(Original_Palette);
        QApplication::setFont(Original_Font);
        World.Stop();
    }

    // ---- Contrast -----------------------------------------------------------------------

    void contrastRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same") << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
        // The grey that just passes on white, and the one that just fails.
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    }
    void contrastRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(Contrast_Ratio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(Contrast_Ratio(a, b))));
    }

    void readableOnKeepsTheColourItCan_data() {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::newRow("red on light grey") << QColor(Qt::red) << QColor(0xef, 0xef, 0xef);
        QTest::newRow("red on dark grey") << QColor(Qt::red) << QColor(0x2a, 0x2e, 0x32);
        QTest::newRow("red on black") << QColor(Qt::red) << QColor(Qt::black);
        QTest::newRow("blue on dark grey") << QColor(Qt::blue) << QColor(0x2a, 0x2e, 0x32);
        QTest::newRow("light text on red") << QColor(0xee, 0xee, 0xee) << QColor(Qt::red);
        QTest::newRow("already readable") << QColor(Qt::black) << QColor(Qt::white);
        // No colour reaches 4.5:1 on this grey: the better of black and white.
        QTest::newRow("mid grey") << QColor(Qt::red) << QColor(0x76, 0x76, 0x76);
    }
    void readableOnKeepsTheColourItCan() {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        const QColor got = Readable_On(wanted, background);
        const double best =
            std::max(Contrast_Ratio(Qt::black, background), Contrast_Ratio(Qt::white, background));
        QVERIFY2(Contrast_Ratio(got, background) >= std::min(Readable_Contrast, best),
                 qPrintable(got.name()));
        if (Contrast_Ratio(wanted, background) >= Readable_Contrast)
            QCOMPARE(got, wanted);
        // A red stays a red wherever a red can be read.
        if (Is_Red(wanted) && best > 2 * Readable_Contrast)
            QVERIFY2(Is_Red(got), qPrintable(got.name()));
    }

    // ---- Themes -------------------------------------------------------------------------

    // Every coloured text, and the field whose background the box sets, measured on the pixels
    // of the real widgets.
    void textsReadableOnTheTheme_data() {
        QTest::addColumn<QPalette>("theme");
        QTest::addColumn<QString>("text");
        const QList<QPair<const char*, QPalette>> themes{
            {"light", QApplication::style()->standardPalette()},
            {"dark", Fusion_Dark()},
            // A dark theme that kept a light theme's blue for links.
            {"dark, blue links", Dark(Qt::blue)},
            {"fields apart", Base_Apart()},
        };
        for (const auto& [name, theme] : themes)
            for (const char* text : {"Wrong_Login_L", "Status_L", "www_main_l", "www_agent_l",
                                     "www_doc_l", "New_Version_L", "Ini_Path_E"})
                QTest::addRow("%s: %s", name, text) << theme << QString(text);
    }
    void textsReadableOnTheTheme() {
        QFETCH(QPalette, theme);
        QFETCH(QString, text);
        QApplication::setPalette(theme);
        QWidget* shown = nullptr;
        if (text == "Wrong_Login_L" || text == "Status_L") {
            // Signed out and offline: the login panel on its tab page, the status line on red.
            Set_Site_Addresses({Dead_Address(), Dead_Address(), Dead_Address(), ""});
            Create();
            QVERIFY(P.Status_L->text().startsWith("Offline"));
            P.Login_Frame1->ShowWrongLogin(true);
            shown = Form->findChild<QWidget*>(text);
            Form->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        } else {
            Site->Set_Version_File(Make_Version_File("1", "4", FENNATROPE_VALIDATE_TOKEN));
            TAboutBox* box = Show_About_Box_Checked();
            QVERIFY(box);
            QVERIFY(box->New_Version_L->isVisible());
            box->PageControl1->setCurrentWidget(text == "Ini_Path_E" ? box->Inforrmation_TSh
                                                                     : box->Credits_TSh);
            shown = box->findChild<QWidget*>(text);
        }
        QVERIFY(shown && shown->isVisible());
        // Inside a field's frame.
        const int frame = qobject_cast<QLineEdit*>(shown) ? 3 : 0;
        const QRect area = shown->rect().adjusted(frame, frame, -frame, -frame);
        // A text that has just appeared is coloured anew once its parents are laid out.
        double contrast = 0;
        QTRY_VERIFY2((contrast = Painted_Contrast(shown, area)) >= Readable_Contrast,
                     qPrintable(QString::number(contrast)));
        if (text == "Wrong_Login_L")
            QVERIFY(Is_Red(shown->palette().color(shown->foregroundRole())));
    }

    // The panel lives as long as the program: a theme changed meanwhile recolours the notice.
    void noticeFollowsAThemeChange() {
        QApplication::setPalette(QApplication::style()->standardPalette());
        QWidget window;
        auto* frame = new TLogin_Frame(&window);
        frame->ShowWrongLogin(true);
        QApplication::setPalette(Dark(QColor(0x3d, 0xae, 0xe9)));
        // The new palette reaches the widgets as a posted event.
        const QLabel* notice = Part<QLabel>(frame, "Wrong_Login_L");
        QTRY_VERIFY2(Contrast_Of(notice) >= Readable_Contrast,
                     qPrintable(QString::number(Contrast_Of(notice))));
    }

    // ---- Sizes --------------------------------------------------------------------------

    void sizesFollowTheFont_data() {
        QTest::addColumn<qreal>("points");
        QTest::newRow("usual") << QApplication::font().pointSizeF();
        QTest::newRow("large") << 20.0;
    }
    void sizesFollowTheFont() {
        QFETCH(qreal, points);
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
        Create_Signed_In();
        Verify_Date_Time_Fits(P.Notifications_LV);
        // The status bar holds a line of its text.
        QVERIFY(P.Panel1->sizeHint().height() >= P.Status_L->fontMetrics().height());
        QVERIFY(P.Panel1->minimumSizeHint().height() <= P.Panel1->sizeHint().height());

        const QFont notice = P.Wrong_Login_L->font();
        QVERIFY(notice.bold());
        QCOMPARE(notice.pointSizeF(), points);

        // The desktop's font grows while the window is open.
        font.setPointSizeF(points * 1.5);
        QApplication::setFont(font);
        Verify_Date_Time_Fits(P.Notifications_LV);
    }

    // ---- Keyboard -----------------------------------------------------------------------

    void mnemonics_data() {
        QTest::addColumn<bool>("german");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("does"); // the field that gets the focus, or "login", "sign up"
        QTest::newRow("Alt+U") << false << int(Qt::Key_U) << "Username_E";
        QTest::newRow("Alt+P") << false << int(Qt::Key_P) << "Password_E";
        QTest::newRow("Alt+L") << false << int(Qt::Key_L) << "login";
        QTest::newRow("Alt+S") << false << int(Qt::Key_S) << "sign up";
        QTest::newRow("German Alt+B") << true << int(Qt::Key_B) << "Username_E";
        QTest::newRow("German Alt+P") << true << int(Qt::Key_P) << "Password_E";
        QTest::newRow("German Alt+A") << true << int(Qt::Key_A) << "login";
        QTest::newRow("German Alt+R") << true << int(Qt::Key_R) << "sign up";
    }
    void mnemonics() {
        QFETCH(bool, german);
        QFETCH(int, key);
        QFETCH(QString, does);
        if (german)
            QVERIFY(Install_Translations(QLocale(QLocale::German, QLocale::Germany)));
        T_Url_Catcher catcher;
        Set_Page_Opener(Shell_Open);
        TLogin_Frame frame;
        QSignalSpy login(&frame, &TLogin_Frame::Login_Requested);
        Part<QLineEdit>(&frame, "Username_E")->setText(Anna);
        Part<QLineEdit>(&frame, "Password_E")->setText(Anna_Password);
        Part<QPushButton>(&frame, "Login_B")->setFocus();
        frame.show();
        QApplication::setActiveWindow(&frame);
        QVERIFY(QTest::qWaitForWindowActive(&frame));

        QTest::keyClick(&frame, Qt::Key(key), Qt::AltModifier);
        if (does == "login") {
            QTRY_COMPARE(login.count(), 1);
        } else if (does == "sign up") {
            QTRY_COMPARE(catcher.Opened.size(), 1);
            QCOMPARE(login.count(), 0);
        } else {
            QCOMPARE(QApplication::focusWidget()->objectName(), does);
            QCOMPARE(login.count(), 0);
        }
        Set_Page_Opener(nullptr);
    }

    // ---- Assistive tools ----------------------------------------------------------------

    // What a screen reader says for each list and field: a name, without mnemonic marks.
    void listsAndFieldsHaveNames() {
        Create_Signed_In();
        Show_About_Box();
        const QList<QWidget*> named{P.Notifications_LV, P.RSS_LV,
                                    P.Username_E,       P.Password_E,
                                    P.Status_L,         Current_About_Box()->Ini_Path_E};
        for (QWidget* w : named) {
            QAccessibleInterface* about = QAccessible::queryAccessibleInterface(w);
            QVERIFY(about);
            const QString name = about->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty() && !name.contains(u'&'), qPrintable(w->objectName()));
        }
        // The status line's name is what it says.
        QCOMPARE(QAccessible::queryAccessibleInterface(P.Status_L)->text(QAccessible::Name),
                 P.Status_L->text());
    }
};

QTEST_MAIN(Test_Accessibility)
#include "Test_Accessibility.moc"
