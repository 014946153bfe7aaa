// Rebuilding the notification list of the real main window until it is painted, beside a
// QTreeWidget filled row by row with the same texts. Offscreen; the application object is
// made in main.

#include "Bench_Support.h"

#include "U_API_Wrapper.h"
#include "U_Main.h"
#include "U_Online_Mode.h"

#include "Main_Form_Parts.h"
#include "Test_Site.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int Rows = 10000;

// Counts the paint events a widget receives.
class T_Paint_Counter : public QObject {
public:
    explicit T_Paint_Counter(QWidget* widget) : Widget(widget) { widget->installEventFilter(this); }
    ~T_Paint_Counter() override { Widget->removeEventFilter(this); }
    int Count = 0;

    // Runs the event loop until the widget has been painted once more; false after 10 s.
    bool Wait_For_Paint() {
        const int before = Count;
        QElapsedTimer clock;
        clock.start();
        while (Count == before) {
            QCoreApplication::processEvents();
            if (clock.elapsed() > 10000)
                return false;
        }
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Widget && event->type() == QEvent::Paint)
            ++Count;
        return false;
    }

private:
    QWidget* Widget;
};

// Two lists with different texts, so that every rebuild paints something new.
std::shared_ptr<const T_Notification_Array> Rows_List(int seed) {
    auto list = Parse_Notifications_Body(Make_Notifications_Json(Rows, seed));
    return std::make_shared<const T_Notification_Array>(list ? std::move(*list)
                                                             : T_Notification_Array{});
}

void List_Rebuild_Agent(benchmark::State& state) {
    Bench_Site();
    std::shared_ptr<const T_Notification_Array> lists[2] = {Rows_List(1), Rows_List(2)};
    TFennatropeAgentMain_Form form({});
    // The benchmark drives the list itself; no tick may run in between.
    Part<QTimer>(&form, "Main_Timer")->stop();
    Online_Mode.Set_Logged_In(true);
    form.UpdateView();
    form.show();
    T_Paint_Counter painted(Part<QTreeView>(&form, "Notifications_LV")->viewport());
    form.Show_Notifications(lists[1]);
    if (!painted.Wait_For_Paint()) {
        state.SkipWithError("the list was never painted");
        return;
    }
    std::size_t turn = 0;
    T_Least_Pass least(state);
    for (auto _ : state) {
        form.Show_Notifications(lists[turn++ & 1]);
        if (!painted.Wait_For_Paint()) {
            state.SkipWithError("the list was not painted");
            break;
        }
        least.Passed();
    }
    form.hide();
    Online_Mode.Set_Logged_In(false);
}

void List_Rebuild_Floor(benchmark::State& state) {
    std::shared_ptr<const T_Notification_Array> lists[2] = {Rows_List(1), Rows_List(2)};
    // Dressed as the agent's list: three columns, no tree decoration, rows of one height.
    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.setHeaderLabels({"Message", "Date-time", "Sender"});
    tree.setRootIsDecorated(false);
    tree.setUniformRowHeights(true);
    tree.setAllColumnsShowFocus(true);
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    tree.header()->setStretchLastSection(false);
    tree.header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree.header()->resizeSection(1, 150);
    tree.header()->resizeSection(2, 100);
    tree.resize(578, 360);
    tree.show();
    T_Paint_Counter painted(tree.viewport());
    auto fill = [&tree](const T_Notification_Array& records) {
        tree.clear();
        for (const T_Notification_Record& r : records) {
            auto* item = new QTreeWidgetItem(
                {QString::fromUtf8(r.Msg_Txt.data(), static_cast<qsizetype>(r.Msg_Txt.size())),
                 QString::fromUtf8(r.Created_At.data(),
                                   static_cast<qsizetype>(r.Created_At.size())),
                 QString::fromUtf8(r.Sender.data(), static_cast<qsizetype>(r.Sender.size()))});
            tree.addTopLevelItem(item);
        }
    };
    fill(*lists[1]);
    if (!painted.Wait_For_Paint()) {
        state.SkipWithError("the tree was never painted");
        return;
    }
    std::size_t turn = 0;
    T_Least_Pass least(state);
    for (auto _ : state) {
        fill(*lists[turn++ & 1]);
        if (!painted.Wait_For_Paint()) {
            state.SkipWithError("the tree was not painted");
            break;
        }
        least.Passed();
    }
}

} // namespace

FENNATROPE_BENCHMARK(List_Rebuild_Agent)
    ->Name("list_rebuild_10000/agent")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
FENNATROPE_BENCHMARK(List_Rebuild_Floor)
    ->Name("list_rebuild_10000/floor")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
