// The program in each of its languages, offscreen against the test site: the main window, the
// login panel and the About box show German captions, texts made in the layers without Qt arrive
// in German, and in every language no text the user sees is left in English or cut off, every
// window keeps one key to each Alt+letter and every translation keeps its marks.

#include "U_About.h"
#include "U_Ini.h"
#include "U_Login_Frame.h"
#include "U_Main.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"
#include "U_Preferences.h"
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
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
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

// The languages built into the program ("de", "fr", ...), as lrelease names its files.
QStringList Built_In_Languages() {
    QStringList languages;
    for (const QString& file :
         QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("fennatrope-agent_*.qm")}))
        languages << file.section(u'_', 1).section(u'.', 0, 0);
    return languages;
}

struct T_Message {
    QString Source;
    QString Translation;
};

// The messages of a .ts file; a carriage return (lupdate's <byte> element) is left out.
QList<T_Message> Messages_Of(const QString& language) {
    QFile file(QStringLiteral(FENNATROPE_TS_FOLDER "/fennatrope-agent_%1.ts").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<T_Message> messages;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"message")
            messages.append(T_Message{});
        else if (xml.name() == u"source" && !messages.isEmpty())
            messages.last().Source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == u"translation" && !messages.isEmpty())
            messages.last().Translation =
                xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return messages;
}

// The words a translation keeps as they are in English ("OK", "Version", "Notifications").
QStringList Words_Kept(const QString& language) {
    QStringList words;
    for (const T_Message& m : Messages_Of(language))
        if (m.Translation == m.Source)
            words << QString(m.Source).remove(u'&').split(
                QRegularExpression(QStringLiteral("\\P{L}+")), Qt::SkipEmptyParts);
    words.removeDuplicates();
    return words;
}

// Texts that read the same in the language, or hold no words at all: addresses, numbers, the
// product's name and the words its translation keeps.
bool Same_In(const QStringList& kept, QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\S+://\\S*")));
    text.remove(QLatin1String("Fennatrope agent"));
    for (const QString& word : kept)
        text.remove(QRegularExpression("\\b" + QRegularExpression::escape(word) + "\\b"));
    return !text.contains(QRegularExpression(QStringLiteral("\\p{L}")));
}

// The mnemonic marks of a text ("&&" is a plain "&") and its %1 to %99, in order.
QStringList Marks_Of(QString text) {
    text.remove(QLatin1String("&&"));
    QStringList marks;
    for (qsizetype i = 0; (i = text.indexOf(u'&', i)) >= 0; ++i)
        marks << QStringLiteral("&");
    auto places = QRegularExpression(QStringLiteral("%\\d{1,2}")).globalMatch(text);
    QStringList numbers;
    while (places.hasNext())
        numbers << places.next().captured();
    numbers.sort();
    return marks + numbers;
}

// The Alt+letter keys that two places of a window or menu share: the menu bar's menus or the
// menu's items, the buddies of labels, group boxes and buttons (a button without a mark by its
// shortcut, whose letter must be in its text). Hidden widgets take no keys.
QStringList Key_Clashes(QWidget* top) {
    QMap<QKeySequence, QString> keys;
    QStringList clashes;
    auto take = [&](const QKeySequence& key, const QString& text) {
        if (key.isEmpty())
            return;
        if (keys.contains(key))
            clashes << key.toString() + ": " + keys.value(key) + " | " + text;
        keys.insert(key, text);
    };
    QList<QAction*> items;
    if (auto* window = qobject_cast<QMainWindow*>(top))
        items = window->menuBar()->actions();
    else if (auto* menu = qobject_cast<QMenu*>(top))
        items = menu->actions();
    for (QAction* item : items)
        take(QKeySequence::mnemonic(item->text()), item->text());
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            take(QKeySequence::mnemonic(label->text()), label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            take(QKeySequence::mnemonic(group->title()), group->title());
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QKeySequence key = QKeySequence::mnemonic(button->text());
            if (key.isEmpty() && !button->shortcut().isEmpty()) {
                key = button->shortcut();
                const QString letter = key.toString(QKeySequence::PortableText).section(u'+', -1);
                if (!button->text().contains(letter, Qt::CaseInsensitive))
                    clashes << key.toString() + " is not in " + button->text();
            }
            take(key, button->text());
        }
    }
    return clashes;
}

