// The program in German, offscreen against the test site: the main window, the login panel and
// the About box show German captions, texts made in the layers without Qt arrive in German, and
// no text the user sees is left in English.

#include "U_About.h"
#include "U_Ini.h"
#include "U_Login_Frame.h"
#include "U_Main.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"
#include "U_Translations.h"
#include "U_URLs.h"
#include "U_Ver.h"

#include "About_Box_Checked.h"
#include "Agent_World.h"
#include "Build_Config.h"
#include "Main_Form_Parts.h"
#include "Test_Site.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

const char* const Anna = T_Agent_World::User;
const char* const Anna_Password = T_Agent_World::Password;

QLocale German() {
    return QLocale(QLocale::German, QLocale::Germany);
}

// Every text a window shows, keyed by where it shows it.
using T_Texts = QMap<QString, QString>;

QString Path_Of(const QObject* object, const QObject* top) {
    QStringList names;
    for (; object && object != top; object = object->parent())
        names.prepend(object->objectName().isEmpty() ? object->metaObject()->className()
                                                     : object->objectName());
    return names.join(u'/');
}

void Add(T_Texts& texts, const QString& key, const QString& text) {
    if (!text.isEmpty())
        texts.insert(key, text);
}

// The captions, labels, buttons, tab titles, column headers and accessible names of the visible
// widgets of top, and its menus' titles and visible items.
T_Texts Texts_Of(QWidget* top) {
    T_Texts texts;
    // No window (an About box whose check never ended): nothing, which no scene matches.
    if (!top)
        return texts;
    Add(texts, QStringLiteral("title"), top->windowTitle());
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        if (qobject_cast<QMenu*>(w) || (w != top && !w->isVisibleTo(top)))
            continue;
        const QString at = Path_Of(w, top);
        Add(texts, at + ":accessible name", w->accessibleName());
        Add(texts, at + ":accessible description", w->accessibleDescription());
        if (auto* label = qobject_cast<QLabel*>(w))
            Add(texts, at, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            Add(texts, at, button->text());
        else if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                Add(texts, at + ":tab " + QString::number(i), tabs->tabText(i));
        else if (auto* view = qobject_cast<QTreeView*>(w))
            for (int i = 0; i < view->model()->columnCount(); ++i)
                Add(texts, at + ":column " + QString::number(i),
                    view->model()->headerData(i, Qt::Horizontal).toString());
    }
    for (QMenu* menu : top->findChildren<QMenu*>()) {
        const QString at = Path_Of(menu, top);
        Add(texts, at, menu->title());
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && item->isVisible())
                Add(texts, at + "/" + item->objectName(), item->text());
    }
    return texts;
}

// Texts that read the same in German, or hold no words at all: addresses, numbers, the
// product's name, "OK" and "Version".
bool Same_In_German(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\S+://\\S*")));
    for (const char* same : {"Fennatrope agent", "OK", "Version"})
        text.remove(QLatin1String(same));
    return !text.contains(QRegularExpression(QStringLiteral("\\p{L}")));
}

// Clock times and counts differ from one run to the next.
QString Without_Digits(QString text) {
    return text.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("#"));
}

} // namespace

class Test_Translations : public QObject {
    Q_OBJECT

    T_Agent_World World;
    std::unique_ptr<T_Test_Site>& Site = World.Site;
    std::unique_ptr<TFennatropeAgentMain_Form> Form;
    T_Form_Parts P;

    void Store_User(const char* password) {
        Ini_WriteItem(ii_Login, Anna);
        Ini_WriteItem(ii_PW, password);
    }
    // The window after its first tick against the test site.
    TFennatropeAgentMain_Form* Create() {
        Form = std::make_unique<TFennatropeAgentMain_Form>(std::vector<std::string>{});
        P = T_Form_Parts::Of(Form.get());
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000); }();
        return Form.get();
    }
    TAboutBox* About(const char* published_minor) {
        Site->Set_Version_File(Make_Version_File("1", published_minor, FENNATROPE_VALIDATE_TOKEN));
        return Show_About_Box_Checked();
    }

    enum T_Scene : int { sc_Signed_In, sc_Rejected, sc_About_Newer, sc_About_Same };

    // What the scene shows, built afresh in the language of the moment.
    T_Texts Texts_Of_Scene(T_Scene scene) {
        Close_About_Box();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form.reset();
        Online_Mode = T_Online_Mode{};
        switch (scene) {
        case sc_Signed_In: {
            Store_User(Anna_Password);
            T_Texts texts = Texts_Of(Create());
            const QStringList tip = P.Tray_Icon->toolTip().split(u'\n');
            for (int i = 0; i < tip.size(); ++i)
                Add(texts, "tray tooltip line " + QString::number(i), tip[i]);
            return texts;
        }
        case sc_Rejected:
            Store_User("wrong");
            return Texts_Of(Create());
        case sc_About_Newer:
            return Texts_Of(About("4"));
        case sc_About_Same:
            return Texts_Of(About("3"));
        }
        return {};
    }

