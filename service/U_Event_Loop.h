// What the HTTP layer needs of an event loop to wait for the site without blocking its thread:
// being told when a socket is ready, and a timer. The desktop shell gives it Qt's loop
// (U_Qt_Event_Loop.h); without one, every request blocks until it ends.
#pragma once

#include <functional>
#include <memory>

class T_Event_Loop {
public:
    enum T_Events : unsigned { ev_None = 0, ev_Read = 1, ev_Write = 2 };

    // Watches one socket; destroying it stops the watch.
    class T_Socket_Watch {
    public:
        virtual ~T_Socket_Watch() = default;
        // Which readiness to report from now on: a mask of T_Events.
        virtual void Set_Events(unsigned events) = 0;
    };

    // A one-shot timer; destroying it stops it.
    class T_Timer {
    public:
        virtual ~T_Timer() = default;
        // Fires once, after ms milliseconds (0: as soon as the loop is idle); a new start
        // replaces the pending one.
        virtual void Start(long ms) = 0;
        virtual void Stop() = 0;
    };

    virtual ~T_Event_Loop() = default;

    // ready gets the socket and the mask of T_Events it is ready for.
    virtual std::unique_ptr<T_Socket_Watch>
    Watch_Socket(int fd, std::function<void(int fd, unsigned ready)> ready) = 0;
    virtual std::unique_ptr<T_Timer> Make_Timer(std::function<void()> fired) = 0;
};
