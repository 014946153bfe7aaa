// The site's texts in the two lists, as a person sees them: the cell and the row's tooltip, the
// dates, the order and the filter, and the columns' widths. Offscreen; the tooltip is read back
// the way Qt shows it.

#include "U_List_Models.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

#include <chrono>
#include <memory>

namespace {

// What a tooltip shows: Qt takes a text that looks like markup for rich text, and loads the
// images it names. has_image tells whether the shown document holds one.
QString Shown_Tip(const QString& tip, bool* has_image = nullptr) {
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    if (has_image) {
        *has_image = false;
        for (QTextBlock b = document.begin(); b != document.end(); b = b.next())
            for (auto f = b.begin(); !f.atEnd(); ++f)
                *has_image = *has_image || f.fragment().charFormat().isImageFormat();
    }
    return document.toPlainText();
}

// Both lists over one text from the site: a notification's message and a product's
// description (feeds often carry markup there).
struct T_Lists {
    T_Notifications_Model Notifications;
    T_RSS_Model Products;

    explicit T_Lists(const QString& text) {
        const std::string utf8 = text.toStdString();
        T_Notification_Record n;
        n.Msg_Txt = utf8;
        Notifications.Set_Records(std::make_shared<const T_Notification_Array>(1, n));
        T_RSS_Record p;
        p.description = utf8;
        Products.Set_Records(std::make_shared<const T_RSS_Array>(1, p));
    }
    // The cell (or tooltip) of the text in each list.
    QList<QString> Data(int role) const {
        return {Notifications.data(Notifications.index(0, 0), role).toString(),
                Products.data(Products.index(0, 2), role).toString()};
    }
};

// Notifications whose dates, texts and senders tie and differ in the ways a sort must tell
// apart: two dates are the same instant in other zones, two texts are no date, two messages
// differ only in case, "9" and "10" compare as numbers.
std::shared_ptr<const T_Notification_Array> Mixed_Notifications() {
    auto n = [](std::int32_t id, const char* message, const char* sender, const char* date) {
        T_Notification_Record r;
        r.Id = id;
        r.Msg_Txt = message;
        r.Sender = sender;
        r.Created_At = date;
        r.Absolute_Url = "https://site.example/n/" + std::to_string(id) + "/";
        return r;
    };
    return std::make_shared<const T_Notification_Array>(T_Notification_Array{
        n(1, "item 10 reviewed", "anna", "2026-12-16T10:00:00Z"),
        n(2, "item 9 shipped", "Bob", "Wed, 16 Dec 2026 12:00:00 +0100"),
        n(3, "apple arrived", "carla", "soon"),
        n(4, "Item 9 SHIPPED", "anna", "2026-12-16T09:00:00-02:00"),
        n(5, "zebra", "Bob", ""),
        n(6, "Apple arrived", "dave", "2025-01-01T00:00:00Z"),
    });
}

QList<int> Ids(const T_Notifications_Model& model) {
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.Record_At(row)->Id;
    return ids;
}

// Every pause of the work is taken: the longest lists' way, on six records.
void Slice_Always(T_List_Model& model) {
    model.Set_Slicing(0, std::chrono::microseconds(0));
}

const T_Zone_Table& Berlin() {
    static const T_Zone_Table zone(QTimeZone("Europe/Berlin"));
    return zone;
}

std::int64_t Utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

} // namespace

