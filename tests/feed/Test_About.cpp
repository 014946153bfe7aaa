/*
 * Drives the real About box through its life: showing it, checking for a newer version, following
 * its links and closing it. At most one box exists at a time, reached through Current_About_Box,
 * and a closed one is destroyed only when its deferred deletion is processed. The version check
 * reads a file in the program folder in debug mode and asks a local test site over http otherwise,
 * so no test needs the network. Link clicks end in a catcher that records the addresses. The
 * folder, the version numbers, the debug flag and the site addresses are global state, which the
 * tests set and put back.
 */
#include "About_Box_Checked.h"
#include "Build_Config.h"
#include "Temp_Folder.h"
#include "Test_Site.h"
#include "U_About.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_Jpeg.h"
#include "U_Program_Picture.h"
#include "U_Shell.h"
#include "U_URLs.h"
#include "U_Ver.h"
#include "Url_Catcher.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <memory>

// Qt Test runs init before and cleanup after each test, and again for each data row, so every row
// starts with a fresh folder and no box.
class Test_About : public QObject {
    Q_OBJECT

    std::unique_ptr<T_Temp_Folder> Folder;
    // Lives as long as the test object, so a click in any test is recorded here; init empties the
    // list.
    T_Url_Catcher Catcher;

    // Puts the version file at the top of the program folder, where the check looks in debug mode.
    // A failing QVERIFY returns from this helper alone, so the calling test goes on but is marked
    // as failed.
    void Publish(const std::string& major, const std::string& minor,
                 const std::string& token = FENNATROPE_VALIDATE_TOKEN) {
        QVERIFY(Write_File_Atomically(*Folder / "agentversion.xml",
                                      Make_Version_File(major, minor, token)));
    }

    // Deferred deletions are what releases a closed box.
    static void Release_Closed_Boxes() {
        // Qt holds deferred deletions back until control returns to the event loop, which does not
        // happen within a test that never spins it. Naming the event type makes them run now, and
        // the null receiver covers all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Gives null when the box has no label of that name.
    static QLabel* Label(TAboutBox* box, const char* name) {
        return box->findChild<QLabel*>(QString::fromLatin1(name));
    }

private slots:
    // Joins the two ends: the box asks the page opener, which is Shell_Open here, and the catcher
    // takes what Shell_Open hands over.
    void initTestCase() { Set_Page_Opener(Shell_Open); }

    void cleanupTestCase() { Set_Page_Opener(nullptr); }

    // Every test: running version 1.3, debug mode with a fresh program folder holding the
    // version file.
    void init() {
        Folder = std::make_unique<T_Temp_Folder>();
        // Both paths are passed with a closing slash. The data folder lies inside the temporary
        // one, so it disappears with it.
        Init_Folders(Folder->Path() + "/", Folder->Path() + "/data/");
        Debug_Mode = true;
        // The version the published ones are measured against: 1.4 is newer, 1.3 the same, 0.9
        // older.
        Prog_Ver_Major = 1;
        Prog_Ver_Minor = 3;
        Prog_Ver_Text = "1.3";
        Catcher.Opened.clear();
    }

    void cleanup() {
        // The order matters: the box is closed and then really destroyed before the check that
        // none is left, and the folder goes last because the configuration file lies in it.
        Close_About_Box();
        Release_Closed_Boxes();
        QVERIFY(!Current_About_Box());
        Ini_Close();
        Debug_Mode = false;
        Folder.reset();
    }

    void showsNameVersionAddressesAndConfigurationPath() {
        // Opened before the box is made, because the box takes the configuration path when it is
        // created.
        Ini_Open();
        Show_About_Box();
        TAboutBox* box = Current_About_Box();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->objectName(), QString("AboutBox"));
        QCOMPARE(box->windowTitle(), QString("About"));
        // The box must not block the program; the other windows stay usable while it is open.
        QVERIFY(!box->isModal());
        QCOMPARE(box->size(), QSize(358, 277));
        QCOMPARE(box->ProductName_L->text(), QString("Fennatrope agent"));
        QCOMPARE(box->Version_L->text(), QString("Version: 1.3"));
        QCOMPARE(box->Copyright->text(),
                 QString("Copyright (c) 2026 the Fennatrope agent authors"));
        QCOMPARE(box->www_main_l->text(), QString(FENNATROPE_SITE_URL));
        QCOMPARE(box->www_agent_l->text(), QString(FENNATROPE_DOWNLOAD_URL "/"));
        QCOMPARE(box->www_doc_l->text(), QString(FENNATROPE_DOCS_URL));
        QCOMPARE(box->Ini_Path_E->text(), QString::fromStdString(Folder->Path() + "/data/cfg.ini"));
        QVERIFY(box->Ini_Path_E->isReadOnly());
        QCOMPARE(box->PageControl1->currentWidget(), box->Credits_TSh);
        QCOMPARE(box->PageControl1->tabText(1), QString("Inforrmation"));
        QVERIFY(box->OKButton->isDefault());
    }

