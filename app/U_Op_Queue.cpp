#include "U_Op_Queue.h"

#include "U_Log.h"

#include <QTimer>

T_Op_Queue::T_Op_Queue(QObject* parent) : QObject(parent) {}

T_Op_Queue::~T_Op_Queue() {
    // Nothing runs now: the running op, if any, is suspended at a wait and simply goes.
    Queue.clear();
    Current.Reset();
}

T_Op_Queue::T_Id T_Op_Queue::Push(T_Op_Kind kind, T_Op op) {
    const T_Id id = Next_Id++;
    if (Is_Abandoned)
        return id;
    Queue.push_back({id, kind, std::move(op)});
    Post_Start();
    return id;
}

void T_Op_Queue::Post_Start() {
    if (Current.Valid() || Start_Posted)
        return;
    // Started from the event loop, never from inside the caller: an op may end at once, and the
    // caller may still be in the middle of its own work.
    Start_Posted = true;
    QTimer::singleShot(0, this, [this] {
        Start_Posted = false;
        Start_Next();
    });
}

bool T_Op_Queue::Restart(T_Op_Kind kind) {
    if (Is_Abandoned || !Current.Valid() || Current.Done() || Current_Kind != kind)
        return false;
    // Destroying the suspended coroutine gives up the exchange it waits for.
    Current.Reset();
    Queue.push_front({Current_Id, Current_Kind, std::move(Current_Op)});
    Post_Start();
    return true;
}

T_Op_Queue::T_Id T_Op_Queue::Waiting(T_Op_Kind kind) const {
    for (const T_Entry& e : Queue)
        if (e.Kind == kind)
            return e.Id;
    return 0;
}

void T_Op_Queue::Start_Next() {
    if (Current.Valid() || Queue.empty() || Is_Abandoned)
        return;
    T_Entry next = std::move(Queue.front());
    Queue.pop_front();
    Current_Id = next.Id;
    Current_Kind = next.Kind;
    Current_Op = std::move(next.Op);
    Current = Current_Op();
    // The coroutine has run up to its first wait, or to its end.
    Current.On_Done([this] { QTimer::singleShot(0, this, &T_Op_Queue::Current_Ended); });
}

void T_Op_Queue::Current_Ended() {
    if (!Current.Done())
        return;
    try {
        Current.Result();
    } catch (const std::exception& e) {
        Log(T_Log_Category::App, T_Log_Level::Warning,
            std::string("an exchange failed: ") + e.what());
    }
    Current.Reset();
    Current_Op = nullptr;
    emit Op_Ended(Current_Id, Current_Kind);
    Start_Next();
}

void T_Op_Queue::Abandon() {
    Is_Abandoned = true;
    Queue.clear();
}
