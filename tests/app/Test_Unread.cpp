// What the user has read, offscreen against the test site: bold rows that say "unread" to screen
// readers, the tray icon's count and its tooltip, Mark all as read, and the marks kept across a
// restart and a sign-out.

#include "U_List_Models.h"
#include "U_Login_Frame.h"
#include "U_Main.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"

#include "Agent_World.h"
#include "Main_Form_Parts.h"
#include "Url_Catcher.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include <filesystem>
#include <memory>

namespace {

const char* const Anna = T_Agent_World::User;
const char* const Anna_Password = T_Agent_World::Password;

// The first column's text of each unread row, in the rows' order. Every cell of such a row is
// bold and described as unread, and no cell of another row is either; a row where the two
// disagree shows as "mixed".
QStringList Unread_Texts(const QTreeView* view) {
    const QAbstractItemModel* model = view->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        int bold = 0;
        int described = 0;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            bold += cell.data(Qt::FontRole).value<QFont>().bold() ? 1 : 0;
            described += cell.data(Qt::AccessibleDescriptionRole).toString() == "unread" ? 1 : 0;
        }
        if (bold == 0 && described == 0)
            continue;
        const bool whole = bold == model->columnCount() && described == model->columnCount();
        texts << (whole ? model->index(row, 0).data().toString() : QStringLiteral("mixed"));
    }
    return texts;
}

} // namespace

class Test_Unread : public QObject {
    Q_OBJECT

    T_Agent_World World;
    std::unique_ptr<T_Test_Site>& Site = World.Site;
    std::unique_ptr<TFennatropeAgentMain_Form> Form;
    T_Form_Parts P;

    // Returns once the window's first tick has ended, unless told not to wait.
    void Create(bool wait_for_the_first_tick = true) {
        Form = std::make_unique<TFennatropeAgentMain_Form>(std::vector<std::string>{});
        P = T_Form_Parts::Of(Form.get());
        if (!wait_for_the_first_tick)
            return;
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000);
    }
    // The stored user signs in at start with 3 notifications and 4 products, all counted read
    // (nothing was recorded before); then 2 of each arrive.
    void Create_With_Two_New_Of_Each() {
        T_Agent_World::Store_User();
        Create();
        Site->Set_Notifications(Anna, Make_Notifications_Json(5));
        Site->Set_Feed(Make_Feed_Xml(6));
        QVERIFY(Run_Tick(*Form));
    }
    QString Count_In_Tip() const {
        const QString who = P.Tray_Icon->toolTip().section(u'\n', 2, 2);
        return who.contains(u'(') ? who.section(u'(', 1) : QString();
    }
    void Show() {
        Form->show();
        QApplication::setActiveWindow(Form.get());
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    }