class Test_List_Models : public QObject {
    Q_OBJECT

private slots:
    void tooltipShowsMarkupAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold and a local image") << R"(<b>x</b><img src="file:///etc/passwd">)";
        QTest::newRow("a link") << R"(<a href="https://elsewhere.example/">click me</a>)";
        QTest::newRow("a coloured heading") << R"(<h1 style="color:red">BIG</h1> news)";
        QTest::newRow("Qt's own marker") << "<qt>is this rich?</qt>";
        QTest::newRow("entities stay as typed") << "&lt;not a tag&gt; &amp; &#65; &nbsp;";
        QTest::newRow("a comparison, not markup") << "5 < 6 && 7 > 3";
        QTest::newRow("runs of blanks") << "two  blanks,   three";
    }
    void tooltipShowsMarkupAsTyped() {
        QFETCH(QString, text);
        T_Lists lists(text);
        for (const QString& tip : lists.Data(Qt::ToolTipRole)) {
            bool has_image = true;
            QCOMPARE(Shown_Tip(tip, &has_image), text);
            QVERIFY(!has_image);
        }
        for (const QString& cell : lists.Data(Qt::DisplayRole))
            QCOMPARE(cell, text);
    }

    // A tooltip that ran off the screen would show neither its end nor the row under it.
    void longTextsTooltipIsCutAndFitsTheScreen() {
        QString text;
        for (int i = 0; text.size() < 20000; ++i)
            text += QStringLiteral("word%1 ").arg(i);
        T_Lists lists(text);
        for (const QString& cell : lists.Data(Qt::DisplayRole))
            QCOMPARE(cell, text);
        for (const QString& tip : lists.Data(Qt::ToolTipRole)) {
            const QString shown = Shown_Tip(tip);
            QVERIFY2(shown.size() < 1000, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.size() > 100);
            // Cut at the end: it begins as the text does.
            QVERIFY(text.startsWith(shown.chopped(1)));

            QToolTip::showText(QPoint(0, 0), tip);
            QLabel* label = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == u"qtooltip_label" && w->isVisible())
                    label = qobject_cast<QLabel*>(w);
            QVERIFY(label);
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            QVERIFY2(label->width() <= screen.width() && label->height() <= screen.height(),
                     qPrintable(QStringLiteral("%1x%2").arg(label->width()).arg(label->height())));
            QToolTip::hideText();
        }
    }

    // Embeddings, overrides and isolates would reorder what follows them in the cell, so that a
    // name or address could read as another. Right-to-left letters themselves stay.
    void directionControlsAreTakenOut() {
        const QString text = QStringLiteral("a\u202Eb\u202Ac\u202Bd\u202Ce\u202Df\u2066g\u2067h"
                                            "\u2068i\u2069j \u05E9\u05DC\u05D5\u05DD");
        const QString kept = QStringLiteral("abcdefghij \u05E9\u05DC\u05D5\u05DD");
        T_Lists lists(text);
        for (const QString& cell : lists.Data(Qt::DisplayRole))
            QCOMPARE(cell, kept);
        for (const QString& tip : lists.Data(Qt::ToolTipRole))
            QCOMPARE(Shown_Tip(tip), kept);
    }

    // ---- Dates ------------------------------------------------------------------------------

    // Today is the 16th of December 2026 in Berlin.
    void dateTextByDay_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("text");
        QTest::newRow("today, US") << "en_US"
                                   << "2026-12-16T13:37:00Z"
                                   << "2:37 PM";
        QTest::newRow("today, German") << "de_DE"
                                       << "2026-12-16T13:37:00Z"
                                       << "14:37";
        QTest::newRow("today, C") << "C"
                                  << "2026-12-16T13:37:05Z"
                                  << "14:37:05";
        // Still the 15th in UTC, already the 16th in Berlin.
        QTest::newRow("today by the zone") << "de_DE"
                                           << "2026-12-15T23:30:00Z"
                                           << "00:30";
        QTest::newRow("tomorrow by the zone") << "de_DE"
                                              << "2026-12-16T23:30:00Z"
                                              << "17.12.";
        QTest::newRow("this year, US") << "en_US"
                                       << "2026-03-05T12:00:00Z"
                                       << "3/5";
        QTest::newRow("this year, German") << "de_DE"
                                           << "2026-03-05T12:00:00Z"
                                           << "05.03.";
        QTest::newRow("this year, C") << "C"
                                      << "2026-03-05T12:00:00Z"
                                      << "5 Mar";
        QTest::newRow("this year, Swedish") << "sv_SE"
                                            << "2026-03-05T12:00:00Z"
                                            << "03-05";
        QTest::newRow("this year, Hungarian") << "hu_HU"
                                              << "2026-03-05T12:00:00Z"
                                              << "03. 05.";
        QTest::newRow("last year, US") << "en_US"
                                       << "2025-12-31T12:00:00Z"
                                       << "12/31/25";
        QTest::newRow("last year, German") << "de_DE"
                                           << "2025-12-31T12:00:00Z"
                                           << "31.12.25";
        QTest::newRow("last year, C") << "C"
                                      << "2025-12-31T12:00:00Z"
                                      << "31 Dec 2025";
        QTest::newRow("next year, German") << "de_DE"
                                           << "2027-01-02T12:00:00Z"
                                           << "02.01.27";
    }
    void dateTextByDay() {
        QFETCH(QString, locale);
        QFETCH(QString, instant);
        QFETCH(QString, text);
        const T_Date_Style style{QLocale(locale)};
        const QString shown = style.Text(Utc(qPrintable(instant)), QDate(2026, 12, 16), Berlin());
        // The locale data may put a narrow no-break space before AM and PM.
        QCOMPARE(QString(shown).replace(QChar(0x202f), u' '), text);
        // Whatever the date, the width measured for the column holds it.
        const QFontMetrics metrics(QApplication::font());
        int widest = 0;
        for (const QString& sample : style.Widest_Samples())
            widest = std::max(widest, metrics.horizontalAdvance(sample));
        QVERIFY(metrics.horizontalAdvance(shown) <= widest);
    }

    // A text without a zone is the desktop's local time, summer time included.
    void zonelessDatesAreLocal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("instant");
        QTest::newRow("winter") << "2026-12-01 12:00"
                                << "2026-12-01T11:00:00Z";
        QTest::newRow("summer") << "2026-07-01T12:00:00"
                                << "2026-07-01T10:00:00Z";
        QTest::newRow("RFC 822, summer") << "1 Jul 2026 12:00:00"
                                         << "2026-07-01T10:00:00Z";
        QTest::newRow("with a zone, kept") << "2026-07-01T12:00:00Z"
                                           << "2026-07-01T12:00:00Z";
    }
    void zonelessDatesAreLocal() {
        QFETCH(QString, text);
        QFETCH(QString, instant);
        QCOMPARE(Instant_Of(text.toStdString(), Berlin()), Utc(qPrintable(instant)));
        QCOMPARE(Instant_Of("not a date", Berlin()), No_Instant);
    }

    // The cell shows the date the user's way, the tooltip the site's own text; a text that is no
    // date shows as it came.
    void dateCellAndTooltip() {
        T_Notifications_Model model;
        model.Set_Today(QDate(2026, 12, 16));
        model.Set_Records(Mixed_Notifications());
        const QModelIndex dated = model.index(5, 1);
        QCOMPARE(dated.data().toString(),
                 QLocale().toString(QDate(2025, 1, 1), QLocale::ShortFormat));
        QCOMPARE(Shown_Tip(dated.data(Qt::ToolTipRole).toString()),
                 QString("2025-01-01T00:00:00Z"));
        QCOMPARE(model.index(2, 1).data().toString(), QString("soon"));
    }

    // ---- Order and filter ---------------------------------------------------------------------

    void orderAndFilter_data() {
        QTest::addColumn<bool>("sliced");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("ids");
        const int up = Qt::AscendingOrder, down = Qt::DescendingOrder;
        for (bool sliced : {false, true}) {
            auto row = [sliced](const char* name) {
                return &QTest::newRow(qPrintable(QString(name) + (sliced ? ", sliced" : "")));
            };
            *row("the site's order") << sliced << -1 << up << "" << QList<int>{1, 2, 3, 4, 5, 6};
            // Equal instants keep the site's order; texts that are no date come last both ways.
            *row("newest first") << sliced << 1 << down << "" << QList<int>{2, 4, 1, 6, 3, 5};
            *row("oldest first") << sliced << 1 << up << "" << QList<int>{6, 1, 2, 4, 3, 5};
            *row("messages") << sliced << 0 << up << "" << QList<int>{3, 6, 2, 4, 1, 5};
            *row("messages backwards") << sliced << 0 << down << "" << QList<int>{5, 1, 2, 4, 3, 6};
            *row("senders") << sliced << 2 << up << "" << QList<int>{1, 4, 2, 5, 3, 6};
            *row("a sender") << sliced << -1 << up << "ANNA" << QList<int>{1, 4};
            *row("words in text and sender") << sliced << -1 << up << " 9  bob " << QList<int>{2};
            *row("sorted and filtered") << sliced << 1 << down << "arrived" << QList<int>{6, 3};
            *row("nothing found") << sliced << 0 << up << "xyz" << QList<int>{};
        }
    }
    void orderAndFilter() {
        QFETCH(bool, sliced);
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, filter);
        QFETCH(QList<int>, ids);
        T_Notifications_Model model;
        if (sliced)
            Slice_Always(model);
        // Set before and after the list arrives: both ways give the same rows.
        model.sort(column, Qt::SortOrder(order));
        model.Set_Records(Mixed_Notifications());
        model.Set_Filter(filter);
        QTRY_VERIFY(!model.Busy());
        QCOMPARE(Ids(model), ids);
        QCOMPARE(model.Record_Count(), 6);

        T_Notifications_Model later;
        if (sliced)
            Slice_Always(later);
        later.Set_Records(Mixed_Notifications());
        QTRY_VERIFY(!later.Busy());
        later.Set_Filter(filter);
        later.sort(column, Qt::SortOrder(order));
        QTRY_VERIFY(!later.Busy());
        QCOMPARE(Ids(later), ids);
        // Back to the site's order, unfiltered.
        later.sort(-1);
        later.Set_Filter({});
        QTRY_VERIFY(!later.Busy());
        QCOMPARE(Ids(later), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    // Typing on narrows from the rows found; taking letters back widens again.
    void filterTypedOnAndBack() {
        T_Notifications_Model model;
        model.Set_Records(Mixed_Notifications());
        model.sort(2, Qt::AscendingOrder);
        const QList<std::pair<QString, QList<int>>> steps{
            {"a", {1, 4, 5, 3, 6}}, {"an", {1, 4}},          {"ann", {1, 4}},
            {"ann 9", {4}},         {"ann", {1, 4}},         {"", {1, 4, 2, 5, 3, 6}},
            {"arrived a", {3, 6}},  {"arrived app", {3, 6}}, {"arrived b", {}},
        };
        for (const auto& [text, ids] : steps) {
            model.Set_Filter(text);
            QCOMPARE(Ids(model), ids);
        }
    }

    // A new list, a sort or a filter being worked out leaves the shown rows as they are: a click
    // meanwhile opens the record it shows.
    void rowsStandUntilTheNewOnesAreReady() {
        T_Notifications_Model model;
        Slice_Always(model);
        model.Set_Records(Mixed_Notifications());
        QTRY_VERIFY(!model.Busy());
        T_Notification_Array others(3);
        for (int i = 0; i < 3; ++i)
            others[static_cast<std::size_t>(i)].Id = 100 + i;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.Set_Records(std::make_shared<const T_Notification_Array>(others));
        model.sort(0, Qt::DescendingOrder);
        QVERIFY(model.Busy());
        QCOMPARE(Ids(model), (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(model.Records()->size(), std::size_t(3));
        QTRY_VERIFY(!model.Busy());
        QCOMPARE(reset.count(), 1);
        QCOMPARE(Ids(model), (QList<int>{100, 101, 102}));
    }

    // The selection stays on its record through a sort, and goes when a filter hides it.
    void selectionFollowsItsRecord() {
        T_Notifications_Model model;
        model.Set_Records(Mixed_Notifications());
        QItemSelectionModel selection(&model);
        selection.select(model.index(3, 0),
                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        model.sort(2, Qt::AscendingOrder);
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(model.Record_At(selection.selectedRows().front().row())->Id, 4);
        model.Set_Filter("bob");
        QVERIFY(selection.selectedRows().isEmpty());
    }

    // ---- Column widths ------------------------------------------------------------------------

    // The date and sender columns hold their texts and headers at any font size, the message
    // takes the rest; a column the user has sized stays so when the next list arrives.
    void columnsFitTheirContent() {
        T_Notifications_Model model;
        model.Set_Records(Mixed_Notifications());
        QTreeView view;
        view.setModel(&model);
        view.resize(600, 300);
        new T_Column_Fitter(&view, 0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QHeaderView* header = view.header();
        auto verify_fits = [&] {
            const QFontMetrics metrics = view.fontMetrics();
            for (int column : {1, 2}) {
                QVERIFY(header->sectionSize(column) >= header->sectionSizeHint(column));
                for (int row = 0; row < model.rowCount(); ++row) {
                    const QString text = model.index(row, column).data().toString();
                    QVERIFY2(header->sectionSize(column) > metrics.horizontalAdvance(text),
                             qPrintable(text));
                }
            }
            for (const QString& sample : T_Date_Style().Widest_Samples())
                QVERIFY(header->sectionSize(1) > metrics.horizontalAdvance(sample));
            QTRY_COMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2),
                         view.viewport()->width());
            // Sized to the content, not to an equal share.
            QVERIFY(header->sectionSize(2) < header->sectionSize(0));
        };
        verify_fits();
        QFont large = view.font();
        large.setPointSizeF(large.pointSizeF() * 2);
        view.setFont(large);
        verify_fits();

        header->resizeSection(2, 200);
        model.Set_Records(Mixed_Notifications());
        QCOMPARE(header->sectionSize(2), 200);
    }

    // A text column grows with its longest texts, within a bound; a sample of rows decides, so
    // a long list costs no more to fit than a short one.
    void longTextsAreBounded() {
        T_RSS_Model model;
        T_RSS_Array items(50000);
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i].title = "Product " + std::to_string(i);
        items[25000].title = std::string(500, 'W');
        QTreeView view;
        view.setModel(&model);
        view.resize(800, 300);
        new T_Column_Fitter(&view, 2);
        model.Set_Records(std::make_shared<const T_RSS_Array>(items));
        QTRY_VERIFY(!model.Busy());
        const QFontMetrics metrics = view.fontMetrics();
        const int product = metrics.horizontalAdvance(QStringLiteral("Product 49999"));
        QVERIFY(view.header()->sectionSize(0) > product);
        QVERIFY(view.header()->sectionSize(0) <= 40 * metrics.averageCharWidth());
    }
};

QTEST_MAIN(Test_List_Models)
#include "Test_List_Models.moc"
