// The main window's exchanges with the site, one at a time and in the order they were asked for:
// refresh ticks, sign-ins and sign-outs. Each is a coroutine that waits for the site on the event
// loop, so the window answers while it waits; none starts while another is still running.
#pragma once

#include "U_Task.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>

class T_Op_Queue : public QObject {
    Q_OBJECT
public:
    using T_Op = std::function<T_Task<>()>;
    using T_Id = std::uint64_t;

    explicit T_Op_Queue(QObject* parent = nullptr);
    ~T_Op_Queue() override;

    // Queues op under a kind (a small number of the caller's choosing); it starts once every op
    // before it has ended. Returns its id.
    T_Id Push(int kind, T_Op op);
    // The id of an op of that kind that waits and has not started yet; 0 when there is none.
    T_Id Waiting(int kind) const;
    bool Busy() const { return Current.Valid() || !Queue.empty(); }
    bool Ended(T_Id id) const { return id <= Last_Ended; }

    // Runs the event loop, user input included, until op id has ended or the queue is
    // abandoned. With patience_ms >= 0 it also stops once no socket has stirred for that long
    // (see Qt_Event_Loop_Last_Activity): the site is slow, and the caller goes on without it.
    void Wait_For(T_Id id, int patience_ms = -1);

    // Drops every op that has not started and starts no more. The running one stays suspended
    // where it is, and goes with the queue.
    void Abandon();

    // The running op, when it is of that kind, is dropped where it waits (abandoning what it
    // waits for) and starts afresh, ahead of the ops queued behind it, under the same id: who
    // waits for it waits for the fresh one. False, changing nothing, when another kind runs or
    // nothing does. Never from inside the running op itself, which is suspended whenever an
    // event of the loop is handled, unless it opened a nested loop (a modal box).
    bool Restart(int kind);

signals:
    void Op_Ended(T_Op_Queue::T_Id id);
    void Abandoned();

private:
    struct T_Entry {
        T_Id Id;
        int Kind;
        T_Op Op;
    };
    void Start_Next();
    void Post_Start();
    void Current_Ended();

    std::deque<T_Entry> Queue;
    T_Task<> Current;
    T_Id Current_Id = 0;
    int Current_Kind = 0;
    // Kept while it runs, so that Restart can start it again.
    T_Op Current_Op;
    T_Id Next_Id = 1;
    T_Id Last_Ended = 0;
    bool Is_Abandoned = false;
    bool Start_Posted = false;
};
