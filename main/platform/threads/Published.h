#pragma once

#include "MessageThread.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tsh
{
/**
    Ends an observation when it goes out of scope. Observers hold one of these per property they
    watch, so a destroyed view can never be called back.
*/
class Observation
{
public:
    Observation() = default;
    explicit Observation (std::shared_ptr<void> observer)
        : token (std::move (observer))
    {
    }

    void reset() { token.reset(); }

private:
    std::shared_ptr<void> token;
};

/**
    A value whose every assignment notifies its observers, also when the value does not change.
    Model state lives on the message thread only, so observers are called synchronously there.
*/
template <typename T>
class Published
{
public:
    using Observer = std::function<void (const T&)>;

    Published() = default;
    explicit Published (T initial)
        : value (std::move (initial))
    {
    }

    Published (const Published&) = delete;
    Published& operator= (const Published&) = delete;

    const T& get() const { return value; }
    operator const T&() const { return value; }
    const T* operator->() const { return &value; }

    Published& operator= (T newValue)
    {
        value = std::move (newValue);
        notify();
        return *this;
    }

    /** Changes the value in place, then notifies once. */
    template <typename Change>
    void modify (Change&& change)
    {
        change (value);
        notify();
    }

    [[nodiscard]] Observation observe (Observer observer)
    {
        auto shared = std::make_shared<Observer> (std::move (observer));
        observers.push_back (shared);
        return Observation{shared};
    }

private:
    void notify()
    {
        assertMessageThread();
        // Copy first: an observer may start or end observations while being called.
        auto current = observers;
        for (auto& weak : current)
            if (auto observer = weak.lock())
                (*observer) (value);

        std::erase_if (observers, [] (const auto& weak) { return weak.expired(); });
    }

    T value{};
    std::vector<std::weak_ptr<Observer>> observers; // weak: an observation ends with its token; calls made now, never posted
};
} // namespace tsh