private slots:
    void init() { QVERIFY(World.Start()); }
    void cleanup() {
        Remove_Translations();
        Form.reset();
        Close_About_Box();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        World.Stop();
    }

    void onlyLanguagesWithATranslationLoad_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("de_DE") << German() << true;
        QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria) << true;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
        QTest::newRow("C") << QLocale::c() << false;
    }
    void onlyLanguagesWithATranslationLoad() {
        QFETCH(QLocale, locale);
        QFETCH(bool, loaded);
        QCOMPARE(Install_Translations(locale), loaded);
        QCOMPARE(QCoreApplication::translate("TAboutBox", "About"),
                 QString(loaded ? "Über" : "About"));
        Remove_Translations();
        QCOMPARE(QCoreApplication::translate("TAboutBox", "About"), QString("About"));
    }

    void mainWindowInGerman() {
        QVERIFY(Install_Translations(German()));
        Store_User(Anna_Password);
        Create();
        QVERIFY(Online_Mode.Logged_In);
        QCOMPARE(P.File1->title(), QString("&Datei"));
        QCOMPARE(P.Help1->title(), QString("&Hilfe"));
        QCOMPARE(P.About1->text(), QString("Über"));
        // The menu shows F5 beside the text, after a tab.
        QCOMPARE(P.Refresh1->text(), QString("Jetzt aktualisieren\tF5"));
        QCOMPARE(P.PageControl1->tabText(0), QString("Benachrichtigungen"));
        QCOMPARE(P.PageControl1->tabText(1), QString("Produkt-Feed"));
        QCOMPARE(P.Notifications_LV->model()->headerData(1, Qt::Horizontal).toString(),
                 QString("Datum/Uhrzeit"));
        // The caption comes from the layer without Qt.
        QCOMPARE(P.User_Name_L->text(), QString("Angemeldet: anna"));
        QVERIFY2(P.Status_L->text().startsWith("Verbunden (Aktualisierung alle 60 s) "),
                 qPrintable(P.Status_L->text()));

        // The confirmation's caption and question are captions of the layer without Qt too.
        Msg_Set_Next_Answer(false);
        P.Logout_A->trigger();
        QCOMPARE(Msg_Last_Box()->Caption, std::string("Bestätigung erforderlich!"));
        QCOMPARE(Msg_Last_Box()->Text, std::string("Abmelden? "));
    }

    void loginPanelInGerman() {
        QVERIFY(Install_Translations(German()));
        TLogin_Frame frame;
        frame.ResetWarning();
        QCOMPARE(Part<QPushButton>(&frame, "Login_B")->text(), QString("Anmelden"));
        QCOMPARE(Part<QLabel>(&frame, "Wrong_Login_L")->text(),
                 QString("Der Benutzername und/oder das Passwort sind nicht korrekt. "));
        QVERIFY(Part<QLabel>(&frame, "Warning_L")->text().startsWith("Melden Sie sich"));
        frame.Set_Busy(true);
        QCOMPARE(Part<QPushButton>(&frame, "Login_B")->text(), QString("Anmeldung läuft…"));
    }

    void aboutBoxInGerman() {
        QVERIFY(Install_Translations(German()));
        TAboutBox* box = About("4");
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QString("Über"));
        QCOMPARE(box->PageControl1->tabText(0), QString("Mitwirkende"));
        QCOMPARE(box->PageControl1->tabText(1), QString("Informationen"));
        QCOMPARE(box->Ini_Path_L->text(), QString("Pfad zur Konfigurationsdatei:"));
        // Made by the update check, which links no Qt.
        QCOMPARE(box->New_Version_L->text(),
                 QString("Neue Version 1.4 von Fennatrope agent verfügbar! Klicken Sie hier, um "
                         "die Download-Seite im Browser zu öffnen!"));
        box = About("3");
        QVERIFY(box);
        QCOMPARE(box->Check_Status_L->text(), QString("Die Version ist aktuell"));
        // The box keeps its fixed size: the longer German texts still fit inside their panels.
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisibleTo(box))
                QVERIFY2(label->parentWidget()->rect().contains(label->geometry()),
                         qPrintable(label->objectName()));
    }

    void apiVersionMessageInGerman() {
        QVERIFY(Install_Translations(German()));
        Store_User(Anna_Password);
        Site->Set_Api_Version_Body(R"({"api_version": 2})");
        Msg_Set_Next_Answer(true);
        Create();
        QCOMPARE(Msg_Last_Box()->Text,
                 std::string("Falsche API-Version.\r\n Die lokale Version ist "
                             "1, die Version der Website ist 2."));
    }

    // Qt's own texts follow: the standard buttons of the message boxes.
    void standardButtonsInGerman() {
        QVERIFY(Install_Translations(German()));
        if (QCoreApplication::translate("QPlatformTheme", "&Yes") == "&Yes")
            QSKIP("Qt's German translation is not installed (qt6-translations-l10n)");
        QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("&Ja"));
    }

    // The same scene in English and in German: every text of the English one that has words
    // in it reads differently in German, so none was left out of the translation.
    void noTextEscapesTranslation_data() {
        QTest::addColumn<int>("scene");
        QTest::newRow("signed in") << int(sc_Signed_In);
        QTest::newRow("login rejected") << int(sc_Rejected);
        QTest::newRow("About, newer version") << int(sc_About_Newer);
        QTest::newRow("About, up to date") << int(sc_About_Same);
    }
    void noTextEscapesTranslation() {
        QFETCH(int, scene);
        const T_Texts english = Texts_Of_Scene(T_Scene(scene));
        QVERIFY(Install_Translations(German()));
        const T_Texts german = Texts_Of_Scene(T_Scene(scene));
        QCOMPARE(german.keys(), english.keys());
        QStringList escaped;
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            if (!Same_In_German(it.value()) &&
                Without_Digits(german.value(it.key())) == Without_Digits(it.value()))
                escaped << it.key() + ": " + it.value();
        QVERIFY2(escaped.isEmpty(), qPrintable(escaped.join(u'\n')));
        QVERIFY(english.size() > 5);
    }
};

QTEST_MAIN(Test_Translations)
#include "Test_Translations.moc"