private slots:
    void init() { QVERIFY(World.Start()); }
    void cleanup() {
        Form.reset();
        World.Stop();
    }

    // A click or Enter opens a notification: its row is no longer bold, and the tray icon's
    // badge and the tooltip count down together, whatever the list's order.
    void openingARowReadsIt() {
        Create_With_Two_New_Of_Each();
        T_Url_Catcher catcher;
        QTreeView* v = P.Notifications_LV;
        Show();
        // Sorted by the message: the new ones come last.
        v->sortByColumn(0, Qt::AscendingOrder);
        QTRY_COMPARE(v->model()->index(4, 0).data().toString().left(9), QString("Message 5"));
        QCOMPARE(Unread_Texts(v), (QStringList{"Message 4 (0): your product was reviewed",
                                               "Message 5 (0): your product was reviewed"}));
        QCOMPARE(Count_In_Tip(), QString("2 new)"));
        QCOMPARE(P.Tray_Icon->Badge(), QString("2"));
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(v)->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->cellAt(4, 2)->text(QAccessible::Description), QString("unread"));
        QCOMPARE(table->cellAt(0, 2)->text(QAccessible::Description), QString());

        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          v->visualRect(v->model()->index(4, 0)).center());
        QCOMPARE(Unread_Texts(v), QStringList{"Message 4 (0): your product was reviewed"});
        QCOMPARE(Count_In_Tip(), QString("1 new)"));
        QCOMPARE(P.Tray_Icon->Badge(), QString("1"));

        v->setCurrentIndex(v->model()->index(3, 0));
        QTest::keyClick(v, Qt::Key_Return);
        QVERIFY(Unread_Texts(v).isEmpty());
        QCOMPARE(Count_In_Tip(), QString());
        QCOMPARE(P.Tray_Icon->Badge(), QString());
        QCOMPARE(catcher.Opened.size(), 2);
    }

    void markAllAsReadActsOnTheListInView_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("on_products");
        QTest::addColumn<int>("notifications_left");
        QTest::addColumn<int>("products_left");
        QTest::newRow("key, notifications") << "key" << false << 0 << 2;
        QTest::newRow("key, products") << "key" << true << 2 << 0;
        QTest::newRow("File menu") << "File menu" << false << 0 << 2;
        QTest::newRow("list's menu, products") << "list's menu" << true << 2 << 0;
        // What the tray counts, whatever the window shows.
        QTest::newRow("tray menu, products in view") << "tray menu" << true << 0 << 2;
    }
    void markAllAsReadActsOnTheListInView() {
        QFETCH(QString, way);
        QFETCH(bool, on_products);
        QFETCH(int, notifications_left);
        QFETCH(int, products_left);
        Create_With_Two_New_Of_Each();
        Show();
        QTreeView* v = on_products ? P.RSS_LV : P.Notifications_LV;
        P.PageControl1->setCurrentWidget(on_products ? P.Products_Feed_TS : P.MyProjects_TS);
        QVERIFY(P.Mark_All_Read_A->isEnabled());
        if (way == "key") {
            QTest::keyClick(Form.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (way == "File menu") {
            P.MarkAllRead1->trigger();
        } else if (way == "list's menu") {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    v->viewport()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(v->viewport(), &click);
            QTRY_VERIFY(P.List_PopupMenu->isVisible());
            P.MarkAllReadA2->trigger();
            P.List_PopupMenu->hide();
        } else {
            P.MarkAllReadA1->trigger();
        }
        QCOMPARE(Unread_Texts(P.Notifications_LV).size(), notifications_left);
        QCOMPARE(Unread_Texts(P.RSS_LV).size(), products_left);
        QCOMPARE(P.Tray_Icon->Badge(),
                 notifications_left ? QString::number(notifications_left) : QString());
        QCOMPARE(P.MarkAllReadA1->isEnabled(), notifications_left > 0);
        QCOMPARE(P.Mark_All_Read_A->isEnabled(),
                 (on_products ? products_left : notifications_left) > 0);
    }

    // Products are read once looked at: they stay bold while their tab shows, and count as read
    // once the user looks elsewhere or hides the window.
    void productsLookedAtCountAsRead() {
        Create();
        Show();
        Site->Set_Feed(Make_Feed_Xml(6));
        QVERIFY(Run_Tick(*Form));
        QCOMPARE(Unread_Texts(P.RSS_LV), (QStringList{"Product 6", "Product 5"}));
        P.PageControl1->setCurrentWidget(P.Products_Feed_TS);
        QCOMPARE(Unread_Texts(P.RSS_LV), (QStringList{"Product 6", "Product 5"}));
        P.PageControl1->setCurrentWidget(P.MyProjects_TS);
        QVERIFY(Unread_Texts(P.RSS_LV).isEmpty());

        P.PageControl1->setCurrentWidget(P.Products_Feed_TS);
        Site->Set_Feed(Make_Feed_Xml(7));
        QVERIFY(Run_Tick(*Form));
        QCOMPARE(Unread_Texts(P.RSS_LV), QStringList{"Product 7"});
        Form->hide();
        QVERIFY(Unread_Texts(P.RSS_LV).isEmpty());
    }

    // A fresh window on the same data folder shows the same marks, from its first paint on.
    void restartKeepsTheMarks() {
        Create_With_Two_New_Of_Each();
        T_Url_Catcher catcher;
        // Enter opens the selected row, as a click does.
        for (QTreeView* v : {P.Notifications_LV, P.RSS_LV}) {
            v->setCurrentIndex(v->model()->index(0, 0));
            QTest::keyClick(v, Qt::Key_Return);
        }
        QCOMPARE(catcher.Opened.size(), 2);
        Form.reset();
        QVERIFY(std::filesystem::exists(World.Data() + "anna_read.txt"));
        QVERIFY(std::filesystem::exists(World.Data() + "products-read.txt"));

        Online_Mode = T_Online_Mode{};
        Create(false);
        QCOMPARE(Unread_Texts(P.Notifications_LV),
                 QStringList{"Message 4 (0): your product was reviewed"});
        QCOMPARE(P.Tray_Icon->Badge(), QString("1"));
        QSignalSpy ticked(Form.get(), &TFennatropeAgentMain_Form::Tick_Ended);
        QTRY_COMPARE_WITH_TIMEOUT(ticked.count(), 1, 20000);
        QCOMPARE(Unread_Texts(P.Notifications_LV),
                 QStringList{"Message 4 (0): your product was reviewed"});
        QCOMPARE(Unread_Texts(P.RSS_LV), QStringList{"Product 5"});
        QCOMPARE(Count_In_Tip(), QString("1 new)"));
    }

    // The first sign-in counts what is listed as read, and so does the first start for the
    // products; what comes later is unread, and a sign-out and a sign-in keep it so.
    void firstSignInFloodsNothing() {
        Create();
        QCOMPARE(P.RSS_LV->model()->rowCount(), 4);
        QVERIFY(Unread_Texts(P.RSS_LV).isEmpty());
        QVERIFY(Press_Login(*Form, Anna, Anna_Password));
        QCOMPARE(P.Notifications_LV->model()->rowCount(), 3);
        QVERIFY(Unread_Texts(P.Notifications_LV).isEmpty());
        QCOMPARE(P.Tray_Icon->Badge(), QString());

        Site->Set_Notifications(Anna, Make_Notifications_Json(5));
        QVERIFY(Run_Tick(*Form));
        QCOMPARE(P.Tray_Icon->Badge(), QString("2"));
        QVERIFY(Confirm_Logout(*Form));
        // Nobody is signed in: nobody's count.
        QCOMPARE(P.Tray_Icon->Badge(), QString());
        QVERIFY(Press_Login(*Form, Anna, Anna_Password));
        QCOMPARE(Unread_Texts(P.Notifications_LV).size(), 2);
        QCOMPARE(P.Tray_Icon->Badge(), QString("2"));
    }

    // A file that cannot be written is logged once, never in a box, and what was read stays
    // read for the rest of the run.
    void unwritableMarksAreToldOnceAndKeptInMemory() {
        static int told = 0;
        told = 0;
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.contains("what was read is not kept") && text.contains("anna_read.txt"))
                    ++told;
            });
        std::filesystem::create_directory(World.Data() + "anna_read.txt");
        Create_With_Two_New_Of_Each();
        T_Url_Catcher catcher;
        P.Notifications_LV->setCurrentIndex(P.Notifications_LV->model()->index(0, 0));
        QTest::keyClick(P.Notifications_LV, Qt::Key_Return);
        QTRY_COMPARE(told, 1);
        QCOMPARE(Unread_Texts(P.Notifications_LV).size(), 1);
        Form.reset();
        qInstallMessageHandler(before);
        QCOMPARE(told, 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QMessageBox*>(w));
    }
};

QTEST_MAIN(Test_Unread)
#include "Test_Unread.moc"