    // The field shows a long path's beginning and end; the whole path stays its text and its
    // tooltip, and is what a selection takes.
    void pathFieldShortensALongPathInTheMiddle_data() {
        QTest::addColumn<QString>("folder"); // the data folder, below the temporary one
        QTest::newRow("fits") << "data";
        // The repeated name has 26 characters, so this path runs to 161 below the temporary
        // folder, far more than fits into a box 358 pixels wide.
        QTest::newRow("too long") << "data/" + QString("a-rather-long-folder-name/").repeated(6);
    }
    void pathFieldShortensALongPathInTheMiddle() {
        QFETCH(QString, folder);
        // Replaces the folders set by init, and must come before Ini_Open so that the file is
        // placed in the folder of this row.
        Init_Folders(Folder->Path() + "/", Folder->Path() + "/" + folder.toStdString() + "/");
        Ini_Open();
        Show_About_Box();
        TAboutBox* box = Current_About_Box();
        // The field lies on the second page. Until that page is the current one, the field is not
        // visible.
        box->PageControl1->setCurrentWidget(box->Inforrmation_TSh);
        auto* field = qobject_cast<T_Path_Edit*>(box->Ini_Path_E);
        QVERIFY(field && field->isVisible());
        const QString path = QString::fromStdString(Ini_FilePath());
        QCOMPARE(field->text(), path);
        QCOMPARE(field->toolTip(), path);

        const QString shown = field->Shown_Text();
        // Measured in the field's own font, so the check holds whatever font the desktop uses.
        QVERIFY(field->fontMetrics().horizontalAdvance(shown) < field->width());
        if (folder == "data") {
            QCOMPARE(shown, path);
        } else {
            QVERIFY2(shown.contains(u'\u2026'), qPrintable(shown));
            // The beginning and the file name must both survive the cut, which rules out
            // shortening at either end.
            QVERIFY(shown.startsWith(path.left(10)));
            QVERIFY(shown.endsWith("/cfg.ini"));
        }
        field->selectAll();
        QCOMPARE(field->selectedText(), path);
        QCOMPARE(field->Shown_Text(), path);
    }

