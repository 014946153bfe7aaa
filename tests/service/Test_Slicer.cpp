// Slicing long work on the event loop's thread, on a small loop of the test's own (poll and
// timers), so that the pauses can be counted.

#include "U_Slicer.h"
#include "U_Task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Timers fire in the order they were started; sockets are polled when no timer is due.
class T_Test_Loop : public T_Event_Loop {
public:
    int Turns = 0;

    class T_Test_Timer : public T_Timer {
    public:
        T_Test_Timer(T_Test_Loop& loop, std::function<void()> fired)
            : Loop(loop), Fired(std::move(fired)) {}
        ~T_Test_Timer() override { Stop(); }
        void Start(long) override {
            Stop();
            Loop.Due.push_back(this);
        }
        void Stop() override { std::erase(Loop.Due, this); }
        T_Test_Loop& Loop;
        std::function<void()> Fired;
    };

    class T_Test_Watch : public T_Socket_Watch {
    public:
        T_Test_Watch(T_Test_Loop& loop, int fd, std::function<void(int, unsigned)> ready)
            : Loop(loop), Fd(fd), Ready(std::move(ready)) {}
        ~T_Test_Watch() override { Loop.Watches.erase(Fd); }
        void Set_Events(unsigned events) override {
            if (events & ev_Read)
                Loop.Watches[Fd] = this;
            else
                Loop.Watches.erase(Fd);
        }
        T_Test_Loop& Loop;
        int Fd;
        std::function<void(int, unsigned)> Ready;
    };

    std::unique_ptr<T_Socket_Watch>
    Watch_Socket(int fd, std::function<void(int, unsigned)> ready) override {
        return std::make_unique<T_Test_Watch>(*this, fd, std::move(ready));
    }
    std::unique_ptr<T_Timer> Make_Timer(std::function<void()> fired) override {
        return std::make_unique<T_Test_Timer>(*this, std::move(fired));
    }

    // Runs until nothing waits, or for at most limit turns.
    void Run(int limit = 100000) {
        while ((!Due.empty() || !Watches.empty()) && Turns < limit) {
            ++Turns;
            if (!Due.empty()) {
                T_Test_Timer* t = Due.front();
                Due.erase(Due.begin());
                auto fired = t->Fired;
                fired();
                continue;
            }
            std::vector<pollfd> fds;
            for (auto& [fd, watch] : Watches)
                fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 30000) <= 0)
                return;
            for (const pollfd& p : fds)
                if (p.revents)
                    if (auto it = Watches.find(p.fd); it != Watches.end()) {
                        auto ready = it->second->Ready;
                        ready(p.fd, ev_Read);
                    }
        }
    }

private:
    std::vector<T_Test_Timer*> Due;
    std::map<int, T_Test_Watch*> Watches;
};

// Steps that take at least step_time each, with a pause offered after each one.
T_Task<int> Work(T_Event_Loop* loop, std::chrono::microseconds slice,
                 std::chrono::microseconds step_time, int steps, int& done) {
    T_Slicer slicer(loop, slice);
    int paused = 0;
    for (int i = 0; i < steps; ++i) {
        std::this_thread::sleep_for(step_time);
        ++done;
        const bool due = slicer.Due();
        T_Slicer::T_Pause pause = slicer.Pause();
        co_await pause;
        paused += due;
    }
    co_return paused;
}

} // namespace

TEST(T_Slicer, WithoutALoopTheWorkRunsInOneGo) {
    int done = 0;
    T_Task<int> work = Work(nullptr, 1us, 1ms, 5, done);
    ASSERT_TRUE(work.Done());
    EXPECT_EQ(done, 5);
    EXPECT_EQ(work.Result(), 0);
}

TEST(T_Slicer, PausesWhenTheSliceIsUsedUpAndOnlyThen) {
    // Every step outlasts the slice: the loop gets a turn after each one.
    {
        T_Test_Loop loop;
        int done = 0;
        T_Task<int> work = Work(&loop, 100us, 1ms, 6, done);
        EXPECT_EQ(done, 1);
        loop.Run();
        ASSERT_TRUE(work.Done());
        EXPECT_EQ(work.Result(), 6);
        EXPECT_EQ(loop.Turns, 6);
    }
    // Steps of at least 1 ms under a 4 ms slice: a pause that was offered but not taken must not
    // start a new slice, or the slice would never be used up and the loop never get a turn.
    {
        T_Test_Loop loop;
        int done = 0;
        T_Task<int> work = Work(&loop, 4ms, 1ms, 24, done);
        loop.Run();
        ASSERT_TRUE(work.Done());
        EXPECT_EQ(done, 24);
        EXPECT_GE(work.Result(), 1);
        EXPECT_EQ(loop.Turns, work.Result());
    }
    // Quick steps under a long slice never pause.
    {
        T_Test_Loop loop;
        int done = 0;
        T_Task<int> work = Work(&loop, std::chrono::hours(1), 0us, 100, done);
        ASSERT_TRUE(work.Done());
        EXPECT_EQ(work.Result(), 0);
        EXPECT_EQ(loop.Turns, 0);
    }
}

TEST(T_Slicer, DestroyingAPausedCoroutineCancelsItsReturn) {
    T_Test_Loop loop;
    int done = 0;
    {
        T_Task<int> work = Work(&loop, 1us, 1ms, 10, done);
        EXPECT_EQ(done, 1);
    }
    // Nothing is left to resume the destroyed coroutine.
    loop.Run();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(loop.Turns, 0);
}

namespace {

T_Task<bool> Wait_For(T_Event_Loop* loop, int fd) {
    T_Wait_Readable readable(loop, fd);
    co_await readable;
    co_return true;
}

} // namespace

TEST(T_Wait_Readable, GoesOnOnceTheDescriptorIsReadable) {
    T_Test_Loop loop;
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(fd, 0);
    T_Task<bool> wait = Wait_For(&loop, fd);
    EXPECT_FALSE(wait.Done());
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    loop.Run(10);
    ASSERT_TRUE(wait.Done());
    // The descriptor is still readable; the watch went with the wait, so nothing reports again.
    EXPECT_EQ(loop.Turns, 1);

    // Without a loop, or without a descriptor, there is nothing to wait for.
    T_Task<bool> no_loop = Wait_For(nullptr, fd);
    EXPECT_TRUE(no_loop.Done());
    T_Task<bool> no_fd = Wait_For(&loop, -1);
    EXPECT_TRUE(no_fd.Done());
    ::close(fd);
}
