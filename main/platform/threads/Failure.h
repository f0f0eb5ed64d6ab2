#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tsh
{
/**
    A failure the world caused, as a value: why an operation did not do what it was asked, in words
    a person can read (a system tool's or the kernel's own text, or one of the program's messages).

    An operation with nothing else to answer returns `std::optional<Failure>`: no value when it
    worked. One that answers a value returns a `ValueOrFailure`: the value, or the Failure that
    stands in its place. No text that is optional stands for an error anywhere else (README,
    "Errors"), save the web helper's wire format, which cannot see this header.
*/
struct Failure
{
    std::string reason;

    bool operator== (const Failure&) const = default;
};

/**
    What an operation answers when it has a value to give: the value, or the Failure that stands in
    its place; never both, never neither.
*/
template <typename Value>
class ValueOrFailure
{
public:
    ValueOrFailure (Value value)
        : held (std::in_place_index<0>, std::move (value))
    {
    }
    ValueOrFailure (Failure failure)
        : held (std::in_place_index<1>, std::move (failure))
    {
    }

    bool ok() const { return held.index() == 0; }

    /** Only when ok(). */
    const Value& value() const& { return std::get<0> (held); }
    Value& value() & { return std::get<0> (held); }

    /** Only when not ok(). */
    const Failure& failure() const { return std::get<1> (held); }

    /** The value taken out, for a caller that needs no reason; no value when it failed. */
    std::optional<Value> release() &&
    {
        if (! ok())
            return std::nullopt;
        return std::move (std::get<0> (held));
    }

private:
    std::variant<Value, Failure> held;
};
} // namespace tsh