    void secondShowKeepsTheBoxAndChecksAgain() {
        Publish("1", "3");
        // A QPointer turns null when its box is destroyed, so the comparison after the second show
        // also proves that the first box is still alive.
        QPointer<TAboutBox> first = Show_About_Box_Checked();
        QVERIFY(first);
        QCOMPARE(first->Check_Status_L->text(), QString("Version is up-to-date"));

        // Published while the box is open: the second show has to read the file again, and the
        // link must take the place of the earlier "up-to-date" status.
        Publish("1", "4");
        QCOMPARE(Show_About_Box_Checked(), first.data());
        QVERIFY(!first->parent());
        QVERIFY(first->New_Version_L->isVisible());
        QVERIFY(!first->Check_Status_L->isVisible());
        const QWidgetList windows = QApplication::topLevelWidgets();
        // Counts the boxes among all top-level windows, which would reveal a second one that
        // Current_About_Box does not know of.
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget* w) { return qobject_cast<TAboutBox*>(w) != nullptr; }),
                 1);
    }

    void closingReleasesTheBoxAndTheNextOneIsNew() {
        Show_About_Box();
        QPointer<TAboutBox> first = Current_About_Box();
        QTest::mouseClick(first->OKButton, Qt::LeftButton);
        // The box stops being the current one as soon as it is closed, before its memory is
        // released; the QPointer becomes null only after the deferred deletion below.
        QVERIFY(!Current_About_Box());
        Release_Closed_Boxes();
        QVERIFY(first.isNull());

        // What the box shows is read again at its creation.
        Prog_Ver_Text = "1.4";
        Ini_Open();
        Show_About_Box();
        TAboutBox* second = Current_About_Box();
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->Version_L->text(), QString("Version: 1.4"));
        QCOMPARE(second->Ini_Path_E->text(), QString::fromStdString(Ini_FilePath()));
    }

    void everyWayOfClosingReleasesTheBox_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Close_About_Box") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("window close") << 2;
    }

    void everyWayOfClosingReleasesTheBox() {
        QFETCH(int, way);
        Show_About_Box();
        QPointer<TAboutBox> box = Current_About_Box();
        if (way == 0)
            Close_About_Box();
        else if (way == 1)
            QTest::keyClick(box.data(), Qt::Key_Escape);
        else
            box->close();
        // The same two stages hold for each way: the box is given up at once and destroyed later.
        // A way that merely hid the box would fail at the last check.
        QVERIFY(!Current_About_Box());
        Release_Closed_Boxes();
        QVERIFY(box.isNull());
        Close_About_Box(); // nothing left to close
    }

    void updateOutcome_data() {
        QTest::addColumn<QString>("published"); // empty: no version file
        QTest::addColumn<QString>("status");    // empty: the new-version link instead
        // The QString is built from c_str() within the same statement, while the temporary string
        // still exists.
        QTest::newRow("newer") << Make_Version_File("1", "4", FENNATROPE_VALIDATE_TOKEN).c_str()
                               << "";
        QTest::newRow("same") << Make_Version_File("1", "3", FENNATROPE_VALIDATE_TOKEN).c_str()
                              << "Version is up-to-date";
        // The major number decides first: 0.9 is older than 1.3 although its minor number, 9, is
        // larger than 3.
        QTest::newRow("older") << Make_Version_File("0", "9", FENNATROPE_VALIDATE_TOKEN).c_str()
                               << "Version is up-to-date";
        QTest::newRow("wrong token")
            << Make_Version_File("1", "4", "wrongtoken").c_str() << "Failed to connect to site!";
        QTest::newRow("no file") << ""
                                 << "Failed to connect to site!";
    }

    void updateOutcome() {
        QFETCH(QString, published);
        QFETCH(QString, status);
        // For the empty row nothing is written, and the fresh folder from init holds no version
        // file, so the check meets a missing one.
        if (!published.isEmpty())
            QVERIFY(Write_File_Atomically(*Folder / "agentversion.xml", published.toStdString()));
        TAboutBox* box = Show_About_Box_Checked();
        QVERIFY(box);
        // Link and status exclude each other, so each branch also checks that the other label is
        // hidden.
        if (status.isEmpty()) {
            QVERIFY(box->New_Version_L->isVisible());
            QVERIFY(!box->Check_Status_L->isVisible());
            QCOMPARE(box->New_Version_L->text(),
                     QString("New version 1.4 of Fennatrope agent available! Click to open the "
                             "download page in browser!"));
            // The width is fixed and the height follows from the text; a label that kept the
            // height of one line would cut the sentence off.
            QCOMPARE(box->New_Version_L->width(), 210);
            // Wrapped onto several lines, all of them inside the label.
            QVERIFY(box->New_Version_L->height() > 2 * box->New_Version_L->fontMetrics().height());
            QVERIFY(box->New_Version_L->height() >= box->New_Version_L->heightForWidth(210));
            QTest::mouseClick(box->New_Version_L, Qt::LeftButton);
            // Comparing the whole list shows that one click opens exactly one page.
            QCOMPARE(Catcher.Opened, QList<QUrl>{QUrl(FENNATROPE_DOWNLOAD_URL "/")});
        } else {
            QVERIFY(!box->New_Version_L->isVisible());
            QVERIFY(box->Check_Status_L->isVisible());
            QCOMPARE(box->Check_Status_L->text(), status);
        }
    }

    // Over http from the download site, as outside debug mode.
    void updateFromTheDownloadSite() {
        T_Test_Site site;
        QVERIFY(site.Start() != 0);
        site.Set_Version_File(Make_Version_File("1", "4", FENNATROPE_VALIDATE_TOKEN));
        // Leaving debug mode is what sends the check to the site address instead of the file in
        // the program folder. The third address is the one used, so the others may stay empty.
        Debug_Mode = false;
        Set_Site_Addresses({"", "", site.Base_URL(), ""});
        TAboutBox* box = Show_About_Box_Checked();
        // Put back before the first check on the box, because a failing QVERIFY leaves the test at
        // once and later tests would keep the address of a site that is gone.
        Set_Site_Addresses(Built_In_Site_Addresses());
        QVERIFY(box && box->New_Version_L->isVisible());
        // Proves that the answer came over http, and with a single request.
        QCOMPARE(site.Request_Count(T_Site_Endpoint::Version_File), 1);
    }

    void linksOpenTheirPages_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QUrl>("page");
        QTest::newRow("main site") << "www_main_l" << QUrl(FENNATROPE_SITE_URL);
        QTest::newRow("download site") << "www_agent_l" << QUrl(FENNATROPE_DOWNLOAD_URL "/");
        QTest::newRow("documentation") << "www_doc_l" << QUrl(FENNATROPE_DOCS_URL);
    }

    void linksOpenTheirPages() {
        QFETCH(QString, label);
        QFETCH(QUrl, page);
        Show_About_Box();
        // The temporary from toLatin1 lives until the end of this statement, long enough for the
        // lookup.
        QLabel* link = Label(Current_About_Box(), label.toLatin1().constData());
        QVERIFY(link);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(Catcher.Opened, QList<QUrl>{page});
    }

    // Debug mode moves the site to the development server, but the link keeps the live site.
    void mainSiteLinkIgnoresDebugMode() {
        // A precondition set by init; without debug mode the test would pass without showing
        // anything.
        QVERIFY(Debug_Mode);
        Show_About_Box();
        QTest::mouseClick(Current_About_Box()->www_main_l, Qt::LeftButton);
        QCOMPARE(Catcher.Opened, QList<QUrl>{QUrl(FENNATROPE_SITE_URL)});
    }

    void programPictureDecodes() {
        QImage picture = Decode_Jpeg(Program_Picture_Jpeg, Program_Picture_Jpeg_Size);
        QVERIFY(!picture.isNull());
        // The picture is at least as large as its 96 by 96 place, so it never has to be enlarged.
        QVERIFY(picture.width() >= 96 && picture.height() >= 96);
        Show_About_Box();
        QLabel* icon = Current_About_Box()->ProgramIcon;
        QCOMPARE(icon->geometry(), QRect(8, 8, 96, 96));
        // The label keeps the pixmap at the decoded size instead of a copy reduced to its own 96
        // by 96.
        QCOMPARE(icon->pixmap().size(), picture.size());
    }

    void brokenJpegGivesNoPicture_data() {
        QTest::addColumn<QByteArray>("data");
        QByteArray good(reinterpret_cast<const char*>(Program_Picture_Jpeg),
                        static_cast<qsizetype>(Program_Picture_Jpeg_Size));
        // Begins like a valid picture, so the fault shows only while the image data is being
        // decoded.
        QTest::newRow("cut off") << good.left(good.size() / 2);
        QTest::newRow("header only") << good.left(20);
        QByteArray scrambled = good;
        // Damage starts after the first third and hits each seventh byte, leaving the beginning
        // recognizable as a JPEG. The last two bytes, where a JPEG has its end marker, are kept,
        // so the data is corrupt rather than cut short. In compressed JPEG data 0xff introduces a
        // marker, which makes it a disruptive value to write.
        for (qsizetype i = scrambled.size() / 3; i < scrambled.size() - 2; i += 7)
            scrambled[i] = static_cast<char>(0xff);
        QTest::newRow("corrupt data") << scrambled;
        QTest::newRow("not a jpeg") << QByteArray("GIF89a not a jpeg at all");
        QTest::newRow("empty") << QByteArray();
    }

    void brokenJpegGivesNoPicture() {
        QFETCH(QByteArray, data);
        QImage picture = Decode_Jpeg(reinterpret_cast<const unsigned char*>(data.constData()),
                                     static_cast<std::size_t>(data.size()));
        // A partly decoded picture counts as a failure too: the result is a null image, never the
        // half that could be read.
        QVERIFY(picture.isNull());
    }

    void boxNotMadeBySingletonRefusesToShow() {
        QString reported;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Queued before the box is shown, because the error message is modal and show() returns
        // only after it is accepted. The text and icon are copied out here, since the message is
        // gone by then.
        QTimer::singleShot(0, this, [&] {
            auto* error = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(error);
            reported = error->text();
            icon = error->icon();
            error->accept();
        });
        // Made directly on the stack instead of through Show_About_Box, so it is not the current
        // box. It must report the error, stay hidden and not register itself.
        TAboutBox stray;
        stray.show();
        QCOMPARE(reported, QString("Singleton error happened"));
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(!stray.isVisible());
        QVERIFY(!Current_About_Box());
    }

    // While the download site keeps the check waiting, the box is there with its content, the
    // program answers, and closing the box drops the check.
    void boxShowsAndClosesWhileTheCheckWaits() {
        T_Test_Site site;
        QVERIFY(site.Start() != 0);
        site.Set_Fault(T_Site_Endpoint::Version_File, T_Site_Fault::Never_Reply);
        Debug_Mode = false;
        Set_Site_Addresses({"", "", site.Base_URL(), ""});
        bool seen = false, closed = false;
        // Runs from the event loop while the request is still unanswered. If the check blocked the
        // program, this would fire too late for the time limit below.
        QTimer::singleShot(300, this, [&] {
            TAboutBox* box = Current_About_Box();
            // Noted before the box is closed, as nothing of it can be examined afterwards.
            seen = box && box->isVisible() && box->Version_L->text() == "Version: 1.3" &&
                   !box->New_Version_L->isVisible();
            if (box)
                box->close();
            // Set even when there was no box, so the wait below ends and the missing box is
            // reported through "seen".
            closed = true;
        });
        QElapsedTimer waited;
        waited.start();
        Show_About_Box();
        QTRY_VERIFY(closed);
        // Restored before "seen" is checked, so a failure there does not pass the test site's
        // address on to later tests.
        Set_Site_Addresses(Built_In_Site_Addresses());
        QVERIFY(seen);
        // Well before the request's own idle limit of 30 s.
        QVERIFY(waited.elapsed() < 5000);
        Release_Closed_Boxes();
        QVERIFY(!Current_About_Box());
        // Shows that the check really was under way and not merely skipped. The count is waited
        // for, since the site may register the request a little later.
        QTRY_COMPARE(site.Request_Count(T_Site_Endpoint::Version_File), 1);
    }

    // A dialog's frame: closable, neither minimizable nor maximizable.
    void boxHasADialogsFrame() {
        Show_About_Box();
        const Qt::WindowFlags flags = Current_About_Box()->windowFlags();
        // The close button must be there, as closing the window is one of the ways that release
        // the box.
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    }
};

QTEST_MAIN(Test_About)
#include "Test_About.moc"
