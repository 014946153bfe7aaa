// What "New notification!" and "New data!" say below their summaries.

#include "U_Main.h"
#include "U_News.h"

#include <QtTest>

#include <optional>

namespace {

// "id|sender|text|address; ..." as the site would list them; "-" for no list at all.
std::optional<T_Notification_Array> Notifications(const QString& text) {
    // An empty cell is not the same as "-": it falls through to the loop, which finds no items and
    // returns a present but empty list. The "emptied" rows rely on that difference.
    if (text == "-")
        return std::nullopt;
    T_Notification_Array list;
    // Skipping empty parts lets a cell end in a semicolon. A text may hold line breaks, but
    // neither a semicolon nor a bar, since those would split it.
    for (const QString& item : text.split(';', Qt::SkipEmptyParts)) {
        // Trimming the whole item allows a space after the semicolon. Spaces inside the bars stay,
        // so a blank sender reaches the code under test as written.
        const QStringList f = item.trimmed().split('|');
        T_Notification_Record& r = list.emplace_back();
        // A field left out reads as an empty string, and an id that is no number as 0.
        r.Id = f.value(0).toInt();
        r.Sender = f.value(1).toStdString();
        r.Msg_Txt = f.value(2).toStdString();
        r.Absolute_Url = f.value(3).toStdString();
    }
    return list;
}

// "title|link|date; ..." in the feed's order; "-" for no list at all.
std::optional<T_RSS_Array> Products(const QString& text) {
    if (text == "-")
        return std::nullopt;
    T_RSS_Array list;
    for (const QString& item : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList f = item.trimmed().split('|');
        // The second member is left empty, so no row here covers it.
        list.push_back(
            {f.value(0).toStdString(), "", f.value(1).toStdString(), f.value(2).toStdString()});
    }
    return list;
}

// A body says something, on lines that all say something.
void Verify_No_Blank_Line(const QString& body) {
    // A failed check leaves only this helper, not the calling test, though the test still counts
    // as failed. Callers therefore put it last.
    QVERIFY2(!body.isEmpty(), "empty body");
    for (const QString& line : body.split('\n'))
        QVERIFY2(!line.trimmed().isEmpty(), qPrintable("a blank line in: " + body));
}

} // namespace

