/*
 * Puts Qt's socket notifiers and timers behind the T_Event_Loop interface, so callbacks run from
 * the event loop of the thread that made them. The loop object keeps no state; whoever asks for a
 * watch or timer owns it. Destroying either silences its Qt object at once but leaves the deletion
 * to the event loop, because the destructor may run inside that object's own signal.
 */
#include "U_Qt_Event_Loop.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

namespace {

class T_Qt_Socket_Watch : public T_Event_Loop::T_Socket_Watch {
public:
    T_Qt_Socket_Watch(int fd, std::function<void(int, unsigned)> ready)
        : Ready(std::move(ready)), Read(new QSocketNotifier(fd, QSocketNotifier::Read)),
          Write(new QSocketNotifier(fd, QSocketNotifier::Write)) {
        for (QSocketNotifier* n : {Read.data(), Write.data()}) {
            // A new notifier starts enabled; left so, it would report before Set_Events asks for
            // anything.
            n->setEnabled(false);
            const unsigned event = n == Read ? T_Event_Loop::ev_Read : T_Event_Loop::ev_Write;
            QObject::connect(n, &QSocketNotifier::activated, n, [this, fd, event] {
                // A copy: the call may end this watch.
                auto report = Ready;
                report(fd, event);
            });
        }
    }
    ~T_Qt_Socket_Watch() override {
        // The watch may go while one of its own notifiers is reporting; they go when it is done.
        for (QSocketNotifier* n : {Read.data(), Write.data()})
            if (n) {
                n->setEnabled(false);
                // The connected lambda holds this watch, so it is cut off before the notifier
                // outlives it.
                n->disconnect();
                n->deleteLater();
            }
    }
    // Replaces the earlier choice: ev_Read alone also turns write reports off, and 0 turns off
    // both.
    void Set_Events(unsigned events) override {
        Read->setEnabled(events & T_Event_Loop::ev_Read);
        Write->setEnabled(events & T_Event_Loop::ev_Write);
    }

private:
    std::function<void(int, unsigned)> Ready;
    QPointer<QSocketNotifier> Read;
    QPointer<QSocketNotifier> Write;
};

class T_Qt_Timer : public T_Event_Loop::T_Timer {
public:
    explicit T_Qt_Timer(std::function<void()> fired) : Timer(new QTimer) {
        Timer->setSingleShot(true);
        Timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(Timer.data(), &QTimer::timeout, Timer.data(), std::move(fired));
    }
    ~T_Qt_Timer() override {
        if (Timer) {
            Timer->stop();
            Timer->disconnect();
            Timer->deleteLater();
        }
    }
    // Restarts a running timer. The cap of one day keeps the value within int: 100000000 ms fires
    // after 86400000.
    void Start(long ms) override { Timer->start(static_cast<int>(std::min(ms, 86400000L))); }
    void Stop() override { Timer->stop(); }

private:
    QPointer<QTimer> Timer;
};

class T_Qt_Loop : public T_Event_Loop {
public:
    std::unique_ptr<T_Socket_Watch>
    Watch_Socket(int fd, std::function<void(int, unsigned)> ready) override {
        return std::make_unique<T_Qt_Socket_Watch>(fd, std::move(ready));
    }
    std::unique_ptr<T_Timer> Make_Timer(std::function<void()> fired) override {
        return std::make_unique<T_Qt_Timer>(std::move(fired));
    }
};

} // namespace

// Made at a thread's first call and destroyed when that thread ends, so the reference must not
// outlive it.
T_Event_Loop& Qt_Event_Loop() {
    thread_local T_Qt_Loop loop;
    return loop;
}
