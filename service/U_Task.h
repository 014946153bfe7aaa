// A coroutine that produces one value: the exchanges with the site are written as straight-line
// code that waits for each reply with co_await.
//
// A task starts at once and runs until its first wait. Whoever holds the T_Task owns the
// coroutine: destroying the task destroys a suspended coroutine with its locals, and the
// awaiters among them give up what they were waiting for. A task must not be destroyed while its
// coroutine is running (from inside its own body).
//
// When every wait inside a task completes at once (the HTTP layer without an event loop), the
// task has finished by the time it is returned, and Result() may be read straight away.
#pragma once

// Qt's moc cannot read the coroutine header; it needs no more than the name.
template <typename T> class T_Task;

#ifndef Q_MOC_RUN

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

template <typename T> class T_Task;

namespace Task_Detail {

template <typename T> struct T_Value_Holder {
    std::optional<T> Value;
    template <typename U> void return_value(U&& value) { Value.emplace(std::forward<U>(value)); }
    T Take() { return std::move(*Value); }
};

template <> struct T_Value_Holder<void> {
    void return_void() {}
    void Take() {}
};

template <typename T> struct T_Promise : T_Value_Holder<T> {
    std::coroutine_handle<> Continuation;
    // Called when the coroutine has finished, after its result is in place.
    std::function<void()> On_Done;
    std::exception_ptr Error;

    T_Task<T> get_return_object();
    std::suspend_never initial_suspend() noexcept { return {}; }

    struct T_Final_Awaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<T_Promise> self) noexcept {
            T_Promise& promise = self.promise();
            if (promise.Continuation)
                return promise.Continuation;
            if (promise.On_Done)
                // Last: On_Done may destroy the task, and with it this coroutine.
                std::exchange(promise.On_Done, nullptr)();
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    T_Final_Awaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { Error = std::current_exception(); }
};

} // namespace Task_Detail

template <typename T = void> class [[nodiscard]] T_Task {
public:
    using promise_type = Task_Detail::T_Promise<T>;

    T_Task() = default;
    explicit T_Task(std::coroutine_handle<promise_type> handle) : Handle(handle) {}
    T_Task(T_Task&& other) noexcept : Handle(std::exchange(other.Handle, {})) {}
    T_Task& operator=(T_Task&& other) noexcept {
        if (this != &other) {
            Reset();
            Handle = std::exchange(other.Handle, {});
        }
        return *this;
    }
    ~T_Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(Handle); }
    bool Done() const { return Handle && Handle.done(); }

    // The value of a finished task; rethrows what escaped its coroutine.
    T Result() {
        if (Handle.promise().Error)
            std::rethrow_exception(Handle.promise().Error);
        return Handle.promise().Take();
    }

    // Called once the task finishes; at once when it has finished already. It may destroy the
    // task.
    void On_Done(std::function<void()> done) {
        if (Done())
            done();
        else
            Handle.promise().On_Done = std::move(done);
    }

    void Reset() {
        if (Handle)
            std::exchange(Handle, {}).destroy();
    }

    // co_await of a task from another coroutine: the caller goes on when the task has finished.
    auto operator co_await() {
        struct T_Awaiter {
            std::coroutine_handle<promise_type> Task;
            bool await_ready() { return Task.done(); }
            void await_suspend(std::coroutine_handle<> caller) {
                Task.promise().Continuation = caller;
            }
            T await_resume() {
                if (Task.promise().Error)
                    std::rethrow_exception(Task.promise().Error);
                return Task.promise().Take();
            }
        };
        return T_Awaiter{Handle};
    }

private:
    std::coroutine_handle<promise_type> Handle;
};

template <typename T> T_Task<T> Task_Detail::T_Promise<T>::get_return_object() {
    return T_Task<T>(std::coroutine_handle<T_Promise>::from_promise(*this));
}

#endif // Q_MOC_RUN
