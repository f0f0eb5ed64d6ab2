#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tsh
{
/** Runs a function on a later turn of the message loop; callable from any thread. */
void postToMessageThread (std::function<void()>);

/**
    Stops a debug build that reaches message-thread-only state from another thread. Where no
    message loop exists (the lint tool, some benchmarks) there is nothing to check against.
*/
void assertMessageThread();

/**
    Lets work that finishes on another thread hop back only while its owner still exists.
    The owner keeps one of these; callbacks wrapped by it are dropped once the owner is gone, or
    once the owner revokes them. Every call the program posts to a later turn goes through one.
    The flag is read and written on the message thread only; other threads may post.
*/
class LifetimeGuard
{
public:
    LifetimeGuard()
        : alive (std::make_shared<bool> (true))
    {
    }
    ~LifetimeGuard() { *alive = false; }

    LifetimeGuard (const LifetimeGuard&) = delete;
    LifetimeGuard& operator= (const LifetimeGuard&) = delete;

    /** Posts to the message thread; the function runs only if the owner is still alive then. */
    void post (std::function<void()> function) const
    {
        postToMessageThread (
            [flag = alive, function = std::move (function)]
            {
                if (*flag)
                    function();
            });
    }

    /**
        From now on as if the owner were gone: whatever was posted or wrapped and has not run
        yet never runs, nor does anything posted or wrapped later. Message thread.
    */
    void revoke()
    {
        assertMessageThread();
        *alive = false;
    }

    /**
        The function, made to do nothing once the owner is gone: for answers that another object
        delivers later on the message thread (a web view's store, a script).
    */
    template <typename Function>
    auto wrap (Function function) const
    {
        return [flag = alive, function = std::move (function)] (auto&&... arguments) mutable
        {
            assertMessageThread();
            if (*flag)
                function (std::forward<decltype (arguments)> (arguments)...);
        };
    }

private:
    std::shared_ptr<bool> alive;
};

/**
    Deletes an object on a later turn of the message loop: for one that goes from inside one of
    its own calls (a sheet closed by its own button), which must return before it is deleted.
    The one posted call without a guard: it owns what it deletes and touches nothing else.
*/
template <typename T>
void deleteOnLaterTurn (std::unique_ptr<T> object)
{
    postToMessageThread ([doomed = std::shared_ptr<T> (std::move (object))] {});
}
} // namespace tsh
