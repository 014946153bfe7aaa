// The lower layers' messages reach the agent's logging categories, at the levels the categories
// let through.

#include "U_Log.h"
#include "U_Logging.h"

#include <QtTest>

namespace {

// Swaps Qt's message handler for one that stores each message, then logs through the four
// categories and compares what was stored with what went in. The handler and the tests share one
// list, emptied before each test, so the counts cover that test alone.
struct T_Message {
    QtMsgType Type;
    QString Category, Text;
};

// Global because Qt takes the handler as a plain function pointer, which can carry no object.
QList<T_Message> Caught;

void Catch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Caught.push_back({type, QString::fromUtf8(context.category), text});
}

} // namespace

class Test_Logging : public QObject {
    Q_OBJECT

    const QList<QPair<T_Log_Category, QString>> Categories = {
        {T_Log_Category::Http, "fennatrope.http"},
        {T_Log_Category::Api, "fennatrope.api"},
        {T_Log_Category::Feed, "fennatrope.feed"},
        {T_Log_Category::App, "fennatrope.app"},
    };

private slots:
    void init() {
        Caught.clear();
        qInstallMessageHandler(Catch);
    }
    // A null handler brings back Qt's default one, so later messages no longer land in the list.
    void cleanup() { qInstallMessageHandler(nullptr); }

    // Runs first: --verbose cannot be taken back within a process.
    void warningsOnlyByDefault() {
        Install_Logging(false);
        for (const auto& [category, name] : Categories) {
            QVERIFY(!Log_Enabled(category, T_Log_Level::Debug));
            Log(category, T_Log_Level::Debug, "step");
            // The two escaped bytes are one letter, ä, in UTF-8; a Latin-1 reading would give two
            // characters and fail the comparison below.
            Log(category, T_Log_Level::Warning, "trouble \xc3\xa4");
        }
        // Eight calls, four messages: the debug ones were dropped.
        QCOMPARE(Caught.size(), Categories.size());
        for (int i = 0; i < Categories.size(); ++i) {
            QCOMPARE(Caught[i].Type, QtWarningMsg);
            QCOMPARE(Caught[i].Category, Categories[i].second);
            QCOMPARE(Caught[i].Text, QString::fromUtf8("trouble \xc3\xa4"));
        }
    }

    void verboseLetsDebugMessagesThrough() {
        Install_Logging(true);
        Caught.clear(); // the note that verbose output is on
        for (const auto& [category, name] : Categories)
            Log(category, T_Log_Level::Debug, name.toStdString());
        QCOMPARE(Caught.size(), Categories.size());
        for (int i = 0; i < Categories.size(); ++i) {
            QCOMPARE(Caught[i].Type, QtDebugMsg);
            QCOMPARE(Caught[i].Category, Categories[i].second);
            QCOMPARE(Caught[i].Text, Categories[i].second);
        }
    }
};

QTEST_GUILESS_MAIN(Test_Logging)
#include "Test_Logging.moc"