// The widgets of top whose text is cut off: shorter than their text, a wrapped label lower, or
// reaching out of their parent (the About box places its widgets by hand).
QStringList Cut_Off(QWidget* top) {
    QStringList cut;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || qobject_cast<QMenu*>(w))
            continue;
        const QString at =
            w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
        auto* label = qobject_cast<QLabel*>(w);
        const bool wraps = label && label->wordWrap();
        const bool has_text = (label && !label->text().isEmpty()) ||
                              qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w);
        // A push button's least width may be the style's (80 pixels), more than its text
        // needs: then the text with the button's margins and frame is what must fit.
        int needs = w->minimumSizeHint().width();
        if (auto* button = qobject_cast<QPushButton*>(w))
            needs = std::min(
                needs, button->fontMetrics().horizontalAdvance(button->text().remove(u'&')) +
                           2 * (w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
                                w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w)));
        if (has_text && !wraps && w->width() < needs)
            cut << at + ": narrower than its text";
        if (wraps && w->height() < label->heightForWidth(w->width()))
            cut << at + ": lower than its lines";
        if (auto* tabs = qobject_cast<QTabBar*>(w);
            tabs && tabs->width() < tabs->sizeHint().width())
            cut << at + ": a tab's title shortened";
        if (has_text && w->parentWidget() && !w->parentWidget()->rect().contains(w->geometry()))
            cut << at + ": out of its parent";
    }
    return cut;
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
        QTest::addColumn<QString>("about"); // "About" in the language; empty: none loaded
        QTest::newRow("de_DE") << German() << "Über";
        QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria) << "Über";
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << "À propos";
        QTest::newRow("fr_CA") << QLocale(QLocale::French, QLocale::Canada) << "À propos";
        QTest::newRow("es_ES") << QLocale(QLocale::Spanish, QLocale::Spain) << "Acerca de";
        QTest::newRow("es_MX") << QLocale(QLocale::Spanish, QLocale::Mexico) << "Acerca de";
        QTest::newRow("it_IT") << QLocale(QLocale::Italian, QLocale::Italy) << "Informazioni";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "";
        QTest::newRow("nl_NL") << QLocale(QLocale::Dutch, QLocale::Netherlands) << "";
        QTest::newRow("C") << QLocale::c() << "";
    }
    void onlyLanguagesWithATranslationLoad() {
        QFETCH(QLocale, locale);
        QFETCH(QString, about);
        QCOMPARE(Install_Translations(locale), !about.isEmpty());
        QCOMPARE(QCoreApplication::translate("TAboutBox", "About"),
                 about.isEmpty() ? QString("About") : about);
        Remove_Translations();
        QCOMPARE(QCoreApplication::translate("TAboutBox", "About"), QString("About"));
    }

    // Each .ts file is built in, and each translation keeps the mark of its Alt+key where the
    // English text has one (one, not two) and every %1 of it.
    void everyFileIsBuiltInAndKeepsItsMarks_data() {
        QTest::addColumn<QString>("language");
        for (const QString& file : QDir(QStringLiteral(FENNATROPE_TS_FOLDER))
                                       .entryList({QStringLiteral("fennatrope-agent_*.ts")})) {
            const QString language = file.section(u'_', 1).section(u'.', 0, 0);
            QTest::newRow(qPrintable(language)) << language;
        }
    }
    void everyFileIsBuiltInAndKeepsItsMarks() {
        QFETCH(QString, language);
        QVERIFY(Built_In_Languages().contains(language));
        const QList<T_Message> messages = Messages_Of(language);
        QVERIFY(messages.size() > 100);
        QStringList differ;
        for (const T_Message& m : messages)
            if (Marks_Of(m.Translation) != Marks_Of(m.Source))
                differ << m.Source + " -> " + m.Translation;
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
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

    // The same scene in English and in each language: every text of the English one that has
    // words in it reads differently in the language, so none was left out of the translation.
    void noTextEscapesTranslation_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("scene");
        for (const QString& language : Built_In_Languages()) {
            auto row = [&](const char* name, T_Scene scene) {
                QTest::addRow("%s, %s", qPrintable(language), name) << language << int(scene);
            };
            row("signed in", sc_Signed_In);
            row("login rejected", sc_Rejected);
            row("About, newer version", sc_About_Newer);
            row("About, up to date", sc_About_Same);
        }
    }
    void noTextEscapesTranslation() {
        QFETCH(QString, language);
        QFETCH(int, scene);
        const QStringList kept = Words_Kept(language);
        const T_Texts english = Texts_Of_Scene(T_Scene(scene));
        QVERIFY(Install_Translations(QLocale(language)));
        const T_Texts translated = Texts_Of_Scene(T_Scene(scene));
        QCOMPARE(translated.keys(), english.keys());
        QStringList escaped;
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            if (!Same_In(kept, it.value()) &&
                Without_Digits(translated.value(it.key())) == Without_Digits(it.value()))
                escaped << it.key() + ": " + it.value();
        QVERIFY2(escaped.isEmpty(), qPrintable(escaped.join(u'\n')));
        QVERIFY(english.size() > 5);
    }

    // In English and in each language, the main window (its menu bar and login panel), its
    // menus and the Preferences dialog give each Alt+letter to one place only, and every text of
    // the window, signed in and not, the dialog and the About box shows whole.
    void keysAndTextsFitEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QString();
        for (const QString& language : Built_In_Languages())
            QTest::newRow(qPrintable(language)) << language;
    }
    void keysAndTextsFitEachLanguage() {
        QFETCH(QString, language);
        if (!language.isEmpty())
            QVERIFY(Install_Translations(QLocale(language)));
        QStringList faults;
        auto check = [&faults](QWidget* top, const QString& name) {
            top->show();
            QVERIFY(QTest::qWaitForWindowExposed(top));
            for (const QString& fault : Key_Clashes(top) + Cut_Off(top))
                faults << name + ": " + fault;
        };

        Store_User("wrong");
        check(Create(), "window, sign-in refused");
        QVERIFY(P.Wrong_Login_L->isVisible());
        for (QMenu* menu : Form->findChildren<QMenu*>())
            for (const QString& fault : Key_Clashes(menu))
                faults << menu->objectName() + ": " + fault;
        Form.reset();
        Online_Mode = T_Online_Mode{};
        Store_User(Anna_Password);
        check(Create(), "window, signed in");

        QAction autostart, keyring;
        T_Preferences_Dialog preferences(&autostart, &keyring);
        check(&preferences, "Preferences");
        for (const char* minor : {"4", "3"})
            check(About(minor), QString("About, published 1.") + minor);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(Test_Translations)
#include "Test_Translations.moc"
