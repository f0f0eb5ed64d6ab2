#pragma once

#include <string>

namespace tsh
{
/**
    A failure the world caused, as a value: why an operation did not do what it was asked, in words
    a person can read (a system tool's or the kernel's own text, or one of the program's messages).

    An operation with nothing else to answer returns `std::optional<Failure>`: no value when it
    worked. One that answers a value beside it returns a small struct holding the value, when there
    is one, and the Failure that stands in its place otherwise. No text that is optional stands for
    an error anywhere else (README, "Errors").
*/
struct Failure
{
    std::string reason;

    bool operator== (const Failure&) const = default;
};
} // namespace tsh
