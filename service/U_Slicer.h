// Long work on the event loop's thread, cut into slices: a coroutine that reads a large reply
// or writes a large file lets the loop run (input, painting, the sockets) whenever a slice has
// run its time, and goes on from the loop as soon as the loop is idle.
//
//   T_Slicer slicer(loop);
//   while (!work.Step(Items_Per_Step)) {
//       T_Slicer::T_Pause pause = slicer.Pause();
//       co_await pause;
//   }
//
// Without an event loop nothing pauses: the work runs in one go, as it always did.
//
// T_Wait_Readable waits on the loop for a descriptor that the kernel makes readable when it has
// done something for us (a file's flush to the disk), instead of blocking the thread.
#pragma once

#include "U_Event_Loop.h"

#include <chrono>
#include <coroutine>
#include <memory>

class T_Slicer {
public:
    // Long enough that the pauses cost next to nothing (a pass of the loop is tens of
    // microseconds), short enough that input waits no longer than a frame of the screen.
    static constexpr std::chrono::microseconds Default_Slice{5000};

    explicit T_Slicer(T_Event_Loop* loop, std::chrono::microseconds slice = Default_Slice)
        : Loop(loop), Slice(slice), Started(std::chrono::steady_clock::now()) {}
    T_Slicer(const T_Slicer&) = delete;
    T_Slicer& operator=(const T_Slicer&) = delete;

    // The current slice has run its time, and there is a loop to give it to.
    bool Due() const { return Loop && std::chrono::steady_clock::now() - Started >= Slice; }

    // co_await of a pause returns to the loop when the slice is due, and comes back with a new
    // slice once the loop has dealt with what waited; otherwise it goes on at once. Destroying
    // the suspended coroutine (with the slicer among its locals) cancels the return.
    class T_Pause {
    public:
        explicit T_Pause(T_Slicer& slicer) : Slicer(slicer) {}
        T_Pause(const T_Pause&) = delete;
        T_Pause& operator=(const T_Pause&) = delete;
        ~T_Pause() {
            if (Pending)
                Slicer.Cancel();
        }
        bool await_ready() const { return !Slicer.Due(); }
        void await_suspend(std::coroutine_handle<> caller) {
            Pending = true;
            Slicer.Resume_From_Loop(caller);
        }
        // Also called when the pause did not wait: only a real pause starts a new slice.
        void await_resume() {
            if (Pending)
                Slicer.Started = std::chrono::steady_clock::now();
            Pending = false;
        }

    private:
        T_Slicer& Slicer;
        // Suspended, and the loop not yet back: a coroutine destroyed now must not be resumed.
        bool Pending = false;
    };
    T_Pause Pause() { return T_Pause(*this); }

private:
    T_Event_Loop* Loop;
    std::chrono::microseconds Slice;
    std::chrono::steady_clock::time_point Started;
    std::coroutine_handle<> Waiting;
    // Made at the first pause: work that never pauses costs no timer.
    std::unique_ptr<T_Event_Loop::T_Timer> Timer;

    void Resume_From_Loop(std::coroutine_handle<> caller) {
        Waiting = caller;
        if (!Timer)
            Timer = Loop->Make_Timer([this] {
                // The coroutine may end, and this slicer with it, before resume returns.
                std::coroutine_handle<> waiting = Waiting;
                Waiting = {};
                waiting.resume();
            });
        Timer->Start(0);
    }

    void Cancel() {
        Waiting = {};
        if (Timer)
            Timer->Stop();
    }
};

class T_Wait_Readable {
public:
    // Without a loop, or with fd < 0, the wait ends at once.
    T_Wait_Readable(T_Event_Loop* loop, int fd) : Loop(loop), Fd(fd) {}
    T_Wait_Readable(const T_Wait_Readable&) = delete;
    T_Wait_Readable& operator=(const T_Wait_Readable&) = delete;

    bool await_ready() const { return !Loop || Fd < 0; }
    void await_suspend(std::coroutine_handle<> caller) {
        // Destroying the suspended coroutine destroys this awaiter, and the watch with it.
        Watch = Loop->Watch_Socket(Fd, [caller](int, unsigned) { caller.resume(); });
        Watch->Set_Events(T_Event_Loop::ev_Read);
    }
    // The descriptor stays readable: the watch must stop before it reports again.
    void await_resume() { Watch.reset(); }

private:
    T_Event_Loop* Loop;
    int Fd;
    std::unique_ptr<T_Event_Loop::T_Socket_Watch> Watch;
};
