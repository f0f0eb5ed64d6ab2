/*
 * Checks `Sha256Lane`, which hashes with the processor's SHA instructions, against `sha256Hex` as
 * the reference. The first test feeds one computation at a time, whole and in pieces; the second
 * advances several through `updateTogether` and then finishes them one by one. The views fed to
 * the lanes borrow from the message strings, so a message has to outlive the updates that read it.
 * Both tests skip where `available()` is false.
 */
#include "platform/files/Sha256Lanes.h"
#include "platform/files/FileDigest.h"
#include "support/PatternedBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsh
{
namespace
{
    using namespace test;

    std::span<const uint8_t> asBytes (const std::string& text, size_t from = 0, size_t count = std::string::npos)
    {
        // `substr` cuts `count` down to what is left, so callers may pass a step that runs past
        // the end; a `from` beyond the end would throw.
        auto view = std::string_view (text).substr (from, count);
        return {reinterpret_cast<const uint8_t*> (view.data()), view.size()};
    }

    std::string hexOf (const std::array<uint8_t, 32>& digest)
    {
        std::string hex;
        for (auto byte : digest)
            hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
        return hex;
    }

    TEST (Sha256Lane, AgreesWithOpenSslAtEveryPaddingBoundary)
    {
        if (! Sha256Lane::available())
            GTEST_SKIP() << "this processor has no SHA instructions";

        // Lengths around the block size and the place where the length must move to a second block,
        // each fed whole and in uneven pieces.
        for (size_t size : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 100'003})
        {
            const auto message = patternedBytes (size, 1);
            const auto expected = sha256Hex (message.data(), message.size());

            Sha256Lane whole;
            whole.update (asBytes (message));
            EXPECT_EQ (hexOf (whole.finish()), expected) << size;

            Sha256Lane pieces;
            // Pieces of 1, 4, 13, 40 and 121 bytes start at 0, 1, 5, 18 and 58, so a block is
            // often completed across calls. For 64 bytes the last piece asks for 121 and gets 6.
            // Size 0 skips the loop and finishes without an update.
            for (size_t at = 0, step = 1; at < size; at += step, step = step * 3 + 1)
                pieces.update (asBytes (message, at, step));
            EXPECT_EQ (hexOf (pieces.finish()), expected) << size << " in pieces";
        }
    }

    TEST (Sha256Lane, ComputationsInStepStayIndependent)
    {
        if (! Sha256Lane::available())
            GTEST_SKIP() << "this processor has no SHA instructions";

        // Unequal messages fed in unequal pieces, from one computation up to the most at once:
        // blocks in step, partial blocks and tails alone, lanes that run out before the others.
        for (size_t count = 1; count <= Sha256Lane::maxTogether; ++count)
        {
            std::vector<std::string> messages;
            // Lengths fall by 41011 per lane: the eighth still has 12924 bytes, while a ninth
            // would wrap below zero.
            for (size_t i = 0; i < count; ++i)
                messages.push_back (patternedBytes (300'001 - i * 41'011, static_cast<unsigned> (i)));
            std::vector<Sha256Lane> lanes (count);
            std::vector<size_t> at (count, 0);

            for (size_t round = 0;; ++round)
            {
                std::vector<Sha256Lane::Step> steps;
                for (size_t i = 0; i < count; ++i)
                {
                    // Later lanes take longer steps through shorter messages, so they drop out of
                    // `steps` first.
                    const size_t step = 1000 + round * 61 + i * 4093;
                    if (at[i] < messages[i].size())
                        steps.push_back ({lanes[i], asBytes (messages[i], at[i], step)});
                    at[i] = std::min (messages[i].size(), at[i] + step);
                }
                if (steps.empty())
                    break;
                Sha256Lane::updateTogether (steps);
            }
            for (size_t i = 0; i < count; ++i)
                EXPECT_EQ (hexOf (lanes[i].finish()), sha256Hex (messages[i].data(), messages[i].size()))
                    << count << " lanes, message " << i;
        }
    }
} // namespace
} // namespace tsh
