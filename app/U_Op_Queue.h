// The main window's exchanges with the site, one at a time and in the order they were asked for:
// refresh ticks, sign-ins and sign-outs. Each is a coroutine that waits for the site on the event
// loop, so the window answers while it waits; none starts while another is still running.
#pragma once

#include "U_Task.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>

// What an exchange of the main window is. Ticks are not queued twice, and only a tick is ever
// started afresh (Restart); a sign-in or sign-out always runs to its end.
enum class T_Op_Kind : std::uint8_t { Tick, Login, Logout };

class T_Op_Queue : public QObject {
    Q_OBJECT
public:
    using T_Op = std::function<T_Task<>()>;
    using T_Id = std::uint64_t;

    explicit T_Op_Queue(QObject* parent = nullptr);
    ~T_Op_Queue() override;

    // Queues op; it starts once every op before it has ended, and Op_Ended tells when it has.
    // Returns its id.
    T_Id Push(T_Op_Kind kind, T_Op op);
    // The id of an op of that kind that waits and has not started yet; 0 when there is none.
    T_Id Waiting(T_Op_Kind kind) const;
    bool Busy() const { return Current.Valid() || !Queue.empty(); }

    // Drops every op that has not started and starts no more. The running one stays suspended
    // where it is, and goes with the queue.
    void Abandon();

    // The running op, when it is of that kind, is dropped where it waits (abandoning what it
    // waits for) and starts afresh, ahead of the ops queued behind it, under the same id: who
    // waits for it waits for the fresh one. False, changing nothing, when another kind runs or
    // nothing does. Never from inside the running op itself, which is suspended whenever an
    // event of the loop is handled, unless it opened a nested loop (a modal box).
    bool Restart(T_Op_Kind kind);

signals:
    // Raised once for every op that has run, also for one that ended in an exception; never for
    // one that was dropped or abandoned.
    void Op_Ended(T_Op_Queue::T_Id id, T_Op_Kind kind);

private:
    struct T_Entry {
        T_Id Id;
        T_Op_Kind Kind;
        T_Op Op;
    };
    void Start_Next();
    void Post_Start();
    void Current_Ended();

    std::deque<T_Entry> Queue;
    T_Task<> Current;
    T_Id Current_Id = 0;
    T_Op_Kind Current_Kind = T_Op_Kind::Tick;
    // Kept while it runs, so that Restart can start it again.
    T_Op Current_Op;
    T_Id Next_Id = 1;
    bool Is_Abandoned = false;
    bool Start_Posted = false;
};
