#pragma once

#include <cstddef>
#include <span>

namespace tsh
{
/**
    Whether a property list's tree is small enough to hand to the parser, which walks it by
    recursion and copies what it shares. An XML list nested deeper than deepestTree is refused:
    the parser's recursion would need more stack than a thread may have. A binary list names
    its objects by number, so one object may be referred to many times; the parser copies it at
    every reference, so ten levels of arrays each naming the next ten times (a few hundred
    bytes) would become ten thousand million nodes, and a reference back to an ancestor a loop.
    Its references are walked without building anything, each object once, and the answer is
    false for a loop, for a tree that expanded has more than largestTree nodes or is deeper than
    deepestTree, and for offsets or references outside the bytes. Bytes that are neither kind of
    list are the parser's to refuse.
*/
bool plistIsBounded (std::span<const char> bytes);

/** Far beyond any bundle's Info.plist (a few dozen entries), and a few tens of MiB once parsed. */
inline constexpr size_t largestTree = 1 << 18;
inline constexpr size_t deepestTree = 512;
} // namespace tsh
