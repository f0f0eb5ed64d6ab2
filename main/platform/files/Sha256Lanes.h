#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tsh
{
/**
    One SHA-256 computation on the processor's SHA instructions, which can advance together with
    others. A single computation waits on the latency of each round instruction; independent ones
    interleave and hash more bytes in the same time (measured here: 1.6 GB/s for one, 2.3 for two,
    2.7 for four to six), which is what a scan proving several large executables needs. Usable only where
    available() says so.
*/
class Sha256Lane
{
public:
    /** Whether this processor has the instructions (x86-64 with SHA, SSSE3 and SSE4.1). */
    static bool available();

    Sha256Lane();

    void update (std::span<const uint8_t> bytes);

    /** The most computations that advance together; beyond four they gain little, but a batch
        spread evenly over the cores may need a few more lanes per core than that. */
    static constexpr size_t maxTogether = 6;

    /** A computation and its next bytes. */
    struct Step
    {
        Sha256Lane& lane;
        std::span<const uint8_t> bytes;
    };

    /** Advances up to maxTogether computations over their next bytes, in step for as many blocks as all have. */
    static void updateTogether (std::span<const Step> steps);

    /** Pads, and gives the digest; the computation is spent afterwards. */
    std::array<uint8_t, 32> finish();

private:
    static constexpr size_t blockSize = 64;

    /** Completes a partly filled block from the front of the bytes; returns what is left of them. */
    std::span<const uint8_t> fillPending (std::span<const uint8_t> bytes);
    /** Keeps what does not fill a whole block for the next call. */
    void keepRest (std::span<const uint8_t> bytes);

    std::array<uint32_t, 8> state;
    uint64_t length = 0;
    std::array<uint8_t, blockSize> pending{};
    size_t pendingSize = 0;
};
} // namespace tsh