class Test_News : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the list before, the list now, and the body and address expected from
    // comparing them.
    void notificationsBody_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("open");
        const QString old = "1|bob|old|https://x/1";
        QTest::newRow("one arrived") << old << "2|anna|hi|https://x/2;" + old << "anna: hi"
                                     << "https://x/2";
        QTest::newRow("the newest of two")
            << old << "3|carl|third|https://x/3; 2|dora|second|https://x/2;" + old
            << "carl: third\nand 1 more"
            << "https://x/3";
        // The sender is only spaces and a direction mark, nothing a reader could see, so the body
        // drops the "sender: " part as well.
        QTest::newRow("sender unreadable")
            << old << "2| \u202e |hi there|https://x/2;" + old << "hi there"
            << "https://x/2";
        QTest::newRow("text unreadable") << old << "2|anna||https://x/2;" + old << "anna"
                                         << "https://x/2";
        QTest::newRow("both unreadable") << old << "2|||https://x/2;" + old << "1 new notification"
                                         << "https://x/2";
        // With neither sender nor text to quote, the body falls back to the count of new ids: 4, 3
        // and 2 against the known 1 make three.
        QTest::newRow("both unreadable, three")
            << old << "4|||; 3|||; 2|||;" + old << "3 new notifications"
            << "";
        QTest::newRow("lines run together")
            << old << "2|anna|a\nb\n\nc|https://x/2;" + old << "anna: a b c"
            << "https://x/2";
        // The whole line comes to 160 characters: 6 for "anna: ", 153 of the text and 1 for the
        // ellipsis.
        QTest::newRow("long text cut") << old << "2|anna|" + QString(300, 'w') + "|;" + old
                                       << "anna: " + QString(153, 'w') + "\u2026"
                                       << "";
        QTest::newRow("no page to open")
            << old << "2|anna|hi|javascript:alert(1);" + old << "anna: hi"
            << "";
        // Id 2 is known already, so nothing is new; only the comparison with the old list shows
        // the edit.
        QTest::newRow("texts edited")
            << "2|anna|hi|https://x/2;" + old << "2|anna|hello|https://x/2;" + old
            << "1 notification changed"
            << "https://x/2";
        // Ids 1 and 2 differ from before, while id 3 has merely moved and is not counted. The
        // address is that of the first changed entry in the new order.
        QTest::newRow("in another order, two edited")
            << "3|c|t|; 2|d|u|;" + old << "1|bob|new|https://x/1; 3|c|t|; 2|d|v|https://x/2"
            << "2 notifications changed"
            << "https://x/1";
        // Entries that vanished count as changes too, but leave no page to open.
        QTest::newRow("two gone") << "3|c|t|; 2|d|u|;" + old << old << "2 notifications changed"
                                  << "";
        QTest::newRow("emptied") << "2|d|u|;" + old << ""
                                 << "2 notifications changed"
                                 << "";
        QTest::newRow("the same again")
            << "2|d|u|;" + old << "2|d|u|;" + old << "2 notifications, none new"
            << "";
        QTest::newRow("nothing before or now") << ""
                                               << ""
                                               << "No notifications"
                                               << "";
        // At start the user has seen ids 1 and 2 last time, and no list is shown yet.
        QTest::newRow("seen before, no list") << "-"
                                              << "2|d|u|;" + old << "2 notifications, none new"
                                              << "";
        QTest::newRow("seen before, one new") << "-"
                                              << "3|carl|third|;2|d|u|;" + old << "carl: third"
                                              << "";
    }

    void notificationsBody() {
        QFETCH(QString, before);
        QFETCH(QString, now);
        QFETCH(QString, body);
        QFETCH(QString, open);
        const auto old_list = Notifications(before);
        const auto new_list = Notifications(now);
        // Without an old list the known ids have to come from elsewhere, here a fixed pair, so
        // that id 3 is still found to be new.
        const std::vector<std::int32_t> known =
            old_list ? Sorted_Ids(*old_list) : std::vector<std::int32_t>{1, 2};
        // The null pointer stands for "no list shown yet". The list now is dereferenced unchecked,
        // so no row may use "-" for it.
        const T_News news = Notifications_News(*new_list, known, old_list ? &*old_list : nullptr);
        QCOMPARE(news.Body, body);
        QCOMPARE(news.Open_Url, open);
        Verify_No_Blank_Line(news.Body);
    }

    void productsBody_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("open");
        const QString p4 = "P4|https://x/p4|d4", p3 = "P3|https://x/p3|d3";
        // With nothing to compare against, both products count as new: the first is named and the
        // other becomes "and 1 more".
        QTest::newRow("no list before") << "-" << p4 + ";" + p3 << "P4\nand 1 more"
                                        << "https://x/p4";
        QTest::newRow("one on top")
            << p4 + ";" + p3 << "P5|https://x/p5|d5;" + p4 + ";" + p3 << "P5"
            << "https://x/p5";
        // P5 is on top but unchanged; the body and the address belong to P4, whose date went from
        // d4 to d4b.
        QTest::newRow("a new date further down")
            << "P5|https://x/p5|d5;" + p4 << "P5|https://x/p5|d5; P4|https://x/p4|d4b"
            << "P4"
            << "https://x/p4";
        // New and changed products share one count: P6 is new and P3 has another date, which makes
        // two.
        QTest::newRow("new on top, changed below")
            << p4 + ";" + p3 << "P6|https://x/p6|d6;" + p4 + "; P3|https://x/p3|d3b"
            << "P6\nand 1 more"
            << "https://x/p6";
        QTest::newRow("the same link, a new date counts") << p4 << "P4 again|https://x/p4|d4c"
                                                          << "P4 again"
                                                          << "https://x/p4";
        QTest::newRow("title unreadable")
            << p4 << "|https://x/p5|d5;" + p4 << "1 new or changed product"
            << "https://x/p5";
        QTest::newRow("titles unreadable, two")
            << p4 << "|https://x/p6|d6; |x|d5;" + p4 << "2 new or changed products"
            << "https://x/p6";
        QTest::newRow("no page to open") << p4 << "P5|ftp://x/p5|d5;" + p4 << "P5"
                                         << "";
        QTest::newRow("only moved") << p4 + ";" + p3 << p3 + ";" + p4 << "2 products, none new"
                                    << "";
        QTest::newRow("one on top, one off the end")
            << p4 + ";" + p3 << "P5|https://x/p5|d5;" + p4 << "P5"
            << "https://x/p5";
        // P2 returns with the link and date it had before, so its place on top does not make it
        // new.
        QTest::newRow("off the end and back on top")
            << p4 + ";" + p3 + "; P2|https://x/p2|d2"
            << "P2|https://x/p2|d2;" + p4 + ";" + p3 << "3 products, none new"
            << "";
        // Unlike a notification, a product that drops out is not reported as a change; the body
        // just counts what is left.
        QTest::newRow("one, none new") << p4 + ";" + p3 << p4 << "1 product, none new"
                                       << "";
        QTest::newRow("emptied") << p4 << ""
                                 << "No products"
                                 << "";
    }

    void productsBody() {
        QFETCH(QString, before);
        QFETCH(QString, now);
        QFETCH(QString, body);
        QFETCH(QString, open);
        const auto old_list = Products(before);
        // The temporary list lives until the end of this full expression, long enough for the
        // call. The old list needs a name because its address is passed. As above, "-" is not
        // allowed for the list now.
        const T_News news = Products_News(*Products(now), old_list ? &*old_list : nullptr);
        QCOMPARE(news.Body, body);
        QCOMPARE(news.Open_Url, open);
        Verify_No_Blank_Line(news.Body);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that the Q_OBJECT members would be undefined at link time.
QTEST_MAIN(Test_News)
#include "Test_News.moc"
