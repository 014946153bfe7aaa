// The site's texts in the two lists, as a person sees them: the cell and the row's tooltip.
// Offscreen; the tooltip is read back the way Qt shows it.

#include "U_List_Models.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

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
};

QTEST_MAIN(Test_List_Models)
#include "Test_List_Models.moc"
